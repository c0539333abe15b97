#pragma once

#include "mainwindow/FloatingWindowHold.h"
#include "platform/Form.h"

#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class CharactersAndVoices;
class Character;
class Clipboard;
class FileChooser;
class PlaybackControl;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class ReaderFields;
class RichTextBox;
class StudySession;
class TextPrinter;
class Timer;
class frmDictionary;
namespace ReaderMaterial {
struct Connections;
}

// What the reader gets from the program when it opens: the learner's study (its libraries and reading choices), the
// floating window's playback and characters, the holds on it and the reading fields kept for the run.
struct ReaderServices
{
    // The libraries the tree, the search and the recorded-voice clips come from, the speed and repeat count used
    // when the reader has none, and the run-time switches (the dictionary window follows "英汉小字典" when the
    // reader closes).
    StudySession *session = nullptr;
    // The reader-open mark and the recorded voice.
    PlaybackControl *playback = nullptr;
    // The two characters that read the lines in turn, and whose turn it is.
    CharactersAndVoices *characters = nullptr;
    FloatingWindowHolder *holds = nullptr;
    // The reading fields that outlive the window; the window's own when not given.
    ReaderFields *fields = nullptr;
    // The screen size in pixels the characters are placed on; empty: the primary screen's.
    QSize screenSize;
    // The file dialog, the clipboard and the printer; the system's when not given.
    FileChooser *files = nullptr;
    Clipboard *clipboard = nullptr;
    TextPrinter *printer = nullptr;
};

// The whole-text reader, "Marvolen——英文整篇朗读": the library tree on the left, the text on the right with its
// English and Chinese views, the reading, search, open, paste and print controls above. While it is loaded it
// takes the floating window over through one hold: the floating window is collapsed, its menu symbol disabled,
// the sentence cycle, the deferred work and auto-hide stopped, and the characters wait in the bottom corners of
// the screen with their balloons on; closing the reader gives all of it back.
class frmReadText : public Form
{
    Q_OBJECT

public:
    // Opens the reader for the learner (the menu's "整篇朗读" and Ctrl+A): loads it with these services when it is
    // not loaded, else only brings it up.
    static frmReadText &open(const ReaderServices &services);
    // The reader while it is loaded, else nullptr.
    static frmReadText *instance();

    explicit frmReadText(const ReaderServices &services, QWidget *parent = nullptr);
    ~frmReadText() override;

    // Shows a text the way every loader does: the full text kept (fullText()) and shown in rtbtext, where it came from
    // into lbltext, formatted, the views the switches ask for applied. keyword is the search keyword the text was found
    // by (marked in red), empty for every other material.
    void showText(const QString &text, const QString &caption, const QString &keyword = QString());

    // Gives every line of rtb its fonts and colours (English "Arial" black, Chinese "宋体" blue, "·" as ".") and
    // puts the caret at 1.
    void FormatText(RichTextBox &rtb);
    // The same with text (lines ending in CR LF, as RichTextBox::text() gives them) in place of the box's text.
    void FormatText(RichTextBox &rtb, const QString &text);
    // Colours every occurrence of keyword (blanks trimmed) in rtb.
    void RecolourText(RichTextBox &rtb, const QString &keyword, quint32 colour);

    ReaderFields &fields() { return *m_fields; }
    // The whole text shown, with both languages, as rtbtext gives it back, also while one language is hidden.
    const QString &fullText() const { return m_fullText; }

    // The whole box's font sizes chosen by OptFontSize 0, 1, 2 ("小", "中", "大").
    static constexpr std::array<int, 3> FontSizes { 11, 15, 20 };
    static inline const QString Caption = QStringLiteral("Marvolen——英文整篇朗读");

