/*
 * Drives the window where the learner adds, edits and deletes scene dialogues and articles in
 * their own library. In the add layout the box's text is checked and saved under typed or chosen
 * names; in the edit layout a tree click loads an entry into the same box. OwnLibrary reads and
 * OwnLibraryWriter writes, and the tree is refilled when scenes or articles come or go. m_shown,
 * ShownGroup, ShownItem, m_lines and CurrentLineStart record what the box holds, and m_lines must
 * match its text line for line. Loading takes a hold that parks the floating window; unloading
 * releases it.
 */
#include "editor/frmAddEdit.h"

#include "editor/DialogueLines.h"
#include "editor/ImportChecks.h"
#include "editor/OwnLibrary.h"
#include "editor/OwnLibraryWriter.h"
#include "mainwindow/LibraryTree.h"
#include "platform/Clipboard.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/TextFileReader.h"
#include "platform/characters/Character.h"
#include "startup/Settings.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using Runtime::twipsToPixelsX;
using Runtime::twipsToPixelsY;

namespace {

// The settings the editor writes: the characters' places before it parks them.
const std::array<std::pair<const Settings::Key *, const Settings::Key *>, 2> CharacterPlaceKeys { {
    { &Settings::Character1X, &Settings::Character1Y },
    { &Settings::Character2X, &Settings::Character2Y },
} };

// Where the floating window waits while the editor is open (twips) and where the characters stand (pixels).
constexpr double ParkedWindowTop = -1100;
constexpr int ParkedCharacterLeft = -300;
constexpr int EnglishLanguage = 1033;

// Title, borders and menu bar: what the window's Height holds beyond its client area (twips).
constexpr int NonClientHeight = 555;
// Measured inside fraBtnText, to the right of the button column. applyLayout subtracts it from the
// frame's width to get the box's width, so both places must use the same value.
constexpr int TextBoxLeft = 1680;
constexpr int FrameHeight = 5775;

const QString WaitText = QStringLiteral("请稍等。。。。");
using ImportChecks::BigScenePrompt;
using ImportChecks::BookTypePrompt;
using ImportChecks::NoSmallScenePrompt;
using ImportChecks::SmallScenePrompt;
const QString LineBreak = QStringLiteral("\r\n");
// The title of the questions before a scene is deleted from the tree.
const QString SceneQuestionTitle = QStringLiteral("Marvolen-修改自定义情景库");

// The numbers are relative to the widget's parent, not to the window. Each one is converted on its
// own.
void placeTwips(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

// Adding 0.5 before the cast rounds to the nearest twip instead of cutting off: 6494.6 becomes
// 6495, not 6494. Without it a width that goes to pixels and back could shrink a little on each
// layout change.
int widthTwips(const QWidget *widget)
{
    return static_cast<int>(Runtime::pixelsToTwipsX(widget->width()) + 0.5);
}

// Returns a reference to one function-local object, so the setter and openFromMenu share it. An
// empty optional means that no override is set.
std::optional<EditorServices> &menuServicesOverride()
{
    static std::optional<EditorServices> services;
    return services;
}

} // namespace

const QString frmAddEdit::DialogueHint =
    QStringLiteral("保存为'情景对话'，格式是一句英文一句中文。英文在前，中文在后。");
const QString frmAddEdit::ArticleHint =
    QStringLiteral("保存为'普通文档'，格式是一段英文之后紧跟中文翻译。英文和中文之间不要分段");

// The order matters. The builders check their first radio buttons before connectHandlers runs, so
// no handler fires on a half-built window, and connectHandlers and setHeightTwips need controls
// that the builders have made.
frmAddEdit::frmAddEdit(EditorServices services, QWidget *parent)
    : Form(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmAddEdit"));
    // m_library exists exactly when m_services.library is set. Handlers rely on this: they test
    // m_library and then dereference m_services.library for the writer.
    if (m_services.library)
        m_library = std::make_unique<OwnLibrary>(*m_services.library);
    buildMenus();
    buildControls();
    buildEntryFrame();
    nameControls({ { menuBar, "menuBar" },
        { mnuOperation, "mnuOperation" },
        { mnuNew, "mnuNew" },
        { mnuEditMyMdb, "mnuEditMyMdb" },
        { mnuEdit, "mnuEdit" },
        { mnuEditCurrent, "mnuEditCurrent" },
        { mnuSave, "mnuSave" },
        { mnuDeleteCurrent, "mnuDeleteCurrent" },
        { mnuEditTreeView, "mnuEditTreeView" },
        { mnuDeleteNode, "mnuDeleteNode" },
        { client, "client" },
        { TreeViewText, "TreeViewText" },
        { fraBtnText, "fraBtnText" },
        { rtbtext, "rtbtext" },
        { Label7, "Label7" },
        { fraButtons, "fraButtons" },
        { cmdClear, "cmdClear" },
        { cmdOpen, "cmdOpen" },
        { cmdSaveClose, "cmdSaveClose" },
        { cmdDelete, "cmdDelete" },
        { cmdSaveNew, "cmdSaveNew" },
        { cmdClose, "cmdClose" },
        { cmdPaste, "cmdPaste" },
        { cmdEditCurrent, "cmdEditCurrent" },
        { Frame1, "Frame1" },
        { optDialogue, "optDialogue" },
        { lblDialogue, "lblDialogue" },
        { optDocument, "optDocument" },
        { lblDocument, "lblDocument" },
        { fraDialogue, "fraDialogue" },
        { cmbBigScene, "cmbBigScene" },
        { cmbSmallScene, "cmbSmallScene" },
        { fraDocument, "fraDocument" },
        { cmbBookType, "cmbBookType" },
        { txtTopic, "txtTopic" },
        { Frame2, "Frame2" },
        { optAddNew, "optAddNew" },
        { optEdit, "optEdit" },
        { fraEditSentence, "fraEditSentence" },
        { txtEnglish, "txtEnglish" },
        { txtChinese, "txtChinese" },
        { cmdEdit, "cmdEdit" },
        { cmdCancel, "cmdCancel" } });
    connectHandlers();
    setWindowTitle(QStringLiteral("新增自定义情景库"));
    setFixedWidth(twipsToPixelsX(DesignWidth));
    setHeightTwips(AddHeight);
}

// Defined here, where OwnLibrary is a complete type, because deleting it through its unique_ptr
// needs the full definition.
frmAddEdit::~frmAddEdit() = default;

frmAddEdit &frmAddEdit::open(const EditorServices &services)
{
    // The factory borrows services by reference, so it must not be kept beyond this call; the
    // window it makes takes its own copy.
    return loadForm<frmAddEdit>([&] {
        return new frmAddEdit(services);
    });
}

void frmAddEdit::setMenuServicesOverride(std::optional<EditorServices> services)
{
    menuServicesOverride() = std::move(services);
}

void frmAddEdit::openFromMenu(Layout layout, const std::function<EditorServices()> &makeServices)
{
    // With an override in place makeServices is not called at all. The override is copied, not
    // consumed, so it also applies to later openings until it is replaced or reset.
    const EditorServices services = menuServicesOverride() ? *menuServicesOverride() : makeServices();
    frmAddEdit &window = open(services);
    if (layout == Layout::Add)
        window.showAddLayout();
    else
        window.showEditLayout();
}

void frmAddEdit::buildMenus()
{
    menuBar = new QMenuBar(this);
    mnuOperation = menuBar->addMenu(QStringLiteral("情景库操作"));
    mnuNew = mnuOperation->addAction(QStringLiteral("新增"));
    mnuEditMyMdb = mnuOperation->addAction(QStringLiteral("修改"));

    // Popup menus only, never in the menu bar.
    mnuEdit = new QMenu(QStringLiteral("编辑"), this);
    mnuEditCurrent = mnuEdit->addAction(QStringLiteral("编辑当前"));
    mnuSave = mnuEdit->addAction(QStringLiteral("保存"));
    mnuDeleteCurrent = mnuEdit->addAction(QStringLiteral("删除当前"));
    mnuEditTreeView = new QMenu(QStringLiteral("节点操作"), this);
    mnuDeleteNode = mnuEditTreeView->addAction(QStringLiteral("删除"));
}

void frmAddEdit::buildControls()
{
    client = new QWidget(this);
    TreeViewText = new QTreeWidget(client);
    TreeViewText->setToolTip(QStringLiteral("选择不同的情景库"));
    TreeViewText->setHeaderHidden(true);
    // TreeViewText_NodeClick already expands or collapses a group on a click. The built-in
    // double-click expansion would toggle it once more.
    TreeViewText->setExpandsOnDoubleClick(false);
    LibraryTree::scrollSideways(*TreeViewText);
    placeTwips(TreeViewText, 0, 105, 2175, 5655);

    buildSentenceEditor();

    fraBtnText = new QGroupBox(client);
    // Frames are opaque: the wide frame of the add layout covers the tree.
    fraBtnText->setAutoFillBackground(true);
    placeTwips(fraBtnText, 2280, 0, 8175, FrameHeight);
    Label7 = new QLabel(DialogueHint, fraBtnText);
    placeTwips(Label7, 1800, 240, 5655, 255);
    rtbtext = new RichTextBox(fraBtnText);
    placeTwips(rtbtext, TextBoxLeft, 480, 6495, 5200);

    fraButtons = new QFrame(fraBtnText);
    placeTwips(fraButtons, 120, 360, 1455, 5175);
    // Gives all the buttons in the column one size, 975 by 330 twips, so only the position,
    // caption and tip vary.
    const auto button = [this](const QString &caption, int left, int top, const QString &tip) {
        auto *b = new QPushButton(caption, fraButtons);
        b->setToolTip(tip);
        placeTwips(b, left, top, 975, 330);
        return b;
    };
    cmdClear = button(QStringLiteral("清空"), 240, 720, QStringLiteral("请空文本框的内容"));
    cmdOpen = button(QStringLiteral("导入"), 240, 1215, QStringLiteral("导入文本文件的内容"));
    cmdSaveClose = button(QStringLiteral("保存"), 225, 1710, QStringLiteral("保存修改过的内容"));
    cmdDelete = button(QStringLiteral("删除"), 240, 2220, QStringLiteral("删除该句"));
    cmdSaveNew = button(QStringLiteral("保存新添"), 240, 2715, QStringLiteral("保存新增加的内容"));
    cmdClose = button(QStringLiteral("关闭"), 240, 3225, QStringLiteral("退出情景库的操作"));
    cmdPaste = button(QStringLiteral("粘贴"), 240, 3720, QStringLiteral("将剪贴板的内容粘贴到文本框"));
    cmdEditCurrent = button(QStringLiteral("编辑当前"), 240, 4215, QStringLiteral("编辑当前的句子"));
    // There is no line to edit yet. rtbtext_Click enables the button once a click has picked a
    // line of a shown dialogue.
    cmdEditCurrent->setEnabled(false);

    // The layout option pair, below the client area: never on screen.
    Frame2 = new QFrame(client);
    placeTwips(Frame2, 8640, 6840, 3615, 495);
    // Radio buttons with the same parent exclude each other, so checking optEdit unchecks
    // optAddNew. Though hidden, the pair is the record of the current layout: applyLayout reads
    // optAddNew to decide what to arrange.
    optAddNew = new QRadioButton(QStringLiteral("新增情景库"), Frame2);
    optEdit = new QRadioButton(QStringLiteral("编辑情景库"), Frame2);
    placeTwips(optAddNew, 120, 120, 1600, 255);
    placeTwips(optEdit, 1800, 120, 1600, 255);
    optAddNew->setChecked(true);
    Frame2->hide();
}

void frmAddEdit::buildSentenceEditor()
{
    // Made before the box's frame, so that it lies behind it until a line is taken for editing.
    fraEditSentence = new QGroupBox(QStringLiteral("编辑当前句子"), client);
    fraEditSentence->setAutoFillBackground(true);
    placeTwips(fraEditSentence, 4080, 1920, 5175, 2775);
    // Puts the box 270 twips below the top of its caption. With top 330 the English box spans 600
    // to 960, and with top 1080 the Chinese one spans 1350 to 1710, which leaves room for the
    // buttons at 2040.
    const auto field = [this](const QString &caption, int top) {
        auto *label = new QLabel(caption, fraEditSentence);
        placeTwips(label, 240, top, 2000, 255);
        auto *box = new QLineEdit(fraEditSentence);
        placeTwips(box, 240, top + 270, 4695, 360);
        return box;
    };
    txtEnglish = field(QStringLiteral("英文句子"), 330);
    txtChinese = field(QStringLiteral("中文句子"), 1080);
    cmdEdit = new QPushButton(QStringLiteral("确定修改"), fraEditSentence);
    placeTwips(cmdEdit, 1560, 2040, 1095, 390);
    cmdCancel = new QPushButton(QStringLiteral("取消"), fraEditSentence);
    placeTwips(cmdCancel, 2880, 2040, 1095, 390);
}

void frmAddEdit::buildEntryFrame()
{
    Frame1 = new QGroupBox(QStringLiteral("选择或者输入新增类型"), client);
    placeTwips(Frame1, 120, 5880, 9855, 735);
    // The radio buttons carry no text of their own; the labels beside them do. Clicks on those
    // labels are passed on by eventFilter, which is why the filter is installed on both below.
    optDialogue = new QRadioButton(Frame1);
    placeTwips(optDialogue, 120, 320, 255, 255);
    lblDialogue = new QLabel(QStringLiteral("情景对话"), Frame1);
    placeTwips(lblDialogue, 440, 315, 880, 255);
    optDocument = new QRadioButton(Frame1);
    placeTwips(optDocument, 1320, 315, 255, 255);
    lblDocument = new QLabel(QStringLiteral("普通文档"), Frame1);
    placeTwips(lblDocument, 1580, 315, 880, 255);
    // Runs before connectHandlers, so optDialogue_Click is not called. The start state fits
    // anyway: Label7 was made with the dialogue hint, and fraDialogue is created last and so lies
    // on top.
    optDialogue->setChecked(true);
    for (QLabel *label : { lblDialogue, lblDocument }) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    // NoInsert keeps Enter from adding typed text to the list; only names read from or written to
    // the library are added. The prompt is plain edit text and not an item, so it can't be chosen
    // from the list.
    const auto combo = [](QWidget *parent, const QString &prompt) {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setEditText(prompt);
        return box;
    };
    // The captions are 600 wide and right-aligned, so each ends 60 twips before its field: 0 + 600
    // against 660, and 3480 + 600 against 4140.
    const auto caption = [](QWidget *parent, const QString &text, int left) {
        auto *label = new QLabel(text, parent);
        placeTwips(label, left, 150, 600, 255);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    fraDocument = new QFrame(Frame1);
    fraDocument->setAutoFillBackground(true);
    placeTwips(fraDocument, 2640, 120, 7095, 495);
    caption(fraDocument, QStringLiteral("类型"), 0);
    cmbBookType = combo(fraDocument, BookTypePrompt);
    placeTwips(cmbBookType, 660, 90, 2700, 330);
    caption(fraDocument, QStringLiteral("标题"), 3480);
    txtTopic = new QLineEdit(QStringLiteral("请输入标题"), fraDocument);
    placeTwips(txtTopic, 4140, 90, 2900, 330);

    // Takes exactly the same rectangle as fraDocument. Neither frame is ever hidden: the option
    // handlers raise the one that is wanted, and its filled background covers the other.
    fraDialogue = new QFrame(Frame1);
    fraDialogue->setAutoFillBackground(true);
    placeTwips(fraDialogue, 2640, 120, 7095, 495);
    caption(fraDialogue, QStringLiteral("大情景"), 0);
    cmbBigScene = combo(fraDialogue, BigScenePrompt);
    placeTwips(cmbBigScene, 660, 90, 2700, 330);
    caption(fraDialogue, QStringLiteral("小情景"), 3480);
    cmbSmallScene = combo(fraDialogue, BigScenePrompt);
    placeTwips(cmbSmallScene, 4140, 90, 2900, 330);
}

void frmAddEdit::connectHandlers()
{
    connect(mnuNew, &QAction::triggered, this, &frmAddEdit::mnuNew_Click);
    connect(mnuEditMyMdb, &QAction::triggered, this, &frmAddEdit::mnuEditMyMdb_Click);
    // toggled also fires when the button is switched off and when code checks it, so only the
    // switch to on is handled. That lets the label handlers just check the button and leave the
    // rest to this connection.
    connect(optDialogue, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optDialogue_Click();
    });
    connect(optDocument, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optDocument_Click();
    });
    connect(optEdit, &QRadioButton::clicked, this, &frmAddEdit::optEdit_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmAddEdit::cmdOpen_Click);
    connect(cmdPaste, &QPushButton::clicked, this, &frmAddEdit::cmdPaste_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmAddEdit::cmdClear_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAddEdit::cmdClose_Click);
    connect(cmdSaveNew, &QPushButton::clicked, this, &frmAddEdit::cmdSaveNew_Click);
    connect(cmdSaveClose, &QPushButton::clicked, this, &frmAddEdit::cmdSaveClose_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmAddEdit::cmdDelete_Click);
    connect(cmdEditCurrent, &QPushButton::clicked, this, &frmAddEdit::cmdEditCurrent_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmAddEdit::cmdEdit_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddEdit::cmdCancel_Click);
    // Enter in either sentence box confirms, as the editor's default button would.
    connect(txtEnglish, &QLineEdit::returnPressed, this, &frmAddEdit::cmdEdit_Click);
    connect(txtChinese, &QLineEdit::returnPressed, this, &frmAddEdit::cmdEdit_Click);
    connect(mnuEditCurrent, &QAction::triggered, this, &frmAddEdit::mnuEditCurrent_Click);
    connect(mnuDeleteCurrent, &QAction::triggered, this, &frmAddEdit::mnuDeleteCurrent_Click);
    connect(mnuDeleteNode, &QAction::triggered, this, &frmAddEdit::mnuDeleteNode_Click);
    connect(cmbBigScene, &QComboBox::activated, this, &frmAddEdit::cmbBigScene_Click);
    connect(TreeViewText, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        TreeViewText_NodeClick(node);
    });
    // Clicks on the box and right clicks on the tree are seen before the controls handle them.
    rtbtext->viewport()->installEventFilter(this);
    // The event filter opens mnuEdit on a right press, so the box's own context menu has to stay
    // away.
    rtbtext->setContextMenuPolicy(Qt::PreventContextMenu);
    TreeViewText->viewport()->installEventFilter(this);
    // A paste with the keys meets the paste button's limit.
    rtbtext->setPasteCheck([](const QString &text) {
        if (!TextFileReader::hasTooManyLines(text))
            return true;
        MsgBox(TextFileReader::PastedTooManyLinesText, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation);
        return false;
    });
}

