#pragma once

#include "mainwindow/CharacterReactions.h"
#include "mainwindow/CycleNumbers.h"
#include "mainwindow/SceneSets.h"
#include "mainwindow/SentenceSpeech.h"
#include "platform/Form.h"
#include "platform/characters/CharacterRequest.h"
#include "platform/database/RecordSet.h"
#include "startup/Settings.h"

#include <QColor>
#include <QPointer>

#include <array>
#include <memory>

class BackgroundCheck;
class BackgroundMusic;
class Character;
class CommandMenu;
class Connection;
class FloatingWindowHolder;
class FloatingWindowHolds;
class LibraryConnections;
class PlayOrder;
class SceneSets;
class QLabel;
class QMouseEvent;
class QPushButton;
class QTextEdit;
class SpeechVoice;
class Timer;
class ShellHost;
struct MainServices;

// A line control of the old forms runtime: drawn by its window, in twips.
struct LineShape
{
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    QColor BorderColor = Qt::red;
};

// The always-on-top floating sentence window and, for the whole run, the owner of the program's shared state:
// the library connections, the sentence set being played, the playback settings, the characters and the voices.
class frmMarvolen : public Form, public CharacterReactionsHost
{
    Q_OBJECT

public:
    explicit frmMarvolen(QWidget *parent = nullptr);
    ~frmMarvolen() override;

    // ---- Shared state ----
    Connection &cnMain();
    Connection &cnMyText();
    Connection &cnVoiceText();
    RecordSet rsSentence;
    QString VoiceFile;
    QPointer<Character> Character1;
    QPointer<Character> Character2;
    int RepeatTimes = 0;
    int RepeatCount = 0;
    int ReadInterval = 0;
    bool DispTrans = false;
    bool DispCartoon = false;
    int Speed = 0;
    QString CurrentBigScene;
    QString CurrentSmallScene;
    QString Character1File;
    QString Character2File;
    bool ReadAloud = false;
    bool ReadRandom = false;
    bool VoiceTextDataOld() const;
    bool ReadTextOpen = false;
    // The characters' double-size flags live with their behaviour.
    bool Character1Enlarged() const;
    bool Character2Enlarged() const;
    qint64 PlayOrderPos() const;
    void setPlayOrderPos(qint64 position);
    bool ReadRecordFirst = false;
    QString CurrentSpeaker;
    CharacterRequestPtr Character1Request;
    CharacterRequestPtr Character2Request;
    bool NoChineseVoice = false;
    QString SapiVoiceCharacters;
    // The Chinese and the English speech voice (owned by the window).
    SpeechVoice *Voice() const { return m_voice.get(); }
    SpeechVoice *EngVoice() const { return m_engVoice.get(); }
    void setVoice(std::unique_ptr<SpeechVoice> voice);

    // The play order of the sentence set.
    PlayOrder &playOrder() { return *m_playOrder; }
    LibraryConnections &library() { return *m_library; }
    MainServices &services() { return *m_services; }
    // The windows above this one, and the command menu among them (loaded on first use).
    ShellHost &shell() const;
    CommandMenu &commandMenu() const;

    CharacterReactions *characterReactions() const { return m_characterReactions; }
    // The holds the feature windows take on this window while they are open.
    FloatingWindowHolder &holds();

    // What the characters' behaviour needs of the window.
    bool isPicSymbolEnabled() const override;
    double windowLeftTwips() const override { return Left(); }
    double windowTopTwips() const override { return Top(); }
    void popUpCommandMenu(double xTwips, double yTwips) override;
    void Refresh() override { update(); }

    // ---- Playback and timers: what the settings dialog and the command menu set ----
    // The reading choices the settings dialog shows and sets.
    struct PlaybackOptions
    {
        int repeatTimes = 0;
        int readInterval = 0;
        int speed = 0;
        bool readAloud = false;
        bool readRandom = false;
        bool readRecordFirst = false;
        bool showTranslation = false; // DispTrans
    };
    PlaybackOptions playbackOptions() const;
    void setPlaybackOptions(const PlaybackOptions &options);
    // A dialog takes the window over: the symbol and the window disabled, the cycle and the auto-hide stopped.
    void stopForDialog();
    // The dialog gives the window back: enabled, with the cycle's show step in 10 ms.
    void resumeAfterDialog();
    // Starts or stops hiding the window and the characters after a while without the pointer.
    void setAutoHide(bool on);
    // Pauses the sentence cycle: remembers the step that was counting down, shows the pause marker and silences
    // the characters and the English voice.
    void pauseCycle();
    // Resumes the cycle with the step that was counting down when it paused (the show step when none was).
    void resumeCycle();
    // The pause marker hidden and the pause picture in front; a later resume starts with the show step.
    void showPauseEnded();
    // The window's bottom edge flashes while the window and the characters are hidden; stopping the flash stops
    // the auto-hide too and leaves the edge red.
    void startFlashing();
    void stopFlashing();

