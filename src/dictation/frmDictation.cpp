/*
 * Runs a dictation pass: a timer reads the current sentence aloud again and again, the learner
 * types it, the letters are marked, and the next sentence follows once they are right.
 * tmrRead_Timer drives the reading, while cmdCompare_Click, cmdNext_Click and moveToNextSentence
 * drive the progress. Both sides share m_fields, the session's sentence set and m_shownEnglish.
 * The set's current record is the sentence read, so it has to be moved before the reading
 * restarts. Answered splits a sentence into typing and correcting; marking sets it and the next
 * sentence clears it.
 */
#include "dictation/frmDictation.h"

#include "dictation/DictationLoading.h"
#include "dictation/DictationMarking.h"
#include "dictation/DictationReading.h"
#include "dictation/DictationTree.h"
#include "dictation/DictationWordPick.h"
#include "library/DictationMarks.h"
#include "library/LibraryConnections.h"
#include "mainwindow/FloatingWindowServices.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/StudySession.h"
#include "mainwindow/StudySwitches.h"
#include "mainwindow/frmDictionary.h"
#include "platform/Prompt.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/database/Connection.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSlider>
#include <QStackedLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Double blanks become single ones, as the floating window shows an English line.
QString singleBlanks(QString text)
{
    // One pass only shortens a run: three blanks become two, and so do four. The replacement
    // therefore repeats until no pair is left.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text;
}

} // namespace

frmDictation::frmDictation(const DictationServices &services, DictationFields &fields, QWidget *parent)
    : Form(parent)
    , m_services(services)
    , m_fields(fields)
{
    setObjectName(QStringLiteral("frmDictation"));
    setWindowTitle(Caption);
    createControls();
    layOutControls();

    // The signals are connected after the controls have their initial values, so building them
    // runs no handler. The check boxes use clicked, which setChecked does not emit; readOptions
    // has to call their handlers itself.
    connect(tmrRead, &Timer::timeout, this, &frmDictation::tmrRead_Timer);
    connect(chkDictionary, &QCheckBox::clicked, this, &frmDictation::chkDictionary_Click);
    connect(chkMusic, &QCheckBox::clicked, this, &frmDictation::chkMusic_Click);
    connect(chkTips, &QCheckBox::clicked, this, &frmDictation::chkTips_Click);
    connect(chkReadRandom, &QCheckBox::clicked, this, &frmDictation::chkReadRandom_Click);
    // Unlike clicked, valueChanged also fires when code moves the slider. m_readingOptions mutes
    // it while readOptions puts the stored position back, so that the handler runs once there and
    // not twice.
    connect(RateSldr, &QSlider::valueChanged, this, [this] {
        if (!m_readingOptions)
            RateSldr_Click();
    });
    connect(cmdCompare, &QPushButton::clicked, this, &frmDictation::cmdCompare_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmDictation::cmdNext_Click);
    connect(cmdIgnore, &QPushButton::clicked, this, &frmDictation::cmdIgnore_Click);
    connect(cmdLookEnglish, &QPushButton::clicked, this, &frmDictation::cmdLookEnglish_Click);
    connect(cmdLookChinese, &QPushButton::clicked, this, &frmDictation::cmdLookChinese_Click);
    connect(cmdRestart, &QPushButton::clicked, this, &frmDictation::cmdRestart_Click);
    connect(tmrKeek, &Timer::timeout, this, &frmDictation::tmrKeek_Timer);
    connect(TreeViewText, &QTreeWidget::itemClicked, this, &frmDictation::TreeViewText_NodeClick);
    connect(TreeViewText, &QTreeWidget::itemDoubleClicked, this, &frmDictation::TreeViewText_DblClick);
    connect(rtbDictation, &RichTextBox::mouseMovedOver, this, &frmDictation::rtbDictation_MouseMove);
    connect(rtbDictation, &QTextEdit::textChanged, this, &frmDictation::plainInputWhenEmpty);
    rtbDictation->setKeyFilter([this](QKeyEvent *event) {
        return keyFilter(event);
    });
    // Without mouse tracking the label gets move events only while a button is held. The event
    // filter hands the moves on to lblsentence_MouseMove.
    lblsentence->setMouseTracking(true);
    lblsentence->installEventFilter(this);
}

frmDictation::~frmDictation() = default;

// One set of fields for the whole run of the program, made at the first call. Open passes it to
// each window it makes, so the material, the marks and the reading order outlive a closed window.
DictationFields &frmDictation::runFields()
{
    static DictationFields fields;
    return fields;
}

// Does nothing while the Pause switch is on; services without a session count as not paused. The
// factory captures services by reference, so it must not be kept beyond this call.
void frmDictation::Open(const DictationServices &services)
{
    if (services.session && services.session->switches().isOn(StudySwitches::Pause))
        return;
    showForm<frmDictation>([&] {
        return new frmDictation(services, runFields());
    });
}

QLabel *frmDictation::label(const QString &text, const char *name)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton *frmDictation::button(const QString &text, const QString &hint, const char *name)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

QCheckBox *frmDictation::check(const QString &text, bool ticked, const char *name)
{
    auto *c = new QCheckBox(text, this);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(ticked);
    return c;
}

// These three have to run before layOutControls and before the constructor's connections, since
// both use the widget and timer pointers that are set here.
void frmDictation::createControls()
{
    createLines();
    createCounters();
    createOptions();
}

// The tree, the English, Chinese and input lines with their headings and hints.
void frmDictation::createLines()
{
    TreeViewText = new QTreeWidget(this);
    TreeViewText->setObjectName(QStringLiteral("TreeViewText"));
    TreeViewText->setToolTip(DictationTree::Hint);
    // A double click folds the tree away around the selected node; a click opens or closes a node.
    TreeViewText->setExpandsOnDoubleClick(false);
    lbltext = label(QString(), "lbltext");
    Label1 = label(QStringLiteral("英  语"), "Label1");
    Label2 = label(QStringLiteral("中  文"), "Label2");
    Label3 = label(QStringLiteral("听  写"), "Label3");
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(12);
    lblsentence = label(QString(), "lblsentence");
    lblsentence->setFont(arial);
    lblsentence->setToolTip(QStringLiteral("显示英文"));
    lblSentenceChinese = label(QString(), "lblSentenceChinese");
    lblSentenceChinese->setToolTip(QStringLiteral("显示中文"));
    for (QLabel *line : { lblsentence, lblSentenceChinese }) {
        line->setWordWrap(true);
        line->setFrameShape(QFrame::StyledPanel);
        line->setMinimumHeight(44);
        // Plain text keeps a "<" in a sentence literal. DictationWordPick::CharacterAt also lays
        // the text out as plain text, so its index fits the string only with this format.
        line->setTextFormat(Qt::PlainText);
    }
    rtbDictation = new RichTextBox(this);
    rtbDictation->setObjectName(QStringLiteral("rtbDictation"));
    rtbDictation->setFont(arial);
    rtbDictation->setToolTip(QStringLiteral("听写区域，直接回车评分，再回车下一句"));
    rtbtext = new RichTextBox(this);
    rtbtext->setObjectName(QStringLiteral("rtbtext"));
    rtbtext->hide();
    lblTips = label(TipsText, "lblTips");
    Label5 = label(
        QStringLiteral(
            "说明：听写评分忽略标点符号和数字。错误开始的地方显示红色，需要修改听写内容直到完全正确才能继续下一句"),
        "Label5");
    Label5->setWordWrap(true);
}

