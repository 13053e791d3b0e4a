// The profile file of a long-lived user (1,000 apps of 50 releases each; `--apps N` for another count): the
// store's load (reading, decoding and repairing every profile, as at start-up) beside the reference measured in the
// same run, a bare parse of the same file (reading it and QJsonDocument::fromJson); and a save (encoding and the
// atomic write of the writer's queue) beside a bare serialise-and-write of the same document (QJsonDocument::toJson
// of the profiles already converted, and the same atomic write). Each figure is the median of five runs, each run
// in a fresh process so that its peak resident memory is its own; the peak is the growth over the process's size
// before the operation. Also the main thread's share of a save: handing the list over and the next change of it.
// `--quick` uses 20 apps only to prove it works.

#include "BenchFigures.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfilePersistence.h"
#include "profiles/ProfileStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString releaseNotes(int app, int release)
{
    QString notes = QStringLiteral("## What's new in %1.%2\n\n").arg(app).arg(release);
    const QStringList lines {
        QStringLiteral("- Faster sync of large libraries over slow connections, with fewer retries."),
        QStringLiteral("- A new export sheet that remembers the last folder and format you chose."),
        QStringLiteral("- Fixes a crash when a document held only an image and was opened from the Dock."),
        QStringLiteral("- The toolbar keeps its layout when the window is resized to its smallest size."),
        QStringLiteral("- Improved accessibility labels for the sidebar and the inspector's controls."),
        QStringLiteral("- Updated translations: French, German, Japanese, Brazilian Portuguese, Korean."),
    };
    for (int i = 0; i < 24; ++i)
        notes += lines.at((app + release + i) % lines.size()) + QLatin1Char('\n');
    return notes;
}

QList<ProjectProfile> longLivedProfiles(int apps, int releasesPerApp)
{
    QList<ProjectProfile> profiles;
    profiles.reserve(apps);
    for (int app = 0; app < apps; ++app) {
        const QString name = QStringLiteral("App %1").arg(app);
        ProjectProfile profile = ProjectProfile::forNewApp(name, QStringLiteral("com.example.app%1").arg(app));
        profile.sourceProjectPath = QStringLiteral("/Users/dev/Projects/App%1/App%1.xcodeproj").arg(app);
        profile.selectedScheme = name;
        profile.hasCompletedInitialSetup = true;
        profile.sparkle.appcastPath = QStringLiteral("/Users/dev/Sites/app%1/appcast.xml").arg(app);
        QList<ReleaseManifest> releases;
        for (int release = releasesPerApp; release >= 1; --release) {
            ReleaseManifest manifest;
            manifest.appName = name;
            manifest.version = QStringLiteral("%1.%2.%3").arg(release / 100).arg(release / 10 % 10).arg(release % 10);
            manifest.buildNumber = QString::number(release);
            manifest.releaseDate = 600000000.0 + app * 1000.0 + release * 86400.5;
            manifest.dmgURL = QUrl(QStringLiteral("https://app%1.example.com/downloads/App%1-%2.dmg").arg(app).arg(release));
            manifest.dmgFileSize = 40000000 + release;
            manifest.sha256Checksum = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a%1").arg(release % 100, 2, 10, QLatin1Char('0'));
            manifest.sparkleSignature = QStringLiteral("pY3mZ0nQ+Wb8c2lq8sKx4m2Rr0yq3X8tQm9kq1f2ZxR0x7oPz1gY5u0aP8d3vW2cN4kL9sT6bJ1hF0eD3aCw==");
            manifest.releaseNotes = releaseNotes(app, release);
            manifest.notesURL = QUrl(QStringLiteral("https://app%1.example.com/downloads/App%1.md").arg(app));
            WebsitePublication publication;
            publication.state = release % 7 ? WebsitePublicationState::live : WebsitePublicationState::needsAttention;
            publication.feedURL = QUrl(QStringLiteral("https://app%1.example.com/appcast.xml").arg(app));
            publication.downloadURL = *manifest.dmgURL;
            publication.expectedSignature = *manifest.sparkleSignature;
            publication.expectedSize = manifest.dmgFileSize;
            publication.pushedAt = manifest.releaseDate + 60;
            publication.lastCheckedAt = manifest.releaseDate + 120;
            manifest.websitePublication = publication;
            manifest.wasNotarized = true;
            releases.append(manifest);
        }
        profile.setReleases(releases);
        profiles.append(profile);
    }
    return profiles;
}

