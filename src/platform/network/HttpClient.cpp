/*
 * Runs GET requests through a transport taken from a plug-in and wraps each transfer in a QObject
 * that reports by signals. get() obtains the transport, creates the reply and passes callbacks
 * that emit the reply's signals; reads, status and errors are then asked of the transfer. Without
 * a transport the reply has no transfer and answers with its stored error text. However a request
 * ends, markFinished() lets the finished signal out once.
 */
#include "platform/network/HttpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPluginLoader>

namespace {
Q_LOGGING_CATEGORY(lcNetwork, "marvolen.network")

QStringList &testFolders()
{
    static QStringList folders;
    return folders;
}
} // namespace

HttpReply::HttpReply(QObject *parent)
    : QObject(parent)
{ }

HttpReply::~HttpReply() = default;

void HttpReply::setTransfer(std::unique_ptr<HttpTransfer> transfer)
{
    m_transfer = std::move(transfer);
}

void HttpReply::failLater(const QString &errorString)
{
    m_errorString = errorString;
    // Queued, so that get() has returned the reply and its caller can connect to finished() before
    // it is emitted.
    QMetaObject::invokeMethod(this, &HttpReply::markFinished, Qt::QueuedConnection);
}

void HttpReply::markFinished()
{
    if (m_finished)
        return;
    // Set before the signal, so a slot that calls abort() returns early instead of emitting
    // finished() again.
    m_finished = true;
    emit finished();
}

QByteArray HttpReply::read(qint64 maxSize)
{
    return m_transfer ? m_transfer->read(maxSize) : QByteArray();
}

void HttpReply::skipAvailable()
{
    if (m_transfer)
        m_transfer->skipAvailable();
}

int HttpReply::statusCode() const
{
    return m_transfer ? m_transfer->statusCode() : 0;
}

bool HttpReply::isSuccessStatus() const
{
    const int status = statusCode();
    return status >= 200 && status < 300;
}

QByteArray HttpReply::contentType() const
{
    return m_transfer ? m_transfer->contentType() : QByteArray();
}

bool HttpReply::hasFailed() const
{
    // No transfer means the request never started, which counts as failed.
    return m_transfer ? m_transfer->hasFailed() : true;
}

QString HttpReply::errorString() const
{
    return m_transfer ? m_transfer->errorString() : m_errorString;
}

void HttpReply::abort()
{
    if (m_finished)
        return;
    if (m_transfer)
        m_transfer->abort();
    // A transport that has nothing to stop any more still owes the finished signal.
    markFinished();
}

HttpClient::HttpClient(QObject *parent)
    : QObject(parent)
{ }

HttpClient::~HttpClient()
{
    // The replies first: their transfers must not outlive the transport.
    const auto replies = findChildren<HttpReply *>(Qt::FindDirectChildrenOnly);
    // QObject deletes the children only after this destructor has run, when the transport is
    // already gone, so the transfers are released here by hand.
    for (HttpReply *reply : replies) {
        // Cut off first, so that ending a transfer cannot signal into slots while the client is
        // being destroyed.
        reply->disconnect();
        reply->setTransfer({});
    }
    m_transport.reset();
}

HttpReply *HttpClient::get(const HttpGetRequest &request)
{
    auto *reply = new HttpReply(this);
    HttpTransport *http = transport();
    if (!http) {
        reply->failLater(QStringLiteral("the network plug-in %1 cannot be loaded").arg(pluginFileName()));
        return reply;
    }
    HttpTransfer::Events events;
    // The callbacks may hold the bare pointer because the reply owns the transfer, and a transfer
    // sends no events once destroyed.
    events.headersReceived = [reply] {
        emit reply->headersReceived();
    };
    events.readyRead = [reply] {
        emit reply->readyRead();
    };
    events.finished = [reply] {
        reply->markFinished();
    };
    reply->setTransfer(http->get(request, std::move(events)));
    return reply;
}

QString HttpClient::pluginFileName()
{
    return QStringLiteral(MARVOLEN_NETWORK_PLUGIN_FILE);
}

QStringList HttpClient::pluginFolders()
{
    if (!testFolders().isEmpty())
        return testFolders();
    QStringList folders { QStringLiteral(MARVOLEN_PLUGIN_DIR_BUILD) };
    // applicationDirPath() needs an application object to work from.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    return folders;
}

void HttpClient::setPluginFoldersForTesting(const QStringList &folders)
{
    testFolders() = folders;
}

HttpTransport *HttpClient::transport()
{
    // Only a success is kept; after a failure the next request searches the folders again.
    if (m_transport)
        return m_transport.get();
    const QStringList folders = pluginFolders();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(pluginFileName());
        if (!QFileInfo(path).isFile())
            continue;
        // The loader's destructor does not unload the library, so the transport's code stays in
        // memory after this scope ends.
        QPluginLoader loader(path);
        auto *factory = qobject_cast<HttpTransportFactory *>(loader.instance());
        if (!factory) {
            qCWarning(lcNetwork) << "the network plug-in" << path << "cannot be loaded:" << loader.errorString();
            continue;
        }
        m_transport = factory->createTransport();
        if (m_transport) {
            qCDebug(lcNetwork) << "network plug-in loaded from" << path;
            return m_transport.get();
        }
    }
    qCWarning(lcNetwork) << "the request fails: no usable network plug-in" << pluginFileName() << "in" << folders;
    return nullptr;
}
