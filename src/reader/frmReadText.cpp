#include "reader/frmReadText.h"

#include "mainwindow/FloatingWindowServices.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/StudySwitches.h"
#include "mainwindow/frmDictionary.h"
#include "platform/BgrColor.h"
#include "platform/Clipboard.h"
#include "platform/Prompt.h"
#include "platform/QtFileChooser.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/TextFileReader.h"
#include "platform/TextPrinter.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/characters/CharacterService.h"
#include "reader/ReaderFields.h"
#include "reader/ReaderMaterial.h"
#include "reader/ReaderSearch.h"
#include "reader/ReadingEngine.h"
#include "reader/TextViews.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcReader, "marvolen.reader")

namespace {

// Design places in twips.
constexpr double Margin = 60;
constexpr double Gap = 90;
constexpr double RowHeight = 390;
constexpr double FirstRowTop = 90;
constexpr double SecondRowTop = 570;
constexpr double ThirdRowTop = 1050;
constexpr double TextTop = 1470;
constexpr double TreeWidth = 3600;
constexpr double DictationStripHeight = 1200;
constexpr int BottomMargin = 4; // pixels

// US English: the characters speak English for the reader.
constexpr int EnglishLanguageId = 0x409;

int px(double twips)
{
    return Runtime::twipsToPixelsX(twips);
}
int py(double twips)
{
    return Runtime::twipsToPixelsY(twips);
}

// Dark arrows for the pictures and the scroll bar on the form's yellow text colour.
QPalette plainPalette()
{
    QPalette p;
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    return p;
}

// The top rows' controls: a named push button with its tip, a named check box ticked or not, and a named label
// aligned to the control right of it.
QPushButton *makeButton(QWidget *parent, const QString &caption, const QString &tip, const char *name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    return b;
}

QCheckBox *makeCheck(QWidget *parent, const QString &caption, bool ticked, const char *name)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(ticked);
    return c;
}

QLabel *makeLabel(QWidget *parent, const QString &caption, const char *name)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    return l;
}

// Hands the keyword box's Enter and Esc keys and its clicks to the window's handlers.
class KeywordBoxKeys : public QObject
{
public:
    KeywordBoxKeys(QObject *parent, std::function<void(int)> keyPress, std::function<void()> click)
        : QObject(parent)
        , m_keyPress(std::move(keyPress))
        , m_click(std::move(click))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                m_keyPress(key == Qt::Key_Escape ? 27 : 13);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_click();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_keyPress;
    std::function<void()> m_click;
};

// Lays controls out from left to right on one row.
struct RowPlacer
{
    double x;
    double top;

    void put(QWidget *w, double widthTwips, double gapAfter = Gap)
    {
        w->setGeometry(px(x), py(top), px(widthTwips), py(RowHeight));
        x += widthTwips + gapAfter;
    }
};

} // namespace

// ---- Opening ----

frmReadText &frmReadText::open(const ReaderServices &services)
{
    const auto make = [&services] {
        return new frmReadText(services);
    };
    if (isFormLoaded<frmReadText>())
        return showForm<frmReadText>(make);
    // Opened the first time, the reader shows itself as it loads and then raises the characters over it: it is
    // only made active, not raised above them again.
    frmReadText &reader = loadForm<frmReadText>(make);
    reader.activateWindow();
    return reader;
}

frmReadText *frmReadText::instance()
{
    return loadedForm<frmReadText>();
}

frmReadText::frmReadText(const ReaderServices &services, QWidget *parent)
    : Form(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("frmReadText"));
    setWindowTitle(Caption);
    // The fields outlive the window when the program gives them; a reader on its own keeps its own.
    m_fields = m_services.fields ? m_services.fields : &ReaderFields::of(*this);
    TextViews::installFontSubstitutions();
    // The reader covers the screen, and the characters read to the learner from its bottom corners: it stays in
    // the ordinary layer, under the characters, their balloons and the dictionary window.
    FrontWindows::release(this);
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    createControls();
    connectControls();
}

frmReadText::~frmReadText() = default;

// ---- Controls ----

void frmReadText::createControls()
{
    setAutoFillBackground(true);
    QPalette form = palette();
    form.setColor(QPalette::Window, colorFromBgr(0xFF0000));
    form.setColor(QPalette::WindowText, colorFromBgr(0x00FFFF));
    setPalette(form);
    resize(px(11910), py(8670));

    TreeViewText = new QTreeWidget(this);
    TreeViewText->setObjectName(QStringLiteral("TreeViewText"));
    TreeViewText->setHeaderHidden(true);
    TreeViewText->setPalette(plainPalette()); // dark branch arrows on the white tree

    const auto textBox = [this](const char *name) {
        auto *box = new RichTextBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAcceptRichText(false);
        return box;
    };
    rtbDictation = textBox("rtbDictation");
    rtbChinese = textBox("rtbChinese");
    rtbtext = textBox("rtbtext");
    // What the learner sees is read, not typed: no typing, undo, paste, drop or middle-click paste, while the
    // caret, clicks, selection and copying stay. The boxes keep no undo history either, so nothing can strip the
    // formatting of a loaded text.
    for (RichTextBox *box : { rtbtext, rtbChinese, rtbDictation }) {
        box->setReadOnlyWithCaret(true);
        box->document()->setUndoRedoEnabled(false);
    }
    rtbPrint = textBox("rtbPrint");
    rtbPrint->hide();
    // The boxes' own fonts, for text outside the formatted runs.
    for (RichTextBox *box : { rtbtext, rtbDictation, rtbPrint }) {
        QFont f = box->font();
        f.setFamilies({ TextViews::EnglishFontName });
        box->setFont(f);
    }
    QFont chinese = rtbChinese->font();
    chinese.setFamilies({ TextViews::ChineseFontName });
    rtbChinese->setFont(chinese);

    lbltext = new QLabel(this);
    lbltext->setObjectName(QStringLiteral("lbltext"));

    createTopControls();

    tmrForeign = new Timer(this);
    tmrForeign->setObjectName(QStringLiteral("tmrForeign"));
    tmrForeign->setEnabled(false);
    tmrForeign->setInterval(10);
    tmrForeignInterval = new Timer(this);
    tmrForeignInterval->setObjectName(QStringLiteral("tmrForeignInterval"));
    tmrForeignInterval->setEnabled(false);
    tmrForeignInterval->setInterval(1000);

    LayOut();
}

// The controls above the text, made row by row in the order the keyboard walks them.
void frmReadText::createTopControls()
{
    createFileAndReadingButtons();
    createRepeatAndSpeedControls();
    createSearchControls();
    createViewOptions();
    createUnusedDictationControls();
}

