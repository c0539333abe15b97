/*
 * Lets the learner pick recordings, name a target and join them into one .wav file. Choosing files
 * fills the list and proposes a target name; the join click reads both back from the controls,
 * checks them and hands them to RecordingJoin. The list widget is the sole store of the selection,
 * and the save step shares the name it confirmed with the join step so that the same question
 * isn't asked twice. Loading takes a hold on the floating window and unloading releases it, along
 * with a cycle pause made for playing the result.
 */
#include "recording/frmRecordFile2MP3.h"

#include "platform/DataFolder.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "recording/RecordingJoin.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <utility>

namespace {

// Takes form coordinates in twips and converts each value separately. At 96 dpi a pixel is 15
// twips, so a width of 8775 becomes 585 pixels.
void placeTwips(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(Runtime::twipsToPixelsX(left),
        Runtime::twipsToPixelsY(top),
        Runtime::twipsToPixelsX(width),
        Runtime::twipsToPixelsY(height));
}

// Adds a slash only where none ends the path, so a folder already ending in one isn't doubled. An
// empty folder comes back as "/".
QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

frmRecordFile2MP3::frmRecordFile2MP3(const Services &services, QWidget *parent)
    : Form(parent)
    , m_services(services)
{
    createControls();
    FormRegistry::slot<frmRecordFile2MP3>() = this;
}

frmRecordFile2MP3::~frmRecordFile2MP3() = default;

frmRecordFile2MP3 *frmRecordFile2MP3::instance()
{
    return loadedForm<frmRecordFile2MP3>();
}

// The services passed in count only when the window is created here; a window already loaded keeps
// the ones it has, along with its list and target name.
frmRecordFile2MP3 &frmRecordFile2MP3::open(const Services &services)
{
    frmRecordFile2MP3 *window = instance();
    if (!window) {
        window = new frmRecordFile2MP3(services);
        window->load();
        RecordingWindows::centreOnScreen(window);
    }
    window->show();
    window->raise();
    return *window;
}

void frmRecordFile2MP3::createControls()
{
    setWindowTitle(QStringLiteral("Marvolen-录音文件转MP3"));
    // The rows share a right edge at 8895 twips (120 + 8775, and 7560 + 1335 for the buttons),
    // which leaves 135 of the 9030 as margin. Changing one width means changing the others.
    setFixedSize(Runtime::twipsToPixelsX(9030), Runtime::twipsToPixelsY(3570));

    lblCurDir = new QLabel(this);
    // Folder names are shown literally, even if they contain characters that look like markup.
    lblCurDir->setTextFormat(Qt::PlainText);
    placeTwips(lblCurDir, 120, 120, 8775, 255);
    lstRecordFiles = new QListWidget(this);
    lstRecordFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    placeTwips(lstRecordFiles, 120, 360, 8775, 2040);
    txtSaveto = new QLineEdit(this);
    placeTwips(txtSaveto, 120, 2520, 7335, 375);
    cmdSaveto = new QPushButton(QStringLiteral("保存到"), this);
    cmdSaveto->setToolTip(QStringLiteral("选择要保存的文件名"));
    placeTwips(cmdSaveto, 7560, 2520, 1335, 375);
    Label1 = new QLabel(QStringLiteral("点'选择录音'按钮选择录音文件，然后点'合并录音'按钮完成录音文件的合并。"), this);
    Label1->setWordWrap(true);
    placeTwips(Label1, 240, 3000, 5415, 495);
    cmdOpenRecordFiles = new QPushButton(QStringLiteral("选择录音"), this);
    cmdOpenRecordFiles->setToolTip(QStringLiteral("选择要合并的录音文件"));
    placeTwips(cmdOpenRecordFiles, 5880, 3120, 1335, 375);
    cmdRecordFile2MP3 = new QPushButton(QStringLiteral("合并录音"), this);
    cmdRecordFile2MP3->setToolTip(QStringLiteral("将录音文件合并成一个音频文件"));
    placeTwips(cmdRecordFile2MP3, 7560, 3120, 1335, 375);
    nameControls({ { lblCurDir, "lblCurDir" },
        { lstRecordFiles, "lstRecordFiles" },
        { txtSaveto, "txtSaveto" },
        { cmdSaveto, "cmdSaveto" },
        { Label1, "Label1" },
        { cmdOpenRecordFiles, "cmdOpenRecordFiles" },
        { cmdRecordFile2MP3, "cmdRecordFile2MP3" } });

    connect(cmdOpenRecordFiles, &QPushButton::clicked, this, &frmRecordFile2MP3::cmdOpenRecordFiles_Click);
    connect(cmdSaveto, &QPushButton::clicked, this, &frmRecordFile2MP3::cmdSaveto_Click);
    connect(cmdRecordFile2MP3, &QPushButton::clicked, this, &frmRecordFile2MP3::cmdRecordFile2MP3_Click);
}

void frmRecordFile2MP3::Form_Load()
{
    HoldRequest request;
    request.disableWindow = true;
    request.disablePicSymbol = true;
    if (m_services.holder)
        m_hold = m_services.holder->take(request);
    const QString record = DataFolder::filePath(QStringLiteral("Record"));
    // The trailing slash marks a folder without a file name. The join click refuses it, because it
    // doesn't end in .wav, until a name is added.
    txtSaveto->setText(withSlash(record));
    m_initialFolder = record;
}

void frmRecordFile2MP3::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    m_hold.release();
    // The cycle this window paused to play the joined file goes on again (as far as no other window keeps it
    // stopped); a pause the learner set stays.
    if (std::exchange(m_pausedCycle, false) && m_services.desktop.resumePausedCycle)
        m_services.desktop.resumePausedCycle();
}

