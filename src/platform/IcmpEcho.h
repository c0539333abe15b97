#pragma once

#include <QByteArray>

#include <optional>

// One ICMP echo request and its answer, with the status codes of the old ICMP service (0 = answered,
// 11010 = timed out, 11002/11003 = network or host unreachable, 11050 = general failure). Blocks the calling
// thread for up to timeoutMs: call it off the user-interface thread.
namespace IcmpEcho {

inline constexpr qint32 Success = 0;
inline constexpr qint32 DestNetUnreachable = 11002;
inline constexpr qint32 DestHostUnreachable = 11003;
inline constexpr qint32 DestProtUnreachable = 11004;
inline constexpr qint32 DestPortUnreachable = 11005;
inline constexpr qint32 RequestTimedOut = 11010;
inline constexpr qint32 TtlExpiredTransit = 11013;
inline constexpr qint32 TtlExpiredReassembly = 11014;
inline constexpr qint32 GeneralFailure = 11050;

struct Reply
{
    quint32 address = 0; // replying host, network byte order as read from the packet
    qint32 status = GeneralFailure;
    quint32 roundTripTime = 0; // milliseconds
    quint8 ttl = 0;
    QByteArray data;
};

// The address of a strict dotted-decimal IPv4 text in network byte order, or nullopt ("255.255.255.255"
// included, as the old address conversion gave its "no address" value for it).
std::optional<quint32> parseDottedIPv4(const QByteArray &text);

// Sends one echo with payload to address (network byte order). Uses an unprivileged ping socket where the
// system allows it, else a raw socket; neither gives GeneralFailure.
Reply send(quint32 address, const QByteArray &payload, int timeoutMs);

} // namespace IcmpEcho