// Returning true ends an event here, and everything else goes on to Form. A release on an option
// label counts as a click, a right press on the box or the tree opens a popup, and a left release
// on the box picks a line but is still passed on.
bool frmAddEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == lblDialogue || watched == lblDocument)) {
        if (watched == lblDialogue)
            lblDialogue_Click();
        else
            lblDocument_Click();
        return true;
    }
    // The labels already have this filter while the window is being built, so these two widgets
    // must exist by then. buildControls makes them before buildEntryFrame installs the filter.
    const bool box = watched == rtbtext->viewport();
    const bool tree = watched == TreeViewText->viewport();
    if ((box || tree) && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // The node under the mouse becomes the one the tree's popup acts on.
            if (tree) {
                // itemAt gives null on empty space, and the current node then stays as it was.
                // Changing the current node emits no itemClicked, so the box keeps showing its
                // entry while mnuDeleteNode_Click acts on the node under the mouse.
                if (QTreeWidgetItem *under = TreeViewText->itemAt(mouse->position().toPoint()))
                    TreeViewText->setCurrentItem(under);
            }
            (box ? mnuEdit : mnuEditTreeView)->popup(mouse->globalPosition().toPoint());
            // The press is consumed, so it neither moves the caret in the box nor reaches the tree
            // as an ordinary press.
            return true;
        }
    }
    if (box && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The press has put the caret where the learner clicked.
        rtbtext_Click();
    }
    return Form::eventFilter(watched, event);
}

