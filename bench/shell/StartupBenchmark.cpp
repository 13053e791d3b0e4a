// The program's start: from starting the real program (offscreen, with a fresh home folder) to its first drawn
// frame, and its resident memory one second later, with one app in the profile file and with a thousand (fifty
// releases each); beside the reference measured the same way in the same run, a bare Quick Controls window started
// as a program of its own. The frame is seen in the scene graph's own timing log, which both programs print when
// asked, so neither needs any code for this. Then the first frame with one app on four desktops, each with a
// private session bus started here: none, a bus without a portal, the tests' portal that answers, and one that owns
// the portal's name and never answers (the start asks the portal before its application object exists). Last, a
// start handed over to a copy that runs (from starting it until it has ended), on the same four desktops, beside a
// bare Qt program that makes its application object and ends. Medians of five starts. `--quick` starts each once.
// `--homes DIR` only writes the two home folders into DIR ("one" and "thousand"), to profile a start of either by
// hand.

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
#include <optional>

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

// Starts the program and waits for its first frame in the scene graph's log; the time it took.
double untilFirstFrame(QProcess &process, const QString &program, const QProcessEnvironment &environment)
{
    QProcessEnvironment withLog = environment;
    withLog.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    withLog.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop.debug=true"));
    process.setProcessEnvironment(withLog);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray log;
    while (clock.elapsed() < 60000) {
        if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
            break;
        log += process.readAllStandardError();
        if (log.contains("Frame rendered"))
            return double(clock.nsecsElapsed()) / 1e6;
    }
    std::printf("!! %s drew no frame: %s\n", qPrintable(program), log.right(2000).constData());
    std::exit(1);
}

// Starts the program, waits for its first frame, samples its memory a second later (unless told not to) and ends
// it.
Start startOnce(const QString &program, const QProcessEnvironment &environment, bool sampleMemory = true)
{
    QProcess process;
    Start start;
    start.firstFrameMs = untilFirstFrame(process, program, environment);
    if (sampleMemory) {
        QThread::msleep(1000);
        start.residentMiB = double(residentKiBOf(process.processId())) / 1024;
    }
    process.kill();
    process.waitForFinished();
    return start;
}