    // ---- Scene and sentence set ----
    // Plays a chosen scene as the current one: its set from the first sentence, its clip file, no repeats yet.
    void playScene(SceneSets::Choice choice);
    // The set from its start: a new play order when reading at random, else its first sentence; no repeats yet.
    void restartSentenceSet();

    // ---- Characters ----
    // Loads the character id ("Character1" or "Character2") from file unless it is loaded from that file
    // already; false, with the service's message in errorMessage, when it cannot be loaded.
    bool loadCharacter(const QString &id, const QString &file, QString *errorMessage = nullptr);
    // Character1 and Character2 name the characters the service holds now.
    void refreshCharacterPointers();
    // Whether the characters show; hiding them parks them off screen and stops Character2's speech.
    void showCharacters(bool shown);
    // Both characters off screen, Character2 where Character1 stands, with the balloon style of hidden ones.
    void parkCharactersOffScreen();
    // The other character speaks the next sentence.
    void switchSpeaker();
    // The characters' own menus stay off: a right click on a character opens the command menu.
    void turnOffCharacterMenus();
    void setCharacterSoundEffects(bool on);

    // ---- Controls ----
    QPushButton *cmdExpand = nullptr;
    QWidget *fraTools = nullptr;
    QWidget *PicSymbol = nullptr;
    QLabel *lblDispPause = nullptr;
    QLabel *Label1 = nullptr;
    std::array<QLabel *, 3> lblsentence {};
    // Made when the splash shows; there from the end of the start-up's splash step on.
    QTextEdit *txtlblSentence0 = nullptr;
    QLabel *imgPlay = nullptr;
    QLabel *imgPause = nullptr;
    LineShape LineLeft;
    LineShape LineRight;
    LineShape LineTop;
    LineShape LineButtom;
    Timer *tmrForeign = nullptr;
    Timer *tmrForeignInterval = nullptr;
    Timer *tmrAutoHide = nullptr;
    Timer *tmrFlash = nullptr;
    // The update check carries the deferred-work timer tmrEnglish_Read.
    BackgroundCheck *updateCheck() const { return m_updateCheck; }

    // Geometry in twips, as the program's procedures reckon it.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    // Left of a child control in twips.
    static double controlLeft(const QWidget *control);
    static void setControlLeft(QWidget *control, double twips);

    // ---- Procedures ----
    void ReadConfig();
    void SaveConfig();
    bool Connect2Mdb();
    void Connect2Mvl2();
    bool Connect2MyText();
    void RandomNumberGenerate(qint64 count);
    void PlayVoice(const QString &file, qint64 fromMs, qint64 toMs);
    QString GetRecordFileName();
    void CharactersShow();

    // True when the start-up found that the program cannot run (its message has been shown) and must end.
    bool isEnding() const { return m_ending; }

    // The settings' program defaults, as the settings table defines them.
    static constexpr int DefaultRepeatTimes = static_cast<int>(Settings::defaultNumber(Settings::RepeatTimes));
    static constexpr int DefaultReadInterval = static_cast<int>(Settings::defaultNumber(Settings::ReadInterval));
    static constexpr int DefaultSpeed = static_cast<int>(Settings::defaultNumber(Settings::Speed));
    static constexpr int MinSpeed = CycleNumbers::MinSpeed;
    static constexpr int MaxSpeed = CycleNumbers::MaxSpeed;
    static constexpr quint32 DefaultEngFontColor =
        static_cast<quint32>(Settings::defaultNumber(Settings::SmallWinEngFontColor));
    static constexpr quint32 DefaultChnFontColor =
        static_cast<quint32>(Settings::defaultNumber(Settings::SmallWinChnFontColor));
    static constexpr quint32 DefaultBackColor =
        static_cast<quint32>(Settings::defaultNumber(Settings::SmallWinBackColor));
    static inline const QString DefaultCharacter1 = QString::fromUtf8(Settings::Character1.defaultValue);
    static inline const QString DefaultCharacter2 = QString::fromUtf8(Settings::Character2.defaultValue);
    static inline const QString DefaultBigScene = QString::fromUtf8(Settings::SceneBig.defaultValue);
    static inline const QString DefaultSmallScene = QString::fromUtf8(Settings::SceneSmall.defaultValue);
    // Balloon styles of the characters on screen and parked.
    static constexpr quint32 BalloonStyleShown = 0x0220000D;
    static constexpr quint32 BalloonStyleParked = 0x021C000A;

