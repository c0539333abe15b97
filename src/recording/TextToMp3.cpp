/*
 * Prepares and runs the conversion of a text into an MP3 file. The free functions keep the
 * speaking rate in range, settle the output path with the learner and word the progress.
 * TextToMp3Run calls the Worker on a thread of its own, and its reports come back as events queued
 * to the object's thread. m_generation and m_finished have no lock, so start, stop and
 * waitForFinished belong on that thread; m_cancel is atomic because both threads use it.
 */
#include "recording/TextToMp3.h"

#include "library/PathRules.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/sound/EspeakEngine.h"
#include "platform/sound/SpeechToMp3.h"
#include "startup/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace TextToMp3 {

Mp3Settings mp3Settings()
{
    return { 56, 22050, Mp3ChannelMode::Mono };
}

int readRate()
{
    const std::optional<qint64> rate = Settings::writtenWhole(Settings::Mp3Rate);
    // Clamped while still 64 bits wide, so a huge stored number ends at 10 or -10 instead of
    // wrapping in the cast.
    return rate ? static_cast<int>(std::clamp<qint64>(*rate, -10, 10)) : 0;
}

void writeRate(int rate)
{
    Settings::write(Settings::Mp3Rate, QString::number(std::clamp(rate, -10, 10)));
}

int percent(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    done = std::clamp<qint64>(done, 0, total);
    const qint64 scaled = done * 100;
    qint64 whole = scaled / total;
    const qint64 rest = scaled % total;
    // A tie goes up only from an odd percent: 1 of 200 is 0.5 and gives 0, 3 of 200 is 1.5 and
    // gives 2.
    if (2 * rest > total || (2 * rest == total && whole % 2 == 1))
        ++whole;
    return static_cast<int>(whole);
}

QString progressText(int percent, qint64 seconds)
{
    return QStringLiteral("%1%   %2秒").arg(percent).arg(std::max<qint64>(seconds, 0));
}

QString completionText(qint64 seconds)
{
    return QStringLiteral("完成100% 需时%1秒 MP3输出完毕").arg(std::max<qint64>(seconds, 0));
}

