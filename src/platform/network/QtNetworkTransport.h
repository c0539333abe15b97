#pragma once

#include "platform/network/HttpTransport.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// A GET on a QNetworkReply.
class QtNetworkTransfer final : public HttpTransfer
{
public:
    QtNetworkTransfer(QNetworkReply *reply, Events events);
    ~QtNetworkTransfer() override;

    QByteArray read(qint64 maxSize) override;
    void skipAvailable() override;
    int statusCode() const override;
    QByteArray contentType() const override;
    bool hasFailed() const override;
    QString errorString() const override;
    void abort() override;

private:
    // The reply is the access manager's child: it may go with the manager first.
    QPointer<QNetworkReply> m_reply;
    // Holds the connections to the reply, so that destroying the transfer ends them all at once.
    std::unique_ptr<QObject> m_receiver;
    Events m_events;
};

// HTTP over one QNetworkAccessManager.
class QtNetworkTransport final : public HttpTransport
{
public:
    QtNetworkTransport();
    ~QtNetworkTransport() override;

    std::unique_ptr<HttpTransfer> get(const HttpGetRequest &request, HttpTransfer::Events events) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

// The plug-in's root object.
class QtNetworkTransportFactory final : public QObject, public HttpTransportFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MarvolenHttpTransportFactory_iid)
    Q_INTERFACES(HttpTransportFactory)

public:
    using QObject::QObject;

    std::unique_ptr<HttpTransport> createTransport() override;
};
