#pragma once

#include "mainwindow/CharacterReactions.h"
#include "platform/Form.h"
#include "platform/characters/CharacterRequest.h"
#include "platform/database/RecordSet.h"

#include <QColor>
#include <QPointer>

#include <array>
#include <memory>

class BackgroundCheck;
class Character;
class CommandMenu;
class Connection;
class FloatingWindowHolder;
class FloatingWindowHolds;
class LibraryConnections;
class PlayOrder;
class QLabel;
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
    int MusicCount = 0;
    int MusicIndex = 0;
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
    void LoadMusicList();
    bool Connect2Mdb();
    void Connect2Mvl2();
    bool Connect2MyText();
    void RandomNumberGenerate(qint64 count);
    void PlayMusic();
    // The music device's "stop".
    void StopMusic();
    void MMControl1_Done();
    void PlayVoice(const QString &file, qint64 fromMs, qint64 toMs);
    QString GetRecordFileName();
    void CharactersShow();

    // The folder of the background music files.
    static QString musicFolder();

    // True when the start-up found that the program cannot run (its message has been shown) and must end.
    bool isEnding() const { return m_ending; }

    // The settings' program defaults.
    static constexpr int DefaultRepeatTimes = 3;
    static constexpr int DefaultReadInterval = 2;
    static constexpr int DefaultSpeed = 140;
    static constexpr int MinSpeed = 60;
    static constexpr int MaxSpeed = 220;
    static constexpr quint32 DefaultEngFontColor = 65535;
    static constexpr quint32 DefaultChnFontColor = 16777215;
    static constexpr quint32 DefaultBackColor = 12582912;
    static inline const QString DefaultCharacter1 = QStringLiteral("Benoit.acs");
    static inline const QString DefaultCharacter2 = QStringLiteral("Birdie.acs");
    static inline const QString DefaultBigScene = QStringLiteral("英语九百句");
    static inline const QString DefaultSmallScene = QStringLiteral("问候语");
    // Balloon styles of the characters on screen and parked.
    static constexpr quint32 BalloonStyleShown = 0x0220000D;
    static constexpr quint32 BalloonStyleParked = 0x021C000A;
    // Characters parked off screen stand this far left of it (twips), far enough that no part of them shows.
    static constexpr int ParkedCharacterLeft = -3200;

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
    void prepareWhileSplashShows();
    void createSentenceMirror();
    void loadCharacters();
    bool loadCharacter(const QString &id, const QString &file);
    void placeCharacters();
    void createVoices();
    QPointF characterScreenPosition(int which) const;

    MainServices *m_services;
    BackgroundCheck *m_updateCheck = nullptr;
    CharacterReactions *m_characterReactions = nullptr;
    FloatingWindowHolds *m_holds = nullptr;
    std::unique_ptr<LibraryConnections> m_library;
    std::unique_ptr<PlayOrder> m_playOrder;
    std::unique_ptr<SpeechVoice> m_voice;
    std::unique_ptr<SpeechVoice> m_engVoice;
    QColor m_backColor;
    bool m_splashShowing = false;
    QString m_systemFolder;
    bool m_ending = false;
    QString m_musicFile; // the file the music device was last given
    // A number as the settings file holds it, and the value ReadConfig took from it for use. SaveConfig writes
    // the stored text back while the setting keeps that value, so bounding a number never rewrites the file.
    struct StoredNumber
    {
        QString text; // empty when the file held no number
        int value = 0;
        QString textFor(int current) const;
    };
    StoredNumber m_storedRepeatTimes;
    StoredNumber m_storedReadInterval;
    StoredNumber m_storedSpeed;

    // ==== Scenes: opening the current scene and stepping (frmMarvolenScenes.cpp) ====
public:
    void OpenCurrentScene();
    void PreviousSentence();
    void NextSentence();
    void PreviousScene();
    void NextScene();

    // Which step of the sentence cycle was counting down when playback was paused; resuming goes on with it.
    struct PausedCycle
    {
        bool showStep = false;
        bool endStep = false;
    };
    PausedCycle pausedCycle;
    // Another sentence comes up (a step, a new sentence set, the set from its start): its repeats count from 0,
    // and a paused cycle resumes with its show step instead of ending the sentence before it.
    void forgetSentenceProgress();

    // Where a scene is opened from; the opening differs a little between them.
    enum class SceneEntry
    {
        StartUp, // OpenCurrentScene: a lesson plays TempSentence as it stands when it holds that lesson
        Dialog, // the settings dialog's scene choice
        Step // PreviousScene and NextScene
    };
    // The opening recipe: puts the sentence set of (bigScene, smallScene) into set, on its first record, and the
    // clip file of a recorded-voice scene into voiceFile (empty for every other kind). A lesson is cut into
    // TempSentence first, with waitFrame shown meanwhile. Returns false when the scene cannot be played here (a
    // lesson or recorded-voice scene while the voice and text data are old, a connection that is not open, a
    // failing query or cut); an empty set is returned as it is.
    bool openSceneSet(const QString &bigScene,
        const QString &smallScene,
        SceneEntry entry,
        QWidget *waitFrame,
        RecordSet &set,
        QString &voiceFile);
    // The default scene's set on cnMain, on its first record (empty when even that query fails).
    RecordSet openDefaultSceneSet();
    // The message for a lesson or recorded-voice scene chosen while the voice and text data are old.
    static QString oldDataSceneText();
    // Whether a lesson or recorded-voice scene is refused because the voice and text data are old.
    bool isRefusedForOldData(const QString &bigScene) const;

    // The please-wait frame shown while a lesson is cut (made on first use).
    QWidget *fraWait = nullptr;

