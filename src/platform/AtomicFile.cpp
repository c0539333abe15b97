#include "platform/AtomicFile.h"

#include "platform/NameComponent.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> s_counter { 0 };

// The test's stand-in for a failing disk (see setFaultForTesting); looked at only while one is set.
std::atomic<bool> s_faultSet { false };
std::mutex s_faultMutex;
AtomicFile::Fault s_fault;

int faultFor(const QString &target)
{
    if (!s_faultSet.load(std::memory_order_acquire))
        return 0;
    const std::lock_guard lock(s_faultMutex);
    return s_fault ? s_fault(target) : 0;
}

// ".<name>.<pid>-<n>.part", the name cut between whole characters so the whole takes no more bytes than a name may:
// the temporary of any target that can be created can be created too. The cut keeps the start of the name, so the
// learner still sees whose temporary it is, and the pattern, so the start-up clean-up still knows it.
QString temporaryName(const QString &fileName, qint64 pid, int n)
{
    // Joined, not passed through QString::arg: a "%1" in the name must stay as it is.
    const QString tail = u'.' + QString::number(pid) + u'-' + QString::number(n) + QStringLiteral(".part");
    return u'.' + limitNameComponent(fileName, tail, MaxNameComponentBytes - 1);
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Writes all of size bytes at offset (or at the current position when offset < 0); 0 or an errno value.
int writeAll(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, static_cast<size_t>(size))
                                     : ::pwrite(fd, data, static_cast<size_t>(size), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno != 0 ? errno : EIO;
        }
        // A write that takes nothing makes no progress: the disk has no room.
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

// Makes a finished rename durable: the folder's entry reaches the disk too. File systems that cannot sync a
// folder change nothing here.
void syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    // EPERM: the process exists but belongs to someone else; it is not ours to judge.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

AtomicFile::AtomicFile(const QString &targetPath)
    : m_target(targetPath)
{
    // A link is kept: the file it leads to is the one replaced.
    const QFileInfo link(targetPath);
    if (link.isSymLink())
        m_target = link.symLinkTarget();
    const QFileInfo info(m_target);
    m_temporary =
        info.absoluteDir().filePath(temporaryName(info.fileName(), QCoreApplication::applicationPid(), ++s_counter));
}

AtomicFile::~AtomicFile()
{
    if (!m_done)
        discard();
}

bool AtomicFile::open(QString *errorMessage)
{
    closeDescriptor();
    m_fd = ::open(encoded(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        fail(errno != 0 ? errno : EIO);
        if (errorMessage)
            *errorMessage = writeFailureMessage(m_target, m_error);
        return false;
    }
    // A replaced file keeps who may read it.
    struct stat old = {};
    if (::stat(encoded(m_target).constData(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777);
    m_end = 0;
    return true;
}

bool AtomicFile::write(const QByteArray &data)
{
    if (m_error != 0)
        return false;
    if (m_fd < 0) {
        fail(EBADF);
        return false;
    }
    if (const int error = faultFor(m_target); error != 0) {
        fail(error);
        return false;
    }
    if (const int error = writeAll(m_fd, data.constData(), data.size(), -1); error != 0) {
        fail(error);
        return false;
    }
    m_end += data.size();
    return true;
}

bool AtomicFile::writeAt(qint64 offset, const QByteArray &data)
{
    if (m_error != 0)
        return false;
    if (m_fd < 0) {
        fail(EBADF);
        return false;
    }
    if (const int error = faultFor(m_target); error != 0) {
        fail(error);
        return false;
    }
    if (const int error = writeAll(m_fd, data.constData(), data.size(), offset); error != 0) {
        fail(error);
        return false;
    }
    return true;
}

void AtomicFile::startWriteback()
{
    if (m_fd >= 0 && m_error == 0)
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void AtomicFile::fail(int errorNumber)
{
    if (m_error == 0)
        m_error = errorNumber != 0 ? errorNumber : EIO;
}

bool AtomicFile::complete(QString *errorMessage)
{
    if (!m_completed) {
        m_completed = true;
        if (m_error == 0) {
            // Data written by another library is synced through a descriptor of our own.
            if (m_fd < 0)
                m_fd = ::open(encoded(m_temporary).constData(), O_RDONLY | O_CLOEXEC);
            if (m_fd < 0)
                fail(errno != 0 ? errno : EIO);
            else if (::fdatasync(m_fd) != 0 && errno != EINVAL)
                fail(errno != 0 ? errno : EIO);
        }
        if (m_fd >= 0) {
            // Some file systems report a failed write only when the file is closed.
            if (::close(m_fd) != 0 && errno != EINTR)
                fail(errno != 0 ? errno : EIO);
            m_fd = -1;
        }
        if (m_error != 0) {
            m_done = true;
            QFile::remove(m_temporary);
        }
    }
    if (m_error != 0) {
        if (errorMessage)
            *errorMessage = writeFailureMessage(m_target, m_error);
        return false;
    }
    return true;
}

bool AtomicFile::commit(QString *errorMessage)
{
    if (!complete(errorMessage))
        return false;
    m_done = true;
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(encoded(m_temporary).constData(), encoded(m_target).constData()) != 0) {
        fail(errno != 0 ? errno : EIO);
        QFile::remove(m_temporary);
        if (errorMessage)
            *errorMessage = writeFailureMessage(m_target, m_error);
        return false;
    }
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void AtomicFile::discard()
{
    m_done = true;
    closeDescriptor();
    QFile::remove(m_temporary);
}

void AtomicFile::closeDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool AtomicFile::copy(const QString &source, const QString &target, QString *errorMessage)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法读取文件：%1").arg(QDir::toNativeSeparators(source));
        return false;
    }
    AtomicFile output(target);
    if (!output.open(errorMessage))
        return false;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = input.read(buffer.data(), buffer.size());
        if (n < 0)
            output.fail(EIO);
        if (n <= 0 || !output.write(QByteArray::fromRawData(buffer.constData(), n)))
            break;
    }
    return output.commit(errorMessage);
}

bool AtomicFile::isTemporaryName(const QString &fileName, qint64 *pid)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.([1-9][0-9]{0,9})-[1-9][0-9]{0,9}\\.part$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return false;
    if (pid)
        *pid = match.captured(1).toLongLong();
    return true;
}

void AtomicFile::setFaultForTesting(Fault fault)
{
    const std::lock_guard lock(s_faultMutex);
    s_fault = std::move(fault);
    s_faultSet.store(static_cast<bool>(s_fault), std::memory_order_release);
}

QStringList AtomicFile::removeLeftovers(const QStringList &folders)
{
    QStringList removed;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            qint64 pid = 0;
            if (!isTemporaryName(it.fileName(), &pid) || processRuns(pid))
                continue;
            // unlink removes a link itself, never what it leads to.
            if (::unlink(encoded(path).constData()) == 0)
                removed.append(path);
        }
    }
    return removed;
}

QString writeFailureMessage(const QString &path, int errorNumber)
{
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return QStringLiteral("磁盘空间不足，无法写入文件：%1").arg(QDir::toNativeSeparators(path));
    return QStringLiteral("无法写入文件：%1（%2）")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errorNumber)));
}
