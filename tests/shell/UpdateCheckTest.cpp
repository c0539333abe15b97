/*
 * Tests the periodic version check, then the HTTP client and the network test beneath it. Ticks
 * and request deadlines run on a virtual clock, while the traffic goes over real local sockets, so
 * the tests alternate clock.advance() with waits that run the event loop. An attempt goes from a
 * tick to the fake network test, then to a request to the local server, and from the page it reads
 * to the prompt and the page opener. The server and the fake must therefore be set up before the
 * start() or advance() that triggers an attempt. The later tests use HttpClient and
 * IcmpNetworkTest without the update check.
 */
#include "shell/UpdateCheck.h"

#include "RecordingPageOpener.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/network/HttpClient.h"
#include "shell/WebAddresses.h"
#include "startup/ModPublic.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A network test that answers on the next turn of the event loop with the result the test chose.
class FakeNetworkTest final : public QObject, public NetworkTest
{
public:
    // Read when the queued answer runs, not when start() is called, so a test can still change it
    // until the event loop turns.
    bool reachable = true;
    int starts = 0;
    QString lastAddress;

    void start(const QString &address, Done done) override
    {
        // A start during a running test is dropped: it is not counted and its callback is not
        // called. The starts counter therefore holds accepted starts only.
        if (m_running)
            return;
        ++starts;
        lastAddress = address;
        m_running = true;
        // The zero timer keeps the answer from arriving inside start(). With this as its context,
        // the answer is dropped if the fake is destroyed first.
        QTimer::singleShot(0, this, [this, done] {
            // Cleared before the callback, so that code called from done already sees the test as
            // over and could start another.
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

// A tiny HTTP server on 127.0.0.1: answers every request with the current response, or holds it unanswered,
// or sends the status and then a body without end, or sends the whole answer one byte at a time.
// With redirect set, a request for /version.txt is sent there instead.
class VersionServer final : public QObject
{
public:
    enum class Mode
    {
        Answer,
        Hold,
        Endless, // the status and headers, then body bytes for as long as the client reads them
        Trickle // the answer one byte every trickleMs
    };

    VersionServer()
    {
        // Port 0 lets the system pick a free port, which url() reads back. Several servers can
        // thus run at once.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket now lives as long as this object, even after it disconnects. Its
                // address is therefore not reused by a later socket, which keeps the pointer keys
                // in m_buffers and m_answered unique.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    // A request head may arrive in several pieces, so nothing is answered until
                    // the blank line that ends it is in the buffer. A connection gets one answer
                    // at most; later bytes on it are ignored.
                    if (!m_buffers[socket].contains("\r\n\r\n") || m_answered.contains(socket))
                        return;
                    m_answered.insert(socket);
                    // Counted before the mode is looked at, so a held request shows up here too
                    // and tests can wait for it.
                    ++requests;
                    heads << m_buffers[socket];
                    if (mode == Mode::Hold)
                        return;
                    if (mode == Mode::Endless) {
                        sendEndlessly(socket);
                        return;
                    }
                    if (!redirect.isEmpty() && m_buffers[socket].startsWith("GET /version.txt ")) {
                        socket->write("HTTP/1.1 302 Found\r\nLocation: " + redirect
                            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        socket->disconnectFromHost();
                        return;
                    }
                    const QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType
                        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
                    if (mode == Mode::Trickle) {
                        trickle(socket, head + body);
                        return;
                    }
                    socket->write(head + body);
                    // Closes only after the pending bytes have been written, so the answer is not
                    // cut short.
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString url(const QString &path = QStringLiteral("/version.txt")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // The settings below are read as a request comes in, so a test can change them between two
    // requests to the same server.
    Mode mode = Mode::Answer;
    int trickleMs = 2000;
    QByteArray redirect;
    // The head of every request received.
    QList<QByteArray> heads;
    QByteArray status = "200 OK";
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    int requests = 0;

private:
    void sendEndlessly(QTcpSocket *socket)
    {
        // No Content-Length is sent, so the body would end only when the connection closes, and
        // the server does not close it.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n\r\n");
        const QByteArray chunk(64 * 1024, 'x');
        const auto more = [socket, chunk] {
            // Tops up only while less than one 64 KB chunk is waiting, so the write buffer stays
            // below two chunks even if the client stops reading.
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < chunk.size())
                socket->write(chunk);
        };
        // Each write that gets through asks for the next chunk; the direct call below sets the
        // chain going. The connection ends with the socket.
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    void trickle(QTcpSocket *socket, const QByteArray &answer)
    {
        auto *timer = new QTimer(socket);
        // The lambda is copied into the connection and also called directly below. Sharing the
        // counter keeps both copies at the same byte; a counter captured by value would send the
        // first byte twice.
        auto sent = std::make_shared<qsizetype>(0);
        const auto next = [socket, timer, answer, sent] {
            if (socket->state() != QAbstractSocket::ConnectedState || *sent >= answer.size()) {
                timer->stop();
                return;
            }
            socket->write(answer.mid((*sent)++, 1));
        };
        connect(timer, &QTimer::timeout, socket, next);
        timer->start(trickleMs);
        // The first byte goes out at once instead of after the first trickleMs.
        next();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QTcpSocket *> m_answered;
};

// Points the network plug-in search at other folders for one test.
class PlugInFolders
{
public:
    explicit PlugInFolders(const QStringList &folders) { HttpClient::setPluginFoldersForTesting(folders); }
    // The folder list is shared by all clients, so it has to be put back when the scope ends. An
    // empty list brings back the usual search.
    ~PlugInFolders() { HttpClient::setPluginFoldersForTesting({}); }
    // A copy would reset the folders in its own destructor while the first object still needs
    // them.
    PlugInFolders(const PlugInFolders &) = delete;
    PlugInFolders &operator=(const PlugInFolders &) = delete;
};

// Prepares a check for version 7.0.0 with AutoVer on and its addresses pointing at the local
// server, but does not start it. A test sets up the server, the fake or the prompt first and then
// calls start().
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
        // The check takes ownership of the fake on the next line. This pointer is valid only as
        // long as that check exists, so a test that builds a new check has to set it again.
        probe = fake.get();
        check = std::make_unique<UpdateCheck>(nullptr, &clock, std::move(fake));
        check->setProgramVersion({ 7, 0, 0 });
    }

    // The check goes while the clock it was given, the server and the prompt still exist; probe
    // dangles from here on.
    void TearDown() override { check.reset(); }

    // Waits until the attempt in flight has come to rest: no network test and no request running.
    bool settle()
    {
        // Waits in real time and runs the event loop. The virtual clock stands still meanwhile, so
        // neither a retry tick nor a deadline can come up during the wait.
        return QTest::qWaitFor(
            [this] {
                return !probe->isRunning() && !check->StillExecuting();
            },
            5000);
    }

    // Waits until an attempt has read a version page.
    bool versionChecked()
    {
        return QTest::qWaitFor(
            [this] {
                return check->VersionChecked();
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
    // The request has reached the server by now, so this waits for the end of a real attempt and
    // not for one that was skipped.
    ASSERT_TRUE(settle());
    EXPECT_EQ(probe->lastAddress, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(check->VersionChecked()) << "a failed request is tried again";
    EXPECT_TRUE(prompt.shown().isEmpty());

    // Nothing before the minute is up.
    clock.advance(59999);
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->starts, 1);

    // The new answer must be in place before the last millisecond passes: 59999 + 1 makes the full
    // 60000, and the tick starts the second attempt.
    server.status = "200 OK";
    server.body = "(V7.0.1)[2026-01-01]{修正了朗读的问题}*";
    clock.advance(1);
    ASSERT_TRUE(versionChecked());
    EXPECT_EQ(probe->starts, 2);
    EXPECT_EQ(server.requests, 2);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().at(0).title, QStringLiteral("Marvolen——新版本信息"));
    EXPECT_EQ(prompt.shown().at(0).style, 65);
    EXPECT_TRUE(prompt.shown().at(0).text.endsWith(
        QStringLiteral("您现在使用的版本是V7.0.0,请按'确定'访问Marvolen主页下载最新版本")));
    // No answer was scripted, yet the page opens, so an unscripted prompt counts as OK here.
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().at(0), QUrl(QString::fromLatin1(WebAddresses::DefaultDownloadPage)));

    // Answered: the later ticks neither test the network nor ask again.
    clock.advance(5 * 60000);
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->starts, 2);
    EXPECT_EQ(server.requests, 2);
    // The timer goes on ticking after a page was read; it is the tick that then does nothing.
    EXPECT_TRUE(check->tmrEnglish_Read().Enabled());
}

TEST_F(UpdateCheckTest, ATickWhileTheRequestRunsSendsNoSecondOne)
{
    // A deadline beyond the tick, so that the request still runs when the tick comes.
    check->setRequestDeadlineMs(10 * 60000);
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
            // The second tick does run the network test again. Only the request after it is held
            // back, because the first one is still open.
            return probe->starts == 2 && !probe->isRunning();
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests, 1);
    EXPECT_TRUE(check->StillExecuting());
    EXPECT_FALSE(check->VersionChecked());
}

TEST_F(UpdateCheckTest, BadServersAreGivenUpWithinTheDeadlineAndTheNextCheckRuns)
{
    // One kind of bad server. For the endless cases bodySize is 0, since that mode sends its own
    // bytes and ignores the body.
    struct Case
    {
        const char *name;
        VersionServer::Mode mode;
        QByteArray status;
        qsizetype bodySize;
        bool waitsForDeadline; // an error status is dropped at its head, before any deadline
    };
    const Case cases[] = {
        { "500 with a 10 MB body", VersionServer::Mode::Answer, "500 Internal Server Error", 10 * 1024 * 1024, false },
        { "500 with an endless body", VersionServer::Mode::Endless, "500 Internal Server Error", 0, false },
        { "404 with an endless body", VersionServer::Mode::Endless, "404 Not Found", 0, false },
        { "a page sent one byte every 2 s", VersionServer::Mode::Trickle, "200 OK", 1024, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so its request count starts at 0. The page address is
        // pointed at it before the case's check starts.
        VersionServer bad;
        ModPublic::WriteIni(
            QLatin1String(WebAddresses::Section), QLatin1String(WebAddresses::VersionPageKey), bad.url());
        auto fake = std::make_unique<FakeNetworkTest>();
        probe = fake.get();
        // Takes the place of the fixture's check and starts its own minute on the shared clock. No
        // program version is set, as the cases look at whether a page was read and not at the
        // prompts.
        check = std::make_unique<UpdateCheck>(nullptr, &clock, std::move(fake));
        bad.mode = c.mode;
        bad.status = c.status;
        // A page of blanks: never a version block, so an endless 200 is never complete.
        bad.body = QByteArray(c.bodySize, ' ');
        bad.contentType = "text/plain";
        check->start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return bad.requests == 1;
            },
            5000));
        if (c.waitsForDeadline) {
            // Whatever the server still sends, the request ends when its 30 s are up, not before.
            clock.advance(UpdateCheck::RequestTimeoutMs - 1);
            QCoreApplication::processEvents();
            EXPECT_TRUE(check->StillExecuting());
            clock.advance(1);
        }
        // In the error status cases the virtual clock has not moved since start(), so the request
        // ended because of the status and not through the deadline.
        ASSERT_TRUE(settle()) << "the check must not wait for the body";
        EXPECT_FALSE(check->VersionChecked());

        // The next check, a minute after the first, asks again and gets its page.
        bad.mode = VersionServer::Mode::Answer;
        bad.status = "200 OK";
        bad.body = "(V7.0.1)[2026-01-01]{修正了朗读的问题}*";
        // Brings the clock to exactly one minute after start(). The slow page has already used
        // 30000 ms, so 30000 remain; the other cases still need the full 60000.
        clock.advance(UpdateCheck::RetryIntervalMs - (c.waitsForDeadline ? UpdateCheck::RequestTimeoutMs : 0));
        ASSERT_TRUE(versionChecked());
        EXPECT_EQ(bad.requests, 2);
        // The check has to go before its server leaves scope. Left alive, it would also keep
        // ticking on the clock that the next case advances.
        check.reset();
        prompt.clear();
    }
}

TEST_F(UpdateCheckTest, AutoVerOffMeansNoProbeAndNoRequest)
{
    // None of these values turns the check on, not even the number with a blank before it. The
    // same check and server serve the whole loop, so the zero counts cover the earlier values too.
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
    ASSERT_TRUE(versionChecked());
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
    // The time before the log comes from the virtual clock, which has not been advanced yet, so
    // the exact text can be compared.
    EXPECT_TRUE(check->txtPing().startsWith(QStringLiteral("2026-01-05 09:00:00\r\n")));
    EXPECT_TRUE(check->txtPing().contains(QStringLiteral("ip req timed out")));
    EXPECT_EQ(server.requests, 0);

    // A network that comes back is used at the next tick; one that goes away again counts as gone.
    probe->reachable = true;
    // A 404 is no version page, so the check stays unanswered and the third tick still tests the
    // network. A good page here would end the attempts.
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
    // The third attempt stopped at the failed network test, so the count stays at the one request
    // of the second.
    EXPECT_EQ(server.requests, 1);
}

TEST_F(UpdateCheckTest, ANoticeOnAnUpToDateProgramOpensTheProgramPageOnOk)
{
    // 6.9.9 is older than the running 7.0.0, so no update is offered and only the notice in the
    // "*[*...*]" part is left to show. Its leading "(D...)" mark is left out of the prompt, while
    // the tags in the text appear as they are.
    server.body = "(V6.9.9)[2025-01-01]{t}*[*(D2026-02-01)重要通知：<b>服务器迁移</b>*]";
    check->start();
    ASSERT_TRUE(versionChecked());
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().at(0).title, QStringLiteral("Marvolen——重要通知"));
    EXPECT_EQ(prompt.shown().at(0).text, QStringLiteral("重要通知：<b>服务器迁移</b>\r\n按'确定'将访问Marvolen主页"));
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().at(0), QUrl(QString::fromLatin1(WebAddresses::DefaultProgramPage)));
}

TEST_F(UpdateCheckTest, CancelOpensNothing)
{
    server.body = "(V7.0.1)[d]{t}*";
    // Queued before start(), because the prompt comes up while versionChecked() runs the event
    // loop.
    prompt.answerNext(MsgBoxResult::Cancel);
    check->start();
    ASSERT_TRUE(versionChecked());
    EXPECT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST_F(UpdateCheckTest, AVersionBlockBeyondTheFirst1024BytesIsNotSeen)
{
    // The page counts as received, and says nothing.
    server.body = QByteArray(200000, ' ') + "(V9.0.0)[d]{t}*";
    check->start();
    ASSERT_TRUE(versionChecked());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(UpdateCheckTest, ALongTailAfterTheFirst1024BytesIsNotWaitedFor)
{
    // The whole block takes 15 bytes, well within the first 1024, so the 200000 bytes behind it
    // are not needed.
    server.body = "(V9.0.0)[d]{t}*" + QByteArray(200000, 'x');
    check->start();
    ASSERT_TRUE(versionChecked());
    // No settle() comes before this: the request must already be over at the moment the page
    // counts as read.
    EXPECT_FALSE(check->StillExecuting());
    ASSERT_EQ(prompt.shown().size(), 1);
    // The parts of the block land in the prompt: V9.0.0 as the version, [d] as the release date
    // and {t} as a line of its own.
    EXPECT_TRUE(prompt.shown().at(0).text.startsWith(QStringLiteral("Marvolen最新版本V9.0.0  发布日期d\r\nt\r\n")));
}

TEST_F(UpdateCheckTest, AVersionPageAddressThatIsNotHttpIsNeverFetched)
{
    // Replaces the address that SetUp wrote. The check already exists by then, so this relies on
    // the address being read when an attempt is made.
    ModPublic::WriteIni(QLatin1String(WebAddresses::Section),
        QLatin1String(WebAddresses::VersionPageKey),
        QStringLiteral("file:///etc/hostname"));
    check->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // The network test still runs; the address is turned down only when the request would
            // be sent.
            return probe->starts == 1 && !probe->isRunning();
        },
        5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(check->StillExecuting());
    EXPECT_FALSE(check->VersionChecked());
}

TEST_F(UpdateCheckTest, AMissingNetworkPlugInCountsAsAFailedRequestAndIsRetried)
{
    server.body = "(V7.0.1)[d]{t}*";
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    {
        // Limited to this block, so the usual folders are back before the next tick tries again.
        const PlugInFolders folders({ empty.path() });
        check->start();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return probe->starts == 1 && !probe->isRunning();
            },
            5000));
        ASSERT_TRUE(settle());
        // The network test passed, so only the request failed. The two results are kept apart.
        EXPECT_TRUE(check->NetworkOk());
        EXPECT_FALSE(check->VersionChecked());
        EXPECT_EQ(server.requests, 0);
        EXPECT_TRUE(prompt.shown().isEmpty()) << "a plug-in that cannot be loaded is only logged";
    }

    // The plug-in found again: the next tick loads it and gets the page.
    clock.advance(60000);
    ASSERT_TRUE(versionChecked());
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(prompt.shown().size(), 1);
}