// The counters and marks, and the buttons that mark and move on.
void frmDictation::createCounters()
{
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lblTotal = label(QStringLiteral("第 0/0 题"), "lblTotal");
    lblDictationTimes = label(QStringLiteral("第 0 次"), "lblDictationTimes");
    lblRight = label(QStringLiteral("答对 0 题"), "lblRight");
    lblWrong = label(QStringLiteral("答错 0 题"), "lblWrong");
    lblLook = label(QStringLiteral("偷看 0 题"), "lblLook");
    lblRightPercent = label(QStringLiteral("正确率 0%"), "lblRightPercent");
    lblWrongPercent = label(QStringLiteral("错误率 0%"), "lblWrongPercent");
    lblMarks = label(QStringLiteral("0分"), "lblMarks");
    QFont marksFont = lblMarks->font();
    marksFont.setPointSize(marksFont.pointSize() + 8);
    marksFont.setBold(true);
    lblMarks->setFont(marksFont);
    lblMarks->setStyleSheet(QStringLiteral("color: red"));
    lblAvgMarks = label(QStringLiteral("平均分 0"), "lblAvgMarks");
    lblMaxMarks = label(QStringLiteral("最高分 0"), "lblMaxMarks");
    lblMinMarks = label(QStringLiteral("最低分 0"), "lblMinMarks");

    cmdCompare = button(QStringLiteral("评分(&C)"), QStringLiteral("比较听写的内容 Alt_C"), "cmdCompare");
    cmdNext = button(QStringLiteral("下一句(&N)"), QStringLiteral("下一句Ctrl+Enter"), "cmdNext");
    cmdIgnore = button(QStringLiteral("跳过此句(&J)"), QStringLiteral("该句已经掌握，跳过 Alt_J"), "cmdIgnore");
    cmdLookEnglish = button(QStringLiteral("偷看英文(&E)"), QStringLiteral("偷看英文 Alt_E"), "cmdLookEnglish");
    cmdLookChinese = button(QStringLiteral("偷看中文(&Z)"), QStringLiteral("偷看中文 Alt_Z"), "cmdLookChinese");
    cmdRestart = button(QStringLiteral("重新开始(&R)"), QStringLiteral("重新开始 Alt_R"), "cmdRestart");
}

// The options, the speed slider, the please-wait frame and the timers.
void frmDictation::createOptions()
{
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    chkDictionary = check(QStringLiteral("字典"), true, "chkDictionary");
    // The box stays disabled until showDictionary has brought up a dictionary window. That method
    // returns early when the voice text data is old, and the box then cannot be clicked at all.
    chkDictionary->setEnabled(false);
    chkMusic = check(QStringLiteral("音乐"), true, "chkMusic");
    chkTips = check(QStringLiteral("提示"), true, "chkTips");
    chkReadRandom = check(QStringLiteral("乱序播放"), false, "chkReadRandom");
    Label4 = label(QStringLiteral("语速"), "Label4");
    RateSldr = new QSlider(Qt::Horizontal, this);
    RateSldr->setObjectName(QStringLiteral("RateSldr"));
    RateSldr->setRange(DictationReading::SliderMinimum, DictationReading::SliderMaximum);
    RateSldr->setSingleStep(1);
    RateSldr->setPageStep(1);
    RateSldr->setTickPosition(QSlider::TicksBelow);
    RateSldr->setTickInterval(1);
    RateSldr->setValue(0);
    RateSldr->setToolTip(QStringLiteral("改变语速"));

    fraWait = new QFrame(this);
    fraWait->setObjectName(QStringLiteral("fraWait"));
    fraWait->setFrameShape(QFrame::Box);
    // The frame belongs to no layout and lies on top of the other controls while material loads,
    // so it needs a background of its own to cover them.
    fraWait->setAutoFillBackground(true);
    Label6 = new QLabel(QStringLiteral("正在导入数据，请稍候。。。"), fraWait);
    Label6->setObjectName(QStringLiteral("Label6"));
    auto *waitLayout = new QVBoxLayout(fraWait);
    waitLayout->addWidget(Label6, 0, Qt::AlignCenter);
    fraWait->hide();

    tmrRead = new Timer(this, m_services.clock);
    tmrRead->setObjectName(QStringLiteral("tmrRead"));
    tmrRead->setEnabled(false);
    tmrRead->setInterval(10);
    tmrKeek = new Timer(this, m_services.clock);
    tmrKeek->setObjectName(QStringLiteral("tmrKeek"));
    tmrKeek->setEnabled(false);
    // A peek lasts two seconds: both peek buttons switch this timer on, and its tick clears the
    // lines and switches it off again.
    tmrKeek->setInterval(2000);
}

void frmDictation::layOutControls()
{
    // Setting a layout on Frame1 makes the counters its children, although they were created as
    // children of the window. Their positions are then measured from the frame, which matters
    // where showDictionary reads lblTotal->y().
    auto *counters = new QGridLayout(Frame1);
    counters->addWidget(lblTotal, 0, 0);
    counters->addWidget(lblDictationTimes, 0, 1);
    counters->addWidget(lblRight, 1, 0);
    counters->addWidget(lblWrong, 1, 1);
    counters->addWidget(lblLook, 2, 0);
    counters->addWidget(lblRightPercent, 3, 0);
    counters->addWidget(lblWrongPercent, 3, 1);
    counters->addWidget(lblMarks, 4, 0, 1, 2, Qt::AlignCenter);
    counters->addWidget(lblAvgMarks, 5, 0, 1, 2);
    counters->addWidget(lblMaxMarks, 6, 0);
    counters->addWidget(lblMinMarks, 6, 1);

    auto *options = new QGridLayout(Frame2);
    options->addWidget(chkDictionary, 0, 0);
    options->addWidget(chkMusic, 0, 1);
    options->addWidget(chkTips, 1, 0);
    options->addWidget(chkReadRandom, 1, 1);
    options->addWidget(Label4, 2, 0, 1, 2);
    options->addWidget(RateSldr, 3, 0, 1, 2);

    auto *lines = new QGridLayout;
    lines->addWidget(lbltext, 0, 0, 1, 2);
    lines->addWidget(Label1, 1, 0, Qt::AlignTop);
    lines->addWidget(lblsentence, 1, 1);
    lines->addWidget(Label2, 2, 0, Qt::AlignTop);
    lines->addWidget(lblSentenceChinese, 2, 1);
    lines->addWidget(Label3, 3, 0, Qt::AlignTop);
    lines->addWidget(rtbDictation, 3, 1);
    lines->addWidget(lblTips, 4, 1);
    lines->setColumnStretch(1, 1);
    lines->setRowStretch(3, 1);

    // Marking and going on share one place; the one in front is the one the learner sees.
    m_answerButtons = new QStackedLayout;
    m_answerButtons->addWidget(cmdCompare);
    m_answerButtons->addWidget(cmdNext);
    m_answerButtons->setCurrentWidget(cmdCompare);
    auto *buttons = new QHBoxLayout;
    buttons->addLayout(m_answerButtons);
    for (QPushButton *b : { cmdIgnore, cmdLookEnglish, cmdLookChinese, cmdRestart })
        buttons->addWidget(b);

    auto *middle = new QVBoxLayout;
    middle->addLayout(lines, 1);
    middle->addLayout(buttons);
    middle->addWidget(Label5);

    auto *side = new QVBoxLayout;
    side->addWidget(Frame1);
    side->addWidget(Frame2);
    side->addStretch(1);

    auto *top = new QHBoxLayout(this);
    top->addWidget(TreeViewText, 3);
    top->addLayout(middle, 5);
    top->addLayout(side, 2);
    resize(960, 540);
    rtbDictation->setMinimumHeight(120);
    TreeViewText->setMinimumWidth(220);
}

