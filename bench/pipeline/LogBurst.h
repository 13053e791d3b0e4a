// What the pipeline's log benchmarks share: the tool line they post, the process's resident memory, a heartbeat
// that notices whatever holds the main thread, and the burst itself from four writer threads.
#pragma once

#include "pipeline/PipelineLogInbox.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <vector>

namespace logburst {

// A line as a compiler or a git push prints it.
inline QString toolLine(int thread, int index)
{
    return QStringLiteral("CompileSwift normal arm64 /Users/dev/Orbit/Sources/Feature%1/View%2.swift (in target "
                          "'Orbit' from project 'Orbit')")
        .arg(thread)
        .arg(index);
}

inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The processor time the calling thread has used, in milliseconds.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A 1 ms timer on the main thread; a late beat is a stall. Of each late beat it also keeps the processor time
// the main thread used meanwhile: a stall with little of it was the thread waiting for a core (the machine's
// load, the writers themselves), one with much of it was work on the main thread.
class StallHeartbeat
{
public:
    StallHeartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double cpu = threadCpuMs();
            m_longestMs = std::max(m_longestMs, double(m_since.nsecsElapsed()) / 1e6 - 1.0);
            m_longestWorkMs = std::max(m_longestWorkMs, cpu - m_cpuSince);
            m_since.restart();
            m_cpuSince = cpu;
        });
    }

    void start()
    {
        m_since.start();
        m_cpuSince = threadCpuMs();
        m_timer.start();
    }

    double longestMs() const { return m_longestMs; }
    // The most processor time the main thread spent between two beats.
    double longestWorkMs() const { return m_longestWorkMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_cpuSince = 0;
    double m_longestMs = 0;
    double m_longestWorkMs = 0;
};

constexpr int writerThreads = 4;

// Posts `lines` tool lines into the inbox from four threads while the main thread's event loop runs, and keeps it
// running `tailMs` after the last line so the rest is drained. `spreadMs` above zero spreads each writer's lines
// evenly over that time. Returns how long the posting took, in milliseconds.
inline double postBurst(const std::shared_ptr<PipelineLogInbox> &inbox, int lines, int spreadMs, int tailMs)
{
    std::atomic<int> finished {0};
    std::vector<QThread *> writers;
    for (int t = 0; t < writerThreads; ++t) {
        writers.push_back(QThread::create([inbox, t, lines, spreadMs, &finished] {
            const auto post = inbox->callback();
            const int count = lines / writerThreads;
            QElapsedTimer since;
            since.start();
            for (int i = 0; i < count; ++i) {
                post(toolLine(t, i));
                // A tool's output over time: every 100 lines wait for their share of the spread.
                if (spreadMs > 0 && i % 100 == 99) {
                    const qint64 due = qint64(spreadMs) * (i + 1) / count;
                    if (due > since.elapsed())
                        QThread::msleep(static_cast<unsigned long>(due - since.elapsed()));
                }
            }
            ++finished;
        }));
    }

    double burstMs = 0;
    QElapsedTimer clock;
    QEventLoop loop;
    QTimer done;
    done.setInterval(5);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (finished.load() == writerThreads && burstMs == 0)
            burstMs = double(clock.nsecsElapsed()) / 1e6;
        if (burstMs > 0 && double(clock.nsecsElapsed()) / 1e6 > burstMs + tailMs)
            loop.quit();
    });
    clock.start();
    done.start();
    for (QThread *writer : writers)
        writer->start();
    loop.exec();
    for (QThread *writer : writers) {
        writer->wait();
        delete writer;
    }
    return burstMs;
}

} // namespace logburst
