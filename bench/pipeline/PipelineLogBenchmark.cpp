// A burst of tool output reaching the release log: 100,000 lines posted from four worker threads at once, while
// the main thread drains the inbox every 0.1 seconds as a running release does. Reports the longest main-thread
// flush (the drain and the publication of the visible log) and the longest stall of a 1 ms heartbeat on the main
// thread, the memory the visible log and the inbox hold, and how long the log file took to receive every line.
// Reference, in the same run: the same lines published one by one into an unbounded visible list, as a log
// without inbox, caps or batches would. `--quick` posts 2,000 lines only to prove it works.

#include "LogBurst.h"
#include "pipeline/PipelineManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

qint64 bytesHeld(const QList<ReleaseLogEntry> &entries)
{
    qint64 bytes = entries.capacity() * qint64(sizeof(ReleaseLogEntry));
    for (const ReleaseLogEntry &entry : entries)
        bytes += entry.text.capacity() * qint64(sizeof(QChar));
    return bytes;
}

struct Figures
{
    double longestFlushMs = 0;
    double longestStallMs = 0;
    int flushes = 0;
    qsizetype visibleLines = 0;
    qint64 visibleBytes = 0;
    double burstMs = 0;
    double fileMs = 0;
    qint64 rssGrowthKiB = 0;
};

Figures runBurst(int lines)
{
    QTemporaryDir folder;
    PipelineEnvironment environment;
    environment.temporaryDirectory = folder.path();
    PipelineManager manager(nullptr, environment);
    const std::shared_ptr<PipelineLogInbox> inbox = manager.logInbox();
    const qint64 rssBefore = logburst::residentKiB();

    Figures figures;
    // The streaming tick of a run: drain and publish every 0.1 seconds; timed call by call.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        QElapsedTimer flush;
        flush.start();
        manager.stopLogStreaming();
        figures.longestFlushMs = std::max(figures.longestFlushMs, double(flush.nsecsElapsed()) / 1e6);
        ++figures.flushes;
    });
    logburst::StallHeartbeat heartbeat;
    tick.start();
    heartbeat.start();
    // One more tick after the writers are done takes the rest.
    figures.burstMs = logburst::postBurst(inbox, lines, 0, 150);
    figures.longestStallMs = heartbeat.longestMs();

    figures.visibleLines = manager.logs().size();
    figures.visibleBytes = bytesHeld(manager.logs());
    figures.rssGrowthKiB = logburst::residentKiB() - rssBefore;
    QElapsedTimer file;
    file.start();
    // The read may already be done when it is awaited: waitFor copes, an event loop started after it would not.
    auto reading = manager.logText();
    const QString text = QCoro::waitFor(reading);
    figures.fileMs = figures.burstMs + double(file.nsecsElapsed()) / 1e6;
    if (text.count(QLatin1Char('\n')) != lines)
        std::printf("  !! the log file holds %lld lines, not %d\n", qlonglong(text.count(QLatin1Char('\n'))), lines);
    return figures;
}

// The reference: every line published at once into one unbounded list, each with its own change.
double unbatchedMs(int lines, qint64 *bytes)
{
    QList<ReleaseLogEntry> visible;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < lines; ++i) {
        QList<ReleaseLogEntry> published = visible;
        published.append(ReleaseLogEntry::make(0, logburst::toolLine(i % 4, i / 4), false));
        visible = std::move(published);
    }
    *bytes = bytesHeld(visible);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    const int lines = quick ? 2000 : 100000;

    const Figures figures = runBurst(lines);
    qint64 referenceBytes = 0;
    const double reference = unbatchedMs(quick ? 2000 : 20000, &referenceBytes);

    std::printf("Pipeline log: %d lines from 4 threads in one burst (posted in %.1f ms)\n", lines, figures.burstMs);
    std::printf("  longest main-thread flush:   %8.3f ms over %d flushes (goal: at most 16 ms)\n",
        figures.longestFlushMs, figures.flushes);
    std::printf("  longest main-thread stall:   %8.3f ms (1 ms heartbeat)\n", figures.longestStallMs);
    std::printf("  visible log:                 %8lld lines, %.1f KiB held; inbox capped at %lld lines\n",
        qlonglong(figures.visibleLines), double(figures.visibleBytes) / 1024.0, qlonglong(PipelineLogInbox::capacity));
    std::printf("  resident memory growth:      %8lld KiB\n", qlonglong(figures.rssGrowthKiB));
    std::printf("  log file complete after:     %8.1f ms\n", figures.fileMs);
    std::printf("  (reference, %d lines published one by one into an unbounded list: %.1f ms on the main thread, "
                "%.1f KiB held)\n",
        quick ? 2000 : 20000, reference, double(referenceBytes) / 1024.0);
    return figures.longestFlushMs <= 16.0 || quick ? 0 : 1;
}