// The order of the steps counts. The speed is saved before readOptions changes it through the
// slider, and the window is shown before the dictionary is placed beside it. The sentence set is
// made ready before the options are applied. The reading timer is left off here; loading material
// or starting over switches it on.
void frmDictation::Form_Load()
{
    // The floating window parked, its cycle, auto-hide and menu symbol stopped, the characters parked and silent
    // without balloons; all of it comes back as it was when the hold is released.
    m_fields.SavedSpeed = session().playbackOptions().speed;
    if (m_services.holder) {
        HoldRequest request;
        request.disablePicSymbol = true;
        request.stopCycle = true;
        request.stopAutoHide = true;
        // For a floating window 300 high the second limit below is -450, which puts its lower edge
        // at -150. The smaller of the two values wins, so ParkTop counts only when it lies higher
        // still.
        request.placement = HoldRequest::Placement::Park;
        // Wholly above the screen, however tall the floating window is.
        request.parkTop = std::min(ParkTop, -placement().Height() - 150);
        request.characters = HoldRequest::Characters::Park;
        request.balloonStyle = BalloonStyleOff;
        m_hold = m_services.holder->take(request);
    }
    // In the middle of the screen, with room above it for the dictionary window.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The spare width is split evenly, the spare height two to one: of 540 spare rows 360 go
        // above the window and 180 below. The max calls keep a window larger than the screen at
        // the area's top left corner.
        move(area.left() + std::max(0, (area.width() - width()) / 2),
            area.top() + std::max(0, (area.height() - height()) * 2 / 3));
    }
    show();
    showDictionary();
    // Lets the window appear and paint before the database queries for the tree hold up the event
    // loop.
    Runtime::DoEvents();
    BuildLibraryTree();
    showMarkLabels();
    startOnCurrentSet();
    readOptions();
}

void frmDictation::showDictionary()
{
    // With old voice text data there is no dictionary window here. The two mouse handlers that
    // look words up make the same test, so they never ask for one either.
    if (session().VoiceTextDataOld())
        return;
    frmDictionary &dictionary = form<frmDictionary>();
    dictionary.setCloseButtonShown(false);
    // Left of the counters frame, its lower edge level with the first counter (whose top counts within the frame),
    // from this window's outer frame once the window manager has placed it; kept on the screen.
    const QPoint inside(Frame1->x(), lblTotal->y());
    // The offset is captured by value because the placing may run after this method has returned,
    // when a local variable would be gone.
    dictionary.showBeside(*this, [inside](const QRect &dictation, const QSize &own) {
        QPoint place(dictation.x() + inside.x() - own.width(), dictation.y() + inside.y() - own.height());
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // QRect::right() is the last column inside the area, hence the + 1: in an area from 0
            // to 1919 a window 400 wide may stand at 1520 at most. The inner max keeps the upper
            // bound from falling below the lower one, which std::clamp requires.
            place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - own.width())));
            place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - own.height())));
        }
        return place;
    });
    dictionary.showHint(DictionaryHint);
    chkDictionary->setEnabled(true);
}

void frmDictation::BuildLibraryTree()
{
    StudySession &library = session();
    const LibraryTree::Sources sources = LibraryTree::sources(library);
    const DictationMarks marks(library.cnMain(), library.cnVoiceText(), library.cnMyText(), library.VoiceTextDataOld());
    const QString last = Settings::read(Settings::LastDictationScene);
    QString error;
    // A failed query is only logged. The build keeps the nodes it had added by then, so the
    // learner can still work with that part of the tree.
    if (!DictationTree::build(*TreeViewText, sources, marks, last, &error))
        qWarning("dictation tree: %s", qUtf8Printable(error));
}

void frmDictation::showMarkLabels()
{
    // A minimum of 0 beside a maximum above 0 is taken as not set yet: a highest mark of 80 and a
    // lowest of 0 are shown, and kept, as 80 and 80.
    if (m_fields.MinMarks == 0 && m_fields.MaxMarks != 0)
        m_fields.MinMarks = m_fields.MaxMarks;
    lblMaxMarks->setText(QStringLiteral("最高分 %1").arg(m_fields.MaxMarks));
    lblMinMarks->setText(QStringLiteral("最低分 %1").arg(m_fields.MinMarks));
    lblAvgMarks->setText(QStringLiteral("平均分 %1").arg(m_fields.AvgMarks));
    lblDictationTimes->setText(QStringLiteral("第 %1 次").arg(m_fields.DictationTimes));
    m_fields.TimesCounted = false;
}

// Puts the set on the first sentence of a pass, and in random order shuffles anew each time.
// ReadOrder holds record numbers from 1, while Move counts steps from the first record: an order
// that begins with 7 moves 6 steps. An empty set gives an empty order and no move.
void frmDictation::moveToFirstSentence()
{
    RecordSet &sentences = session().sentences();
    sentences.MoveFirst();
    if (session().playbackOptions().readRandom) {
        MakeReadOrder(sentences.RecordCount());
        if (!m_fields.ReadOrder.isEmpty())
            sentences.Move(m_fields.ReadOrder.at(0) - 1);
    }
}

// Begins a pass on whatever set the session holds: the main window's own set when the window
// opens, or the one loadMaterial has just put there. It clears the counters and their labels but
// leaves the average, highest and lowest marks alone.
void frmDictation::startOnCurrentSet()
{
    moveToFirstSentence();
    m_fields.TotalSentences = session().sentences().RecordCount();
    m_fields.RightCount = 0;
    m_fields.WrongCount = 0;
    m_fields.LookCount = 0;
    // An empty set shows 0/0. The test is needed because CurrentPosition gives 1 in random order
    // even when there is no sentence, OrderIndex being 0.
    const int position = m_fields.TotalSentences > 0 ? CurrentPosition() : 0;
    lblTotal->setText(QStringLiteral("第 %1/%2 题").arg(position).arg(m_fields.TotalSentences));
    lblRight->setText(QStringLiteral("答对 0 题"));
    lblWrong->setText(QStringLiteral("答错 0 题"));
    lblLook->setText(QStringLiteral("偷看 0 题"));
    lblTips->setText(TipsText);
    lblTips->setStyleSheet(QStringLiteral("color: black"));
    lblRightPercent->setText(QStringLiteral("正确率 0%"));
    lblWrongPercent->setText(QStringLiteral("错误率 0%"));
}

