#include "MonitoringRecorder.h"

#include "analytics/DisabledAnalyticsClient.h"

MonitoringRecorder::MonitoringRecorder(
    std::shared_ptr<AnalyticsClient> client, std::shared_ptr<UserDefaults> defaults, std::shared_ptr<Clock> now)
    : m_client(client ? std::move(client) : std::make_shared<DisabledAnalyticsClient>())
    , m_defaults(std::move(defaults))
    , m_clock(now ? std::move(now) : Clock::system())
{
}

void MonitoringRecorder::finishRelease(const std::optional<QString> &releaseID, const QString &outcome,
    std::exception_ptr error, const std::optional<QString> &stage)
{
    Q_UNUSED(outcome);
    Q_UNUSED(error);
    Q_UNUSED(stage);
    // Attempts are followed only once a release start has been recorded under consent; without user
    // defaults nothing is ever followed, so there is nothing to end.
    if (!releaseID || !m_defaults)
        return;
}