    // A Windows colour value (0x00BBGGRR) as a colour.
    static QColor colorFromBgr(quint32 bgr);
    // The window's fonts with a sample of the text each shows, to find them before the window is shown.
    struct FontSample
    {
        QFont font;
        QString text;
    };
    static QList<FontSample> fontSamples();

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void trace(const QString &step);
    void createControls();
    void createToolbar();
    void createSymbolAndBorder();
    void createSentenceLabels();
    void watchControls();
    void createTimers();
    void makeRoomForExpandButton();
    void showSplashAndWindow();
    void startPlaying();
    void prepareWhileSplashShows();
    void createSentenceMirror();
    void loadCharacters();
    void placeCharacters();
    void createVoices();
    QPointF characterScreenPosition(int which) const;

    MainServices *m_services;
    BackgroundCheck *m_updateCheck = nullptr;
    CharacterReactions *m_characterReactions = nullptr;
    FloatingWindowHolds *m_holds = nullptr;
    std::unique_ptr<LibraryConnections> m_library;
    std::unique_ptr<PlayOrder> m_playOrder;
    BackgroundMusic *m_music;
    std::unique_ptr<SceneSets> m_sceneSets;
    std::unique_ptr<SpeechVoice> m_voice;
    std::unique_ptr<SpeechVoice> m_engVoice;
    QColor m_backColor;
    bool m_splashShowing = false;
    QString m_systemFolder;
    bool m_ending = false;
    // The repeats, interval and speed as the settings file holds them, for SaveConfig.
    CycleNumbers m_cycleNumbers;

    // ==== Scenes: opening the current scene and stepping ====
public:
    void OpenCurrentScene();
    void PreviousSentence();
    void NextSentence();
    void PreviousScene();
    void NextScene();

    // Another sentence comes up (a step, a new sentence set, the set from its start): its repeats count from 0,
    // and a paused cycle resumes with its show step instead of ending the sentence before it.
    void forgetSentenceProgress();

    // The background music: its tracks, the chosen one, playing and stopping it.
    BackgroundMusic &music() { return *m_music; }
    // Opening scenes as sentence sets, and the default scene in place of one that cannot play.
    SceneSets &sceneSets() { return *m_sceneSets; }

    // The please-wait frame shown while a lesson is cut (made on first use).
    QWidget *fraWait = nullptr;

private:
    void stepScene(int direction);
    void syncSceneLists();
    QWidget *waitFrame();
    void stopCharacters();
    void cutReadingShort();
    bool m_sceneStepping = false;
    // Characters parked off screen stand this far left of it (twips), far enough that no part of them shows.
    static constexpr int ParkedCharacterLeft = -3200;
    // Which step of the sentence cycle was counting down when playback was paused; resuming goes on with it.
    struct PausedCycle
    {
        bool showStep = false;
        bool endStep = false;
    };
    PausedCycle pausedCycle;
    // The stored scene whose set could not be opened at start (its library failed): the default scene plays in
    // its place, but [Scene] keeps naming it until the learner chooses another scene. Empty when none.
    QString m_keptBigScene;
    QString m_keptSmallScene;
    // Whether the default scene still stands in for the kept one (the current scene is the default pair).
    bool keepsStoredScene();

private:
    // ==== Floating window: layout, toolbar, keys, sentence display, hiding ====
public:
    void DisplaySentence(const QString &english, const QString &chinese);

signals:
    // A sentence has been laid out on the window.
    void sentenceDisplayed();

public:
    void HideWindow();