// Open, paste, print, read and stop, and the two pictures that move the reading a line back or on.
void frmReadText::createFileAndReadingButtons()
{
    cmdOpen = makeButton(this, QStringLiteral("打开&O"), QStringLiteral("读入要朗读的文件"), "cmdOpen");
    cmdPaste = makeButton(this, QStringLiteral("粘贴&S"), QStringLiteral("将剪贴板中的内容拷贝过来"), "cmdPaste");
    cmdPrint = makeButton(this, QStringLiteral("打印&P"), QStringLiteral("打印文本框的内容"), "cmdPrint");
    cmdStop = makeButton(this, QStringLiteral("停止&S"), QStringLiteral("停止朗读"), "cmdStop");
    cmdRead = makeButton(this, QStringLiteral("朗读&R"), QStringLiteral("朗读全文或选中的文本"), "cmdRead");
    const std::array<QString, 2> directionTips { QStringLiteral("上一段"), QStringLiteral("下一段") };
    for (size_t i = 0; i < picDirection.size(); ++i) {
        auto *picture = new QToolButton(this);
        picture->setObjectName(QStringLiteral("picDirection%1").arg(i));
        picture->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
        picture->setToolTip(directionTips.at(i));
        picture->setEnabled(false); // enabled while reading
        picture->setPalette(plainPalette());
        picDirection.at(i) = picture;
    }
}

// Continuous reading, the repeat count, the speed list with its scroll bar, and the balloons switch.
void frmReadText::createRepeatAndSpeedControls()
{
    chkAuto = makeCheck(this, QStringLiteral("自动"), true, "chkAuto");
    Label2 = makeLabel(this, QStringLiteral("重复"), "Label2");
    cmbRptTimes = new QComboBox(this);
    cmbRptTimes->setObjectName(QStringLiteral("cmbRptTimes"));
    cmbRptTimes->setToolTip(QStringLiteral("调整朗读次数"));
    for (int i = 1; i <= 7; ++i)
        cmbRptTimes->addItem(QString::number(i));
    lblSpeed = makeLabel(this, QStringLiteral("语速"), "lblSpeed");
    lblSpeed->setToolTip(QStringLiteral("调整朗读速度"));
    lstSpeed = new QListWidget(this);
    lstSpeed->setObjectName(QStringLiteral("lstSpeed"));
    lstSpeed->addItems({ QStringLiteral("高"),
        QStringLiteral("较高"),
        QStringLiteral("中"),
        QStringLiteral("较低"),
        QStringLiteral("低") });
    lstSpeed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstSpeed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstSpeed->setToolTip(lblSpeed->toolTip());
    VScrollSpeed = new QScrollBar(Qt::Vertical, this);
    VScrollSpeed->setObjectName(QStringLiteral("VScrollSpeed"));
    VScrollSpeed->setRange(0, ReaderSpeeds::Count - 1);
    VScrollSpeed->setPageStep(1);
    VScrollSpeed->setPalette(plainPalette());
    VScrollSpeed->setToolTip(lblSpeed->toolTip());
    chkDispBalloon = makeCheck(this, QStringLiteral("显示气泡"), true, "chkDispBalloon");
}

void frmReadText::createSearchControls()
{
    txtSearch = new QLineEdit(QStringLiteral("请输入关键词"), this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setToolTip(QStringLiteral("请输入关键词，然后按回车可查找含有关键词的句子"));
    cmdSearch = makeButton(this, QStringLiteral("查找"), QStringLiteral("查找含有关键词的句子"), "cmdSearch");
}

// Which languages show, bold type, the three font sizes and the dictionary switch.
void frmReadText::createViewOptions()
{
    chkChinese = makeCheck(this, QStringLiteral("中文"), true, "chkChinese");
    chkEnglish = makeCheck(this, QStringLiteral("英文"), true, "chkEnglish");
    chkFont = makeCheck(this, QStringLiteral("粗体"), false, "chkFont");
    const std::array<QString, 3> sizes { QStringLiteral("小"), QStringLiteral("中"), QStringLiteral("大") };
    for (size_t i = 0; i < OptFontSize.size(); ++i) {
        auto *option = new QRadioButton(sizes.at(i), this);
        option->setObjectName(QStringLiteral("OptFontSize%1").arg(i));
        OptFontSize.at(i) = option;
    }
    OptFontSize.at(0)->setChecked(true);
    chkDictionary = makeCheck(this, QStringLiteral("字典"), true, "chkDictionary");
}

// The dictation frame, switch and label have no function: they are made for the controls that name them and
// never shown.
void frmReadText::createUnusedDictationControls()
{
    fraDict = new QFrame(this);
    fraDict->setObjectName(QStringLiteral("fraDict"));
    fraDict->hide();
    chkDictation = makeCheck(this, QString(), false, "chkDictation");
    chkDictation->hide();
    Label1 = makeLabel(this, QStringLiteral("听写"), "Label1");
    Label1->hide();
}

void frmReadText::connectControls()
{
    connect(cmdRead, &QPushButton::clicked, this, &frmReadText::cmdRead_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmReadText::cmdStop_Click);
    for (int i = 0; i < static_cast<int>(picDirection.size()); ++i)
        connect(picDirection.at(static_cast<size_t>(i)), &QToolButton::clicked, this, [this, i] {
            picDirection_Click(i);
        });
    connect(tmrForeign, &Timer::timeout, this, &frmReadText::tmrForeign_Timer);
    connect(tmrForeignInterval, &Timer::timeout, this, &frmReadText::tmrForeignInterval_Timer);
    connect(cmbRptTimes, &QComboBox::activated, this, &frmReadText::cmbRptTimes_Click);
    connect(chkAuto, &QCheckBox::toggled, this, &frmReadText::chkAuto_Click);
    connect(chkDispBalloon, &QCheckBox::toggled, this, &frmReadText::chkDispBalloon_Click);
    connect(VScrollSpeed, &QScrollBar::valueChanged, this, &frmReadText::VScrollSpeed_Change);
    connect(cmdOpen, &QPushButton::clicked, this, &frmReadText::cmdOpen_Click);
    connect(cmdPaste, &QPushButton::clicked, this, &frmReadText::cmdPaste_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmReadText::cmdPrint_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &frmReadText::cmdSearch_Click);
    connect(TreeViewText, &QTreeWidget::itemClicked, this, &frmReadText::TreeViewText_NodeClick);
    // A double click is only the two clicks it is made of.
    TreeViewText->setExpandsOnDoubleClick(false);
    txtSearch->installEventFilter(new KeywordBoxKeys(
        txtSearch,
        [this](int keyAscii) {
            txtSearch_KeyPress(keyAscii);
        },
        [this] {
            txtSearch_Click();
        }));
    connect(rtbtext, &RichTextBox::mouseMovedOver, this, &frmReadText::rtbtext_MouseMove);
    // A check box's click handler runs whenever its value changes, also when a handler sets it.
    connect(chkChinese, &QCheckBox::toggled, this, &frmReadText::chkChinese_Click);
    connect(chkEnglish, &QCheckBox::toggled, this, &frmReadText::chkEnglish_Click);
    connect(chkFont, &QCheckBox::toggled, this, &frmReadText::chkFont_Click);
    connect(chkDictionary, &QCheckBox::toggled, this, &frmReadText::chkDictionary_Click);
    for (int i = 0; i < static_cast<int>(OptFontSize.size()); ++i)
        connect(OptFontSize.at(static_cast<size_t>(i)), &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptFontSize_Click(i);
        });
    connectReadingControls();
}

