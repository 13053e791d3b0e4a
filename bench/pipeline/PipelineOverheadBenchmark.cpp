// The release pipeline's own cost: whole releases of all six stages whose engines answer at once (nothing but the
// pipeline's work: steps, log, notes file, record and notices), and whole releases of all six stages on the
// stand-ins of Apple's tools, real git and the gh stand-in, where the time spent inside the engines (the tools and
// the engines' own work) is measured beside the run's total. Reference, in the same run: the time of the engines
// themselves. `--quick` runs one release of each kind.

#include "FakeReleaseEngines.h"
#include "OrbitProject.h"
#include "pipeline/PipelineManager.h"
#include "pipeline/SystemReleaseEngines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace {

// Forwards every call to the real engines and adds up the time spent inside them.
class TimedReleaseEngines : public ReleaseEngines
{
public:
    // The inner engines are shared, not owned outright, and must not be null: the overrides below
    // call through the pointer without a check.
    explicit TimedReleaseEngines(std::shared_ptr<ReleaseEngines> inner)
        : m_inner(std::move(inner))
    {
    }

    // Milliseconds added up over the calls, read by runRelease once the run is over. Nothing sets
    // the sum back to zero, so main gives each release on the tools an instance of its own. Two
    // calls that overlapped would both add their time, so the sum counts call time and not elapsed
    // time.
    double insideMs = 0;

