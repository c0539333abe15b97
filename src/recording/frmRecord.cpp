#include "recording/frmRecord.h"

#include "library/PathRules.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/database/RecordSet.h"
#include "recording/RecordingDevice.h"
#include "recording/RepeatAfterHost.h"
#include "recording/RepeatAfterTiming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUuid>

#include <cstdio>

namespace {

const QString RecordedVoicePrefix = QStringLiteral("真人语音\\");
const QString NoRecordingText = QStringLiteral("当前没有录音文件。");
const QString HasRecordingText = QStringLiteral("已有录音:");
const QString FollowPrompt = QStringLiteral("请跟读.....");
constexpr qint64 StartSoonMs = 10;
constexpr qint64 AfterPlayBackMs = 500;

QString &speedTagStore()
{
    // Lives for the run, as the window object of the old forms did: the tag made by the first recording stays
    // through later openings.
    static QString tag;
    return tag;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void arm(Timer *timer, qint64 ms)
{
    timer->setInterval(ms);
    timer->setEnabled(true);
}

} // namespace

frmRecord::frmRecord(const Services &services, QWidget *parent)
    : Form(parent)
    , m_services(services)
{
    createControls();
    FormRegistry::slot<frmRecord>() = this;
}

frmRecord::~frmRecord()
{
    discardRecording();
}

frmRecord *frmRecord::instance()
{
    return loadedForm<frmRecord>();
}

QString frmRecord::emptySetText()
{
    return QStringLiteral("当前情景中没有句子，无法进行复读跟读。\r\n请先在设置中选择一个有句子的情景。");
}

frmRecord *frmRecord::open(const Services &services)
{
    if (frmRecord *window = instance()) {
        window->show();
        window->raise();
        return window;
    }
    // Refused before the floating window is touched: the window needs at least one sentence to show.
    if (services.host->sentences().RecordCount() == 0) {
        MsgBox(emptySetText(), MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen——提示"));
        return nullptr;
    }
    auto *window = new frmRecord(services);
    window->load();
    RecordingWindows::centreOnScreen(window);
    window->show();
    return window;
}

QString frmRecord::SpeedTag()
{
    return speedTagStore();
}

void frmRecord::resetSpeedTag()
{
    speedTagStore().clear();
}

void frmRecord::createControls()
{
    setWindowTitle(CaptionPrefix);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    setFixedSize(600, 352);

    lblDispScene = new QLabel(this);
    lblDispScene->setGeometry(12, 10, 576, 22);
    Frame1 = new QGroupBox(this);
    Frame1->setGeometry(12, 36, 576, 150);
    lblCurRecordFile = new QLabel(Frame1);
    lblCurRecordFile->setWordWrap(true);
    lblCurRecordFile->setTextFormat(Qt::PlainText);
    lblCurRecordFile->setGeometry(10, 8, 556, 40);
    lblsentence = new QLabel(Frame1);
    QFont sentenceFont(QStringLiteral("Arial"));
    sentenceFont.setPointSize(15);
    lblsentence->setFont(sentenceFont);
    lblsentence->setWordWrap(true);
    lblsentence->setTextFormat(Qt::PlainText);
    lblsentence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblsentence->setGeometry(10, 52, 556, 90);
    lblDisplay = new QLabel(this);
    lblDisplay->setStyleSheet(QStringLiteral("color: red;"));
    lblDisplay->setGeometry(12, 192, 576, 22);
    Label1 = new QLabel(QStringLiteral("点击'录音'按钮，当出现'请跟读'时请对着麦克风朗读英语句子"), this);
    Label1->setWordWrap(true);
    Label1->setGeometry(12, 216, 576, 40);

    const auto button = [this](const QString &text, int column, int row) {
        auto *b = new QPushButton(text, this);
        b->setGeometry(12 + column * 147, 264 + row * 42, 135, 32);
        return b;
    };
    cmdOrgnVoice = button(QStringLiteral("听原音&O"), 0, 0);
    cmdRecord = button(QStringLiteral("录音&R"), 1, 0);
    // Lies exactly over cmdRecord and is shown only while recording.
    cmdStop = button(QStringLiteral("停止录音&S"), 1, 0);
    cmdStop->setGeometry(cmdRecord->geometry());
    cmdStop->hide();
    cmdPlay = button(QStringLiteral("听录音&L"), 2, 0);
    cmdCompare = button(QStringLiteral("对比&C"), 3, 0);
    cmdPrevious = button(QStringLiteral("上一句&P"), 0, 1);
    cmdNext = button(QStringLiteral("下一句&N"), 1, 1);
    cmdViewRecordFile = button(QStringLiteral("浏览&V"), 2, 1);
    cmdRecordFile2MP3 = button(QStringLiteral("合并录音"), 3, 1);

    tmrDispSentence = new Timer(this);
    tmrDispSentence->setInterval(500);
    tmrDispFlash = new Timer(this);
    tmrDispFlash->setEnabled(false);
    tmrDispFlash->setInterval(200);
    tmrSpeak = new Timer(this);
    tmrSpeak->setEnabled(false);
    tmrSpeak->setInterval(StartSoonMs);
    tmrPlayRecord = new Timer(this);
    tmrPlayRecord->setEnabled(false);
    tmrPlayRecord->setInterval(StartSoonMs);
    tmrPlayOrgnVoice = new Timer(this); // on, but idle at interval 0
    tmrRecord = new Timer(this);
    tmrRecord->setEnabled(false);
    nameControls({ { lblsentence, "lblsentence" },
        { lblDispScene, "lblDispScene" },
        { lblCurRecordFile, "lblCurRecordFile" },
        { lblDisplay, "lblDisplay" },
        { Label1, "Label1" },
        { Frame1, "Frame1" },
        { cmdOrgnVoice, "cmdOrgnVoice" },
        { cmdRecord, "cmdRecord" },
        { cmdStop, "cmdStop" },
        { cmdPlay, "cmdPlay" },
        { cmdCompare, "cmdCompare" },
        { cmdPrevious, "cmdPrevious" },
        { cmdNext, "cmdNext" },
        { cmdViewRecordFile, "cmdViewRecordFile" },
        { cmdRecordFile2MP3, "cmdRecordFile2MP3" },
        { tmrDispSentence, "tmrDispSentence" },
        { tmrDispFlash, "tmrDispFlash" },
        { tmrSpeak, "tmrSpeak" },
        { tmrPlayRecord, "tmrPlayRecord" },
        { tmrPlayOrgnVoice, "tmrPlayOrgnVoice" },
        { tmrRecord, "tmrRecord" } });

    connect(cmdOrgnVoice, &QPushButton::clicked, this, &frmRecord::cmdOrgnVoice_Click);
    connect(cmdRecord, &QPushButton::clicked, this, &frmRecord::cmdRecord_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmRecord::cmdStop_Click);
    connect(cmdPlay, &QPushButton::clicked, this, &frmRecord::cmdPlay_Click);
    connect(cmdCompare, &QPushButton::clicked, this, &frmRecord::cmdCompare_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmRecord::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmRecord::cmdNext_Click);
    connect(cmdViewRecordFile, &QPushButton::clicked, this, &frmRecord::cmdViewRecordFile_Click);
    connect(cmdRecordFile2MP3, &QPushButton::clicked, this, &frmRecord::cmdRecordFile2MP3_Click);
    connect(tmrDispSentence, &Timer::timeout, this, &frmRecord::tmrDispSentence_Timer);
    connect(tmrDispFlash, &Timer::timeout, this, &frmRecord::tmrDispFlash_Timer);
    connect(tmrSpeak, &Timer::timeout, this, &frmRecord::tmrSpeak_Timer);
    connect(tmrPlayRecord, &Timer::timeout, this, &frmRecord::tmrPlayRecord_Timer);
    connect(tmrPlayOrgnVoice, &Timer::timeout, this, &frmRecord::tmrPlayOrgnVoice_Timer);
    connect(tmrRecord, &Timer::timeout, this, &frmRecord::tmrRecord_Timer);
}

QString frmRecord::GetCurRecordFileName()
{
    return m_services.host->recordFileName();
}

void frmRecord::Form_Load()
{
    RepeatAfterHost &host = *m_services.host;
    m_savedReadRecordFirst = host.readRecordFirst();
    host.setReadRecordFirst(false);
    m_savedRepeatTimes = host.repeatTimes();

    lblDispScene->setText(host.bigScene() + QLatin1Char('-') + host.smallScene());

    // The floating window takes no input, its cycle and music stop and the characters are parked without
    // balloons; the hold puts every part back as it was when the window closes.
    HoldRequest request;
    request.disableWindow = true;
    request.disablePicSymbol = true;
    request.stopCycle = true;
    request.silenceMusic = true;
    request.characters = HoldRequest::Characters::Park;
    request.balloonStyle = 0;
    m_hold = host.holder().take(request);
    host.silenceSpeech();

    // The window always starts at the first sentence of the set, whatever the floating window showed.
    host.sentences().MoveFirst();
    showCurrentRecord();
    showSentenceAndStart();
}

void frmRecord::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    RepeatAfterHost &host = *m_services.host;
    host.setReadRecordFirst(m_savedReadRecordFirst);
    host.setRepeatTimes(m_savedRepeatTimes);

    m_compareMode = false;
    for (Timer *t : { tmrDispSentence, tmrDispFlash, tmrSpeak, tmrPlayRecord, tmrPlayOrgnVoice, tmrRecord })
        t->setEnabled(false);
    // A recording still running is thrown away: the learner keeps the recording they had.
    discardRecording();
    m_services.device->stopPlaying();
    host.silenceSpeech();

    // The floating window comes back as it was, and its cycle goes on from the sentence last shown here.
    m_hold.release();
    host.resumeCycleOnCurrentRecord();
}

void frmRecord::showCurrentRecord()
{
    RecordSet &set = m_services.host->sentences();
    setWindowTitle(CaptionPrefix + set.Fields(QStringLiteral("OrderNo")).toString() + QLatin1Char('/')
        + QString::number(set.RecordCount()));
    lblsentence->setText(m_services.host->sentenceEnglish());
}

void frmRecord::showRecordingLabel()
{
    lblCurRecordFile->setText(isFile(m_curRecordFile) ? HasRecordingText + m_curRecordFile : NoRecordingText);
}

void frmRecord::showSentenceAndStart()
{
    m_curRecordFile = GetCurRecordFileName();
    m_compareMode = false;
    if (isFile(m_curRecordFile)) {
        lblCurRecordFile->setText(HasRecordingText + m_curRecordFile);
        cmdPlay->setEnabled(true);
        cmdPlay_Click();
    } else {
        cmdPlay->setEnabled(false);
        lblCurRecordFile->setText(NoRecordingText);
        arm(tmrSpeak, StartSoonMs);
    }
}

void frmRecord::stopForStep()
{
    m_compareMode = false;
    tmrSpeak->setEnabled(false);
    tmrPlayRecord->setEnabled(false);
    lblDisplay->clear();
    cmdPlay->setEnabled(false);
    m_services.device->stopPlaying();
    m_services.host->silenceSpeech();
    m_services.host->stopCycle();
}

void frmRecord::cmdNext_Click()
{
    stopForStep();
    RecordSet &set = m_services.host->sentences();
    set.MoveNext();
    // After the last sentence comes the first.
    if (set.Eof())
        set.MoveFirst();
    showCurrentRecord();
    showSentenceAndStart();
}

void frmRecord::cmdPrevious_Click()
{
    stopForStep();
    RecordSet &set = m_services.host->sentences();
    set.MovePrevious();
    // At the first sentence the window stays on it.
    if (set.Bof())
        set.MoveFirst();
    showCurrentRecord();
    showSentenceAndStart();
}

void frmRecord::tmrDispSentence_Timer()
{
    lblsentence->setText(m_services.host->sentenceEnglish());
}

void frmRecord::tmrDispFlash_Timer()
{
    lblDisplay->setText(m_flashOn ? FollowPrompt : QString());
    m_flashOn = !m_flashOn;
}

void frmRecord::cmdViewRecordFile_Click()
{
    const QString folder = folderOf(m_services.host->recordFileName());
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        if (m_services.openFolder)
            m_services.openFolder(folder);
        return;
    }
    MsgBox(QStringLiteral(" 不存在目录 '") + folder + QStringLiteral("'！\r\n请先进行录音，然后再浏览。"),
        MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
        QStringLiteral("Marvolen——提示"));
}

