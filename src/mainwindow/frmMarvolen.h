#pragma once

#include "mainwindow/CharacterReactions.h"
#include "mainwindow/CycleNumbers.h"
#include "mainwindow/FloatingCharacters.h"
#include "mainwindow/FloatingWindowControls.h"
#include "mainwindow/FloatingWindowServices.h"
#include "mainwindow/PhoneticLine.h"
#include "mainwindow/SentenceSpeech.h"
#include "mainwindow/StudySession.h"
#include "mainwindow/StudySwitches.h"
#include "mainwindow/TextAdvances.h"
#include "platform/BgrColor.h"
#include "platform/Form.h"
#include "platform/characters/Character.h"
#include "platform/characters/CharacterRequest.h"
#include "startup/Settings.h"

#include <QColor>
#include <QPointer>

#include <array>
#include <memory>

class BackgroundCheck;
class BackgroundMusic;
class Character;
class CommandMenu;
class FloatingWindowHolder;
class FloatingWindowHolds;
class QLabel;
class QMouseEvent;
class QPushButton;
class QTextEdit;
class SpeechVoice;
class Timer;
class ShellHost;
struct MainServices;

// The always-on-top floating sentence window: it shows the learner's study (its StudySession, which it owns for
// the whole run) and owns the characters and the voices (its FloatingCharacters).
class frmMarvolen : public Form,
                    public CharacterReactionsHost,
                    private StudyView,
                    public PlaybackControl,
                    public WindowPlacement,
                    public SentenceDisplay,
                    private FloatingWindowControls
{
    Q_OBJECT

public:
    explicit frmMarvolen(QWidget *parent = nullptr);
    ~frmMarvolen() override;

    // The groups of operations the other windows use, passed into them where they are made.
    FloatingWindowServices windowServices();
    // The floating window's groups while it is loaded, else none: for windows that can live without it.
    static FloatingWindowServices loadedWindowServices();

    // The learner's study: the scene, its sentence set, the reading choices and the sentence cycle.
    StudySession &session() { return *m_session; }

    // ---- Scene, sentence set and settings: the session's, as the window's tests reach them ----
    bool VoiceTextDataOld() const { return m_session->VoiceTextDataOld(); }
    QString VoiceClipPath() const { return m_session->VoiceClipPath(); }
    QString GetRecordFileName() { return m_session->GetRecordFileName(); }
    void PreviousSentence() { m_session->PreviousSentence(); }
    void NextSentence() { m_session->NextSentence(); }
    void PreviousScene() { m_session->PreviousScene(); }
    void NextScene() { m_session->NextScene(); }
    void ReadConfig() { m_session->ReadConfig(); }
    void SaveConfig() { m_session->SaveConfig(); }

    // ---- Playback: the pause, the clips and the music ----
    void pauseCycle() override;
    void resumeCycle() override;
    void showPauseEnded() override;
    void PlayVoice(const QString &file, qint64 fromMs, qint64 toMs) override;
    // The background music: its tracks, the chosen one, playing and stopping it.
    BackgroundMusic &music() override { return *m_music; }
    // Whether the reader window is open, as the reader sets it.
    bool readerOpen() const { return m_readerOpen; }
    void setReaderOpen(bool open) override { m_readerOpen = open; }

    // ---- Characters and voices: the window's FloatingCharacters, handed out as the CharactersAndVoices group ----
    FloatingCharacters &characters() { return *m_characters; }
    SpeechVoice *Voice() const { return m_characters->Voice(); }
    SpeechVoice *EngVoice() const { return m_characters->EngVoice(); }
    // The first character's double-size flag, which lives with the characters' behaviour.
    bool Character1Enlarged() const { return m_characters->Character1Enlarged(); }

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
    void setAutoHide(bool on) override;
    void startFlashing() override;
    void stopFlashing() override;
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
    static inline const QString DefaultCharacter1 = StudySession::DefaultCharacter1;
    static inline const QString DefaultCharacter2 = StudySession::DefaultCharacter2;
    static inline const QString DefaultBigScene = StudySession::DefaultBigScene;
    static inline const QString DefaultSmallScene = StudySession::DefaultSmallScene;
    // Where characters wait off screen (pixels): parked with the window or while another window holds it.
    static constexpr int ParkedCharacterPlace = FloatingCharacters::ParkedCharacterPlace;
    // The balloon style of the characters on screen.
    static constexpr quint32 BalloonStyleShown = FloatingCharacters::BalloonStyleShown;

    // A Windows colour value (0x00BBGGRR) as a colour.
    static QColor colorFromBgr(quint32 bgr) { return ::colorFromBgr(bgr); }
    // Left of a child control in twips.
    static double controlLeft(const QWidget *control);
    static void setControlLeft(QWidget *control, double twips);
    // 1 while a toolbar picture shows its pressed border, 0 otherwise.
    static int BorderStyle(const QLabel *image);
    // The window's fonts with a sample of the text each shows, to find them before the window is shown.
    using FontSample = FloatingWindowControls::FontSample;
    static QList<FontSample> fontSamples() { return FloatingWindowControls::fontSamples(); }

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
    void tmrMoveSentence_Timer();
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The learner's study, a child of the window.
    StudySession *m_session;

    bool m_readerOpen = false;

    // The please-wait frame shown while a lesson is cut (made on first use).
    QWidget *fraWait = nullptr;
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
    void watchControls();
    void createTimers();
    void makeRoomForExpandButton();
    void showSplashAndWindow();
    void startPlaying();
    void prepareWhileSplashShows();

    MainServices *m_services;
    BackgroundCheck *m_updateCheck = nullptr;
    FloatingWindowHolds *m_holds = nullptr;
    BackgroundMusic *m_music;
    // The two characters and the two voices.
    FloatingCharacters *m_characters;
    QColor m_backColor;
    bool m_splashShowing = false;
    bool m_ending = false;

    // ---- Scenes: opening the current scene and stepping ----
    QWidget *waitFrame();

    // ---- What the session asks of the window ----
    bool autoHideChosen() const override;
    QString chosenMusic() const override;
    void settingsRead() override;
    void sceneOpened() override;
    void showSceneHint(const QString &hint) override { setSentenceHint(hint); }
    void sceneStepped() override;
    void putAwayHiddenCharacters() override { m_characters->putAwayHiddenCharacters(); }
    void takeTurns() override { m_characters->takeTurns(); }
    void showSentence(const QString &english, const QString &chinese) override { DisplaySentence(english, chinese); }
    QString shownEnglishLine() const override { return shownEnglish(); }
    QString shownChineseLine() const override { return shownChinese(); }
    void speakerSpeaks(const QString &taggedText) override { m_characters->speakerSpeaks(taggedText); }
    void englishVoiceSpeaks(const QString &text) override { m_characters->englishVoiceSpeaks(text); }
    void turnEnded() override { m_characters->turnEnded(); }
    void playVoice(const QString &file, qint64 fromMs, qint64 toMs) override { PlayVoice(file, fromMs, toMs); }
    void speakChinese(const QString &text) override { m_characters->speakChinese(text); }
    void stopChineseVoice() override { m_characters->stopChineseVoice(); }
    void stopCharacters() override { m_characters->stopCharacters(); }
    void startMarquee(qint64 wait) override;
    void stopMarquee() override;
    void showWait() override;
    void hideWait() override;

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
    void toolbarImageClick(QLabel *image);
    void setWindowHeight(double twips);
    // The window back at the top edge, its bottom line red, the auto-hide counting again and the flash off.
    void revealWindow();
    bool m_toolbarShown = false;
    QString m_lastEnglish; // the English sentence last laid out, in lower case
    QString m_displayedEnglish; // what the layout put on the English line
    // The widths of the English and phonetic lines' pieces, kept from sentence to sentence for the lines' fonts.
    std::unique_ptr<TextAdvances> m_englishAdvances;
    std::unique_ptr<TextAdvances> m_phoneticAdvances;
    // What the word list said about the words of the last sentences, for the phonetic line.
    PhoneticLine::TranscriptionCache m_transcriptions;
    double m_lastHoverX = 0;
    double m_lastHoverY = 0;
    QPoint m_dragOffset;
    QObject *m_dragSource = nullptr;

    // ---- Sentence cycle: show, speak, wait, repeat, advance ----
    // Creates the marquee timer and connects the cycle's timers and the music device's end of track.
    void setUpCycle();
};
