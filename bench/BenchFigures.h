// What the benchmark programs share: medians of repeated rounds, the process's resident memory and its peak, and
// the line that prints our figure beside the reference measured in the same run, with their ratio.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchfigures {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median wall time of `rounds` runs of `work`, in milliseconds.
template<typename Work> double medianMs(int rounds, Work work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

inline qint64 residentKiB()
{
    return statusKiB("VmRSS");
}

// The peak since the last resetPeak(), or since the process began.
inline qint64 peakResidentKiB()
{
    return statusKiB("VmHWM");
}

// Starts a new peak at the present resident size (Linux: writing 5 to clear_refs).
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// "  <what>: <ours> <unit>   reference (<name>): <reference> <unit>   ratio <r> (goal <= <goal>: met)".
// A goal of 0 prints no verdict. Returns whether the goal is met.
inline bool printRatio(
    const char *what, double ours, double reference, const char *unit, const char *referenceName, double goal = 0)
{
    const double ratio = reference > 0 ? ours / reference : 0;
    std::printf("  %-44s %10.2f %-3s  reference (%s): %.2f %s   ratio %.2f", what, ours, unit, referenceName,
        reference, unit, ratio);
    const bool met = goal <= 0 || ratio <= goal;
    if (goal > 0)
        std::printf("  (goal <= %.2f: %s)", goal, met ? "met" : "MISSED");
    std::printf("\n");
    return met;
}

} // namespace benchfigures
