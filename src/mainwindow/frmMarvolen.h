#pragma once

#include "mainwindow/CharacterReactions.h"
#include "platform/Form.h"
#include "platform/characters/CharacterRequest.h"
#include "platform/database/RecordSet.h"

#include <QColor>
#include <QPointer>

#include <array>
#include <memory>

class Character;
class Connection;
class LibraryConnections;
class PlayOrder;
class QLabel;
class QPushButton;
class QTextEdit;
class SpeechVoice;
class Timer;
class UpdateCheck;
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

    CharacterReactions *characterReactions() const { return m_characterReactions; }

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
    UpdateCheck *updateCheck() const { return m_updateCheck; }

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
    int lReplaceBin(const QString &path) const;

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

    // A Windows colour value (0x00BBGGRR) as a colour.
    static QColor colorFromBgr(quint32 bgr);

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void trace(const QString &step);
    void createControls();
    void loadCharacters();
    bool loadCharacter(const QString &id, const QString &file);
    void placeCharacters();
    void createVoices();
    QPointF characterScreenPosition(int which) const;

    MainServices *m_services;
    UpdateCheck *m_updateCheck = nullptr;
    CharacterReactions *m_characterReactions = nullptr;
    std::unique_ptr<LibraryConnections> m_library;
    std::unique_ptr<PlayOrder> m_playOrder;
    std::unique_ptr<SpeechVoice> m_voice;
    std::unique_ptr<SpeechVoice> m_engVoice;
    QColor m_backColor;
    QString m_systemFolder;
    bool m_ending = false;
    QString m_musicFile; // the file the music device was last given

    // ==== Scenes: opening the current scene and stepping (frmMarvolenScenes.cpp) ====
public:
    void OpenCurrentScene();
    void PreviousSentence();
    void NextSentence();
    void PreviousScene();
    void NextScene();

private:
    // ==== Floating window: layout, toolbar, keys, sentence display, hiding (frmMarvolenWindow.cpp) ====
public:
    void DisplaySentence(const QString &english, const QString &chinese);
    void HideWindow();

private:
    // ==== Sentence cycle: show, speak, wait, repeat, advance (frmMarvolenCycle.cpp) ====
public:
    void tmrForeign_Timer();
    void tmrForeignInterval_Timer();

private:
    // ==== Word under the mouse and the dictionary window (frmMarvolenWords.cpp) ====
public:
    void LookupWordAtCursor();

private:
};
