#include "editor/frmAddEdit.h"

#include "editor/DialogueLines.h"
#include "editor/OwnLibrary.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/Clipboard.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/QtFileChooser.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/TextFileReader.h"
#include "platform/characters/Character.h"
#include "startup/ModPublic.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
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
const QString TtsSection = QStringLiteral("TTS");
const std::array<std::pair<QString, QString>, 2> CharacterPlaceKeys { {
    { QStringLiteral("Character1x"), QStringLiteral("Character1y") },
    { QStringLiteral("Character2x"), QStringLiteral("Character2y") },
} };

// Where the floating window waits while the editor is open (twips) and where the characters stand (pixels).
constexpr double ParkedWindowTop = -1100;
constexpr int ParkedCharacterLeft = -300;
constexpr int EnglishLanguage = 1033;

// Title, borders and menu bar: what the window's Height holds beyond its client area (twips).
constexpr int NonClientHeight = 555;
constexpr int TextBoxLeft = 1680;
constexpr int FrameHeight = 5775;

const QString WaitText = QStringLiteral("请稍等。。。。");
const QString BigScenePrompt = QStringLiteral("请输入或选择大情景");
const QString SmallScenePrompt = QStringLiteral("请输入或选择小情景");
const QString NoSmallScenePrompt = QStringLiteral("请输入小情景");
const QString BookTypePrompt = QStringLiteral("请输入或选择文档类型");

// The stored name of a tree node (an article type's text carries a blank that is no part of the name).
constexpr int NameRole = Qt::UserRole + 16;

void placeTwips(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

int widthTwips(const QWidget *widget)
{
    return static_cast<int>(Runtime::pixelsToTwipsX(widget->width()) + 0.5);
}

std::optional<EditorServices> &menuServicesOverride()
{
    static std::optional<EditorServices> services;
    return services;
}

QString nodeName(const QTreeWidgetItem *node)
{
    return node->data(0, NameRole).toString();
}

} // namespace

const QString frmAddEdit::DialogueHint =
    QStringLiteral("保存为'情景对话'，格式是一句英文一句中文。英文在前，中文在后。");
const QString frmAddEdit::ArticleHint =
    QStringLiteral("保存为'普通文档'，格式是一段英文之后紧跟中文翻译。英文和中文之间不要分段");

EditorServices EditorServices::ofMainWindow(frmMarvolen &main)
{
    static QtFileChooser files;
    static QtClipboard clipboard;
    EditorServices services;
    services.holder = &main.holds();
    services.library = &main.cnMyText();
    services.files = &files;
    services.clipboard = &clipboard;
    QPointer<frmMarvolen> window(&main);
    services.characters = [window]() -> std::array<Character *, 2> {
        if (!window)
            return { nullptr, nullptr };
        return { window->Character1.data(), window->Character2.data() };
    };
    return services;
}

frmAddEdit::frmAddEdit(EditorServices services, QWidget *parent)
    : Form(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmAddEdit"));
    if (m_services.library)
        m_library = std::make_unique<OwnLibrary>(*m_services.library);
    buildMenus();
    buildControls();
    buildEntryFrame();
    connectHandlers();
    setWindowTitle(QStringLiteral("新增自定义情景库"));
    setFixedWidth(twipsToPixelsX(DesignWidth));
    setHeightTwips(AddHeight);
}

frmAddEdit::~frmAddEdit() = default;

frmAddEdit &frmAddEdit::open(const EditorServices &services)
{
    QPointer<frmAddEdit> &instance = FormRegistry::slot<frmAddEdit>();
    if (!instance || instance->isUnloaded()) {
        instance = new frmAddEdit(services);
        instance->load();
    }
    return *instance;
}

void frmAddEdit::setMenuServicesOverride(std::optional<EditorServices> services)
{
    menuServicesOverride() = std::move(services);
}