// ---- Layouts ----

void frmAddEdit::setHeightTwips(int twips)
{
    m_heightTwips = twips;
    const int bar = menuBar->sizeHint().height();
    // twips is the whole design height, including title and borders, so those come off first. The
    // entry frame ends at 5880 + 735 = 6615 twips, so it appears only when twips is about 6615 +
    // 555 = 7170 or more.
    const int clientHeight = twipsToPixelsY(twips - NonClientHeight);
    menuBar->setGeometry(0, 0, twipsToPixelsX(DesignWidth), bar);
    client->setGeometry(0, bar, twipsToPixelsX(DesignWidth), clientHeight);
    setFixedHeight(bar + clientHeight);
    // The entry frame is out of sight in the short window.
    Frame1->setVisible(Frame1->geometry().bottom() < clientHeight);
}

// Sets the box's top and height and keeps its width, which applyLayout adjusts. The add layout
// starts at 480 to leave the hint readable and gets 5775 - 480 = 5295 in height; the edit layout
// starts at 240 and gets 5535. extraShrink comes off the bottom.
void frmAddEdit::placeTextBox(Layout layout, int extraShrink)
{
    const int top = layout == Layout::Add ? 480 : 240;
    placeTwips(rtbtext, TextBoxLeft, top, widthTwips(rtbtext), FrameHeight - top - extraShrink);
}

