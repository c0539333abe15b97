#pragma once

#include <QString>

// An output file written under a temporary name beside its target and renamed onto it only on commit(), so a
// failed or abandoned write never leaves a half file under the real name. Not copyable.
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
    // Renames the temporary file onto the target (replacing it). On failure the temporary file is removed.
    bool commit(QString *errorMessage = nullptr);
    // Removes the temporary file; also done by the destructor when commit() was not reached.
    void discard();

private:
    QString m_target;
    QString m_temporary;
    bool m_done = false;
};

// The user-facing text of a failed write: names the file, and says so plainly when the disk is full.
QString writeFailureMessage(const QString &path, int errorNumber);