void frmDictation::readOptions()
{
    using namespace DictationReading;
    // A stored value outside its range or not a number keeps the control's initial state.
    m_readingOptions = true;
    if (const auto slider = SliderFromSetting(Settings::read(Settings::DictationSpeed)))
        RateSldr->setValue(*slider);
    m_readingOptions = false;
    // Called directly because setValue emits nothing when the position does not change, for
    // example a stored 0 on a slider already at 0. The session would otherwise keep the main
    // window's speed.
    RateSldr_Click();

    if (const auto tips = Settings::switchValue(Settings::DictationTips)) {
        // The handler is run by hand, since setChecked emits no clicked signal, and only on a
        // difference, so that an unchanged option is neither applied nor written again. The random
        // order box below works the same way.
        if (chkTips->isChecked() != *tips) {
            chkTips->setChecked(*tips);
            chkTips_Click();
        }
    }
    // Here the box follows the switch. chkMusic_Click then finds the two in agreement and does not
    // toggle the music.
    const bool musicOn = !session().switches().isOn(StudySwitches::MusicOff);
    if (chkMusic->isChecked() != musicOn) {
        chkMusic->setChecked(musicOn);
        chkMusic_Click();
    }
    if (const auto random = Settings::switchValue(Settings::ReadRandom)) {
        if (chkReadRandom->isChecked() != *random) {
            chkReadRandom->setChecked(*random);
            chkReadRandom_Click();
        }
    }
}

// The number of the current sentence, counted from 1. In random order it is the place within the
// shuffled order, not the record number: OrderIndex 0 is sentence 1. In plain order a negative
// record position, as without a current record, becomes 0.
int frmDictation::CurrentPosition() const
{
    if (session().playbackOptions().readRandom)
        return m_fields.OrderIndex + 1;
    return std::max(session().sentences().AbsolutePosition(), 0);
}

void frmDictation::Form_QueryUnload(bool &cancel)
{
    tmrRead->setEnabled(false);
    // Only a pass strictly between its ends is worth a question: of ten sentences, 2 to 9 ask,
    // while the first and the last close at once. The timer is off meanwhile, so no reading starts
    // behind the message box.
    const int p = CurrentPosition();
    if (p > 1 && p < m_fields.TotalSentences) {
        const MsgBoxResult answer =
            MsgBox(QuitQuestion, MsgBoxStyle::OkCancel | MsgBoxStyle::Information, QStringLiteral("Marvolen-提示"));
        if (answer != MsgBoxResult::Ok)
            cancel = true;
    }
    // Kept open: the reading goes on, or starts if it had not yet.
    tmrRead->setEnabled(true);
}

void frmDictation::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    // Needed again here, because Form_QueryUnload switches the timer back on before it returns,
    // even when the window is going to close.
    tmrRead->setEnabled(false);
    // The speed the main window had when dictation opened, not the one stored in the settings file.
    session().setSpeed(m_fields.SavedSpeed);
    // The hold is released before the test below, which asks where the floating window stands.
    // While parked its top is negative, so the window would never count as visible.
    m_hold.release();
    if (session().switches().isOn(StudySwitches::HideWindow) && placement().Top() >= 0)
        placement().HideWindow();
    // The count is taken now because loadMaterial may have replaced the set since the window
    // opened; the main window goes on with the set that is here.
    session().RandomNumberGenerate(session().sentences().RecordCount());
    // lbltext holds the full tree path of the loaded material. BuildLibraryTree reads this setting
    // the next time to select the same leaf.
    Settings::write(Settings::LastDictationScene, lbltext->text());
    // Only a dictionary window that already exists is handed back. It gets its close button again
    // and stays visible only if the main window's Dictionary switch is on.
    if (isFormLoaded<frmDictionary>()) {
        frmDictionary &dictionary = form<frmDictionary>();
        dictionary.setCloseButtonShown(true);
        if (!session().switches().isOn(StudySwitches::Dictionary))
            dictionary.hide();
    }
}

void frmDictation::chkDictionary_Click()
{
    if (chkDictionary->isChecked()) {
        frmDictionary &dictionary = form<frmDictionary>();
        dictionary.show();
        dictionary.setCloseButtonShown(false);
    } else if (isFormLoaded<frmDictionary>()) {
        form<frmDictionary>().hide();
    }
}

// The callback merely flips the music, so it must run only when box and switch disagree. A ticked
// box while MusicOff is on calls it, and so does an unticked box while MusicOff is off.
void frmDictation::chkMusic_Click()
{
    if (!m_services.toggleMusic)
        return;
    // Ticked means music on; the switch means music off.
    if (chkMusic->isChecked() == session().switches().isOn(StudySwitches::MusicOff))
        m_services.toggleMusic();
}

// A "#" in the line marks it as the letter mask. Unticking therefore removes a mask but leaves a
// revealed sentence standing, and ticking fills the line only when it is empty.
void frmDictation::chkTips_Click()
{
    if (!chkTips->isChecked() && lblsentence->text().contains(QLatin1Char('#')))
        lblsentence->clear();
    else if (lblsentence->text().isEmpty() && chkTips->isChecked())
        lblsentence->setText(DictationReading::LetterMask(referenceSentence()));
    rtbDictation->setFocus();
    Settings::write(Settings::DictationTips, onOff(chkTips->isChecked()));
}

// Changes the option but not ReadOrder. A new order is made when moveToFirstSentence next runs, on
// starting over or loading material.
void frmDictation::chkReadRandom_Click()
{
    session().setReadRandom(chkReadRandom->isChecked());
    Settings::write(Settings::ReadRandom, onOff(chkReadRandom->isChecked()));
}

// The session gets the speed, the settings file the slider position: at position 10 the speed
// becomes 220 and "10" is stored. readOptions expects a position when it reads the setting back.
void frmDictation::RateSldr_Click()
{
    session().setSpeed(DictationReading::SpeedFromSlider(RateSldr->value()));
    Settings::write(Settings::DictationSpeed, QString::number(RateSldr->value()));
}

void frmDictation::MakeReadOrder(int n)
{
    const bool random = session().playbackOptions().readRandom;
    // A seed service, when given, decides the shuffle, so the same seed gives the same order for
    // the same number of sentences.
    QRandomGenerator generator(m_services.seed ? m_services.seed() : DictationReading::FineClockSeed());
    m_fields.ReadOrder = DictationReading::MakeReadOrder(n, random, generator);
    if (random)
        m_fields.OrderIndex = 0;
}

// Switching the timer off and on drops what is left of the previous sentence's pause. The new
// sentence is read after 10 ms, and that tick sets the longer pause that follows.
void frmDictation::StartReading()
{
    tmrRead->setEnabled(false);
    tmrRead->setInterval(10);
    tmrRead->setEnabled(true);
}