    // The parameters are taken by value, as in the other coroutines here, so that the coroutine's
    // frame holds them while it is suspended.
    QCoro::Task<AppSourceInspector::StatusReading> sourceStatus(QString projectPath, CancellationToken cancel) override
    {
        // A QCoro task can be moved but not copied, hence the named local that is moved into
        // timed(). The other overrides that return a task follow the same two steps, and a new one
        // should too, or its time is missing from insideMs.
        auto call = m_inner->sourceStatus(projectPath, cancel);
        co_return co_await timed(std::move(call));
    }
    QCoro::Task<AppSourceCheckout> prepareCheckout(
        QString projectURL, QString branch, QString commit, CancellationToken cancel) override
    {
        auto call = m_inner->prepareCheckout(projectURL, branch, commit, cancel);
        co_return co_await timed(std::move(call));
    }
    // With no value to hand back, the call is awaited without co_return; an exception from the
    // engine still reaches the caller through the co_await.
    QCoro::Task<void> removeCheckout(AppSourceCheckout checkout) override
    {
        auto call = m_inner->removeCheckout(checkout);
        co_await timed(std::move(call));
    }
    QCoro::Task<QList<SigningCertificate>> scanCertificates(CancellationToken cancel) override
    {
        auto call = m_inner->scanCertificates(cancel);
        co_return co_await timed(std::move(call));
    }
    QCoro::Task<void> removeTemporaryItems(bool keepBuildLog) override
    {
        auto call = m_inner->removeTemporaryItems(keepBuildLog);
        co_await timed(std::move(call));
    }
    QCoro::Task<QStringList> publishedFeeds(ProjectProfile profile, CancellationToken cancel) override
    {
        auto call = m_inner->publishedFeeds(profile, cancel);
        co_return co_await timed(std::move(call));
    }
    QCoro::Task<void> checkPublishingBranch(ProjectProfile profile, CancellationToken cancel) override
    {
        auto call = m_inner->checkPublishingBranch(profile, cancel);
        co_await timed(std::move(call));
    }
    QCoro::Task<void> validateXcode(CancellationToken cancel) override
    {
        auto call = m_inner->validateXcode(cancel);
        co_await timed(std::move(call));
    }
    QCoro::Task<XcodeProjectInfo> loadProject(QString projectURL, CancellationToken cancel) override
    {
        auto call = m_inner->loadProject(projectURL, cancel);
        co_return co_await timed(std::move(call));
    }
    // This is a plain function with no task to hand to timed(), so it runs a clock around the call
    // itself. The key waits in a local so that the time can be added before returning.
    QString updateSigningPublicKey(QString keyPath) override
    {
        QElapsedTimer clock;
        clock.start();
        QString key = m_inner->updateSigningPublicKey(keyPath);
        insideMs += double(clock.nsecsElapsed()) / 1e6;
        return key;
    }
    // The log callback is passed on as it is, so what the engine logs reaches the pipeline without
    // a detour through this class.
    QCoro::Task<void> configureProject(
        XcodeProjectInfo project, QString feedURL, QString publicKey, Log log, CancellationToken cancel) override
    {
        auto call = m_inner->configureProject(project, feedURL, publicKey, log, cancel);
        co_await timed(std::move(call));
    }
    QCoro::Task<VersionInfo> readVersionInfo(XcodeProjectInfo project, std::optional<QString> appcastPath) override
    {
        auto call = m_inner->readVersionInfo(project, appcastPath);
        co_return co_await timed(std::move(call));
    }
    QCoro::Task<void> writeVersion(XcodeProjectInfo project, QString version, qint64 build) override
    {
        auto call = m_inner->writeVersion(project, version, build);
        co_await timed(std::move(call));
    }
    // The optional values are forwarded unopened: an empty identity, version or build number
    // reaches the real engine still empty, and what that means is left to the engine.
    QCoro::Task<QString> archive(XcodeProjectInfo project, QString scheme, std::optional<QString> signingIdentity,
        std::optional<QString> version, std::optional<qint64> buildNumber, Log log, CancellationToken cancel) override
    {
        auto call = m_inner->archive(project, scheme, signingIdentity, version, buildNumber, log, cancel);
        co_return co_await timed(std::move(call));
    }
    QCoro::Task<AppInfo> inspect(QString appURL, CancellationToken cancel) override
    {
        auto call = m_inner->inspect(appURL, cancel);
        co_return co_await timed(std::move(call));
    }
    QCoro::Task<QString> buildDiskImage(DMGBuildOptions options, Log log, CancellationToken cancel) override
    {
        auto call = m_inner->buildDiskImage(options, log, cancel);
        co_return co_await timed(std::move(call));
    }
    QCoro::Task<void> notarize(QString diskImage, QString keychainProfile, Log log, CancellationToken cancel) override
    {
        auto call = m_inner->notarize(diskImage, keychainProfile, log, cancel);
        co_await timed(std::move(call));
    }
    QCoro::Task<std::optional<ResolvedDeliveryConfig>> resolveDelivery(
        ProjectProfile profile, std::optional<SparkleAutoResolver::PublishingCopy> copy, Log log) override
    {
        auto call = m_inner->resolveDelivery(profile, copy, log);
        co_return co_await timed(std::move(call));
    }
    QCoro::Task<SparkleSignResult> signUpdate(
        QString diskImage, QString keyPath, QString toolSearchFolder, Log log, CancellationToken cancel) override
    {
        auto call = m_inner->signUpdate(diskImage, keyPath, toolSearchFolder, log, cancel);
        co_return co_await timed(std::move(call));
    }
    // Synchronous like updateSigningPublicKey, with the clock around the call. The nine strings go
    // on by position and share one type, so the compiler would not notice two of them swapped.
    void insertAppcastItem(QString feedPath, QString appName, QString version, QString build, QString downloadURL,
        QString notesURL, QString signature, QString length, QString minimumSystemVersion) override
    {
        QElapsedTimer clock;
        clock.start();
        m_inner->insertAppcastItem(
            feedPath, appName, version, build, downloadURL, notesURL, signature, length, minimumSystemVersion);
        insideMs += double(clock.nsecsElapsed()) / 1e6;
    }
    QCoro::Task<WebsitePublishingCheckout> prepareWebsiteCheckout(
        WebDeployConfig config, CancellationToken cancel) override
    {
        auto call = m_inner->prepareWebsiteCheckout(config, cancel);
        co_return co_await timed(std::move(call));
    }
    void removeWebsiteCheckout(WebsitePublishingCheckout checkout) override
    {
        QElapsedTimer clock;
        clock.start();
        m_inner->removeWebsiteCheckout(checkout);
        insideMs += double(clock.nsecsElapsed()) / 1e6;
    }
    QCoro::Task<void> checkWebsiteCheckout(
        WebsitePublishingCheckout checkout, WebDeployConfig config, CancellationToken cancel) override
    {
        auto call = m_inner->checkWebsiteCheckout(checkout, config, cancel);
        co_await timed(std::move(call));
    }
    QCoro::Task<GitHubReleaseOutcome> publishGitHubRelease(GitHubReleaseConfig config, QString diskImage,
        QString appName, QString version, QString releaseNotes, Log log, CancellationToken cancel) override
    {
        auto call = m_inner->publishGitHubRelease(config, diskImage, appName, version, releaseNotes, log, cancel);
        co_return co_await timed(std::move(call));
    }
    QCoro::Task<WebsitePublishingCheckout> commitWebsiteRelease(WebDeployConfig config, QString diskImage,
        QString appName, QString version, QString build, QString releaseNotes, std::optional<QByteArray> appIcon,
        Log log, CancellationToken cancel, WebsitePublishingCheckout publishing) override
    {
        auto call = m_inner->commitWebsiteRelease(
            config, diskImage, appName, version, build, releaseNotes, appIcon, log, cancel, publishing);
        co_return co_await timed(std::move(call));
    }
    // The checkout is optional here, whereas commitWebsiteRelease requires one; an empty optional
    // is forwarded as such.
    QCoro::Task<bool> deploy(WebDeployConfig config, QString diskImage, QString appName, QString version, QString build,
        QString releaseNotes, std::optional<QByteArray> appIcon, Log log, CancellationToken cancel,
        std::optional<WebsitePublishingCheckout> publishing) override
    {
        auto call = m_inner->deploy(
            config, diskImage, appName, version, build, releaseNotes, appIcon, log, cancel, publishing);
        co_return co_await timed(std::move(call));
    }
    QImage resolveIcon(std::optional<QString> projectPath, QString appName, QString outputDirectory) override
    {
        QElapsedTimer clock;
        clock.start();
        QImage icon = m_inner->resolveIcon(projectPath, appName, outputDirectory);
        insideMs += double(clock.nsecsElapsed()) / 1e6;
        return icon;
    }

private:
    // Awaits a task that an override has already created and adds the time from entry here until
    // the task ends. It returns the task's result unchanged, or lets its exception pass.
    template<typename T> QCoro::Task<T> timed(QCoro::Task<T> call)
    {
        QElapsedTimer clock;
        clock.start();
        // The time is added in a destructor so that it counts however the coroutine is left, by a
        // result or by an exception. As locals are destroyed before the awaiting coroutine
        // resumes, the caller already sees the new sum.
        struct Add
        {
            TimedReleaseEngines *self;
            QElapsedTimer *clock;
            // The clock is declared before this guard and therefore destroyed after it, which
            // keeps the pointer valid here. Swapping the two declarations would break that.
            ~Add() { self->insideMs += double(clock->nsecsElapsed()) / 1e6; }
        } add {this, &clock};
        // A Task<void> yields no value to return, so it is awaited alone; the choice is made at
        // compile time for each T.
        if constexpr (std::is_void_v<T>)
            co_await std::move(call);
        else
            co_return co_await std::move(call);
    }

