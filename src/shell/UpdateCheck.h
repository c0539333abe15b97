#pragma once

#include "mainwindow/ShellHost.h"
#include "shell/ProgramVersion.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class Clock;
class HttpClient;
class HttpReply;
class NetworkProbe;
class Timer;

// Tests whether the server can be reached before the version page is asked for. Reports later, on the
// user-interface thread, so the window never waits for it.
class NetworkTest
{
public:
    using Done = std::function<void(bool reachable, const QString &log)>;

    virtual ~NetworkTest() = default;
    // Does nothing while a test is running.
    virtual void start(const QString &address, Done done) = 0;
    virtual bool isRunning() const = 0;
};

// The ICMP network test: four echoes through NetworkProbe.
class IcmpNetworkTest final : public NetworkTest
{
public:
    IcmpNetworkTest();
    ~IcmpNetworkTest() override;

    void start(const QString &address, Done done) override;
    bool isRunning() const override;

private:
    std::unique_ptr<NetworkProbe> m_probe;
    Done m_done;
};

// The check for a newer version and the maker's notices. The main window owns one and calls start() at the end
// of its start-up; then the retry timer tmrEnglish_Read makes one attempt a minute until a version page has
// arrived. Every attempt reads [Options] AutoVer anew and does nothing unless it is "1".
class UpdateCheck : public QObject, public BackgroundCheck
{
    Q_OBJECT

public:
    // The retry interval of tmrEnglish_Read.
    static constexpr qint64 RetryIntervalMs = 60000;
    // A request that has not finished after this long, from its start, counts as failed and is stopped, however
    // slowly the server still sends: a stalled or trickling server cannot block the later attempts.
    static constexpr int RequestTimeoutMs = 30000;
    // The response code of a completed response.
    static constexpr int icResponseCompleted = 12;
    static constexpr int icError = 11;

    // clock: the clock of the retry timer (nullptr = the current clock). test: the network test (nullptr = the
    // ICMP one).
    explicit UpdateCheck(QObject *parent = nullptr, Clock *clock = nullptr, std::unique_ptr<NetworkTest> test = {});
    ~UpdateCheck() override;

    // The end of start-up: enables tmrEnglish_Read and makes the first attempt.
    void start() override;

    // The retry timer's tick: one attempt, skipped while an earlier request is still running.
    void tmrEnglish_Read_Timer();

    // Starts the network test; NetworkOk and txtPing are set when it reports.
    void PingServer();

    // The answer of the version-page request. Only icResponseCompleted is handled, with the body received.
    void Inet1_StateChanged(int State);

    bool VersionChecked() const { return m_versionChecked; }
    bool NetworkOk() const { return m_networkOk; }
    // True while a version-page request is running.
    bool StillExecuting() const;
    // The log of the last network test: its date and time, then one line per echo.
    QString txtPing() const { return m_txtPing; }
    Timer &tmrEnglish_Read() const override { return *m_tmrEnglish_Read; }

    // The overall deadline of one request, on the check's clock (RequestTimeoutMs unless a test sets another).
    void setRequestDeadlineMs(qint64 ms) { m_requestDeadlineMs = ms; }

    // The version the page is compared with; the program's own unless a test sets another.
    void setProgramVersion(const VersionNumber &version) { m_programVersion = version; }

signals:
    // The network test of an attempt has reported (NetworkOk holds its result).
    void pingFinished();
    // A version page has been received and handled (after any message box was closed).
    void versionPageHandled();

private:
    void attempt(bool onTick);
    void continueAttempt();
    void Execute(const QString &address);
    void replyHeadersReceived();
    void replyReadyRead();
    void replyFinished();
    // Stops the running request and counts it as failed (a later tick tries again).
    void dropReply(const char *why);

    Clock &m_clock;
    std::unique_ptr<NetworkTest> m_test;
    Timer *m_tmrEnglish_Read = nullptr;
    Timer *m_requestDeadline = nullptr;
    qint64 m_requestDeadlineMs = RequestTimeoutMs;
    // Loads the network plug-in on the first request, never at start-up.
    HttpClient *m_inet1 = nullptr;
    QPointer<HttpReply> m_reply;
    QByteArray m_chunk;
    QByteArray m_contentType;
    bool m_versionChecked = false;
    bool m_networkOk = false;
    bool m_attemptWaitsForPing = false;
    bool m_attemptOnTick = false;
    QString m_txtPing;
    VersionNumber m_programVersion;
};
