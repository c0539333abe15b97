#pragma once

#include "dictation/DictationMarking.h"
#include "library/MaterialKind.h"
#include "mainwindow/FloatingWindowHold.h"
#include "mainwindow/FloatingWindowServices.h"
#include "platform/Form.h"
#include "platform/Prompt.h"
#include "platform/characters/Character.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class QCheckBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSlider;
class QStackedLayout;
class QTreeWidget;
class QTreeWidgetItem;
class RichTextBox;
class Timer;

// What the dictation window is given: the learner's study (its sentence set and libraries, its reading choices,
// cycle and run-time switches), what it uses of the floating window (the recorded voice, the first character, the
// window's place and its sentence lines), the hold on it, the command menu's music command and the clock of its
// timers.
struct DictationServices
{
    // The window reads the study's set and speed and sets them; it reads and sets the floating window's lines.
    StudySession *session = nullptr;
    PlaybackControl *playback = nullptr; // the recorded voice
    CharactersAndVoices *characters = nullptr; // the first character, who reads the sentences
    WindowPlacement *placement = nullptr;
    SentenceDisplay *display = nullptr;
    FloatingWindowHolder *holder = nullptr;
    // The command menu's "取消背景音乐": flips the music-off switch and stops or starts the music.
    std::function<void()> toggleMusic;
    Clock *clock = nullptr; // nullptr: the current clock
    // The seed of each shuffle of the reading order; a fine clock when empty.
    std::function<quint64()> seed;
};

// The window's fields. They outlive the window's controls: the marks and the reading order of the material
// dictated last are still there when the window opens again within one run. The counters and marks are the
// score's.
struct DictationFields : DictationScore
{
    // Parking state: what the main window had when the window opened.
    int SavedSpeed = 0;
    // Reading (the reading timer and the order).
    qint64 VoiceLength = 0;
    QString SpeedTag;
    QList<int> ReadOrder;
    int OrderIndex = 0;
    // The material loaded from the tree (Kind::None until one is).
    Material material;
};

// The dictation window: the learner picks a scene, lesson or own scene in the tree, hears its sentences read
// one at a time and types each one for marking. While it is open it holds the floating window parked, its cycle,
// auto-hide and menu symbol stopped and the characters parked without balloons.
class frmDictation : public Form
{
    Q_OBJECT

public:
    frmDictation(const DictationServices &services, DictationFields &fields, QWidget *parent = nullptr);
    ~frmDictation() override;

    // The menu item and Ctrl+D: nothing while playback is paused; otherwise creates and loads the window when it is
    // not open, and brings it to the front. The fields live for the run.
    static void Open(const DictationServices &services);
    static DictationFields &runFields();

    static inline const QString Caption = QStringLiteral("Marvolen——听写");
    static inline const QString QuitQuestion = QStringLiteral("尚未完成听写，真的要退出本篇听写吗？");
    static inline const QString DictionaryHint =
        QStringLiteral("提示：将鼠标移到英语窗口或者听写窗口，可以自动获取英文单词");
    static inline const QString TipsText = QStringLiteral("请输入您听写的句子，然后按'评分'按钮");
    static inline const QString RightText = QStringLiteral("恭喜您答对了！");
    static inline const QString WrongText = QStringLiteral("答错了！请修改听写内容直到完全正确,然后按'下一句'按钮");
    static inline const QString EmptyInputText = QStringLiteral("您什么都没有输入哦，请在'听写'处输入您听到的句子.");
    static inline const QString CorrectFirstText = QStringLiteral("修改错误的听写内容直到完全正确才能进行下一句");
    static inline const QString FinishedText = QStringLiteral("听写完毕，您的得分是");
    static inline const QString OldMarksText = QStringLiteral("您的课文资料是老版本的，无法记录分数");
    // Balloon style of the parked characters: the balloon off.
    static constexpr quint32 BalloonStyleOff = CharacterBalloonProperties::OffStyle;
    static constexpr double ParkTop = -1500;

    DictationFields &fields() { return m_fields; }
    // Whether the floating window is held by this window.
    bool holdsMainWindow() const { return m_hold.isHeld(); }

    // Starts the reading from outside: the first reading comes at once.
    void StartReading();
    // The reading order of a material of n sentences, shuffled when the main window reads in random order.
    void MakeReadOrder(int n);
    // Fills the tree; called once by Form_Load.
    void BuildLibraryTree();
    // The 1-based position of the current sentence in the reading.
    int CurrentPosition() const;