// Runs a program that ends by itself; the time from starting it until it has ended.
double untilEnded(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    const QByteArray &expectedOutput = {})
{
    QProcess process;
    QProcessEnvironment offscreen = environment;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(offscreen);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    const bool ended = process.waitForFinished(60000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const QByteArray output = process.readAllStandardOutput();
    if (!ended || process.exitCode() != 0 || !output.contains(expectedOutput)) {
        std::printf("!! %s did not end as it should: %s%s\n", qPrintable(program), output.constData(),
            process.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

// A desktop for the measured starts: a private session bus started here (or none), with the tests' portal on it
// when asked for.
class Desktop
{
public:
    Desktop(const char *name, bool bus, const std::optional<QStringList> &portal)
        : m_name(name)
    {
        if (!bus)
            return;
        m_bus.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_address = firstLine(m_bus).trimmed();
        if (!m_address.startsWith("unix:")) {
            std::printf("!! no session bus for \"%s\": is dbus-daemon installed?\n", name);
            std::exit(1);
        }
        if (!portal)
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_address));
        m_portal.setProcessEnvironment(environment);
        m_portal.start(QStringLiteral(VELLPORT_PORTAL_FIXTURE), *portal);
        if (!firstLine(m_portal).startsWith("READY ")) {
            std::printf("!! the portal of \"%s\" did not start\n", name);
            std::exit(1);
        }
    }
    ~Desktop()
    {
        for (QProcess *process : {&m_portal, &m_bus}) {
            process->kill();
            process->waitForFinished();
        }
    }
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    const char *name() const { return m_name; }
    // `environment` on this desktop: its bus, or none; no platform theme chosen by the user.
    QProcessEnvironment on(QProcessEnvironment environment) const
    {
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        if (m_address.isEmpty())
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        else
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_address));
        return environment;
    }

private:
    static QByteArray firstLine(QProcess &process)
    {
        QByteArray line;
        while (!line.contains('\n') && process.waitForReadyRead(30000))
            line += process.readAllStandardOutput();
        return line;
    }

    const char *m_name;
    QProcess m_bus;
    QProcess m_portal;
    QByteArray m_address;
};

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

    // Four desktops: a portal that never answers may delay the first window by the start's wait for it (a few
    // hundred milliseconds), and by no more.
    const Desktop none("no session bus", false, std::nullopt);
    const Desktop bare("a bus without a portal", true, std::nullopt);
    const Desktop answering("a portal that answers", true, QStringList {});
    const Desktop silent("a portal that never answers", true, QStringList {QStringLiteral("--silent")});
    const Desktop *desktops[] = {&none, &bare, &answering, &silent};
    // Each round starts the reference and every desktop one after the other, so a change in the machine's load
    // falls on a round's starts alike; the silent portal's delay is taken within each round.
    std::vector<double> desktopFrames[4], desktopReference, silentLater;
    for (int round = 0; round < rounds; ++round) {
        desktopReference.push_back(
            startOnce(QStringLiteral(VELLPORT_REFERENCE_WINDOW), none.on(reference), false).firstFrameMs);
        for (int desktop = 0; desktop < 4; ++desktop) {
            desktopFrames[desktop].push_back(
                startOnce(QStringLiteral(VELLPORT_PROGRAM), desktops[desktop]->on(oneApp), false).firstFrameMs);
        }
        silentLater.push_back(desktopFrames[3].back() - desktopFrames[0].back());
    }
    std::printf("Start-up on four desktops (first frame, 1 app; medians of %d starts)\n", rounds);
    for (int desktop = 0; desktop < 4; ++desktop) {
        const QByteArray what = QByteArrayLiteral("first frame, ") + desktops[desktop]->name();
        benchfigures::printRatio(what.constData(), median(desktopFrames[desktop]), median(desktopReference), "ms",
            "bare Quick Controls window, no bus");
    }
    const bool silentMet = median(silentLater) <= 400;
    met &= silentMet;
    std::printf("  %-44s %10.2f ms   (goal <= 400.00 ms: %s)\n", "first frame later, portal that never answers",
        median(silentLater), silentMet ? "met" : "MISSED");

    // A start while a copy runs: it hands over to that copy and ends. The reference is any Qt program's start and
    // end, measured beside each hand-over: a hand-over needs no application object, so it costs about as much (the
    // program loads more libraries; the goal leaves room for that and for a busy machine), whatever the desktop.
    std::vector<double> handOvers[4], bareStarts[4];
    for (int desktop = 0; desktop < 4; ++desktop) {
        const QProcessEnvironment environment = desktops[desktop]->on(oneApp);
        QProcess running;
        untilFirstFrame(running, QStringLiteral(VELLPORT_PROGRAM), environment);
        for (int round = 0; round < rounds; ++round) {
            bareStarts[desktop].push_back(
                untilEnded(QStringLiteral(VELLPORT_REFERENCE_WINDOW), {QStringLiteral("--quit")}, none.on(reference)));
            handOvers[desktop].push_back(
                untilEnded(QStringLiteral(VELLPORT_PROGRAM), {}, environment, "already running"));
        }
        running.kill();
        running.waitForFinished();
    }
    std::printf("Hand-over to a running copy (from starting the program until it has ended; medians of %d)\n", rounds);
    for (int desktop = 0; desktop < 4; ++desktop) {
        const QByteArray what = QByteArrayLiteral("hand-over, ") + desktops[desktop]->name();
        met &= benchfigures::printRatio(what.constData(), median(handOvers[desktop]), median(bareStarts[desktop]), "ms",
            "bare Qt program made and ended", 1.5);
    }
    std::printf("  goals: %s\n", met ? "met" : "not all met");
    return 0;
}
