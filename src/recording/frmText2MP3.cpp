/*
 * Runs the window that turns English text into an MP3 file. The text comes from the library tree,
 * a text file or the clipboard; these sources share one text box, one caption label and one output
 * field, and both the preview and the conversion read the text back from that box. The constructor
 * builds and connects the controls, Form_Load takes the hold and fills the tree, voices and rate,
 * and cmdStart_Click hands a job to m_run, which reports back through signals. m_outputPath,
 * m_convertingNode and m_startMs describe that job and are set before it starts. Form_Unload stops
 * conversion and preview before the hold is released.
 */
#include "recording/frmText2MP3.h"

#include "library/PathRules.h"
#include "mainwindow/FloatingWindowServices.h"
#include "platform/Clipboard.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/QtFileChooser.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"
#include "platform/SpeechVoice.h"
#include "platform/TextFileReader.h"
#include "recording/RecordingWindows.h"
#include "recording/TextMaterial.h"
#include "recording/TwipsControls.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <algorithm>

namespace {

using namespace TwipsControls;

const QString NoticeTitle = QStringLiteral("Marvolen--提示");

} // namespace

// The services are taken by value and moved on because they own the voice through a unique_ptr.
// m_run reads the worker from m_services, not from the moved-from parameter; that works because
// the class declares m_services ahead of m_run, so it is initialised first.
frmText2MP3::frmText2MP3(Text2Mp3Services services, QWidget *parent)
    : Form(parent)
    , m_services(std::move(services))
    , m_run(std::make_unique<TextToMp3Run>(m_services.convert))
{
    if (m_services.mp3Folder.isEmpty())
        m_services.mp3Folder = PathRules::defaultMp3Folder();
    // Without seams of their own the dialogs and the clipboard are the system's.
    static QtFileChooser systemFiles;
    // Both fallbacks are static, so the raw pointers stored in m_services stay valid however often
    // the window is closed and made again.
    static QtClipboard systemClipboard;
    if (!m_services.files)
        m_services.files = &systemFiles;
    if (!m_services.clipboard)
        m_services.clipboard = &systemClipboard;
    // The menu has to exist before the controls, since buildControls asks menuBar for its height.
    // Naming comes after both, when the pointers in the list are set.
    buildMenu();
    buildControls();
    nameControls({ { menuBar, "menuBar" },
        { mnuMenu, "mnuMenu" },
        { mnuTexts, "mnuTexts" },
        { mnuOpen, "mnuOpen" },
        { mnuPaste, "mnuPaste" },
        { mnuExit, "mnuExit" },
        { TreeViewText, "TreeViewText" },
        { Frame2, "Frame2" },
        { lbltext, "lbltext" },
        { rtbtext, "rtbtext" },
        { Frame1, "Frame1" },
        { VoiceCB, "VoiceCB" },
        { cmdSpeak, "cmdSpeak" },
        { cmdStopSpeak, "cmdStopSpeak" },
        { RateSldr, "RateSldr" },
        { cmdStart, "cmdStart" },
        { txtFileName, "txtFileName" },
        { cmdFile, "cmdFile" },
        { cmdStop, "cmdStop" },
        { ProgressBar1, "ProgressBar1" },
        { lblOutputPercent, "lblOutputPercent" } });

    connect(mnuTexts, &QAction::triggered, this, &frmText2MP3::mnuTexts_Click);
    connect(mnuOpen, &QAction::triggered, this, &frmText2MP3::mnuOpen_Click);
    connect(mnuPaste, &QAction::triggered, this, &frmText2MP3::mnuPaste_Click);
    connect(mnuExit, &QAction::triggered, this, &frmText2MP3::mnuExit_Click);
    connect(cmdSpeak, &QPushButton::clicked, this, &frmText2MP3::cmdSpeak_Click);
    connect(cmdStopSpeak, &QPushButton::clicked, this, &frmText2MP3::cmdStopSpeak_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmText2MP3::cmdStart_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmText2MP3::cmdStop_Click);
    connect(cmdFile, &QPushButton::clicked, this, &frmText2MP3::cmdFile_Click);
    // activated reports a choice made by the user, not a change made by code. That is why
    // fillVoices calls VoiceCB_Click itself after setting the index.
    connect(VoiceCB, &QComboBox::activated, this, &frmText2MP3::VoiceCB_Click);
    connect(TreeViewText, &QTreeWidget::itemClicked, this, &frmText2MP3::TreeViewText_NodeClick);
    // A window without a voice object still works for showing text, so these connections are
    // optional. The end and the failure of a preview both lead back to the button that starts one.
    if (m_services.voice) {
        connect(m_services.voice.get(), &SpeechVoice::wordReached, this, &frmText2MP3::HighlightSpokenWord);
        connect(m_services.voice.get(), &SpeechVoice::finished, this, [this] {
            ShowSpeakButton(false);
        });
        connect(m_services.voice.get(), &SpeechVoice::failed, this, [this] {
            ShowSpeakButton(false);
        });
    }
    connect(m_run.get(), &TextToMp3Run::progressed, this, &frmText2MP3::Mp3Enc1_Progress);
    connect(m_run.get(), &TextToMp3Run::completed, this, &frmText2MP3::Mp3Enc1_Done);
    connect(m_run.get(), &TextToMp3Run::failed, this, &frmText2MP3::Mp3Enc1_Failed);
}

