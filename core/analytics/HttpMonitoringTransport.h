#pragma once

// The upload over HTTP: a JSON POST of "api_key" and "batch" to the service's "/batch/" path, given up 8 seconds
// after it began, however slowly the service keeps answering. Any 2xx answer counts as accepted; a redirect is
// never followed and counts as a failure.

#include "analytics/MonitoringConfiguration.h"
#include "analytics/MonitoringTransport.h"
#include "foundation/Clock.h"

#include <QPointer>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

class HttpMonitoringTransport : public MonitoringTransport
{
public:
    // The limit counts on `clock`.
    explicit HttpMonitoringTransport(MonitoringConfiguration configuration,
        std::chrono::milliseconds timeout = std::chrono::seconds(8), std::shared_ptr<Clock> clock = Clock::system());
    ~HttpMonitoringTransport() override;

    QCoro::Task<bool> send(QJsonArray batch) override;

private:
    MonitoringConfiguration m_configuration;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<QNetworkAccessManager> m_session;
};
