/*
 * Builds the settings dialog, fills it from the stored settings and the running study session, and
 * carries the learner's choices back. Controls are created once in the constructor; loading then
 * takes a hold on the floating window, opens a library connection for the scene lists and fills
 * the controls. Colours, check boxes, numbers and the scene choice wait for the confirm button,
 * while a volume or a character swap acts at once. Handlers reach the session through
 * mainWindow(), which gives null once the floating window is gone, so the dialog also opens
 * without it. Unloading releases the hold and restarts the playback cycle.
 */
#include "shell/frmConfig.h"

#include "library/LessonCutter.h"
#include "library/LibraryConnections.h"
#include "library/LibrarySchema.h"
#include "library/SceneCatalog.h"
#include "mainwindow/CharacterReactions.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/SceneSets.h"
#include "mainwindow/StudySwitches.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/AutoStart.h"
#include "platform/BgrColor.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/characters/CharacterService.h"
#include "shell/CommandMenuWindow.h"
#include "shell/SoundVolume.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// The speed list is computed, not stored: entry i stands for FirstSpeed - SpeedStep * i, so the
// five entries mean 220, 180, 140, 100 and 60. fillControls, cmdReset_Click and
// applyReadingOptions all rely on this, and the captions added to cmbSpeed must stay in the same
// order and number.
constexpr int FirstSpeed = 220;
constexpr int SpeedStep = 40;
constexpr int SpeedEntries = 5;

void setLabelColors(QLabel *label, const QColor &text, const QColor &back)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Window, back);
    label->setPalette(p);
    // A label leaves its background unpainted by default, so without this the Window colour set
    // above would not show.
    label->setAutoFillBackground(true);
}

// The object name is the member's own name as Latin-1 text. An empty tip sets no tooltip.
QCheckBox *checkBox(QWidget *parent, const QString &caption, const char *name, const QString &tip = QString())
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty())
        box->setToolTip(tip);
    return box;
}

QScrollBar *spinner(QWidget *parent, const char *name, int minimum, int maximum)
{
    // The vertical scroll bar is used only for its two arrows. Its height leaves next to no track,
    // and single and page step are both 1, so whichever way it is moved it changes by one.
    auto *bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setFixedSize(Runtime::twipsToPixelsX(240), Runtime::twipsToPixelsY(240) + 8);
    // A scroll bar takes no focus of its own; the spinner does, so that Tab reaches it and the arrow keys step it.
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

// "每句播放 n 遍" and "间隔时间 n 秒": the number sits in the caption's gap, the spinner beside it.
QWidget *numberRow(QWidget *parent,
    QLabel *&caption,
    QLabel *&number,
    QScrollBar *bar,
    const QString &before,
    const QString &after,
    const char *captionName,
    const char *numberName)
{
    auto *row = new QWidget(parent);
    // Caption and number are handed back through the reference parameters, so the caller's members
    // are set only once this has run. The number starts out empty; fillControls or a move of the
    // spinner writes it.
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    caption = new QLabel(before, row);
    caption->setObjectName(QString::fromLatin1(captionName));
    number = new QLabel(row);
    number->setObjectName(QString::fromLatin1(numberName));
    number->setAlignment(Qt::AlignCenter);
    number->setMinimumWidth(24);
    layout->addWidget(caption);
    layout->addWidget(number);
    layout->addWidget(new QLabel(after, row));
    // The spinner was created with the group box as its parent; adding it to this layout moves it
    // under the row widget, which owns it from then on.
    layout->addWidget(bar);
    layout->addStretch(1);
    return row;
}

// Positions run from 0 to 10 and the handlers multiply them by 10, so one step is ten percent and
// a page step moves half the range.
QSlider *volumeSlider(QWidget *parent, const char *name)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(0, 10);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    return slider;
}

// A character just swapped in stands near the middle of the screen (the second one level with the first), with
// the other one's balloon style and at its normal size, and says who it is.
void introduceCharacter(int which, Character &self, Character *other, CharactersAndVoices &characters)
{
    // With no primary screen a 1024 by 768 area is assumed, so that the placement below still has
    // numbers to work with.
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    const double tx = Runtime::twipsPerPixelX();
    const double widthTwips = screen.width() * tx;
    const double heightTwips = screen.height() * Runtime::twipsPerPixelY();
    // The offsets are in twips. On a screen 1024 pixels wide at 15 twips per pixel the width is
    // 15360 twips: the first character goes to (7680 + 2000) / 15 = 645 pixels and the second to
    // 7680 / 15 = 512.
    const double leftTwips = which == 1 ? widthTwips / 2 + 2000 : widthTwips / 2;
    self.setLeft(static_cast<int>(leftTwips / tx));
    const Character *first = characters.character1();
    // The second character copies the first one's top. When there is no first character it takes
    // the computed height as well, so the pointer is not followed while null.
    if (which == 1 || !first)
        self.setTop(static_cast<int>((heightTwips / 2 + 1500) / tx));
    else
        self.setTop(first->Top());
    if (other)
        self.Balloon().setStyle(other->Balloon().Style());
    self.Show();
    // The reactions object keeps an enlarged flag for each character. A new character starts at
    // normal size, so a flag left set by its predecessor has to be cleared.
    if (CharacterReactions *reactions = characters.characterReactions()) {
        if (which == 1)
            reactions->setCharacter1Enlarged(false);
        else
            reactions->setCharacter2Enlarged(false);
    }
    self.setLanguageID(0x804);
    self.Think(QStringLiteral("我是") + self.Name());
}

} // namespace

frmConfig::Services frmConfig::Services::ofMainWindow()
{
    Services services;
    // The mixer is filled in before the check for the main window, so the volume sliders have it
    // even when the floating window is not loaded.
    services.mixer = MainServices::current().mixer;
    // Returning here leaves the window member empty. mainWindow() tests exactly that, so the other
    // members must not be used without asking it first.
    if (!isFormLoaded<frmMarvolen>())
        return services;
    frmMarvolen &main = form<frmMarvolen>();
    const FloatingWindowServices window = main.windowServices();
    services.session = window.session;
    services.characters = window.characters;
    services.placement = window.placement;
    // This pointer leads into the placement object and is good only as long as that object lives.
    services.holds = &window.placement->holds();
    services.characterService = main.services().characters;
    services.window = &main;
    return services;
}

frmConfig::frmConfig(QWidget *parent)
    : frmConfig(Services::ofMainWindow(), parent)
{ }

