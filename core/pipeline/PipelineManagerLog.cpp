// The release log of PipelineManager: lines of the run, tool output through the inbox, the batched visible
// list and the log file.

#include "PipelineManager.h"
#include "foundation/VellportError.h"

#include <QPointer>

// Creates the inbox on first use and returns that same one afterwards, so the callback handed to
// the engines and the drains here share one queue.
const std::shared_ptr<PipelineLogInbox> &PipelineManager::logInbox()
{
    if (!m_logInbox)
        m_logInbox = std::make_shared<PipelineLogInbox>(m_logArchive, m_environment.clock);
    return m_logInbox;
}

void PipelineManager::appendLog(const QString &text, bool isError)
{
    // Lines engines wrote before this one come first, as they do in the file.
    if (m_logInbox)
        m_pendingLogs.append(m_logInbox->drain());
    m_logArchive->append(text);
    m_pendingLogs.append(ReleaseLogEntry::make(m_environment.clock->now(), text, isError));
    // A flush forced here leaves the waiting task running; when it fires with nothing pending, it
    // publishes nothing and just resets itself.
    if (m_pendingLogs.size() >= flushThreshold)
        flushPendingLogs();
    // A burst is published one interval after its first line, in one change.
    if (!m_logFlushTask) {
        // While this holds a task, further lines start no second timer. flushAfterInterval resets
        // it once it has flushed.
        m_logFlushTask.emplace();
        auto flushing = flushAfterInterval(m_logFlushTask->token());
        Q_UNUSED(flushing) // runs on by itself
    }
}

QCoro::Task<void> PipelineManager::flushAfterInterval(CancellationToken cancel)
{
    // The manager may be destroyed during the wait, so the coroutine checks this pointer before
    // using it and holds its own reference to the clock.
    const QPointer<PipelineManager> self(this);
    const std::shared_ptr<Clock> clock = m_environment.clock;
    try {
        auto waiting = clock->sleep(logInterval, cancel);
        co_await waiting;
    } catch (const CancellationError &) {
        co_return;
    }
    // After clearLogs, m_logFlushTask may already belong to a newer burst; a cancelled wait that
    // went on would reset that one.
    if (!self || cancel.isCancelled())
        co_return;
    self->flushPendingLogs();
    self->m_logFlushTask.reset();
}

void PipelineManager::flushPendingLogs()
{
    if (m_pendingLogs.isEmpty())
        return;
    QList<ReleaseLogEntry> logs = m_logs;
    // With a maximum of 5, 4 shown and 3 pending, overflow is 2: the two oldest shown go and all 3
    // pending are added. With 6 pending it is 5, at least the 4 shown, so only the newest 5
    // pending remain.
    const qsizetype overflow = logs.size() + m_pendingLogs.size() - maximumLogEntries;
    if (overflow >= logs.size()) {
        logs = m_pendingLogs.mid(m_pendingLogs.size() - maximumLogEntries);
    } else {
        if (overflow > 0)
            logs.remove(0, overflow);
        logs.append(m_pendingLogs);
    }
    setLogs(std::move(logs));
    m_pendingLogs.clear();
}

void PipelineManager::startLogStreaming()
{
    // Cancelled first, so a second start doesn't leave two loops draining one inbox.
    if (m_streamLogTask)
        m_streamLogTask->cancel();
    m_streamLogTask.emplace();
    auto streaming = streamLogs(m_streamLogTask->token());
    Q_UNUSED(streaming) // runs on by itself
}

QCoro::Task<void> PipelineManager::streamLogs(CancellationToken cancel)
{
    const QPointer<PipelineManager> self(this);
    const std::shared_ptr<Clock> clock = m_environment.clock;
    const std::shared_ptr<PipelineLogInbox> inbox = logInbox();
    for (;;) {
        if (cancel.isCancelled() || !self)
            co_return;
        self->m_pendingLogs.append(inbox->drain());
        self->flushPendingLogs();
        try {
            auto waiting = clock->sleep(logInterval, cancel);
            co_await waiting;
        } catch (const CancellationError &) {
            co_return;
        }
    }
}

void PipelineManager::stopLogStreaming()
{
    if (m_streamLogTask) {
        m_streamLogTask->cancel();
        m_streamLogTask.reset();
    }
    // Takes what arrived since the loop's last pass, which no later pass would pick up.
    m_pendingLogs.append(logInbox()->drain());
    flushPendingLogs();
}

void PipelineManager::clearLogs()
{
    // The drained lines are dropped on purpose, or output from before the clear would show up
    // after it.
    logInbox()->drain();
    if (m_logFlushTask) {
        m_logFlushTask->cancel();
        m_logFlushTask.reset();
    }
    m_pendingLogs.clear();
    setLogs({});
    m_logArchive->reset();
}

QCoro::Task<QString> PipelineManager::logText() const
{
    // Keeps the archive alive while the read is suspended, even if the manager goes.
    const std::shared_ptr<PipelineLogArchive> archive = m_logArchive;
    auto reading = archive->contents();
    co_return co_await reading;
}