TEST_F(UpdateCheckTest, SendsItsUserAgentAndFollowsOnlyRedirectsThatStaySafe)
{
    server.body = "(V7.0.1)[d]{t}*";
    server.redirect = "file:///etc/hostname";
    check->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return server.requests == 1;
        },
        5000));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(check->VersionChecked()) << "a redirect away from http(s) is a failed request";
    EXPECT_TRUE(server.heads.at(0).contains("\r\nUser-Agent: Marvolen/"));

    // Now a redirect to http on the same server, which is followed within the one attempt.
    server.redirect = server.url(QStringLiteral("/moved.txt")).toUtf8();
    clock.advance(60000);
    ASSERT_TRUE(versionChecked());
    // Head 0 is the first attempt, whose redirect was refused. Heads 1 and 2 are the second
    // attempt: /version.txt and then the page it was sent to.
    ASSERT_EQ(server.heads.size(), 3);
    EXPECT_TRUE(server.heads.at(2).startsWith("GET /moved.txt "));
    EXPECT_EQ(prompt.shown().size(), 1);
}

} // namespace

// The client on its own: the plug-in is loaded on the first request, and a request it cannot serve fails later,
// as a server that cannot be reached does.
namespace {

// Waits for the reply's one finished signal.
bool waitFinished(HttpReply *reply, QSignalSpy &finished)
{
    // Looking at the spy as well as at isFinished() also catches a signal that came twice. The spy
    // must be attached before the event loop runs again.
    return QTest::qWaitFor(
               [&] {
                   return reply->isFinished();
               },
               5000)
        && finished.size() == 1;
}

TEST(HttpClient, LoadsThePlugInOnTheFirstRequestOnly)
{
    VersionServer server;
    server.contentType = "text/plain; charset=gbk";
    server.body = "abcdef";
    HttpClient client;
    EXPECT_FALSE(client.isPluginLoaded());

    HttpGetRequest request;
    request.url = QUrl(server.url());
    request.userAgent = QStringLiteral("Tester/1.2");
    HttpReply *reply = client.get(request);
    EXPECT_TRUE(client.isPluginLoaded());
    // Attaching the spy after get() is early enough, because a reply does not finish before get()
    // has returned.
    QSignalSpy finished(reply, &HttpReply::finished);
    ASSERT_TRUE(waitFinished(reply, finished));
    EXPECT_FALSE(reply->hasFailed()) << reply->errorString().toStdString();
    EXPECT_EQ(reply->statusCode(), 200);
    EXPECT_TRUE(reply->isSuccessStatus());
    EXPECT_EQ(reply->contentType(), QByteArray("text/plain; charset=gbk"));
    // read() takes bytes out of the reply: 4 of the 6 go here, and the next call gets the 2 that
    // are left although it allows 100.
    EXPECT_EQ(reply->read(4), QByteArray("abcd"));
    EXPECT_EQ(reply->read(100), QByteArray("ef"));
    ASSERT_EQ(server.heads.size(), 1);
    EXPECT_TRUE(server.heads.at(0).contains("\r\nUser-Agent: Tester/1.2\r\n"));

    // An HTTP error status is a failed request that still tells its status.
    server.status = "404 Not Found";
    reply = client.get(request);
    QSignalSpy notFound(reply, &HttpReply::finished);
    ASSERT_TRUE(waitFinished(reply, notFound));
    EXPECT_TRUE(reply->hasFailed());
    EXPECT_EQ(reply->statusCode(), 404);
    EXPECT_FALSE(reply->isSuccessStatus());
}

TEST(HttpClient, ARequestWithoutAUsablePlugInFailsLater)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString empty = scratch.filePath(QStringLiteral("empty"));
    const QString broken = scratch.filePath(QStringLiteral("broken"));
    ASSERT_TRUE(QDir().mkpath(empty) && QDir().mkpath(broken));
    QFile junk(QDir(broken).filePath(HttpClient::pluginFileName()));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file has the name that is searched for but cannot be loaded, so this case passes the
    // search and fails at loading.
    junk.write("not a shared object");
    junk.close();
    // A folder holding a directory under the plug-in's name.
    const QString shadowed = scratch.filePath(QStringLiteral("shadowed"));
    ASSERT_TRUE(QDir().mkpath(QDir(shadowed).filePath(HttpClient::pluginFileName())));

