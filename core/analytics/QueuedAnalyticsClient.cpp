/*
 * Puts permitted events into the stored queue and uploads them in batches. capture and
 * captureCrashReport check consent and the allow-list and then meet in enqueue, which starts an
 * upload at once when a batch is full and otherwise after a delay. Either way flush does the
 * sending, one upload at a time, and removes events only after the transport accepted them. The
 * coroutines can outlive the client, so after each wait they test a QPointer before touching a
 * member.
 */
#include "QueuedAnalyticsClient.h"

#include "analytics/AnalyticsAllowList.h"
#include "analytics/MonitoringDefaultsKey.h"
#include "foundation/VellportError.h"

#include <QCoroSignal>
#include <QPointer>
#include <QUuid>

namespace {

QString isoTimestamp(Instant instant)
{
    return instantToDateTime(instant).toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QueuedAnalyticsClient::QueuedAnalyticsClient(MonitoringConfiguration configuration,
    std::shared_ptr<MonitoringEventQueue> queue, std::shared_ptr<MonitoringTransport> transport,
    std::shared_ptr<UserDefaults> defaults, std::shared_ptr<Clock> clock, Options options, QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_queue(std::move(queue))
    , m_transport(std::move(transport))
    , m_defaults(std::move(defaults))
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_options(options)
{
}

QueuedAnalyticsClient::QueuedAnalyticsClient(MonitoringConfiguration configuration,
    std::shared_ptr<MonitoringEventQueue> queue, std::shared_ptr<MonitoringTransport> transport,
    std::shared_ptr<UserDefaults> defaults, std::shared_ptr<Clock> clock, QObject *parent)
    : QueuedAnalyticsClient(std::move(configuration), std::move(queue), std::move(transport), std::move(defaults),
        std::move(clock), Options(), parent)
{
}

QueuedAnalyticsClient::~QueuedAnalyticsClient()
{
    // Ends the wait in flushAfterDelay, which then returns without using the client.
    m_lifetime.cancel();
}

bool QueuedAnalyticsClient::isEnabled() const
{
    return isConfigured() && m_usageAllowed;
}

// Used both for counting towards a full batch and for choosing what to upload, so an event without
// consent neither triggers an upload nor goes along with one.
bool QueuedAnalyticsClient::kindAllowed(MonitoringEventKind kind) const
{
    return kind == MonitoringEventKind::crash ? crashReportsEnabled() : isEnabled();
}

// Withdrawing the consent also deletes the usage events still waiting. Granting it starts no
// upload by itself.
void QueuedAnalyticsClient::setUsageAllowed(bool allowed)
{
    m_usageAllowed = allowed;
    if (!allowed)
        m_queue->removeKind(MonitoringEventKind::usage);
}

void QueuedAnalyticsClient::setCrashReportsAllowed(bool allowed)
{
    m_crashReportsAllowed = allowed;
    if (!allowed)
        m_queue->removeKind(MonitoringEventKind::crash);
}

QString QueuedAnalyticsClient::distinctID()
{
    if (m_distinctID.isEmpty() && m_defaults)
        m_distinctID = m_defaults->stringValue(MonitoringDefaultsKey::distinctID);
    // True for an empty id and for stored text that isn't a UUID; both are replaced. Without user
    // defaults the new id lasts as long as this object.
    if (QUuid::fromString(m_distinctID).isNull()) {
        m_distinctID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (m_defaults)
            m_defaults->setValue(MonitoringDefaultsKey::distinctID, m_distinctID);
    }
    return m_distinctID;
}

void QueuedAnalyticsClient::capture(const QString &event, const QMap<QString, QString> &properties)
{
    // Names beginning with "$" are refused here so that "$exception" enters only through
    // captureCrashReport, under the crash-report consent.
    if (!isEnabled() || !AnalyticsAllowList::allows(event, properties) || event.startsWith(QLatin1Char('$')))
        return;
    // Whoever calls: a value that is not one its key allows (a path, a name, free text) never leaves. Only the
    // guide's set-up events come without that check, by their own rule.
    if (!AnalyticsAllowList::skipsValueRules(event)) {
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
            if (!AnalyticsAllowList::allowsValue(it.key(), it.value()))
                return;
        }
    }
    enqueue(event, properties, MonitoringEventKind::usage, m_clock->now());
}

void QueuedAnalyticsClient::captureCrashReport(const CrashReport &report)
{
    if (!crashReportsEnabled())
        return;
    const QString event = QStringLiteral("$exception");
    const QMap<QString, QString> properties = report.eventProperties();
    if (!AnalyticsAllowList::allows(event, properties))
        return;
    // Stamped with the time of the crash, not the time it is reported.
    enqueue(event, properties, MonitoringEventKind::crash, report.crashedAt);
}

void QueuedAnalyticsClient::enqueue(
    const QString &event, const QMap<QString, QString> &properties, MonitoringEventKind kind, Instant timestamp)
{
    QueuedMonitoringEvent queued;
    // Given once and stored with the event, so a repeated upload carries the same id and the
    // service can drop the second copy.
    queued.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    queued.event = event;
    queued.properties = properties;
    queued.timestamp = isoTimestamp(timestamp);
    queued.kind = kind;
    if (!m_queue->append(queued)) {
        qWarning("An analytics event could not be queued");
        return;
    }
    if (allowedCount() >= m_options.batchSize)
        flushSoon();
    else
        scheduleFlush();
}

// The count stops at batchSize, which is enough to tell whether a batch is full. With a batchSize
// of 20 and 500 events waiting it gives 20.
int QueuedAnalyticsClient::allowedCount() const
{
    return int(
        m_queue
            ->peek(m_options.batchSize, [this](const QueuedMonitoringEvent &event) { return kindAllowed(event.kind); })
            .size());
}

// The client is passed as a parameter, not captured: a coroutine keeps its parameters in its own
// frame, while captures would vanish with the temporary lambda at its first wait.
void QueuedAnalyticsClient::flushSoon()
{
    // Runs on its own; the client's lifetime guard stops it once the client is gone.
    [](QPointer<QueuedAnalyticsClient> self) -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto flushing = self->flush();
        co_await flushing;
    }(this);
}

void QueuedAnalyticsClient::scheduleFlush()
{
    // One delay serves all the events queued while it runs.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    flushAfterDelay();
}

QCoro::Task<void> QueuedAnalyticsClient::flushAfterDelay()
{
    const QPointer<QueuedAnalyticsClient> self(this);
    const CancellationToken lifetime = m_lifetime.token();
    const std::shared_ptr<Clock> clock = m_clock;
    try {
        auto waiting = clock->sleep(m_options.flushDelay, lifetime);
        co_await waiting;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self || lifetime.isCancelled())
        co_return;
    // Cleared before the upload, or scheduleFlush would return early when flush asks for another
    // try after a failure.
    m_flushScheduled = false;
    auto flushing = flush();
    co_await flushing;
}

QCoro::Task<bool> QueuedAnalyticsClient::flush()
{
    const QPointer<QueuedAnalyticsClient> self(this);
    // One upload at a time: a second caller waits for the running one, then looks again.
    while (m_flushing) {
        auto finished = qCoro(this, &QueuedAnalyticsClient::flushed);
        co_await finished;
        if (!self)
            co_return false;
    }
    // Nothing is awaited between the loop's last check and this line, so of several callers woken
    // together the first takes the turn and the others wait again.
    m_flushing = true;
    // Own references keep the transport and the queue alive through the upload even if the client
    // is destroyed meanwhile.
    const std::shared_ptr<MonitoringTransport> transport = m_transport;
    const std::shared_ptr<MonitoringEventQueue> queue = m_queue;
    bool everythingSent = true;
    while (isConfigured()) {
        // Consent is asked anew for each batch, so a withdrawal during one upload already applies
        // to the next.
        const QList<QueuedMonitoringEvent> batch = queue->peek(
            m_options.batchSize, [this](const QueuedMonitoringEvent &event) { return kindAllowed(event.kind); });
        if (batch.isEmpty())
            break;
        const QString sender = distinctID();
        QJsonArray body;
        QSet<QString> sent;
        for (const QueuedMonitoringEvent &event : batch) {
            body.append(event.toBatchJson(sender));
            sent.insert(event.uuid);
        }
        auto sending = transport->send(body);
        const bool accepted = co_await sending;
        // The batch then stays in the queue even if it was accepted, and goes out again later
        // under the same ids.
        if (!self)
            co_return false;
        if (!accepted) {
            everythingSent = false;
            break;
        }
        queue->remove(sent);
    }
    // Must come before the signal: a caller waiting for it would otherwise find the flag still set
    // and wait on.
    m_flushing = false;
    if (!everythingSent)
        scheduleFlush();
    Q_EMIT flushed(everythingSent);
    // Also true when there was nothing to send or the client isn't configured.
    co_return everythingSent;
}
