#pragma once

// The release log as a plain UTF-8 file: every line of a run, in the order it was logged, one line feed after
// each. The file is private to the user (mode 0600, in a folder of its own with mode 0700), since the log holds
// remote addresses. Every file operation runs on the serial queue "com.vellport.log-archive", in submission
// order; lines that arrive while a write is waiting join it, so a burst of tool output costs one write, not one
// per line. The file and its folder are deleted with the archive, by the archive's last write; the folder of a
// copy that was killed is deleted by the next archive made in the same temporary folder (ClaimedTemporaryFolder).

#include "foundation/SerialQueue.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class PipelineLogArchive
{
public:
    // `temporaryDirectory` empty: the user's temporary folder. `queue` null: a queue of its own. Touches no file
    // of its own; queues the removal of the log folders killed copies left in the temporary folder.
    explicit PipelineLogArchive(QString temporaryDirectory = {}, std::shared_ptr<SerialQueue> queue = nullptr);
    ~PipelineLogArchive();
    PipelineLogArchive(const PipelineLogArchive &) = delete;
    PipelineLogArchive &operator=(const PipelineLogArchive &) = delete;

    // "<folder>/vellport-logs-<UUID>.txt", chosen at first; chosen anew, with its folder, when something else took
    // the folder's name in the temporary folder before the log could make or take it (another user may have: the
    // folder is shared), so the log is never written into anyone else's folder nor lost. Any thread.
    QString url() const;
    // The private folder that holds the file. Any thread.
    QString folder() const;

    // Queues the text and a line feed at the end of the file; returns at once. A line that cannot be written
    // is missing from the file only.
    void append(const QString &text);
    // Queues the truncation of the file to nothing.
    void reset();
    // Queues the removal of the file and its folder as the last write: nothing is written after it. For an end of
    // the program that may skip the archive's own; the destructor does it too. Any thread.
    void close();
    // The whole file, read after every request queued before; empty when it is missing or not UTF-8.
    QCoro::Task<QString> contents() const;
    // Returns once every request queued so far has run.
    void waitForPendingWrites() const;

    static const QString &queueLabel();
    // "Vellport-Logs-": the name of each archive's folder begins with it.
    static const QString &folderPrefix();

private:
    struct Pending;
    // Queues a write of what is pending unless one is waiting already.
    void scheduleWrite();

    std::shared_ptr<SerialQueue> m_queue;
    std::shared_ptr<Pending> m_pending;
};