// The window's measures: the top rows at their design places, the tree and the text filling the window below.
void frmReadText::LayOut()
{
    RowPlacer first { Margin, FirstRowTop };
    first.put(cmdOpen, 1100);
    first.put(cmdPaste, 1100);
    first.put(cmdPrint, 1100, 360);
    first.put(cmdRead, 1100, 0);
    cmdStop->setGeometry(cmdRead->geometry());
    first.x += Gap;
    first.put(picDirection.at(0), RowHeight, 30);
    first.put(picDirection.at(1), RowHeight, 360);
    first.put(chkAuto, 900);
    first.put(Label2, 600, 60);
    first.put(cmbRptTimes, 700, 360);
    first.put(lblSpeed, 600, 60);
    first.put(lstSpeed, 700, 0);
    first.put(VScrollSpeed, 255, 360);
    // The list shows its chosen entry only; the scroll bar beside it steps through the five.
    const int rowHeight = lstSpeed->sizeHintForRow(0) + 2 * lstSpeed->frameWidth();
    if (rowHeight > 0 && rowHeight < lstSpeed->height())
        lstSpeed->setGeometry(
            lstSpeed->x(), lstSpeed->y() + (lstSpeed->height() - rowHeight) / 2, lstSpeed->width(), rowHeight);
    first.put(chkDispBalloon, 1500);

    RowPlacer second { Margin, SecondRowTop };
    second.put(chkChinese, 900);
    second.put(chkEnglish, 900, 360);
    second.put(chkFont, 900, 360);
    for (QRadioButton *option : OptFontSize)
        second.put(option, 700);
    second.x += 270;
    second.put(chkDictionary, 1000);

    RowPlacer third { Margin, ThirdRowTop };
    third.put(txtSearch, TreeWidth - 800 - 60, 60);
    third.put(cmdSearch, 800, Gap);

    const int textLeft = px(Margin + TreeWidth + Margin);
    const int treeTop = py(TextTop);
    const int treeHeight = std::max(py(DictationStripHeight) * 2, height() - treeTop - BottomMargin);
    const int textWidth = std::max(px(3000), width() - textLeft - px(Margin));
    TreeViewText->setGeometry(px(Margin), treeTop, px(TreeWidth), treeHeight);
    lbltext->setGeometry(textLeft, py(ThirdRowTop), textWidth, py(RowHeight));
    // The text box fills the tree's height; with one language hidden the strip under it takes its bottom.
    const int stripHeight = py(DictationStripHeight);
    const bool englishOnly = chkChinese && !chkChinese->isChecked();
    rtbtext->setGeometry(textLeft, treeTop, textWidth, englishOnly ? treeHeight - stripHeight : treeHeight);
    rtbChinese->setGeometry(textLeft, treeTop, textWidth, treeHeight - stripHeight);
    rtbDictation->setGeometry(textLeft, treeTop + treeHeight - stripHeight, textWidth, stripHeight);
}

void frmReadText::resizeEvent(QResizeEvent *event)
{
    Form::resizeEvent(event);
    // The window manager decides the window's size; the text area follows it.
    LayOut();
}

void frmReadText::changeEvent(QEvent *event)
{
    Form::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !hasWordList() || !chkDictionary->isChecked())
        return;
    // The dictionary window goes with the reader when it is minimised and comes back with it.
    if (isMinimized()) {
        if (isFormLoaded<frmDictionary>())
            form<frmDictionary>().hide();
    } else {
        form<frmDictionary>().show();
    }
}

// ---- Loading and unloading ----

void frmReadText::Form_Load()
{
    if (m_services.playback)
        m_services.playback->setReaderOpen(true);
    takeFloatingWindow();
    placeCharacters();

    // The window covers the screen's free area; the text area is laid out from the size it gets.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    // Where no window manager keeps the characters on top, the reader mapped after them would cover them.
    for (Character *c : characterPair()) {
        if (c && c->isVisible())
            c->raise();
    }
    Runtime::DoEvents();
    LayOut();

    if (StudySession *library = m_services.session) {
        QString error;
        if (!LibraryTree::build(*TreeViewText, LibraryTree::sources(*library), LibraryTree::defaultImages(), &error))
            qCWarning(lcReader) << "library tree:" << error;
    }
    for (Character *c : characterPair()) {
        if (c)
            c->setLanguageID(EnglishLanguageId);
    }
    loadSettings();

    if (m_services.session && !hasWordList())
        chkDictionary->setEnabled(false);
    else if (chkDictionary->isChecked())
        showDictionaryBeside();

    applyBoxFont();
}

// The floating window collapsed, its menu symbol off, the cycle, the deferred work and auto-hide stopped (the
// characters stop with the cycle), and the characters' places and balloons recorded for the close.
void frmReadText::takeFloatingWindow()
{
    if (!m_services.holds)
        return;
    HoldRequest request;
    request.disablePicSymbol = true;
    request.stopCycle = true;
    request.stopDeferredWork = true;
    // Auto-hide would tuck a window away that is not there and park the characters the reader speaks through.
    request.stopAutoHide = true;
    request.placement = HoldRequest::Placement::Collapse;
    request.characters = HoldRequest::Characters::Keep;
    request.balloonStyle = CharacterBalloonProperties::ShownStyle;
    m_hold = m_services.holds->take(request);
}

std::array<Character *, 2> frmReadText::characterPair() const
{
    if (!m_services.characters)
        return { nullptr, nullptr };
    return { m_services.characters->character1(), m_services.characters->character2() };
}

bool frmReadText::hasWordList() const
{
    return m_services.session && !m_services.session->VoiceTextDataOld();
}

// The second character waits in the bottom left corner of the screen, the first in the bottom right one.
void frmReadText::placeCharacters()
{
    const auto [first, second] = characterPair();
    if (!first && !second)
        return;
    QSize screen = m_services.screenSize;
    if (screen.isEmpty()) {
        if (QScreen *primary = QGuiApplication::primaryScreen())
            screen = primary->geometry().size();
    }
    if (second) {
        second->setLeft(0);
        second->setTop(screen.height() - second->Height());
    }
    if (first) {
        first->setLeft(screen.width() - first->Width());
        first->setTop(screen.height() - first->Height());
    }
}

