#include "shell/UpdateCheck.h"

#include "RecordingPageOpener.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "shell/WebAddresses.h"
#include "startup/ModPublic.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A network test that answers on the next turn of the event loop with the result the test chose.
class FakeNetworkTest final : public QObject, public NetworkTest
{
public:
    bool reachable = true;
    int starts = 0;
    QString lastAddress;

    void start(const QString &address, Done done) override
    {
        if (m_running)
            return;
        ++starts;
        lastAddress = address;
        m_running = true;
        QTimer::singleShot(0, this, [this, done] {
            m_running = false;
            done(reachable,
                reachable ? QStringLiteral("0 [ ip success ]1 ms \r\n")
                          : QStringLiteral("11010 [ ip req timed out ]0 ms \r\n"));
        });
    }
    bool isRunning() const override { return m_running; }

private:
    bool m_running = false;
};

// A tiny HTTP server on 127.0.0.1: answers every request with the current response, or holds it unanswered.
class VersionServer final : public QObject
{
public:
    enum class Mode
    {
        Answer,
        Hold
    };

    VersionServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    if (!m_buffers[socket].contains("\r\n\r\n") || m_answered.contains(socket))
                        return;
                    m_answered.insert(socket);
                    ++requests;
                    if (mode == Mode::Hold)
                        return;
                    const QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType
                        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
                    socket->write(head + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/version.txt").arg(m_server.serverPort()); }

    Mode mode = Mode::Answer;
    QByteArray status = "200 OK";
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    int requests = 0;

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QTcpSocket *> m_answered;
};

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("AutoVer"), QStringLiteral("1"));
        ModPublic::WriteIni(
            QLatin1String(WebAddresses::Section), QLatin1String(WebAddresses::VersionPageKey), server.url());
        ModPublic::WriteIni(QLatin1String(WebAddresses::Section),
            QLatin1String(WebAddresses::PingAddressKey),
            QStringLiteral("127.0.0.1"));
        auto fake = std::make_unique<FakeNetworkTest>();
        probe = fake.get();
        check = std::make_unique<UpdateCheck>(nullptr, &clock, std::move(fake));
        check->setProgramVersion({ 7, 0, 0 });
    }

    void TearDown() override { check.reset(); }

    // Waits until the attempt in flight has come to rest: no network test and no request running.
    bool settle()
    {
        return QTest::qWaitFor(
            [this] {
                return !probe->isRunning() && !check->StillExecuting();
            },
            5000);
    }

    TempDataFolder data;
    ScriptedPrompt prompt;
    RecordingPageOpener opener;
    VirtualClock clock;
    VersionServer server;
    FakeNetworkTest *probe = nullptr;
    std::unique_ptr<UpdateCheck> check;
};

TEST_F(UpdateCheckTest, RetriesEveryMinuteUntilAPageArrivesThenStops)
{
    server.status = "503 Service Unavailable";
    server.body = "busy";
    check->start();
    EXPECT_TRUE(check->tmrEnglish_Read().Enabled());
    EXPECT_EQ(check->tmrEnglish_Read().Interval(), 60000);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return server.requests == 1;
        },
        5000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(probe->lastAddress, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(check->VersionChecked()) << "a failed request is tried again";
    EXPECT_TRUE(prompt.shown().isEmpty());

    // Nothing before the minute is up.
    clock.advance(59999);
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->starts, 1);

    server.status = "200 OK";
    server.body = "(V7.0.1)[2026-01-01]{修正了朗读的问题}*";
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return check->VersionChecked();
        },
        5000));
    EXPECT_EQ(probe->starts, 2);
    EXPECT_EQ(server.requests, 2);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().at(0).title, QStringLiteral("Marvolen——新版本信息"));
    EXPECT_EQ(prompt.shown().at(0).style, 65);
    EXPECT_TRUE(prompt.shown().at(0).text.endsWith(
        QStringLiteral("您现在使用的版本是V7.0.0,请按'确定'访问Marvolen主页下载最新版本")));
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().at(0), QUrl(QString::fromLatin1(WebAddresses::DefaultDownloadPage)));

    // Answered: the later ticks neither test the network nor ask again.
    clock.advance(5 * 60000);
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->starts, 2);
    EXPECT_EQ(server.requests, 2);
    EXPECT_TRUE(check->tmrEnglish_Read().Enabled());
}

TEST_F(UpdateCheckTest, ATickWhileTheRequestRunsSendsNoSecondOne)
{
    server.mode = VersionServer::Mode::Hold;
    check->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return server.requests == 1;
        },
        5000));
    EXPECT_TRUE(check->StillExecuting());
    clock.advance(60000);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return probe->starts == 2 && !probe->isRunning();
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests, 1);
    EXPECT_TRUE(check->StillExecuting());
    EXPECT_FALSE(check->VersionChecked());
}

