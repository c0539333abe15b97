/*
 * Looks for a newer program version in the background and offers the learner the page to get it
 * from. Each attempt tests the network first, then fetches the version page, then parses it and
 * may show a message. A timer repeats attempts until one page has been received; failures along
 * the way stay silent and leave the next tick to try again. At most one network test and one page
 * request run at a time, tracked by m_attemptWaitsForPing and m_reply.
 */
#include "shell/UpdateCheck.h"

#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/network/HttpClient.h"
#include "shell/PageOpener.h"
#include "shell/VersionPage.h"
#include "shell/WebAddresses.h"
#include "startup/ModICMP.h"
#include "startup/ModPublic.h"
#include "startup/Settings.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcUpdate, "marvolen.update")
} // namespace

IcmpNetworkTest::IcmpNetworkTest()
    : m_probe(std::make_unique<NetworkProbe>())
{
    QObject::connect(m_probe.get(), &NetworkProbe::finished, m_probe.get(), [this](bool reachable, const QString &log) {
        // The callback is taken out of the member before it is called, so it may start another
        // test without its new callback being cleared afterwards.
        const Done done = std::move(m_done);
        m_done = {};
        if (done)
            done(reachable, log);
    });
}

IcmpNetworkTest::~IcmpNetworkTest() = default;

void IcmpNetworkTest::start(const QString &address, Done done)
{
    // A call during a running test is ignored and its callback is dropped, not queued.
    if (m_probe->isRunning())
        return;
    m_done = std::move(done);
    m_probe->start(address, 4);
}

bool IcmpNetworkTest::isRunning() const
{
    return m_probe->isRunning();
}

// A null clock or test selects the real one. Both timers run on the chosen clock, so a substituted
// clock drives the retries and the request deadline alike.
UpdateCheck::UpdateCheck(QObject *parent, Clock *clock, std::unique_ptr<NetworkTest> test)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::current())
    , m_test(test ? std::move(test) : std::make_unique<IcmpNetworkTest>())
    , m_programVersion(ProgramVersion::current())
{
    m_tmrEnglish_Read = new Timer(this, &m_clock);
    m_tmrEnglish_Read->setEnabled(false);
    m_tmrEnglish_Read->setInterval(RetryIntervalMs);
    connect(m_tmrEnglish_Read, &Timer::timeout, this, &UpdateCheck::tmrEnglish_Read_Timer);
    m_requestDeadline = new Timer(this, &m_clock);
    m_requestDeadline->setEnabled(false);
    connect(m_requestDeadline, &Timer::timeout, this, [this] {
        dropReply("the request took longer than its deadline");
    });
    m_inet1 = new HttpClient(this);
}