// The services come in as a parameter, so the dialog can run on a set other than the one
// ofMainWindow() gathers. The widgets made here have to exist before createDialogControls() at the
// end, which places them in groups, chains them for the Tab key and connects them.
frmConfig::frmConfig(Services services, QWidget *parent)
    : Form(parent)
    , m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Marvolen--系统设置"));
    chkAutoHide = new QCheckBox(QStringLiteral("自动隐藏"), this);
    chkAutoHide->setObjectName(QStringLiteral("chkAutoHide"));

    lstBigScene = new QListWidget(this);
    lstBigScene->setObjectName(QStringLiteral("lstBigScene"));
    lstBigScene->setToolTip(QStringLiteral("选择大情景"));
    lstSmallScene = new QListWidget(this);
    lstSmallScene->setObjectName(QStringLiteral("lstSmallScene"));
    lstSmallScene->setToolTip(QStringLiteral("选择小情景"));
    // A click and a selection made by code both refill the small scenes.
    connect(lstBigScene, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, which is no choice and must not start a refill.
        if (row >= 0)
            lstBigScene_Click();
    });

    cmbCharacter1 = new QComboBox(this);
    cmbCharacter1->setObjectName(QStringLiteral("cmbCharacter1"));
    // Being editable lets the box show a file name that is not among its entries, such as a loaded
    // character whose file is no longer in the folder. swapCharacter therefore has to cope with
    // text that belongs to no entry.
    cmbCharacter1->setEditable(true);
    cmbCharacter2 = new QComboBox(this);
    cmbCharacter2->setObjectName(QStringLiteral("cmbCharacter2"));
    cmbCharacter2->setEditable(true);

    // A banner that stays hidden here and belongs to no layout. ApplySceneChoice passes it to the
    // scene sets, as choosing a scene may take a while.
    fraWait = new QWidget(this);
    fraWait->setObjectName(QStringLiteral("fraWait"));
    fraWait->setAutoFillBackground(true);
    QPalette p = fraWait->palette();
    p.setColor(QPalette::Window, colorFromBgr(0xFF0000));
    fraWait->setPalette(p);
    fraWait->resize(Runtime::twipsToPixelsX(6750), Runtime::twipsToPixelsY(1000));
    auto *label = new QLabel(QStringLiteral("正在导入数据，请稍候。。。"), fraWait);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #ffffff;"));
    label->setFont(QFont(QStringLiteral("SimSun")));
    label->setGeometry(0, 0, fraWait->width(), fraWait->height());
    fraWait->hide();

    createDialogControls();
}

void frmConfig::createDialogControls()
{
    // The grey of the old dialog; the swatches start in the system's window colour until the load step fills them.
    const QColor layoutColor = palette().color(QPalette::Window);
    // The three colour members hold BGR numbers, the form in which they are also stored; they
    // become QColor only for painting and for the chooser.
    m_engFontColor = m_chnFontColor = m_backColor = bgrFromColor(layoutColor);
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, colorFromBgr(0xC0C0C0));
        setPalette(p);
        setAutoFillBackground(true);
    }

    // The groups, then the start-up switches and the buttons; the Tab key's order is set once all are laid out.
    QGroupBox *fraScene = createSceneGroup();
    QGroupBox *fraRead = createReadGroup();
    QGroupBox *fraWindow = createWindowGroup();
    QGroupBox *fraCharacter = createCharacterGroup();
    QGroupBox *fraVolume = createVolumeGroup();
    createSwitchesAndButtons();
    // The order in these braces is the order layOutDialog unpacks, and all five have the same
    // type, so the compiler would not notice two of them exchanged.
    layOutDialog({ fraScene, fraRead, fraWindow, fraCharacter, fraVolume });
    // The scene lists, the characters' boxes and "自动隐藏" are made before the groups; the Tab key still walks the
    // dialog as it reads: the lists, the groups column by column, the switches row by row, the buttons.
    QWidget *const tabOrder[] { lstBigScene,
        lstSmallScene,
        chkReadEnglish,
        chkDisplayLocal,
        chkReadRandom,
        chkReadRecordFirst,
        cmbSpeed,
        VScrollRptTimes,
        VScrollReadInterval,
        cmbCharacter1,
        cmbCharacter2,
        chkCartoon,
        sldBackground,
        sldCartoon,
        chkAutoStart,
        chkAutoHide,
        chkSaveWhileExit,
        chkAutoDetectVersion,
        chkAutoShowDesktopEnglish,
        chkAutoChangeDesktopEnglish,
        cmdReset,
        cmdConfirm,
        cmdCancel };
    // Each call puts one widget directly behind its predecessor, so the chain has to be linked
    // from front to back. A widget added to the dialog needs its place in the array, or Tab
    // reaches it out of turn.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // Connected only now, because the connections need every control to exist.
    connectDialogControls();

    // The chooser is a replaceable function member, so the swatch code can run without a modal
    // dialog. An empty result means that nothing was chosen and the old colour stays.
    chooseColor = [this](const QColor &initial) -> std::optional<QColor> {
        // The chooser's own texts come in Chinese from Qt's translation, installed at the start; like the
        // program's windows it comes above the characters.
        QColorDialog chooser(initial, this);
        chooser.setWindowTitle(QStringLiteral("颜色"));
        // This has to come before exec(), which returns only when the chooser has closed.
        FrontWindows::keep(&chooser);
        const QColor chosen = chooser.exec() == QDialog::Accepted ? chooser.selectedColor() : QColor();
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    adjustSize();
}

// 播放内容: the big and the small scene lists.
QGroupBox *frmConfig::createSceneGroup()
{
    auto *fraScene = new QGroupBox(QStringLiteral("播放内容"), this);
    auto *sceneLayout = new QVBoxLayout(fraScene);
    sceneLayout->addWidget(new QLabel(QStringLiteral("大情景"), fraScene));
    // Adding the list here moves it from the dialog into the group box. The stretch factors 3 and
    // 4 share out the spare height, a little more of it going to the small scenes.
    sceneLayout->addWidget(lstBigScene, 3);
    sceneLayout->addWidget(new QLabel(QStringLiteral("小情景"), fraScene));
    sceneLayout->addWidget(lstSmallScene, 4);
    lstBigScene->setMinimumWidth(170);
    return fraScene;
}