    std::shared_ptr<ReleaseEngines> m_inner;
};

// The figures of one run. Main uses the times only when both flags are true, because a release
// that stopped early or left out a stage would look cheaper than it is.
struct Release
{
    // From just before runPipeline is called until it has finished, without the wait for the log
    // file that follows.
    double totalMs = 0;
    // Stays 0 when runRelease gets no timing object, as with the engines that answer at once.
    double insideMs = 0;
    // True when the manager holds a completed manifest after the run; it says nothing yet about
    // stages left out.
    bool completed = false;
    // Every step succeeded, and the record says the release was notarized, put on GitHub and pushed to the website.
    bool everyStage = false;
};

// Runs one release to its end and blocks until then, turning a local event loop if needed. When
// timing is given it must be the same object as engines, or insideMs would describe engines that
// this run never used. It is a plain pointer and stays valid because the caller keeps its own
// shared pointer.
Release runRelease(const QString &project, ProjectProfile profile, std::shared_ptr<ReleaseEngines> engines,
    TimedReleaseEngines *timing, const QString &home = {})
{
    // Declared before the manager, and so removed after it: locals are destroyed in reverse order,
    // and the manager is given this folder as its temporary directory.
    QTemporaryDir logs;
    PipelineEnvironment environment;
    environment.engines = std::move(engines);
    environment.temporaryDirectory = logs.path();
    environment.homeDirectory = home;
    // The environment holds a plain pointer to this object, so it too has to be declared before
    // the manager and outlive it.
    AppNotificationCenter notifications;
    environment.notifications = &notifications;
    PipelineManager manager(nullptr, environment);

    QEventLoop loop;
    Release release;
    QElapsedTimer clock;
    clock.start();
    // The coroutine reaches its captures through the lambda object, even after a suspension. The
    // lambda therefore has a name and lives until the function returns; calling a temporary one
    // would leave the captures dangling.
    auto running = [&]() -> QCoro::Task<void> {
        co_await manager.runPipeline(project, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
            QStringLiteral("1.2.0"), 42, QStringLiteral("- Faster orbits"), profile);
        // Read before the log file is awaited, so that waiting for the last writes does not count
        // as the pipeline's own cost.
        release.totalMs = double(clock.nsecsElapsed()) / 1e6;
        // The log file's last writes end before its folder goes.
        auto written = manager.logText();
        co_await written;
        loop.quit();
    };
    // A QCoro task starts running at the call and comes back at its first real suspension. With
    // engines that answer at once it may already be finished here.
    auto task = running();
    // If the task has ended, its loop.quit() came before the loop was started and had no effect;
    // exec() would then wait for ever. So the loop runs only while the task is still pending.
    if (!task.isReady())
        loop.exec();
    release.completed = manager.completedManifest().has_value();
    if (!release.completed)
        std::printf("  !! the release did not complete: %s\n", qPrintable(manager.errorMessageText()));
    // Steps that did not succeed, as id and status joined by a colon. A skipped or failed step
    // shows up here even if the manifest exists.
    QStringList unfinished;
    for (const PipelineStep &step : manager.steps()) {
        if (step.status != StepStatus::succeeded)
            unfinished.append(step.id + QLatin1Char(':') + rawValue(step.status));
    }
    const std::optional<ReleaseManifest> &manifest = manager.completedManifest();
    // The manifest is tested first because the later terms dereference it. Steps and record must
    // agree: a run whose steps all succeeded but whose record has no website publication does not
    // count.
    release.everyStage = manifest && unfinished.isEmpty() && manifest->wasNotarized == true
        && manifest->githubPublicationSucceeded == true && manifest->websitePublication.has_value();
    // Kept to completed releases, since the others have had their message above. The list can be
    // empty here, when the steps succeeded but the manifest lacks a publication.
    if (release.completed && !release.everyStage)
        std::printf("  !! a release skipped a stage: %s\n", qPrintable(unfinished.join(QLatin1Char(' '))));
    // Read after the run has ended, when the timed calls it awaited have added their share.
    release.insideMs = timing ? timing->insideMs : 0;
    return release;
}

