#pragma once

#include <QString>

// Tells whether another copy of the program runs, by a lock on a file in the user's runtime folder. The lock is
// held for the life of this object. It is the kernel's own (flock), so it goes with the process that holds it:
// a copy that died leaves nothing behind to clean up, and taking the lock costs no disk write.
class SingleInstance
{
public:
    // lockDir empty = $XDG_RUNTIME_DIR, else the temporary folder.
    explicit SingleInstance(const QString &lockDir = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process holds the lock; false when another copy holds it, or when the lock file cannot be
    // opened at all.
    bool isFirst() const { return m_fd >= 0; }
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};