    // The toolbar's other pictures and its name label (imgPlay and imgPause are with the controls above).
    QLabel *imgPreviouseScene = nullptr;
    QLabel *imgNextScene = nullptr;
    QLabel *imgPreviouseSentence = nullptr;
    QLabel *imgNextSentence = nullptr;
    QLabel *Label2 = nullptr;
    // Never shown: holds the English line as displayed, and its width is that text's width in the English font.
    QLabel *lblEngSentence = nullptr;
    bool isToolbarShown() const { return m_toolbarShown; }
    // The least part of a parked window left on the screen (twips), so that the pointer can always bring it back.
    static constexpr double ParkedStrip = 35;
    // Where the window parks for the lines now shown; it always leaves a strip of the window on the screen.
    double ParkedTop() const;
    // Slides the window up to targetTop in ten steps while events run. Stops, returning false, when something
    // else moved the window meanwhile (the pointer brought it back).
    bool SlideWindowUp(double targetTop);
    // 1 while a toolbar picture shows its pressed border, 0 otherwise.
    static int BorderStyle(const QLabel *image);

    void cmdExpand_Click();
    void cmdExpand_MouseMove(double X, double Y);
    void Form_KeyDown(int KeyCode);
    void Form_KeyPress(int KeyAscii);
    void Form_MouseMove(double X, double Y);
    void lblsentence_MouseMove(int Index, double X, double Y);
    void lblsentence_DblClick(int Index);
    void lblDispPause_Click();
    void tmrAutoHide_Timer();
    void tmrFlash_Timer();
    // Holds the window within the screen after it was moved.
    void KeepOnScreen();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The control a mouse event reached, and where (twips in the control): the sentence line's index (-1 for
    // none) and the toolbar picture (null for none).
    struct MouseTarget
    {
        QObject *watched = nullptr;
        QPointF at;
        int sentence = -1;
        QLabel *image = nullptr;
    };
    bool mouseMoved(const MouseTarget &target, const QMouseEvent *mouse);
    bool mousePressed(const MouseTarget &target, const QMouseEvent *mouse);
    bool mouseReleased(const MouseTarget &target, const QMouseEvent *mouse);

private:
    void layOutHorizontally();
    void buildPhoneticLine();
    void layOutVertically();
    void parkCharacters();
    // Both characters at left (twips), Character2 where Character1 stands, with the balloon style of hidden ones.
    void parkCharactersAt(int left);
    void toolbarImageClick(QLabel *image);
    void setWindowHeight(double twips);
    bool m_toolbarShown = false;
    QString m_lastEnglish; // the English sentence last laid out, in lower case
    QString m_displayedEnglish; // what the layout put on the English line
    bool m_layingOut = false;
    bool m_hasPendingSentence = false;
    QString m_pendingEnglish;
    QString m_pendingChinese;
    double m_lastHoverX = 0;
    double m_lastHoverY = 0;
    QPoint m_dragOffset;
    QObject *m_dragSource = nullptr;

private:
    // ==== Sentence cycle: show, speak, wait, repeat, advance ====
public:
    void tmrForeign_Timer();
    void tmrForeignInterval_Timer();
    void tmrMoveSentence_Timer();
    // The marquee that scrolls an English line too long for the window.
    Timer *tmrMoveSentence = nullptr;

    // The Chinese line shown for a lesson sentence, which carries no translation.
    static inline const QString LessonChineseLine = QStringLiteral("< 课文不显示中文 >");
    // The recorded-voice file of the current scene; every name component stays inside the voice folder.
    QString VoiceClipPath() const;
    // The current record's English and Chinese as the cycle shows them (unscrambled, by scene kind); empty
    // without a current record.
    QString SentenceEnglish() const;
    QString SentenceChinese() const;

private:
    // Creates the marquee timer and connects the cycle's timers and the music device's end of track.
    void setUpCycle();
    void playListenerGesture(Character *listener);
    QPointer<Character> takeTurns();
    qint64 soundSentence(const QPointer<Character> &speaker,
        CharacterRequestPtr &speakerRequest,
        const QString &speechPrefix,
        qint64 wait);
    void startMarquee(qint64 wait);

    // ==== The word under the mouse, looked up in the dictionary window ====
public:
    // Looks up the word under (X, Y), twips relative to the English line, in the dictionary window.
    void LookupWordAtCursor(double X, double Y);

private:
};
