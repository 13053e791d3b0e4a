#include "HttpMonitoringTransport.h"

#include "foundation/NetworkReplies.h"
#include "foundation/RequestDeadline.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpMonitoringTransport::HttpMonitoringTransport(
    MonitoringConfiguration configuration, std::chrono::milliseconds timeout, std::shared_ptr<Clock> clock)
    : m_configuration(std::move(configuration))
    , m_timeout(timeout)
    , m_clock(clock ? std::move(clock) : Clock::system())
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
    // The batch carries the project key: it goes to the configured service only. A redirect is an answer that
    // did not accept the batch, which waits for the next upload.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QJsonObject body {
        {QStringLiteral("api_key"), m_configuration.projectToken},
        {QStringLiteral("batch"), batch},
    };
    ReplyHandle reply(m_session->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // The whole upload, not only a silence: a service that answers a byte now and then is given up too.
    const RequestDeadline deadline(reply.get(), m_clock, m_timeout);
    // Awaited through a named local: g++ 12 destroys temporaries inside a co_await expression twice.
    auto finished = qCoro(reply.get()).waitForFinished();
    co_await finished;
    const std::optional<int> status = httpStatus(reply.get());
    const bool accepted = reply->error() == QNetworkReply::NoError && status && *status >= 200 && *status <= 299;
    if (!accepted)
        qWarning("Analytics upload was not accepted: %s", qPrintable(reply->errorString()));
    co_return accepted;
}
