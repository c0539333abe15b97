/*
 * Makes writes fail by filling a private tmpfs or by lowering the process's file-size limit. The
 * constructor prepares the folder, fill() takes the room away and release() gives it back. The old
 * limit and signal handler are kept in variables shared by all objects, so fill() and release()
 * must alternate for FileSizeLimit.
 */
#include "support/FullDisk.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
rlimit s_oldLimit {};
void (*s_oldHandler)(int) = nullptr;
} // namespace

FullDisk::FullDisk(Kind kind)
    : m_kind(kind)
{
    if (!m_dir.isValid())
        return;
    if (kind == Kind::SmallTmpfs) {
        m_mounted = ::mount("tmpfs",
                        QFile::encodeName(m_dir.path()).constData(),
                        "tmpfs",
                        MS_NOSUID | MS_NODEV,
                        "size=256k,mode=0700")
            == 0;
        m_ready = m_mounted;
    } else {
        m_ready = true;
    }
}

FullDisk::~FullDisk()
{
    // The limit is lifted before the folder goes; MNT_DETACH then unmounts even if a file there is
    // still open.
    release();
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool FullDisk::fill()
{
    if (!m_ready)
        return false;
    if (m_kind == Kind::FileSizeLimit) {
        // A write past the limit fails with EFBIG instead of ending the process.
        s_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &s_oldLimit);
        rlimit tight = s_oldLimit;
        // Only the soft limit drops, so release() can raise it without privileges. A 20-byte write
        // to a new file stores 16 bytes, and the next one fails.
        tight.rlim_cur = 16;
        m_limited = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
        return m_limited;
    }
    // Fill the tmpfs with one file until the kernel says it has no room.
    const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
        0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    int error = 0;
    // A short write is not an error, so the loop goes on; 256k holds at most 64 of these blocks.
    for (;;) {
        if (::write(fd, block.constData(), static_cast<size_t>(block.size())) < 0) {
            // Saved at once, because the writes and close() below can change errno.
            error = errno;
            break;
        }
    }
    // The last page may be partly used: fill it byte by byte.
    while (::write(fd, "x", 1) == 1) { }
    ::close(fd);
    return error == ENOSPC;
}

void FullDisk::release()
{
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &s_oldLimit);
        std::signal(SIGXFSZ, s_oldHandler);
        m_limited = false;
    }
    if (m_mounted)
        QFile::remove(filePath(QStringLiteral("filler")));
}

const char *FullDisk::name(Kind kind)
{
    return kind == Kind::SmallTmpfs ? "small tmpfs" : "file-size limit";
}