// 朗读设置: the reading switches, the speed, the repeats and the interval.
QGroupBox *frmConfig::createReadGroup()
{
    auto *fraRead = new QGroupBox(QStringLiteral("朗读设置"), this);
    auto *readLayout = new QGridLayout(fraRead);
    chkReadEnglish = checkBox(fraRead, QStringLiteral("英文朗读"), "chkReadEnglish");
    chkDisplayLocal = checkBox(fraRead, QStringLiteral("显示中文"), "chkDisplayLocal");
    chkReadRandom = checkBox(fraRead, QStringLiteral("乱序朗读"), "chkReadRandom");
    chkReadRecordFirst = checkBox(fraRead, QStringLiteral("优先朗读录音"), "chkReadRecordFirst");
    readLayout->addWidget(chkReadEnglish, 0, 0);
    readLayout->addWidget(chkDisplayLocal, 0, 1);
    readLayout->addWidget(chkReadRandom, 1, 0);
    readLayout->addWidget(chkReadRecordFirst, 1, 1);
    auto *lblSpeed = new QLabel(QStringLiteral("朗读速度"), fraRead);
    lblSpeed->setObjectName(QStringLiteral("lblSpeed"));
    cmbSpeed = new QComboBox(fraRead);
    cmbSpeed->setObjectName(QStringLiteral("cmbSpeed"));
    // Fastest first, to match the falling speeds computed from the index: the middle entry, index
    // 2, is 220 - 2 * 40 = 140.
    cmbSpeed->addItems({ QStringLiteral("高"),
        QStringLiteral("较高"),
        QStringLiteral("中"),
        QStringLiteral("较慢"),
        QStringLiteral("慢") });
    // Filling an empty combo box selects its first entry, which would look like a chosen speed of
    // 220. Index -1 means no choice, and confirming then keeps the present rate.
    cmbSpeed->setCurrentIndex(-1);
    readLayout->addWidget(lblSpeed, 2, 0);
    readLayout->addWidget(cmbSpeed, 2, 1);
    // The label shows the spinner's value plus one, so 0 to 4 reads as 1 to 5 repeats. The
    // interval spinner below runs from 1 to 6 and so reads as 2 to 7 seconds.
    VScrollRptTimes = spinner(fraRead, "VScrollRptTimes", 0, 4);
    // Disabled only until fillControls enables it when the dialog loads.
    VScrollRptTimes->setEnabled(false);
    VScrollReadInterval = spinner(fraRead, "VScrollReadInterval", 1, 6);
    readLayout->addWidget(numberRow(fraRead,
                              lblRepeatTimes,
                              lblRptTimes,
                              VScrollRptTimes,
                              QStringLiteral("每句播放"),
                              QStringLiteral("遍"),
                              "lblRepeatTimes",
                              "lblRptTimes"),
        3,
        0,
        1,
        2);
    readLayout->addWidget(numberRow(fraRead,
                              lblInterval,
                              lblReadInterval,
                              VScrollReadInterval,
                              QStringLiteral("间隔时间"),
                              QStringLiteral("秒"),
                              "lblInterval",
                              "lblReadInterval"),
        4,
        0,
        1,
        2);
    lblRepeatTimes->setToolTip(QStringLiteral("不显示卡通时此项才可选"));
    lblRptTimes->setToolTip(QStringLiteral("不显示卡通时此项才可选"));
    return fraRead;
}

// 小窗口设置: the colour swatches of the floating window and the samples they colour.
QGroupBox *frmConfig::createWindowGroup()
{
    auto *fraWindow = new QGroupBox(QStringLiteral("小窗口设置"), this);
    auto *windowLayout = new QGridLayout(fraWindow);
    const auto swatch = [fraWindow](const char *name) {
        auto *label = new QLabel(fraWindow);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::Box);
        label->setFixedSize(36, 18);
        label->setCursor(Qt::PointingHandCursor);
        return label;
    };
    lblEngFontColor = swatch("lblEngFontColor");
    lblChnFontColor = swatch("lblChnFontColor");
    lblBackColor = swatch("lblBackColor");
    windowLayout->addWidget(new QLabel(QStringLiteral("英文颜色"), fraWindow), 0, 0);
    windowLayout->addWidget(lblEngFontColor, 0, 1);
    windowLayout->addWidget(new QLabel(QStringLiteral("中文颜色"), fraWindow), 1, 0);
    windowLayout->addWidget(lblChnFontColor, 1, 1);
    windowLayout->addWidget(new QLabel(QStringLiteral("背景颜色"), fraWindow), 2, 0);
    windowLayout->addWidget(lblBackColor, 2, 1);
    const auto sample = [fraWindow](const QString &caption, const char *name) {
        auto *label = new QLabel(caption, fraWindow);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        label->setMinimumSize(56, 24);
        return label;
    };
    lblEngSample = sample(QStringLiteral("英文"), "lblEngSample");
    lblChnSample = sample(QStringLiteral("中文"), "lblChnSample");
    windowLayout->addWidget(lblEngSample, 0, 2, 1, 1);
    windowLayout->addWidget(lblChnSample, 1, 2, 1, 1);
    windowLayout->setColumnStretch(2, 1);
    // A QLabel has no clicked signal, so the dialog watches the swatches' mouse events itself. A
    // further swatch would need this filter as well as a branch in eventFilter, setSwatch and
    // chooseSwatchColor.
    for (QLabel *label : { lblEngFontColor, lblChnFontColor, lblBackColor })
        label->installEventFilter(this);
    return fraWindow;
}

// 选择角色: the two characters and whether they show.
QGroupBox *frmConfig::createCharacterGroup()
{
    auto *fraCharacter = new QGroupBox(QStringLiteral("选择角色"), this);
    auto *characterLayout = new QGridLayout(fraCharacter);
    characterLayout->addWidget(new QLabel(QStringLiteral("角色1"), fraCharacter), 0, 0);
    characterLayout->addWidget(cmbCharacter1, 0, 1);
    characterLayout->addWidget(new QLabel(QStringLiteral("角色2"), fraCharacter), 1, 0);
    characterLayout->addWidget(cmbCharacter2, 1, 1);
    chkCartoon = checkBox(fraCharacter, QStringLiteral("显示角色"), "chkCartoon");
    characterLayout->addWidget(chkCartoon, 2, 0, 1, 2);
    characterLayout->setColumnStretch(1, 1);
    return fraCharacter;
}

// 声音调整: the music and the speech volumes.
QGroupBox *frmConfig::createVolumeGroup()
{
    auto *fraVolume = new QGroupBox(QStringLiteral("声音调整"), this);
    auto *volumeLayout = new QGridLayout(fraVolume);
    sldBackground = volumeSlider(fraVolume, "sldBackground");
    sldCartoon = volumeSlider(fraVolume, "sldCartoon");
    volumeLayout->addWidget(new QLabel(QStringLiteral("背景音乐"), fraVolume), 0, 0);
    volumeLayout->addWidget(sldBackground, 0, 1);
    volumeLayout->addWidget(new QLabel(QStringLiteral("卡通语音"), fraVolume), 1, 0);
    volumeLayout->addWidget(sldCartoon, 1, 1);
    volumeLayout->setColumnStretch(1, 1);
    return fraVolume;
}

