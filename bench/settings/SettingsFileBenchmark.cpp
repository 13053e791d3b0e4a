// The settings file of a user who has shipped for a while (its notification keys, onboarding progress, analytics
// bookkeeping and tips), under 400 edits, each made as a window makes it: the main thread's time per edit (the
// change and the events the main thread then handles), with the file written on the store's own queue, beside the
// reference measured in the same run: the same edits with each write made on the main thread, as a store written
// from its event loop does. Between edits the file is flushed, outside the timed part, so that every edit is a
// whole write of its own. The file lies beside the program (on a disk, not a memory file system). Goal: no edit
// holds the main thread for more than 16 ms. `--quick` makes 20 edits only to prove it works.

#include "BenchFigures.h"
#include "foundation/ManualSerialQueue.h"
#include "foundation/SettingsUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// What a long-lived user's settings hold besides the edited key.
void fillLongLivedSettings(SettingsUserDefaults &defaults)
{
    QStringList delivered;
    for (int n = 0; n < 200; ++n)
        delivered.append(QStringLiteral("6C0F6B0E-2B52-4E55-9C2D-%1-live").arg(n, 12, 10, QLatin1Char('0')));
    defaults.setValue(QStringLiteral("deliveredReleaseNotifications"), delivered);
    defaults.setValue(QStringLiteral("releaseNotificationsEnabled"), true);
    defaults.setValue(QStringLiteral("studio_all_in_one_mode"), false);
    defaults.setValue(QStringLiteral("apple_notary_email"), QStringLiteral("lena@example.org"));
    defaults.setValue(QStringLiteral("vellport_onboarding_v1"),
        QByteArray(R"({"stage":7,"profileID":"6C0F6B0E-2B52-4E55-9C2D-3E9B2D7B0A11","isActive":false})"));
    QString attempts = QStringLiteral("[");
    for (int n = 0; n < 40; ++n) {
        attempts += QStringLiteral("{\"id\":\"attempt-%1\",\"stages\":{\"archive\":%2,\"notarize\":%3}},")
                        .arg(n)
                        .arg(n * 1.5)
                        .arg(n * 30.25);
    }
    attempts.back() = QLatin1Char(']');
    defaults.setValue(QStringLiteral("monitoring.releaseAttempts"), attempts);
    for (int n = 0; n < 30; ++n)
        defaults.setValue(QStringLiteral("featureTips/tip%1/displayCount").arg(n), n);
}

struct Edits
{
    double medianMs = 0;
    double worstMs = 0;
    bool lastValueWritten = false;
};

// `edits` changes of one key; `mainThreadWrite` runs in the timed part after each change (the reference's write),
// `flush` outside it.
Edits timeEdits(SettingsUserDefaults &defaults, int edits, const std::function<void()> &mainThreadWrite,
    const std::function<void()> &flush)
{
    std::vector<double> times;
    for (int n = 0; n < edits; ++n) {
        QElapsedTimer timer;
        timer.start();
        defaults.setValue(QStringLiteral("featureTips/exportTip/displayCount"), n);
        mainThreadWrite();
        QCoreApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        flush();
    }
    Edits result;
    result.medianMs = benchfigures::median(times);
    result.worstMs = *std::max_element(times.begin(), times.end());
    const QSettings written(defaults.fileName(), QSettings::IniFormat);
    result.lastValueWritten = written.value(QStringLiteral("featureTips/exportTip/displayCount")).toInt() == edits - 1;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    const int edits = quick ? 20 : 400;
    // Beside the program, in the build folder: on a disk, as the user's settings are.
    QTemporaryDir folder(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings-bench-XXXXXX")));
    if (!folder.isValid()) {
        std::printf("Settings file: no folder to write in\n");
        return 1;
    }

    // Ours: written on the store's own queue.
    SettingsUserDefaults ours(folder.filePath(QStringLiteral("ours/Vellport.conf")));
    fillLongLivedSettings(ours);
    ours.sync();
    const Edits offMain = timeEdits(
        ours, edits, [] {}, [&ours] { ours.sync(); });

    // The reference: the same store, each write made on the main thread.
    auto queue = std::make_shared<ManualSerialQueue>();
    SettingsUserDefaults reference(folder.filePath(QStringLiteral("reference/Vellport.conf")), queue);
    fillLongLivedSettings(reference);
    reference.sync();
    const Edits onMain = timeEdits(
        reference, edits, [&queue] { queue->runAll(); }, [] {});

    std::printf("Settings file of a long-lived user (%.1f KB), %d edits\n",
        double(QFileInfo(ours.fileName()).size()) / 1024, edits);
    benchfigures::printRatio(
        "edit: main-thread time, median", offMain.medianMs, onMain.medianMs, "ms", "written on the main thread");
    benchfigures::printRatio(
        "edit: main-thread time, worst", offMain.worstMs, onMain.worstMs, "ms", "written on the main thread");
    const bool stallMet = offMain.worstMs <= 16;
    std::printf("  %-44s %10.2f ms   (goal <= 16 ms: %s)\n", "edit: longest main-thread stall", offMain.worstMs,
        stallMet ? "met" : "MISSED");
    if (!offMain.lastValueWritten || !onMain.lastValueWritten) {
        std::printf("  !! the file does not hold the last edit\n");
        return 1;
    }
    return quick || stallMet ? 0 : 1;
}