    VersionServer server;
    const struct
    {
        const char *name;
        QStringList folders;
    } cases[] = {
        { "an empty folder", { empty } },
        { "a folder that does not exist", { scratch.filePath(QStringLiteral("missing")) } },
        { "a file that is no plug-in", { broken } },
        { "a folder under the plug-in's name", { shadowed } },
    };
    for (const auto &c : cases) {
        // Set before the client exists and kept until after it is gone, so the search made by
        // get() sees these folders.
        const PlugInFolders folders(c.folders);
        HttpClient client;
        HttpGetRequest request;
        request.url = QUrl(server.url());
        HttpReply *reply = client.get(request);
        // Even without a plug-in the caller gets a reply object, so it needs no second way of
        // handling errors.
        ASSERT_NE(reply, nullptr) << c.name;
        QSignalSpy finished(reply, &HttpReply::finished);
        EXPECT_FALSE(reply->isFinished()) << c.name << ": the failure comes after get() returned";
        ASSERT_TRUE(waitFinished(reply, finished)) << c.name;
        EXPECT_TRUE(reply->hasFailed()) << c.name;
        // 0 stands for no HTTP answer at all, in contrast to the 404 of a server that did reply.
        EXPECT_EQ(reply->statusCode(), 0) << c.name;
        EXPECT_TRUE(reply->read(100).isEmpty()) << c.name;
        EXPECT_TRUE(reply->errorString().contains(HttpClient::pluginFileName())) << c.name;
        EXPECT_FALSE(client.isPluginLoaded()) << c.name;
    }
    // One server serves all the cases, so this shows that none of them sent anything.
    EXPECT_EQ(server.requests, 0);
}

