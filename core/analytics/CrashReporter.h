#pragma once

// Crash handlers: on a fatal signal or std::terminate, a report is written into a file this process opened at
// install time (only async-signal-safe calls run at that point), then the process ends as it would have. Each
// process has its own report file, locked while it lives; the next start collects the files whose process is
// gone and hands their reports on.

#include "analytics/CrashReport.h"

#include <QList>
#include <QString>

class CrashReporter
{
public:
    // Opens this process's report file in the folder (owner-only) and installs the handlers. Later calls do
    // nothing and report whether the first one succeeded.
    static bool install(const QString &folder, const QString &appVersion);
    static bool isInstalled();

    // Reads and removes the report files of processes that have ended; files of running processes are left
    // alone, and files that hold no report (a clean exit) are removed.
    static QList<CrashReport> collectPendingReports(const QString &folder);

    static QString fileNamePrefix() { return QStringLiteral("crash-"); }
    static QString fileNameSuffix() { return QStringLiteral(".report"); }
};
