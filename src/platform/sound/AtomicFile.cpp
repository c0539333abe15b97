/*
 * Picks a temporary name beside the target, then renames that file onto the target or removes it.
 * The caller writes the data itself; commit() and discard() both mark the object done, so the
 * destructor cleans up only when neither was called.
 */
#include "platform/sound/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
std::atomic<int> s_counter { 0 };
}

AtomicFile::AtomicFile(const QString &targetPath)
    : m_target(targetPath)
{
    const QFileInfo info(targetPath);
    // The same folder keeps the rename within one file system; process id and counter keep names
    // apart, as in ".a.mp3.123-1.part".
    m_temporary = info.absoluteDir().filePath(
        QStringLiteral(".%1.%2-%3.part").arg(info.fileName()).arg(QCoreApplication::applicationPid()).arg(++s_counter));
}

AtomicFile::~AtomicFile()
{
    if (!m_done)
        discard();
}

bool AtomicFile::commit(QString *errorMessage)
{
    m_done = true;
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        // Saved at once, as removing the file may overwrite errno.
        const int error = errno;
        QFile::remove(m_temporary);
        if (errorMessage)
            *errorMessage = writeFailureMessage(m_target, error);
        return false;
    }
    return true;
}

void AtomicFile::discard()
{
    m_done = true;
    QFile::remove(m_temporary);
}

QString writeFailureMessage(const QString &path, int errorNumber)
{
    if (errorNumber == ENOSPC)
        return QStringLiteral("磁盘空间不足，无法写入文件：%1").arg(QDir::toNativeSeparators(path));
    return QStringLiteral("无法写入文件：%1（%2）")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errorNumber)));
}