// Reading speed and repeat count from the settings, else the main window's.
void frmReadText::loadSettings()
{
    // The study's choices, or the settings table's defaults without a study, stand in for an entry that holds no
    // number.
    double windowSpeed = static_cast<double>(Settings::defaultNumber(Settings::Speed));
    double windowRepeatTimes = static_cast<double>(Settings::defaultNumber(Settings::RepeatTimes));
    if (m_services.session) {
        const PlaybackOptions options = m_services.session->playbackOptions();
        windowSpeed = options.speed;
        windowRepeatTimes = options.repeatTimes;
    }
    const std::optional<double> speedNumber = Settings::decimalNumber(Settings::TextReadSpeed);
    const double speed = speedNumber ? *speedNumber : windowSpeed;
    const int index = ReaderSpeeds::indexOfSpeed(speed);
    m_fields->ReadSpeed = static_cast<int>(std::clamp(speed, 0.0, 1000.0));
    lstSpeed->setCurrentRow(index);
    lstSpeed->scrollToItem(lstSpeed->currentItem(), QAbstractItemView::PositionAtTop);
    if (VScrollSpeed->value() != index)
        VScrollSpeed->setValue(index); // runs VScrollSpeed_Change, which stores the entry's speed
    else if (speed != ReaderSpeeds::speedOfIndex(index))
        VScrollSpeed_Change(); // a speed that is none of the five becomes its entry's

    const std::optional<double> timesNumber = Settings::decimalNumber(Settings::TextRepeatTimes);
    const double times = timesNumber && std::isfinite(*timesNumber) ? *timesNumber : windowRepeatTimes;
    m_fields->ReadRepeatTimes =
        static_cast<int>(std::clamp<qint64>(Runtime::roundHalfEven(std::clamp(times, 0.0, 100.0)), 1, 7));
    cmbRptTimes->setCurrentText(QString::number(m_fields->ReadRepeatTimes));
}

void frmReadText::applyBoxFont()
{
    for (RichTextBox *box : { rtbtext, rtbChinese }) {
        QFont f = box->font();
        f.setPointSize(FontSizes.at(0));
        f.setBold(false);
        box->setFont(f);
    }
}

void frmReadText::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    if (m_services.playback)
        m_services.playback->setReaderOpen(false);
    tmrForeign->setEnabled(false);
    tmrForeignInterval->setEnabled(false);
    stopCharacters();
    // The floating window, its timers, the characters' places and balloons come back as they were; a pause the
    // learner set keeps the cycle stopped.
    m_hold.release();
    if (!hasWordList())
        return;
    // The dictionary window returns to the state the command menu's switch gives it.
    if (m_services.session && m_services.session->switches().isOn(StudySwitches::Dictionary))
        form<frmDictionary>().show();
    else if (isFormLoaded<frmDictionary>())
        form<frmDictionary>().hide();
}

// ---- The dictionary beside the text ----

void frmReadText::showDictionaryBeside()
{
    frmDictionary &dictionary = form<frmDictionary>();
    connect(&dictionary, &frmDictionary::closeClicked, this, &frmReadText::dictionaryClosed, Qt::UniqueConnection);
    // Its right edge on the reader's right edge, its top the reader's outer top plus the text box's top in the
    // window plus 50 twips; from the reader's frame once the window manager has placed and maximised it.
    const int below = rtbtext->y() + py(50);
    dictionary.showBeside(*this, [below](const QRect &reader, const QSize &own) {
        return QPoint(reader.x() + reader.width() - own.width(), reader.y() + below);
    });
}

void frmReadText::dictionaryClosed()
{
    chkDictionary->setChecked(false);
}

void frmReadText::chkDictionary_Click()
{
    if (chkDictionary->isChecked())
        showDictionaryBeside();
    else if (isFormLoaded<frmDictionary>())
        form<frmDictionary>().hide();
}

// ---- Library material ----

ReaderMaterial::Connections frmReadText::libraryConnections() const
{
    ReaderMaterial::Connections connections;
    if (StudySession *library = m_services.session) {
        connections.main = &library->cnMain();
        connections.voiceText = &library->cnVoiceText();
        connections.myText = &library->cnMyText();
        connections.voiceTextDataOld = library->VoiceTextDataOld();
    }
    return connections;
}

void frmReadText::TreeViewText_NodeClick(QTreeWidgetItem *Node)
{
    // A click while a load waits for its wait text to paint is ignored, so two loads never mix.
    if (!Node || m_loadingLeaf)
        return;
    if (Node->childCount() > 0) {
        Node->setExpanded(!Node->isExpanded());
        return;
    }
    const QString path = LibraryTree::fullPath(Node);
    if (lbltext->text() == path && m_shownLeaf == path)
        return;
    QStringList nodeTexts;
    for (const QTreeWidgetItem *n = Node; n; n = n->parent())
        nodeTexts.prepend(n->text(0));

    cmdStop_Click();
    m_fields->ReadRepeatCount = 0;
    m_shownLeaf.clear();
    m_loadingLeaf = true;
    rtbtext->setText(QStringLiteral("请稍等。。。。"));
    lbltext->setText(path);
    Runtime::DoEvents(); // paints the wait text
    const Material material = ReaderMaterial::materialOf(nodeTexts);
    QString error;
    const std::optional<QString> text = ReaderMaterial::loadText(material, libraryConnections(), &error);
    m_loadingLeaf = false;
    if (!text) {
        showLeafFailure(path, error);
        return;
    }
    m_fields->material = material;
    showText(*text, path);
    rtbDictation->setText(QString());
    m_shownLeaf = path;
}

// A library that cannot be read: the box is left empty, the learner is told, and a click on the same leaf tries
// again.
void frmReadText::showLeafFailure(const QString &path, const QString &reason)
{
    qCWarning(lcReader) << "loading" << path << "failed:" << reason;
    m_fields->material = Material();
    rtbtext->setText(QString());
    MsgBox(QStringLiteral("无法读取“%1”的内容，请稍后再试。\r\n\r\n%2").arg(path, reason),
        MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation,
        QStringLiteral("Marvolen-错误提示"));
}

// ---- Keyword search ----

