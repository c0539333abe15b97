#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// The contract between the program and the network plug-in. Plain C++ interfaces without meta-object code of
// their own: the program and the plug-in both compile this header, and neither may carry a second copy of a
// class's signals. The program wraps these in HttpClient and HttpReply.

struct HttpGetRequest
{
    enum class Redirects
    {
        // A redirect answer is returned as it is (a 3xx status).
        Refused,
        // Followed from http to http or https, and from https only to https.
        NoLessSafe,
    };

    QUrl url;
    // Empty: the transport's own.
    QString userAgent;
    // A transfer that moves no data for this long fails; 0 = no limit.
    int transferTimeoutMs = 0;
    Redirects redirects = Redirects::NoLessSafe;
};

// One running GET. Events arrive on the thread that started it, never from inside get(), and never after the
// transfer was destroyed. Destroying a transfer that still runs stops it.
class HttpTransfer
{
public:
    struct Events
    {
        // The response head (status and headers) has arrived; the body has not been read yet.
        std::function<void()> headersReceived;
        std::function<void()> readyRead;
        std::function<void()> finished;
    };

    virtual ~HttpTransfer() = default;

    // At most maxSize bytes of the body received so far.
    virtual QByteArray read(qint64 maxSize) = 0;
    // Drops the body received so far.
    virtual void skipAvailable() = 0;
    // The HTTP status; 0 while no response head has arrived.
    virtual int statusCode() const = 0;
    // The Content-Type header as sent; empty when there is none.
    virtual QByteArray contentType() const = 0;
    // After finished: the transfer ended in an error (an HTTP error status, a time-out, an abort included).
    virtual bool hasFailed() const = 0;
    virtual QString errorString() const = 0;
    // Stops the transfer; finished follows at once unless it has come already.
    virtual void abort() = 0;
};

class HttpTransport
{
public:
    virtual ~HttpTransport() = default;

    // Starts a GET; the transfers must not outlive the transport.
    virtual std::unique_ptr<HttpTransfer> get(const HttpGetRequest &request, HttpTransfer::Events events) = 0;
};

// The plug-in's root object. Each transport it creates is independent of the others (its own connections).
class HttpTransportFactory
{
public:
    virtual ~HttpTransportFactory() = default;

    virtual std::unique_ptr<HttpTransport> createTransport() = 0;
};

#define MarvolenHttpTransportFactory_iid "org.marvolen.HttpTransportFactory/2"
Q_DECLARE_INTERFACE(HttpTransportFactory, MarvolenHttpTransportFactory_iid)