// Arranges the window by the checked layout option, so callers must check optAddNew or optEdit
// first. It keeps the top and height of the box that placeTextBox has set and changes only its
// width.
void frmAddEdit::applyLayout()
{
    const bool add = optAddNew->isChecked();
    setWindowTitle(add ? QStringLiteral("新增自定义情景库") : QStringLiteral("修改自定义情景库"));
    // In the edit layout the frame starts at 2280, just right of the tree; in the add layout it
    // starts at 0 and covers the tree. The box is therefore DesignWidth - 1780 wide when adding
    // and DesignWidth - 4060 when editing.
    const int left = add ? 0 : 2280;
    const int width = DesignWidth - left - 100;
    placeTwips(fraBtnText, left, 0, width, FrameHeight);
    const QRect box = rtbtext->geometry();
    rtbtext->setGeometry(box.x(), box.y(), twipsToPixelsX(width - TextBoxLeft), box.height());
    // The box covers the hint in the edit layout.
    rtbtext->raise();
    fraButtons->raise();
    cmdSaveNew->setEnabled(add);
    // Save and delete are enabled here even if no entry is shown. Their handlers check m_shown or
    // the current line themselves and do nothing without one.
    cmdSaveClose->setEnabled(!add);
    cmdDelete->setEnabled(!add);
    cmdEditCurrent->setEnabled(false);
    if (add) {
        // A dialogue shown before disabled the text commands and made the box read-only; a new entry needs them.
        for (QPushButton *b : { cmdClear, cmdOpen, cmdPaste })
            b->setEnabled(true);
        rtbtext->setReadOnlyWithCaret(false);
    }
}

void frmAddEdit::showAddLayout()
{
    show();
    // Must come before applyLayout, which reads this option. Unlike mnuNew_Click, this leaves the
    // box's text and the shown entry as they are.
    optAddNew->setChecked(true);
    placeTextBox(Layout::Add);
    fraDialogue->raise();
    setHeightTwips(AddHeight);
    applyLayout();
    raise();
    activateWindow();
}

void frmAddEdit::showEditLayout()
{
    show();
    optEdit->setChecked(true);
    placeTextBox(Layout::Edit);
    setHeightTwips(EditHeight);
    applyLayout();
    raise();
    activateWindow();
}

// Starts a fresh entry. The lists are read again and the shown entry is forgotten, so text typed
// next can't be taken for a line or an article that was on show before.
void frmAddEdit::mnuNew_Click()
{
    FillLibraryCombos();
    forgetShown();
    // The box is 50 twips shorter here than in showAddLayout: 5775 - 480 - 50 = 5245.
    placeTextBox(Layout::Add, 50);
    setHeightTwips(AddHeight);
    fraBtnText->raise();
    optAddNew->setChecked(true);
    applyLayout();
}

// Reads the library again before editing starts. The box and the shown state are cleared along
// with the tree, since they may refer to an entry that the new tree no longer holds.
void frmAddEdit::mnuEditMyMdb_Click()
{
    TreeViewText->clear();
    FillLibraryCombos();
    FillLibraryTree();
    placeTextBox(Layout::Edit);
    setHeightTwips(EditHeight);
    rtbtext->setText(QString());
    clearShown();
    // Brings the frame in front of its siblings, so the sentence editor lies behind it again.
    fraBtnText->raise();
    optEdit->setChecked(true);
    applyLayout();
}

void frmAddEdit::optEdit_Click()
{
    optEdit->setChecked(true);
}

void frmAddEdit::optDialogue_Click()
{
    fraDialogue->raise();
    Label7->setText(DialogueHint);
}

void frmAddEdit::optDocument_Click()
{
    fraDocument->raise();
    Label7->setText(ArticleHint);
    const QRect hint = Label7->geometry();
    // The hint's width follows the box, which differs between the layouts. It starts 120 twips to
    // the right of the box and is 300 narrower, so it ends 180 twips before the box's right edge.
    Label7->setGeometry(hint.x(), hint.y(), rtbtext->width() - twipsToPixelsX(300), hint.height());
}

void frmAddEdit::lblDialogue_Click()
{
    // If the option is already checked, toggled doesn't fire and nothing changes.
    optDialogue->setChecked(true);
}

void frmAddEdit::lblDocument_Click()
{
    optDocument->setChecked(true);
}

// ---- Loading and unloading ----

void frmAddEdit::Form_Load()
{
    FillLibraryCombos();
    FillLibraryTree();
    // The characters' places are written before they move, so the settings keep where the learner had them.
    const std::array<Character *, 2> characters =
        m_services.characters ? m_services.characters() : std::array<Character *, 2> { nullptr, nullptr };
    // The index ties each character to its pair of keys in CharacterPlaceKeys, so both arrays must
    // keep the same length and order. Either character may be null, and both are when no
    // characters service is given.
    for (size_t i = 0; i < characters.size(); ++i) {
        if (!characters[i])
            continue;
        Settings::write(*CharacterPlaceKeys[i].first, QString::number(characters[i]->Left()));
        Settings::write(*CharacterPlaceKeys[i].second, QString::number(characters[i]->Top()));
    }
    // The hold lasts as long as m_hold keeps it, which is until Form_Unload releases it. Without a
    // holder the floating window is left alone.
    if (m_services.holder) {
        HoldRequest request;
        request.disablePicSymbol = true;
        request.stopCycle = true;
        request.stopDeferredWork = true;
        // Auto-hide would bring the parked window back onto the screen.
        request.stopAutoHide = true;
        request.placement = HoldRequest::Placement::Park;
        request.parkTop = ParkedWindowTop;
        request.characters = HoldRequest::Characters::Keep;
        m_hold = m_services.holder->take(request);
    }
    // Must stay after the loop that writes Left and Top. Moved earlier, the settings would record
    // -300 as the learner's own place.
    for (Character *c : characters) {
        if (!c)
            continue;
        c->setLeft(ParkedCharacterLeft);
        c->Stop();
        c->setLanguageID(EnglishLanguage);
    }
}