void frmReadText::cmdSearch_Click()
{
    cmdStop_Click();
    const QString keyword = Runtime::trimBlanks(txtSearch->text());
    if (keyword.isEmpty())
        return;
    // Both languages, so every line shows its match.
    setOptionChecked(chkEnglish, true);
    setOptionChecked(chkChinese, true);
    const QString key = ReaderSearch::searchKey(keyword);
    txtSearch->setEnabled(false);
    cmdSearch->setEnabled(false);
    rtbtext->setText(ReaderSearch::searchingText(keyword));
    lbltext->setText(ReaderSearch::captionText(keyword));
    Runtime::DoEvents(); // paints the status text

    QString error;
    std::optional<QStringList> lines;
    if (m_services.session)
        lines = ReaderSearch::findLines(m_services.session->cnMain(), key, &error);
    else
        error = QStringLiteral("资料库没有打开。");
    if (lines && !lines->isEmpty()) {
        Material found;
        found.kind = Material::Kind::SearchResult;
        m_fields->material = found;
        showText(lines->join(QString()), ReaderSearch::captionText(keyword), key);
    } else {
        if (!lines)
            qCWarning(lcReader) << "search failed:" << error;
        m_fields->material = Material();
        m_searchKeyword = key;
        rtbtext->setText(lines ? ReaderSearch::notFoundText(keyword) : ReaderSearch::failedText(keyword, error));
    }
    txtSearch->setEnabled(true);
    cmdSearch->setEnabled(true);
    txtSearch->setFocus();
}

void frmReadText::txtSearch_KeyPress(int KeyAscii)
{
    if (KeyAscii == 13)
        cmdSearch_Click();
    else if (KeyAscii == 27)
        txtSearch->clear();
}

void frmReadText::txtSearch_Click()
{
    txtSearch->clear();
}

// ---- Word lookup ----

frmDictionary &frmReadText::dictionaryWindow()
{
    frmDictionary &dictionary = form<frmDictionary>();
    // Its close button unticks the dictionary switch, also when a lookup made the window.
    connect(&dictionary, &frmDictionary::closeClicked, this, &frmReadText::dictionaryClosed, Qt::UniqueConnection);
    return dictionary;
}

void frmReadText::rtbtext_MouseMove(qsizetype pos, const QPoint &point)
{
    // The old voice-and-text data has no word list.
    if (!hasWordList())
        return;
    // The mouse resting on one point looks up once.
    if (m_lastMousePoint == point)
        return;
    m_lastMousePoint = point;
    if (pos < 0)
        return;
    // The word is found by character in the line under the pointer, so Chinese lines before it shift nothing.
    const qsizetype documentPos = rtbtext->toDocument(pos);
    const QTextBlock block = rtbtext->document()->findBlock(static_cast<int>(documentPos));
    m_mouseWord = block.isValid() ? ModPublic::GetWordAtChar(block.text(), documentPos - block.position()) : QString();
    if (Runtime::trimBlanks(m_mouseWord).isEmpty()) {
        rtbtext->setToolTip(QString());
        QToolTip::hideText();
        return;
    }
    frmDictionary &dictionary = dictionaryWindow();
    QString error;
    const bool found = dictionary.lookUp(m_mouseWord, &error);
    if (!found)
        qCWarning(lcReader) << "word lookup failed:" << error;
    const QString tip = dictionary.word() + QStringLiteral(" - ") + (found ? dictionary.meaning() : error);
    rtbtext->setToolTip(tip);
    // A tooltip already up follows the mouse to the new word.
    if (QToolTip::isVisible())
        QToolTip::showText(rtbtext->viewport()->mapToGlobal(point), tip, rtbtext->viewport());
}

// ---- Opening, pasting and printing ----

// Asks for a text file until the learner picks one that exists or cancels ("").
QString frmReadText::chooseTextFile()
{
    static QtFileChooser systemFiles;
    FileChooser &files = m_services.files ? *m_services.files : systemFiles;
    FileDialogOptions options;
    options.title = QStringLiteral("打开文本文件");
    options.filter = QStringLiteral("文档文件(*.txt,*.rtf)|*.txt;*.rtf");
    for (;;) {
        const QString file = files.openFileName(this, options);
        if (file.isEmpty() || QFileInfo(file).isFile())
            return file;
        MsgBox(file + QStringLiteral(" 没有找到!"), MsgBoxStyle::Exclamation, QStringLiteral("Marvolen"));
    }
}

void frmReadText::cmdOpen_Click()
{
    const QString file = chooseTextFile();
    if (file.isEmpty())
        return;
    QString error;
    const std::optional<QString> text = TextFileReader::read(file, &error);
    if (!text) {
        MsgBox(error, MsgBoxStyle::Exclamation, QStringLiteral("Marvolen"));
        return;
    }
    // Reading stops before the new text replaces the old one.
    cmdStop_Click();
    setOptionChecked(chkChinese, true);
    setOptionChecked(chkEnglish, true);
    Material opened;
    opened.kind = Material::Kind::File;
    opened.filePath = file;
    m_fields->material = opened;
    showText(*text, QStringLiteral("文档 ") + file);
}

void frmReadText::cmdPaste_Click()
{
    static QtClipboard systemClipboard;
    const Clipboard &clipboard = m_services.clipboard ? *m_services.clipboard : systemClipboard;
    // A text too long to show is refused before anything changes.
    const QString text = clipboard.text();
    if (TextFileReader::hasTooManyLines(text)) {
        MsgBox(TextFileReader::PastedTooManyLinesText, MsgBoxStyle::Exclamation, QStringLiteral("Marvolen"));
        return;
    }
    cmdStop_Click();
    setOptionChecked(chkEnglish, true);
    setOptionChecked(chkChinese, true);
    Material pasted;
    pasted.kind = Material::Kind::PastedText;
    m_fields->material = pasted;
    showText(text, QStringLiteral("粘贴的文本内容"));
    rtbChinese->setText(QString());
}

void frmReadText::cmdPrint_Click()
{
    if (MsgBox(QStringLiteral("请放好A4纸，按“确定”开始打印文本框中显示的所有内容"),
            MsgBoxStyle::OkCancel | MsgBoxStyle::Information,
            QStringLiteral("Marvolen——打印"))
        != MsgBoxResult::Ok)
        return;
    // The box in front: the Chinese view when only Chinese is shown, else the text box.
    const bool chineseInFront = chkChinese->isChecked() && !chkEnglish->isChecked();
    const RichTextBox &front = chineseInFront ? *rtbChinese : *rtbtext;
    const QString crLf = QStringLiteral("\r\n");
    // Plain text in the print box's own font: a CJK serif at 9 points.
    QFont font = rtbPrint->font();
    font.setFamilies({ TextViews::ChineseFontName });
    font.setPointSize(9);
    font.setBold(false);
    rtbPrint->setFont(font);
    rtbPrint->document()->setDefaultFont(font);
    rtbPrint->setText(QStringLiteral("MarvolenMarvolen-资料") + crLf + lbltext->text() + crLf + crLf + front.text());

    QtTextPrinter systemPrinter(this);
    TextPrinter &printer = m_services.printer ? *m_services.printer : systemPrinter;
    QString error;
    if (!printer.print(*rtbPrint->document(), PrintJob(QStringLiteral("Marvolen-资料"), QPageSize::A4), &error)
        && !error.isEmpty())
        MsgBox(error, MsgBoxStyle::Exclamation, QStringLiteral("Marvolen——打印"));
}

