#include "shell/frmConfig.h"

#include "library/LessonCutter.h"
#include "library/LibraryConnections.h"
#include "library/LibrarySchema.h"
#include "library/SceneKind.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "shell/frmAbout.h"
#include "startup/ModPublic.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>

using SceneKind::Kind;

frmConfig::frmConfig(QWidget *parent)
    : Form(parent)
    , m_txtText2Sentence(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Marvolen--系统设置"));
    m_txtText2Sentence->setObjectName(QStringLiteral("txtText2Sentence"));
    m_txtText2Sentence->setVisible(false);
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
        if (row >= 0)
            lstBigScene_Click();
    });

    cmbCharacter1 = new QComboBox(this);
    cmbCharacter1->setObjectName(QStringLiteral("cmbCharacter1"));
    cmbCharacter1->setEditable(true);
    cmbCharacter2 = new QComboBox(this);
    cmbCharacter2->setObjectName(QStringLiteral("cmbCharacter2"));
    cmbCharacter2->setEditable(true);

    fraWait = new QWidget(this);
    fraWait->setObjectName(QStringLiteral("fraWait"));
    fraWait->setAutoFillBackground(true);
    QPalette p = fraWait->palette();
    p.setColor(QPalette::Window, frmMarvolen::colorFromBgr(0xFF0000));
    fraWait->setPalette(p);
    fraWait->resize(Runtime::twipsToPixelsX(6750), Runtime::twipsToPixelsY(1000));
    auto *label = new QLabel(QStringLiteral("正在导入数据，请稍候。。。"), fraWait);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #ffffff;"));
    label->setFont(QFont(QStringLiteral("SimSun")));
    label->setGeometry(0, 0, fraWait->width(), fraWait->height());
    fraWait->hide();
}

frmConfig::~frmConfig() = default;

void frmConfig::Form_Load()
{
    // Whenever the dialog exists, also unseen, the floating window takes no input and its cycle is paused; a
    // caller that loads the dialog without showing it (the scene stepping) undoes this itself.
    const bool withMain = isFormLoaded<frmMarvolen>();
    if (withMain) {
        frmMarvolen &main = form<frmMarvolen>();
        main.PicSymbol->setEnabled(false);
        main.setEnabled(false);
        main.tmrForeign->setEnabled(false);
        main.tmrForeignInterval->setEnabled(false);
        main.tmrAutoHide->setEnabled(false);
        if (!m_cnMain)
            m_cnMain = &main.cnMain();
        cnConfig.close();
        cnConfig.open(main.library().filePath(LibrarySchema::MainLibraryFile));
    }
    const frmAbout &about = form<frmAbout>();
    chkAutoHide->setChecked(about.mnuHideWindow->isChecked() && about.mnuHideCartoon->isChecked());
    if (withMain)
        DisplayScenes();
}

bool frmConfig::Text2Sentence(
    QPlainTextEdit *holder, const QString &smallScene, const QString &bigScene, QString *errorMessage)
{
    if (!m_cnMain || !m_cnMain->isOpen()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("主数据库没有打开。");
        return false;
    }
    const QString text = holder ? holder->toPlainText() : QString();
    return LessonCutter::replaceTempSentence(
        *m_cnMain, LessonCutter::cutLesson(text), smallScene, bigScene, errorMessage);
}

Connection &frmConfig::sceneConnection()
{
    return cnConfig.isOpen() ? cnConfig : form<frmMarvolen>().cnMain();
}

void frmConfig::DisplayScenes()
{
    if (!isFormLoaded<frmMarvolen>())
        return;
    frmMarvolen &main = form<frmMarvolen>();
    // Table order throughout: no list sorts its entries.
    const auto addColumn = [this](Connection &connection, const QString &sql, const QString &prefix) {
        if (!connection.isOpen())
            return;
        auto rs = connection.query(sql);
        if (!rs)
            return;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            lstBigScene->addItem(prefix + rs->text(rs->fieldNames().value(0)));
    };
    int current = -1;
    {
        const QSignalBlocker blocker(lstBigScene);
        lstBigScene->clear();
        addColumn(sceneConnection(), QStringLiteral("select ChineseBigScene from BigScene order by rowid"), QString());
        addColumn(main.VoiceTextDataOld() ? main.cnMain() : main.cnVoiceText(),
            QStringLiteral("select Book from Book order by rowid"),
            SceneKind::LessonPrefix);
        addColumn(main.cnMyText(),
            QStringLiteral("select ChineseBigScene from BigScene order by rowid"),
            SceneKind::MyTextPrefix);
        for (int i = 0; i < lstBigScene->count(); ++i) {
            if (lstBigScene->item(i)->text() == main.CurrentBigScene) {
                current = i;
                break;
            }
        }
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
        cmbCharacter1->setCurrentText(main.Character1File.toLower());
        cmbCharacter2->setCurrentText(main.Character2File.toLower());
    }
}

