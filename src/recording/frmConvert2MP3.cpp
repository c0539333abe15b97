/*
 * Reads the sentences of a chosen library scene aloud, one after another, while a recorder
 * captures the sound into an MP3, optionally with a timed lyric file. Clicking a leaf loads the
 * sentences; starting opens the lyric file and the recorder. Then two timers hand over to each
 * other: one reads the current sentence, the other waits for the reading to end, counts it and
 * re-arms the first. The end of the set, the stop button and unloading the window all go through
 * StopConversion. The timer and level handlers return at once unless m_converting is set.
 */
#include "recording/frmConvert2MP3.h"

#include "library/PathRules.h"
#include "mainwindow/FloatingWindowServices.h"
#include "mainwindow/SentenceSpeech.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/QtFileChooser.h"
#include "platform/Runtime.h"
#include "platform/SpeechVoice.h"
#include "platform/Timer.h"
#include "platform/characters/Character.h"
#include "platform/characters/CharacterService.h"
#include "recording/RecordingWindows.h"
#include "recording/TextToMp3.h"
#include "recording/TwipsControls.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>

namespace {

using namespace TwipsControls;

const QString NoticeTitle = QStringLiteral("Marvolen-提示");
const QString CannotRecordText =
    QStringLiteral("无法录音！原因可能是您使用了其他类似的录音软件。请检查并停止该软件的运行。");
constexpr int EnglishLanguageId = 1033;

// The spin box clamps later setValue calls to this range, so an option outside it is shown, and
// read back, as the nearest limit.
QSpinBox *counter(QWidget *parent, int low, int high, const QRect &place)
{
    auto *s = new QSpinBox(parent);
    s->setRange(low, high);
    s->setGeometry(place);
    return s;
}

// The bar's own text is off; where a number is wanted, a separate label such as lblOutputPercent
// carries it.
QProgressBar *bar(QWidget *parent, const QRect &place)
{
    auto *b = new QProgressBar(parent);
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    b->setGeometry(place);
    return b;
}

// A negative span, as after the system clock is set back, counts as zero. For 3725000 ms, s is
// 3725: 3725 / 3600 = 1, 3725 / 60 % 60 = 2 and 3725 % 60 = 5, giving "01:02:05".
QString clockText(qint64 ms)
{
    const qint64 s = std::max<qint64>(ms, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Only builds and connects the controls; the tree, the options and the input list are filled in
// Form_Load.
frmConvert2MP3::frmConvert2MP3(Services services, QWidget *parent)
    : Form(parent)
    , m_services(std::move(services))
{
    // The folder must be settled before buildControls, which puts it into txtFileName.
    if (m_services.mp3Folder.isEmpty())
        m_services.mp3Folder = PathRules::defaultMp3Folder();
    // Static, so the pointer kept in m_services stays valid for the whole life of any window that
    // falls back on it.
    static QtFileChooser systemFiles;
    if (!m_services.files)
        m_services.files = &systemFiles;
    buildControls();
    // All three timers start disabled and run only during a conversion. The intervals of the first
    // two are replaced before they are first enabled; tmrTimeCount keeps its one second.
    tmrForeign = new Timer(this);
    tmrForeign->setEnabled(false);
    tmrForeign->setInterval(200);
    tmrForeignInterval = new Timer(this);
    tmrForeignInterval->setEnabled(false);
    tmrForeignInterval->setInterval(2);
    tmrTimeCount = new Timer(this);
    tmrTimeCount->setEnabled(false);
    tmrTimeCount->setInterval(1000);
    nameControls({ { fraConfig, "fraConfig" },
        { TreeViewText, "TreeViewText" },
        { lbltext, "lbltext" },
        { txtForeign, "txtForeign" },
        { txtLocal, "txtLocal" },
        { cmbMP3Channels, "cmbMP3Channels" },
        { cmbSampling, "cmbSampling" },
        { cmbBitRate, "cmbBitRate" },
        { UpDownReadCount, "UpDownReadCount" },
        { UpDownInterval, "UpDownInterval" },
        { chkSongWords, "chkSongWords" },
        { chkChineseTTS, "chkChineseTTS" },
        { cmdDefault, "cmdDefault" },
        { DeviceCombo, "DeviceCombo" },
        { lblDeviceNote, "lblDeviceNote" },
        { txtFileName, "txtFileName" },
        { cmdFile, "cmdFile" },
        { cmdViewMP3, "cmdViewMP3" },
        { Meter[0], "Meter0" },
        { Meter[1], "Meter1" },
        { lblRecordSamples, "lblRecordSamples" },
        { lblRecordTime, "lblRecordTime" },
        { lblRecordSize, "lblRecordSize" },
        { ProgressBar1, "ProgressBar1" },
        { lblOutputPercent, "lblOutputPercent" },
        { cmdStart, "cmdStart" },
        { cmdStop, "cmdStop" },
        { tmrForeign, "tmrForeign" },
        { tmrForeignInterval, "tmrForeignInterval" },
        { tmrTimeCount, "tmrTimeCount" } });

    connect(TreeViewText, &QTreeWidget::itemClicked, this, &frmConvert2MP3::TreeViewText_NodeClick);
    connect(cmdStart, &QPushButton::clicked, this, &frmConvert2MP3::cmdStart_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmConvert2MP3::cmdStop_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmConvert2MP3::cmdDefault_Click);
    connect(cmdFile, &QPushButton::clicked, this, &frmConvert2MP3::cmdFile_Click);
    connect(cmdViewMP3, &QPushButton::clicked, this, &frmConvert2MP3::cmdViewMP3_Click);
    // activated is emitted only when the user picks an entry. setCurrentText in showOptions does
    // not reach these slots, so code that fills the boxes must also set m_mp3 itself.
    connect(cmbBitRate, &QComboBox::activated, this, &frmConvert2MP3::cmbBitRate_Click);
    connect(cmbSampling, &QComboBox::activated, this, &frmConvert2MP3::cmbSampling_Click);
    connect(cmbMP3Channels, &QComboBox::activated, this, &frmConvert2MP3::cmbMP3Channels_Click);
    connect(tmrForeign, &Timer::timeout, this, &frmConvert2MP3::tmrForeign_Timer);
    connect(tmrForeignInterval, &Timer::timeout, this, &frmConvert2MP3::tmrForeignInterval_Timer);
    connect(tmrTimeCount, &Timer::timeout, this, &frmConvert2MP3::tmrTimeCount_Timer);
    // The recorder is shared and can outlive the window; with this as the receiver, Qt drops the
    // connection when the window is destroyed.
    if (m_services.recorder)
        connect(m_services.recorder.get(), &SceneRecorder::levelsChanged, this, &frmConvert2MP3::AudioRecord_Timer);
}

frmConvert2MP3::~frmConvert2MP3()
{
    // A window destroyed without its unload still leaves no half-written file behind.
    if (m_converting && m_services.recorder)
        m_services.recorder->cancel();
}

// The services are gathered inside the factory, so makeServices runs only when showForm needs a
// new window.
frmConvert2MP3 &frmConvert2MP3::open(const std::function<Services()> &makeServices)
{
    return showForm<frmConvert2MP3>([&] {
        return new frmConvert2MP3(makeServices());
    });
}

void frmConvert2MP3::buildControls()
{
    setWindowTitle(QStringLiteral("Marvolen-语音转MP3"));
    setFixedSize(twips(0, 0, 9720, 7440).size());

    fraConfig = new QWidget(this);
    fraConfig->setGeometry(twips(0, 0, 9720, 4980));
    TreeViewText = new QTreeWidget(fraConfig);
    TreeViewText->setGeometry(twips(90, 90, 3000, 7260));
    // A single click on a branch already toggles it in TreeViewText_NodeClick; the built-in
    // double-click toggle would work against that.
    TreeViewText->setExpandsOnDoubleClick(false);
    TreeViewText->setToolTip(QStringLiteral("选择要转换的英文资料,红色表示本次已转换过"));
    lbltext = label(fraConfig, QString(), twips(3210, 90, 6420, 285));
    txtForeign = new QLineEdit(fraConfig);
    txtForeign->setGeometry(twips(3210, 420, 6420, 345));
    txtForeign->setReadOnly(true);
    txtForeign->setToolTip(QStringLiteral("英文句子"));
    txtLocal = new QLineEdit(fraConfig);
    txtLocal->setGeometry(twips(3210, 825, 6420, 345));
    // Keys change nothing in the Chinese line; it can still be selected and copied.
    txtLocal->setReadOnly(true);
    txtLocal->setToolTip(QStringLiteral("中文句子"));
    buildSettings(fraConfig);
    // The recording group is a child of the window, not of fraConfig. A conversion disables
    // fraConfig, and the stop button has to stay usable then.
    buildRecording(this);
    // The tree runs the whole height; the part of fraConfig below the settings is the tree only.
    fraConfig->setGeometry(twips(0, 0, 9720, 7440));
    // The enlarged fraConfig now overlaps the recording group, its sibling. Keeping it at the
    // bottom of the stack leaves that group visible and clickable.
    fraConfig->lower();
}

// The three combo boxes are filled from the SceneToMp3 lists in their own order. The click
// handlers look the chosen index up in the same lists, so sorting or adding entries here would
// pick wrong values.
void frmConvert2MP3::buildSettings(QWidget *parent)
{
    auto *settings = new QGroupBox(QStringLiteral("MP3设置"), parent);
    settings->setGeometry(twips(3210, 1260, 6420, 1980));
    label(settings, QStringLiteral("模式："), twips(120, 375, 600, 285));
    cmbMP3Channels = list(settings, SceneToMp3::channelModes(), twips(720, 330, 1380, 345));
    label(settings, QStringLiteral("采样："), twips(2220, 375, 600, 285));
    cmbSampling = list(settings, SceneToMp3::samplingRates(), twips(2820, 330, 1140, 345));
    label(settings, QStringLiteral("比特率："), twips(4080, 375, 840, 285));
    cmbBitRate = list(settings, SceneToMp3::bitRates(), twips(4920, 330, 1020, 345));
    label(settings, QStringLiteral("朗读次数："), twips(120, 855, 1020, 285));
    UpDownReadCount = counter(settings, SceneToMp3::MinReadCount, SceneToMp3::MaxReadCount, twips(1140, 810, 900, 345));
    label(settings, QStringLiteral("间隔时间："), twips(2220, 855, 1020, 285));
    UpDownInterval = counter(settings, SceneToMp3::MinInterval, SceneToMp3::MaxInterval, twips(3240, 810, 900, 345));
    UpDownInterval->setSuffix(QStringLiteral(" 秒"));
    cmdDefault =
        button(settings, QStringLiteral("默认值"), QStringLiteral("参数恢复成默认值"), twips(4920, 800, 1020, 375));
    chkSongWords = new QCheckBox(QStringLiteral("同步输出英语句子歌词"), settings);
    chkSongWords->setGeometry(twips(120, 1320, 3000, 345));
    chkChineseTTS = new QCheckBox(QStringLiteral("中文发音"), settings);
    chkChineseTTS->setGeometry(twips(3240, 1320, 1800, 345));

    auto *output = new QGroupBox(QStringLiteral("录音设置"), parent);
    output->setGeometry(twips(3210, 3300, 6420, 1620));
    label(output, QStringLiteral("录音设备："), twips(120, 375, 1020, 285));
    DeviceCombo = new QComboBox(output);
    DeviceCombo->setGeometry(twips(1140, 330, 4800, 345));
    DeviceCombo->setToolTip(QStringLiteral("“程序混音”只录本程序的声音，不录其他程序的声音"));
    lblDeviceNote = label(output, QString(), twips(1140, 705, 4800, 255));
    lblDeviceNote->setStyleSheet(QStringLiteral("color: gray"));
    label(output, QStringLiteral("输出文件："), twips(120, 1065, 1020, 285));
    // At first this is only a folder with a trailing separator; loading a scene replaces it with a
    // full proposed path.
    txtFileName = new QLineEdit(QDir::toNativeSeparators(m_services.mp3Folder) + QDir::separator(), output);
    txtFileName->setGeometry(twips(1140, 1020, 4200, 345));
    txtFileName->setToolTip(QStringLiteral("转MP3输出的文件名"));
    cmdFile = button(output, QStringLiteral(">"), QStringLiteral("设置MP3的保存目录"), twips(5400, 1020, 540, 345));
}

void frmConvert2MP3::buildRecording(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("录制"), parent);
    box->setGeometry(twips(3210, 4980, 6420, 2370));
    label(box, QStringLiteral("左声道："), twips(120, 375, 960, 255));
    Meter[0] = bar(box, twips(1080, 375, 3000, 225));
    label(box, QStringLiteral("右声道："), twips(120, 705, 960, 255));
    Meter[1] = bar(box, twips(1080, 705, 3000, 225));
    lblRecordSamples = label(box, QStringLiteral("录制:"), twips(4200, 345, 2100, 285));
    lblRecordTime = label(box, QStringLiteral("计时: 00:00:00"), twips(4200, 675, 2100, 285));
    lblRecordSize = label(box, QString(), twips(4200, 1005, 2100, 285));
    label(box, QStringLiteral("输出进度："), twips(120, 1095, 960, 255));
    ProgressBar1 = bar(box, twips(1080, 1095, 3000, 225));
    ProgressBar1->setToolTip(QStringLiteral("显示MP3输出进度"));
    lblOutputPercent = label(box, QStringLiteral("0%"), twips(1080, 1350, 3000, 255));
    lblOutputPercent->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    cmdViewMP3 = button(box, QStringLiteral("查看MP3"), QStringLiteral("查看转MP3的目录"), twips(120, 1770, 1500, 420));
    // Start and stop lie on top of each other: the one shown is the one that can be pressed.
    cmdStart = button(box, QStringLiteral("开始录制"), QStringLiteral("开始转MP3"), twips(4680, 1770, 1500, 420));
    cmdStop = button(box, QStringLiteral("停止录制"), QStringLiteral("停止MP3转换"), twips(4680, 1770, 1500, 420));
    cmdStop->hide();
}

// Prepares the window in an order that matters: the hold is taken before the characters are moved,
// the options are shown before the Chinese box may be locked, and the window is visible before the
// notice opens over it.
void frmConvert2MP3::Form_Load()
{
    // The hold lives in m_hold until Form_Unload releases it. The characters are kept because they
    // do the reading here.
    if (m_services.holder) {
        HoldRequest request;
        request.disablePicSymbol = true;
        request.stopCycle = true;
        request.silenceMusic = true;
        request.placement = HoldRequest::Placement::Park;
        request.parkTop = -10000;
        request.characters = HoldRequest::Characters::Keep;
        m_hold = m_services.holder->take(request);
    }
    placeCharacters();
    RepeatCount = 0;
    // Only a starting value: cmdStart_Click sets ReadCount from the spin box before the first
    // reading.
    ReadCount = 2;
    LoadSceneTree();
    RecordingWindows::centreOnScreen(this);
    const SceneToMp3::Options options = SceneToMp3::readOptions();
    showOptions(options);
    // Set by hand, because filling the combo boxes from code does not run their click handlers.
    m_mp3 = SceneToMp3::mp3Settings(options);
    // Without a Chinese voice the box is cleared and locked. The isEnabled test in showOptions
    // then keeps it clear when the defaults are restored, and optionsShown reports the option as
    // off.
    if (m_services.characters && m_services.characters->noChineseVoice()) {
        chkChineseTTS->setChecked(false);
        chkChineseTTS->setEnabled(false);
    }
    SelectMixInput();
    show();
    MsgBox(QStringLiteral(
               "如果电脑正在播放影片、音乐或者其他多媒体声音文件\r\n请先停止播放，避免转录MP3时把音乐也录进去。"),
        MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
        NoticeTitle);
}

// Closing is not refused. A running conversion is stopped as if by the button, so what was
// recorded so far is finished into the MP3 rather than thrown away.
void frmConvert2MP3::Form_QueryUnload(bool &cancel)
{
    cmdStop_Click();
    cancel = false;
}

void frmConvert2MP3::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    // After Form_QueryUnload this second call finds m_converting cleared and only resets the
    // timers and buttons. It stays ahead of the release so that the music cannot return while the
    // recorder is still running.
    cmdStop_Click();
    // The floating window's place, its cycle (unless the learner paused it), the music and the characters' places
    // come back.
    m_hold.release();
}

// Either character may be missing, hence the null test. StopAll ends whatever they were doing, so
// nothing left over runs into the first reading.
void frmConvert2MP3::placeCharacters()
{
    CharactersAndVoices *characters = m_services.characters;
    if (!characters)
        return;
    RecordingWindows::placeCharactersInBottomCorners(characters->character1(), characters->character2());
    for (Character *c : { characters->character1(), characters->character2() }) {
        if (c)
            c->StopAll();
    }
}

// A failed load is only reported; the window stays open.
void frmConvert2MP3::LoadSceneTree()
{
    QString error;
    if (!SceneToMp3::loadSceneTree(*TreeViewText, m_services.library, &error))
        MsgBox(
            QStringLiteral("资料库读取失败：%1").arg(error), MsgBoxStyle::OkOnly | MsgBoxStyle::Critical, NoticeTitle);
}

// What ends up on screen can differ from o: setCurrentText leaves a fixed list as it was when no
// entry matches, and the spin boxes clamp. Read the result back with optionsShown where the two
// must agree.
void frmConvert2MP3::showOptions(const SceneToMp3::Options &o)
{
    cmbMP3Channels->setCurrentText(o.channels);
    cmbSampling->setCurrentText(o.sampling);
    cmbBitRate->setCurrentText(o.bitRate);
    UpDownReadCount->setValue(o.repeatTimes);
    UpDownInterval->setValue(o.readInterval);
    chkSongWords->setChecked(o.songWords);
    chkChineseTTS->setChecked(o.chineseTts && chkChineseTTS->isEnabled());
}

SceneToMp3::Options frmConvert2MP3::optionsShown() const
{
    SceneToMp3::Options o;
    o.channels = cmbMP3Channels->currentText();
    o.sampling = cmbSampling->currentText();
    o.bitRate = cmbBitRate->currentText();
    o.repeatTimes = UpDownReadCount->value();
    o.readInterval = UpDownInterval->value();
    o.songWords = chkSongWords->isChecked();
    o.chineseTts = chkChineseTTS->isChecked();
    return o;
}

// The bounds test covers the index -1 of an empty choice. The value goes into m_mp3, which the
// recorder receives at the next start; the box is disabled during a conversion, so the rate cannot
// change under a running recording.
void frmConvert2MP3::cmbBitRate_Click(int index)
{
    if (index >= 0 && index < SceneToMp3::bitRates().size())
        m_mp3.bitRateKbps = SceneToMp3::bitRates().at(index).toInt();
}

void frmConvert2MP3::cmbSampling_Click(int index)
{
    if (index >= 0 && index < SceneToMp3::samplingRates().size())
        m_mp3.sampleRate = SceneToMp3::samplingRates().at(index).toInt();
}

// The mode is found by sending an Options value with only the channels set through mp3Settings and
// taking the mode alone. The sample rate and bit rate chosen earlier stay as they are.
void frmConvert2MP3::cmbMP3Channels_Click(int index)
{
    if (index >= 0 && index < SceneToMp3::channelModes().size())
        m_mp3.mode = SceneToMp3::mp3Settings({ .channels = SceneToMp3::channelModes().at(index) }).mode;
}

// The settings and the saved options are both taken from the controls after they were filled, so
// they match what is shown, including a Chinese box that is locked off. Unlike single changes,
// which are saved at the next start, the defaults are saved at once.
void frmConvert2MP3::cmdDefault_Click()
{
    const SceneToMp3::Options d = SceneToMp3::defaults();
    showOptions(d);
    m_mp3 = SceneToMp3::mp3Settings(optionsShown());
    SceneToMp3::writeOptions(optionsShown());
}

// Fills DeviceCombo and m_inputs in step: entry n of the box is m_inputs[n], which cmdStart_Click
// relies on. With no recorder or no inputs the box stays empty, its index is -1 and a start is
// refused there.
void frmConvert2MP3::SelectMixInput()
{
    DeviceCombo->clear();
    m_inputs = m_services.recorder ? m_services.recorder->inputs() : QList<RecordingInput>();
    bool mixLine = false;
    for (const RecordingInput &input : m_inputs) {
        DeviceCombo->addItem(input.name);
        // Becomes true once any input other than the program mix is a system mix line. It decides
        // only the note under the box, not which entry is chosen.
        mixLine = mixLine || (!input.programMix && SceneRecorder::isMixLine(input.device));
    }
    if (m_inputs.isEmpty()) {
        MsgBox(QStringLiteral("没有合适的录音设备！"), MsgBoxStyle::OkOnly | MsgBoxStyle::Information, NoticeTitle);
        return;
    }
    // The program's own mix is chosen: it records exactly what is read, whatever else the computer plays.
    DeviceCombo->setCurrentIndex(0);
    lblDeviceNote->setText(mixLine ? QStringLiteral("也可选择系统的混音（监听）设备录下扬声器的全部声音")
                                   : QStringLiteral("没有找到系统的混音设备，使用程序混音"));
}

// Empty texts also serve as state: without txtForeign a start does nothing, and without lbltext a
// click on the same leaf loads it again. VoiceFile is not touched here; the click handler clears
// it.
void frmConvert2MP3::clearScene()
{
    lbltext->clear();
    txtForeign->clear();
    txtLocal->clear();
    rsSentence = RecordSet();
    m_scene = Material();
}

void frmConvert2MP3::TreeViewText_NodeClick(QTreeWidgetItem *node)
{
    // A click that arrives while a scene loads (its event pump) or while converting changes nothing.
    if (!node || m_loadingScene || m_converting)
        return;
    // A node with children is a branch: the click opens or closes it and leaves the loaded scene
    // alone.
    if (node->childCount() > 0) {
        node->setExpanded(!node->isExpanded());
        return;
    }
    m_sceneNode = node;
    const QString path = LibraryTree::fullPath(node);
    // The scene is already loaded, so a repeated click keeps its sentences and any file name typed
    // since.
    if (!lbltext->text().isEmpty() && lbltext->text() == path)
        return;
    // DoEvents can deliver another click on the tree before it returns. The flag turns that click
    // away, so two loads do not run inside each other.
    m_loadingScene = true;
    Runtime::DoEvents();
    m_loadingScene = false;
    // The old scene goes before the new one is tried. If loading fails, the window is left empty
    // instead of showing sentences that do not belong to the clicked leaf.
    clearScene();
    // Every accepted click forgets the clip of the scene before.
    VoiceFile.clear();
    const Material scene = SceneToMp3::sceneOf(node);
    if (scene.kind == Material::Kind::None)
        return;
    QString error;
    std::optional<SceneToMp3::SceneSet> set =
        SceneToMp3::loadScene(scene, m_services.library, m_services.voiceText, m_services.voiceTextDataOld, &error);
    if (!set) {
        MsgBox(error, MsgBoxStyle::OkOnly | MsgBoxStyle::Information, NoticeTitle);
        return;
    }
    // The path is shown only after a successful load, since the test above takes it as proof that
    // the scene is loaded.
    lbltext->setText(path);
    m_scene = scene;
    rsSentence = std::move(set->sentences);
    VoiceFile = set->voiceFile;
    // A scene without sentences leaves the texts empty, so no conversion can start.
    txtForeign->setText(SceneToMp3::englishOf(m_scene, rsSentence));
    txtLocal->setText(SceneToMp3::chineseOf(m_scene, rsSentence));
    // Setting a text puts the cursor at its end, which would scroll a long sentence so that its
    // beginning is hidden.
    txtForeign->setCursorPosition(0);
    txtLocal->setCursorPosition(0);
    txtFileName->setText(QDir::toNativeSeparators(SceneToMp3::proposedPath(m_services.mp3Folder, m_scene)));
    ProgressBar1->setValue(0);
    lblOutputPercent->setText(QStringLiteral("0%"));
}

void frmConvert2MP3::showStartButton(bool start)
{
    cmdStart->setVisible(start);
    cmdStop->setVisible(!start);
}

// Time is measured in recorded frames, not by the clock. The recorder must exist: callers run only
// during a conversion, and cmdStart_Click refuses to begin one without it.
qint64 frmConvert2MP3::recordedMs() const
{
    return SceneToMp3::framesToMs(m_services.recorder->recordedFrames(), SceneRecorder::sampleRate());
}

bool frmConvert2MP3::writeLrc(const QStringList &lines)
{
    // A line that cannot be written fails the lyric file, and with it the pair, when the conversion ends.
    return m_lyrics && m_lyrics->write(SceneToMp3::lrcBytes(lines));
}

// Everything that can fail comes first: the output path, the device, the lyric file and the
// recorder. Controls, counters and timers change only after the recorder has started, so a failure
// leaves the window ready for another try.
void frmConvert2MP3::cmdStart_Click()
{
    if (m_converting || txtForeign->text().isEmpty())
        return;
    if (lbltext->text().isEmpty() || rsSentence.RecordCount() == 0) {
        MsgBox(QStringLiteral("你必须先选择需要转换成MP3的情景！"),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            NoticeTitle);
        return;
    }
    QString path;
    // The check can hand back a path even when it does not answer Ok; the box then shows that
    // path, although nothing is recorded.
    const TextToMp3::OutputCheck check = TextToMp3::askOutputPath(txtFileName->text(), m_services.mp3Folder, &path);
    if (!path.isEmpty())
        txtFileName->setText(QDir::toNativeSeparators(path));
    // When overwriting is declined the leaf turns red as well, and the start ends here without
    // touching the existing file.
    QTreeWidgetItem *node = m_sceneNode;
    if (check == TextToMp3::OutputCheck::OverwriteDeclined && node)
        node->setForeground(0, QColor(255, 0, 0));
    if (check != TextToMp3::OutputCheck::Ok)
        return;
    const int device = DeviceCombo->currentIndex();
    if (!m_services.recorder || device < 0 || device >= m_inputs.size()) {
        MsgBox(CannotRecordText, MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen"));
        return;
    }

    m_outputPath = path;
    LrcFile = PathRules::lyricPath(path);
    const SceneToMp3::Options options = optionsShown();
    // At least one reading is needed. With ReadCount 0 the first tick would find RepeatCount 0 >=
    // 0, take the first sentence as finished and move on without reading it.
    ReadCount = std::max(options.repeatTimes, 1);
    ReadIntervalSecs = std::max(options.readInterval, 0);
    m_readChinese = options.chineseTts && !(m_services.characters && m_services.characters->noChineseVoice());
    m_lrcFailed = false;
    // The lyrics are written like the MP3, under a temporary beside their name: an older pair of this name stays as
    // it was until the new pair is complete.
    m_lyrics.reset();
    // If the lyric path equals the MP3 path, no lyrics are written, as both would claim the same
    // file.
    if (options.songWords && LrcFile != path) {
        m_lyrics = std::make_unique<AtomicFile>(LrcFile);
        if (!m_lyrics->open() || !writeLrc(SceneToMp3::lrcHeader(lbltext->text(), m_services.homePage))) {
            m_lyrics.reset();
            MsgBox(QStringLiteral("无法写入歌词文件 %1，请检查！").arg(QDir::toNativeSeparators(LrcFile)),
                MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
                NoticeTitle);
            return;
        }
    }
    // The choices are saved before the recorder starts, so they are remembered even if it then
    // fails.
    SceneToMp3::writeOptions(options);

    QString error;
    // m_mp3 is passed as it stands now. On failure the lyric file is let go before the message
    // opens, so the older one keeps its place.
    if (!m_services.recorder->start(m_inputs.at(device), path, m_mp3, &error)) {
        m_lyrics.reset();
        MsgBox(CannotRecordText + QStringLiteral("\r\n\r\n") + error,
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen"));
        return;
    }
    // Red marks what has been converted since the window opened.
    if (node)
        node->setForeground(0, QColor(255, 0, 0));
    // Locks the tree, the settings and the file name, so the sentences and options stay fixed
    // until StopConversion enables them again.
    fraConfig->setEnabled(false);
    RepeatCount = 0;
    // A conversion that ran to its end left the set past its last sentence; going back lets the
    // same scene be converted again.
    rsSentence.MoveFirst();
    ProgressBar1->setValue(0);
    lblOutputPercent->setText(QStringLiteral("0%"));
    m_startMs = Clock::current().msecs();
    m_converting = true;
    m_waitForEnglishVoice = false;
    showStartButton(false);
    tmrTimeCount->setEnabled(true);
    // The first reading begins almost at once; later intervals are the pauses set by
    // tmrForeignInterval_Timer.
    tmrForeign->setInterval(10);
    tmrForeign->setEnabled(true);
}

// Switches the speaker before returning it, so one call is one turn. If the first character is
// current and each sentence is read twice, the second reads first and the first repeats it. The
// result can be null, and the sentence then goes on without a character.
Character *frmConvert2MP3::nextSpeaker()
{
    CharactersAndVoices *characters = m_services.characters;
    if (!characters)
        return nullptr;
    if (characters->currentSpeaker() == CharacterIds::First) {
        characters->setCurrentSpeaker(CharacterIds::Second);
        return characters->character2();
    }
    characters->setCurrentSpeaker(CharacterIds::First);
    return characters->character1();
}

// Each tick gives one reading of the current sentence. With ReadCount 2, the ticks that find
// RepeatCount 0 and 1 read the same sentence; the next finds 2, moves on and reads the following
// sentence in the same tick.
void frmConvert2MP3::tmrForeign_Timer()
{
    if (!m_converting)
        return;
    if (RepeatCount >= ReadCount) {
        RepeatCount = 0;
        // Worked out before MoveNext, while the position is still that of the sentence just
        // finished.
        const int percent = SceneToMp3::progressPercent(rsSentence.AbsolutePosition(), rsSentence.RecordCount());
        ProgressBar1->setValue(percent);
        lblOutputPercent->setText(QStringLiteral("%1%").arg(percent));
        rsSentence.MoveNext();
        // The pause after the last reading has already passed by now, so stopping here does not
        // cut off its sound.
        if (rsSentence.Eof()) {
            StopConversion(true);
            return;
        }
    }
    // The timer is off while a sentence is read and is enabled again by tmrForeignInterval_Timer.
    // Left running, it could tick inside DoEvents below and begin another reading on top of this
    // one.
    tmrForeign->setEnabled(false);
    CharactersAndVoices *characters = m_services.characters;
    PlaybackControl *playback = m_services.playback;
    const int speed = m_services.session ? m_services.session->playbackOptions().speed
                                         : static_cast<int>(Settings::defaultNumber(Settings::Speed));
    const QString english = SceneToMp3::englishOf(m_scene, rsSentence);
    const QString chinese = SceneToMp3::chineseOf(m_scene, rsSentence);
    // An estimate from the length of the text and the reading speed. It is the waiting time for a
    // spoken sentence and is also passed along when the wait for a clip is worked out.
    const qint64 wait = SceneToMp3::speechWaitMs(english.size(), speed);
    Character *speaker = nextSpeaker();
    // Ends what is left of this character's earlier turn before it gets a new text.
    if (speaker)
        speaker->StopAll();
    txtForeign->setText(english);
    txtLocal->setText(chinese);
    txtForeign->setCursorPosition(0);
    txtLocal->setCursorPosition(0);
    // The tag is read from the recorded samples, so it stays with the sound in the MP3.
    if (chkSongWords->isChecked())
        writeLrc({ SceneToMp3::lrcLine(recordedMs(), english) });
    if (speaker)
        speaker->setLanguageID(EnglishLanguageId);
    const QString text = SentenceSpeech::SpeechText(english);

    // Only a recorded-voice scene plays clips; every other scene is spoken.
    const QString clipPath = m_scene.kind == Material::Kind::RecordedVoice && !VoiceFile.isEmpty()
        ? SentenceSpeech::VoiceClipPathOf(m_scene.bigScene, VoiceFile)
        : QString();
    const SentenceSpeech::ClipRange clip = SentenceSpeech::ClipBoundsOf(rsSentence);
    qint64 interval = wait;
    // A clip needs a path, bounds that are not both zero and a file that exists. If one is
    // lacking, a sentence of a recorded-voice scene is spoken like any other.
    if (!clipPath.isEmpty() && (clip.start != 0 || clip.end != 0) && QFileInfo(clipPath).isFile()) {
        // The character shows the text in its balloon only, as the clip supplies the sound;
        // speaking too would put both into the recording.
        if (speaker)
            speaker->Speak(SentenceSpeech::BalloonOnlyTag(ModPublic::OSVersionCode) + text);
        if (playback)
            playback->PlayVoice(clipPath, clip.start, clip.end);
        interval = SceneToMp3::clipWaitMs(clip.end - clip.start, ReadIntervalSecs, wait);
    } else {
        CharacterRequestPtr request;
        if (speaker)
            request = speaker->Speak(SentenceSpeech::SpeechTag(speed, true, ModPublic::OSVersionCode) + text);
        // Each character's request is stored under its own slot; the pointer comparison tells
        // which one is speaking.
        if (characters && speaker) {
            if (speaker == characters->character1())
                characters->setCharacter1Request(request);
            else
                characters->setCharacter2Request(request);
        }
        Runtime::DoEvents();
        // Stop or closing may have run inside the pump: the loop ends there.
        if (!m_converting)
            return;
        if (characters && speaker && characters->EngVoice() && characters->speaksWithEnglishVoice(speaker)) {
            characters->EngVoice()->speak(text);
            // The pause waits until the voice has finished, without holding the window.
            m_waitForEnglishVoice = true;
        }
    }
    // Hands over to the second timer, which ends this reading and arms the next.
    tmrForeignInterval->setInterval(interval);
    tmrForeignInterval->setEnabled(true);
}

// Ends a reading: waits for the English voice if it was used, sets the pause, starts the Chinese
// line if wanted and lets tmrForeign go on.
void frmConvert2MP3::tmrForeignInterval_Timer()
{
    if (!m_converting)
        return;
    SpeechVoice *english = m_services.characters ? m_services.characters->EngVoice() : nullptr;
    // The estimated time can run out before the voice does. The timer then stays enabled and looks
    // again every 100 ms, so a slow voice is not cut short by the next sentence.
    if (m_waitForEnglishVoice && english && english->isSpeaking()) {
        tmrForeignInterval->setInterval(100);
        return;
    }
    m_waitForEnglishVoice = false;
    tmrForeignInterval->setEnabled(false);
    const QString chinese = txtLocal->text();
    // txtLocal still holds the Chinese line of the sentence just read. The pause takes that text
    // and m_readChinese into account, because the line is spoken during the pause.
    tmrForeign->setInterval(SceneToMp3::pauseMs(ReadIntervalSecs, chinese, m_readChinese));
    if (m_readChinese && m_services.characters && m_services.characters->Voice())
        m_services.characters->Voice()->speak(SentenceSpeech::ChineseSpeechText(chinese));
    // Counted only once the reading is over; tmrForeign_Timer compares this with ReadCount to
    // decide between repeating and moving on. The Chinese line above is spoken after each repeat,
    // not once per sentence.
    ++RepeatCount;
    tmrForeign->setEnabled(true);
}

void frmConvert2MP3::tmrTimeCount_Timer()
{
    if (!m_converting)
        return;
    // The elapsed time comes from the clock and is for display only; the lyric tags use recorded
    // frames, so a change of the clock does not shift them.
    lblRecordTime->setText(QStringLiteral("计时: ") + clockText(Clock::current().msecs() - m_startMs));
    // The file is complete only at the end; meanwhile its size follows from what has been recorded.
    const qint64 bytes = recordedMs() * m_mp3.bitRateKbps / 8;
    // A rate in kbit/s is also the number of bits per millisecond, so milliseconds times rate over
    // 8 gives bytes: 60000 ms at 128 is 960000 bytes, shown as 937KB.
    lblRecordSize->setText(QStringLiteral("录制: %1KB").arg(bytes / 1024));
}

// A level report that arrives after the end is dropped, so the meters stay at the zero that
// StopConversion gave them.
void frmConvert2MP3::AudioRecord_Timer(int left, int right, qint64 frames)
{
    if (!m_converting)
        return;
    Meter[0]->setValue(SceneToMp3::meterValue(left));
    Meter[1]->setValue(SceneToMp3::meterValue(right));
    lblRecordSamples->setText(QStringLiteral("录制: %1").arg(frames));
}

// Stopping by hand keeps the part recorded so far, but no completion message follows.
void frmConvert2MP3::cmdStop_Click()
{
    StopConversion(false);
}

// Can be called while idle: it then only resets the timers, buttons and settings and returns
// before touching the recorder. During a conversion it closes both files and reports the result.
void frmConvert2MP3::StopConversion(bool complete)
{
    tmrForeign->setEnabled(false);
    tmrForeignInterval->setEnabled(false);
    tmrTimeCount->setEnabled(false);
    showStartButton(true);
    fraConfig->setEnabled(true);
    if (!m_converting)
        return;
    // Cleared before the files are closed and any message opens. Ticks or a second stop arriving
    // meanwhile find nothing to do, and a reading that was waiting in DoEvents gives up when it
    // returns.
    m_converting = false;
    m_waitForEnglishVoice = false;
    if (CharactersAndVoices *characters = m_services.characters) {
        for (Character *c : { characters->character1(), characters->character2() }) {
            if (c)
                c->StopAll();
        }
    }
    // The MP3 and its lyrics replace an older pair of their names together or not at all: the lyric file is
    // completed (written and synced) first, the MP3 takes its name only when that worked, and the lyric file right
    // after it. Every block recorded up to here is written before the MP3 is closed.
    QString error;
    // Moved into a local, so the lyric file is released on every way out and m_lyrics is empty for
    // the next start.
    const std::unique_ptr<AtomicFile> lyrics = std::move(m_lyrics);
    bool written = false;
    if (!lyrics || lyrics->complete(&error))
        written = m_services.recorder->finish(&error);
    else
        m_services.recorder->cancel();
    for (QProgressBar *meter : Meter)
        meter->setValue(0);
    // Looked up after the recorder has finished, so the label changes from the running estimate to
    // the real size of the file, or to 0 when nothing was saved.
    const QFileInfo file(m_outputPath);
    lblRecordSize->setText(QStringLiteral("录制: %1KB").arg(written ? file.size() / 1024 : 0));
    // error comes from whichever step failed, the lyric file or the MP3. The older lyric file is
    // not touched on this path.
    if (!written) {
        MsgBox(QStringLiteral("MP3文件保存失败：%1").arg(error),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Critical,
            QStringLiteral("Marvolen--错误提示"));
        return;
    }
    if (lyrics) {
        // Both files are whole by now, so only the rename can fail: the older lyric file then goes, as it no longer
        // matches the MP3.
        if (!lyrics->commit(&error)) {
            m_lrcFailed = true;
            QFile::remove(LrcFile);
        }
    } else if (LrcFile != m_outputPath && QFileInfo(LrcFile).isFile()) {
        // The lyrics of an older MP3 of this name no longer match it.
        QFile::remove(LrcFile);
    }
    // A conversion stopped by hand has no closing message, so the lyric failure needs its own; a
    // complete one mentions it in the text below.
    if (m_lrcFailed && !complete) {
        MsgBox(QStringLiteral("歌词文件保存失败：%1").arg(error),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Critical,
            QStringLiteral("Marvolen--错误提示"));
    }
    if (!complete)
        return;
    QString text = u'\'' + lbltext->text() + QStringLiteral("' 语音转MP3完成。");
    if (m_lrcFailed)
        text += QStringLiteral("\r\n歌词文件没有写完整：") + QDir::toNativeSeparators(LrcFile);
    MsgBox(text, MsgBoxStyle::OkOnly | MsgBoxStyle::Information, QStringLiteral("Marvolen"));
}

// The constructor made sure that files is set. An empty answer means no file was chosen, and the
// name in the box stays.
void frmConvert2MP3::cmdFile_Click()
{
    const QString file =
        TextToMp3::chooseOutputFile(*m_services.files, this, txtFileName->text(), m_services.mp3Folder);
    if (!file.isEmpty())
        txtFileName->setText(QDir::toNativeSeparators(file));
}

// Opens the folder of the name now in the box, which need not be that of the last recording. A
// name that gives no path and a folder that does not exist end in the same message. The button
// also works during a conversion.
void frmConvert2MP3::cmdViewMP3_Click()
{
    const std::optional<QString> path = TextToMp3::outputPath(txtFileName->text(), m_services.mp3Folder);
    const QString folder = path ? QFileInfo(*path).absolutePath() : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        MsgBox(QStringLiteral("找不到转MP3的文件夹"),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Information,
            QStringLiteral("Marvolen"));
        return;
    }
    // The callback is optional; without one the button does nothing more.
    if (m_services.openFolder)
        m_services.openFolder(folder);
}