frmText2MP3::~frmText2MP3()
{
    // A window destroyed without its unload still leaves no partial file behind.
    m_run->stop();
}

frmText2MP3 &frmText2MP3::showWindow(const std::function<Text2Mp3Services()> &makeServices)
{
    // The factory runs inside the creation callback, so a new voice object and the other services
    // are made when a window has to be built, not on each call.
    return showForm<frmText2MP3>([&] {
        return new frmText2MP3(makeServices());
    });
}

// Keeps the order of the installed list. The language has to be "en" or start with "en-" after
// lowering: "en" and "EN-GB" pass, "eng" does not. A voice tagged "en-us" is still dropped when
// its description contains "Chinese" in any case.
QList<VoiceInfo> frmText2MP3::englishVoices(const QList<VoiceInfo> &installed)
{
    QList<VoiceInfo> result;
    for (const VoiceInfo &v : installed) {
        const QString language = v.language.toLower();
        const bool english = language == QLatin1String("en") || language.startsWith(QLatin1String("en-"));
        if (english && !v.description.contains(QLatin1String("chinese"), Qt::CaseInsensitive))
            result.append(v);
    }
    return result;
}

void frmText2MP3::buildMenu()
{
    menuBar = new QMenuBar(this);
    mnuMenu = menuBar->addMenu(QStringLiteral("选择菜单"));
    mnuTexts = mnuMenu->addAction(QStringLiteral("资料转MP3"));
    mnuOpen = mnuMenu->addAction(QStringLiteral("文件转MP3"));
    mnuPaste = mnuMenu->addAction(QStringLiteral("粘贴内容转MP3"));
    mnuMenu->addSeparator();
    mnuExit = mnuMenu->addAction(QStringLiteral("退出转MP3功能"));
    for (QAction *a : { mnuTexts, mnuOpen, mnuPaste })
        a->setCheckable(true);
    // The window starts in the tree mode, which is also the layout buildControls lays out. Code
    // keeps the three checkable actions exclusive in showMode; they are in no action group.
    mnuTexts->setChecked(true);
}