// The base that publishingProfile builds on. The output folder lies inside the given folder, so it
// goes when the caller's temporary folder does.
ProjectProfile profileFor(const QString &folder)
{
    ProjectProfile profile = ProjectProfile::forNewApp(
        QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"), folder + QStringLiteral("/output"));
    return profile;
}

// All six stages: the feed is signed into the website's clone and the release is pushed (by the fakes).
ProjectProfile publishingProfile(const QString &folder, FakeReleaseEngines &engines)
{
    const QString base = QStringLiteral("https://orbit.example.org/downloads/");
    ProjectProfile profile = profileFor(folder);
    // Signed with Developer ID and notarized.
    const SigningCertificate developerID(
        QString(40, QLatin1Char('a')), QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"));
    // The certificate the fake engines hold and the identity in the profile take their name from
    // the same object, so the two cannot drift apart.
    engines.certificates = {developerID};
    profile.notarization.signingIdentity = developerID.name;
    profile.notarization.keychainProfileName = QStringLiteral("orbit-notary");
    profile.notarization.enabled = true;
    // The feed's path lies inside the website folder set two lines below. Both have to change
    // together, or the feed would no longer belong to the website's clone.
    profile.sparkle.appcastPath = folder + QStringLiteral("/site/downloads/appcast.xml");
    profile.sparkle.downloadURLPattern = base + QStringLiteral("{dmg}");
    profile.webDeploy.websiteRepoPath = folder + QStringLiteral("/site");
    profile.webDeploy.gitCommitAndPush = true;
    // The folder is there, as the preflight asks; the engines stand in for everything done in it.
    QDir().mkpath(profile.webDeploy.websiteRepoPath);
    profile.githubRelease.enabled = true;
    // The feed address in the app, the public address in the delivery below and the download
    // pattern all start from the same base. Changing one alone would describe an app that looks
    // for updates where the release does not publish them.
    engines.app.sparkleFeedURL = base + QStringLiteral("appcast.xml");
    // The delivery names the fake's checkout folder and not the profile's own site folder: the
    // release works in a separate checkout of the website.
    ResolvedDeliveryConfig delivery;
    delivery.websiteRepoURL = engines.websiteCheckoutFolder();
    delivery.appcastURL = engines.websiteCheckoutFolder() + QStringLiteral("/downloads/appcast.xml");
    delivery.publicAppcastURL = QUrl(base + QStringLiteral("appcast.xml"));
    delivery.downloadBaseURL = base;
    delivery.downloadURLPattern = base + QStringLiteral("{dmg}");
    delivery.releaseNotesURLPattern = base + QStringLiteral("{app}.md");
    // This changes the caller's engines, so it has to happen before the release starts. Main does
    // it while preparing the arguments of runRelease.
    engines.delivery = delivery;
    return profile;
}

bool runTool(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    // An empty folder leaves the child in this process's current directory.
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // The -1 switches off QProcess's usual limit of 30 seconds; a tool that hangs would hang the
    // benchmark with it.
    process.waitForFinished(-1);
    // The exit status is asked first because the exit code means something only after a normal
    // exit, not after a crash.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    std::printf("  !! %s %s: %s\n", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
        process.readAllStandardError().constData());
    return false;
}

// The folder becomes the working directory, so the paths in the arguments may be relative to the
// repository.
bool git(const QString &folder, const QStringList &arguments)
{
    return runTool(QStringLiteral("git"), arguments, folder);
}

// Creates missing parent folders and replaces an existing file. A short write counts as a failure,
// as the number of bytes written is compared with the content's size.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The website as it is served before a first release: it has no feed yet, so every address answers 404.
class LiveSiteBeforeFirstRelease
{
public:
    LiveSiteBeforeFirstRelease()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied until
            // it returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The server would otherwise keep its sockets as children until it is destroyed,
                // across all the releases it serves.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Peeking leaves the bytes in the buffer. A request that arrives in two pieces
                    // is thus looked at again as a whole when the second comes, and the answer
                    // waits for the blank line that ends the headers.
                    if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    // Closes only after the pending answer has been written, so the client gets
                    // the whole response.
                    socket->disconnectFromHost();
                });
            }
        });
        // Without a port given the system picks a free one, which lets benchmarks run side by
        // side. Connections are answered only while an event loop runs, here the one in
        // runRelease.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path) const
    {
        // The path must bring its leading slash, since it follows the port directly.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    QTcpServer m_server;
};