// The start-up switches and the buttons.
void frmConfig::createSwitchesAndButtons()
{
    chkAutoStart =
        checkBox(this, QStringLiteral("随系统启动"), "chkAutoStart", QStringLiteral("电脑启动后自动运行Marvolen"));
    // This box was made in the constructor, ahead of the other switches, so only its tooltip is
    // still to be added.
    chkAutoHide->setToolTip(QStringLiteral("启动后不显示卡通和小窗口"));
    chkSaveWhileExit =
        checkBox(this, QStringLiteral("退出时保存进度"), "chkSaveWhileExit", QStringLiteral("退出时保存进度"));
    chkAutoDetectVersion =
        checkBox(this, QStringLiteral("自动检测新版本"), "chkAutoDetectVersion", QStringLiteral("检测是否有新的版本"));
    chkAutoShowDesktopEnglish = checkBox(this,
        QStringLiteral("启动时显示桌面"),
        "chkAutoShowDesktopEnglish",
        QStringLiteral("启动后将桌面英语所选的文本内容写入到桌面上"));
    chkAutoChangeDesktopEnglish = checkBox(this,
        QStringLiteral("每日更新桌面"),
        "chkAutoChangeDesktopEnglish",
        QStringLiteral("每天更新桌面英语，显示不同的文本内容"));
    cmdReset = new QPushButton(QStringLiteral("默认值"), this);
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    cmdConfirm = new QPushButton(QStringLiteral("确定"), this);
    cmdConfirm->setObjectName(QStringLiteral("cmdConfirm"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
}

// The groups in two rows beside the scene lists, the switches and the buttons below them.
void frmConfig::layOutDialog(const std::array<QGroupBox *, 5> &groups)
{
    const auto [fraScene, fraRead, fraWindow, fraCharacter, fraVolume] = groups;
    // Built on the dialog itself, this becomes its main layout. The scene group spans both upper
    // rows, and the switches and the buttons each span all three columns.
    auto *top = new QGridLayout(this);
    top->addWidget(fraScene, 0, 0, 2, 1);
    top->addWidget(fraRead, 0, 1);
    top->addWidget(fraWindow, 1, 1);
    top->addWidget(fraCharacter, 0, 2);
    top->addWidget(fraVolume, 1, 2);
    auto *switches = new QGridLayout;
    switches->addWidget(chkAutoStart, 0, 0);
    switches->addWidget(chkAutoHide, 0, 1);
    switches->addWidget(chkSaveWhileExit, 0, 2);
    switches->addWidget(chkAutoDetectVersion, 1, 0);
    switches->addWidget(chkAutoShowDesktopEnglish, 1, 1);
    switches->addWidget(chkAutoChangeDesktopEnglish, 1, 2);
    top->addLayout(switches, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdReset);
    buttons->addWidget(cmdConfirm);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons, 3, 0, 1, 3);
    // At 15 twips per pixel this comes to 450 by 340 pixels.
    setMinimumSize(Runtime::twipsToPixelsX(6750), Runtime::twipsToPixelsY(5100));
    // The banner was created before the groups and would lie beneath them; since no layout manages
    // it, only its stacking order decides whether it can be seen.
    fraWait->raise();
}

void frmConfig::connectDialogControls()
{
    connect(cmdConfirm, &QPushButton::clicked, this, &frmConfig::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmConfig::cmdCancel_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmConfig::cmdReset_Click);
    // Unlike clicked, toggled also fires when code changes the tick, so the two character boxes
    // follow in both cases.
    connect(chkCartoon, &QCheckBox::toggled, this, &frmConfig::chkCartoon_Click);
    // Activated fires only when the learner picks an entry. Filling the boxes from code therefore
    // never swaps a character.
    connect(cmbCharacter1, &QComboBox::activated, this, &frmConfig::cmbCharacter1_Click);
    connect(cmbCharacter2, &QComboBox::activated, this, &frmConfig::cmbCharacter2_Click);
    connect(VScrollRptTimes, &QScrollBar::valueChanged, this, &frmConfig::VScrollRptTimes_Change);
    connect(VScrollReadInterval, &QScrollBar::valueChanged, this, &frmConfig::VScrollReadInterval_Change);
    // A volume applies when the learner lets go of the slider or moves it by a click or a key, not at every step
    // of a drag (the speech slider speaks a test phrase each time).
    for (QSlider *slider : { sldBackground, sldCartoon }) {
        const auto apply = [this, slider] {
            if (slider == sldBackground)
                sldBackground_Click();
            else
                sldCartoon_Click();
        };
        connect(slider, &QSlider::sliderReleased, this, apply);
        // During a drag the slider counts as down, so each value passes silently and the release
        // applies the last one. A key or a click on the groove leaves it up, and the change is
        // applied here.
        connect(slider, &QSlider::valueChanged, this, [slider, apply] {
            if (!slider->isSliderDown())
                apply();
        });
    }
}

void frmConfig::showDialog()
{
    frmConfig &config = form<frmConfig>();
    // When the dialog is already open, these calls bring it to the front and give it the focus.
    config.show();
    config.raise();
    config.activateWindow();
}

frmConfig::~frmConfig() = default;

// The set of switches is picked on the first call and then kept for the dialog's life, so the box
// is mirrored once and keeps to the same set even if the floating window comes or goes.
StudySwitches &frmConfig::switches()
{
    if (!m_switches) {
        // The floating window's switches, or the menu's own while there is no floating window; "自动隐藏" mirrors
        // its switch from now on.
        const Services *main = mainWindow();
        StudySwitches *on = main ? &main->session->switches() : &form<CommandMenuWindow>().switches();
        m_switches = on;
        on->mirror(chkAutoHide, StudySwitches::AutoHide);
    }
    return *m_switches;
}

// Null means there is no usable main window, either because none was there at the start or because
// it has been unloaded since. Handlers ask again each time instead of keeping the pointer, since
// the window can go while the dialog is open.
const frmConfig::Services *frmConfig::mainWindow() const
{
    const Form *window = m_services.window.data();
    return window && !window->isUnloaded() ? &m_services : nullptr;
}

void frmConfig::Form_Load()
{
    // While the dialog exists the floating window takes no input and its cycle is paused; unloading gives it back.
    takeOverMainWindow();

    // A third of the free height above the dialog, centred across.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1024 by 768 screen a dialog of 450 by 340 lands at (1024 - 450) / 2 = 287 and (768
        // - 340) / 3 = 142. The area's own left and top are added because a primary screen need
        // not start at 0, 0.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 3);
    }

    if (const Services *main = mainWindow()) {
        if (!m_cnMain)
            m_cnMain = &main->session->cnMain();
        // Closed first, so that a repeated load opens the library afresh. It has to be open before
        // fillControls, because DisplayScenes reads the scene names through it and would otherwise
        // use the session's connection.
        cnConfig.close();
        cnConfig.open(main->session->library().filePath(LibrarySchema::MainLibraryFile));
    }
    fillControls();
}

void frmConfig::takeOverMainWindow()
{
    const Services *main = mainWindow();
    if (!main)
        return;
    HoldRequest request;
    request.disableWindow = true;
    request.disablePicSymbol = true;
    // The hold is kept in a member and lasts until Form_Unload releases it.
    m_dialogHold = main->holds->take(request);
    main->session->stopCycle();
    // Auto-hide stays off while the dialog is open. Confirming sets it from the box, and
    // cancelling turns it on again if the switch is on.
    main->placement->setAutoHide(false);
}