// ---- Speed ----

void frmReadText::VScrollSpeed_Change()
{
    const int index = VScrollSpeed->value();
    lstSpeed->setCurrentRow(index);
    lstSpeed->scrollToItem(lstSpeed->currentItem(), QAbstractItemView::PositionAtTop);
    m_fields->ReadSpeed = ReaderSpeeds::speedOfIndex(index);
    Settings::write(Settings::TextReadSpeed, QString::number(m_fields->ReadSpeed));
}

// ---- Text views ----

void frmReadText::showText(const QString &text, const QString &caption, const QString &keyword)
{
    m_searchKeyword = keyword;
    lbltext->setText(caption);
    // The full text as a box gives it back; the shown box takes it once, formatted as it goes in.
    m_fullText = RichTextBox::textAsKept(text);
    FormatText(*rtbtext, m_fullText);
    RecolourText(*rtbtext, m_searchKeyword, TextViews::KeywordColour);
    // The views the switches ask for.
    if (!chkChinese->isChecked())
        chkChinese_Click();
    if (!chkEnglish->isChecked())
        chkEnglish_Click();
}

void frmReadText::FormatText(RichTextBox &rtb)
{
    FormatText(rtb, rtb.text());
}

void frmReadText::FormatText(RichTextBox &rtb, const QString &text)
{
    RichTextBox::UpdateLock lock(rtb);
    const QString t = TextViews::formattedText(text);
    // Colour and font of each run as it goes in, the runs in one pass from the start of the text to its end.
    QTextCharFormat english;
    english.setForeground(colorFromBgr(TextViews::EnglishColour));
    english.setFontFamilies({ TextViews::EnglishFontName });
    QTextCharFormat chinese;
    chinese.setForeground(colorFromBgr(TextViews::ChineseColour));
    chinese.setFontFamilies({ TextViews::ChineseFontName });
    const QList<TextViews::Run> runs = TextViews::formatRuns(t);
    QList<RichTextBox::RangeFormat> ranges;
    ranges.reserve(runs.size());
    for (const TextViews::Run &run : runs)
        ranges.append({ run.start, run.length, run.chinese ? chinese : english });
    rtb.setFormattedText(t, ranges);
    rtb.setCaretPosition(1);
}

void frmReadText::RecolourText(RichTextBox &rtb, const QString &keyword, quint32 colourValue)
{
    const QString k = Runtime::trimBlanks(keyword);
    if (k.isEmpty())
        return;
    RichTextBox::UpdateLock lock(rtb);
    QTextCharFormat coloured;
    coloured.setForeground(colorFromBgr(colourValue));
    QList<RichTextBox::RangeFormat> ranges;
    for (qsizetype start : TextViews::keywordMatches(rtb.text(), k))
        ranges.append({ start, k.size(), coloured });
    rtb.formatRanges(ranges);
    rtb.setCaretPosition(1);
}

// Sets a switch; its click handler runs when the value changes.
void frmReadText::setOptionChecked(QCheckBox *box, bool checked)
{
    box->setChecked(checked);
}

void frmReadText::chkChinese_Click()
{
    const QString keyword = m_searchKeyword;
    const int treeHeight = TreeViewText->height();
    // The text the box shows next, put in once, formatted as it goes in.
    QString shown;
    if (!chkChinese->isChecked()) {
        // Hide the Chinese parts; never both languages.
        setOptionChecked(chkEnglish, true);
        m_fullText = rtbtext->text();
        shown = RichTextBox::textAsKept(TextViews::englishView(m_fullText));
        rtbtext->resize(rtbtext->width(), treeHeight - rtbDictation->height());
        rtbDictation->move(rtbDictation->x(), rtbtext->y() + rtbtext->height());
        rtbDictation->raise();
    } else {
        shown = m_fullText;
        rtbtext->resize(rtbtext->width(), treeHeight);
        rtbtext->raise();
    }
    FormatText(*rtbtext, shown);
    RecolourText(*rtbtext, keyword, TextViews::KeywordColour);
    // Reading goes on from the line being read, found by its text in the new view: the line as it was taken
    // from the text, cut at its Chinese and trimmed. The line as prepared for speech is respelled ("Good night. ")
    // and would be found nowhere.
    QString taken = ReadingEngine::englishPart(m_fields->TakenLine);
    taken.remove(u'\r');
    taken.remove(u'\n');
    const QString line = Runtime::trimBlanks(taken);
    if (!line.isEmpty()) {
        const qsizetype p = rtbtext->text().indexOf(line, 0, Qt::CaseInsensitive);
        if (p > 0)
            rtbtext->setCaretPosition(p);
        m_fields->ReadPos = p > 2 ? p - 2 : 1;
    }
    rtbDictation->setText(QString());
}

void frmReadText::chkEnglish_Click()
{
    const QString keyword = m_searchKeyword;
    const int treeHeight = TreeViewText->height();
    if (!chkEnglish->isChecked()) {
        // Hide the English parts; the full text comes back first.
        setOptionChecked(chkChinese, true);
        QFont f = rtbChinese->font();
        f.setPointSize(rtbtext->font().pointSize());
        f.setBold(rtbtext->font().bold());
        rtbChinese->setFont(f);
        {
            RichTextBox::UpdateLock lock(*rtbChinese);
            rtbChinese->setText(TextViews::chineseView(rtbtext->text()));
            rtbChinese->setRangeColor(0, rtbChinese->textLength(), colorFromBgr(TextViews::ChineseColour));
            rtbChinese->setCaretPosition(1);
        }
        rtbChinese->setGeometry(rtbtext->x(), rtbtext->y(), rtbtext->width(), treeHeight - rtbDictation->height());
        RecolourText(*rtbChinese, keyword, TextViews::KeywordColour);
        rtbDictation->raise();
        rtbChinese->raise();
    } else {
        rtbtext->resize(rtbtext->width(), treeHeight);
        FormatText(*rtbtext);
        RecolourText(*rtbtext, keyword, TextViews::KeywordColour);
        rtbtext->raise();
    }
    rtbDictation->setText(QString());
}

void frmReadText::chkFont_Click()
{
    const bool bold = chkFont->isChecked();
    for (RichTextBox *box : { rtbtext, rtbChinese }) {
        QFont f = box->font();
        f.setBold(bold);
        box->setFont(f);
    }
    FormatText(chkEnglish->isChecked() ? *rtbtext : *rtbChinese);
    RecolourText(*rtbtext, m_searchKeyword, TextViews::KeywordColour);
}

