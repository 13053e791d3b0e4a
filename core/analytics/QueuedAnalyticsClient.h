#pragma once

// The program's analytics client: events pass the allow-list, wait in the file queue and go to the service in
// batches through a transport. Usage events need the usage consent, crash reports the crash-report consent, and
// both need a configured project; nothing is queued or sent otherwise, and withdrawing a consent drops what
// waits under it. Main thread.

#include "analytics/AnalyticsClient.h"
#include "analytics/CrashReport.h"
#include "analytics/MonitoringConfiguration.h"
#include "analytics/MonitoringEventQueue.h"
#include "analytics/MonitoringTransport.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "foundation/UserDefaults.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <memory>

class QueuedAnalyticsClient : public QObject, public AnalyticsClient
{
    Q_OBJECT
public:
    struct Options
    {
        int batchSize = 50;
        // How long a new event waits for others before an upload; also the pause after a failed upload.
        std::chrono::milliseconds flushDelay = std::chrono::seconds(30);
    };

    QueuedAnalyticsClient(MonitoringConfiguration configuration, std::shared_ptr<MonitoringEventQueue> queue,
        std::shared_ptr<MonitoringTransport> transport, std::shared_ptr<UserDefaults> defaults,
        std::shared_ptr<Clock> clock, Options options, QObject *parent = nullptr);
    QueuedAnalyticsClient(MonitoringConfiguration configuration, std::shared_ptr<MonitoringEventQueue> queue,
        std::shared_ptr<MonitoringTransport> transport, std::shared_ptr<UserDefaults> defaults,
        std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~QueuedAnalyticsClient() override;

    // Usage analytics: configured and consented.
    bool isEnabled() const override;
    // Queues an allowed usage event; drops it when analytics is off, the name or a key is not allowed, or a value
    // is not one its key allows (the set-up events of the onboarding guide excepted).
    void capture(const QString &event, const QMap<QString, QString> &properties) override;

    bool isConfigured() const { return m_configuration.isConfigured(); }
    const MonitoringConfiguration &configuration() const { return m_configuration; }
    const std::shared_ptr<MonitoringEventQueue> &queue() const { return m_queue; }

    bool usageAllowed() const { return m_usageAllowed; }
    void setUsageAllowed(bool allowed);
    bool crashReportsAllowed() const { return m_crashReportsAllowed; }
    void setCrashReportsAllowed(bool allowed);
    bool crashReportsEnabled() const { return isConfigured() && m_crashReportsAllowed; }

    // Queues a crash report as a "$exception" event; dropped without the crash-report consent.
    void captureCrashReport(const CrashReport &report);

    // Sends what waits, batch by batch, oldest first; a batch leaves the queue only once the service accepted
    // it. Stops at the first refusal and tries again after the flush delay. True when nothing allowed is left.
    QCoro::Task<bool> flush();
    // Starts a flush without waiting for it.
    void flushSoon();

    // The anonymous id this installation sends under ("monitoring.distinctID").
    QString distinctID();

Q_SIGNALS:
    // After every flush, with its result.
    void flushed(bool everythingSent);

private:
    bool kindAllowed(MonitoringEventKind kind) const;
    void enqueue(
        const QString &event, const QMap<QString, QString> &properties, MonitoringEventKind kind, Instant timestamp);
    void scheduleFlush();
    QCoro::Task<void> flushAfterDelay();
    int allowedCount() const;

    MonitoringConfiguration m_configuration;
    std::shared_ptr<MonitoringEventQueue> m_queue;
    std::shared_ptr<MonitoringTransport> m_transport;
    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<Clock> m_clock;
    Options m_options;
    bool m_usageAllowed = false;
    bool m_crashReportsAllowed = false;
    bool m_flushing = false;
    bool m_flushScheduled = false;
    QString m_distinctID;
    CancellationSource m_lifetime;
};