    // The English line the answer is marked against: the sentence read last (the main window's English line
    // before the first reading).
    QString referenceSentence() const;
    // Whether the marking button (not the going-on button) is the one in front.
    bool compareInFront() const;

public slots:
    void tmrRead_Timer();
    void cmdCompare_Click();
    void cmdNext_Click();
    void cmdIgnore_Click();
    void cmdLookEnglish_Click();
    void cmdLookChinese_Click();
    void tmrKeek_Timer();
    void cmdRestart_Click();
    // A character key in the input box; KeyAscii set to 0 swallows it.
    void rtbDictation_KeyPress(int &KeyAscii);
    void rtbDictation_KeyDown();
    void TreeViewText_NodeClick(QTreeWidgetItem *Node);
    void TreeViewText_DblClick();
    // The mouse over the sentence line at a point of the label, and over the input box at a character.
    void lblsentence_MouseMove(QPointF point);
    void rtbDictation_MouseMove(qsizetype position, QPoint point);
    void chkDictionary_Click();
    void chkMusic_Click();
    void chkTips_Click();
    void chkReadRandom_Click();
    void RateSldr_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void Form_Load() override;
    void Form_QueryUnload(bool &cancel) override;
    void Form_Unload(bool &cancel) override;

private:
    // ---- Controls ----
    QTreeWidget *TreeViewText = nullptr;
    QLabel *lbltext = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblsentence = nullptr;
    QLabel *lblSentenceChinese = nullptr;
    RichTextBox *rtbDictation = nullptr;
    RichTextBox *rtbtext = nullptr;
    QLabel *lblTips = nullptr;
    QLabel *Label5 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *lblTotal = nullptr;
    QLabel *lblDictationTimes = nullptr;
    QLabel *lblRight = nullptr;
    QLabel *lblWrong = nullptr;
    QLabel *lblLook = nullptr;
    QLabel *lblRightPercent = nullptr;
    QLabel *lblWrongPercent = nullptr;
    QLabel *lblMarks = nullptr;
    QLabel *lblAvgMarks = nullptr;
    QLabel *lblMaxMarks = nullptr;
    QLabel *lblMinMarks = nullptr;
    QPushButton *cmdCompare = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdIgnore = nullptr;
    QPushButton *cmdLookEnglish = nullptr;
    QPushButton *cmdLookChinese = nullptr;
    QPushButton *cmdRestart = nullptr;
    QGroupBox *Frame2 = nullptr;
    QCheckBox *chkDictionary = nullptr;
    QCheckBox *chkMusic = nullptr;
    QCheckBox *chkTips = nullptr;
    QCheckBox *chkReadRandom = nullptr;
    QLabel *Label4 = nullptr;
    QSlider *RateSldr = nullptr;
    QFrame *fraWait = nullptr;
    QLabel *Label6 = nullptr;
    Timer *tmrRead = nullptr;
    Timer *tmrKeek = nullptr;

    void createControls();
    void createLines();
    void createCounters();
    void createOptions();
    QLabel *label(const QString &text, const char *name);
    QPushButton *button(const QString &text, const QString &hint, const char *name);
    QCheckBox *check(const QString &text, bool ticked, const char *name);
    void layOutControls();
    void showDictionary();
    void showMarkLabels();
    // Puts the sentence set on its first sentence in reading order (a fresh shuffle when reading at random).
    void moveToFirstSentence();
    void startOnCurrentSet();
    void readOptions();
    void showSentence();
    void speakOrPlay();
    QString voiceClipPath() const;
    bool keyFilter(QKeyEvent *event);
    MsgBoxResult showMessage(const QString &text, int style, const QString &title);
    void bringToFront(QPushButton *button);
    void showScore();
    void colourWrongStart();
    // An empty input box types in black in its own font again, whatever colour marking left at the caret.
    void plainInputWhenEmpty();
    void showPassEnd();
    void endPass();
    void storeMarks(bool finished);
    void readyForInput();
    void moveToNextSentence();
    bool askToLeavePass();
    void loadMaterial(const QString &path, const Material &material);
    void lookUp(const QString &word);

    // The learner's study and the floating window's groups of operations.
    StudySession &session() const { return *m_services.session; }
    PlaybackControl &playback() const { return *m_services.playback; }
    CharactersAndVoices &characters() const { return *m_services.characters; }
    WindowPlacement &placement() const { return *m_services.placement; }
    SentenceDisplay &display() const { return *m_services.display; }

    DictationServices m_services;
    DictationFields &m_fields;
    FloatingWindowHold m_hold;
    bool m_readingOptions = false;
    QString m_shownEnglish; // the English line of the last reading
    QStackedLayout *m_answerButtons = nullptr; // cmdCompare and cmdNext in one place
    bool m_loading = false; // a material is being loaded: clicks on the tree wait
    std::optional<QPoint> m_lastInputPoint; // the last mouse position over the input box
};
