// The program's start: from starting the real program (offscreen, with a fresh home folder) to its first drawn
// frame, and its resident memory one second later, with one app in the profile file and with a thousand (fifty
// releases each); beside the reference measured the same way in the same run, a bare Quick Controls window started
// as a program of its own. The frame is seen in the scene graph's own timing log, which both programs print when
// asked, so neither needs any code for this. Medians of five starts. `--quick` starts each once. `--homes DIR`
// only writes the two home folders into DIR ("one" and "thousand"), to profile a start of either by hand.

#include "BenchFigures.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfilePersistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

QList<ProjectProfile> apps(int count, int releasesPerApp)
{
    QList<ProjectProfile> profiles;
    for (int app = 0; app < count; ++app) {
        const QString name = QStringLiteral("App %1").arg(app);
        ProjectProfile profile = ProjectProfile::forNewApp(name, QStringLiteral("com.example.app%1").arg(app));
        profile.hasCompletedInitialSetup = true;
        QList<ReleaseManifest> releases;
        for (int release = releasesPerApp; release >= 1; --release) {
            ReleaseManifest manifest;
            manifest.appName = name;
            manifest.version = QStringLiteral("1.%1").arg(release);
            manifest.buildNumber = QString::number(release);
            manifest.releaseDate = 600000000.0 + release * 86400.0;
            manifest.dmgFileSize = 40000000 + release;
            manifest.releaseNotes = QStringLiteral("## What's new\n- Faster sync of large libraries.\n- Fixes a crash "
                                                   "when a document held only an image.\n- Updated translations.\n");
            manifest.dmgURL = QUrl(QStringLiteral("https://example.com/downloads/App%1-%2.dmg").arg(app).arg(release));
            releases.append(manifest);
        }
        profile.setReleases(releases);
        profiles.append(profile);
    }
    return profiles;
}

struct Start
{
    double firstFrameMs = 0;
    double residentMiB = 0;
};

qint64 residentKiBOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts the program, waits for its first frame in the scene graph's log, samples its memory a second later
// and ends it.
Start startOnce(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    QProcessEnvironment withLog = environment;
    withLog.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    withLog.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop.debug=true"));
    process.setProcessEnvironment(withLog);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    Start start;
    QByteArray log;
    while (start.firstFrameMs == 0 && clock.elapsed() < 60000) {
        if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
            break;
        log += process.readAllStandardError();
        if (log.contains("Frame rendered"))
            start.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
    }
    if (start.firstFrameMs == 0) {
        std::printf("!! %s drew no frame: %s\n", qPrintable(program), log.right(2000).constData());
        std::exit(1);
    }
    QThread::msleep(1000);
    start.residentMiB = double(residentKiBOf(process.processId())) / 1024;
    process.kill();
    process.waitForFinished();
    return start;
}

// A fresh home folder holding the profile file, and the environment that points the program at it.
QProcessEnvironment homeWith(const QString &home, const QList<ProjectProfile> &profiles)
{
    QDir(home).mkpath(QStringLiteral(".vellport"));
    ProfilePersistence::writeAtomically(
        QDir(home).filePath(QStringLiteral(".vellport/profiles.json")), encodeProfileFile(profiles));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.insert(QString::fromLatin1(variable), home);
    // A runtime folder of its own, private as a user's is, for the program's one-copy lock: every start here is the
    // only copy, whatever else runs on the machine.
    const QString runtime = QDir(home).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Without Xcode the program's tools are the stand-ins, as the run script arranges.
    const QString tools = QStringLiteral(VELLPORT_MACOS_TOOLS_DIR);
    environment.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("VELLPORT_TOOL_SEARCH_PATH"),
        tools + QStringLiteral(":/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    return environment;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    const int rounds = quick ? 1 : 5;

    const qsizetype homesAt = application.arguments().indexOf(QStringLiteral("--homes"));
    const QString homes = homesAt > 0 ? application.arguments().value(homesAt + 1) : QString();
    QTemporaryDir temporary;
    const QString root = homes.isEmpty() ? temporary.path() : homes;
    const QString oneHome = QDir(root).filePath(QStringLiteral("one"));
    const QString manyHome = QDir(root).filePath(QStringLiteral("thousand"));
    QList<ProjectProfile> one = apps(1, 3);
    // The app has a project on disk, so a start with it selected reads its schemes.
    one[0].sourceProjectPath = QDir(oneHome).filePath(QStringLiteral("App/App.xcodeproj"));
    QDir().mkpath(*one[0].sourceProjectPath);
    const QProcessEnvironment oneApp = homeWith(oneHome, one);
    const QProcessEnvironment manyApps = homeWith(manyHome, apps(quick ? 20 : 1000, 50));
    if (!homes.isEmpty())
        return 0;
    const QProcessEnvironment reference = homeWith(QDir(root).filePath(QStringLiteral("reference")), {});

    // Interleaved, so that the machine's load falls on all of them alike.
    std::vector<double> oneFrames, manyFrames, referenceFrames, oneMemory, manyMemory, referenceMemory;
    for (int round = 0; round < rounds; ++round) {
        const Start bare = startOnce(QStringLiteral(VELLPORT_REFERENCE_WINDOW), reference);
        const Start single = startOnce(QStringLiteral(VELLPORT_PROGRAM), oneApp);
        const Start thousand = startOnce(QStringLiteral(VELLPORT_PROGRAM), manyApps);
        referenceFrames.push_back(bare.firstFrameMs);
        referenceMemory.push_back(bare.residentMiB);
        oneFrames.push_back(single.firstFrameMs);
        oneMemory.push_back(single.residentMiB);
        manyFrames.push_back(thousand.firstFrameMs);
        manyMemory.push_back(thousand.residentMiB);
    }
    using benchfigures::median;
    std::printf("Start-up (offscreen; from starting the program to its first frame, memory one second later; medians "
                "of %d starts)\n",
        rounds);
    bool met = true;
    met &= benchfigures::printRatio(
        "first frame, 1 app", median(oneFrames), median(referenceFrames), "ms", "bare Quick Controls window", 2);
    // The thousand apps' profile file is read before the first frame.
    met &= benchfigures::printRatio("first frame, 1,000 apps", median(manyFrames), median(referenceFrames), "ms",
        "bare Quick Controls window", 4);
    met &= benchfigures::printRatio("resident memory after start, 1 app", median(oneMemory), median(referenceMemory),
        "MiB", "bare Quick Controls window", 1.5);
    benchfigures::printRatio("resident memory after start, 1,000 apps", median(manyMemory), median(referenceMemory),
        "MiB", "bare Quick Controls window");
    std::printf("  goals: %s\n", met ? "met" : "not all met");
    return 0;
}
