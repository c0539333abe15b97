#pragma once

#include <QString>
#include <QStringList>

// The outside tools the desktop backends run. A program and its arguments as a list, never a shell line, so
// no path or text can become a command.
struct ProcessResult
{
    bool started = false;
    int exitCode = -1;
    QString output; // standard output, UTF-8

    bool ok() const { return started && exitCode == 0; }
};

class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;
    // Runs the program to its end (or a short time-out) and returns what it printed.
    virtual ProcessResult run(const QString &program, const QStringList &arguments) = 0;
    // True when the program is installed (found on PATH).
    virtual bool has(const QString &program) const = 0;
};

// The runner over QProcess. A tool that does not end within the time-out is killed and counts as failed, so a
// hung desktop service cannot freeze the program for long.
class QProcessRunner final : public ProcessRunner
{
public:
    explicit QProcessRunner(int timeoutMs = 4000)
        : m_timeoutMs(timeoutMs)
    { }
    ProcessResult run(const QString &program, const QStringList &arguments) override;
    bool has(const QString &program) const override;

private:
    int m_timeoutMs;
};