void frmAddEdit::Form_Unload(bool &)
{
    // The characters are asked for again instead of being remembered from Form_Load, so no pointer
    // from then is used here. The unnamed parameter is not touched, so this handler never refuses
    // the unload.
    if (m_services.characters) {
        for (Character *c : m_services.characters()) {
            if (c)
                c->Stop();
        }
    }
    // The floating window, its cycle (unless the learner paused it) and the characters come back as they were.
    m_hold.release();
}

// ---- The text box commands ----

void frmAddEdit::cmdOpen_Click()
{
    if (!m_services.files)
        return;
    FileDialogOptions options;
    options.title = QStringLiteral("打开文本文件");
    options.filter = QStringLiteral("文档文件(*.txt,*.rtf)|*.txt;*.rtf");
    // Only a path that doesn't exist brings the dialog back. Cancelling leaves at once, and a file
    // that exists but can't be read is reported and ends the command with the box unchanged.
    for (;;) {
        const QString path = m_services.files->openFileName(this, options);
        if (path.isEmpty())
            return;
        if (!QFileInfo::exists(path)) {
            MsgBox(path + QStringLiteral(" 没有找到!"), MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation);
            continue;
        }
        QString error;
        const std::optional<QString> text = TextFileReader::read(path, &error);
        if (text)
            rtbtext->setText(*text);
        else
            MsgBox(error, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation);
        return;
    }
}

void frmAddEdit::cmdPaste_Click()
{
    // Without a clipboard service the text is empty, and the box is then emptied. The new text
    // replaces everything in the box and is not inserted at the caret.
    const QString text = m_services.clipboard ? m_services.clipboard->text() : QString();
    // A text too long to show is refused before it reaches the box; the box keeps what it held.
    if (TextFileReader::hasTooManyLines(text)) {
        MsgBox(TextFileReader::PastedTooManyLinesText, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation);
        return;
    }
    rtbtext->setText(text);
}

void frmAddEdit::cmdClear_Click()
{
    rtbtext->setText(QString());
}

void frmAddEdit::cmdClose_Click()
{
    Unload();
}

// ---- The library tree and the combo boxes ----

void frmAddEdit::FillLibraryTree()
{
    if (!m_services.library)
        return;
    // Main scenes and lessons are switched off and myText is the only source set, so the tree
    // offers just the learner's own entries, the ones this window can change.
    LibraryTree::Options options;
    options.mainScenes = false;
    options.lessons = false;
    options.ownRoot = false;
    options.highlightGroups = false;
    options.ownBigSceneBlank = false;
    options.firstLeafNumber = 0;
    LibraryTree::Sources sources;
    sources.myText = m_services.library;
    LibraryTree::build(*TreeViewText, sources, LibraryTree::defaultImages(), options);
    // Set after build, so top-level nodes show their expand arrows whatever build has chosen.
    TreeViewText->setRootIsDecorated(true);
}

void frmAddEdit::FillLibraryCombos()
{
    // Clearing an editable combo box also clears its edit text, so the prompts are set at once;
    // they are all that remains when there is no library. cmbSmallScene stays without items until
    // a big scene is chosen.
    cmbBigScene->clear();
    cmbSmallScene->clear();
    cmbBookType->clear();
    cmbBigScene->setEditText(BigScenePrompt);
    cmbSmallScene->setEditText(SmallScenePrompt);
    cmbBookType->setEditText(BookTypePrompt);
    if (!m_library)
        return;
    cmbBigScene->addItems(m_library->bigScenes());
    cmbBookType->addItems(m_library->bookTypes());
    // Adding items must not replace the prompts.
    cmbBigScene->setEditText(BigScenePrompt);
    cmbBookType->setEditText(BookTypePrompt);
}

void frmAddEdit::cmbBigScene_Click(int index)
{
    if (!m_library || index < 0)
        return;
    // Reads the small scenes of the chosen big scene only. The list is empty when the items are
    // added, so Qt makes the first one current and the box shows it; with no small scenes it shows
    // a prompt instead.
    const QStringList smallScenes = m_library->smallScenes(cmbBigScene->itemText(index));
    cmbSmallScene->clear();
    if (smallScenes.isEmpty()) {
        cmbSmallScene->setEditText(NoSmallScenePrompt);
        return;
    }
    cmbSmallScene->addItems(smallScenes);
}

void frmAddEdit::TreeViewText_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // A node with children is a group: a click only opens or closes it and leaves the box alone.
    // For a group below another node DialogueShown is updated too, because cmdDelete_Click uses it
    // to choose between deleting a line and deleting from the article side.
    if (node->childCount() > 0) {
        if (node->parent())
            DialogueShown = LibraryTree::kind(node->parent()) == LibraryTree::Kind::Dialogues;
        node->setExpanded(!node->isExpanded());
        return;
    }
    showLeaf(node);
}

void frmAddEdit::showLeaf(QTreeWidgetItem *node)
{
    rtbtext->setText(WaitText);
    fraBtnText->setTitle(LibraryTree::fullPath(node));
    // Lives until the function returns, so it covers clearing the box as well as filling it with
    // the new entry.
    RichTextBox::UpdateLock lock(*rtbtext);
    rtbtext->setText(QString());
    // Red marks of an earlier import do not carry over.
    rtbtext->setTextColor(Qt::black);
    // Comes before the switch, so an entry that turns out to be empty or missing leaves m_shown at
    // Nothing. showDialogue and showArticle set it only after they have filled the box.
    clearShown();
    switch (LibraryTree::kind(node)) {
    case LibraryTree::Kind::OwnSmallScene:
        showDialogue(LibraryTree::name(node->parent()), LibraryTree::name(node));
        break;
    case LibraryTree::Kind::Article:
        showArticle(LibraryTree::name(node->parent()), LibraryTree::name(node));
        break;
    case LibraryTree::Kind::OwnBigScene:
        // A group without entries shows nothing; it still tells which side of the tree was clicked.
        DialogueShown = true;
        break;
    case LibraryTree::Kind::ArticleType:
        DialogueShown = false;
        break;
    default:
        break;
    }
}

void frmAddEdit::showDialogue(const QString &bigScene, const QString &smallScene)
{
    // These three are set even if no line is found. That does no harm, because saving and deleting
    // look at ShownGroup and ShownItem only when m_shown says that an entry is on show.
    DialogueShown = true;
    ShownGroup = bigScene;
    ShownItem = smallScene;
    // The text can't be typed over, but a click still places the caret, and rtbtext_Click needs
    // that to find the line.
    rtbtext->setReadOnlyWithCaret(true);
    if (!m_library)
        return;
    // The box gets its text from this same list, so line n of the box belongs to m_lines[n].
    // currentLine depends on that match, so neither may be changed without the other.
    m_lines = m_library->dialogueLines(bigScene, smallScene);
    if (m_lines.isEmpty())
        return;
    rtbtext->setText(OwnLibrary::boxText(m_lines));
    m_shown = Shown::Dialogue;
    cmbBigScene->setEditText(bigScene);
    cmbSmallScene->setEditText(smallScene);
    // Everything is off until a line is picked; rtbtext_Click then enables editing and deleting.
    // Clearing, importing and pasting stay off, since they would break the match between the box
    // and m_lines.
    for (QPushButton *b : { cmdClear, cmdOpen, cmdSaveClose, cmdPaste, cmdEditCurrent, cmdDelete })
        b->setEnabled(false);
}

