/*
 * Checks pinging at three levels: the wording of a status number, a single echo, and a probe that
 * sends several echoes and reports through a signal. The levels share their status numbers, so the
 * -1 that PingHost returns for a bad address turns up, worded, in the probe's log. Only the
 * loopback test needs an echo to be answered.
 */
#include "startup/ModICMP.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ModICMP;

namespace {

TEST(IcmpStatusText, Table)
{
    const std::pair<qint32, const char *> cases[] = {
        { 0, "0 [ ip success ]" },
        { -1, "-1 [ inet_addr: bad IP format ]" },
        { 500, "500 [ ping timeout ]" },
        { 11010, "11010 [ ip req timed out ]" },
        { 11050, "11050 [ ip general failure ]" },
        { 11255, "11255 [ ip pending ]" },
        { 42, "42 [ unknown msg returned ]" },
    };
    for (const auto &[status, text] : cases)
        EXPECT_EQ(IcmpStatusText(status), QString::fromLatin1(text));
}

TEST(PingHost, AddressThatIsNotDottedIPv4SendsNothing)
{
    for (const char *address : { "example", "", "1.2.3", "1.2.3.4.5", "256.1.1.1", "255.255.255.255", "::1" }) {
        IcmpEchoReply reply;
        EXPECT_EQ(PingHost(QString::fromLatin1(address), QStringLiteral("x"), reply), -1) << address;
    }
}

TEST(PingHost, LoopbackAnswersOrFailsWithAStatus)
{
    IcmpEchoReply reply;
    const qint32 status = PingHost(QStringLiteral("127.0.0.1"), QString::fromLatin1(ProbePayload), reply);
    // Where the system grants neither a ping socket nor a raw one, the echo cannot be sent at all.
    if (status == 11050)
        GTEST_SKIP() << "no ICMP socket allowed here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reply.Status, 0);
    EXPECT_EQ(reply.Data, QByteArray(ProbePayload));
    EXPECT_LT(reply.RoundTripTime, 500u);
}

TEST(NetworkProbe, ReportsOnTheUiThreadWithOneLinePerEcho)
{
    NetworkProbe probe;
    QSignalSpy spy(&probe, &NetworkProbe::finished);
    probe.start(QStringLiteral("not an address"), 4);
    EXPECT_TRUE(probe.isRunning());
    // Waiting here runs the event loop, which a signal queued from another thread needs to be
    // delivered.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return spy.count() == 1;
        },
        5000));
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    const QString log = spy.at(0).at(1).toString();
    // The bad address fails each of the 4 echoes, and each still logs its status text with 0 ms.
    EXPECT_EQ(log.count(QStringLiteral("-1 [ inet_addr: bad IP format ]0 ms \r\n")), 4);
    EXPECT_FALSE(probe.isRunning());
}

} // namespace