TEST_F(UpdateCheckTest, AutoVerOffMeansNoProbeAndNoRequest)
{
    for (const char *value : { "0", "", "yes", " 2" }) {
        ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("AutoVer"), QString::fromLatin1(value));
        check->start();
        clock.advance(3 * 60000);
        QCoreApplication::processEvents();
        EXPECT_EQ(probe->starts, 0) << value;
        EXPECT_EQ(server.requests, 0) << value;
    }
    // Turned on later: the next tick checks.
    ModPublic::WriteIni(QStringLiteral("Options"), QStringLiteral("AutoVer"), QStringLiteral("1"));
    server.body = "(V7.0.0)[d]{t}*";
    clock.advance(60000);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return check->VersionChecked();
        },
        5000));
    EXPECT_EQ(server.requests, 1);
    EXPECT_TRUE(prompt.shown().isEmpty()) << "up to date and no notice: nothing to tell";
}

TEST_F(UpdateCheckTest, NoRequestWhileTheNetworkTestFails)
{
    probe->reachable = false;
    check->start();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return probe->starts == 1 && !probe->isRunning();
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(check->NetworkOk());
    EXPECT_TRUE(check->txtPing().startsWith(QStringLiteral("2026-01-05 09:00:00\r\n")));
    EXPECT_TRUE(check->txtPing().contains(QStringLiteral("ip req timed out")));
    EXPECT_EQ(server.requests, 0);

    // A network that comes back is used at the next tick; one that goes away again counts as gone.
    probe->reachable = true;
    server.status = "404 Not Found";
    clock.advance(60000);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return server.requests == 1;
        },
        5000));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(check->NetworkOk());
    probe->reachable = false;
    clock.advance(60000);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return probe->starts == 3 && !probe->isRunning();
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(check->NetworkOk());
    EXPECT_EQ(server.requests, 1);
}

TEST_F(UpdateCheckTest, ANoticeOnAnUpToDateProgramOpensTheProgramPageOnOk)
{
    server.body = "(V6.9.9)[2025-01-01]{t}*[*(D2026-02-01)重要通知：<b>服务器迁移</b>*]";
    check->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return check->VersionChecked();
        },
        5000));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().at(0).title, QStringLiteral("Marvolen——重要通知"));
    EXPECT_EQ(prompt.shown().at(0).text, QStringLiteral("重要通知：<b>服务器迁移</b>\r\n按'确定'将访问Marvolen主页"));
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().at(0), QUrl(QString::fromLatin1(WebAddresses::DefaultProgramPage)));
}

TEST_F(UpdateCheckTest, CancelOpensNothing)
{
    server.body = "(V7.0.1)[d]{t}*";
    prompt.answerNext(MsgBoxResult::Cancel);
    check->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return check->VersionChecked();
        },
        5000));
    EXPECT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST_F(UpdateCheckTest, AVersionBlockBeyondTheFirst1024BytesIsNotSeen)
{
    // The page counts as received, and says nothing.
    server.body = QByteArray(200000, ' ') + "(V9.0.0)[d]{t}*";
    check->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return check->VersionChecked();
        },
        5000));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(UpdateCheckTest, ALongTailAfterTheFirst1024BytesIsNotWaitedFor)
{
    server.body = "(V9.0.0)[d]{t}*" + QByteArray(200000, 'x');
    check->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return check->VersionChecked();
        },
        5000));
    EXPECT_FALSE(check->StillExecuting());
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown().at(0).text.startsWith(QStringLiteral("Marvolen最新版本V9.0.0  发布日期d\r\nt\r\n")));
}

TEST_F(UpdateCheckTest, AVersionPageAddressThatIsNotHttpIsNeverFetched)
{
    ModPublic::WriteIni(QLatin1String(WebAddresses::Section),
        QLatin1String(WebAddresses::VersionPageKey),
        QStringLiteral("file:///etc/hostname"));
    check->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return probe->starts == 1 && !probe->isRunning();
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(check->StillExecuting());
    EXPECT_FALSE(check->VersionChecked());
}

} // namespace

namespace {

TEST(IcmpNetworkTest, ReportsOnceThroughTheProbe)
{
    IcmpNetworkTest test;
    int reports = 0;
    bool reachable = true;
    QString log;
    test.start(QStringLiteral("not an address"), [&](bool r, const QString &l) {
        ++reports;
        reachable = r;
        log = l;
    });
    EXPECT_TRUE(test.isRunning());
    // A second start while the first runs is ignored.
    test.start(QStringLiteral("127.0.0.1"), [&](bool, const QString &) {
        reports += 100;
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return reports > 0 && !test.isRunning();
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(reachable);
    EXPECT_EQ(log.count(QStringLiteral("inet_addr: bad IP format")), 4);
}

} // namespace