void frmAddEdit::showArticle(const QString &bookType, const QString &topic)
{
    DialogueShown = false;
    ShownGroup = bookType;
    ShownItem = topic;
    rtbtext->setReadOnlyWithCaret(false);
    // No value means that there is no library or no such article; the box then stays empty and
    // m_shown stays Nothing. An article that exists with an empty text still counts as shown.
    const std::optional<QString> text = m_library ? m_library->articleText(bookType, topic) : std::nullopt;
    if (!text)
        return;
    rtbtext->setText(*text);
    m_shown = Shown::Article;
    cmbBookType->setEditText(bookType);
    txtTopic->setText(topic);
    for (QPushButton *b : { cmdClear, cmdOpen, cmdSaveClose, cmdPaste, cmdDelete })
        b->setEnabled(true);
    cmdEditCurrent->setEnabled(false);
}

void frmAddEdit::rtbtext_Click()
{
    const QString text = rtbtext->text();
    if (m_shown != Shown::Dialogue || text.trimmed().isEmpty())
        return;
    cmdEditCurrent->setEnabled(true);
    cmdDelete->setEnabled(true);
    // Turns the caret's offset into the whole line around it, so a click anywhere in a sentence
    // selects all of it, including its translation.
    const DialogueLines::Span line = DialogueLines::lineAt(text, rtbtext->caretPosition());
    rtbtext->select(line.start, line.length);
    // Stored counting from 1, so that 0 can mean no line: a line at offset 0 is kept as 1, one at
    // offset 12 as 13. It is remembered because the caret may move later, and readers subtract 1
    // again.
    CurrentLineStart = line.start + 1;
}

// ---- Saving a new entry ----

void frmAddEdit::cmdSaveNew_Click()
{
    // Blank text is ignored without a message. The library check here also covers saveArticle and
    // saveDialogue, which use m_library without testing it.
    if (!m_library || rtbtext->text().trimmed().isEmpty())
        return;
    if (optDocument->isChecked())
        saveArticle();
    else
        saveDialogue();
}

void frmAddEdit::saveArticle()
{
    const QString title = Runtime::trimBlanks(txtTopic->text());
    const QString type = Runtime::trimBlanks(cmbBookType->currentText());
    if (showsProblem(ImportChecks::articleLengthProblem(title, type)))
        return;
    // Articles are stored with two blanks for each ideographic space; the box shows what is stored.
    const QString text = ImportChecks::articleText(rtbtext->text());
    if (text != rtbtext->text())
        rtbtext->setText(text);
    if (showsProblem(ImportChecks::articleEmptyProblem(title, type)))
        return;
    // Updates and deletes find an article by type and title and act on all that match. A second
    // article with the same pair would later be overwritten or deleted together with the first.
    if (m_library->hasArticle(type, title)) {
        inform(QStringLiteral("已有相同标题的文档，请更换标题"));
        return;
    }
    // The question comes only for a type the library doesn't have. Declining it writes nothing and
    // puts the combo boxes back to their prompts, while the box and the title keep their text.
    if (!m_library->hasBookType(type) && !ask(QStringLiteral("新增类型-'") + type + QStringLiteral("'?"))) {
        FillLibraryCombos();
        return;
    }
    QString error;
    // A failure returns before the lists are refilled, so the text and the names stay in place for
    // another attempt.
    if (!OwnLibraryWriter(*m_services.library).addArticle(type, title, text, &error)) {
        reportFailure(QStringLiteral("保存"), error);
        return;
    }
    inform(QStringLiteral("已保存"));
    // Lists the new type if there is one, and puts the prompts back so that the next entry starts
    // without a chosen type.
    FillLibraryCombos();
    rebuildTree();
}

void frmAddEdit::saveDialogue()
{
    const QString big = Runtime::trimBlanks(cmbBigScene->currentText());
    const QString small = Runtime::trimBlanks(cmbSmallScene->currentText());
    if (showsProblem(ImportChecks::sceneNamesProblem(big, small)))
        return;
    AddDialogueText(big, small);
}

// Works in stages: split the text into lines, check that they form pairs, ask about a new scene,
// then write. Nothing is written before all stages have passed, so a bad line late in the text
// can't leave half a dialogue behind.
void frmAddEdit::AddDialogueText(const QString &bigScene, const QString &smallScene)
{
    // Red marks of an earlier attempt go.
    rtbtext->setRangeColor(0, rtbtext->textLength(), Qt::black);
    const std::optional<QList<ImportChecks::Line>> lines = SplitTextLines();
    if (!lines)
        return;
    const ImportChecks::Pairs checked = ImportChecks::checkPairs(*lines);
    // The attempt ends at the reported problem, which is marked in the box. The learner corrects
    // it and saves again, and the whole text is then checked from the start.
    if (checked.problem) {
        MarkErrorLine(checked.problem->start, checked.problem->length, checked.problem->message);
        return;
    }
    // Whether a scene is new is asked of the library, so a cancelled question leaves no trace behind.
    const bool newScene = !m_library->hasBigScene(bigScene) || !m_library->hasSmallScene(bigScene, smallScene);
    // An existing small scene gets the pairs appended without a question. A known big scene with
    // an unknown small scene still counts as new and is asked about.
    if (newScene
        && !ask(QStringLiteral("添加到新的大情景和小情景中？\r\n大情景：") + cmbBigScene->currentText()
            + QStringLiteral("\r\n小情景：") + cmbSmallScene->currentText() + LineBreak))
        return;
    QString error;
    if (!OwnLibraryWriter(*m_services.library).addDialogue(bigScene, smallScene, checked.pairs, &error)) {
        reportFailure(QStringLiteral("保存"), error);
        return;
    }
    // The names join the lists once their rows are written; the boxes keep what they show.
    for (auto [box, name] : { std::pair { cmbBigScene, bigScene }, std::pair { cmbSmallScene, smallScene } }) {
        // MatchFixedString alone ignores case, so the second flag is needed to treat names such as
        // "Park" and "park" as two entries. A negative result means that the name is not listed
        // yet.
        if (box->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
            // Adding the first item to an empty combo box makes it current and replaces the edit
            // text, so the text is saved and put back.
            const QString shown = box->currentText();
            box->addItem(name);
            box->setEditText(shown);
        }
    }
    inform(QStringLiteral("新情景对话内容已经添加完成"));
    rebuildTree();
}