void frmReadText::OptFontSize_Click(int Index)
{
    QFont f = rtbtext->font();
    f.setPointSize(FontSizes.at(static_cast<size_t>(std::clamp(Index, 0, 2))));
    rtbtext->setFont(f);
    if (chkEnglish->isChecked()) {
        FormatText(*rtbtext);
    } else {
        QFont c = rtbChinese->font();
        c.setPointSize(f.pointSize());
        c.setBold(f.bold());
        rtbChinese->setFont(c);
        FormatText(*rtbChinese);
    }
    RecolourText(*rtbtext, m_searchKeyword, TextViews::KeywordColour);
}

// The reader's reading engine as the window runs it: starting and stopping, the two timers that take and read one
// line and count the pause after it, and the controls that move the reading position, set the repeat count,
// switch continuous reading and the speech balloons. The rules themselves are ReadingEngine's.

namespace {

// The hop into the next tick.
constexpr qint64 HopMs = 10;
constexpr int EnglishLanguage = 0x409;

// A text with nothing to read: blanks only, or a lone CR LF.
bool isBlankText(const QString &text)
{
    const QString trimmed = Runtime::trimBlanks(text);
    return trimmed.isEmpty() || trimmed == QLatin1String("\r\n");
}

} // namespace

void frmReadText::connectReadingControls()
{
    connect(rtbtext, &RichTextBox::clicked, this, &frmReadText::rtbtext_Click);
    connect(rtbChinese, &RichTextBox::clicked, this, &frmReadText::rtbChinese_Click);
    rtbtext->setKeyFilter([this](QKeyEvent *event) {
        return rtbtext_KeyDown(event->key());
    });
    rtbChinese->setKeyFilter([this](QKeyEvent *event) {
        return rtbChinese_KeyDown(event->key());
    });
}

// ---- Starting and stopping ----

void frmReadText::cmdRead_Click()
{
    ReaderFields &f = *m_fields;
    if (isBlankText(rtbtext->text()))
        return;
    // The first tick of continuous reading takes a line at once.
    f.ReadRepeatCount = f.ReadRepeatTimes;
    cmdStop->raise();
    setDirectionEnabled(true);
    f.ReadPos = 1;
    // A text of one line without a line end gets one, so that its line can be taken.
    if (!rtbtext->text().contains(QLatin1String("\r\n"))) {
        QTextCursor end(rtbtext->document());
        end.movePosition(QTextCursor::End);
        end.insertBlock();
    }
    const int index = std::clamp(lstSpeed->currentRow(), 0, ReaderSpeeds::Count - 1);
    f.ReadSpeed = ReaderSpeeds::speedOfIndex(index);
    Settings::write(Settings::TextReadSpeed, QString::number(f.ReadSpeed));
    stopCharacters();
    tmrForeign->setInterval(HopMs);
    tmrForeign->setEnabled(true);
    rtbtext->setCaretPosition(1);
    rtbtext->setFocus();
}

void frmReadText::cmdStop_Click()
{
    stopCharacters();
    m_fields->ReadPos = 1;
    tmrForeign->setEnabled(false);
    tmrForeignInterval->setEnabled(false);
    rtbtext->setCaretPosition(1);
    setDirectionEnabled(false);
    cmdRead->raise();
}

bool frmReadText::isReading() const
{
    return tmrForeign->Enabled() || tmrForeignInterval->Enabled();
}

void frmReadText::stopCharacters()
{
    for (Character *c : characterPair()) {
        if (c)
            c->Stop();
    }
}

// Every move reads its new line at once: the characters fall silent and the next tick comes in a hop. The pause
// being counted goes on being counted.
void frmReadText::restartReading()
{
    stopCharacters();
    tmrForeign->setEnabled(false);
    tmrForeign->setInterval(HopMs);
    tmrForeign->setEnabled(true);
}

void frmReadText::setDirectionEnabled(bool enabled)
{
    for (QToolButton *button : picDirection)
        button->setEnabled(enabled);
}

// ---- The two timers ----

void frmReadText::tmrForeign_Timer()
{
    ReaderFields &f = *m_fields;
    tmrForeign->setEnabled(false);
    const QString text = rtbtext->text();
    const ReadingEngine::Taking taking =
        ReadingEngine::takeLine(text, f.ReadPos, f.ReadRepeatCount, f.ReadRepeatTimes, chkAuto->isChecked());
    if (taking.newLine) {
        f.TakenLine = taking.line;
        f.CurrentLine = taking.line;
    }
    if (taking.caret)
        rtbtext->setCaretPosition(*taking.caret);

    // A fresh copy of the line as taken: a repeat reads (and plays) what the first reading did.
    const ReadingEngine::PreparedLine prepared = ReadingEngine::prepare(f.TakenLine);
    if (!prepared.chinese.isEmpty() && !chkEnglish->isChecked())
        highlightChinese(prepared.chinese);
    f.CurrentLine = prepared.line;
    if (prepared.isEmpty()) {
        // Nothing to say (a Chinese line, a speaker alone): on to the next tick without a pause.
        tmrForeign->setInterval(HopMs);
        tmrForeign->setEnabled(true);
        return;
    }
    if (chkEnglish->isChecked() && !chkChinese->isChecked())
        showChineseOfLine(ReadingEngine::englishPart(f.TakenLine));

    // The highlight: the line from the caret on. A line read again is found again where it was.
    const qsizetype found = text.indexOf(prepared.line, rtbtext->selectionStart(), Qt::CaseInsensitive);
    if (found >= 0)
        rtbtext->select(found, prepared.line.size());

    f.LineWait = ReadingEngine::lineWait(prepared.line.size(), f.ReadSpeed);
    speakOrPlay(prepared.orderSource, prepared.line);
    tmrForeignInterval->setEnabled(true);
}

void frmReadText::tmrForeignInterval_Timer()
{
    ReaderFields &f = *m_fields;
    ++f.WaitTickCount;
    if (f.WaitTickCount < f.LineWait)
        return;
    f.WaitTickCount = 0;
    tmrForeignInterval->setEnabled(false);
    tmrForeign->setInterval(HopMs);
    tmrForeign->setEnabled(true);
}