// Positions are given in twips and turned into pixels. The controls sit on a client widget moved
// down by the menu's height, so their coordinates start at 0 below the menu bar. At 15 twips to
// the pixel the client is 485 by 478 pixels, and the fixed window size adds the menu height to
// that.
void frmText2MP3::buildControls()
{
    setWindowTitle(QStringLiteral("Marvolen-文本资料转MP3"));
    const int menuHeight = menuBar->sizeHint().height();
    auto *client = new QWidget(this);
    client->setGeometry(twips(0, 0, 7275, 7170).translated(0, menuHeight));
    setFixedSize(client->width(), client->height() + menuHeight);
    menuBar->setGeometry(0, 0, width(), menuHeight);

    TreeViewText = new QTreeWidget(client);
    TreeViewText->setGeometry(twips(0, 0, 2655, 4815));
    TreeViewText->setToolTip(QStringLiteral("选择要转换的英文资料,红色表示本次已转换过"));
    // Double-click expansion is off because TreeViewText_NodeClick opens and closes a branch on a
    // click itself; with both active they would work against each other.
    TreeViewText->setExpandsOnDoubleClick(false);

    Frame2 = new QGroupBox(client);
    Frame2->setGeometry(twips(2700, 0, 4560, 4800));
    lbltext = label(Frame2, QString(), twips(90, 90, 4380, 225));
    rtbtext = new RichTextBox(Frame2);
    rtbtext->setGeometry(twips(75, 345, 4410, 4380));
    rtbtext->setToolTip(QStringLiteral("显示要转换的英文资料"));
    rtbtext->setFont(QFont(QStringLiteral("Arial"), 10));
    // The text comes only from the modes and the tree: keys change nothing, but the caret and copying work.
    rtbtext->setReadOnlyWithCaret(true);

    Frame1 = new QGroupBox(client);
    Frame1->setGeometry(twips(15, 4815, 7230, 2355));
    label(Frame1, QStringLiteral("语音选择："), twips(120, 360, 960, 255));
    VoiceCB = new QComboBox(Frame1);
    VoiceCB->setGeometry(twips(1080, 300, 4150, 330));
    cmdSpeak = button(Frame1, QStringLiteral("预听"), QStringLiteral("预听转换的语音"), twips(5745, 300, 1275, 375));
    // Takes the same rectangle as cmdSpeak. ShowSpeakButton shows one of the two and hides the
    // other, so they look like a single button that changes its caption.
    cmdStopSpeak = button(Frame1, QStringLiteral("停止预听"), QString(), twips(5745, 300, 1275, 375));
    cmdStopSpeak->hide();
    label(Frame1, QStringLiteral("朗读速度："), twips(120, 825, 960, 255));
    RateSldr = new QSlider(Qt::Horizontal, Frame1);
    RateSldr->setGeometry(twips(1080, 765, 4140, 345));
    RateSldr->setRange(-10, 10);
    RateSldr->setTickPosition(QSlider::TicksBelow);
    RateSldr->setToolTip(QStringLiteral("改变语速"));
    cmdStart = button(Frame1, QStringLiteral("开始输出"), QStringLiteral("开始转MP3"), twips(5745, 840, 1275, 375));
    label(Frame1, QStringLiteral("输出文件："), twips(120, 1275, 975, 255));
    txtFileName = new QLineEdit(QDir::toNativeSeparators(m_services.mp3Folder), Frame1);
    txtFileName->setGeometry(twips(1080, 1230, 4150, 330));
    txtFileName->setToolTip(QStringLiteral("转MP3输出的文件名"));
    cmdFile = button(Frame1, QStringLiteral(">"), QStringLiteral("选择输出的MP3文件"), twips(5280, 1230, 330, 330));
    cmdStop = button(Frame1, QStringLiteral("停止"), QStringLiteral("停止MP3转换"), twips(5745, 1380, 1275, 375));
    cmdStop->setEnabled(false);
    label(Frame1, QStringLiteral("输出进度："), twips(120, 1785, 1095, 255));
    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setGeometry(twips(1080, 1755, 4155, 255));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setToolTip(QStringLiteral("显示MP3输出进度"));
    lblOutputPercent = label(Frame1, QString(), twips(1080, 2040, 4155, 270));
    lblOutputPercent->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void frmText2MP3::Form_Load()
{
    // The hold is taken before the tree is loaded, because a library that cannot be read opens a
    // message box and the floating window should already be held by then. Without a holder the
    // window simply runs without a hold.
    if (m_services.holds) {
        HoldRequest request;
        request.disableWindow = true;
        request.disablePicSymbol = true;
        request.stopCycle = true;
        request.characters = HoldRequest::Characters::Keep;
        m_hold = m_services.holds->take(request);
    }
    placeCharacters();
    LoadTextTree();
    fillVoices();
    const int rate = TextToMp3::readRate();
    // The stored rate is put on the slider before valueChanged is connected below. Loading
    // therefore does not write the rate back, and for the same reason the voice has to be given
    // the rate explicitly.
    RateSldr->setValue(rate);
    if (m_services.voice)
        m_services.voice->setRate(rate);
    connect(RateSldr, &QSlider::valueChanged, this, &frmText2MP3::RateSldr_Scroll);
}

// Stops the conversion first and then the preview, and leaves cancel untouched, so a running
// conversion does not keep the window open. Both stop handlers can be called when nothing is
// running.
void frmText2MP3::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    cmdStop_Click();
    cmdStopSpeak_Click();
    // The floating window, its cycle (unless the learner paused it) and the characters' places come back.
    m_hold.release();
}