std::optional<QString> outputPath(const QString &typed, const QString &mp3Folder)
{
    const std::optional<QString> path = PathRules::mp3OutputPath(typed, mp3Folder);
    if (!path)
        return std::nullopt;
    // The file's own name may still hold characters other systems' names cannot: they become blanks, so the
    // file can be copied to any player. The folders are the learner's and stay as typed.
    const qsizetype slash = path->lastIndexOf(u'/');
    const QString name = path->mid(slash + 1);
    const QString cleaned = PathRules::cleanNameComponent(name);
    // A name whose characters were all blanked out has only its ending left and counts as no name.
    if (cleaned.trimmed().compare(QLatin1String(".mp3"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return path->left(slash + 1) + cleaned;
}

OutputCheck askOutputPath(const QString &typed, const QString &mp3Folder, QString *pathOut)
{
    const QString noticeTitle = QStringLiteral("Marvolen--提示");
    const std::optional<QString> path = outputPath(typed, mp3Folder);
    // An existing folder of that name is refused too, since no file can be written in its place.
    if (!path || QFileInfo(*path).isDir()) {
        MsgBox(
            QStringLiteral("输入的文件名错误，请检查！"), MsgBoxStyle::OkOnly | MsgBoxStyle::Information, noticeTitle);
        return OutputCheck::BadName;
    }
    if (pathOut)
        *pathOut = *path;
    const QString folder = path->left(path->lastIndexOf(u'/'));
    // A file directly under the root leaves an empty folder text, and there is nothing to create.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString shown = QDir::toNativeSeparators(folder);
        if (MsgBox(shown + QStringLiteral(" 目录不存在，创建该目录吗？"),
                MsgBoxStyle::OkCancel | MsgBoxStyle::Information,
                noticeTitle)
            != MsgBoxResult::Ok)
            return OutputCheck::FolderDeclined;
        if (!PathRules::makeFolders(folder)) {
            MsgBox(shown + QStringLiteral(" 目录建立失败！"),
                MsgBoxStyle::OkOnly | MsgBoxStyle::Critical,
                QStringLiteral("Marvolen--建立目录"));
            return OutputCheck::FolderDeclined;
        }
    }
    if (QFileInfo::exists(*path)) {
        if (MsgBox(u'"' + QDir::toNativeSeparators(*path) + QStringLiteral("\"文件已经存在，确认覆盖它吗？"),
                MsgBoxStyle::OkCancel | MsgBoxStyle::Information,
                QStringLiteral("Marvolen--确认文件"))
            != MsgBoxResult::Ok)
            return OutputCheck::OverwriteDeclined;
    }
    return OutputCheck::Ok;
}

QString chooseOutputFile(FileChooser &files, QWidget *parent, const QString &typed, const QString &mp3Folder)
{
    FileDialogOptions options;
    options.title = QStringLiteral("保存MP3到");
    options.filter = QStringLiteral("All Files (*.*)|*.*|MP3 Files (*.mp3)|*.mp3");
    options.filterIndex = 2;
    options.initialPath = outputPath(typed, mp3Folder).value_or(mp3Folder);
    return files.saveFileName(parent, options);
}

QString proposedForFile(const QString &mp3Folder, const QString &textFile)
{
    const QString name = QFileInfo(textFile).fileName().toUpper();
    const QString base = name.size() > 4 ? name.left(name.size() - 4) : name;
    return QDir::cleanPath(mp3Folder) + u'/' + base + QStringLiteral(".mp3");
}

QString proposedForPaste(const QString &mp3Folder)
{
    return QDir::cleanPath(mp3Folder) + QStringLiteral("/粘贴的文本内容.MP3");
}

Worker speechWorker()
{
    // Captures nothing and takes its input from the job, so it can run on the worker thread. The
    // cancel flag is passed on by address and must outlive the call.
    return [](const Job &job,
               const std::atomic<bool> &cancel,
               const std::function<void(qint64, qint64)> &progress,
               QString *errorMessage) {
        SpeechToMp3::Request request;
        request.text = job.text;
        request.voiceId = job.voiceId;
        request.wordsPerMinute = EspeakEngine::wordsPerMinute(job.rate);
        request.settings = mp3Settings();
        request.progress = progress;
        return SpeechToMp3::write(request, job.path, &cancel, errorMessage);
    };
}

} // namespace TextToMp3

TextToMp3Run::TextToMp3Run(TextToMp3::Worker worker, QObject *parent)
    : QObject(parent)
    , m_worker(std::move(worker))
{ }

TextToMp3Run::~TextToMp3Run()
{
    // The thread uses this object's members, and destroying a std::thread that is still joinable
    // ends the program.
    stop();
}

bool TextToMp3Run::start(const TextToMp3::Job &job)
{
    if (isRunning())
        return false;
    // A thread whose result was delivered is still joinable, and assigning a new one over it would
    // end the program.
    join();
    m_cancel = false;
    m_finished = false;
    const quint64 generation = ++m_generation;
    m_thread = std::thread([this, job, generation] {
        // Reports go to this object's thread; one that arrives after a stop() or a newer start() is dropped.
        auto report = [this, generation](std::function<void()> deliver) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, deliver = std::move(deliver)] {
                    // Tested when the event is handled, not when it is posted, so reports already
                    // waiting in the queue are dropped too.
                    if (generation == m_generation && !m_finished)
                        deliver();
                },
                Qt::QueuedConnection);
        };
        int lastPercent = -1;
        auto progress = [&](qint64 done, qint64 total) {
            const int p = TextToMp3::percent(done, total);
            // Only a changed percent posts an event, which keeps a busy worker from flooding the
            // queue; the initial -1 lets 0 percent through.
            if (p == lastPercent)
                return;
            lastPercent = p;
            report([this, done, total] {
                emit progressed(done, total);
            });
        };
        QString error;
        const bool ok = m_worker(job, m_cancel, progress, &error);
        if (m_cancel)
            return;
        report([this, ok, error] {
            // Set before the signal, so a slot called directly can start() the next conversion
            // without being refused.
            m_finished = true;
            if (ok)
                emit completed();
            else
                emit failed(error.isEmpty() ? QStringLiteral("MP3输出失败。") : error);
        });
    });
    return true;
}

void TextToMp3Run::stop()
{
    // Raised before the wait, or join() could last for the whole conversion. m_finished follows,
    // so a result posted just before the stop is not delivered.
    m_cancel = true;
    join();
    m_finished = true;
}

void TextToMp3Run::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TextToMp3Run::waitForFinished()
{
    // Does not cancel. Once the thread has ended its reports are still queued, and sending them
    // here emits the signals before this returns, without an event loop.
    join();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
