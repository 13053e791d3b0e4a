// Stands for the program in the crash test: starts the consent model over a test home folder (its defaults file,
// its monitoring folder, the test's loopback service), then crashes the way it is told.
// Usage: monitoring_crashing_child segv|terminate|overflow HOME SERVICE_URL

#include "MonitoringSettingsViewModel.h"
#include "analytics/CrashReporter.h"
#include "foundation/SettingsUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

// Deep enough to run off any thread stack; the frame is kept alive through the volatile buffer.
int recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    if (depth == std::numeric_limits<int>::max())
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: monitoring_crashing_child segv|terminate|overflow HOME SERVICE_URL\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString home = QString::fromLocal8Bit(argv[2]);

    MonitoringSettingsViewModel::Environment environment;
    environment.defaults = std::make_shared<SettingsUserDefaults>(QDir(home).filePath(QStringLiteral("defaults.ini")));
    environment.homeDirectory = home;
    environment.monitoringFolder = QDir(home).filePath(QStringLiteral("Application Support/Monitoring"));
    environment.configuration
        = {QStringLiteral("phc_test_token"), QUrl(QString::fromLocal8Bit(argv[3])), QStringLiteral("9.8.7 (654)")};
    environment.installCrashHandlers = &CrashReporter::install;
    MonitoringSettingsViewModel model(environment);
    model.start();
    if (!CrashReporter::isInstalled()) {
        std::fprintf(stderr, "the crash handlers were not installed\n");
        return 3;
    }

    if (mode == QLatin1String("segv")) {
        volatile std::uintptr_t address = 0;
        *reinterpret_cast<volatile int *>(address) = 42;
    } else if (mode == QLatin1String("terminate")) {
        throw std::runtime_error("Could not read " + home.toStdString() + "/Projects/App/Info.plist");
    } else if (mode == QLatin1String("overflow")) {
        return recurse(0);
    }
    return 0;
}