QString profileFileOf(const QString &home)
{
    return QDir(home).filePath(QStringLiteral(".vellport/profiles.json"));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One operation in this process, timed, with the growth of the resident peak over the size before it.
struct Run
{
    double ms = 0;
    double peakKiB = 0;
    double extra = 0; // an operation's own figure (the main thread's share of a save)
};

template<typename Work> Run measured(Work work)
{
    benchfigures::resetPeak();
    const qint64 before = benchfigures::residentKiB();
    QElapsedTimer timer;
    timer.start();
    Run run;
    run.extra = work();
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.peakKiB = double(benchfigures::peakResidentKiB() - before);
    return run;
}

// The child's side: runs `operation` on the home folder's profile file and prints "ms peakKiB extra".
int child(const QString &operation, const QString &home)
{
    const QString path = profileFileOf(home);
    Run run;
    if (operation == QLatin1String("parse")) {
        run = measured([&] {
            const QJsonDocument document = QJsonDocument::fromJson(readAll(path));
            return double(document.array().size());
        });
    } else if (operation == QLatin1String("load")) {
        run = measured([&] {
            ProfileStoreEnvironment environment;
            environment.homeDirectory = home;
            ProfileStore store(nullptr, environment);
            return double(store.profiles().size());
        });
    } else if (operation == QLatin1String("serialise")) {
        QJsonArray array;
        for (const ProjectProfile &profile : decodeProfileFile(readAll(path)))
            array.append(profile.toJson());
        const QString target = path + QStringLiteral(".reference");
        run = measured([&] {
            const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
            return ProfilePersistence::writeAtomically(target, bytes) ? 0.0 : -1.0;
        });
    } else if (operation == QLatin1String("save")) {
        const QList<ProjectProfile> profiles = decodeProfileFile(readAll(path));
        run = measured([&] {
            ProfilePersistence writer(path + QStringLiteral(".saved"));
            writer.schedule(profiles);
            writer.flushSynchronously();
            return 0.0;
        });
    } else if (operation == QLatin1String("handover")) {
        // The main thread's share of a save: the store hands the list to the writer, and the next change of the
        // list (here the selected app's scheme) copies what it shares with the list being written.
        ProfileStoreEnvironment environment;
        environment.homeDirectory = home;
        ProfileStore store(nullptr, environment);
        std::vector<double> shares;
        for (int round = 0; round < 5; ++round) {
            ProjectProfile changed = *store.selectedProfile();
            changed.selectedScheme = QStringLiteral("Scheme %1").arg(round);
            QElapsedTimer timer;
            timer.start();
            store.setSelectedProfile(changed);
            shares.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        run.extra = benchfigures::median(shares);
    } else {
        return 2;
    }
    std::printf("%.3f %.0f %.3f\n", run.ms, run.peakKiB, run.extra);
    return 0;
}

// The parent's side: one operation in a fresh process.
Run runChild(const QString &operation, const QString &home)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), operation, home});
    process.waitForFinished(-1);
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (process.exitCode() != 0 || fields.size() != 3) {
        std::printf("!! %s failed: %s\n", qPrintable(operation), process.readAllStandardError().constData());
        std::exit(1);
    }
    return {fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--child"))
        return child(arguments.at(2), arguments.at(3));

    const bool quick = arguments.contains(QStringLiteral("--quick"));
    int apps = quick ? 20 : 1000;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--apps")); at >= 0 && at + 1 < arguments.size())
        apps = arguments.at(at + 1).toInt();
    const int rounds = quick ? 1 : 5;

    QTemporaryDir home;
    QDir().mkpath(QDir(home.path()).filePath(QStringLiteral(".vellport")));
    const QString path = profileFileOf(home.path());
    {
        const QByteArray bytes = encodeProfileFile(longLivedProfiles(apps, 50));
        if (!ProfilePersistence::writeAtomically(path, bytes)) {
            std::printf("!! could not write %s\n", qPrintable(path));
            return 1;
        }
    }

    // Round by round, each operation once, so that the machine's load falls on all of them alike.
    const QStringList operations {QStringLiteral("parse"), QStringLiteral("load"), QStringLiteral("serialise"),
        QStringLiteral("save"), QStringLiteral("handover")};
    QHash<QString, std::vector<Run>> runs;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &operation : operations)
            runs[operation].push_back(runChild(operation, home.path()));
    }
    const auto median = [&](const QString &operation) {
        std::vector<double> times, peaks, extras;
        for (const Run &run : runs.value(operation)) {
            times.push_back(run.ms);
            peaks.push_back(run.peakKiB);
            extras.push_back(run.extra);
        }
        return Run {benchfigures::median(times), benchfigures::median(peaks), benchfigures::median(extras)};
    };
    const Run parse = median(QStringLiteral("parse"));
    const Run load = median(QStringLiteral("load"));
    const Run serialise = median(QStringLiteral("serialise"));
    const Run save = median(QStringLiteral("save"));
    const Run handover = median(QStringLiteral("handover"));

    std::printf("Profile file of %d apps with 50 releases each (%.1f MB; medians of %d fresh processes)\n", apps,
        double(QFileInfo(path).size()) / 1e6, rounds);
    bool met = true;
    met &= benchfigures::printRatio("load (read, decode, repair)", load.ms, parse.ms, "ms", "bare parse", 1.5);
    met &= benchfigures::printRatio(
        "load: peak memory growth", load.peakKiB / 1024, parse.peakKiB / 1024, "MiB", "bare parse", 1.3);
    met &= benchfigures::printRatio(
        "save (encode, atomic write)", save.ms, serialise.ms, "ms", "bare serialise-and-write", 1.5);
    benchfigures::printRatio("save: peak memory growth", save.peakKiB / 1024, serialise.peakKiB / 1024, "MiB",
        "bare serialise-and-write");
    const bool stallMet = handover.extra <= 16;
    std::printf("  %-44s %10.2f ms   (goal <= 16 ms: %s)\n", "save: main-thread share (hand-over, next change)",
        handover.extra, stallMet ? "met" : "MISSED");
    std::printf("  goals: %s\n", met && stallMet ? "met" : "not all met");
    return 0;
}
