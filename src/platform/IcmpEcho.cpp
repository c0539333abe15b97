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
    Reply reply;
    bool raw = false;
    Socket sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    std::optional<Socket> rawSock;
    int fd = sock.fd();
    if (fd < 0) {
        rawSock.emplace(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
        fd = rawSock->fd();
        raw = true;
    }
    if (fd < 0)
        return reply;

    const quint16 id = static_cast<quint16>(::getpid() & 0xFFFF);
    const quint16 seq = s_sequence.fetch_add(1);
    QByteArray packet(static_cast<qsizetype>(sizeof(icmphdr)), '\0');
    packet.append(payload);
    auto *header = reinterpret_cast<icmphdr *>(packet.data());
    header->type = ICMP_ECHO;
    header->code = 0;
    header->un.echo.id = htons(id);
    header->un.echo.sequence = htons(seq);
    header->checksum = 0;
    header->checksum = htons(
        checksum(reinterpret_cast<const unsigned char *>(packet.constData()), static_cast<size_t>(packet.size())));

    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    QElapsedTimer elapsed;
    elapsed.start();
    if (::sendto(
            fd, packet.constData(), static_cast<size_t>(packet.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to)
        < 0) {
        reply.status = statusForErrno(errno);
        return reply;
    }

    QByteArray buffer(65536, '\0');
    for (;;) {
        const qint64 left = timeoutMs - elapsed.elapsed();
        if (left <= 0) {
            reply.status = RequestTimedOut;
            return reply;
        }
        pollfd pfd { fd, POLLIN, 0 };
        const int ready = ::poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            reply.status = ready == 0 ? RequestTimedOut : GeneralFailure;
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
        const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.constData());
        size_t offset = 0;
        quint8 ttl = 0;
        if (raw) {
            if (static_cast<size_t>(n) < sizeof(iphdr))
                continue;
            const auto *ip = reinterpret_cast<const iphdr *>(bytes);
            offset = static_cast<size_t>(ip->ihl) * 4;
            ttl = ip->ttl;
        }
        if (static_cast<size_t>(n) < offset + sizeof(icmphdr))
            continue;
        const auto *answer = reinterpret_cast<const icmphdr *>(bytes + offset);
        if (answer->type == ICMP_ECHOREPLY) {
            // A ping socket gets only its own replies (the kernel sets the id); a raw socket sees every reply.
            if (raw && (ntohs(answer->un.echo.id) != id || ntohs(answer->un.echo.sequence) != seq))
                continue;
            reply.status = Success;
            reply.address = from.sin_addr.s_addr;
            reply.roundTripTime = static_cast<quint32>(elapsed.elapsed());
            reply.ttl = ttl;
            const size_t dataStart = offset + sizeof(icmphdr);
            reply.data =
                QByteArray(buffer.constData() + dataStart, static_cast<qsizetype>(static_cast<size_t>(n) - dataStart));
            return reply;
        }
        if (raw && (answer->type == ICMP_DEST_UNREACH || answer->type == ICMP_TIME_EXCEEDED)) {
            // The error quotes our request's IP header and the first bytes of our ICMP header.
            const size_t quoted = offset + sizeof(icmphdr);
            if (static_cast<size_t>(n) < quoted + sizeof(iphdr))
                continue;
            const auto *innerIp = reinterpret_cast<const iphdr *>(bytes + quoted);
            const size_t innerOffset = quoted + static_cast<size_t>(innerIp->ihl) * 4;
            if (static_cast<size_t>(n) < innerOffset + sizeof(icmphdr) || innerIp->daddr != address)
                continue;
            const auto *ours = reinterpret_cast<const icmphdr *>(bytes + innerOffset);
            if (ntohs(ours->un.echo.id) != id || ntohs(ours->un.echo.sequence) != seq)
                continue;
            reply.address = from.sin_addr.s_addr;
            reply.roundTripTime = static_cast<quint32>(elapsed.elapsed());
            reply.status = answer->type == ICMP_DEST_UNREACH
                ? statusForUnreachable(answer->code)
                : (answer->code == 0 ? TtlExpiredTransit : TtlExpiredReassembly);
            return reply;
        }
    }
}

} // namespace IcmpEcho