UpdateCheck::~UpdateCheck()
{
    if (m_reply) {
        // Disconnected before the abort, so that signals from the abort cannot reach an object
        // being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void UpdateCheck::start()
{
    // The timer is left running after a successful check; later ticks return at once in attempt().
    m_tmrEnglish_Read->setEnabled(true);
    attempt(false);
}

void UpdateCheck::tmrEnglish_Read_Timer()
{
    attempt(true);
}

void UpdateCheck::attempt(bool onTick)
{
    if (m_versionChecked)
        return;
    // Asked again at each attempt, so the timer keeps ticking while the option is off.
    if (!Settings::isOn(Settings::AutoVer))
        return;
    // The network test of an earlier attempt has not reported yet: that attempt goes on when it does.
    if (m_attemptWaitsForPing)
        return;
    // Set before the test starts, because continueAttempt() does nothing without it, even if the
    // result comes back immediately.
    m_attemptWaitsForPing = true;
    m_attemptOnTick = onTick;
    PingServer();
}

void UpdateCheck::PingServer()
{
    // An attempt made while a test is already running is carried on by that test's result.
    if (m_test->isRunning())
        return;
    m_txtPing = m_clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("\r\n");
    // The reachable flag is ignored; success is judged by the text "ip success" in the log.
    m_test->start(WebAddresses::pingAddress(), [this](bool, const QString &log) {
        m_txtPing += log;
        // The result of this test, not of any earlier one: a network that went away counts as gone.
        m_networkOk = m_txtPing.contains(QLatin1String("ip success"));
        emit pingFinished();
        continueAttempt();
    });
}

void UpdateCheck::continueAttempt()
{
    // A test started without an attempt waiting ends here and fetches nothing.
    if (!m_attemptWaitsForPing)
        return;
    // Cleared before the outcome is examined, so an attempt that stops below does not block the
    // next tick.
    m_attemptWaitsForPing = false;
    if (!m_networkOk || m_versionChecked)
        return;
    // Also at start-up: one request at a time.
    if (StillExecuting()) {
        qCDebug(lcUpdate) << "an earlier request still runs; tick" << m_attemptOnTick;
        return;
    }
    Execute(WebAddresses::versionPage());
}

bool UpdateCheck::StillExecuting() const
{
    return !m_reply.isNull();
}

void UpdateCheck::Execute(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!ShellOpen::isWebAddress(url)) {
        qCWarning(lcUpdate) << "the version page address is not an http or https address:" << address;
        return;
    }
    HttpGetRequest request;
    request.url = url;
    // This is the transport's own timeout; m_requestDeadline separately limits the whole request,
    // even one that keeps delivering data.
    request.transferTimeoutMs = RequestTimeoutMs;
    request.redirects = HttpGetRequest::Redirects::NoLessSafe;
    const VersionNumber own = ProgramVersion::current();
    request.userAgent = QStringLiteral("Marvolen/%1.%2.%3").arg(own.major).arg(own.minor).arg(own.revision);
    m_chunk.clear();
    m_contentType.clear();
    HttpReply *reply = m_inet1->get(request);
    // Stored before the signals are connected, since the handlers reach the reply through m_reply
    // and treat null as already settled.
    m_reply = reply;
    m_requestDeadline->setInterval(m_requestDeadlineMs);
    m_requestDeadline->setEnabled(true);
    connect(reply, &HttpReply::headersReceived, this, &UpdateCheck::replyHeadersReceived);
    connect(reply, &HttpReply::readyRead, this, &UpdateCheck::replyReadyRead);
    connect(reply, &HttpReply::finished, this, &UpdateCheck::replyFinished);
}

void UpdateCheck::dropReply(const char *why)
{
    m_requestDeadline->setEnabled(false);
    HttpReply *reply = m_reply;
    if (!reply)
        return;
    qCDebug(lcUpdate) << "version page request given up:" << why << "status" << reply->statusCode();
    // Forgotten and disconnected before the abort, so the abort cannot re-enter replyFinished().
    // Deletion is deferred because this may run inside one of the reply's own signals.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    Inet1_StateChanged(icError);
}

void UpdateCheck::replyHeadersReceived()
{
    // An error answer is dropped at its head: its body, of whatever size, is never read. A redirect's head is
    // not final (the transport follows it).
    const int status = m_reply ? m_reply->statusCode() : 0;
    // A 404 is dropped here, while a 302 passes and the transfer goes on.
    if (status != 0 && !m_reply->isSuccessStatus() && (status < 300 || status >= 400))
        dropReply("error status");
}

void UpdateCheck::replyReadyRead()
{
    HttpReply *reply = m_reply;
    if (!reply)
        return;
    if (!reply->isSuccessStatus()) {
        dropReply("error status");
        return;
    }
    // Reads no more than the room left, so the buffer never exceeds ReadLimit however much has
    // arrived.
    m_chunk += reply->read(VersionPage::ReadLimit - m_chunk.size());
    if (m_chunk.size() < VersionPage::ReadLimit)
        return;
    // The rest of the page is never read: stop the transfer instead of holding a page of any size.
    m_requestDeadline->setEnabled(false);
    // Taken while the reply is still intact; decoding needs it after the reply is gone. A page cut
    // at the limit is handled as a complete one.
    m_contentType = reply->contentType();
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    Inet1_StateChanged(icResponseCompleted);
}

void UpdateCheck::replyFinished()
{
    HttpReply *reply = m_reply;
    if (!reply)
        return;
    m_requestDeadline->setEnabled(false);
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (reply->hasFailed() || !reply->isSuccessStatus()) {
        qCDebug(lcUpdate) << "version page request failed:" << reply->errorString();
        Inet1_StateChanged(icError);
        return;
    }
    // Collects what arrived since the last readyRead, within the same limit.
    m_chunk += reply->read(VersionPage::ReadLimit - m_chunk.size());
    m_contentType = reply->contentType();
    Inet1_StateChanged(icResponseCompleted);
}

void UpdateCheck::Inet1_StateChanged(int State)
{
    if (State != icResponseCompleted)
        return;
    // Set before the message box opens, so a tick arriving meanwhile starts no second check. A
    // page that yields no message also counts as checked.
    m_versionChecked = true;
    const VersionPage::Content content = VersionPage::parse(VersionPage::decode(m_chunk, m_contentType));
    const auto message = VersionPage::message(content, m_programVersion, m_clock.now().date());
    if (message) {
        // The page's text goes into the box as plain text; it is never rendered as markup.
        if (MsgBox(message->text, MsgBoxStyle::OkCancel | MsgBoxStyle::Information, message->title)
            == MsgBoxResult::Ok) {
            ShellOpen::openWebPage(message->page == VersionPage::Message::Page::Download ? WebAddresses::downloadPage()
                                                                                         : WebAddresses::programPage());
        }
    }
    // Emitted once a page has been handled, with or without a message; failed requests return
    // earlier without it.
    emit versionPageHandled();
}