void frmConfig::fillControls()
{
    const Services *main = mainWindow();

    chkCartoon->setChecked(main && main->characters->charactersShown());
    VScrollRptTimes->setEnabled(true);
    // Called directly because toggled stays silent when the tick does not change. With the
    // characters hidden the box goes from unticked to unticked, and the two character boxes would
    // stay enabled.
    chkCartoon_Click();
    // Without a main window the boxes show the defaults of a fresh PlaybackOptions.
    const PlaybackOptions options = main ? main->session->playbackOptions() : PlaybackOptions {};
    chkDisplayLocal->setChecked(options.showTranslation);
    chkReadEnglish->setChecked(options.readAloud);

    StudySwitches &on = switches();
    // The auto-hide switch is derived rather than read: it is on only when the window and the
    // characters are both hidden. Setting it also sets the tick, which mirrors it.
    on.set(StudySwitches::AutoHide, on.isOn(StudySwitches::HideWindow) && on.isOn(StudySwitches::HideCharacters));

    const auto fromKey = [](QCheckBox *box, const Settings::Key &key) {
        box->setChecked(Settings::isOn(key));
    };
    fromKey(chkAutoStart, Settings::AutoStart);
    // The box never claims an auto-start entry that is not there.
    if (chkAutoStart->isChecked() && !AutoStart::isEnabled())
        chkAutoStart->setChecked(false);
    fromKey(chkSaveWhileExit, Settings::AutoSave);
    fromKey(chkReadRecordFirst, Settings::ReadRecordFirst);
    fromKey(chkAutoShowDesktopEnglish, Settings::AutoShowDesktopEnglish);
    fromKey(chkAutoChangeDesktopEnglish, Settings::AutoChangeDesktopEnglish);
    fromKey(chkAutoDetectVersion, Settings::AutoVer);
    fromKey(chkReadRandom, Settings::ReadRandom);

    if (main) {
        // The label keeps the stored number; the spinner follows only within its range.
        const auto number = [](QLabel *label, QScrollBar *bar, int value) {
            label->setText(QString::number(value));
            const QSignalBlocker blocker(bar);
            // The spinner counts one below the number shown. A stored repeat of 3 sets it to 2; a
            // stored 8 would need 7, beyond the maximum of 4, so the label says 8 while the
            // spinner stays put. Confirming reads the label, so the 8 survives unless the learner
            // moves the spinner.
            if (value - 1 >= bar->minimum() && value - 1 <= bar->maximum())
                bar->setValue(value - 1);
        };
        number(lblRptTimes, VScrollRptTimes, options.repeatTimes);
        number(lblReadInterval, VScrollReadInterval, options.readInterval);

        // The reverse of the speed formula: 180 gives (220 - 180) / 40 = 1, the second entry, and
        // a rate between two entries goes to the nearer one, so 150 gives 1.75 and thus entry 2.
        const qint64 entry = Runtime::roundHalfEven(static_cast<double>(FirstSpeed - options.speed) / SpeedStep);
        // A rate one step above the list, such as 260, clears the choice. Rates further out pass
        // both tests and leave the box as it was.
        if (entry == -1)
            cmbSpeed->setCurrentIndex(-1);
        else if (entry >= 0 && entry < SpeedEntries)
            cmbSpeed->setCurrentIndex(static_cast<int>(entry));
    }

    for (auto [slider, key] :
        { std::pair { sldCartoon, &Settings::WaveVol }, std::pair { sldBackground, &Settings::MidiVol } }) {
        // Without the blocker, setting the position would count as a change by the learner, apply
        // the volume and make the second character speak each time the dialog opens.
        const QSignalBlocker blocker(slider);
        // Stored text that yields no position puts the slider at 0.
        slider->setValue(SoundVolume::storedPosition(Settings::read(*key)).value_or(0));
    }

    if (main) {
        main->placement->setSymbolEnabled(false);
        DisplayScenes();
    }

    // A stored value that is no colour shows the default colour, which the floating window shows for it too.
    m_engFontColor = Settings::colourOrDefault(Settings::SmallWinEngFontColor);
    m_chnFontColor = Settings::colourOrDefault(Settings::SmallWinChnFontColor);
    m_backColor = Settings::colourOrDefault(Settings::SmallWinBackColor);
    // The members are only numbers until this paints them onto the labels.
    updateSamples();
}

// Changes the remembered number only; updateSamples has to follow for it to be seen. A label that
// is none of the three swatches is ignored.
void frmConfig::setSwatch(QLabel *swatch, quint32 bgr)
{
    if (swatch == lblEngFontColor)
        m_engFontColor = bgr;
    else if (swatch == lblChnFontColor)
        m_chnFontColor = bgr;
    else if (swatch == lblBackColor)
        m_backColor = bgr;
}

void frmConfig::updateSamples()
{
    for (auto [swatch, bgr] : { std::pair { lblEngFontColor, m_engFontColor },
             std::pair { lblChnFontColor, m_chnFontColor },
             std::pair { lblBackColor, m_backColor } })
        setLabelColors(swatch, colorFromBgr(bgr), colorFromBgr(bgr));
    setLabelColors(lblEngSample, colorFromBgr(m_engFontColor), colorFromBgr(m_backColor));
    setLabelColors(lblChnSample, colorFromBgr(m_chnFontColor), colorFromBgr(m_backColor));
}

void frmConfig::chooseSwatchColor(QLabel *swatch)
{
    // The chooser opens on the colour in use. Any label other than the two font swatches counts as
    // the background.
    const quint32 current = swatch == lblEngFontColor ? m_engFontColor
        : swatch == lblChnFontColor                   ? m_chnFontColor
                                                      : m_backColor;
    if (!chooseColor)
        return;
    const std::optional<QColor> chosen = chooseColor(colorFromBgr(current));
    // Checked again although the built-in chooser already drops invalid colours, because the
    // function can be replaced.
    if (!chosen || !chosen->isValid())
        return;
    setSwatch(swatch, bgrFromColor(*chosen));
    updateSamples();
}

void frmConfig::lblEngFontColor_Click()
{
    chooseSwatchColor(lblEngFontColor);
}

void frmConfig::lblChnFontColor_Click()
{
    chooseSwatchColor(lblChnFontColor);
}

void frmConfig::lblBackColor_Click()
{
    chooseSwatchColor(lblBackColor);
}

bool frmConfig::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first, since only then is the cast to a mouse event valid. The choice
    // happens on release of the left button.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lblEngFontColor)
            lblEngFontColor_Click();
        else if (watched == lblChnFontColor)
            lblChnFontColor_Click();
        else if (watched == lblBackColor)
            lblBackColor_Click();
    }
    // The event is passed on even after a swatch was handled, so the label still gets its release.
    return Form::eventFilter(watched, event);
}

void frmConfig::VScrollRptTimes_Change()
{
    // This text is more than display: applyReadingOptions parses it back, so it must stay a plain
    // number.
    lblRptTimes->setText(QString::number(VScrollRptTimes->value() + 1));
}