void frmRecord::cmdRecordFile2MP3_Click()
{
    const QString folder = folderOf(GetCurRecordFileName());
    if (m_services.openJoiner)
        m_services.openJoiner(folder);
}

qint64 frmRecord::estimate() const
{
    return RepeatAfterTiming::estimate(lblsentence->text().size(), m_services.host->speed());
}

void frmRecord::playModel()
{
    RepeatAfterHost &host = *m_services.host;
    const QString text = lblsentence->text();
    // Only a file counts as the recorded voice; a scene without one is spoken.
    const QString clip = host.voiceClipPath();
    if (host.bigScene().contains(RecordedVoicePrefix) && isFile(clip)) {
        const RepeatAfterHost::ClipStretch stretch = host.clipStretch();
        host.playVoice(clip, stretch.start, stretch.end);
        m_recordTime = RepeatAfterTiming::modelDuration(stretch.start, stretch.end, m_recordTime);
    } else if (host.englishVoiceSpeaksForCharacter()) {
        host.speakEnglish(text);
    } else {
        host.characterSpeaks(SpeedTag(), text);
    }
}

void frmRecord::modelTick(Timer *ticked, Timer *next)
{
    ticked->setEnabled(false);
    // A play-back of the learner's recording ends here; a recording in progress never does (the model replay is
    // off while recording).
    m_services.device->stopPlaying();
    lblDisplay->setText(QStringLiteral("正在播放原音..."));
    m_recordTime = estimate();
    playModel();
    arm(next, m_recordTime);
}

