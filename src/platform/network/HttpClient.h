#pragma once

#include "platform/network/HttpTransport.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// One GET through HttpClient. A child of its client; the caller deletes it (deleteLater) when it is done with it.
class HttpReply : public QObject
{
    Q_OBJECT

public:
    ~HttpReply() override;

    // At most maxSize bytes of the body received so far.
    QByteArray read(qint64 maxSize);
    // Drops the body received so far.
    void skipAvailable();
    // The HTTP status; 0 while no response head has arrived (and for a request that never reached the network).
    int statusCode() const;
    bool isSuccessStatus() const;
    QByteArray contentType() const;
    // After finished(): the request failed (no connection, a time-out, an HTTP error status, no plug-in).
    bool hasFailed() const;
    QString errorString() const;
    bool isFinished() const { return m_finished; }
    // Stops the request; finished() follows at once unless it has come already.
    void abort();

signals:
    // The status and headers have arrived (statusCode() tells the status); the body may follow.
    void headersReceived();
    void readyRead();
    void finished();

private:
    friend class HttpClient;
    explicit HttpReply(QObject *parent);
    void setTransfer(std::unique_ptr<HttpTransfer> transfer);
    // A request that could not be sent: it fails on the next turn of the event loop, as an unreachable server does.
    void failLater(const QString &errorString);
    void markFinished();

    std::unique_ptr<HttpTransfer> m_transfer;
    QString m_errorString;
    bool m_finished = false;
};

// HTTP GET requests. The implementation is a plug-in that links Qt Network; it is loaded on the first request,
// never before, so that the program's start-up does not load Qt Network and the libraries it brings. A plug-in
// that cannot be loaded makes every request fail as an unreachable server would (with a log line); the next
// request tries to load it again.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // Never null; the reply's signals come later, never from inside get().
    HttpReply *get(const HttpGetRequest &request);

    // True once the plug-in has been loaded for this client.
    bool isPluginLoaded() const { return m_transport != nullptr; }

    // The plug-in's file name and the folders searched for it, in order: the build tree's plug-in folder (fixed
    // when the program is built), then the executable's folder.
    static QString pluginFileName();
    static QStringList pluginFolders();
    // Tests: search only these folders from now on; an empty list restores the usual ones.
    static void setPluginFoldersForTesting(const QStringList &folders);

private:
    HttpTransport *transport();

    std::unique_ptr<HttpTransport> m_transport;
};
