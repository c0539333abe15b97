#pragma once

#include "library/MaterialKind.h"
#include "mainwindow/FloatingWindowHold.h"
#include "mainwindow/LibraryTree.h"
#include "platform/Form.h"
#include "platform/database/RecordSet.h"
#include "recording/SceneRecorder.h"
#include "recording/SceneToMp3.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class AtomicFile;
class Character;
class CharactersAndVoices;
class FileChooser;
class PlaybackControl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class StudySession;
class Timer;

// The window that reads one small scene of the library aloud while it records the sound into an MP3 file, with an
// LRC lyric file of the English lines beside it.
class frmConvert2MP3 : public Form
{
    Q_OBJECT

public:
    // What the window works with, given by whoever opens it.
    struct Services
    {
        CharactersAndVoices *characters = nullptr; // who reads each sentence, and the voices
        StudySession *session = nullptr; // the reading speed
        PlaybackControl *playback = nullptr; // the clip player
        FloatingWindowHolder *holder = nullptr; // the floating window, parked and stopped while this one is open
        LibraryTree::Sources library;
        Connection *voiceText = nullptr; // the recorded-voice sets' sentences
        bool voiceTextDataOld = false;
        std::shared_ptr<SceneRecorder> recorder; // records the program's mix; without one nothing can be recorded
        FileChooser *files = nullptr; // the system's dialogs when not given
        QString mp3Folder; // the default output folder
        QString homePage; // the lyric header's second "by" line
        std::function<void(const QString &folder)> openFolder;
    };

    explicit frmConvert2MP3(Services services, QWidget *parent = nullptr);
    ~frmConvert2MP3() override;

    // Shows the one window, making and loading it first when it is not open.
    static frmConvert2MP3 &open(const std::function<Services()> &makeServices);

    bool isConverting() const { return m_converting; }
    const Material &scene() const { return m_scene; }
    const RecordSet &sentences() const { return rsSentence; }
    QString voiceFile() const { return VoiceFile; }
    Mp3Settings mp3Settings() const { return m_mp3; }
    SceneRecorder &recorder() const { return *m_services.recorder; }
    const QList<RecordingInput> &inputs() const { return m_inputs; }

public slots:
    void TreeViewText_NodeClick(QTreeWidgetItem *node);
    void cmdStart_Click();
    void cmdStop_Click();
    void cmdDefault_Click();
    void cmdFile_Click();
    void cmdViewMP3_Click();
    void cmbBitRate_Click(int index);
    void cmbSampling_Click(int index);
    void cmbMP3Channels_Click(int index);
    void tmrForeign_Timer();
    void tmrForeignInterval_Timer();
    void tmrTimeCount_Timer();
    void AudioRecord_Timer(int left, int right, qint64 frames);

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool &cancel) override;
    void Form_Unload(bool &cancel) override;

private:
    // ---- Controls ----
    QWidget *fraConfig = nullptr;
    QTreeWidget *TreeViewText = nullptr;
    QLabel *lbltext = nullptr;
    QLineEdit *txtForeign = nullptr;
    QLineEdit *txtLocal = nullptr;
    QComboBox *cmbMP3Channels = nullptr;
    QComboBox *cmbSampling = nullptr;
    QComboBox *cmbBitRate = nullptr;
    QSpinBox *UpDownReadCount = nullptr;
    QSpinBox *UpDownInterval = nullptr;
    QCheckBox *chkSongWords = nullptr;
    QCheckBox *chkChineseTTS = nullptr;
    QPushButton *cmdDefault = nullptr;
    QComboBox *DeviceCombo = nullptr;
    QLabel *lblDeviceNote = nullptr;
    QLineEdit *txtFileName = nullptr;
    QPushButton *cmdFile = nullptr;
    QPushButton *cmdViewMP3 = nullptr;
    std::array<QProgressBar *, 2> Meter {};
    QLabel *lblRecordSamples = nullptr;
    QLabel *lblRecordTime = nullptr;
    QLabel *lblRecordSize = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblOutputPercent = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdStop = nullptr;
    Timer *tmrForeign = nullptr;
    Timer *tmrForeignInterval = nullptr;
    Timer *tmrTimeCount = nullptr;

    void buildControls();
    void buildSettings(QWidget *parent);
    void buildRecording(QWidget *parent);
    void placeCharacters();
    void LoadSceneTree();
    void showOptions(const SceneToMp3::Options &options);
    SceneToMp3::Options optionsShown() const;
    void SelectMixInput();
    void clearScene();
    // Stops the loop and the recorder; complete says whether the set was read to its end.
    void StopConversion(bool complete);
    bool writeLrc(const QStringList &lines);
    // The character whose turn it is, switched on every reading.
    Character *nextSpeaker();
    qint64 recordedMs() const;
    void showStartButton(bool start);

    Services m_services;
    FloatingWindowHold m_hold;
    QList<RecordingInput> m_inputs; // parallel to DeviceCombo's entries
    Material m_scene;
    RecordSet rsSentence;
    QString VoiceFile;
    QString LrcFile;
    QString m_outputPath;
    Mp3Settings m_mp3;
    QTreeWidgetItem *m_sceneNode = nullptr; // the leaf last clicked
    int ReadCount = 1;
    int ReadIntervalSecs = 2;
    int RepeatCount = 0;
    qint64 m_startMs = 0;
    bool m_converting = false;
    bool m_readChinese = false;
    std::unique_ptr<AtomicFile> m_lyrics; // the lyric file while a conversion with lyrics runs
    bool m_lrcFailed = false; // the lyric file could not take its name after its MP3 did
    bool m_loadingScene = false;
    bool m_waitForEnglishVoice = false;
};