void frmText2MP3::placeCharacters()
{
    if (CharactersAndVoices *characters = m_services.characters)
        RecordingWindows::placeCharactersInBottomCorners(characters->character1(), characters->character2());
}

void frmText2MP3::LoadTextTree()
{
    QString error;
    if (!TextMaterial::loadTextTree(*TreeViewText, m_services.library, &error))
        MsgBox(
            QStringLiteral("资料库读取失败：%1").arg(error), MsgBoxStyle::OkOnly | MsgBoxStyle::Critical, NoticeTitle);
}

// Fills the combo box and m_voices together, entry for entry, so that an index in one is valid in
// the other. Start and preview stay disabled when no English voice is found.
void frmText2MP3::fillVoices()
{
    VoiceCB->clear();
    m_voices = m_services.voice ? englishVoices(m_services.voice->voices()) : QList<VoiceInfo>();
    for (const VoiceInfo &v : m_voices)
        VoiceCB->addItem(v.description);
    // A missing voice object also gives an empty list, so this return covers both cases and the
    // code below may use m_services.voice without another check.
    if (m_voices.isEmpty()) {
        cmdSpeak->setEnabled(false);
        cmdStart->setEnabled(false);
        lblOutputPercent->setText(QStringLiteral("没有找到英文朗读语音，请安装 espeak-ng。"));
        return;
    }
    // The voice starts on the one it already speaks with (the engine's standard English) when it is listed.
    const QString current = m_services.voice->voice();
    const auto at = std::find_if(m_voices.cbegin(), m_voices.cend(), [&](const VoiceInfo &v) {
        return v.id == current;
    });
    // The iterator distance is the combo index: with the ids a, b, c and the current voice b it is
    // 1. A current voice that the filter dropped is not found, and the first entry is taken.
    VoiceCB->setCurrentIndex(at == m_voices.cend() ? 0 : static_cast<int>(at - m_voices.cbegin()));
    // Setting the index by code does not emit activated, so the voice is passed on here. It
    // matters when the fallback to entry 0 picks a voice other than the current one.
    VoiceCB_Click();
}

// An empty combo box has the index -1, which the range check turns into no change.
void frmText2MP3::VoiceCB_Click()
{
    const int index = VoiceCB->currentIndex();
    if (m_services.voice && index >= 0 && index < m_voices.size())
        m_services.voice->setVoice(m_voices.at(index).id);
}

// Each slider step reaches the preview voice and the stored setting at once. A conversion does not
// depend on this, since cmdStart_Click reads the slider itself.
void frmText2MP3::RateSldr_Scroll()
{
    if (m_services.voice)
        m_services.voice->setRate(RateSldr->value());
    TextToMp3::writeRate(RateSldr->value());
}