    // ---- Handlers ----
    void chkChinese_Click();
    void chkEnglish_Click();
    void chkFont_Click();
    void OptFontSize_Click(int Index);
    void chkDictionary_Click();
    void VScrollSpeed_Change();

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    // The reading engine and its controls.
    void cmdRead_Click(); // reads the text line by line from its first line
    void cmdStop_Click(); // stops reading; safe to call at any time
    void picDirection_Click(int Index); // moves the reading position a line back (0) or on (1)
    void tmrForeign_Timer(); // takes, shows and speaks or plays a line
    void tmrForeignInterval_Timer(); // counts the pause after a line
    void cmbRptTimes_Click(); // stores the repeat count
    void chkAuto_Click(); // continuous or manual reading
    void chkDispBalloon_Click(); // the characters' speech balloons on or off
    void rtbtext_Click(); // reading starts at the clicked line
    void rtbChinese_Click(); // reading goes to the English line of the clicked Chinese line
    // Filled with the material, search, lookup, open, paste and print.
    void cmdOpen_Click(); // reads a text file in
    void cmdPaste_Click(); // takes the clipboard's text
    void cmdPrint_Click(); // prints the text
    void cmdSearch_Click(); // finds the library's sentences with the keyword
    // Opens or closes a node with children; loads the scene, lesson or article of a leaf.
    void TreeViewText_NodeClick(QTreeWidgetItem *Node);
    // Enter (13) searches, Esc (27) empties the keyword box.
    void txtSearch_KeyPress(int KeyAscii);
    // Every click into the keyword box empties it, so the prompt text goes away.
    void txtSearch_Click();
    // Looks the word under the pointer up in the dictionary window and shows it with its meaning as the text
    // box's tooltip. pos is the character under the point (-1: none), point the place in the box.
    void rtbtext_MouseMove(qsizetype pos, const QPoint &point);
    // The dictionary window's close button unticks the dictionary switch.
    void dictionaryClosed();

private:
    // ---- Controls ----
    QTreeWidget *TreeViewText = nullptr;
    RichTextBox *rtbtext = nullptr;
    RichTextBox *rtbChinese = nullptr;
    RichTextBox *rtbDictation = nullptr;
    RichTextBox *rtbPrint = nullptr;
    QLabel *lbltext = nullptr;
    QPushButton *cmdOpen = nullptr;
    QPushButton *cmdPaste = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdRead = nullptr;
    QPushButton *cmdStop = nullptr;
    std::array<QToolButton *, 2> picDirection {};
    QCheckBox *chkAuto = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cmbRptTimes = nullptr;
    QLabel *lblSpeed = nullptr;
    QListWidget *lstSpeed = nullptr;
    QScrollBar *VScrollSpeed = nullptr;
    QCheckBox *chkDispBalloon = nullptr;
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    QCheckBox *chkChinese = nullptr;
    QCheckBox *chkEnglish = nullptr;
    QCheckBox *chkFont = nullptr;
    std::array<QRadioButton *, 3> OptFontSize {};
    QCheckBox *chkDictionary = nullptr;
    // Never shown; kept for the controls that name them.
    QCheckBox *chkDictation = nullptr;
    QLabel *Label1 = nullptr;
    QFrame *fraDict = nullptr;
    Timer *tmrForeign = nullptr;
    Timer *tmrForeignInterval = nullptr;

    void createControls();
    void createTopControls();
    void createFileAndReadingButtons();
    void createRepeatAndSpeedControls();
    void createSearchControls();
    void createViewOptions();
    void createUnusedDictationControls();
    void connectControls();
    void takeFloatingWindow();
    void placeCharacters();
    // The first and the second character; null where one is not loaded or the reader has no characters.
    std::array<Character *, 2> characterPair() const;
    // Whether the libraries are open and carry the word list the dictionary looks words up in (the old
    // voice-and-text data has none).
    bool hasWordList() const;
    void LayOut();
    void loadSettings();
    void showDictionaryBeside();
    void setOptionChecked(QCheckBox *box, bool checked);
    void applyBoxFont();
    // Reading engine.
    void connectReadingControls();
    // Keys (Qt key codes) in the English and the Chinese box; true when the key is cancelled.
    bool rtbtext_KeyDown(int KeyCode);
    bool rtbChinese_KeyDown(int KeyCode);
    bool isReading() const;
    void moveByKey(int Index);
    void restartReading();
    void stopCharacters();
    void setDirectionEnabled(bool enabled);
    void highlightChinese(const QString &chinese);
    void showChineseOfLine(const QString &englishLine);
    void speakOrPlay(const QString &orderSource, const QString &line);

    ReaderServices m_services;
    ReaderFields *m_fields = nullptr;
    FloatingWindowHold m_hold;
    QString m_searchKeyword;
    QString m_fullText;
    // Material, search, lookup, open, paste and print.
    ReaderMaterial::Connections libraryConnections() const;
    void showLeafFailure(const QString &path, const QString &reason);
    QString chooseTextFile();
    frmDictionary &dictionaryWindow();
    // The path of the leaf shown, set only when it loaded (a failed load is tried again on the next click).
    QString m_shownLeaf;
    bool m_loadingLeaf = false;
    // The last point the mouse was seen at over the text, and the word found there.
    std::optional<QPoint> m_lastMousePoint;
    QString m_mouseWord;
    bool m_inSwitch = false;
};