void frmAddEdit::openFromMenu(Layout layout)
{
    const EditorServices services =
        menuServicesOverride() ? *menuServicesOverride() : EditorServices::ofMainWindow(form<frmMarvolen>());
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
    TreeViewText->setExpandsOnDoubleClick(false);
    // Long names scroll sideways instead of being cut short.
    TreeViewText->setTextElideMode(Qt::ElideNone);
    TreeViewText->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TreeViewText->header()->setStretchLastSection(false);
    placeTwips(TreeViewText, 0, 105, 2175, 5655);

    fraEditSentence = new QFrame(client);
    placeTwips(fraEditSentence, 4080, 1920, 5175, 2775);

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
    cmdEditCurrent->setEnabled(false);

    // The layout option pair, below the client area: never on screen.
    Frame2 = new QFrame(client);
    placeTwips(Frame2, 8640, 6840, 3615, 495);
    optAddNew = new QRadioButton(QStringLiteral("新增情景库"), Frame2);
    optEdit = new QRadioButton(QStringLiteral("编辑情景库"), Frame2);
    placeTwips(optAddNew, 120, 120, 1600, 255);
    placeTwips(optEdit, 1800, 120, 1600, 255);
    optAddNew->setChecked(true);
    Frame2->hide();
}

void frmAddEdit::buildEntryFrame()
{
    Frame1 = new QGroupBox(QStringLiteral("选择或者输入新增类型"), client);
    placeTwips(Frame1, 120, 5880, 9855, 735);
    optDialogue = new QRadioButton(Frame1);
    placeTwips(optDialogue, 120, 320, 255, 255);
    lblDialogue = new QLabel(QStringLiteral("情景对话"), Frame1);
    placeTwips(lblDialogue, 440, 315, 880, 255);
    optDocument = new QRadioButton(Frame1);
    placeTwips(optDocument, 1320, 315, 255, 255);
    lblDocument = new QLabel(QStringLiteral("普通文档"), Frame1);
    placeTwips(lblDocument, 1580, 315, 880, 255);
    optDialogue->setChecked(true);
    for (QLabel *label : { lblDialogue, lblDocument }) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    const auto combo = [](QWidget *parent, const QString &prompt) {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setEditText(prompt);
        return box;
    };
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
    connect(cmbBigScene, &QComboBox::activated, this, &frmAddEdit::cmbBigScene_Click);
    connect(TreeViewText, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        TreeViewText_NodeClick(node);
    });
    // Clicks on the box and right clicks on the tree are seen before the controls handle them.
    rtbtext->viewport()->installEventFilter(this);
    rtbtext->setContextMenuPolicy(Qt::PreventContextMenu);
    TreeViewText->viewport()->installEventFilter(this);
}

bool frmAddEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == lblDialogue || watched == lblDocument)) {
        if (watched == lblDialogue)
            lblDialogue_Click();
        else
            lblDocument_Click();
        return true;
    }
    const bool box = watched == rtbtext->viewport();
    const bool tree = watched == TreeViewText->viewport();
    if ((box || tree) && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // The popup opens where the mouse is; the node under it is not selected.
            (box ? mnuEdit : mnuEditTreeView)->popup(mouse->globalPosition().toPoint());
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
    const int clientHeight = twipsToPixelsY(twips - NonClientHeight);
    menuBar->setGeometry(0, 0, twipsToPixelsX(DesignWidth), bar);
    client->setGeometry(0, bar, twipsToPixelsX(DesignWidth), clientHeight);
    setFixedHeight(bar + clientHeight);
    // The entry frame is out of sight in the short window.
    Frame1->setVisible(Frame1->geometry().bottom() < clientHeight);
}

void frmAddEdit::placeTextBox(Layout layout, int extraShrink)
{
    const int top = layout == Layout::Add ? 480 : 240;
    placeTwips(rtbtext, TextBoxLeft, top, widthTwips(rtbtext), FrameHeight - top - extraShrink);
}

void frmAddEdit::applyLayout()
{
    const bool add = optAddNew->isChecked();
    setWindowTitle(add ? QStringLiteral("新增自定义情景库") : QStringLiteral("修改自定义情景库"));
    const int left = add ? 0 : 2280;
    const int width = DesignWidth - left - 100;
    placeTwips(fraBtnText, left, 0, width, FrameHeight);
    const QRect box = rtbtext->geometry();
    rtbtext->setGeometry(box.x(), box.y(), twipsToPixelsX(width - TextBoxLeft), box.height());
    // The box covers the hint in the edit layout.
    rtbtext->raise();
    fraButtons->raise();
    cmdSaveNew->setEnabled(add);
    cmdSaveClose->setEnabled(!add);
    cmdDelete->setEnabled(!add);
    cmdEditCurrent->setEnabled(false);
}