// Rows are read from top to bottom, so the files reach the join in list order. Each row's text is
// the full path and must stay so, as it is passed on unchanged.
QStringList frmRecordFile2MP3::listedFiles() const
{
    QStringList files;
    for (int i = 0; i < lstRecordFiles->count(); ++i)
        files.append(lstRecordFiles->item(i)->text());
    return files;
}

void frmRecordFile2MP3::cmdOpenRecordFiles_Click()
{
    // Emptied before the dialog opens, so cancelling also drops the earlier selection. Without a
    // file chooser the click ends the same way as a cancel.
    lstRecordFiles->clear();
    FileDialogOptions options;
    options.title = QStringLiteral("选择要合并的录音文件");
    options.initialPath = m_initialFolder;
    options.filter = FileFilter;
    options.filterIndex = 2;
    const QStringList chosen = m_services.files ? m_services.files->openFileNames(this, options) : QStringList();
    if (chosen.isEmpty()) {
        // Cancelled: the list stays empty and the result goes into the folder the dialog showed.
        txtSaveto->setText(withSlash(m_initialFolder));
        return;
    }
    // The first file's folder stands for the whole selection: it is shown, starts the next dialog
    // and is the base of the proposed name.
    const QString folder = QFileInfo(chosen.first()).absolutePath();
    for (const QString &file : chosen)
        lstRecordFiles->addItem(QFileInfo(file).absoluteFilePath());
    m_initialFolder = folder;
    lblCurDir->setText(folder);
    txtSaveto->setText(RecordingJoin::proposedName(folder));
}

void frmRecordFile2MP3::cmdSaveto_Click()
{
    FileDialogOptions options;
    options.title = QStringLiteral("保存wav音频文件到");
    options.initialPath = txtSaveto->text();
    options.filter = FileFilter;
    options.filterIndex = 2;
    const QString name = m_services.files ? m_services.files->saveFileName(this, options) : QString();
    // A cancelled dialog leaves both the target and any earlier confirmation as they were.
    if (name.isEmpty())
        return;
    txtSaveto->setText(name);
    // The save dialog has asked before an existing file is replaced.
    m_overwriteConfirmed = name;
}

void frmRecordFile2MP3::setBusy(bool busy)
{
    for (QPushButton *b : { cmdOpenRecordFiles, cmdSaveto, cmdRecordFile2MP3 })
        b->setEnabled(!busy);
}

void frmRecordFile2MP3::cmdRecordFile2MP3_Click()
{
    const QStringList files = listedFiles();
    if (files.isEmpty()) {
        MsgBox(QStringLiteral("尚未选择录音文件，请点'选择录音'进行选择。"), MsgBoxStyle::Information, Title);
        return;
    }
    const QString result = txtSaveto->text();
    // The comparison is case-sensitive: "a.wav" passes, "a.WAV" is refused.
    if (!result.endsWith(QLatin1String(".wav"))) {
        MsgBox(QStringLiteral("保存的录音文件名错误，应该以.wav结尾。"), MsgBoxStyle::Information, Title);
        return;
    }
    // The confirmation holds for exactly one name. If the dialog confirmed a.wav and the text is
    // then edited to an existing b.wav, the question is asked here.
    if (QFileInfo::exists(result) && result != m_overwriteConfirmed) {
        const MsgBoxResult answer =
            MsgBox(QStringLiteral("文件 '%1' 已经存在，要替换它吗？").arg(QDir::toNativeSeparators(result)),
                MsgBoxStyle::OkCancel | MsgBoxStyle::Question,
                Title);
        if (answer != MsgBoxResult::Ok)
            return;
    }

    // The join works on the copies taken above, so editing the target text cannot redirect it. The
    // buttons come back before either outcome is reported.
    setBusy(true);
    QString error;
    const bool joined = RecordingJoin::join(files, result, &error);
    setBusy(false);
    if (!joined) {
        MsgBox(error + QStringLiteral("\r\n没有生成合并的文件。"), MsgBoxStyle::Information, Title);
        return;
    }
    // Spent only by a successful join: a retry after a failure doesn't ask again about a name
    // confirmed in the dialog, while a second join to the same name does.
    m_overwriteConfirmed.clear();

    const MsgBoxResult answer = MsgBox(QStringLiteral("完成录音文件的合并。点'确定'查看并打开合并好的音频文件。"),
        MsgBoxStyle::OkCancel | MsgBoxStyle::Information,
        Title);
    if (answer != MsgBoxResult::Ok)
        return;
    // The flag below is only ever raised here, so a later join whose pause call returns false
    // still leaves the earlier pause to be undone at unload.
    const RecordingDesktop &desktop = m_services.desktop;
    if (desktop.openFolder)
        desktop.openFolder(lblCurDir->text().isEmpty() ? QFileInfo(result).absolutePath() : lblCurDir->text());
    // The floating window's cycle pauses while the joined file plays.
    if (desktop.pauseCycle && desktop.pauseCycle())
        m_pausedCycle = true;
    if (desktop.openFile)
        desktop.openFile(result);
}