std::optional<QList<ImportChecks::Line>> frmAddEdit::SplitTextLines()
{
    // Splitting may change the text. The box then takes the changed version, so the positions that
    // checkPairs later reports for an error are also positions in the box.
    const ImportChecks::Split split = ImportChecks::splitTextLines(rtbtext->text());
    if (split.text != rtbtext->text())
        rtbtext->setText(split.text);
    if (split.problem) {
        inform(*split.problem);
        return std::nullopt;
    }
    return split.lines;
}

void frmAddEdit::MarkErrorLine(qsizetype start, qsizetype length, const QString &message)
{
    // Callers must pass a range that holds text. For a negative start or a length of 0 it returns
    // early, and the message isn't shown either.
    if (start < 0 || length <= 0)
        return;
    // The red stays until the next save attempt paints the text black or other text replaces it.
    rtbtext->setRangeColor(start, length, QColor(255, 0, 0));
    rtbtext->select(start, length);
    inform(message);
}

// ---- Editing a shown dialogue's line ----

const OwnLibrary::Line *frmAddEdit::currentLine() const
{
    // Null means that no dialogue is shown or no line is picked, and callers must test for it. The
    // result points into m_lines and is invalid once refillDialogue or clearShown changes that
    // list.
    if (m_shown != Shown::Dialogue || CurrentLineStart < 1)
        return nullptr;
    // Counts which line the remembered start falls in and uses that as the index. With 3 rows the
    // valid numbers are 0 to 2, so a position on an empty line after the last row gives 3 and
    // therefore null.
    const qsizetype number = DialogueLines::lineNumberAt(rtbtext->text(), CurrentLineStart - 1);
    return number < m_lines.size() ? &m_lines.at(number) : nullptr;
}

void frmAddEdit::mnuEditCurrent_Click()
{
    cmdEditCurrent_Click();
}

void frmAddEdit::cmdEditCurrent_Click()
{
    // The popup menu also calls this, whatever the state of the button, so the line has to be
    // checked here.
    const OwnLibrary::Line *line = currentLine();
    if (!line)
        return;
    // Brings the sentence editor to the front and switches off everything that could change the
    // shown dialogue or the layout meanwhile. browse undoes all of it, so each way out of the
    // editor has to go through there.
    fraEditSentence->raise();
    fraBtnText->setEnabled(false);
    TreeViewText->setEnabled(false);
    mnuOperation->setEnabled(false);
    // The row's own halves: the same as the shown line taken apart at its first double-byte character, also for
    // a row whose English holds one.
    m_editedRow = line->rowId;
    txtEnglish->setText(line->english);
    txtChinese->setText(line->chinese);
    txtEnglish->setFocus();
}

void frmAddEdit::cmdEdit_Click()
{
    // A double-byte character marks where the Chinese half of a shown line begins. In "say 你 now"
    // the split would come after "say ", and the rest would count as Chinese.
    if (ImportChecks::holdsDoubleByte(txtEnglish->text())) {
        inform(QStringLiteral("英文句子中不能含有中文"));
        return;
    }
    QString error;
    if (!OwnLibraryWriter(*m_services.library)
             .updateSentence(m_editedRow, txtEnglish->text(), txtChinese->text(), &error)) {
        // The editor stays open with the learner's texts, to try again or cancel.
        reportFailure(QStringLiteral("修改"), error);
        return;
    }
    browse();
    // The row is read back from the library. CurrentLineStart is still right afterwards, because
    // only the picked line has changed and the lines before it keep their lengths.
    refillDialogue();
    selectCurrentLine();
}

void frmAddEdit::cmdCancel_Click()
{
    // Nothing was written, so the box needs no refill; the line that was being edited is just
    // selected again.
    browse();
    selectCurrentLine();
}

void frmAddEdit::browse()
{
    fraBtnText->setEnabled(true);
    TreeViewText->setEnabled(true);
    mnuOperation->setEnabled(true);
    fraBtnText->raise();
}

// Replaces m_lines and the box's text together to keep them in step. m_shown and CurrentLineStart
// are left alone, so callers decide which line is picked afterwards.
void frmAddEdit::refillDialogue()
{
    m_lines = m_library ? m_library->dialogueLines(ShownGroup, ShownItem) : QList<OwnLibrary::Line>();
    rtbtext->setText(OwnLibrary::boxText(m_lines));
}

void frmAddEdit::selectCurrentLine()
{
    rtbtext->setFocus();
    // The focus goes to the box in any case, but a line is selected only if one is remembered and
    // there is text. The 1 is taken off because lineAt counts offsets from 0.
    if (CurrentLineStart < 1 || rtbtext->text().isEmpty())
        return;
    const DialogueLines::Span line = DialogueLines::lineAt(rtbtext->text(), CurrentLineStart - 1);
    rtbtext->select(line.start, line.length);
}

// An entry that is gone leaves the box, and the heading that named it, empty.
void frmAddEdit::forgetShown()
{
    rtbtext->setText(QString());
    fraBtnText->setTitle(QString());
    clearShown();
}

void frmAddEdit::clearShown()
{
    // The box's text, ShownGroup, ShownItem and DialogueShown are left as they are. With m_shown
    // at Nothing the two names count for nothing, so code that uses them must test m_shown first.
    m_shown = Shown::Nothing;
    m_lines.clear();
    CurrentLineStart = 0;
    cmdEditCurrent->setEnabled(false);
}

// ---- Storing an article ----

void frmAddEdit::cmdSaveClose_Click()
{
    if (m_shown != Shown::Article || !m_library || rtbtext->text().trimmed().isEmpty())
        return;
    // The shown article is the one written, whatever the name boxes hold meanwhile.
    if (!ask(QStringLiteral("保存到 '") + ShownGroup + QStringLiteral("\\") + ShownItem + QStringLiteral("'")))
        return;
    // Gets the same replacement of ideographic spaces as a new article. One final line break is
    // cut from this copy afterwards: "Hello\r\n" is stored as "Hello", and "Hello\r\n\r\n" keeps
    // one break. The box itself keeps its ending.
    QString text = ImportChecks::articleText(rtbtext->text());
    if (text != rtbtext->text())
        rtbtext->setText(text);
    // The box shows the article followed by a line break that is no part of it.
    if (text.endsWith(LineBreak))
        text.chop(LineBreak.size());
    QString error;
    // Type and title stay the same, so neither the tree nor the shown state needs an update after
    // success.
    if (!OwnLibraryWriter(*m_services.library).updateArticle(ShownGroup, ShownItem, text, &error))
        reportFailure(QStringLiteral("保存"), error);
}

// ---- Deleting ----

void frmAddEdit::mnuDeleteCurrent_Click()
{
    cmdDelete_Click();
}

