/*
 * Sends ICMP echoes to a server and turns their status numbers into log text. NetworkProbe runs
 * the blocking calls one after another on a worker thread, gathers the log there, and posts the
 * result back to its own thread, where the running flag is cleared and the signal sent. The flag
 * is touched only outside the worker, so it needs no lock as long as start is called on the
 * probe's own thread.
 */
#include "startup/ModICMP.h"

#include "platform/CodePage.h"
#include "platform/IcmpEcho.h"

#include <QPointer>
#include <QThread>

namespace ModICMP {

bool StartWinsock()
{
    return true;
}

void StopWinsock() { }

// On -1 the reply keeps what the caller put in it; a fresh one still has a round-trip time of 0,
// and the probe logs that. DataSize holds 16 bits, ample for the 108 bytes of ProbePayload.
qint32 PingHost(const QString &address, const QString &data, IcmpEchoReply &reply)
{
    const std::optional<quint32> addr = IcmpEcho::parseDottedIPv4(address.trimmed().toLatin1());
    if (!addr)
        return -1;
    const IcmpEcho::Reply answer = IcmpEcho::send(*addr, CodePage::toAnsi(data), PingTimeoutMs);
    reply.Address = answer.address;
    reply.Status = answer.status;
    reply.RoundTripTime = answer.roundTripTime;
    reply.DataSize = static_cast<quint16>(answer.data.size());
    reply.Ttl = answer.ttl;
    reply.Data = answer.data;
    return answer.status;
}

// An unlisted number stays visible beside the fallback text: 42 gives "42 [ unknown msg returned
// ]".
QString IcmpStatusText(qint32 status)
{
    const char *text = "unknown msg returned";
    switch (status) {
    case -1:
        text = "inet_addr: bad IP format";
        break;
    case 0:
        text = "ip success";
        break;
    case 500:
        text = "ping timeout";
        break;
    case 11001:
        text = "ip buf too_small";
        break;
    case 11002:
        text = "ip dest net unreachable";
        break;
    case 11003:
        text = "ip dest host unreachable";
        break;
    case 11004:
        text = "ip dest prot unreachable";
        break;
    case 11005:
        text = "ip dest port unreachable";
        break;
    case 11006:
        text = "ip no resources";
        break;
    case 11007:
        text = "ip bad option";
        break;
    case 11008:
        text = "ip hw_error";
        break;
    case 11009:
        text = "ip packet too_big";
        break;
    case 11010:
        text = "ip req timed out";
        break;
    case 11011:
        text = "ip bad req";
        break;
    case 11012:
        text = "ip bad route";
        break;
    case 11013:
        text = "ip ttl expired transit";
        break;
    case 11014:
        text = "ip ttl expired reassem";
        break;
    case 11015:
        text = "ip param_problem";
        break;
    case 11016:
        text = "ip source quench";
        break;
    case 11017:
        text = "ip option too_big";
        break;
    case 11018:
        text = "ip bad destination";
        break;
    case 11019:
        text = "ip addr deleted";
        break;
    case 11020:
        text = "ip spec mtu change";
        break;
    case 11021:
        text = "ip mtu_change";
        break;
    case 11022:
        text = "ip unload";
        break;
    case 11023:
        text = "ip addr added";
        break;
    case 11050:
        text = "ip general failure";
        break;
    case 11255:
        text = "ip pending";
        break;
    default:
        break;
    }
    return QStringLiteral("%1 [ %2 ]").arg(status).arg(QLatin1String(text));
}

} // namespace ModICMP

// Waiting keeps this object alive for as long as the worker uses it. The caller may block for the
// echoes still to come, about 2 seconds for four that each run into the 500 ms limit.
NetworkProbe::~NetworkProbe()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void NetworkProbe::start(const QString &address, int echoCount)
{
    if (m_running)
        return;
    m_running = true;
    // The flag can be cleared while the old thread is still winding down, and a QThread must have
    // finished before it is deleted.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    QPointer<NetworkProbe> self(this);
    m_thread = QThread::create([self, address, echoCount] {
        QString log;
        bool reachable = false;
        if (ModICMP::StartWinsock()) {
            for (int i = 0; i < echoCount; ++i) {
                ModICMP::IcmpEchoReply reply;
                const qint32 status = ModICMP::PingHost(address, QString::fromLatin1(ModICMP::ProbePayload), reply);
                // One answered echo is enough, yet the loop goes on so that the log has a line for
                // each. With an echoCount of 0 the result is false and an empty log.
                reachable = reachable || status == 0;
                log +=
                    ModICMP::IcmpStatusText(status) + QString::number(reply.RoundTripTime) + QStringLiteral(" ms \r\n");
            }
            ModICMP::StopWinsock();
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, reachable, log] {
                if (!self)
                    return;
                // Cleared before the signal, so that a slot connected to it can start the next
                // probe at once.
                self->m_running = false;
                emit self->finished(reachable, log);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}