void frmRecord::tmrSpeak_Timer()
{
    modelTick(tmrSpeak, tmrPlayRecord);
}

void frmRecord::tmrPlayOrgnVoice_Timer()
{
    modelTick(tmrPlayOrgnVoice, tmrPlayOrgnVoice);
}

void frmRecord::tmrPlayRecord_Timer()
{
    tmrPlayRecord->setEnabled(false);
    m_recordTime = estimate();
    const QString file = GetCurRecordFileName();
    if (!isFile(file)) {
        // No recording yet: the model follows at once.
        arm(tmrSpeak, StartSoonMs);
        return;
    }
    lblDisplay->setText(QStringLiteral("正在播放录音..."));
    m_services.device->stopPlaying();
    m_services.device->play(file);
    arm(m_compareMode ? tmrSpeak : tmrPlayRecord, m_recordTime + AfterPlayBackMs);
}

void frmRecord::setRecordingButtons(bool recording)
{
    for (QPushButton *b : { cmdCompare, cmdPrevious, cmdNext, cmdOrgnVoice, cmdRecord })
        b->setEnabled(!recording);
    // Hearing the learner's recording needs one: without it the button stays off, as for a sentence shown
    // without a recording.
    cmdPlay->setEnabled(!recording && isFile(m_curRecordFile));
    cmdStop->setVisible(recording);
    if (recording)
        cmdStop->raise();
}