void frmAddEdit::cmdDelete_Click()
{
    if (!m_library)
        return;
    // On the dialogue side this deletes just the picked line, never a scene. On the article side
    // it deletes a whole type if a type is the current node, and otherwise the article on show.
    if (DialogueShown) {
        deleteLine();
        return;
    }
    QTreeWidgetItem *node = TreeViewText->currentItem();
    if (!node || !node->parent())
        return;
    if (LibraryTree::kind(node) == LibraryTree::Kind::ArticleType)
        deleteBookType(node);
    else if (m_shown == Shown::Article)
        deleteArticle(ShownGroup, ShownItem);
}

void frmAddEdit::mnuDeleteNode_Click()
{
    // A right press on the tree has made the node under the mouse current, so this can be another
    // entry than the one in the box.
    QTreeWidgetItem *node = TreeViewText->currentItem();
    if (!node || !m_library)
        return;
    // What is deleted follows from the selected node itself.
    switch (LibraryTree::kind(node)) {
    case LibraryTree::Kind::OwnBigScene:
    case LibraryTree::Kind::OwnSmallScene:
        deleteScene(node);
        break;
    case LibraryTree::Kind::ArticleType:
        deleteBookType(node);
        break;
    case LibraryTree::Kind::Article:
        deleteArticle(LibraryTree::name(node->parent()), LibraryTree::name(node));
        break;
    // Any other node, such as a heading above the groups, can't be deleted here.
    default:
        break;
    }
}

void frmAddEdit::deleteLine()
{
    const OwnLibrary::Line *line = currentLine();
    if (!line)
        return;
    browse();
    QString error;
    // No value means that the delete failed, while Nothing means that it worked and the scene
    // still has sentences; the two must not be mixed up. line still points into m_lines at this
    // moment, since the list is changed only afterwards.
    const std::optional<OwnLibraryWriter::Emptied> emptied =
        OwnLibraryWriter(*m_services.library).deleteSentence(line->rowId, ShownGroup, ShownItem, &error);
    if (!emptied) {
        reportFailure(QStringLiteral("删除"), error);
        return;
    }
    if (*emptied != OwnLibraryWriter::Emptied::Nothing) {
        // The small scene went with its last line.
        rebuildTree();
        forgetShown();
        return;
    }
    refillDialogue();
    // The line that followed the deleted one now starts where it started; after the last line, the new last
    // line is selected.
    const QString text = rtbtext->text();
    // Suppose lines start at 0, 15 and 30 and the third is deleted. CurrentLineStart is 31 and at
    // most 30 characters remain, so the test holds; the last line now has index 1 and starts at
    // 15, which gives 16.
    if (CurrentLineStart - 1 >= text.size())
        CurrentLineStart = DialogueLines::lineSpan(text, m_lines.size() - 1).start + 1;
    selectCurrentLine();
}

// Takes names and not a node, so both the delete button and the tree's popup can use it. The
// button passes ShownGroup and ShownItem themselves by reference, so those must not be changed
// before the last use of the parameters.
void frmAddEdit::deleteArticle(const QString &bookType, const QString &topic)
{
    if (!ask(QStringLiteral("确认删除文档-'") + Runtime::trimBlanks(topic) + QStringLiteral("'？")))
        return;
    QString error;
    if (!OwnLibraryWriter(*m_services.library).deleteArticle(bookType, topic, &error)) {
        reportFailure(QStringLiteral("删除"), error);
        return;
    }
    // Deleting an article from the tree while another one is open leaves the box alone; only the
    // article on show is cleared from it.
    if (m_shown == Shown::Article && ShownGroup == bookType && ShownItem == topic) {
        forgetShown();
    }
    // The type disappears with its last article, so more than one node may have to go. Building
    // the tree again covers both cases.
    rebuildTree();
}

void frmAddEdit::deleteBookType(QTreeWidgetItem *node)
{
    // The name is what the library is asked to delete, while the node's visible text is used only
    // for the question. It is copied now because rebuildTree destroys the node.
    const QString type = LibraryTree::name(node);
    if (!ask(QStringLiteral("确认删除类型-'") + node->text(0) + QStringLiteral("'？")))
        return;
    QString error;
    if (!OwnLibraryWriter(*m_services.library).deleteBookType(type, &error)) {
        reportFailure(QStringLiteral("删除"), error);
        return;
    }
    if (m_shown == Shown::Article && ShownGroup == type) {
        forgetShown();
    }
    rebuildTree();
}

void frmAddEdit::deleteScene(QTreeWidgetItem *node)
{
    const bool big = LibraryTree::kind(node) == LibraryTree::Kind::OwnBigScene;
    const QString question = (big ? QStringLiteral("确认删除大情景-'") : QStringLiteral("确认删除小情景-'"))
        + node->text(0) + QStringLiteral("'?");
    if (!ask(question, SceneQuestionTitle))
        return;
    // For a small scene the group is the node above it. Both names are needed then, because a
    // small scene is identified only within its big scene.
    const QString bigScene = big ? LibraryTree::name(node) : LibraryTree::name(node->parent());
    QString error;
    OwnLibraryWriter writer(*m_services.library);
    // Reduces both results to plain success. Whether the big scene went too needs no handling of
    // its own, since the tree is read again below.
    const bool done = big ? writer.deleteBigScene(bigScene, &error)
                          : writer.deleteSmallScene(bigScene, LibraryTree::name(node), &error).has_value();
    if (!done) {
        reportFailure(QStringLiteral("删除"), error);
        return;
    }
    // Lines of a scene that is gone are no longer shown.
    if (m_shown == Shown::Dialogue && ShownGroup == bigScene && (big || ShownItem == LibraryTree::name(node))) {
        forgetShown();
    }
    // Must come last: clearing the tree deletes node, which is still used in the comparison above.
    rebuildTree();
}

// Clearing deletes the items, so a node pointer taken before this call is invalid after it. The
// open groups and the current node are lost as well.
void frmAddEdit::rebuildTree()
{
    TreeViewText->clear();
    FillLibraryTree();
}

// The text tells the learner that the library is unchanged. That holds because each writer call is
// a single transaction, so use this only for a failed writer call. what names the action that
// failed.
void frmAddEdit::reportFailure(const QString &what, const QString &error)
{
    MsgBox(what + QStringLiteral("没有完成，自定义情景库没有改变。\n") + error,
        MsgBoxStyle::OkOnly | MsgBoxStyle::Critical);
}

void frmAddEdit::inform(const QString &message)
{
    MsgBox(message, MsgBoxStyle::OkOnly | MsgBoxStyle::Information);
}

// Returns true when there was a problem and it has been shown, so a caller can test and stop in
// one condition.
bool frmAddEdit::showsProblem(const std::optional<QString> &problem)
{
    if (problem)
        inform(*problem);
    return problem.has_value();
}

// Anything but OK counts as no, so dismissing the question leaves the library as it was.
bool frmAddEdit::ask(const QString &question, const QString &title)
{
    return MsgBox(question, MsgBoxStyle::OkCancel | MsgBoxStyle::Information, title) == MsgBoxResult::Ok;
}
