/*
 * Implements the transport interface on Qt Network: a request becomes a QNetworkRequest on the
 * transport's own access manager, and the returned transfer forwards the reply's signals to the
 * caller's callbacks. The manager owns the reply and may delete it first, so the transfer holds it
 * weakly and checks it before use.
 */
#include "platform/network/QtNetworkTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QtNetworkTransfer::QtNetworkTransfer(QNetworkReply *reply, Events events)
    : m_reply(reply)
    , m_receiver(std::make_unique<QObject>())
    , m_events(std::move(events))
{
    // The receiver is the context object of all three connections, so they end with it. An empty
    // callback is skipped, since calling an empty std::function throws.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, m_receiver.get(), [this] {
        if (m_events.headersReceived)
            m_events.headersReceived();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, m_receiver.get(), [this] {
        if (m_events.readyRead)
            m_events.readyRead();
    });
    QObject::connect(reply, &QNetworkReply::finished, m_receiver.get(), [this] {
        if (m_events.finished)
            m_events.finished();
    });
}

QtNetworkTransfer::~QtNetworkTransfer()
{
    // Goes first because abort() below makes the reply emit finished, which would otherwise run a
    // callback in the middle of destruction.
    m_receiver.reset();
    if (!m_reply)
        return;
    if (m_reply->isRunning())
        m_reply->abort();
    // Deferred, since the transfer may be destroyed from a callback that the reply's own signal is
    // still running.
    m_reply->deleteLater();
}

QByteArray QtNetworkTransfer::read(qint64 maxSize)
{
    if (!m_reply || maxSize <= 0)
        return {};
    return m_reply->read(maxSize);
}

void QtNetworkTransfer::skipAvailable()
{
    if (m_reply)
        m_reply->skip(m_reply->bytesAvailable());
}

int QtNetworkTransfer::statusCode() const
{
    // Before the response head arrives the attribute is an invalid QVariant, which converts to 0.
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

QByteArray QtNetworkTransfer::contentType() const
{
    return m_reply ? m_reply->rawHeader("Content-Type") : QByteArray();
}

bool QtNetworkTransfer::hasFailed() const
{
    return !m_reply || m_reply->error() != QNetworkReply::NoError;
}

QString QtNetworkTransfer::errorString() const
{
    return m_reply ? m_reply->errorString() : QStringLiteral("the network connection was closed");
}

void QtNetworkTransfer::abort()
{
    if (m_reply)
        m_reply->abort();
}

QtNetworkTransport::QtNetworkTransport()
    : m_manager(std::make_unique<QNetworkAccessManager>())
{ }

// The replies still running are the manager's children and go with it; their transfers hold them by QPointer.
QtNetworkTransport::~QtNetworkTransport() = default;

std::unique_ptr<HttpTransfer> QtNetworkTransport::get(const HttpGetRequest &request, HttpTransfer::Events events)
{
    QNetworkRequest networkRequest(request.url);
    // Zero or less sets no timeout on the request.
    if (request.transferTimeoutMs > 0)
        networkRequest.setTransferTimeout(request.transferTimeoutMs);
    // The policy is set for both cases, so the result does not depend on Qt's default.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        request.redirects == HttpGetRequest::Redirects::NoLessSafe ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                   : QNetworkRequest::ManualRedirectPolicy);
    if (!request.userAgent.isEmpty())
        networkRequest.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    return std::make_unique<QtNetworkTransfer>(m_manager->get(networkRequest), std::move(events));
}

std::unique_ptr<HttpTransport> QtNetworkTransportFactory::createTransport()
{
    return std::make_unique<QtNetworkTransport>();
}
