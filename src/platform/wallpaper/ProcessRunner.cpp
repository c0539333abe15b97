/*
 * Finds a tool on PATH, runs it with empty input and waits for its end, starting from a result
 * that already means failure.
 */
#include "platform/wallpaper/ProcessRunner.h"

#include <QProcess>
#include <QStandardPaths>

ProcessResult QProcessRunner::run(const QString &program, const QStringList &arguments)
{
    ProcessResult result;
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return result;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(executable, arguments);
    if (!process.waitForStarted(m_timeoutMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(m_timeoutMs)) {
        // The short wait lets the killed process end before QProcess is destroyed.
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // After a crash exitCode() means nothing, so -1 keeps ok() false.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

bool QProcessRunner::has(const QString &program) const
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}
