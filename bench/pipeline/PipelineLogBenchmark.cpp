// A burst of tool output reaching the release log: 100,000 lines posted from four worker threads at once, while
// the main thread drains the inbox every 0.1 seconds as a running release does. Reports the longest main-thread
// flush (the drain and the publication of the visible log) and the longest stall of a 1 ms heartbeat on the main
// thread, the memory the visible log and the inbox hold, and how long the log file took to receive every line.
// Reference, in the same run: the same lines published one by one into an unbounded visible list, as a log
// without inbox, caps or batches would. `--quick` posts 2,000 lines only to prove it works.

#include "pipeline/PipelineManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// A line as a compiler or a git push prints it.
QString toolLine(int thread, int index)
{
    return QStringLiteral("CompileSwift normal arm64 /Users/dev/Orbit/Sources/Feature%1/View%2.swift (in target "
                          "'Orbit' from project 'Orbit')")
        .arg(thread)
        .arg(index);
}

qint64 residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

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
    const qint64 rssBefore = residentKiB("VmRSS:");

    Figures figures;
    QElapsedTimer clock;
    clock.start();
    constexpr int threads = 4;
    std::atomic<int> finished {0};
    std::vector<QThread *> writers;
    for (int t = 0; t < threads; ++t) {
        writers.push_back(QThread::create([inbox, t, lines, &finished] {
            const auto log = inbox->callback();
            for (int i = 0; i < lines / threads; ++i)
                log(toolLine(t, i));
            ++finished;
        }));
    }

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
    // A heartbeat that notices whatever holds the main thread.
    QElapsedTimer sinceBeat;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        figures.longestStallMs = std::max(figures.longestStallMs, double(sinceBeat.nsecsElapsed()) / 1e6 - 1.0);
        sinceBeat.restart();
    });

    QEventLoop loop;
    QTimer done;
    done.setInterval(5);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (finished.load() == threads && figures.burstMs == 0)
            figures.burstMs = double(clock.nsecsElapsed()) / 1e6;
        // One more tick after the writers are done takes the rest.
        if (figures.burstMs > 0 && double(clock.nsecsElapsed()) / 1e6 > figures.burstMs + 150)
            loop.quit();
    });
    tick.start();
    sinceBeat.start();
    heartbeat.start();
    done.start();
    for (QThread *writer : writers)
        writer->start();
    loop.exec();
    for (QThread *writer : writers) {
        writer->wait();
        delete writer;
    }

    figures.visibleLines = manager.logs().size();
    figures.visibleBytes = bytesHeld(manager.logs());
    figures.rssGrowthKiB = residentKiB("VmRSS:") - rssBefore;
    QElapsedTimer file;
    file.start();
    const QString text = [&] {
        QEventLoop wait;
        QString contents;
        auto reading = [&]() -> QCoro::Task<void> {
            contents = co_await manager.logText();
            wait.quit();
        };
        auto task = reading();
        wait.exec();
        return contents;
    }();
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
        published.append(ReleaseLogEntry::make(0, toolLine(i % 4, i / 4), false));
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
