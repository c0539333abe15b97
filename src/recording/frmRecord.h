#pragma once

#include "mainwindow/FloatingWindowHold.h"
#include "platform/Form.h"
#include "recording/RecordingWindows.h"

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class RecordingDevice;
class RepeatAfterHost;
class Timer;

// The repeat-after window: the learner works through the floating window's sentence set one sentence at a time,
// hears the model voice, records their own reading, hears it back and compares the two. Every kind of play-back
// repeats on its own chain of one-shot timers until the learner presses another button, steps or closes the
// window. While it is open the floating window is disabled and silent, its cycle stopped, its music off and its
// characters parked; closing gives all of it back.
class frmRecord : public Form
{
    Q_OBJECT

public:
    struct Services
    {
        RepeatAfterHost *host = nullptr;
        RecordingDevice *device = nullptr;
        std::function<bool(const QString &)> openFolder;
        // Shows the recording joiner starting in a folder.
        std::function<void(const QString &)> openJoiner;
        // What host and device belong to, kept as long as the window.
        std::shared_ptr<void> keepAlive;
    };

    explicit frmRecord(const Services &services, QWidget *parent = nullptr);
    ~frmRecord() override;

    // The one window, when it is loaded.
    static frmRecord *instance();
    // Opens (or brings up) the one window; an empty sentence set is refused with a message before anything of the
    // floating window is touched. Returns the window, or nullptr when refused.
    static frmRecord *open(const Services &services);
    static QString emptySetText();

    // ---- State the cycle shares ----
    bool CompareMode() const { return m_compareMode; }
    qint64 RecordTime() const { return m_recordTime; }
    // "\Spd=" and the speed, made by the first recording of the run; until then the character keeps its own rate.
    static QString SpeedTag();
    static void resetSpeedTag();
    QString CurRecordFile() const { return m_curRecordFile; }
    // The learner's recording of the current sentence (the floating window's own name for it).
    QString GetCurRecordFileName();

    // ---- Handlers ----
    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdViewRecordFile_Click();
    void cmdRecordFile2MP3_Click();
    void cmdOrgnVoice_Click();
    void cmdRecord_Click();
    void cmdStop_Click();
    void cmdPlay_Click();
    void cmdCompare_Click();
    void tmrDispSentence_Timer();
    void tmrDispFlash_Timer();
    void tmrSpeak_Timer();
    void tmrPlayOrgnVoice_Timer();
    void tmrPlayRecord_Timer();
    void tmrRecord_Timer();

    // The caption's title, before the order number and the count.
    static inline const QString CaptionPrefix = QStringLiteral("Marvolen——复读跟读 ");

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;

private:
    // ---- Controls ----
    QLabel *lblsentence = nullptr;
    QLabel *lblDispScene = nullptr;
    QLabel *lblCurRecordFile = nullptr;
    QLabel *lblDisplay = nullptr;
    QLabel *Label1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QPushButton *cmdOrgnVoice = nullptr;
    QPushButton *cmdRecord = nullptr;
    QPushButton *cmdStop = nullptr;
    QPushButton *cmdPlay = nullptr;
    QPushButton *cmdCompare = nullptr;
    QPushButton *cmdPrevious = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdViewRecordFile = nullptr;
    QPushButton *cmdRecordFile2MP3 = nullptr;
    Timer *tmrDispSentence = nullptr;
    Timer *tmrDispFlash = nullptr;
    Timer *tmrSpeak = nullptr;
    Timer *tmrPlayRecord = nullptr;
    Timer *tmrPlayOrgnVoice = nullptr;
    Timer *tmrRecord = nullptr;

    void createControls();
    void showSentenceAndStart();
    void showCurrentRecord();
    void stopForStep();
    // The speaking-time estimate of the sentence shown.
    qint64 estimate() const;
    // Plays the model once: the recorded-voice stretch, the English voice or the first character; RecordTime
    // becomes the model's duration.
    void playModel();
    void modelTick(Timer *ticked, Timer *next);
    // The learner's new recording replaces the old one only when it is complete: it was recorded under a work
    // name beside it, which is renamed over the old one here. Anything less keeps the old recording.
    void finishRecording();
    void discardRecording();
    // A recording that could not start (no capture device, or a busy one): the status line and the buttons say
    // what there is.
    void recordingNotStarted(const QString &reason);
    void setRecordingButtons(bool recording);
    void showRecordingLabel();

    Services m_services;
    FloatingWindowHold m_hold;
    bool m_compareMode = false;
    qint64 m_recordTime = 0;
    QString m_curRecordFile;
    QString m_workFile; // the recording in progress, under its work name
    bool m_savedReadRecordFirst = false;
    int m_savedRepeatTimes = 0;
    bool m_flashOn = false;
};