void frmRecord::cmdRecord_Click()
{
    RepeatAfterHost &host = *m_services.host;
    host.silenceSpeech();

    const QString target = GetCurRecordFileName();
    const QString folder = folderOf(target);
    if (target.isEmpty() || !PathRules::makeFolders(folder)) {
        MsgBox(QStringLiteral("无法建立录音目录 '") + folder + QStringLiteral("'，请检查磁盘空间和权限。"),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen-错误提示"));
        return;
    }
    m_curRecordFile = target;

    // Every loop stops, the model replay too: it would cut the recording short and play into the microphone.
    for (Timer *t : { tmrSpeak, tmrPlayRecord, tmrRecord, tmrDispFlash, tmrPlayOrgnVoice })
        t->setEnabled(false);
    lblDisplay->clear();
    m_compareMode = true;
    m_services.device->stopPlaying();
    host.stopCycle();
    setRecordingButtons(true);

    m_recordTime = estimate();
    speedTagStore() = QStringLiteral("\\Spd=") + QString::number(host.speed()) + QLatin1Char('\\');

    // The new recording goes under a work name beside the old one; the old one stays until it is complete.
    m_workFile = folder + QStringLiteral("/.recording-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QStringLiteral(".wav");
    QString error;
    if (!m_services.device->startRecording(m_workFile, &error)) {
        m_workFile.clear();
        const QString reason = error.isEmpty() ? QStringLiteral("录音装置正在被其他程序使用中，请检查！") : error;
        MsgBox(reason, MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen-错误提示"));
        recordingNotStarted(reason);
        return;
    }
    // The prompt only once the device records: behind a failure message it would ask for a reading that is not
    // being recorded.
    lblDisplay->setText(FollowPrompt);
    tmrDispFlash->setEnabled(true);
    arm(tmrRecord, m_recordTime + AfterPlayBackMs);
}

void frmRecord::recordingNotStarted(const QString &reason)
{
    setRecordingButtons(false);
    showRecordingLabel();
    if (isFile(m_curRecordFile)) {
        // The recording the sentence already has is compared with the model, as after stopping a recording.
        lblDisplay->clear();
        cmdStop_Click();
        return;
    }
    // Nothing was recorded and there is nothing to compare: the window stands with the reason in its status
    // line, instead of a compare loop that would only repeat the model under a status that has no recording to
    // come. The learner can still hear the model (听原音), step on, or try again.
    lblDisplay->setText(reason);
}

void frmRecord::finishRecording()
{
    if (m_workFile.isEmpty())
        return;
    const QString work = m_workFile;
    m_workFile.clear();
    QString error;
    if (!m_services.device->finishRecording(&error) || !isFile(work)) {
        QFile::remove(work);
        if (!error.isEmpty())
            MsgBox(QStringLiteral("录音没有保存，原有的录音保持不变。\r\n") + error,
                MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
                QStringLiteral("Marvolen-错误提示"));
        return;
    }
    // rename() replaces the old recording in one step.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(m_curRecordFile).constData()) != 0) {
        QFile::remove(work);
        MsgBox(QStringLiteral("录音没有保存，原有的录音保持不变。\r\n无法写入文件 '") + m_curRecordFile
                + QStringLiteral("'。"),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen-错误提示"));
    }
}

void frmRecord::discardRecording()
{
    if (m_workFile.isEmpty())
        return;
    if (m_services.device && m_services.device->isRecording())
        m_services.device->cancelRecording();
    QFile::remove(m_workFile);
    m_workFile.clear();
}

void frmRecord::tmrRecord_Timer()
{
    tmrRecord->setEnabled(false);
    finishRecording();
    showRecordingLabel();
    tmrDispFlash->setEnabled(false);
    setRecordingButtons(false);
    // The new recording plays first, then the model, in turn.
    arm(tmrPlayRecord, StartSoonMs);
}

void frmRecord::cmdStop_Click()
{
    tmrRecord->setEnabled(false);
    tmrDispFlash->setEnabled(false);
    lblDisplay->clear();
    setRecordingButtons(false);
    finishRecording();
    showRecordingLabel();
    cmdCompare_Click();
}

void frmRecord::cmdCompare_Click()
{
    m_services.host->silenceSpeech();
    m_services.device->stopPlaying();
    m_compareMode = true;
    tmrPlayRecord->setEnabled(false);
    tmrPlayOrgnVoice->setEnabled(false);
    arm(tmrSpeak, StartSoonMs);
}

void frmRecord::cmdPlay_Click()
{
    tmrSpeak->setEnabled(false);
    tmrPlayOrgnVoice->setEnabled(false);
    m_services.host->silenceSpeech();
    m_services.device->stopPlaying();
    m_compareMode = false;
    arm(tmrPlayRecord, StartSoonMs);
}

void frmRecord::cmdOrgnVoice_Click()
{
    if (!m_workFile.isEmpty())
        return; // no model replay while recording
    tmrSpeak->setEnabled(false);
    tmrPlayRecord->setEnabled(false);
    m_services.host->silenceSpeech();
    m_services.device->stopPlaying();
    m_compareMode = false;
    arm(tmrPlayOrgnVoice, StartSoonMs);
}