// Ticks one mode, sets the caption and shares out the width. With the tree hidden the text frame
// starts at 0 and takes the full width; otherwise it begins 45 twips right of the tree. Heights
// and vertical positions are kept.
void frmText2MP3::showMode(QAction *checked, bool tree, const QString &caption)
{
    for (QAction *a : { mnuTexts, mnuOpen, mnuPaste })
        a->setChecked(a == checked);
    setWindowTitle(caption);
    TreeViewText->setVisible(tree);
    const int margin = Runtime::twipsToPixelsX(80);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. At 15 twips to the
    // pixel the tree is 177 wide, right() is 176, and the frame starts at 177 + 3 = 180.
    const int left = tree ? TreeViewText->geometry().right() + 1 + Runtime::twipsToPixelsX(45) : 0;
    Frame2->setGeometry(left, Frame2->y(), width() - left - (tree ? margin / 2 : 0), Frame2->height());
    const int inner = Frame2->width() - margin;
    lbltext->setGeometry(lbltext->x(), lbltext->y(), inner, lbltext->height());
    rtbtext->setGeometry(rtbtext->x(), rtbtext->y(), inner, rtbtext->height());
}

// Changes the layout only: text, output name and m_material stay as they are until a leaf of the
// tree is clicked.
void frmText2MP3::mnuTexts_Click()
{
    showMode(mnuTexts, true, QStringLiteral("Marvolen-资料转MP3"));
}

// Everything left from the earlier mode is cleared before the dialog opens, so cancelling it
// leaves an empty window, and Start then reports that there is nothing to convert. Clearing
// lbltext also lets the leaf shown before be clicked again later.
void frmText2MP3::mnuOpen_Click()
{
    showMode(mnuOpen, false, QStringLiteral("Marvolen-文件转MP3"));
    rtbtext->setText(QString());
    lbltext->clear();
    txtFileName->clear();
    m_material = Material();
    openTextFile();
}

void frmText2MP3::mnuPaste_Click()
{
    showMode(mnuPaste, false, QStringLiteral("Marvolen-粘贴文本内容转MP3"));
    // The clipboard's plain text: markup in it is shown and spoken as text.
    rtbtext->setText(m_services.clipboard ? m_services.clipboard->text() : QString());
    lbltext->setText(QStringLiteral("粘贴的文本内容"));
    txtFileName->setText(QDir::toNativeSeparators(TextToMp3::proposedForPaste(m_services.mp3Folder)));
    m_material = Material();
    m_material.kind = Material::Kind::PastedText;
}

void frmText2MP3::mnuExit_Click()
{
    Unload();
}

bool frmText2MP3::openTextFile()
{
    if (!m_services.files)
        return false;
    FileDialogOptions options;
    options.title = QStringLiteral("读入文本文件");
    options.filter = QStringLiteral("All Files (*.*)|*.*|文本文件 (*.txt)|*.txt");
    // The filter string holds two pairs, and 2 selects the second one, the *.txt files, so the
    // count starts at 1.
    options.filterIndex = 2;
    QString file;
    // Asks again until the learner picks an existing regular file or cancels. A name that does not
    // exist, or one that is a folder, gets a message and another dialog.
    for (;;) {
        file = m_services.files->openFileName(this, options);
        if (file.isEmpty())
            return false;
        if (QFileInfo(file).isFile())
            break;
        MsgBox(file + QStringLiteral(" 没有找到!"),
            MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation,
            QStringLiteral("Marvolen"));
    }
    QString error;
    const std::optional<QString> text = TextFileReader::read(file, &error);
    // A file that cannot be read leaves the label, the output name and m_material untouched; these
    // are set together further down, once the text is there.
    if (!text) {
        MsgBox(error, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation, QStringLiteral("Marvolen"));
        return false;
    }
    rtbtext->setText(*text);
    lbltext->setText(QStringLiteral("文档 ") + QDir::toNativeSeparators(file));
    txtFileName->setText(QDir::toNativeSeparators(TextToMp3::proposedForFile(m_services.mp3Folder, file)));
    m_material = Material();
    m_material.kind = Material::Kind::File;
    m_material.filePath = file;
    return true;
}

