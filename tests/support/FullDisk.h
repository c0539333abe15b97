#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder on which writes fail for want of room, made by the kernel, not by a stand-in:
// - SmallTmpfs: a small tmpfs mounted on the folder, filled to the last block by fill() (needs the right to mount,
//   which a test run as root has and a CI container may not);
// - FileSizeLimit: the process's file-size limit (RLIMIT_FSIZE) set to a few bytes by fill(), so every write past
//   them fails (EFBIG); works everywhere and for every writer of the process, libraries included.
// Files put in place before fill() stay readable. The destructor lifts the limit and unmounts.
class FullDisk
{
public:
    enum class Kind
    {
        SmallTmpfs,
        FileSizeLimit,
    };

    explicit FullDisk(Kind kind);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // False when this kind cannot be made here (no right to mount).
    bool isReady() const { return m_ready; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Takes the room that is left away. False when that failed.
    bool fill();
    // Gives the room back (also done by the destructor).
    void release();

    static const char *name(Kind kind);

private:
    Kind m_kind;
    QTemporaryDir m_dir;
    bool m_ready = false;
    bool m_mounted = false;
    bool m_limited = false;
};