void frmConfig::VScrollReadInterval_Change()
{
    lblReadInterval->setText(QString::number(VScrollReadInterval->value() + 1));
}

void frmConfig::chkCartoon_Click()
{
    // Only decides whether the character boxes can be used. The characters themselves appear or
    // vanish on confirming.
    const bool on = chkCartoon->isChecked();
    cmbCharacter1->setEnabled(on);
    cmbCharacter2->setEnabled(on);
}

// Puts defaults into the controls and stores nothing; they take effect on confirming. Colours,
// repeats, interval, speed and the two sliders are covered, while the check boxes, the scenes and
// the characters stay as they are.
void frmConfig::cmdReset_Click()
{
    m_engFontColor = frmMarvolen::DefaultEngFontColor;
    m_chnFontColor = frmMarvolen::DefaultChnFontColor;
    m_backColor = frmMarvolen::DefaultBackColor;
    updateSamples();
    {
        // The labels are written directly here, so the change handlers are not needed; the
        // blockers end with this inner block.
        const QSignalBlocker blocker1(VScrollRptTimes);
        const QSignalBlocker blocker2(VScrollReadInterval);
        lblRptTimes->setText(QString::number(frmMarvolen::DefaultRepeatTimes));
        VScrollRptTimes->setValue(frmMarvolen::DefaultRepeatTimes - 1);
        lblReadInterval->setText(QString::number(frmMarvolen::DefaultReadInterval));
        VScrollReadInterval->setValue(frmMarvolen::DefaultReadInterval - 1);
    }
    // The same formula as when loading, in whole numbers: a default of 140 would give 80 / 40 = 2,
    // the middle entry.
    cmbSpeed->setCurrentIndex((FirstSpeed - frmMarvolen::DefaultSpeed) / SpeedStep);
    // The sliders move; the volumes change only when the learner touches a slider.
    const QSignalBlocker blocker3(sldCartoon);
    const QSignalBlocker blocker4(sldBackground);
    sldCartoon->setValue(10);
    sldBackground->setValue(3);
}

void frmConfig::cmdConfirm_Click()
{
    const Services *main = mainWindow();
    // Without a main window there is no session to take the choices, so the dialog closes and
    // stores nothing.
    if (!main) {
        Unload();
        return;
    }
    StudySession &session = *main->session;
    WindowPlacement &placement = *main->placement;
    CharactersAndVoices &characters = *main->characters;

    placement.setAutoHide(switches().isOn(StudySwitches::AutoHide));

    // Ticking "显示角色" shows the characters and keeps that choice, also while the auto-hide tucks them away
    // from time to time.
    characters.showCharacters(chkCartoon->isChecked());
    characters.turnOffCharacterMenus();

    applyReadingOptions(session);

    // The scene chosen; a choice that cannot be played opens the default scene, and the current scene is then
    // the one that plays.
    const QListWidgetItem *bigItem = lstBigScene->currentItem();
    const QListWidgetItem *smallItem = lstSmallScene->currentItem();
    const QString big = bigItem ? bigItem->text() : QString();
    const QString small = smallItem ? smallItem->text() : QString();
    // Choosing a scene again would reload its sentences, so it is done only if either name
    // differs. With nothing selected the name is empty, which differs from a session that has a
    // scene.
    if (big != session.bigScene() || small != session.smallScene())
        ApplySceneChoice();
    session.restartSentenceSet();

    // This has to come before ReadConfig below, which reads the settings back and would otherwise
    // bring the old switches with it.
    storeSwitches();

    session.SaveConfig();
    session.ReadConfig();
    // Reading the settings back restores the check marks from the file; the auto-hide follows the box.
    placement.setAutoHide(switches().isOn(StudySwitches::AutoHide));

    characters.switchSpeaker();
    cnConfig.close();
    Unload();
}

void frmConfig::applyReadingOptions(StudySession &session)
{
    // Starts from the session's present options, so whatever the dialog does not show keeps its
    // value.
    PlaybackOptions options = session.playbackOptions();
    options.showTranslation = chkDisplayLocal->isChecked();
    bool ok = false;
    const int interval = lblReadInterval->text().toInt(&ok);
    // An empty label, as when the numbers were never filled in, does not parse and leaves the old
    // interval. The repeats below are treated the same way.
    if (ok)
        options.readInterval = interval;
    const int repeat = lblRptTimes->text().toInt(&ok);
    if (ok)
        options.repeatTimes = repeat;
    // No rate chosen keeps the rate there is, within the list's range: nothing outside it is stored.
    if (cmbSpeed->currentIndex() >= 0)
        options.speed = FirstSpeed - SpeedStep * cmbSpeed->currentIndex();
    else
        options.speed = std::clamp(options.speed, frmMarvolen::MinSpeed, frmMarvolen::MaxSpeed);
    options.readAloud = chkReadEnglish->isChecked();
    options.readRandom = chkReadRandom->isChecked();
    options.readRecordFirst = chkReadRecordFirst->isChecked();
    session.setPlaybackOptions(options);
}

