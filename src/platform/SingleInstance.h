#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Tells whether another copy of the program runs, by a lock file in the user's runtime folder. The lock is
// held for the life of this object; a lock left by a copy that died is taken over.
class SingleInstance
{
public:
    // lockDir empty = $XDG_RUNTIME_DIR, else the temporary folder.
    explicit SingleInstance(const QString &lockDir = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process holds the lock; false when another copy holds it.
    bool isFirst() const { return m_first; }
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};
