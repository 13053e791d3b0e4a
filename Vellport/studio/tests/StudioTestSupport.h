#pragma once

// Fakes behind the studio's seams and small helpers for its tests. The gated fakes hold every request until the
// test answers it, so a test decides the order in which slow work finishes.

#include "FeatureTips.h"
#include "FloatingGuides.h"
#include "HangGuard.h"
#include "MacToolsEnvironment.h"
#include "ReleasePipeline.h"
#include "StudioEnvironment.h"
#include "StudioViewModel.h"
#include "analytics/AnalyticsClient.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/FolderWatch.h"
#include "foundation/ManualClock.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"
#include "tools/AppIconResolving.h"
#include "tools/GitCommandRunning.h"
#include "tools/VersionManaging.h"
#include "tools/XcodeProjectInfo.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPromise>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <exception>
#include <functional>
#include <memory>

// Requests that wait until the test answers them, in any order.
template<typename Result> class Gate
{
public:
    struct Request
    {
        QStringList arguments;
        std::shared_ptr<QPromise<Result>> promise;
        bool answered = false;
    };

    QCoro::Task<Result> wait(QStringList arguments)
    {
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        QFuture<Result> future = promise->future();
        m_requests.append(Request {std::move(arguments), promise});
        co_return co_await future;
    }

    qsizetype count() const { return m_requests.size(); }
    const QStringList &arguments(qsizetype index) const { return m_requests.at(index).arguments; }
    void answer(qsizetype index, Result result)
    {
        Request &request = m_requests[index];
        request.answered = true;
        request.promise->addResult(std::move(result));
        request.promise->finish();
    }
    bool isAnswered(qsizetype index) const { return m_requests.at(index).answered; }
    qsizetype pending() const
    {
        return std::count_if(m_requests.cbegin(), m_requests.cend(), [](const Request &r) { return !r.answered; });
    }

private:
    QList<Request> m_requests;
};

// Git that answers from a table of canned results, at once or, when gated, only when the test says so.
class FakeGit : public GitCommandRunning
{
public:
    // Answers by the arguments (joined with spaces); anything else exits 1 with nothing written.
    QHash<QString, ProcessResult> replies;
    // Answers for one folder, looked up before `replies`.
    QHash<QString, QHash<QString, ProcessResult>> repliesIn;
    // Thrown for these arguments (joined with spaces), as by a git that can't run or outlives its time limit.
    QHash<QString, std::exception_ptr> failures;
    bool gated = false;
    mutable QList<QStringList> calls;
    mutable QStringList directories;
    mutable Gate<ProcessResult> gate;
    // The folder of each gated call, by its index in `gate`.
    mutable QStringList gatedDirectories;

    QCoro::Task<ProcessResult> run(QStringList arguments, QString directory, CancellationToken cancel = {}) const override;
    ProcessResult reply(const QStringList &arguments, const QString &directory = {}) const;
    // Answers the gated call at `index` with its canned reply.
    void answer(qsizetype index) { gate.answer(index, reply(gate.arguments(index), gatedDirectories.at(index))); }
};

// The project reading of the scheme scans, gated: each scan waits for the test's answer.
class FakeProjectReader
{
public:
    // Schemes and default scheme per project path; a path not listed fails like a missing project.
    QHash<QString, XcodeProjectInfo> projects;
    Gate<std::optional<XcodeProjectInfo>> gate;

    std::function<QCoro::Task<XcodeProjectInfo>(QString, CancellationToken)> loader();
    // Answers the request at `index` with the project listed for its path.
    void answer(qsizetype index);
};

class FakeVersionManager : public VersionManaging
{
public:
    QHash<QString, VersionInfo> infos;
    mutable int reads = 0;
    // The feed file of each read, in order.
    mutable QList<std::optional<QString>> appcastPaths;
    // When set, each asynchronous read waits until the test answers it (arguments: the project path).
    std::shared_ptr<Gate<VersionInfo>> gate;

    VersionInfo readVersionInfo(const QString &projectPath, const std::optional<QString> &appcastPath) const override;
    QCoro::Task<VersionInfo> readVersionInfoAsync(
        QString projectPath, std::optional<QString> appcastPath) const override;
    QString bumpedVersion(const QString &version, BumpType kind) const override;
    QCoro::Task<void> writeVersion(QString projectPath, QString version, qint64 build) const override;
};

