#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// An output file written under a temporary name beside its target and renamed onto it only on commit(), so a
// failed or abandoned write never leaves a half file under the real name and never replaces the old file.
//
// The temporary is ".<name>.<pid>-<n>.part", the name cut short (between whole characters) when the whole would take
// more than 255 bytes, so every target that can be created has a temporary that can be created too. The program knows
// its own temporaries by that pattern and removes those of processes that are gone (removeLeftovers). Every write is
// checked; commit() syncs the data to the disk (fdatasync) before the rename, so a power cut cannot leave an empty file
// under the final name either.
//
// Data can be written through write()/writeAt(), or by another library into temporaryPath(); such a writer
// reports its own failures with fail(). Not copyable.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const QString &targetPath() const { return m_target; }
    // Where to write the data.
    const QString &temporaryPath() const { return m_temporary; }

    // Creates the temporary file for write(). False with a message when it cannot be made.
    bool open(QString *errorMessage = nullptr);
    // Appends data at the end of what was written. A short or failed write is kept: it makes commit() fail.
    bool write(const QByteArray &data);
    // Writes data at offset (for headers completed at the end).
    bool writeAt(qint64 offset, const QByteArray &data);
    // Starts writing what was written so far to the disk and returns without waiting for it, so that the sync
    // in complete() has little left to wait for at the end of a long file. Changes nothing a reader sees; a
    // failure is left for complete() to report.
    void startWriteback();
    // Marks the data as incomplete (errorNumber is an errno value); commit() then refuses to replace the target.
    void fail(int errorNumber);
    // The errno value of the first failure, 0 while every write succeeded.
    int error() const { return m_error; }

    // Syncs and closes the temporary file without renaming it: all of commit() that can fail for want of room, for
    // a file that is to replace its target together with another one. After a failure the temporary file is removed
    // (false with a message); commit() then fails too.
    bool complete(QString *errorMessage = nullptr);
    // Completes the temporary file (unless complete() did), renames it onto the target (replacing it) and syncs the
    // folder. After any failure the temporary file is removed and the target stays as it was.
    bool commit(QString *errorMessage = nullptr);
    // Removes the temporary file; also done by the destructor when commit() was not reached.
    void discard();

    // Copies the file source onto target the same way: synced, then renamed onto it. False with a message when the
    // source cannot be read or the copy cannot be written; the target then stays as it was.
    static bool copy(const QString &source, const QString &target, QString *errorMessage = nullptr);

    // A test's stand-in for a failing disk: while one is set, every write() and writeAt() to a file whose target
    // the function answers with an errno value fails with it (0 lets the write through). An empty function ends it.
    using Fault = std::function<int(const QString &targetPath)>;
    static void setFaultForTesting(Fault fault);

    // True when fileName has the pattern of a temporary of this program; pid receives its process.
    static bool isTemporaryName(const QString &fileName, qint64 *pid = nullptr);
    // Removes, in each folder and below it (links are not followed), the temporaries of processes that no
    // longer run. Other files, and the temporaries of running processes, are left alone. Returns the paths
    // removed.
    static QStringList removeLeftovers(const QStringList &folders);

private:
    void closeDescriptor();

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    qint64 m_end = 0;
    int m_error = 0;
    bool m_completed = false;
    bool m_done = false;
};

// The user-facing text of a failed write: names the file, and says so plainly when the disk is full.
QString writeFailureMessage(const QString &path, int errorNumber);
