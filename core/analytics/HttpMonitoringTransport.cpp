#include "HttpMonitoringTransport.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
};

} // namespace

HttpMonitoringTransport::HttpMonitoringTransport(
    MonitoringConfiguration configuration, std::chrono::milliseconds timeout)
    : m_configuration(std::move(configuration))
    , m_timeout(timeout)
{
}

HttpMonitoringTransport::~HttpMonitoringTransport() = default;

QCoro::Task<bool> HttpMonitoringTransport::send(QJsonArray batch)
{
    if (!m_configuration.isConfigured() || batch.isEmpty())
        co_return false;
    if (!m_session)
        m_session = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest request(m_configuration.batchURL());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(int(m_timeout.count()));
    const QJsonObject body {
        {QStringLiteral("api_key"), m_configuration.projectToken},
        {QStringLiteral("batch"), batch},
    };
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        m_session->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // Awaited through a named local: g++ 12 destroys temporaries inside a co_await expression twice.
    auto finished = qCoro(reply.get()).waitForFinished();
    co_await finished;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool accepted = reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() >= 200
        && status.toInt() <= 299;
    if (!accepted)
        qWarning("Analytics upload was not accepted: %s", qPrintable(reply->errorString()));
    co_return accepted;
}