// Gives each app a square icon whose side is its entry in `sides`; apps without an entry have no icon.
class FakeIconResolver : public AppIconResolving
{
public:
    std::shared_ptr<QHash<QString, int>> sides = std::make_shared<QHash<QString, int>>();
    // When set, resolving this app waits until `go` is released; `started` tells it has begun.
    QString heldApp;
    mutable QSemaphore started;
    mutable QSemaphore go;
    QImage resolveIcon(const std::optional<QString> &projectPath, const QString &appName,
        const QString &outputDirectory) const override;
};

class RecordingTips : public FeatureTips
{
public:
    bool configured = true;
    QStringList invalidated;
    QStringList donated;
    bool isConfigured() const override { return configured; }
    void invalidate(const QString &tip) override { invalidated.append(tip); }
    void donate(const QString &event) override { donated.append(event); }
};

class RecordingGuides : public FloatingGuides
{
public:
    QStringList calls;
    bool lastDetected = false;
    std::optional<QString> lastName;
    std::function<void()> lastDone;
    void showDeveloperIDGuide(bool detected, std::optional<QString> name, std::function<void()> done) override
    {
        calls.append(QStringLiteral("showDeveloperID"));
        lastDetected = detected;
        lastName = std::move(name);
        lastDone = std::move(done);
    }
    void closeDeveloperIDGuide() override { calls.append(QStringLiteral("closeDeveloperID")); }
    void showAppPasswordGuide(bool openAccountPage, std::function<void()> onReturn) override
    {
        calls.append(openAccountPage ? QStringLiteral("showAppPassword+page") : QStringLiteral("showAppPassword"));
        appPasswordReturn = std::move(onReturn);
    }
    void closeAppPasswordGuide() override { calls.append(QStringLiteral("closeAppPassword")); }
    std::function<void()> appPasswordReturn;
    void openXcode() override { calls.append(QStringLiteral("openXcode")); }
};

// The project folders' watch as the test drives it: it keeps the folders the studio asks it to watch, and the test
// tells it when one changed (after moving real folders), as the file system would; or, once it follows the file
// system, the file system's own watch tells it.
class ManualFolderWatch : public FolderWatch
{
public:
    QStringList folders;
    void watch(const QStringList &wanted) override
    {
        folders = wanted;
        if (m_system)
            m_system->watch(wanted);
    }
    void notice(const QString &folder) const { changed(folder); }
    void followFileSystem()
    {
        m_system = FolderWatch::system();
        m_system->setOnChange([this](const QString &folder) { changed(folder); });
        m_system->watch(folders);
    }

private:
    std::unique_ptr<FolderWatch> m_system;
};

// A home folder with apps whose projects exist on disk.
class StudioSandbox
{
public:
    QTemporaryDir home;
    // "<home>/Projects/<name>/<name>.xcodeproj", created.
    QString makeProject(const QString &name);
    // A profile for an app whose project lies at `projectPath` (or none).
    static ProjectProfile profile(const QString &appName, const std::optional<QString> &projectPath);
};

// The stand-in tools, with an `xcrun` of the test's own in front of them.
class SigningTools
{
public:
    MacToolsEnvironment tools;
    QTemporaryDir scripts;

    SigningTools();
    // An `xcrun` that records its arguments, one per line, and then runs the shell `body`.
    void xcrun(const QString &body);
    QStringList arguments() const;
    // An `xcrun` that waits until release() before it answers with exit status 0.
    void heldXcrun();
    bool started() const;
    void release();
    // The keychain's identities, as hash and name.
    void identities(const QList<QPair<QString, QString>> &hashAndName);
    // A `security` that waits until release() before it lists the keychain as the stand-in does.
    void heldSecurity();
};

// Analytics switched on, keeping every event it is handed.
class RecordingAnalyticsClient : public AnalyticsClient
{
public:
    QList<QPair<QString, QMap<QString, QString>>> events;
    bool isEnabled() const override { return true; }
    void capture(const QString &event, const QMap<QString, QString> &properties) override
    {
        events.append({event, properties});
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto &event : events)
            list.append(event.first);
        return list;
    }
};

