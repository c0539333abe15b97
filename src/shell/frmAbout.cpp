/*
 * Builds the whole command menu in the constructor and carries out its commands, mostly by driving
 * the main window. A chosen item passes through a small lambda that undoes Qt's own flip of the
 * check mark and then runs the handler, so a handler behaves the same when called directly. Some
 * switches live only in the check mark, others in the main window with the mark as a copy, and the
 * music switches are also written to the settings. Previous, next and scene commands obey the
 * pause mark. Items without a handler here show a notice.
 */
#include "shell/frmAbout.h"

#include "mainwindow/frmMarvolen.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "startup/ModPublic.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

frmAbout::frmAbout(QWidget *parent)
    : Form(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    mnuPopUp = new QMenu(QStringLiteral("Menu"), this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));

    // The new submenu belongs to its parent menu, so nothing here has to delete it.
    const auto submenu = [](QMenu *parentMenu, const QString &caption, const char *name) {
        QMenu *menu = parentMenu->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    // Creates and names an item but connects nothing; the wiring follows once all the items exist.
    const auto item = [this](QMenu *menu, const QString &caption, const char *name, bool checkable = false) {
        QAction *action = addItem(menu, caption, checkable);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    mnuSelect = submenu(mnuPopUp, QStringLiteral("上下句选择"), "mnuSelect");
    // The key names are just part of the caption, set off by full-width spaces; no shortcut is
    // registered here, so changing this text doesn't change a key.
    mnuPrevious = item(mnuSelect, QStringLiteral("上一句　　　　　　　Up"), "mnuPrevious");
    mnuNext = item(mnuSelect, QStringLiteral("下一句　　　　　　　Down"), "mnuNext");
    mnuPreScene = item(mnuSelect, QStringLiteral("上一组情景　　　　　PageUp"), "mnuPreScene");
    mnuNextScene = item(mnuSelect, QStringLiteral("下一组情景　　　　　PageDown"), "mnuNextScene");
    mnuHide = submenu(mnuPopUp, QStringLiteral("隐藏　　　　　　　　"), "mnuHide");
    mnuHideWindow = item(mnuHide, QStringLiteral("隐藏悬浮窗口"), "mnuHideWindow", true);
    mnuHideCartoon = item(mnuHide, QStringLiteral("隐藏卡通Marvolen"), "mnuHideCartoon", true);
    mnuMusic = submenu(mnuPopUp, QStringLiteral("背景音乐"), "mnuMusic");
    mnuCancelMusic = item(mnuMusic, QStringLiteral("取消背景音乐"), "mnuCancelMusic", true);
    mnuSequencePlayMusic = item(mnuMusic, QStringLiteral("顺序播放背景音乐"), "mnuSequencePlayMusic", true);
    mnuSetMusic = submenu(mnuMusic, QStringLiteral("选择背景音乐"), "mnuSetMusic");
    // Must be the first music item and come after mnuSetMusic is created: it takes index 0, so
    // that the real files start at 1, as mnuDynamic_Click expects.
    addMusicItem(QString());
    mnuDictionary = item(mnuPopUp, QStringLiteral("英汉小字典"), "mnuDictionary", true);
    mnuDesktopEnglish = item(mnuPopUp, QStringLiteral("桌面英语"), "mnuDesktopEnglish");
    mnuPopUp->addSeparator();
    mnuConfig = item(mnuPopUp, QStringLiteral("系统设置/选择情景  　Ctrl+S"), "mnuConfig");
    mnuReadAloud = item(mnuPopUp, QStringLiteral("打开英语朗读　　　　Ctrl+R"), "mnuReadAloud", true);
    mnuReadChinese = item(mnuPopUp, QStringLiteral("打开中文朗读"), "mnuReadChinese", true);
    mnuDispYinBiao = item(mnuPopUp, QStringLiteral("显示音标"), "mnuDispYinBiao", true);
    mnuDispLocal = item(mnuPopUp, QStringLiteral("显示中文　　　　　　Ctrl+Z"), "mnuDispLocal", true);
    mnuPause = item(mnuPopUp, QStringLiteral("暂停显示　　　　　　空格"), "mnuPause", true);
    mnuPopUp->addSeparator();
    mnuRecord1 = submenu(mnuPopUp, QStringLiteral("复读跟读　　　　　　"), "mnuRecord1");
    mnuRecord = item(mnuRecord1, QStringLiteral("复读和跟读"), "mnuRecord");
    mnuRecord2MP3 = item(mnuRecord1, QStringLiteral("录音文件转MP3"), "mnuRecord2MP3");
    mnuDictation = item(mnuPopUp, QStringLiteral("听写　　　　　　　　Ctrl+D"), "mnuDictation");
    mnuReadText = item(mnuPopUp, QStringLiteral("整篇朗读/查找/打印 　Ctrl+A"), "mnuReadText");
    mnuConvert2MP3_1 = submenu(mnuPopUp, QStringLiteral("转换MP3功能　　　　　　"), "mnuConvert2MP3_1");
    mnuConvert2MP3 = item(mnuConvert2MP3_1, QStringLiteral("语音转MP3"), "mnuConvert2MP3");
    mnuTextMP3 = item(mnuConvert2MP3_1, QStringLiteral("文本转MP3"), "mnuTextMP3");
    mnuViewTrueVoiceMP3 = item(mnuConvert2MP3_1, QStringLiteral("查看真人语音MP3"), "mnuViewTrueVoiceMP3");
    mnuAddEdit = submenu(mnuPopUp, QStringLiteral("自定义情景"), "mnuAddEdit");
    mnuAddNew = item(mnuAddEdit, QStringLiteral("新增情景库"), "mnuAddNew");
    mnuEditMyText = item(mnuAddEdit, QStringLiteral("修改情景库"), "mnuEditMyText");
    mnuPopUp->addSeparator();
    mnuAbout1 = submenu(mnuPopUp, QStringLiteral("关于本软件"), "mnuAbout1");
    mnuAbout = item(mnuAbout1, QStringLiteral("软件版本"), "mnuAbout");
    mnuEmail = item(mnuAbout1, QStringLiteral("给作者写信"), "mnuEmail");
    mnuHome = item(mnuAbout1, QStringLiteral("Marvolen主页"), "mnuHome");
    mnuTTS = item(mnuAbout1, QStringLiteral("安装TTS引擎"), "mnuTTS");
    mnuPhonetic = item(mnuAbout1, QStringLiteral("安装音标"), "mnuPhonetic");
    mnuHelp1 = submenu(mnuPopUp, QStringLiteral("帮助　　　　　　　　"), "mnuHelp1");
    mnuTips = item(mnuHelp1, QStringLiteral("提示"), "mnuTips");
    mnuHelp = item(mnuHelp1, QStringLiteral("使用帮助"), "mnuHelp");
    mnuGrammar = item(mnuPopUp, QStringLiteral("英语语法汇编"), "mnuGrammar");
    // A disabled action does not emit triggered, so the notice connected below stays silent for
    // this item until something enables it.
    mnuGrammar->setEnabled(false);
    mnuSonivex = item(mnuPopUp, QStringLiteral("Sonivex"), "mnuSonivex");
    mnuPopUp->addSeparator();
    mnuExit = item(mnuPopUp, QStringLiteral("退出Marvolen　　　　　Ctrl+X"), "mnuExit");
    // Needs no handler, since a popup menu closes by itself when an item is chosen.
    mnuCloseMnu = item(mnuPopUp, QStringLiteral("关闭菜单"), "mnuCloseMnu");

    // These items have real handlers. An item belongs either here or in the list below; in both,
    // one click would run the handler and show the notice as well.
    connectItem(mnuPrevious, &frmAbout::mnuPrevious_Click);
    connectItem(mnuNext, &frmAbout::mnuNext_Click);
    connectItem(mnuPreScene, &frmAbout::mnuPreScene_Click);
    connectItem(mnuNextScene, &frmAbout::mnuNextScene_Click);
    connectItem(mnuPause, &frmAbout::mnuPause_Click);
    connectItem(mnuExit, &frmAbout::mnuExit_Click);
    connectItem(mnuReadAloud, &frmAbout::mnuReadAloud_Click);
    connectItem(mnuDispLocal, &frmAbout::mnuDispLocal_Click);
    connectItem(mnuDispYinBiao, &frmAbout::mnuDispYinBiao_Click);
    connectItem(mnuSequencePlayMusic, &frmAbout::mnuSequencePlayMusic_Click);
    connectItem(mnuCancelMusic, &frmAbout::mnuCancelMusic_Click);

    // Windows that later work opens: until then a short notice, never a crash.
    for (QAction *pending : { mnuDictionary,
             mnuDesktopEnglish,
             mnuConfig,
             mnuReadChinese,
             mnuRecord,
             mnuRecord2MP3,
             mnuDictation,
             mnuReadText,
             mnuConvert2MP3,
             mnuTextMP3,
             mnuViewTrueVoiceMP3,
             mnuAddNew,
             mnuEditMyText,
             mnuAbout,
             mnuEmail,
             mnuHome,
             mnuTTS,
             mnuPhonetic,
             mnuTips,
             mnuHelp,
             mnuGrammar,
             mnuSonivex,
             mnuHideWindow,
             mnuHideCartoon }) {
        // The action pointer is captured by value because the loop variable is gone by the time of
        // a click. A checkable item gets its old mark back, as nothing was switched on or off.
        connect(pending, &QAction::triggered, this, [pending] {
            if (pending->isCheckable())
                pending->setChecked(!pending->isChecked());
            MsgBox(QStringLiteral("这项功能即将推出，敬请期待。"),
                MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
                QStringLiteral("Marvolen-提示"));
        });
    }
}

frmAbout::~frmAbout() = default;

QAction *frmAbout::addItem(QMenu *menu, const QString &caption, bool checkable)
{
    QAction *action = menu->addAction(caption);
    action->setCheckable(checkable);
    return action;
}

void frmAbout::connectItem(QAction *action, void (frmAbout::*handler)())
{
    // Example for an unchecked item: Qt checks it, the lambda unchecks it again, and a handler
    // that flips its own mark ends with it checked. Without the undo the two flips would cancel
    // out and the click would seem to do nothing.
    connect(action, &QAction::triggered, this, [this, action, handler] {
        // The menu flips a check mark by itself; the handlers flip their own, as they do for keys and toolbar.
        if (action->isCheckable())
            action->setChecked(!action->isChecked());
        (this->*handler)();
    });
}

QAction *frmAbout::addMusicItem(const QString &caption)
{
    QAction *action = addItem(mnuSetMusic, caption, true);
    // Taken before the append, so it equals the item's position: the first call yields 0 and the
    // name mnuDynamic0. The lambda keeps this number, so items must not be removed or reordered
    // later.
    const int index = static_cast<int>(mnuDynamic.size());
    action->setObjectName(QStringLiteral("mnuDynamic%1").arg(index));
    mnuDynamic.append(action);
    connect(action, &QAction::triggered, this, [this, action, index] {
        // Puts the mark back as it was; mnuDynamic_Click then sets the marks of the whole list, so
        // choosing the current item again leaves it checked.
        action->setChecked(!action->isChecked());
        mnuDynamic_Click(index);
    });
    return action;
}

void frmAbout::mnuPrevious_Click()
{
    // While the pause mark is set the command is ignored, as in the three handlers that follow, so
    // the sentence cannot change under a paused cycle.
    if (!mnuPause->isChecked())
        form<frmMarvolen>().PreviousSentence();
}

void frmAbout::mnuNext_Click()
{
    if (!mnuPause->isChecked())
        form<frmMarvolen>().NextSentence();
}

void frmAbout::mnuPreScene_Click()
{
    if (!mnuPause->isChecked())
        form<frmMarvolen>().PreviousScene();
}

void frmAbout::mnuNextScene_Click()
{
    if (!mnuPause->isChecked())
        form<frmMarvolen>().NextScene();
}

void frmAbout::mnuPause_Click()
{
    // Toggles the pause. The mark is flipped first, and the branch then acts on the new state.
    frmMarvolen &main = form<frmMarvolen>();
    mnuPause->setChecked(!mnuPause->isChecked());
    if (mnuPause->isChecked()) {
        // Remember which step of the sentence cycle was counting down, so that resuming goes on with that step
        // instead of running both (which would lose a repeat or skip a sentence).
        m_resumeForeign = main.tmrForeign->isArmed();
        // Both armed states must be read before the timers are disabled below, since they tell
        // which step to resume.
        m_resumeInterval = main.tmrForeignInterval->isArmed();
        main.tmrForeign->setEnabled(false);
        main.tmrForeignInterval->setEnabled(false);
        // Places the marker just left of PicSymbol with a gap of 20 twips. With PicSymbol at 3000
        // and a label 600 twips wide, its left edge lands at 2380.
        frmMarvolen::setControlLeft(main.lblDispPause,
            frmMarvolen::controlLeft(main.PicSymbol) - Runtime::pixelsToTwipsX(main.lblDispPause->width()) - 20);
        main.lblDispPause->show();
        // Either character may be absent, hence the null check in the loop.
        for (Character *c : { main.Character1.data(), main.Character2.data() }) {
            if (c)
                c->Stop();
        }
        main.imgPlay->raise();
    } else {
        // If no step was counting down when the pause began, tmrForeign is started anyway, so that
        // the cycle does not stand still for good. If only the interval timer was armed, only that
        // one restarts.
        const bool neither = !m_resumeForeign && !m_resumeInterval;
        main.tmrForeign->setEnabled(m_resumeForeign || neither);
        main.tmrForeignInterval->setEnabled(m_resumeInterval);
        main.lblDispPause->hide();
        main.imgPause->raise();
    }
}

void frmAbout::mnuExit_Click()
{
    // Any answer other than OK, including closing the box, leaves the program running with nothing
    // saved.
    if (MsgBox(QStringLiteral("确认退出Marvolen吗？"),
            MsgBoxStyle::OkCancel | MsgBoxStyle::Information,
            QStringLiteral("Marvolen-提示"))
        != MsgBoxResult::Ok)
        return;
    frmMarvolen &main = form<frmMarvolen>();
    // The settings are saved while the main window is still loaded; keep this ahead of Unload.
    main.SaveConfig();
    main.Unload();
}

void frmAbout::mnuReadAloud_Click()
{
    frmMarvolen &main = form<frmMarvolen>();
    // The main window's flag is the master and the mark copies it, so the two agree afterwards
    // even if they differed before.
    main.ReadAloud = !main.ReadAloud;
    mnuReadAloud->setChecked(main.ReadAloud);
    // Switching English reading off clears the Chinese mark too; switching it on again does not
    // bring that mark back.
    if (!main.ReadAloud)
        mnuReadChinese->setChecked(false);
}

void frmAbout::mnuDispLocal_Click()
{
    frmMarvolen &main = form<frmMarvolen>();
    main.DispTrans = !main.DispTrans;
    mnuDispLocal->setChecked(main.DispTrans);
}

void frmAbout::mnuDispYinBiao_Click()
{
    // The mark itself is the only state changed here; nothing is redrawn or stored.
    mnuDispYinBiao->setChecked(!mnuDispYinBiao->isChecked());
}

void frmAbout::mnuSequencePlayMusic_Click()
{
    mnuSequencePlayMusic->setChecked(!mnuSequencePlayMusic->isChecked());
    ModPublic::WriteIni(QStringLiteral("Options"),
        QStringLiteral("SequencePlayMusic"),
        mnuSequencePlayMusic->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmAbout::mnuCancelMusic_Click()
{
    mnuCancelMusic->setChecked(!mnuCancelMusic->isChecked());
    frmMarvolen &main = form<frmMarvolen>();
    if (mnuCancelMusic->isChecked())
        main.StopMusic();
    else
        main.PlayMusic();
    // The stored value is the reverse of the mark: a checked cancel item writes MusicEnabled=0, an
    // unchecked one writes 1.
    ModPublic::WriteIni(QStringLiteral("Options"),
        QStringLiteral("MusicEnabled"),
        mnuCancelMusic->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

void frmAbout::mnuDynamic_Click(int index)
{
    // Rejects the empty template at index 0 and anything past the end, before a setting is
    // written.
    if (index < 1 || index >= mnuDynamic.size())
        return;
    ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("Music"), mnuDynamic[index]->text());
    // Makes the marks exclusive: with index 2 of three files, item 2 ends checked and items 1 and
    // 3 unchecked.
    for (int i = 1; i < mnuDynamic.size(); ++i)
        mnuDynamic[i]->setChecked(i == index);
    frmMarvolen &main = form<frmMarvolen>();
    // Set before the calls below, both of which can reach PlayMusic.
    main.MusicIndex = index;
    // Choosing a file also lifts a cancelled state. Going through the handler, rather than just
    // clearing the mark, stores MusicEnabled=1 as well.
    if (mnuCancelMusic->isChecked())
        mnuCancelMusic_Click();
    main.PlayMusic();
}
