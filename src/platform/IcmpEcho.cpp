#include "platform/IcmpEcho.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class Socket
{
public:
    explicit Socket(int fd)
        : m_fd(fd)
    { }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

quint16 checksum(const unsigned char *data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<quint32>((data[i] << 8) | data[i + 1]);
    if (length % 2)
        sum += static_cast<quint32>(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

qint32 statusForUnreachable(int code)
{
    switch (code) {
    case ICMP_NET_UNREACH:
        return IcmpEcho::DestNetUnreachable;
    case ICMP_HOST_UNREACH:
        return IcmpEcho::DestHostUnreachable;
    case ICMP_PROT_UNREACH:
        return IcmpEcho::DestProtUnreachable;
    case ICMP_PORT_UNREACH:
        return IcmpEcho::DestPortUnreachable;
    default:
        return IcmpEcho::DestHostUnreachable;
    }
}

qint32 statusForErrno(int error)
{
    switch (error) {
    case ENETUNREACH:
        return IcmpEcho::DestNetUnreachable;
    case EHOSTUNREACH:
        return IcmpEcho::DestHostUnreachable;
    default:
        return IcmpEcho::GeneralFailure;
    }
}

std::atomic<quint16> s_sequence { 1 };

// An unprivileged ping socket where the system allows one, else a raw socket; fd() is negative when neither opens.
class EchoSocket
{
public:
    EchoSocket()
        : m_ping(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP))
    {
        if (m_ping.fd() < 0)
            m_raw.emplace(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    }

    int fd() const { return m_raw ? m_raw->fd() : m_ping.fd(); }
    // A raw socket sees the IP header and every ICMP message to the host, not only the answers to its own echoes.
    bool isRaw() const { return m_raw.has_value(); }

private:
    Socket m_ping;
    std::optional<Socket> m_raw;
};

// The echo request sent and what identifies its answer.
struct Echo
{
    quint32 address = 0; // network byte order
    quint16 id = 0;
    quint16 seq = 0;
    bool raw = false;
};

QByteArray echoPacket(const Echo &echo, const QByteArray &payload)
{
    QByteArray packet(static_cast<qsizetype>(sizeof(icmphdr)), '\0');
    packet.append(payload);
    auto *header = reinterpret_cast<icmphdr *>(packet.data());
    header->type = ICMP_ECHO;
    header->code = 0;
    header->un.echo.id = htons(echo.id);
    header->un.echo.sequence = htons(echo.seq);
    header->checksum = 0;
    header->checksum = htons(
        checksum(reinterpret_cast<const unsigned char *>(packet.constData()), static_cast<size_t>(packet.size())));
    return packet;
}

// Whether an ICMP error (at offset in the n bytes received) is about our echo: the error quotes our request's IP
// header and the first bytes of our ICMP header.
bool quotesEcho(const Echo &echo, const unsigned char *bytes, size_t n, size_t offset)
{
    const size_t quoted = offset + sizeof(icmphdr);
    if (n < quoted + sizeof(iphdr))
        return false;
    const auto *innerIp = reinterpret_cast<const iphdr *>(bytes + quoted);
    const size_t innerOffset = quoted + static_cast<size_t>(innerIp->ihl) * 4;
    if (n < innerOffset + sizeof(icmphdr) || innerIp->daddr != echo.address)
        return false;
    const auto *ours = reinterpret_cast<const icmphdr *>(bytes + innerOffset);
    return ntohs(ours->un.echo.id) == echo.id && ntohs(ours->un.echo.sequence) == echo.seq;
}

// Reads one datagram received into buffer (n bytes) from the host from: true, with reply filled in, when it
// answers our echo, as a reply or as an error; false when it is about something else.
bool readAnswer(const Echo &echo,
    const QByteArray &buffer,
    size_t n,
    const sockaddr_in &from,
    const QElapsedTimer &elapsed,
    IcmpEcho::Reply &reply)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.constData());
    size_t offset = 0;
    quint8 ttl = 0;
    if (echo.raw) {
        if (n < sizeof(iphdr))
            return false;
        const auto *ip = reinterpret_cast<const iphdr *>(bytes);
        offset = static_cast<size_t>(ip->ihl) * 4;
        ttl = ip->ttl;
    }
    if (n < offset + sizeof(icmphdr))
        return false;
    const auto *answer = reinterpret_cast<const icmphdr *>(bytes + offset);
    if (answer->type == ICMP_ECHOREPLY) {
        // A ping socket gets only its own replies (the kernel sets the id); a raw socket sees every reply.
        if (echo.raw && (ntohs(answer->un.echo.id) != echo.id || ntohs(answer->un.echo.sequence) != echo.seq))
            return false;
        reply.status = IcmpEcho::Success;
        reply.address = from.sin_addr.s_addr;
        reply.roundTripTime = static_cast<quint32>(elapsed.elapsed());
        reply.ttl = ttl;
        const size_t dataStart = offset + sizeof(icmphdr);
        reply.data = QByteArray(buffer.constData() + dataStart, static_cast<qsizetype>(n - dataStart));
        return true;
    }
    if (!echo.raw || (answer->type != ICMP_DEST_UNREACH && answer->type != ICMP_TIME_EXCEEDED)
        || !quotesEcho(echo, bytes, n, offset))
        return false;
    reply.address = from.sin_addr.s_addr;
    reply.roundTripTime = static_cast<quint32>(elapsed.elapsed());
    reply.status = answer->type == ICMP_DEST_UNREACH
        ? statusForUnreachable(answer->code)
        : (answer->code == 0 ? IcmpEcho::TtlExpiredTransit : IcmpEcho::TtlExpiredReassembly);
    return true;
}

// Waits on fd for the answer to echo until timeoutMs after elapsed started.
IcmpEcho::Reply awaitAnswer(int fd, const Echo &echo, int timeoutMs, const QElapsedTimer &elapsed)
{
    IcmpEcho::Reply reply;
    QByteArray buffer(65536, '\0');
    for (;;) {
        const qint64 left = timeoutMs - elapsed.elapsed();
        if (left <= 0) {
            reply.status = IcmpEcho::RequestTimedOut;
            return reply;
        }
        pollfd pfd { fd, POLLIN, 0 };
        const int ready = ::poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            reply.status = ready == 0 ? IcmpEcho::RequestTimedOut : IcmpEcho::GeneralFailure;
            return reply;
        }
        sockaddr_in from {};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(
            fd, buffer.data(), static_cast<size_t>(buffer.size()), 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            reply.status = statusForErrno(errno);
            return reply;
        }
        if (readAnswer(echo, buffer, static_cast<size_t>(n), from, elapsed, reply))
            return reply;
    }
}

} // namespace

namespace IcmpEcho {

std::optional<quint32> parseDottedIPv4(const QByteArray &text)
{
    in_addr addr {};
    if (inet_pton(AF_INET, text.constData(), &addr) != 1 || addr.s_addr == INADDR_NONE)
        return std::nullopt;
    return addr.s_addr;
}

Reply send(quint32 address, const QByteArray &payload, int timeoutMs)
{
    const EchoSocket socket;
    if (socket.fd() < 0)
        return {};
    const Echo echo { address, static_cast<quint16>(::getpid() & 0xFFFF), s_sequence.fetch_add(1), socket.isRaw() };
    const QByteArray packet = echoPacket(echo, payload);

    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    QElapsedTimer elapsed;
    elapsed.start();
    if (::sendto(socket.fd(),
            packet.constData(),
            static_cast<size_t>(packet.size()),
            0,
            reinterpret_cast<sockaddr *>(&to),
            sizeof to)
        < 0) {
        Reply reply;
        reply.status = statusForErrno(errno);
        return reply;
    }
    return awaitAnswer(socket.fd(), echo, timeoutMs, elapsed);
}

} // namespace IcmpEcho
