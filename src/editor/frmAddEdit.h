#pragma once

#include "editor/ImportChecks.h"
#include "editor/OwnLibrary.h"
#include "mainwindow/FloatingWindowHold.h"
#include "platform/Form.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Character;
class Clipboard;
class Connection;
class FileChooser;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QAction;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class RichTextBox;

// What the editor uses of the rest of the program, handed in when it is created.
struct EditorServices
{
    FloatingWindowHolder *holder = nullptr; // the floating window, paused while the editor is open
    Connection *library = nullptr; // the learner's own library
    FileChooser *files = nullptr;
    Clipboard *clipboard = nullptr;
    // The two cartoon characters (either may be missing).
    std::function<std::array<Character *, 2>()> characters;
};

// The editor of the learner's own library: a modeless window with an add layout (a wide text box and the entry
// frame for a new entry's kind and names) and an edit layout (the library as a tree beside the box). While it is
// loaded the floating window is parked above the screen with its cycle stopped and the characters stand off
// screen; all of it comes back as it was when the window unloads.
class frmAddEdit : public Form
{
    Q_OBJECT

public:
    enum class Layout
    {
        Add,
        Edit
    };

    explicit frmAddEdit(EditorServices services, QWidget *parent = nullptr);
    ~frmAddEdit() override;

    // The window, created and loaded on first use (and again after it was closed).
    static frmAddEdit &open(const EditorServices &services);
    // The command menu's "新增情景库" and "修改情景库": shows the window and applies the layout. The services
    // come from makeServices (the menu's, picked out of the floating window) unless a test set its own.
    static void openFromMenu(Layout layout, const std::function<EditorServices()> &makeServices);
    static void setMenuServicesOverride(std::optional<EditorServices> services);

    // The two preparations of the command menu's ways in.
    void showAddLayout();
    void showEditLayout();

    // The window's Height in twips as the layouts set it: the title and menu bar included.
    int heightTwips() const { return m_heightTwips; }
    static constexpr int AddHeight = 7365;
    static constexpr int EditHeight = 6450;
    static constexpr int DesignWidth = 10605;

    // What the box shows: the last node shown and the line last clicked.
    bool DialogueShown = false;
    // The big scene and small scene of a shown dialogue, or the type and title of a shown article, as stored.
    QString ShownGroup;
    QString ShownItem;
    // 1-based model position where the selected line starts; 0 while no line is selected.
    qsizetype CurrentLineStart = 0;
    // Whether the box shows a dialogue's lines (line clicks select them) or an article.
    enum class Shown
    {
        Nothing,
        Dialogue,
        Article
    };
    Shown shown() const { return m_shown; }

    // The texts of the format hint.
    static const QString DialogueHint;
    static const QString ArticleHint;

public slots:
    void mnuNew_Click();
    void mnuEditMyMdb_Click();
    void optDialogue_Click();
    void optDocument_Click();
    void lblDialogue_Click();
    void lblDocument_Click();
    void cmdOpen_Click();
    void cmdPaste_Click();
    void cmdClear_Click();
    void cmdClose_Click();
    void optEdit_Click();
    void FillLibraryTree();
    void FillLibraryCombos();
    void cmbBigScene_Click(int index);
    void TreeViewText_NodeClick(QTreeWidgetItem *node);
    void rtbtext_Click();
    void cmdSaveNew_Click();
    void cmdEditCurrent_Click();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cmdSaveClose_Click();
    void cmdDelete_Click();
    void mnuDeleteNode_Click();
    void mnuEditCurrent_Click();
    void mnuDeleteCurrent_Click();

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Controls, named as the rest of the editor knows them.
    QMenuBar *menuBar = nullptr;
    QMenu *mnuOperation = nullptr;
    QAction *mnuNew = nullptr;
    QAction *mnuEditMyMdb = nullptr;
    QMenu *mnuEdit = nullptr; // popup over the box
    QAction *mnuEditCurrent = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuDeleteCurrent = nullptr;
    QMenu *mnuEditTreeView = nullptr; // popup over the tree
    QAction *mnuDeleteNode = nullptr;

    QWidget *client = nullptr; // the client area below the menu bar
    QTreeWidget *TreeViewText = nullptr;
    QGroupBox *fraBtnText = nullptr;
    RichTextBox *rtbtext = nullptr;
    QLabel *Label7 = nullptr;
    QFrame *fraButtons = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdOpen = nullptr;
    QPushButton *cmdSaveClose = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdSaveNew = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdPaste = nullptr;
    QPushButton *cmdEditCurrent = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *optDialogue = nullptr;
    QLabel *lblDialogue = nullptr;
    QRadioButton *optDocument = nullptr;
    QLabel *lblDocument = nullptr;
    QFrame *fraDialogue = nullptr;
    QComboBox *cmbBigScene = nullptr;
    QComboBox *cmbSmallScene = nullptr;
    QFrame *fraDocument = nullptr;
    QComboBox *cmbBookType = nullptr;
    QLineEdit *txtTopic = nullptr;
    QFrame *Frame2 = nullptr;
    QRadioButton *optAddNew = nullptr;
    QRadioButton *optEdit = nullptr;
    QGroupBox *fraEditSentence = nullptr; // the sentence editor
    QLineEdit *txtEnglish = nullptr;
    QLineEdit *txtChinese = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdCancel = nullptr;

    void buildControls();
    void buildEntryFrame();
    void buildSentenceEditor();
    void buildMenus();
    void connectHandlers();
    // Sets the window's Height in twips: the client area is what the title and menu bar leave of it.
    void setHeightTwips(int twips);
    // The box's Top and Height for a layout; extraShrink is the add path's 50 twips from the window's menu.
    void placeTextBox(Layout layout, int extraShrink = 0);
    // The block both layouts share, chosen by the layout option.
    void applyLayout();
    void showLeaf(QTreeWidgetItem *node);
    void showDialogue(const QString &bigScene, const QString &smallScene);
    void showArticle(const QString &bookType, const QString &topic);

    // Saving a new entry.
    void saveArticle();
    void saveDialogue();
    void AddDialogueText(const QString &bigScene, const QString &smallScene);
    // Splits the box's text into its lines (the box loses its trailing line breaks); nothing after a refusal.
    std::optional<QList<ImportChecks::Line>> SplitTextLines();
    // Selects a stretch of the box, colours it red and shows the message.
    void MarkErrorLine(qsizetype start, qsizetype length, const QString &message);

    // The shown dialogue's lines and the one selected.
    const OwnLibrary::Line *currentLine() const;
    void refillDialogue();
    void selectCurrentLine();
    // Leaves the sentence editor for the box and its buttons.
    void browse();
    void clearShown();
    void forgetShown();
    void rebuildTree();
    void deleteLine();
    void deleteArticle(const QString &bookType, const QString &topic);
    void deleteBookType(QTreeWidgetItem *node);
    void deleteScene(QTreeWidgetItem *node);
    // Tells the learner that a change was not made, and why.
    void reportFailure(const QString &what, const QString &error);
    void inform(const QString &message);
    // Shows what a check found wrong, if anything; true when it found something.
    bool showsProblem(const std::optional<QString> &problem);
    bool ask(const QString &question, const QString &title = QStringLiteral("Marvolen"));

    EditorServices m_services;
    std::unique_ptr<OwnLibrary> m_library;
    FloatingWindowHold m_hold;
    Shown m_shown = Shown::Nothing;
    // The rows of the shown dialogue, one a box line.
    QList<OwnLibrary::Line> m_lines;
    // The row taken into the sentence editor.
    qint64 m_editedRow = 0;
    int m_heightTwips = AddHeight;
};
