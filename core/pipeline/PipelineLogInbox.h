#pragma once

// Where tool output reaches the release log from any thread: each line goes to the log file at once and
// waits, under a lock, for the main thread's next drain. Only the newest 500 unread lines wait; the file keeps
// them all.

#include "PipelineLogArchive.h"
#include "ReleaseLogEntry.h"
#include "foundation/Clock.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

class PipelineLogInbox : public std::enable_shared_from_this<PipelineLogInbox>
{
public:
    PipelineLogInbox(std::shared_ptr<PipelineLogArchive> archive, std::shared_ptr<Clock> clock);

    // Any thread. The line is never an error line.
    void append(const QString &text);
    // Any thread. Every kept line, oldest first; the inbox is empty afterwards.
    QList<ReleaseLogEntry> drain();

    // A log callback for an engine, safe on any thread and after the pipeline is gone; each line is posted
    // after `prefix`.
    std::function<void(const QString &)> callback(QString prefix = {});

    static constexpr qsizetype capacity = 500;

private:
    std::shared_ptr<PipelineLogArchive> m_archive;
    std::shared_ptr<Clock> m_clock;
    QMutex m_lock;
    QList<ReleaseLogEntry> m_pending;
};