void frmConfig::lstBigScene_Click()
{
    lstSmallScene->clear();
    if (!isFormLoaded<frmMarvolen>() || lstBigScene->count() == 0)
        return;
    frmMarvolen &main = form<frmMarvolen>();
    const QListWidgetItem *selected = lstBigScene->currentItem();
    const QString name = selected ? selected->text() : lstBigScene->item(0)->text();
    if (SceneKind::hasWholeBigScene(name))
        lstSmallScene->addItem(SceneKind::WholeBigScene);

    std::optional<RecordSet> rs;
    const QString stored = SceneKind::storedName(name);
    switch (SceneKind::kindOf(name)) {
    case Kind::Lesson: {
        Connection &connection = main.VoiceTextDataOld() ? main.cnMain() : main.cnVoiceText();
        if (connection.isOpen())
            rs = connection.query(
                QStringLiteral(
                    "select Lesson as ChineseSmallScene from LessonTexts where Book=?1 order by OrderNo, rowid"),
                { stored });
        break;
    }
    case Kind::MyText:
        if (main.cnMyText().isOpen())
            rs = main.cnMyText().query(
                QStringLiteral("select ChineseSmallScene from SmallScene where ChineseBigScene=?1 order by rowid"),
                { stored });
        break;
    case Kind::Ordinary:
    case Kind::RecordedVoice:
        rs = sceneConnection().query(
            QStringLiteral("select ChineseSmallScene from SmallScene where ChineseBigScene=?1 order by rowid"),
            { stored });
        break;
    }
    // A big scene without small scenes keeps what was added so far.
    if (rs) {
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            lstSmallScene->addItem(rs->text(QStringLiteral("ChineseSmallScene")));
    }

    if (name != main.CurrentBigScene) {
        lstSmallScene->setCurrentRow(lstSmallScene->count() > 0 ? 0 : -1);
        return;
    }
    int current = -1;
    for (int i = 0; i < lstSmallScene->count(); ++i) {
        if (Runtime::trimBlanks(lstSmallScene->item(i)->text()) == main.CurrentSmallScene) {
            current = i;
            break;
        }
    }
    lstSmallScene->setCurrentRow(current);
}

void frmConfig::selectScene(const QString &bigScene, const QString &smallScene)
{
    for (int i = 0; i < lstBigScene->count(); ++i) {
        if (lstBigScene->item(i)->text() == bigScene) {
            if (lstBigScene->currentRow() == i)
                lstBigScene_Click();
            else
                lstBigScene->setCurrentRow(i);
            break;
        }
    }
    for (int i = 0; i < lstSmallScene->count(); ++i) {
        if (lstSmallScene->item(i)->text() == smallScene) {
            lstSmallScene->setCurrentRow(i);
            break;
        }
    }
}

void frmConfig::ApplySceneChoice()
{
    if (!isFormLoaded<frmMarvolen>())
        return;
    frmMarvolen &main = form<frmMarvolen>();
    main.rsSentence = RecordSet();
    main.VoiceFile.clear();
    const QListWidgetItem *bigItem = lstBigScene->currentItem();
    const QListWidgetItem *smallItem = lstSmallScene->currentItem();
    QString big = bigItem ? bigItem->text() : QString();
    QString small = smallItem ? smallItem->text() : QString();

    RecordSet set;
    QString clip;
    const bool refused = main.isRefusedForOldData(big);
    const bool playable =
        !refused && main.openSceneSet(big, small, frmMarvolen::SceneEntry::Dialog, fraWait, set, clip);
    if (refused)
        MsgBox(frmMarvolen::oldDataSceneText(),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen-提示"));
    if (!playable || set.RecordCount() == 0) {
        big = frmMarvolen::DefaultBigScene;
        small = frmMarvolen::DefaultSmallScene;
        selectScene(big, small);
        set = main.openDefaultSceneSet();
        clip.clear();
    }
    main.rsSentence = std::move(set);
    main.rsSentence.MoveFirst();
    main.VoiceFile = clip;
    main.CurrentBigScene = big;
    main.CurrentSmallScene = small;
}
