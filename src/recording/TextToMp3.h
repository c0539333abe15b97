#pragma once

#include "platform/sound/Mp3Settings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

class FileChooser;
class QWidget;

// The conversion of a text into an MP3 file: its fixed encoding, the checks on the output name, the texts of the
// progress line and the run on a worker thread.
namespace TextToMp3 {

// The MP3 of the text-to-MP3 window: MPEG-2 layer 3, 22,050 Hz, mono, 56 kbit/s.
Mp3Settings mp3Settings();

// [Options] MP3_Rate: the speaking rate of the window's voice, -10..10. A missing or non-numeric value reads as 0,
// a number outside the range as its nearest end.
int readRate();
void writeRate(int rate);

// The whole percent of done of total, halves to the even neighbour; 0 while total is 0.
int percent(qint64 done, qint64 total);
// "42%   17秒": three blanks after the percent sign.
QString progressText(int percent, qint64 seconds);
// "完成100% 需时12秒 MP3输出完毕".
QString completionText(qint64 seconds);

// The output path for what the learner typed: trimmed, ".mp3" added unless it ends so in any case, "//" made "/",
// '"' and "?" removed, ".." made ".", every other character a file name cannot hold made a blank in the file's own
// name, and a relative name put into mp3Folder. Nothing when the name is empty or names no file.
std::optional<QString> outputPath(const QString &typed, const QString &mp3Folder);
// The checks and questions of both MP3 windows before a conversion, on what the learner typed: a bad name is
// refused with a message; a missing folder is offered for creation (and its failure reported); an existing file
// is offered for overwriting. path receives the usable path whenever the name is usable, also when a question
// was declined, so the name box can show it.
enum class OutputCheck
{
    Ok,
    BadName,
    FolderDeclined, // declined or the folder could not be made
    OverwriteDeclined
};
OutputCheck askOutputPath(const QString &typed, const QString &mp3Folder, QString *path);
// The save dialog of both MP3 windows: starts at the output path of what the learner typed (mp3Folder when that
// names no file) and returns the chosen file, or "" when the dialog was cancelled.
QString chooseOutputFile(FileChooser &files, QWidget *parent, const QString &typed, const QString &mp3Folder);
// The name proposed for a text file: mp3Folder / the file's name in upper case without its last four characters
// (its whole name when it has four or fewer) + ".mp3".
QString proposedForFile(const QString &mp3Folder, const QString &textFile);
// The name proposed for pasted text.
QString proposedForPaste(const QString &mp3Folder);

// One conversion: what to speak, with which voice and rate, into which file.
struct Job
{
    QString text;
    QString voiceId;
    int rate = 0; // -10..10
    QString path;
};

// Does the conversion on the worker thread: true when the file is complete. Calls progress(done, total) as it
// goes; stops soon, leaving no file, once cancel is set. Fills errorMessage with a Chinese message on failure.
using Worker = std::function<bool(const Job &job,
    const std::atomic<bool> &cancel,
    const std::function<void(qint64 done, qint64 total)> &progress,
    QString *errorMessage)>;

// The real worker: the speech engine streams into the encoder (SpeechToMp3) with mp3Settings().
Worker speechWorker();

} // namespace TextToMp3

// Runs one conversion at a time on a worker thread and reports on the thread it lives on.
class TextToMp3Run : public QObject
{
    Q_OBJECT

public:
    explicit TextToMp3Run(TextToMp3::Worker worker, QObject *parent = nullptr);
    ~TextToMp3Run() override;

    // False when a conversion is still running.
    bool start(const TextToMp3::Job &job);
    // Cancels a running conversion and waits for its thread: no file is left and no signal follows.
    void stop();
    bool isRunning() const { return m_thread.joinable() && !m_finished; }
    // Waits for the worker thread to end and then delivers its queued reports (for tests and shutdown).
    void waitForFinished();

signals:
    void progressed(qint64 done, qint64 total);
    void completed();
    void failed(const QString &message);

private:
    void join();

    TextToMp3::Worker m_worker;
    std::thread m_thread;
    std::atomic<bool> m_cancel { false };
    // Set on this object's thread once the worker's result has been delivered.
    bool m_finished = true;
    quint64 m_generation = 0;
};