// A branch toggles, a leaf loads its text. The path in lbltext serves as the mark of what is
// shown: clicking the same leaf again returns early and does not overwrite an output name the
// learner has edited.
void frmText2MP3::TreeViewText_NodeClick(QTreeWidgetItem *node)
{
    if (!node || m_composing)
        return;
    if (node->childCount() > 0) {
        node->setExpanded(!node->isExpanded());
        return;
    }
    const QString path = LibraryTree::fullPath(node);
    if (lbltext->text() == path)
        return;
    // Clicks that arrive while a text is being composed are dropped by the check at the top. The
    // flag is lowered before the error message is shown, so that the message does not leave the
    // tree blocked.
    m_composing = true;
    lbltext->setText(path);
    const Material material = LibraryTree::materialOf(node);
    QString error;
    std::optional<QString> text;
    {
        // The inner block limits the lock to emptying and refilling the box; it is gone before a
        // message box can open.
        RichTextBox::UpdateLock lock(*rtbtext);
        rtbtext->setText(QString());
        text = TextMaterial::composeText(material, m_services.library, m_services.voiceTextDataOld, &error);
        if (text)
            rtbtext->setText(*text);
    }
    m_composing = false;
    if (!text) {
        MsgBox(QStringLiteral("资料读取失败：%1").arg(error), MsgBoxStyle::OkOnly | MsgBoxStyle::Critical, NoticeTitle);
        return;
    }
    // A node of kind None may show a text, but it has no material of its own, so m_material and
    // the proposed output name remain those of the earlier choice.
    if (material.kind == Material::Kind::None)
        return;
    m_material = material;
    txtFileName->setText(QDir::toNativeSeparators(TextMaterial::proposedPath(m_services.mp3Folder, material)));
}

// The one place that changes m_speaking, which keeps the flag and the two buttons in step.
void frmText2MP3::ShowSpeakButton(bool speaking)
{
    m_speaking = speaking;
    cmdStopSpeak->setVisible(speaking);
    cmdSpeak->setVisible(!speaking);
}

void frmText2MP3::cmdSpeak_Click()
{
    const QString text = rtbtext->text();
    if (text.isEmpty() || !m_services.voice)
        return;
    QString error;
    // The button changes only after the voice has accepted the text; a refused start shows the
    // reason and leaves the preview button in place.
    if (!m_services.voice->speak(text, &error)) {
        MsgBox(error, MsgBoxStyle::OkOnly | MsgBoxStyle::Information, NoticeTitle);
        return;
    }
    ShowSpeakButton(true);
}

// Asks the voice to stop only when a preview is marked as running, but resets the buttons in
// either case. That makes it usable from Form_Unload and cmdStart_Click without a check there.
void frmText2MP3::cmdStopSpeak_Click()
{
    if (m_services.voice && m_speaking)
        m_services.voice->stop();
    ShowSpeakButton(false);
}

void frmText2MP3::HighlightSpokenWord(int start, int length)
{
    // The text may have been replaced while the voice was speaking the old one, so a position can
    // lie past the end. With 10 characters a start of 10 is still accepted and a start of 11 is
    // ignored.
    if (start < 0 || length < 0 || start > rtbtext->textLength())
        return;
    rtbtext->select(start, length);
}

std::optional<QString> frmText2MP3::checkedOutputPath()
{
    QString path;
    const TextToMp3::OutputCheck check = TextToMp3::askOutputPath(txtFileName->text(), m_services.mp3Folder, &path);
    // The path that was worked out is written back even when the check then refuses it, so the
    // field shows the name the question was about.
    if (!path.isEmpty())
        txtFileName->setText(QDir::toNativeSeparators(path));
    if (check != TextToMp3::OutputCheck::Ok)
        return std::nullopt;
    return path;
}