// One tick is one reading of the current sentence, and the same sentence comes again at every tick
// until the record set is moved. The timer is off during the work, so the pause is counted from
// the end of this method.
void frmDictation::tmrRead_Timer()
{
    session().stopCycle();
    tmrRead->setEnabled(false);
    // Nothing to read: the reading stops until material is loaded.
    const RecordSet &sentences = session().sentences();
    if (sentences.Eof() || sentences.Bof())
        return;

    // Has to come first: it sets m_shownEnglish and the estimated VoiceLength, and speakOrPlay,
    // the pause and the letter mask all build on these.
    showSentence();
    m_fields.SpeedTag = DictationReading::SpeedTag(session().playbackOptions().speed);
    rtbDictation->setFocus();
    speakOrPlay();
    // Set only after speakOrPlay, which may replace the estimate by the length of the clip. A read
    // interval of 5 seconds and a voice length of 4000 give a pause of 9000 ms.
    tmrRead->setInterval(
        DictationReading::ReadingInterval(session().playbackOptions().readInterval, m_fields.VoiceLength));
    // The hint masks the sentence as read, not the floating window's line, which the phonetic line pads with
    // blanks.
    if (lblsentence->text().isEmpty() && chkTips->isChecked())
        lblsentence->setText(DictationReading::LetterMask(referenceSentence()));
    tmrRead->setEnabled(true);
}

void frmDictation::showSentence()
{
    const RecordSet &r = session().sentences();
    const QString unscrambled = ModPublic::UnscrambleText(r.bytes(QStringLiteral("English")));
    QString english;
    QString chinese;
    // The kind of material decides how the two columns are read: an own dialogue holds plain text,
    // a lesson has scrambled English and a fixed Chinese line, and the kinds left to the default
    // have both columns scrambled.
    switch (m_fields.material.kind) {
    case Material::Kind::OwnDialogue:
        english = r.text(QStringLiteral("English"));
        chinese = r.text(QStringLiteral("Chinese"));
        break;
    case Material::Kind::Lesson:
        // The lesson cutter stores each sentence as it stands, so it only needs unscrambling.
        english = unscrambled;
        chinese = StudySession::LessonChineseLine;
        break;
    case Material::Kind::None:
        // Nothing loaded yet: the main window's current sentence, read by the kind of its scene.
        english = session().SentenceEnglish();
        chinese = session().SentenceChinese();
        break;
    default:
        english = unscrambled;
        chinese = ModPublic::UnscrambleText(r.bytes(QStringLiteral("Chinese")));
        break;
    }
    english = singleBlanks(english);
    display().DisplaySentence(english, chinese);
    // The version with single blanks is kept, and it is the one that is spoken, masked and marked
    // against. It must change together with the sentence on display, or an answer would be
    // compared with an earlier sentence.
    m_shownEnglish = english;
    // An estimate for the speaking character; a played clip overrides it in speakOrPlay. 40
    // characters at speed 140 give 40 × 18000 / 140, which rounds to 5143 ms.
    m_fields.VoiceLength = DictationReading::SpeakingEstimate(unscrambled.size(), session().playbackOptions().speed);
}

// Recorded voice plays its clip when the file is there; everything else, and recorded voice
// without its file, is spoken by the character. The character may be null: clips still play then,
// and other sentences stay silent but keep their estimated pause.
void frmDictation::speakOrPlay()
{
    Character *speaker = characters().character1();
    const QString english = m_shownEnglish;
    if (m_fields.material.kind == Material::Kind::RecordedVoice) {
        if (speaker)
            speaker->Stop();
        // For "Tom: Hello" the box starts with "Tom:". The sentence is read many times, but a box
        // that already holds text yields an empty prefix, so later readings do not overwrite the
        // answer.
        const QString prefix = DictationReading::SpeakerPrefix(english, rtbDictation->toPlainText());
        if (!prefix.isEmpty())
            rtbDictation->setText(prefix);
        const QString clip = voiceClipPath();
        if (!clip.isEmpty() && QFileInfo(clip).isFile()) {
            const SentenceSpeech::ClipRange range = SentenceSpeech::ClipBoundsOf(session().sentences());
            playback().PlayVoice(clip, range.start, range.end);
            m_fields.VoiceLength = DictationReading::ClipVoiceLength(m_fields.VoiceLength, range.start, range.end);
            return;
        }
    }
    if (speaker) {
        speaker->setLanguageID(1033);
        // The slash becomes a blank in the spoken text only; the sentence kept for marking and
        // display still has it. The speed tag has to stand in front of the text, so it must be set
        // before this method runs.
        speaker->Speak(m_fields.SpeedTag + ModPublic::ReplaceAll(english, QStringLiteral("/"), QStringLiteral(" ")));
    }
}

// Looks up the clip's name by the scene's two names. A failed query, a missing row and an empty
// name each give an empty path, and speakOrPlay then turns to the character. Although const, it
// changes the session: the name found, even an empty one, becomes the current voice file.
QString frmDictation::voiceClipPath() const
{
    const Material &material = m_fields.material;
    const std::optional<RecordSet> rows = session().cnMain().query(
        QStringLiteral("select voicefile from SmallScene where ChineseSmallScene = ? and ChineseBigScene = ?"),
        { material.smallScene, material.bigScene });
    if (!rows || rows->Eof())
        return {};
    const QString voiceFile = rows->text(QStringLiteral("voicefile"));
    session().setVoiceFile(voiceFile);
    if (voiceFile.isEmpty())
        return {};
    return SentenceSpeech::VoiceClipPathOf(material.bigScene, voiceFile);
}

// Dictation marking: the answer marked letter by letter, the counters and marks, going on, skipping, peeking,
// starting over and the keys of the input box.

namespace {

const QString MarkingTitle = QStringLiteral("Marvolen-听写");

void setColouredText(QLabel *label, const QString &text, const char *colour)
{
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
}

} // namespace

QString frmDictation::referenceSentence() const
{
    // The sentence as read; the main window's line may carry blanks that line its words up with the phonetics.
    return m_shownEnglish.isEmpty() ? display().shownEnglish() : m_shownEnglish;
}

bool frmDictation::compareInFront() const
{
    return m_answerButtons->currentWidget() == cmdCompare;
}

void frmDictation::bringToFront(QPushButton *button)
{
    m_answerButtons->setCurrentWidget(button);
}

// A message box with the reading held still while it waits; the reading goes on as it was afterwards.
MsgBoxResult frmDictation::showMessage(const QString &text, int style, const QString &title)
{
    // The former state is put back instead of simply switching the timer on. When storeMarks
    // reports a failure after endPass, the reading has already been stopped and has to stay so.
    const bool reading = tmrRead->Enabled();
    tmrRead->setEnabled(false);
    const MsgBoxResult answer = MsgBox(text, style, title);
    tmrRead->setEnabled(reading);
    return answer;
}