// Records what the studio hands to the pipeline.
class FakeReleasePipeline : public ReleasePipeline
{
public:
    struct Start
    {
        QString projectURL;
        AppSourceSelection appSource;
        QString scheme;
        std::optional<QString> version;
        std::optional<qint64> buildNumber;
        QString releaseNotes;
        ProjectProfile profile;
        Kind kind = Kind::release;
    };
    bool running = false;
    int logClears = 0;
    QList<Start> starts;
    std::shared_ptr<MonitoringRecorder> recorder;

    bool isRunning() const override { return running; }
    void clearLogs() override { ++logClears; }
    void start(QString projectURL, AppSourceSelection appSource, QString scheme, std::optional<QString> version,
        std::optional<qint64> buildNumber, QString releaseNotes, ProjectProfile profile, Kind kind) override
    {
        starts.append({projectURL, appSource, scheme, version, buildNumber, releaseNotes, profile, kind});
    }
    std::shared_ptr<MonitoringRecorder> monitoring() const override { return recorder; }
};

XcodeProjectInfo projectInfo(const QStringList &schemes, const std::optional<QString> &defaultScheme = std::nullopt);

// A studio over fakes, with two apps whose projects exist and a store that holds both.
struct Studio
{
    StudioSandbox sandbox;
    std::shared_ptr<FakeGit> git = std::make_shared<FakeGit>();
    std::shared_ptr<FakeVersionManager> versions = std::make_shared<FakeVersionManager>();
    std::shared_ptr<FakeIconResolver> icons = std::make_shared<FakeIconResolver>();
    std::shared_ptr<RecordingTips> tips = std::make_shared<RecordingTips>();
    std::shared_ptr<RecordingGuides> guides = std::make_shared<RecordingGuides>();
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    FakeProjectReader projects;
    Gate<QString> notes;
    // The published feeds: the next allowed build, a failure sentence, or, when gated, the test's answer.
    qint64 nextAllowedBuild = 1;
    std::optional<QString> feedFailure;
    bool gatedFeeds = false;
    Gate<qint64> feeds;
    int feedChecks = 0;
    std::optional<QString> xcodeProblem;
    // What the GitHub command-line tool answers the review, and how often it was asked.
    GitHubReleaseEngine::Readiness gitHubReadiness = GitHubReleaseEngine::Readiness::ready;
    int gitHubChecks = 0;
    ProjectProfile orbit;
    ProjectProfile comet;
    std::unique_ptr<ProfileStore> store;
    // The studio's watch of the project folders.
    ManualFolderWatch *watch = nullptr;
    std::unique_ptr<StudioViewModel> studio;

    // `gitHistoryNotes`: release notes come from the real generator instead of the gate. `otherGit` runs the
    // studio's git instead of the fake. `websiteFeeds`: the published feeds are read from the website repository
    // and the live site, as the program reads them, instead of the answers below.
    explicit Studio(bool gitHistoryNotes = false, std::shared_ptr<const GitCommandRunning> otherGit = nullptr,
        bool websiteFeeds = false);
    void select(const ProjectProfile &profile);
    // Answers every scan still waiting, oldest first.
    void answerScans();
    // Types into the editor; the main window saves the draft after each change.
    void edit(const QString &version, qint64 build, const QString &notes);
    void waitForFileStatuses(qsizetype count);
    // The stored copy of the app.
    ProjectProfile stored(const QUuid &id) const;
};

inline const QString kDeveloperID = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
inline const QString kCommit = QString(40, QLatin1Char('a'));

// Exit status 0 with `text` on standard output.
ProcessResult printed(const QString &text);
// Git of an app repository on branch main with one local branch.
void appRepository(FakeGit &git);
// Git of a website repository in `folder` on branch main, with an origin that has main (or lacks it), git's
// NUL-separated status of its changes, and local commits origin lacks.
void websiteRepository(FakeGit &git, const QString &folder, bool originHasMain = true, const QString &status = {},
    qint64 unpublishedCommits = 0);
ReleasePreFlightItem itemWithID(const ReleasePreFlightCheck &check, qint64 id);
bool hasItem(const ReleasePreFlightCheck &check, qint64 id);
// Orbit set up to publish: Developer ID, an update feed on its own site and website publishing to "~/site" (created).
ProjectProfile publishingOrbit(Studio &fixture);

// Runs the event loop until `done` holds; false when it never did within the guard time.
bool settle(const std::function<bool()> &done, int guardMs = kHangGuardMs);
// Lets every piece of work already under way finish: the shared worker threads, then the events they posted.
void drainWork();