void frmAddEdit::showAddLayout()
{
    show();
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

void frmAddEdit::mnuNew_Click()
{
    FillLibraryCombos();
    fraBtnText->setTitle(QString());
    rtbtext->setText(QString());
    m_shown = Shown::Nothing;
    placeTextBox(Layout::Add, 50);
    setHeightTwips(AddHeight);
    fraBtnText->raise();
    optAddNew->setChecked(true);
    applyLayout();
    cmdSaveNew->setEnabled(true);
    cmdOpen->setEnabled(true);
    rtbtext->setReadOnlyWithCaret(false);
}

void frmAddEdit::mnuEditMyMdb_Click()
{
    TreeViewText->clear();
    FillLibraryCombos();
    FillLibraryTree();
    placeTextBox(Layout::Edit);
    setHeightTwips(EditHeight);
    rtbtext->setText(QString());
    m_shown = Shown::Nothing;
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
    Label7->setGeometry(hint.x(), hint.y(), rtbtext->width() - twipsToPixelsX(300), hint.height());
}

void frmAddEdit::lblDialogue_Click()
{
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
    for (size_t i = 0; i < characters.size(); ++i) {
        if (!characters[i])
            continue;
        ModPublic::WriteIni(TtsSection, CharacterPlaceKeys[i].first, QString::number(characters[i]->Left()));
        ModPublic::WriteIni(TtsSection, CharacterPlaceKeys[i].second, QString::number(characters[i]->Top()));
    }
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
    rtbtext->setText(m_services.clipboard ? m_services.clipboard->text() : QString());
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
    LibraryTree::Options options;
    options.mainScenes = false;
    options.lessons = false;
    options.ownRoot = false;
    options.highlightGroups = false;
    options.ownBigSceneBlank = false;
    options.firstLeafNumber = 0;
    options.nodeAdded = [](const LibraryTree::Node &node) {
        node.item->setData(0, NameRole, node.name);
    };
    LibraryTree::Sources sources;
    sources.myText = m_services.library;
    LibraryTree::build(*TreeViewText, sources, LibraryTree::defaultImages(), options);
    TreeViewText->setRootIsDecorated(true);
}

void frmAddEdit::FillLibraryCombos()
{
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
    RichTextBox::UpdateLock lock(*rtbtext);
    rtbtext->setText(QString());
    // Red marks of an earlier import do not carry over.
    rtbtext->setTextColor(Qt::black);
    m_shown = Shown::Nothing;
    switch (LibraryTree::kind(node)) {
    case LibraryTree::Kind::OwnSmallScene:
        showDialogue(nodeName(node->parent()), nodeName(node));
        break;
    case LibraryTree::Kind::Article:
        showArticle(nodeName(node->parent()), nodeName(node));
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
    DialogueShown = true;
    ShownGroup = bigScene;
    ShownItem = smallScene;
    rtbtext->setReadOnlyWithCaret(true);
    const std::optional<QString> text = m_library ? m_library->dialogueText(bigScene, smallScene) : std::nullopt;
    if (!text)
        return;
    rtbtext->setText(*text);
    m_shown = Shown::Dialogue;
    cmbBigScene->setEditText(bigScene);
    cmbSmallScene->setEditText(smallScene);
    for (QPushButton *b : { cmdClear, cmdOpen, cmdSaveClose, cmdPaste, cmdEditCurrent, cmdDelete })
        b->setEnabled(false);
}

void frmAddEdit::showArticle(const QString &bookType, const QString &topic)
{
    DialogueShown = false;
    ShownGroup = bookType;
    ShownItem = topic;
    rtbtext->setReadOnlyWithCaret(false);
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
    const DialogueLines::Span line = DialogueLines::lineAt(text, rtbtext->caretPosition());
    rtbtext->select(line.start, line.length);
    CurrentLineStart = line.start + 1;
}