// Writes every score label from m_fields, so it has to follow any change to the counts. The
// percentage right and the large mark are the same number, Marks; the percentage wrong is worked
// out separately from the wrong count and the total.
void frmDictation::showScore()
{
    const DictationScore &s = m_fields;
    lblDictationTimes->setText(QStringLiteral("第 %1 次").arg(s.DictationTimes));
    lblRight->setText(QStringLiteral("答对 %1 题").arg(s.RightCount));
    lblWrong->setText(QStringLiteral("答错 %1 题").arg(s.WrongCount));
    lblLook->setText(QStringLiteral("偷看 %1 题").arg(s.LookCount));
    lblRightPercent->setText(QStringLiteral("正确率 %1%").arg(s.Marks));
    lblWrongPercent->setText(
        QStringLiteral("错误率 %1%").arg(DictationMarking::WrongRate(s.WrongCount, s.TotalSentences)));
    lblMarks->setText(QStringLiteral("%1分").arg(s.Marks));
    lblAvgMarks->setText(QStringLiteral("平均分 %1").arg(s.AvgMarks));
    lblMaxMarks->setText(QStringLiteral("最高分 %1").arg(s.MaxMarks));
    lblMinMarks->setText(QStringLiteral("最低分 %1").arg(s.MinMarks));
}

// Marks a sentence once. Answered turns later calls away, which matters because
// rtbDictation_KeyPress calls this again at each key pressed while a corrected answer is right,
// and each call would otherwise count another sentence.
void frmDictation::cmdCompare_Click()
{
    if (m_fields.Answered)
        return;
    if (Runtime::trimBlanks(rtbDictation->text()).isEmpty()) {
        showMessage(EmptyInputText, MsgBoxStyle::Information, QStringLiteral("Marvolen-听写提示"));
        rtbDictation->setFocus();
        return;
    }
    // The reference is put into the label before the comparison, because both the marking below
    // and colourWrongStart read it from there.
    lblsentence->setText(referenceSentence());
    lblSentenceChinese->setText(display().shownChinese());
    rtbDictation->setFocus();
    bringToFront(cmdNext);
    // Set before endPass and storeMarks, which may open message boxes: from here on the sentence
    // counts as marked, whatever comes in while a box waits.
    m_fields.Answered = true;

    const bool right = DictationMarking::SameLetters(rtbDictation->text(), lblsentence->text());
    DictationMarking::MarkSentence(m_fields, right);
    if (right) {
        setColouredText(lblTips, RightText, "blue");
    } else {
        setColouredText(lblTips, WrongText, "red");
        colourWrongStart();
    }
    showScore();
    // Taken before endPass changes the fields, and used twice: to close the pass and to tell
    // storeMarks that it was a finished one.
    const bool ended = DictationMarking::PassEnded(m_fields);
    if (ended)
        endPass();
    // The leaf takes its new colour at every marking, not just at the end: a mark of 70 turns it
    // blue, 40 red, 0 black. While lbltext is empty no material was chosen from the tree, and
    // nothing is coloured.
    DictationTree::recolour(*TreeViewText, lbltext->text(), DictationTree::markColour(m_fields.Marks));
    storeMarks(ended);
}

// Everything from the first wrong letter on turns red, and the caret stands where the red begins.
void frmDictation::colourWrongStart()
{
    const QString answer = rtbDictation->text();
    const auto start = DictationMarking::WrongStart(answer, lblsentence->text());
    if (!start)
        return;
    // The red runs to the end of the answer: if nine characters go wrong at index 7, the last two
    // turn red. A selection of length 0 then sets the caret without marking text.
    rtbDictation->setRangeColor(*start, answer.size() - *start, QColor(255, 0, 0));
    rtbDictation->select(*start, 0);
}

// Every time the box is emptied (going on, starting over, other material, or the learner deleting it all), the
// next answer starts black in the box's font: the red of a wrong answer stays with that answer.
void frmDictation::plainInputWhenEmpty()
{
    if (!rtbDictation->document()->isEmpty())
        return;
    QTextCharFormat plain;
    plain.setFont(rtbDictation->font());
    plain.setForeground(QColor(0, 0, 0));
    // This runs at every text change that leaves the box empty, so the format is set only when it
    // differs. In an empty document it applies to the next character typed.
    if (rtbDictation->currentCharFormat() != plain)
        rtbDictation->setCurrentCharFormat(plain);
}

// The pass is over: the reading stops for good and the learner is told the mark.
void frmDictation::showPassEnd()
{
    // The timer is not switched on again afterwards, so this uses MsgBox directly and not
    // showMessage. The two buttons stay disabled until readyForInput. The mark is taken from its
    // label, so showScore has to run before.
    tmrRead->setEnabled(false);
    cmdNext->setEnabled(false);
    cmdIgnore->setEnabled(false);
    MsgBox(lbltext->text() + QStringLiteral("\r\n") + FinishedText + lblMarks->text(),
        MsgBoxStyle::Information,
        MarkingTitle);
}

// The learner sees the result first; the fields are closed off afterwards. EndPass can alter the
// lowest mark after showScore has written its label, so that label is written once more.
void frmDictation::endPass()
{
    showPassEnd();
    DictationMarking::EndPass(m_fields);
    lblMinMarks->setText(QStringLiteral("最低分 %1").arg(m_fields.MinMarks));
}

// Saves the marks after each marked sentence, finished pass or not. Without a scene, as while the
// main window's own set is used, there is no row to write and the method returns.
void frmDictation::storeMarks(bool finished)
{
    const Material &material = m_fields.material;
    if (!material.isScene())
        return;
    StudySession &library = session();
    const DictationMarks marks(library.cnMain(), library.cnVoiceText(), library.cnMyText(), library.VoiceTextDataOld());
    // The row also keeps the current record's position. It is at least 1, so a set without a
    // current record still stores a usable number.
    const DictationMarks::Row row =
        DictationMarking::StoredRow(m_fields, finished, std::max(library.sentences().AbsolutePosition(), 1));
    QString error;
    if (marks.write(material, row, &error))
        return;
    // After a failed write this asks the database that keeps this kind's marks whether it lacks
    // the mark columns. The learner then gets the message for that case instead of the bare
    // database error.
    Connection *store = marks.connection(marks.route(material).store);
    if (store && DictationMarking::LacksMarkColumns(*store))
        showMessage(OldMarksText, MsgBoxStyle::Information, QStringLiteral("Marvolen"));
    else
        showMessage(QStringLiteral("无法保存听写分数：%1").arg(error),
            MsgBoxStyle::Information,
            QStringLiteral("Marvolen-错误提示"));
}

void frmDictation::cmdNext_Click()
{
    // From here on the order option is fixed until other material is loaded. moveToNextSentence
    // follows either ReadOrder or MoveNext according to that option, and a change halfway would
    // mix the two.
    chkReadRandom->setEnabled(false);
    // Only a marked sentence whose letters are now right goes on.
    if (!m_fields.Answered)
        return;
    if (!DictationMarking::SameLetters(rtbDictation->text(), referenceSentence())) {
        showMessage(CorrectFirstText, MsgBoxStyle::Information, MarkingTitle);
        return;
    }
    // Takes the red off a corrected answer. This shows when the pass has ended, because the box
    // then keeps its text instead of being emptied for another sentence.
    rtbDictation->setRangeColor(0, rtbDictation->textLength(), QColor(0, 0, 0));
    rtbDictation->setRangeFontFamily(0, rtbDictation->textLength(), QStringLiteral("Arial"));
    if (DictationMarking::PassEnded(m_fields)) {
        showPassEnd();
        return;
    }
    moveToNextSentence();
}