// The characters take turns line by line: the speaker waits until the other has finished its last request and
// looks toward it, then either the line's recorded-voice clip plays (the speaker only looks) or the speaker says
// the respelled line.
void frmReadText::speakOrPlay(const QString &orderSource, const QString &line)
{
    ReaderFields &f = *m_fields;
    CharactersAndVoices *cast = m_services.characters;
    if (!cast || !m_services.session || !m_services.playback) {
        f.CurrentLine = ReadingEngine::respell(line);
        return;
    }
    const bool secondSpeaks = cast->currentSpeaker() == CharacterIds::First;
    Character *speaker = secondSpeaks ? cast->character2() : cast->character1();
    Character *other = secondSpeaks ? cast->character1() : cast->character2();
    const CharacterRequestPtr othersLast = secondSpeaks ? cast->character1Request() : cast->character2Request();
    if (speaker && othersLast)
        speaker->Wait(othersLast);
    cast->setCurrentSpeaker(secondSpeaks ? CharacterIds::Second : CharacterIds::First);
    if (speaker && other)
        speaker->Play(speaker->Left() < other->Left() ? QStringLiteral("LookLeft") : QStringLiteral("LookRight"));
    if (speaker)
        speaker->setLanguageID(EnglishLanguage);

    QString spoken = line;
    if (f.material.kind == Material::Kind::RecordedVoice) {
        const std::optional<ReadingEngine::Clip> clip = ReadingEngine::findClip(
            m_services.session->cnMain(), m_services.session->cnVoiceText(), f.material, orderSource);
        if (clip) {
            m_services.playback->PlayVoice(clip->path, clip->fromMs, clip->endMs);
            f.LineWait = ReadingEngine::clipWait(f.LineWait, clip->fromMs, clip->endMs);
            return;
        }
        spoken = ReadingEngine::cutOrderNumber(spoken);
    }
    spoken = ReadingEngine::respell(spoken);
    f.CurrentLine = spoken;
    if (!speaker)
        return;
    const CharacterRequestPtr request =
        speaker->Speak(ReadingEngine::speedTag(f.ReadSpeed) + ReadingEngine::speechText(spoken));
    if (secondSpeaks)
        cast->setCharacter2Request(request);
    else
        cast->setCharacter1Request(request);
}

// The Chinese view highlights the Chinese part of the line being read, found from the start of the view.
void frmReadText::highlightChinese(const QString &chinese)
{
    const qsizetype found = rtbChinese->text().indexOf(chinese);
    if (found >= 0)
        rtbChinese->select(found, chinese.size());
}

// With the Chinese parts hidden, the strip under the text shows the Chinese of the line: first the English line,
// then its Chinese line from the full text when it is found there.
void frmReadText::showChineseOfLine(const QString &englishLine)
{
    QString english = englishLine;
    english.remove(u'\r');
    english.remove(u'\n');
    rtbDictation->setText(Runtime::trimBlanks(english));
    if (const std::optional<QString> chinese = ReadingEngine::chineseOfEnglish(m_fullText, englishLine))
        rtbDictation->setText(*chinese);
}

// ---- Moving the reading position ----

void frmReadText::picDirection_Click(int Index)
{
    ReaderFields &f = *m_fields;
    const QString text = rtbtext->text();
    const ReadingEngine::Move move = Index == 0 ? ReadingEngine::moveToPrevious(text, f.ReadPos, f.CurrentLine)
                                                : ReadingEngine::moveToNext(text, f.ReadPos, f.CurrentLine);
    if (move.stop) {
        // The text is read to its end.
        cmdStop_Click();
        return;
    }
    f.ReadPos = move.pos;
    f.TakenLine = move.line;
    f.CurrentLine = move.line;
    if (move.caret)
        rtbtext->setCaretPosition(*move.caret);
    restartReading();
}

// Up and Down move also while reading is stopped, and then show the reading state as a start does.
void frmReadText::moveByKey(int Index)
{
    if (!isReading()) {
        cmdStop->raise();
        setDirectionEnabled(true);
    }
    picDirection_Click(Index);
}

void frmReadText::rtbtext_Click()
{
    ReaderFields &f = *m_fields;
    const QString text = rtbtext->text();
    if (isBlankText(text))
        return;
    // The clicked line becomes the current one, the position at its start.
    const qint64 after = ReadingEngine::positionAfterClickedLine(text, rtbtext->caretPosition());
    const ReadingEngine::Walk walk = ReadingEngine::previousParagraph(text, after);
    f.ReadPos = walk.pos;
    f.TakenLine = walk.line;
    f.CurrentLine = walk.line;
    if (walk.caret)
        rtbtext->setCaretPosition(*walk.caret);
    if (!chkAuto->isChecked()) {
        restartReading();
        cmdStop->raise();
        setDirectionEnabled(true);
    } else {
        cmdStop->raise();
        restartReading();
    }
    if (chkEnglish->isChecked() && !chkChinese->isChecked())
        showChineseOfLine(walk.line);
}

void frmReadText::rtbChinese_Click()
{
    ReaderFields &f = *m_fields;
    const std::optional<QString> chinese =
        ReadingEngine::clickedChinese(rtbChinese->text(), rtbChinese->caretPosition());
    if (!chinese)
        return;
    const std::optional<ReadingEngine::EnglishLine> english =
        ReadingEngine::englishOfChinese(rtbtext->text(), *chinese);
    if (!english)
        return;
    rtbtext->select(english->start, english->english.size());
    const bool manual = !chkAuto->isChecked();
    if (manual) {
        f.ReadPos = english->pos;
        f.TakenLine = english->english;
        f.CurrentLine = english->english;
    }
    rtbDictation->setText(english->english);
    // Continuous reading moves nothing: its next highlight search starts at the selection.
    if (manual) {
        cmdStop->raise();
        restartReading();
    }
}

// ---- Keys ----

bool frmReadText::rtbtext_KeyDown(int KeyCode)
{
    switch (KeyCode) {
    case Qt::Key_Space:
        chkAuto->setChecked(!chkAuto->isChecked());
        break;
    case Qt::Key_Up:
        moveByKey(0);
        break;
    case Qt::Key_Down:
        moveByKey(1);
        break;
    default:
        break;
    }
    // Every key is cancelled: the text is not for typing.
    return true;
}

bool frmReadText::rtbChinese_KeyDown(int KeyCode)
{
    // Space switches continuous reading; like every other key it changes nothing in the view.
    if (KeyCode == Qt::Key_Space)
        chkAuto->setChecked(!chkAuto->isChecked());
    return true;
}

// ---- Repeat count, continuous reading, balloons ----

void frmReadText::cmbRptTimes_Click()
{
    bool ok = false;
    const int times = cmbRptTimes->currentText().toInt(&ok);
    if (!ok)
        return;
    m_fields->ReadRepeatTimes = times;
    Settings::write(Settings::TextRepeatTimes, QString::number(times));
}

void frmReadText::chkAuto_Click()
{
    cmbRptTimes->setEnabled(chkAuto->isChecked());
}

void frmReadText::chkDispBalloon_Click()
{
    const auto [first, second] = characterPair();
    const quint32 style =
        chkDispBalloon->isChecked() ? CharacterBalloonProperties::ShownStyle : CharacterBalloonProperties::OffStyle;
    if (first)
        first->Balloon().setStyle(style);
    if (second)
        second->Balloon().setStyle(first ? first->Balloon().Style() : style);
}