private:
    void stepScene(int direction);
    void syncSceneLists();
    QWidget *waitFrame();
    void stopCharacters();
    void cutReadingShort();
    bool m_sceneStepping = false;
    // The stored scene whose set could not be opened at start (its library failed): the default scene plays in
    // its place, but [Scene] keeps naming it until the learner chooses another scene. Empty when none.
    QString m_keptBigScene;
    QString m_keptSmallScene;
    // Whether the default scene still stands in for the kept one (the current scene is the default pair).
    bool keepsStoredScene();

private:
    // ==== Floating window: layout, toolbar, keys, sentence display, hiding (frmMarvolenWindow.cpp) ====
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
    // The command menu handler (a slot of frmAbout) that a key runs: KeyDown codes or KeyPress character codes.
    static const char *KeyHandlerName(int code, bool keyDown);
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
    void layOutHorizontally();
    void buildPhoneticLine();
    void layOutVertically();
    void parkCharacters();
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
    // ==== Sentence cycle: show, speak, wait, repeat, advance (frmMarvolenCycle.cpp) ====
public:
    void tmrForeign_Timer();
    void tmrForeignInterval_Timer();
    void tmrMoveSentence_Timer();
    // The marquee that scrolls an English line too long for the window.
    Timer *tmrMoveSentence = nullptr;

    // The Chinese line shown for a lesson sentence, which carries no translation.
    static inline const QString LessonChineseLine = QStringLiteral("< 课文不显示中文 >");
    // The tags a character's speech starts with: its speed, and a silencing tag when reading aloud is off.
    static QString SpeechTag(int speed, bool readAloud, const QString &osVersionCode);
    // The silent tag of a character that only shows the text while a recording or clip sounds.
    static QString BalloonOnlyTag(const QString &osVersionCode);
    // Expected speaking time in milliseconds of an English text of length characters at speed words a minute,
    // before the caller's own addition and floor; 0 when speed is not positive.
    static double SpeakingTimeEstimate(qint64 length, int speed);
    // The pause in milliseconds for reading a Chinese line aloud.
    static qint64 ChineseReadingPause(const QString &chinese);
    // The text a character speaks for an English line: "/" read as a blank, one leading label cut, and no
    // backslash left that the speech tags could take for a control sequence.
    static QString SpeechText(const QString &englishLine);
    // Start and end in milliseconds of a sentence's stretch of its recorded-voice file, from the stored columns.
    struct ClipRange
    {
        qint64 start = 0;
        qint64 end = 0;
    };
    static ClipRange ClipBounds(const QVariant &voiceFrom, const QVariant &voiceEnd);
    // The recorded-voice file of the current scene; every name component stays inside the voice folder.
    QString VoiceClipPath() const;
    // The same for a recorded-voice set and a clip file named apart from the current scene.
    static QString VoiceClipPathOf(const QString &bigScene, const QString &voiceFile);
    // The current record's English and Chinese as the cycle shows them (unscrambled, by scene kind); empty
    // without a current record.
    QString SentenceEnglish() const;
    QString SentenceChinese() const;

private:
    // Creates the marquee timer and connects the cycle's timers and the music device's end of track.
    void setUpCycle();
    void playListenerGesture(Character *listener);

    // ==== Word under the mouse and the dictionary window (frmMarvolenWords.cpp) ====
public:
    // Looks up the word under (X, Y), twips relative to the English line, in the dictionary window.
    void LookupWordAtCursor(double X, double Y);
    // The 0-based character index of control's text under (X, Y), twips relative to the control (as to the label
    // it mirrors); the nearest line when Y lies beside the text; -1 for an empty control.
    static qint64 Return_Offset(QTextEdit *control, double X, double Y);
    // The English word around character index pos of the text ("" when there is none or it has one letter).
    static QString GetWord(QTextEdit *control, qint64 pos);
    static QString GetWord(const QString &text, qint64 pos);
    // The bytes that end a word on the floating window: blank ( ) , . ! : ; - " ? CR LF.
    static bool IsDelimiter(quint8 c);

private:
};