// Moves the set on and readies the window for typing. Past the last sentence it only stops the
// timer and leaves the lines and the answer as they are.
void frmDictation::moveToNextSentence()
{
    RecordSet &sentences = session().sentences();
    if (!session().playbackOptions().readRandom) {
        sentences.MoveNext();
        if (sentences.Eof()) {
            tmrRead->setEnabled(false);
            return;
        }
    } else {
        ++m_fields.OrderIndex;
        if (m_fields.OrderIndex >= m_fields.ReadOrder.size()) {
            tmrRead->setEnabled(false);
            return;
        }
        // Each jump starts from the first record, since the order gives record numbers and not
        // distances. With the order 3, 1, 2 the second sentence moves 0 steps and the third moves
        // 1 step.
        sentences.MoveFirst();
        sentences.Move(m_fields.ReadOrder.at(m_fields.OrderIndex) - 1);
    }
    // The line and the box have to be empty before the next reading: tmrRead_Timer puts the letter
    // mask only into an empty line, and the speaker's name is typed only into an empty box.
    lblsentence->clear();
    lblSentenceChinese->clear();
    rtbDictation->setText(QString());
    rtbDictation->setFocus();
    StartReading();
    bringToFront(cmdCompare);
    setColouredText(lblTips, TipsText, "black");
    // Both flags belong to one sentence. Cleared, they let the new one be marked and let a first
    // peek at it be counted.
    m_fields.Looked = false;
    m_fields.Answered = false;
    lblTotal->setText(QStringLiteral("第 %1/%2 题").arg(CurrentPosition()).arg(m_fields.TotalSentences));
}

// Skipping fills in the reference sentence and sends it through the normal marking, so a sentence
// not yet marked counts as right and, unless already peeked at, as looked at too. One that was
// already marked keeps its result, since cmdCompare_Click returns at once.
void frmDictation::cmdIgnore_Click()
{
    rtbDictation->setText(referenceSentence());
    if (!m_fields.Looked && !m_fields.Answered) {
        ++m_fields.LookCount;
        lblLook->setText(QStringLiteral("偷看 %1 题").arg(m_fields.LookCount));
        m_fields.Looked = true;
    }
    cmdCompare_Click();
    // Marking the last sentence ends the pass and disables cmdNext. Going on regardless would show
    // the end message a second time.
    if (cmdNext->isEnabled())
        cmdNext_Click();
}

void frmDictation::cmdLookEnglish_Click()
{
    lblsentence->setText(referenceSentence());
    tmrKeek->setEnabled(true);
    rtbDictation->setFocus();
    // A sentence adds at most one to the peek count, however often the button is pressed. After
    // marking nothing is added, because the English has already been shown.
    if (!m_fields.Looked && !m_fields.Answered) {
        ++m_fields.LookCount;
        lblLook->setText(QStringLiteral("偷看 %1 题").arg(m_fields.LookCount));
        m_fields.Looked = true;
    }
}

// Looking at the Chinese is free: neither LookCount nor Looked changes, so a later peek at the
// English still counts.
void frmDictation::cmdLookChinese_Click()
{
    lblSentenceChinese->setText(display().shownChinese());
    tmrKeek->setEnabled(true);
    rtbDictation->setFocus();
}

// Clears both lines, whichever was opened. With tips on, the next reading finds the English line
// empty and puts the letter mask back.
void frmDictation::tmrKeek_Timer()
{
    lblsentence->clear();
    lblSentenceChinese->clear();
    tmrKeek->setEnabled(false);
}

// Starts the loaded material over without reading it from the database again; in random order the
// sentences are shuffled anew. The labels for the average, highest and lowest marks keep what they
// show.
void frmDictation::cmdRestart_Click()
{
    moveToFirstSentence();
    DictationMarking::Restart(m_fields);
    lblMarks->setText(QStringLiteral("0分"));
    lblRight->setText(QStringLiteral("答对 0 题"));
    lblWrong->setText(QStringLiteral("答错 0 题"));
    lblLook->setText(QStringLiteral("偷看 0 题"));
    lblTotal->setText(QStringLiteral("第 1/%1 题").arg(m_fields.TotalSentences));
    lblRightPercent->setText(QStringLiteral("正确率 0%"));
    lblWrongPercent->setText(QStringLiteral("错误率 0%"));
    readyForInput();
    StartReading();
}

// The input box empty and focused, the marking button in front, the prompt shown: a new sentence to answer.
void frmDictation::readyForInput()
{
    lblsentence->clear();
    lblSentenceChinese->clear();
    rtbDictation->setText(QString());
    rtbDictation->setFocus();
    // Undoes what showPassEnd disabled, so both starting over and loading material have to come
    // through here after a finished pass.
    cmdNext->setEnabled(true);
    cmdIgnore->setEnabled(true);
    bringToFront(cmdCompare);
    setColouredText(lblTips, TipsText, "black");
    m_fields.Looked = false;
    m_fields.Answered = false;
}

void frmDictation::rtbDictation_KeyDown()
{
    // A key never replaces a selection.
    if (rtbDictation->selectionLength() > 0)
        rtbDictation->select(rtbDictation->selectionStart(), 0);
}

// Receives 13 for Enter and 10 for Ctrl+Enter from keyFilter; setting the code to 0 swallows the
// key. The first Enter marks the answer and the next one tries to go on. Ctrl+Enter does nothing
// before the marking.
void frmDictation::rtbDictation_KeyPress(int &KeyAscii)
{
    if (KeyAscii == 13) {
        KeyAscii = 0;
        if (m_fields.Answered)
            cmdNext_Click();
        else
            cmdCompare_Click();
    } else if (KeyAscii == 10) {
        KeyAscii = 0;
        if (m_fields.Answered)
            cmdNext_Click();
    }
    // A complete answer is marked at the next key, Enter or not.
    const QString typed = rtbDictation->text();
    // Once a sentence is marked this call has no effect, as cmdCompare_Click returns on Answered.
    // After a move to the next sentence the box is empty, so the first test fails.
    if (!Runtime::trimBlanks(typed).isEmpty() && DictationMarking::SameLetters(typed, referenceSentence()))
        cmdCompare_Click();
}

// Turns a key event into a character code and tells whether the box should be kept from handling
// it. An "a" gives 97 and passes through; Enter gives 13, is set to 0 by the handler and is held
// back.
bool frmDictation::keyFilter(QKeyEvent *event)
{
    rtbDictation_KeyDown();
    int key = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = event->modifiers().testFlag(Qt::ControlModifier) ? 10 : 13;
    else if (!event->text().isEmpty() && !event->modifiers().testFlag(Qt::ControlModifier))
        key = event->text().at(0).unicode();
    // Here 0 means that the key has no character to offer, such as an arrow key or a Ctrl
    // combination other than Enter, and the box handles it itself. After the call below, 0 means
    // handled.
    if (key == 0)
        return false;
    rtbDictation_KeyPress(key);
    return key == 0;
}