TEST(HttpClient, RefusedRedirectsAreReturnedAsTheyCame)
{
    VersionServer server;
    server.redirect = server.url(QStringLiteral("/moved.txt")).toUtf8();
    HttpClient client;
    HttpGetRequest request;
    request.url = QUrl(server.url());
    request.redirects = HttpGetRequest::Redirects::Refused;
    HttpReply *reply = client.get(request);
    QSignalSpy finished(reply, &HttpReply::finished);
    ASSERT_TRUE(waitFinished(reply, finished));
    EXPECT_EQ(reply->statusCode(), 302);
    EXPECT_FALSE(reply->isSuccessStatus());
    // The second request, for /moved.txt, was not made; the caller gets the 302 itself to deal
    // with.
    EXPECT_EQ(server.requests, 1);
}

TEST(HttpClient, AbortingOrDestroyingARunningRequestEndsItCleanly)
{
    VersionServer server;
    server.mode = VersionServer::Mode::Hold;
    HttpGetRequest request;
    request.url = QUrl(server.url());

    HttpClient client;
    HttpReply *aborted = client.get(request);
    QSignalSpy finished(aborted, &HttpReply::finished);
    // The abort should hit a request that is really under way, so wait until the server has it. In
    // Hold mode it cannot finish by itself.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return server.requests == 1;
        },
        5000));
    aborted->abort();
    // No event loop has run since abort(), so the signal must have been sent from inside that
    // call.
    EXPECT_EQ(finished.size(), 1) << "finished comes at once";
    EXPECT_TRUE(aborted->hasFailed());
    aborted->abort();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 1) << "and only once";

    // A client that goes while its request runs takes the request with it, without a late signal.
    auto doomed = std::make_unique<HttpClient>();
    HttpReply *running = doomed->get(request);
    // A QPointer becomes null when its object is deleted, so it can be looked at after the client
    // is gone, when running itself would dangle.
    QPointer<HttpReply> watch(running);
    int lateSignals = 0;
    QObject::connect(running, &HttpReply::finished, [&] {
        ++lateSignals;
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The aborted request was the first, so the count reaches 2 when the new one arrives.
            return server.requests == 2;
        },
        5000));
    // Destroying the client deletes the running reply too. The events processed afterwards would
    // deliver a finished signal that had been left in the queue.
    doomed.reset();
    EXPECT_TRUE(watch.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(lateSignals, 0);
}

} // namespace

namespace {

TEST(IcmpNetworkTest, ReportsOnceThroughTheProbe)
{
    IcmpNetworkTest test;
    int reports = 0;
    bool reachable = true;
    QString log;
    // The text is no IP address, so the outcome does not depend on the machine's network.
    test.start(QStringLiteral("not an address"), [&](bool r, const QString &l) {
        ++reports;
        reachable = r;
        log = l;
    });
    EXPECT_TRUE(test.isRunning());
    // A second start while the first runs is ignored.
    test.start(QStringLiteral("127.0.0.1"), [&](bool, const QString &) {
        // Adds 100 instead of 1 so that a report from the ignored start would stand out: the total
        // would be 100 or 101 instead of 1.
        reports += 100;
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return reports > 0 && !test.isRunning();
        },
        5000));
    // One more turn of the event loop gives a late second report the chance to show up before the
    // count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(reachable);
    // The failure is logged four times, yet it reaches the callback as one report with one log.
    EXPECT_EQ(log.count(QStringLiteral("inet_addr: bad IP format")), 4);
}

} // namespace
