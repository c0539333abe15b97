#pragma once

#include <QObject>
#include <QString>

// The network probe: ICMP echoes to a server before the update check asks for the version page.
namespace ModICMP {

// The echo reply record the caller owns.
struct IcmpEchoReply
{
    quint32 Address = 0;
    qint32 Status = 0;
    quint32 RoundTripTime = 0; // milliseconds
    quint16 DataSize = 0;
    quint8 Ttl = 0;
    QByteArray Data;
};

inline constexpr int PingTimeoutMs = 500;
// The payload of the probe's echoes.
inline constexpr char ProbePayload[] = "abcdefghijklmnopqrstuvwxyz1234567890abcdefghijklmnopqrstuvwxyz1234567890"
                                       "abcdefghijklmnopqrstuvwxyz1234567890";

// Socket start-up and clean-up have nothing to do on Linux: StartWinsock always succeeds.
bool StartWinsock();
void StopWinsock();

// Sends one echo to a dotted-decimal IPv4 address with data's ANSI bytes and waits up to 500 ms. Returns the
// status (0 = answered); -1 for an address that is not dotted IPv4, nothing sent. Blocks: call it off the
// user-interface thread (NetworkProbe does).
qint32 PingHost(const QString &address, const QString &data, IcmpEchoReply &reply);

// "<status> [ <text> ]", e.g. "0 [ ip success ]".
QString IcmpStatusText(qint32 status);

} // namespace ModICMP

// Sends the probe's four echoes on a worker thread and reports on the user-interface thread, so no window
// freezes while it waits.
class NetworkProbe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~NetworkProbe() override;

    // Starts a probe unless one is running. echoCount echoes go out one after the other.
    void start(const QString &address, int echoCount = 4);
    bool isRunning() const { return m_running; }

signals:
    // reachable: at least one echo answered. log: one line per echo, status text and round-trip time.
    void finished(bool reachable, const QString &log);

private:
    bool m_running = false;
    class QThread *m_thread = nullptr;
};