// Loading dictation material from the tree, and the word under the mouse looked up in the dictionary window.

Q_LOGGING_CATEGORY(lcDictationWords, "marvolen.dictation.words")

// Asks before a pass under way is left; true when the learner agrees or no pass is under way.
bool frmDictation::askToLeavePass()
{
    // Uses the same bounds as Form_QueryUnload, so the first and the last sentence can be left
    // without a question. If the learner declines, showMessage has already put the reading back as
    // it was.
    const int p = CurrentPosition();
    if (p <= 1 || p >= m_fields.TotalSentences)
        return true;
    return showMessage(QuitQuestion, MsgBoxStyle::OkCancel | MsgBoxStyle::Information, QStringLiteral("Marvolen-提示"))
        == MsgBoxResult::Ok;
}

void frmDictation::TreeViewText_NodeClick(QTreeWidgetItem *Node)
{
    // A lesson being cut lets events through once: a click meanwhile is not a second load.
    if (m_loading || !Node)
        return;
    // A node with children is never loaded; a click only opens or closes it.
    if (Node->childCount() > 0) {
        Node->setExpanded(!Node->isExpanded());
        return;
    }
    const QString path = LibraryTree::fullPath(Node);
    // A click on the material already loaded is ignored, so it cannot throw away the pass under
    // way. Starting over is left to cmdRestart.
    if (lbltext->text() == path)
        return;
    const Material material = LibraryTree::materialOf(Node);
    if (material.kind == Material::Kind::None)
        return;
    if (!askToLeavePass())
        return;
    loadMaterial(path, material);
}

void frmDictation::TreeViewText_DblClick()
{
    QList<QTreeWidgetItem *> nodes;
    // The nodes are gathered before any is folded, so the iterator never runs over a tree that is
    // changing.
    for (QTreeWidgetItemIterator it(TreeViewText); *it; ++it)
        nodes.append(*it);
    for (QTreeWidgetItem *node : std::as_const(nodes)) {
        if (!node->isSelected())
            node->setExpanded(false);
    }
}

// Reads the material first and changes nothing when that fails; then makes it the main window's sentence set
// and current scene, shows its stored marks and starts the pass at its first sentence.
void frmDictation::loadMaterial(const QString &path, const Material &material)
{
    StudySession &library = session();
    const DictationLoading::Sources sources {
        library.cnMain(), library.cnVoiceText(), library.cnMyText(), library.VoiceTextDataOld()
    };
    // Set only around Load, whose callback runs DoEvents and can thereby deliver another click on
    // the tree while this load is still at work.
    m_loading = true;
    DictationLoading::Result loaded = DictationLoading::Load(material, sources, [this](bool waiting) {
        fraWait->setVisible(waiting);
        if (!waiting)
            return;
        // The frame takes its final size first because the centring below uses it: 200 wide in a
        // window of 960, it stands at 380. DoEvents then paints it before the loading goes on.
        fraWait->adjustSize();
        fraWait->move((width() - fraWait->width()) / 2, (height() - fraWait->height()) / 2);
        fraWait->raise();
        Runtime::DoEvents();
    });
    m_loading = false;
    // A refused load ends silently and a failed one with its message. Either way the former set,
    // marks and reading remain in place.
    if (loaded.outcome == DictationLoading::Outcome::Refused)
        return;
    if (loaded.outcome == DictationLoading::Outcome::Failed) {
        showMessage(loaded.message, MsgBoxStyle::Information, QStringLiteral("Marvolen-提示"));
        return;
    }

    // Comes before the sentence hint, which is put together from the scene names read back from
    // the session.
    library.setScene(material.currentBigScene(), material.smallScene);
    if (material.kind != Material::Kind::OwnDialogue)
        display().setSentenceHint(library.bigScene() + QStringLiteral("-") + library.smallScene());
    // Drops the file name of an earlier scene. Recorded voice needs no reset here, since
    // voiceClipPath sets the name at each reading.
    if (material.kind != Material::Kind::RecordedVoice)
        library.setVoiceFile(QString());
    // The set is moved out of the result, so from here on its record count has to come from the
    // session. The marks and the message in loaded remain usable.
    library.sentences() = std::move(loaded.sentences);
    m_fields.material = material;
    DictationMarking::Load(m_fields, loaded.marks, library.sentences().RecordCount());
    // This order matters. showScore also writes the stored mark as the percentage right;
    // startOnCurrentSet then resets the counters and percentages to zero and leaves the mark
    // labels. The other way round, the new pass would start with the old percentage.
    showScore();
    startOnCurrentSet();
    // More than a caption: this path tells TreeViewText_NodeClick what is loaded, cmdCompare_Click
    // which leaf to colour and Form_Unload what to remember.
    lbltext->setText(path);
    lbltext->setToolTip(path);
    StartReading();
    readyForInput();
    chkReadRandom->setEnabled(true);
    // A load can succeed and still have something to say. It is said last, when the new pass is
    // fully set up.
    if (!loaded.message.isEmpty())
        showMessage(loaded.message, MsgBoxStyle::Information, QStringLiteral("Marvolen"));
}

// A failure goes to the log and not into a message box, because this runs from mouse movements and
// a box could come up again with every move.
void frmDictation::lookUp(const QString &word)
{
    frmDictionary &dictionary = form<frmDictionary>();
    QString error;
    if (!dictionary.lookUp(word, &error))
        qCWarning(lcDictationWords, "%s", qUtf8Printable(error));
}

void frmDictation::lblsentence_MouseMove(QPointF point)
{
    if (session().VoiceTextDataOld())
        return;
    // The point becomes an index into the label's text, and the index becomes a word. A point
    // beside the text gives -1 and ends the search.
    const qsizetype pos = DictationWordPick::CharacterAt(*lblsentence, point);
    if (pos < 0)
        return;
    const QString word = DictationWordPick::GetWord(lblsentence->text(), pos);
    // The letter mask shows "#" for every letter: there is no word to look up yet.
    if (word.contains(QLatin1Char('#')) || Runtime::trimBlanks(word).isEmpty())
        return;
    lookUp(word);
}

void frmDictation::rtbDictation_MouseMove(qsizetype position, QPoint point)
{
    if (session().VoiceTextDataOld() || m_lastInputPoint == point)
        return;
    // Noted before the position is tested, so repeated events at one point are dropped whether or
    // not there is text under it. Only a real movement looks a word up again.
    m_lastInputPoint = point;
    if (position < 0)
        return;
    const QString word = DictationWordPick::GetWord(rtbDictation->text(), position);
    if (!Runtime::trimBlanks(word).isEmpty())
        lookUp(word);
}

bool frmDictation::eventFilter(QObject *watched, QEvent *event)
{
    // The label still handles the event itself, because the result comes from the base class and a
    // move is not held back here. The cast is valid because the type has just been tested.
    if (watched == lblsentence && event->type() == QEvent::MouseMove)
        lblsentence_MouseMove(static_cast<QMouseEvent *>(event)->position());
    return Form::eventFilter(watched, event);
}