// Order matters: the preview is stopped, the old progress cleared, then text and path are checked.
// Nothing about the job is stored until both are accepted.
void frmText2MP3::cmdStart_Click()
{
    if (m_run->isRunning())
        return;
    cmdStopSpeak_Click();
    ProgressBar1->setValue(0);
    lblOutputPercent->clear();
    const QString text = rtbtext->text();
    // Trimming is for this test alone; text made of blanks counts as empty, but accepted text goes
    // into the job with its blanks and line ends.
    if (text.trimmed().isEmpty()) {
        MsgBox(
            QStringLiteral("转换的内容为空，无法转换！"), MsgBoxStyle::OkOnly | MsgBoxStyle::Information, NoticeTitle);
        return;
    }
    const std::optional<QString> path = checkedOutputPath();
    if (!path)
        return;
    TextToMp3::Job job;
    job.text = text;
    job.voiceId = m_services.voice ? m_services.voice->voice() : QString();
    job.rate = RateSldr->value();
    job.path = *path;
    // Kept apart from the output field, which stays editable during the conversion. Mp3Enc1_Done
    // has to find the file that was written, not the name typed since.
    m_outputPath = *path;
    // The tree is hidden in the file and paste modes, so a node still selected there is not marked
    // red for a text that did not come from it.
    m_convertingNode = TreeViewText->isVisible() ? TreeViewText->currentItem() : nullptr;
    m_startMs = Clock::current().msecs();
    if (!m_run->start(job))
        return;
    setConverting(true);
}

// Called by the Stop button and by Form_Unload. The progress shown is left standing; the next
// start clears it.
void frmText2MP3::cmdStop_Click()
{
    m_run->stop();
    setConverting(false);
}

void frmText2MP3::setConverting(bool converting)
{
    // The check on m_voices keeps the buttons disabled when fillVoices found no voice, even after
    // a stop.
    cmdStart->setEnabled(!converting && !m_voices.isEmpty());
    cmdStop->setEnabled(converting);
    cmdSpeak->setEnabled(!converting && !m_voices.isEmpty());
}

qint64 frmText2MP3::elapsedSeconds() const
{
    // Whole seconds, rounded down: 3999 ms gives 3. The clamp gives 0 if the clock was set back
    // after the start.
    return std::max<qint64>(Clock::current().msecs() - m_startMs, 0) / 1000;
}

void frmText2MP3::Mp3Enc1_Progress(qint64 done, qint64 total)
{
    const int percent = TextToMp3::percent(done, total);
    lblOutputPercent->setText(TextToMp3::progressText(percent, elapsedSeconds()));
    ProgressBar1->setValue(percent);
}

void frmText2MP3::Mp3Enc1_Done()
{
    setConverting(false);
    lblOutputPercent->setText(TextToMp3::completionText(elapsedSeconds()));
    ProgressBar1->setValue(100);
    // A lyric file of an earlier MP3 of this name no longer fits the new speech.
    const QString lyric = PathRules::lyricPath(m_outputPath);
    // The comparison protects the new MP3: if the lyric path came out equal to the output path,
    // removing it would delete the file just written.
    if (lyric != m_outputPath && QFileInfo(lyric).isFile())
        QFile::remove(lyric);
    // A red node marks material converted while the window is open.
    if (m_convertingNode)
        m_convertingNode->setForeground(0, QColor(255, 0, 0));
    m_convertingNode = nullptr;
    if (m_services.openFolder)
        m_services.openFolder(QFileInfo(m_outputPath).absolutePath());
}

// The display is reset before the message box opens, so the learner does not see the old progress
// behind it and can start again once it is closed.
void frmText2MP3::Mp3Enc1_Failed(const QString &message)
{
    setConverting(false);
    m_convertingNode = nullptr;
    ProgressBar1->setValue(0);
    lblOutputPercent->clear();
    MsgBox(QStringLiteral("MP3输出失败：%1").arg(message), MsgBoxStyle::OkOnly | MsgBoxStyle::Critical, NoticeTitle);
}

void frmText2MP3::cmdFile_Click()
{
    if (!m_services.files)
        return;
    const QString file =
        TextToMp3::chooseOutputFile(*m_services.files, this, txtFileName->text(), m_services.mp3Folder);
    // An empty result means no file was chosen, and the name already in the field is kept.
    if (!file.isEmpty())
        txtFileName->setText(QDir::toNativeSeparators(file));
}
