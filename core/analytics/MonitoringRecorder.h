#pragma once

// The one entry for usage events. It follows release attempts under their monitoring release id and
// reports their outcome; it sends nothing while its client reports analytics as disabled.

#include "analytics/AnalyticsClient.h"
#include "foundation/Clock.h"
#include "foundation/UserDefaults.h"

#include <QString>
#include <exception>
#include <memory>
#include <optional>

class MonitoringRecorder
{
public:
    // Without arguments: the disabled client and no user defaults, so it reads, stores and sends nothing.
    explicit MonitoringRecorder(std::shared_ptr<AnalyticsClient> client = nullptr,
        std::shared_ptr<UserDefaults> defaults = nullptr, std::shared_ptr<Clock> now = nullptr);
    virtual ~MonitoringRecorder() = default;

    const std::shared_ptr<AnalyticsClient> &client() const { return m_client; }

    // Ends the attempt followed under the id with the outcome, the error's category and the stage. Nothing
    // happens when the id is absent or no attempt is followed under it, so a second call has no effect.
    virtual void finishRelease(const std::optional<QString> &releaseID, const QString &outcome,
        std::exception_ptr error, const std::optional<QString> &stage);

private:
    std::shared_ptr<AnalyticsClient> m_client;
    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<Clock> m_clock;
};
