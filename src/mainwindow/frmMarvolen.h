#pragma once

#include "mainwindow/CharacterReactions.h"
#include "mainwindow/CycleNumbers.h"
#include "mainwindow/FloatingWindowServices.h"
#include "mainwindow/SceneSets.h"
#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/StudySwitches.h"
#include "mainwindow/TextAdvances.h"
#include "platform/BgrColor.h"
#include "platform/Form.h"
#include "platform/characters/Character.h"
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
class frmMarvolen : public Form,
                    public CharacterReactionsHost,
                    public SceneAndSentences,
                    public PlaybackControl,
                    public CharactersAndVoices,
                    public WindowPlacement,
                    public SentenceDisplay
{
    Q_OBJECT

public:
    explicit frmMarvolen(QWidget *parent = nullptr);
    ~frmMarvolen() override;

    // The groups of operations the other windows use, passed into them where they are made.
    FloatingWindowServices windowServices();
    // The floating window's groups while it is loaded, else none: for windows that can live without it.
    static FloatingWindowServices loadedWindowServices();

    // ---- Scene and sentence set ----
    Connection &cnMain() override;
    Connection &cnMyText() override;
    Connection &cnVoiceText() override;
    LibraryConnections &library() override { return *m_library; }
    bool VoiceTextDataOld() const override;
    RecordSet &sentences() override { return rsSentence; }
    QString bigScene() const override { return CurrentBigScene; }
    QString smallScene() const override { return CurrentSmallScene; }
    void setScene(const QString &bigScene, const QString &smallScene) override;
    QString voiceFile() const override { return VoiceFile; }
    void setVoiceFile(const QString &file) override { VoiceFile = file; }
    // The recorded-voice file of the current scene; every name component stays inside the voice folder.
    QString VoiceClipPath() const override;
    // The current record's English and Chinese as the cycle shows them (unscrambled, by scene kind); empty
    // without a current record.
    QString SentenceEnglish() const override;
    QString SentenceChinese() const override;
    QString GetRecordFileName() override;
    SceneSets &sceneSets() override { return *m_sceneSets; }
    // Plays a chosen scene as the current one: its set from the first sentence, its clip file, no repeats yet.
    void playScene(SceneSets::Choice choice) override;
    // The set from its start: a new play order when reading at random, else its first sentence; no repeats yet.
    void restartSentenceSet() override;
    void OpenCurrentScene() override;
    void PreviousSentence() override;
    void NextSentence() override;
    void PreviousScene() override;
    void NextScene() override;
    // Another sentence comes up (a step, a new sentence set, the set from its start): its repeats count from 0,
    // and a paused cycle resumes with its show step instead of ending the sentence before it.
    void forgetSentenceProgress() override;
    PlayOrder &playOrder() override { return *m_playOrder; }
    void RandomNumberGenerate(qint64 count) override;
    qint64 PlayOrderPos() const;
    void setPlayOrderPos(qint64 position);

    // ---- Playback and timers ----
    using PlaybackOptions = ::PlaybackOptions;
    PlaybackOptions playbackOptions() const override;
    void setPlaybackOptions(const PlaybackOptions &options) override;
    void setRepeatTimes(int times) override { RepeatTimes = times; }
    void setSpeed(int wordsPerMinute) override { Speed = wordsPerMinute; }
    void setReadAloud(bool on) override { ReadAloud = on; }
    void setReadRandom(bool on) override { ReadRandom = on; }
    void setReadRecordFirst(bool on) override { ReadRecordFirst = on; }
    void setShowTranslation(bool on) override { DispTrans = on; }
    CycleSteps cycleSteps() const override;
    void setCycleSteps(CycleSteps steps) override;
    // A dialog takes the window over: the symbol and the window disabled, the cycle and the auto-hide stopped.
    void stopForDialog() override;
    // The dialog gives the window back: enabled, with the cycle's show step in 10 ms.
    void resumeAfterDialog() override;
    // Starts or stops hiding the window and the characters after a while without the pointer.
    void setAutoHide(bool on) override;
    // Pauses the sentence cycle: remembers the step that was counting down, shows the pause marker and silences
    // the characters and the English voice.
    void pauseCycle() override;
    // Resumes the cycle with the step that was counting down when it paused (the show step when none was).
    void resumeCycle() override;
    // The pause marker hidden and the pause picture in front; a later resume starts with the show step.
    void showPauseEnded() override;
    // The window's bottom edge flashes while the window and the characters are hidden; stopping the flash stops
    // the auto-hide too and leaves the edge red.
    void startFlashing() override;
    void stopFlashing() override;
    void PlayVoice(const QString &file, qint64 fromMs, qint64 toMs) override;
    // The background music: its tracks, the chosen one, playing and stopping it.
    BackgroundMusic &music() override { return *m_music; }
    void setReaderOpen(bool open) override { ReadTextOpen = open; }
    StudySwitches &switches() override { return m_switches; }
    void ReadConfig() override;
    void SaveConfig() override;

    // ---- Characters and voices ----
    Character *character1() const override { return Character1.data(); }
    Character *character2() const override { return Character2.data(); }
    CharacterRequestPtr character1Request() const override { return Character1Request; }
    CharacterRequestPtr character2Request() const override { return Character2Request; }
    void setCharacter1Request(CharacterRequestPtr request) override { Character1Request = std::move(request); }
    void setCharacter2Request(CharacterRequestPtr request) override { Character2Request = std::move(request); }
    QString currentSpeaker() const override { return CurrentSpeaker; }
    void setCurrentSpeaker(const QString &characterId) override { CurrentSpeaker = characterId; }
    // The other character speaks the next sentence.
    void switchSpeaker() override;
    bool speaksWithEnglishVoice(const Character *character) const override;
    // The Chinese and the English speech voice (owned by the window).
    SpeechVoice *Voice() const override { return m_voice.get(); }
    SpeechVoice *EngVoice() const override { return m_engVoice.get(); }
    void setVoice(std::unique_ptr<SpeechVoice> voice) override;
    bool noChineseVoice() const override { return NoChineseVoice; }
    bool charactersShown() const override { return DispCartoon; }
    void setCharactersShown(bool shown) override { DispCartoon = shown; }
    QString characterFile(int which) const override { return which == 1 ? Character1File : Character2File; }
    void setCharacterFile(int which, const QString &file) override;
    // Loads the character id ("Character1" or "Character2") from file unless it is loaded from that file
    // already; false, with the service's message in errorMessage, when it cannot be loaded.
    bool loadCharacter(const QString &id, const QString &file, QString *errorMessage = nullptr) override;
    // Character1 and Character2 name the characters the service holds now.
    void refreshCharacterPointers() override;
    // Whether the characters show; hiding them parks them off screen and stops Character2's speech.
    void showCharacters(bool shown) override;
    // Both characters off screen, Character2 where Character1 stands, with the balloon style of hidden ones.
    void parkCharactersOffScreen() override;
    // The characters' own menus stay off: a right click on a character opens the command menu.
    void turnOffCharacterMenus() override;
    void setCharacterSoundEffects(bool on) override;
    void CharactersShow() override;
    CharacterReactions *characterReactions() const override { return m_characterReactions; }
    // The first character's double-size flag, which lives with the characters' behaviour.
    bool Character1Enlarged() const;

    // ---- Window placement ----
    // Geometry in twips, as the program's procedures reckon it.
    double Left() const override;
    double Top() const override;
    double Width() const override;
    double Height() const override;
    void setLeft(double twips) override;
    void setTop(double twips) override;
    void setWidth(double twips);
    // The least part of a parked window left on the screen (twips), so that the pointer can always bring it back.
    static constexpr double ParkedStrip = 35;
    // Where the window parks for the lines now shown; it always leaves a strip of the window on the screen.
    double ParkedTop() const override;
    void HideWindow() override;
    // Holds the window within the screen after it was moved.
    void KeepOnScreen() override;
    void setSymbolEnabled(bool enabled) override;
    // The holds the feature windows take on this window while they are open.
    FloatingWindowHolder &holds() override;
    // Slides the window up to targetTop in ten steps while events run. Stops, returning false, when something
    // else moved the window meanwhile (the pointer brought it back).
    bool SlideWindowUp(double targetTop) override;

    // ---- Display ----
    void DisplaySentence(const QString &english, const QString &chinese) override;
    QString shownEnglish() const override;
    QString shownChinese() const override;
    void setSentenceHint(const QString &hint) override;
    QColor BackColor() const override { return m_backColor; }
    void setBackColor(const QColor &color);
    // Looks up the word under (X, Y), twips relative to the English line, in the dictionary window.
    void LookupWordAtCursor(double X, double Y);
    bool isToolbarShown() const { return m_toolbarShown; }

    // ---- The program around the window ----
    MainServices &services() { return *m_services; }
    // The windows above this one, and the command menu among them (loaded on first use).
    ShellHost &shell() const;
    CommandMenu &commandMenu() const;
    // The update check carries the deferred-work timer tmrEnglish_Read.
    BackgroundCheck *updateCheck() const { return m_updateCheck; }
    bool Connect2Mdb();
    void Connect2Mvl2();
    bool Connect2MyText();
    // True when the start-up found that the program cannot run (its message has been shown) and must end.
    bool isEnding() const { return m_ending; }

    // What the characters' behaviour needs of the window.
    bool isPicSymbolEnabled() const override;
    double windowLeftTwips() const override { return Left(); }
    double windowTopTwips() const override { return Top(); }
    void popUpCommandMenu(double xTwips, double yTwips) override;
    void Refresh() override { update(); }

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
    // Where characters wait off screen (pixels): parked with the window or while another window holds it, and
    // put away by the cycle and the menu while the characters are switched off, far enough that no part shows.
    static constexpr int ParkedCharacterPlace = -320;
    static constexpr int HiddenCharacterLeft = -3200;
    // Balloon styles of the characters on screen and parked.
    static constexpr quint32 BalloonStyleShown = CharacterBalloonProperties::ShownStyle;
    static constexpr quint32 BalloonStyleParked = 0x021C000A;
    // The Chinese line shown for a lesson sentence, which carries no translation.
    static inline const QString LessonChineseLine = QStringLiteral("< 课文不显示中文 >");

    // A Windows colour value (0x00BBGGRR) as a colour.
    static QColor colorFromBgr(quint32 bgr) { return ::colorFromBgr(bgr); }
    // Left of a child control in twips.
    static double controlLeft(const QWidget *control);
    static void setControlLeft(QWidget *control, double twips);
    // 1 while a toolbar picture shows its pressed border, 0 otherwise.
    static int BorderStyle(const QLabel *image);
    // The window's fonts with a sample of the text each shows, to find them before the window is shown.
    struct FontSample
    {
        QFont font;
        QString text;
    };
    static QList<FontSample> fontSamples();

signals:
    // A sentence has been laid out on the window.
    void sentenceDisplayed();

private:
    // ---- State and controls: the window's own; its holds and its test interface look inside ----
    friend class FloatingWindowHolds;
    friend class frmMarvolenTestApi;

    // The window's own handlers, run by its controls, timers and events.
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
    void tmrForeign_Timer();
    void tmrForeignInterval_Timer();
    void tmrMoveSentence_Timer();
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    bool ReadTextOpen = false;
    bool ReadRecordFirst = false;
    QString CurrentSpeaker;
    CharacterRequestPtr Character1Request;
    CharacterRequestPtr Character2Request;
    bool NoChineseVoice = false;
    QString SapiVoiceCharacters;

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
    // The toolbar's other pictures and its name label.
    QLabel *imgPreviouseScene = nullptr;
    QLabel *imgNextScene = nullptr;
    QLabel *imgPreviouseSentence = nullptr;
    QLabel *imgNextSentence = nullptr;
    QLabel *Label2 = nullptr;
    // Never shown: holds the English line as displayed, and its width is that text's width in the English font.
    QLabel *lblEngSentence = nullptr;
    // The please-wait frame shown while a lesson is cut (made on first use).
    QWidget *fraWait = nullptr;
    LineShape LineLeft;
    LineShape LineRight;
    LineShape LineTop;
    LineShape LineButtom;
    Timer *tmrForeign = nullptr;
    Timer *tmrForeignInterval = nullptr;
    Timer *tmrAutoHide = nullptr;
    Timer *tmrFlash = nullptr;
    // The marquee that scrolls an English line too long for the window.
    Timer *tmrMoveSentence = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // ---- Start-up: the controls, the timers, the characters and the voices ----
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
    // The run-time switches the command menu mirrors; the other windows reach them through switches().
    StudySwitches m_switches;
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

    // ---- Scenes: opening the current scene and stepping ----
    void stepScene(int direction);
    QWidget *waitFrame();
    void stopCharacters();
    void cutReadingShort();
    // Starts the cycle's show step (after interval ms) or its end step, unless a hold keeps the cycle stopped:
    // then the step is handed to the holds, which start it when the last such hold is released.
    void startShowStep(qint64 interval);
    void startEndStep();
    bool holdStopsCycle() const;
    bool m_sceneStepping = false;
    // Which step of the sentence cycle was counting down when playback was paused; resuming goes on with it.
    CycleSteps pausedCycle;
    // The stored scene whose set could not be opened at start (its library failed): the default scene plays in
    // its place, but [Scene] keeps naming it until the learner chooses another scene. Empty when none.
    QString m_keptBigScene;
    QString m_keptSmallScene;
    // Whether the default scene still stands in for the kept one (the current scene is the default pair).
    bool keepsStoredScene();

    // ---- Floating window: layout, toolbar, keys, sentence display, hiding ----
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
    void layOutHorizontally();
    void buildPhoneticLine();
    void layOutVertically();
    void parkCharacters();
    // Both characters at left (twips), Character2 where Character1 stands, with the balloon style of hidden ones.
    void parkCharactersAt(int left);
    void toolbarImageClick(QLabel *image);
    void setWindowHeight(double twips);
    // The window back at the top edge, its bottom line red, the auto-hide counting again and the flash off.
    void revealWindow();
    bool m_toolbarShown = false;
    QString m_lastEnglish; // the English sentence last laid out, in lower case
    QString m_displayedEnglish; // what the layout put on the English line
    bool m_layingOut = false;
    bool m_hasPendingSentence = false;
    QString m_pendingEnglish;
    QString m_pendingChinese;
    // The widths of the English and phonetic lines' pieces, kept from sentence to sentence for the lines' fonts.
    std::unique_ptr<TextAdvances> m_englishAdvances;
    std::unique_ptr<TextAdvances> m_phoneticAdvances;
    double m_lastHoverX = 0;
    double m_lastHoverY = 0;
    QPoint m_dragOffset;
    QObject *m_dragSource = nullptr;

    // ---- Sentence cycle: show, speak, wait, repeat, advance ----
    // Creates the marquee timer and connects the cycle's timers and the music device's end of track.
    void setUpCycle();
    void playListenerGesture(Character *listener);
    QPointer<Character> takeTurns();
    qint64 soundSentence(const QPointer<Character> &speaker,
        CharacterRequestPtr &speakerRequest,
        const QString &speechPrefix,
        qint64 wait);
    void startMarquee(qint64 wait);
};