// Everything a release of all six stages needs on the stand-ins, in a folder of its own: the app's git repository,
// notary credentials stored with the stand-in notary tool, a website repository whose origin is a local bare
// repository, the live site, and the code host of the gh stand-in, signed in and holding the app's repository. The
// stand-ins keep their state in the folder, and git reads no settings of the user's.
struct StandInWorld
{
    // Must stay the first member: the paths below are initialized from it, and members are
    // initialized in the order of their declaration.
    QTemporaryDir folder;
    QString home = folder.filePath(QStringLiteral("home"));
    QString project = folder.filePath(QStringLiteral("Orbit/Orbit.xcodeproj"));
    ProjectProfile profile;
    // Becomes true only if the whole chain of preparations succeeds; main skips the world
    // otherwise.
    bool ready = false;

    // Only the site's addresses are read, to fill the profile; no reference to it is kept.
    explicit StandInWorld(const LiveSiteBeforeFirstRelease &site)
    {
        const QString state = folder.filePath(QStringLiteral("tools"));
        const QString gitSettings = home + QStringLiteral("/.gitconfig");
        // These variables belong to the whole process, and a new world overwrites those of the
        // last. Two worlds therefore cannot be used at once, and they must be set before the first
        // tool below is started.
        qputenv("VELLPORT_TOOLS_STATE", state.toUtf8());
        qputenv("HOME", home.toUtf8());
        qputenv("GIT_CONFIG_GLOBAL", gitSettings.toUtf8());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        // Makes git fail instead of asking for credentials at a terminal, which would stop the
        // benchmark.
        qputenv("GIT_TERMINAL_PROMPT", "0");
        const QString app = folder.filePath(QStringLiteral("Orbit"));
        const QString website = folder.filePath(QStringLiteral("site"));
        const QString origin = folder.filePath(QStringLiteral("site-origin.git"));
        // The end of this path has to match the repository name octo/orbit given to the profile
        // below.
        const QString hosted = state + QStringLiteral("/gh/repos/octo/orbit.git");
        // The chain stops at the first failure, and its order matters. The git settings come first
        // because a commit needs a name and an address; files are written before they are added.
        // The website is committed before the bare clone is made from it, and the clone exists
        // before it is added as origin and fetched.
        ready = writeFile(gitSettings,
                    "[user]\n\tname = Orbit Labs\n\temail = dev@orbit.invalid\n[init]\n"
                    "\tdefaultBranch = main\n[advice]\n\tdetachedHead = false\n")
            && runTool(QStringLiteral(VELLPORT_MACOS_TOOLS_DIR "/xcrun"),
                {QStringLiteral("notarytool"), QStringLiteral("store-credentials"), kDefaultKeychainProfileName,
                    QStringLiteral("--apple-id"), QStringLiteral("dev@orbit.invalid"), QStringLiteral("--team-id"),
                    QStringLiteral("VPTEST1234"), QStringLiteral("--password"), QStringLiteral("abcd-efgh-ijkl-mnop")})
            && writeFile(state + QStringLiteral("/gh/account.json"), R"({"login":"octo"})") && QDir().mkpath(hosted)
            && git(hosted, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")})
            && writeFile(project + QStringLiteral("/project.pbxproj"), orbitProjectFile())
            && writeFile(app + QStringLiteral("/Orbit/Info.plist"), orbitInfoPlistFile())
            && writeFile(app + QStringLiteral("/Orbit/OrbitApp.swift"), "import SwiftUI\n")
            && git(app, {QStringLiteral("init"), QStringLiteral("-q")})
            && git(app, {QStringLiteral("add"), QStringLiteral("-A")})
            && git(app, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Orbit")})
            && writeFile(website + QStringLiteral("/index.html"), "<h1>Orbit</h1>\n")
            && git(website, {QStringLiteral("init"), QStringLiteral("-q")})
            && git(website, {QStringLiteral("add"), QStringLiteral("-A")})
            && git(website, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Site")})
            && git(folder.path(),
                {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), website, origin})
            && git(website, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origin})
            && git(website, {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});

        // Filled in even when the preparation failed, so a profile alone does not show that the
        // world can be used; ready does.
        profile = ProjectProfile::forNewApp(
            QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"), folder.filePath(QStringLiteral("output")));
        profile.sourceProjectPath = project;
        profile.selectedScheme = QStringLiteral("Orbit");
        profile.notarization.enabled = true;
        // The team in parentheses is the one the notary credentials above were stored for.
        profile.notarization.signingIdentity
            = QStringLiteral("Developer ID Application: Vellport Test Team (VPTEST1234)");
        // The file does not exist yet, as the website's only commit holds index.html. The release
        // starts from a site without a feed, which fits the 404 of the live site.
        profile.sparkle.appcastPath = website + QStringLiteral("/downloads/appcast.xml");
        profile.sparkle.downloadURLPattern = site.url(QStringLiteral("/downloads/")) + QStringLiteral("{dmg}");
        profile.webDeploy.websiteRepoPath = website;
        profile.webDeploy.gitCommitAndPush = true;
        profile.webDeploy.siteURL = site.url(QStringLiteral("/"));
        profile.githubRelease.enabled = true;
        profile.githubRelease.repoOwnerAndName = QStringLiteral("octo/orbit");
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is made, so it has to come first. A platform
    // chosen by the user is kept; without one the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));

    // Engines that answer at once: the whole time is the pipeline's. Only a release that ran to its end is a figure
    // of a release.
    const int instantRuns = quick ? 1 : 200;
    std::vector<double> instant;
    // Counts the failed runs of both kinds together; a single one makes the benchmark return 1.
    int unfinished = 0;
    for (int i = 0; i < instantRuns; ++i) {
        QTemporaryDir folder;
        const QString project = folder.filePath(QStringLiteral("Orbit/Orbit.xcodeproj"));
        // An Xcode project is a folder, so an empty directory is enough for engines that do not
        // read it.
        QDir().mkpath(project);
        // New engines for each run, so that the calls checked below come from this release alone.
        auto engines = std::make_shared<FakeReleaseEngines>(folder.filePath(QStringLiteral("work")));
        const Release release = runRelease(project, publishingProfile(folder.path(), *engines), engines, nullptr);
        // Besides the steps and the record, the fake's own list of calls must show the three
        // publishing calls. A pipeline that recorded a stage without asking the engine for it
        // would fail here.
        const bool everyStage = release.everyStage && engines->calls.contains(QStringLiteral("notarize"))
            && engines->calls.contains(QStringLiteral("deploy"))
            && engines->calls.contains(QStringLiteral("publishGitHubRelease"));
        if (!release.completed || !everyStage) {
            if (release.completed)
                std::printf("  !! a release skipped a stage: %s\n", qPrintable(engines->calls.join(QLatin1Char(' '))));
            ++unfinished;
            continue;
        }
        instant.push_back(release.totalMs);
    }
    // Sorted so that the median can be picked by position and the worst is the last element.
    std::sort(instant.begin(), instant.end());

    // The stand-ins of Apple's tools, real git and the gh stand-in: the run's total beside the time inside the
    // engines. The stand-ins come first on the search path, before a real gh.
    qputenv("VELLPORT_TOOL_SEARCH_PATH",
        QByteArray(VELLPORT_MACOS_TOOLS_DIR) + ":/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
    qputenv("PATH", QByteArray(VELLPORT_MACOS_TOOLS_DIR) + ':' + qgetenv("PATH"));
    const LiveSiteBeforeFirstRelease site;
    const int toolRuns = quick ? 1 : 5;
    std::vector<Release> tools;
    for (int i = 0; i < toolRuns; ++i) {
        // Made anew for each run, so that no release finds the feed, commits or GitHub release of
        // the one before. Its folder is removed at the end of the iteration.
        StandInWorld world(site);
        if (!world.ready) {
            ++unfinished;
            continue;
        }
        const QString temporary = world.folder.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        // The wrapper is kept in a shared pointer here because runRelease gets it twice: as the
        // engines to use and as a plain pointer to read the time from.
        auto timing
            = std::make_shared<TimedReleaseEngines>(std::make_shared<SystemReleaseEngines>(world.home, temporary));
        // The home folder passed here is the one HOME names, so the pipeline and the tools it
        // starts look in the same place.
        const Release release = runRelease(world.project, world.profile, timing, timing.get(), world.home);
        if (!release.completed || !release.everyStage) {
            ++unfinished;
            continue;
        }
        tools.push_back(release);
    }
    // Both lists must hold something before the medians are taken by index. With --quick there is
    // one run of each kind, so one failure already ends here.
    if (instant.empty() || tools.empty()) {
        std::printf("Pipeline overhead of a whole release: no figure, %d releases did not finish\n", unfinished);
        return 1;
    }
    // Ordered by the time outside the engines and not by the total. A run of 9000 ms with 8800 ms
    // inside leaves 200 ms and comes before one of 5000 ms with 4700 ms inside, which leaves 300
    // ms.
    std::sort(tools.begin(), tools.end(),
        [](const Release &a, const Release &b) { return a.totalMs - a.insideMs < b.totalMs - b.insideMs; });

    // For an even count this is the upper of the two middle values: of 200 runs the element at
    // index 100, of a single run the one at index 0.
    const double instantMedian = instant[instant.size() / 2];
    // The whole release is taken, so the total and the inside time printed below belong to the
    // same run and their difference is a time that was really measured.
    const Release &median = tools[tools.size() / 2];
    const double outside = median.totalMs - median.insideMs;
    std::printf("Pipeline overhead of a whole release (preflight to record)\n");
    std::printf(
        "  engines answering at once, all six stages:  median %7.2f ms, worst %7.2f ms over %zu releases (goal: "
        "under 500 ms)\n",
        instantMedian, instant.back(), instant.size());
    std::printf("  on the stand-in tools, all six stages:      %7.2f ms outside the engines of %7.2f ms in all, median "
                "of %zu releases (goal: under 500 ms)\n",
        outside, median.totalMs, tools.size());
    std::printf("  (reference, the engines and their tools in the same releases: %.2f ms)\n", median.insideMs);
    // The figures are printed even so, but the result is a failure whatever they say: the median
    // then rests on fewer runs than planned.
    if (unfinished > 0) {
        std::printf("  !! %d of %d releases did not finish\n", unfinished, instantRuns + toolRuns);
        return 1;
    }
    // A quick run shows only that the releases work, so its times are not held against the goals.
    // In a full run both figures must stay under 500 ms; the worst release is printed but not
    // judged.
    return quick || (instantMedian < 500 && outside < 500) ? 0 : 1;
}