void frmConfig::storeSwitches()
{
    QString error;
    bool autoStart = chkAutoStart->isChecked();
    // Ticked asks for the auto-start entry to be made, unticked for it to be removed; either can
    // fail. After a failure the real state is looked up, and both the box and the stored switch
    // follow it. If the entry could not be made, the box is cleared and off is stored.
    if (autoStart ? !ModPublic::SetAutoRun(&error) : !ModPublic::ClearAutoRun(&error)) {
        MsgBox(error, MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen--错误提示"));
        autoStart = AutoStart::isEnabled();
        chkAutoStart->setChecked(autoStart);
    }

    Settings::writeSwitch(Settings::AutoStart, autoStart);
    switches().writeStored(StudySwitches::AutoHide);
    Settings::writeSwitch(Settings::AutoSave, chkSaveWhileExit->isChecked());
    Settings::writeSwitch(Settings::AutoVer, chkAutoDetectVersion->isChecked());
    // Slider positions from 0 to 10 are stored, not percentages, because fillControls turns the
    // stored value back into a position.
    Settings::write(Settings::WaveVol, QString::number(sldCartoon->value()));
    Settings::write(Settings::MidiVol, QString::number(sldBackground->value()));
    // Colours are stored as the decimal form of the BGR number, so 0xC0C0C0 is written as
    // 12632256.
    Settings::write(Settings::SmallWinChnFontColor, QString::number(m_chnFontColor));
    Settings::write(Settings::SmallWinEngFontColor, QString::number(m_engFontColor));
    Settings::write(Settings::SmallWinBackColor, QString::number(m_backColor));
    Settings::writeSwitch(Settings::AutoShowDesktopEnglish, chkAutoShowDesktopEnglish->isChecked());
    Settings::writeSwitch(Settings::ReadRecordFirst, chkReadRecordFirst->isChecked());
    Settings::writeSwitch(Settings::AutoChangeDesktopEnglish, chkAutoChangeDesktopEnglish->isChecked());
}

void frmConfig::cmdCancel_Click()
{
    if (const Services *main = mainWindow()) {
        CharactersAndVoices &characters = *main->characters;
        CharacterService *agent = main->characterService;
        const QString stored1 = Settings::read(Settings::Character1);
        const QString stored2 = Settings::read(Settings::Character2);
        // A character needs reloading when the file in use is not the stored one. An empty setting
        // names no file to go back to and so never counts as different.
        const bool differs1 = !stored1.isEmpty() && characters.characterFile(1) != stored1;
        const bool differs2 = !stored2.isEmpty() && characters.characterFile(2) != stored2;
        // Both go first, so that a file one of them held is free for the other.
        if (agent && differs1)
            agent->Unload(CharacterIds::First);
        if (agent && differs2)
            agent->Unload(CharacterIds::Second);
        bool reloaded = false;
        if (differs1) {
            characters.setCharacterFile(1, stored1);
            // The load stands to the left of the || so that it always runs. The other way round, a
            // first character already reloaded would keep the second from being loaded at all.
            reloaded = characters.loadCharacter(CharacterIds::First, stored1) || reloaded;
        }
        if (differs2) {
            characters.setCharacterFile(2, stored2);
            reloaded = characters.loadCharacter(CharacterIds::Second, stored2) || reloaded;
        }
        // The unloads above may have ended the objects behind the kept pointers, so these are
        // renewed before anything below uses a character.
        characters.refreshCharacterPointers();
        // Shown characters are placed again only if one was reloaded; otherwise they stay where
        // they stand. Hidden ones are parked in either case.
        if (characters.charactersShown() && reloaded)
            characters.putCharactersInTheirPlaces();
        else if (!characters.charactersShown())
            parkCharacters(characters);
        characters.turnOffCharacterMenus();
        characters.switchSpeaker();
        if (switches().isOn(StudySwitches::AutoHide))
            main->placement->setAutoHide(true);
    }
    Unload();
}

// The bool parameter goes unused, so the dialog never objects to being closed. Confirm, cancel and
// the window's own close all end here, which is why the giving back is done here and not in the
// buttons.
void frmConfig::Form_Unload(bool &)
{
    // The dialog took the floating window over when it loaded; it gives it back.
    const Services *main = mainWindow();
    if (!main)
        return;
    // The window's input and symbol come back (unless another hold keeps them), and the cycle's show step follows
    // in 10 ms (or when the holds that stop the cycle let go).
    m_dialogHold.release();
    main->session->startShowStep(10);
    // Closing the dialog always ends a pause: the cycle goes on with the show step of the current sentence.
    if (isFormLoaded<CommandMenuWindow>())
        form<CommandMenuWindow>().endPause();
}

void frmConfig::parkCharacters(CharactersAndVoices &characters)
{
    characters.parkCharactersOffScreen();
    // The first character is shown even though it is now parked off the screen; the second is only
    // parked.
    if (Character *first = characters.character1())
        first->Show(true);
}

void frmConfig::cmbCharacter1_Click()
{
    swapCharacter(1);
}

void frmConfig::cmbCharacter2_Click()
{
    swapCharacter(2);
}

// Replaces one character while the dialog is open: the old one is unloaded, the new file loaded
// under the same id, and the stored character brought back if that fails. Success and failure then
// share the closing steps, so a restored character also introduces itself.
void frmConfig::swapCharacter(int which)
{
    const Services *main = mainWindow();
    if (!main)
        return;
    CharactersAndVoices &characters = *main->characters;
    CharacterService *agent = main->characterService;
    QComboBox *box = which == 1 ? cmbCharacter1 : cmbCharacter2;
    const QString &id = which == 1 ? CharacterIds::First : CharacterIds::Second;
    const QString &otherId = which == 1 ? CharacterIds::Second : CharacterIds::First;
    const Settings::Key &characterKey = which == 1 ? Settings::Character1 : Settings::Character2;
    const QSignalBlocker blocker(box);
    const int index = box->currentIndex();
    // With no current entry the typed text is taken as the file name.
    const QString chosen = index >= 0 ? box->itemText(index) : box->currentText();

    // The file already loaded, by this character or the other, is refused quietly.
    if (chosen == characters.characterFile(1) || chosen == characters.characterFile(2)) {
        // The box has already changed to the refused name, so it is set back to the stored one.
        box->setCurrentText(Settings::read(characterKey));
        return;
    }

    QString error;
    bool swapped = false;
    if (agent) {
        // The id has to be free before another file can be loaded under it, so the old character
        // is gone even if the load then fails. That is why the failure branch reloads instead of
        // merely reporting.
        agent->Unload(id);
        characters.setCharacterFile(which, chosen);
        swapped = agent->Load(id, chosen, &error);
    }
    // Also reached when there is no character service, as nothing was swapped then either.
    if (!swapped) {
        MsgBox(which == 1 ? QStringLiteral("卡通1的角色和卡通2的角色有冲突，按'确定'恢复原来的角色")
                          : QStringLiteral("卡通2的角色和卡通1的角色有冲突，按'确定'恢复原来的角色"),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen-提示"));
        // The file name was already changed to the failed choice. It has to go back first, because
        // the reload and the box below both read it from there.
        characters.setCharacterFile(which, Settings::read(characterKey));
        QString restoreError;
        if (!characters.loadCharacter(id, characters.characterFile(which), &restoreError) && !restoreError.isEmpty())
            MsgBox(restoreError, MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen--错误提示"));
        box->setCurrentText(characters.characterFile(which));
    }
    characters.refreshCharacterPointers();

    // Null if neither the new file nor the stored one could be loaded; the introduction and the
    // menu setting are then skipped.
    Character *self = agent ? agent->character(id) : nullptr;
    if (self)
        introduceCharacter(which, *self, agent->character(otherId), characters);
    // Sound effects are on only while the characters go to their places and are switched off again
    // at the end.
    characters.setCharacterSoundEffects(true);
    characters.putCharactersInTheirPlaces();
    if (self)
        self->setAutoPopupMenu(false);
    // The choice is stored at once and does not wait for the confirm button. After a failed swap
    // this writes back the name that was read from the setting.
    Settings::write(characterKey, characters.characterFile(which));
    characters.setCharacterSoundEffects(false);
}

void frmConfig::SetMiDiVolume(int percent)
{
    // Takes a percentage, which is the slider's position times ten. The mixer comes from the
    // services and does not depend on the main window.
    SoundVolume::setMusicVolume(m_services.mixer, percent);
}

void frmConfig::SetWaveVolume(int percent)
{
    SoundVolume::setWaveVolume(m_services.mixer, percent);
}

void frmConfig::sldBackground_Click()
{
    SetMiDiVolume(sldBackground->value() * 10);
}

void frmConfig::sldCartoon_Click()
{
    // Position 7 sets 70 percent. The volume is set before the test phrase, so the phrase is heard
    // at the new level; without a second character the change is silent.
    SetWaveVolume(sldCartoon->value() * 10);
    if (const Services *main = mainWindow()) {
        if (Character *second = main->characters->character2())
            second->Speak(QStringLiteral("Testing Volume"));
    }
}

bool frmConfig::Text2Sentence(
    const QString &text, const QString &smallScene, const QString &bigScene, QString *errorMessage)
{
    // The connection is set when the dialog first loads with a main window. Before that, or once
    // it is closed, the call fails with a message if the caller gave a place for one.
    if (!m_cnMain || !m_cnMain->isOpen()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("主数据库没有打开。");
        return false;
    }
    // The text is cut into sentences first, and these then replace the temporary ones under the
    // two scene names. The result and any error text come from that last step.
    return LessonCutter::replaceTempSentence(
        *m_cnMain, LessonCutter::cutLesson(text), smallScene, bigScene, errorMessage);
}

bool frmConfig::isAutoHideTicked() const
{
    return chkAutoHide->isChecked();
}

Connection &frmConfig::sceneConnection(StudySession &session)
{
    // The dialog's own connection is preferred. The session's serves as the fallback before
    // loading has opened it and after confirming has closed it.
    return cnConfig.isOpen() ? cnConfig : session.cnMain();
}

SceneCatalog frmConfig::sceneCatalog(StudySession &session)
{
    // A new catalogue is made for each query, so it uses whichever connections are current. When
    // VoiceTextDataOld() is true, the main connection also stands in for the voice text one.
    return SceneCatalog(sceneConnection(session),
        session.VoiceTextDataOld() ? session.cnMain() : session.cnVoiceText(),
        session.cnMyText());
}

void frmConfig::DisplayScenes()
{
    const Services *main = mainWindow();
    if (!main)
        return;
    StudySession &session = *main->session;
    int current = -1;
    {
        // Clearing, filling and selecting would each be able to report a new row and refill the
        // small scenes. Signals are blocked and the refill is made once, after the block.
        const QSignalBlocker blocker(lstBigScene);
        lstBigScene->clear();
        const QStringList bigScenes = sceneCatalog(session).bigScenes();
        lstBigScene->addItems(bigScenes);
        // A scene that is not in the list gives -1: no row is selected, and the small scenes are
        // not refilled.
        current = static_cast<int>(bigScenes.indexOf(session.bigScene()));
        lstBigScene->setCurrentRow(current);
    }
    if (current >= 0)
        lstBigScene_Click();

    const QStringList characters =
        QDir(ModPublic::GetCharacterDir())
            .entryList({ QStringLiteral("*.acs") }, QDir::Files | QDir::Readable, QDir::Name);
    for (QComboBox *box : { cmbCharacter1, cmbCharacter2 }) {
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItems(characters);
    }
    {
        const QSignalBlocker blocker1(cmbCharacter1);
        const QSignalBlocker blocker2(cmbCharacter2);
        // Filling an empty box shows its first file, so the text is set afterwards to the
        // character really loaded.
        cmbCharacter1->setCurrentText(main->characters->characterFile(1).toLower());
        cmbCharacter2->setCurrentText(main->characters->characterFile(2).toLower());
    }
}

void frmConfig::lstBigScene_Click()
{
    // Emptied before the checks, so that small scenes of another big scene are not left behind
    // when there is nothing to list.
    lstSmallScene->clear();
    const Services *main = mainWindow();
    if (!main || lstBigScene->count() == 0)
        return;
    StudySession &session = *main->session;
    const QListWidgetItem *selected = lstBigScene->currentItem();
    // With no row selected the first big scene is used, though it is not marked in the list. The
    // count check above makes sure it exists.
    const QString name = selected ? selected->text() : lstBigScene->item(0)->text();
    const QStringList smallScenes = sceneCatalog(session).smallScenes(name);
    lstSmallScene->addItems(smallScenes);

    if (name != session.bigScene()) {
        // The session's small scene means nothing under another big scene, so the first entry is
        // offered, or none when the list is empty.
        lstSmallScene->setCurrentRow(lstSmallScene->count() > 0 ? 0 : -1);
        return;
    }
    // Blanks around a name count on neither side: a scene step takes the entry's text as it is listed.
    lstSmallScene->setCurrentRow(SceneCatalog::indexOf(smallScenes, session.smallScene()));
}

void frmConfig::showCurrentScene()
{
    const Services *main = mainWindow();
    if (!main)
        return;
    const QListWidgetItem *big = lstBigScene->currentItem();
    // When the right big scene is already selected and the small one is listed, moving the
    // selection is enough. In any other case both lists and the character boxes are filled again
    // from the library.
    if (big && big->text() == main->session->bigScene()) {
        QStringList smallScenes;
        for (int i = 0; i < lstSmallScene->count(); ++i)
            smallScenes.append(lstSmallScene->item(i)->text());
        const int row = SceneCatalog::indexOf(smallScenes, main->session->smallScene());
        if (row >= 0) {
            lstSmallScene->setCurrentRow(row);
            return;
        }
    }
    DisplayScenes();
}

void frmConfig::selectScene(const QString &bigScene, const QString &smallScene)
{
    for (int i = 0; i < lstBigScene->count(); ++i) {
        if (lstBigScene->item(i)->text() == bigScene) {
            // Setting a row that is already current sends no signal, so the refill has to be
            // called by hand. For another row the signal does it, and a direct call would fill the
            // list twice.
            if (lstBigScene->currentRow() == i)
                lstBigScene_Click();
            else
                lstBigScene->setCurrentRow(i);
            break;
        }
    }
    // This search has to follow the refill above, because it looks through the small scenes of the
    // big scene just selected. If the name is not found, the row picked by the refill stays.
    for (int i = 0; i < lstSmallScene->count(); ++i) {
        if (lstSmallScene->item(i)->text() == smallScene) {
            lstSmallScene->setCurrentRow(i);
            break;
        }
    }
}

void frmConfig::ApplySceneChoice()
{
    const Services *main = mainWindow();
    if (!main)
        return;
    StudySession &session = *main->session;
    // The old sentences and voice file are dropped before the new scene is chosen, so nothing of
    // the previous scene is carried over.
    session.sentences() = RecordSet();
    session.setVoiceFile(QString());
    const QListWidgetItem *bigItem = lstBigScene->currentItem();
    const QListWidgetItem *smallItem = lstSmallScene->currentItem();
    const QString big = bigItem ? bigItem->text() : QString();
    const QString small = smallItem ? smallItem->text() : QString();

    SceneSets::Choice choice = session.sceneSets().choose(big, small, SceneSets::Entry::Dialog, fraWait);
    // The lists must show the default scene that was opened in place of the learner's choice. This
    // comes before the move below, after which the names in the choice can no longer be relied on.
    if (choice.isDefault)
        selectScene(choice.bigScene, choice.smallScene);
    session.playScene(std::move(choice));
}
