/*
 * Builds a studio view model over fakes so a test can steer the git, project, version, icon, feed
 * and signing work behind it. A request that reaches a gate is recorded with its arguments and
 * suspended; the test later answers it by index, and the waiting coroutine resumes through the
 * event loop. After answering, a test therefore has to run events, with settle() for a condition
 * or drainWork() for pooled work. The signing helpers steer real child processes instead, through
 * shell scripts and marker files in a temporary folder. Canned git replies are matched on the
 * exact argument text, so a changed option in the studio's git command needs a changed key here.
 */
#include "StudioTestSupport.h"

#include "TestFiles.h"
#include "foundation/VellportError.h"
#include "tools/VersionManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <gtest/gtest.h>

QCoro::Task<ProcessResult> FakeGit::run(QStringList arguments, QString directory, CancellationToken) const
{
    // Recorded before anything can fail or wait, so calls and directories also list commands that
    // throw and commands still held at the gate.
    calls.append(arguments);
    directories.append(directory);
    // Failures come before the gate: a failing command throws at once, even when gated, and takes
    // up no gate index. The exception reaches the caller when it awaits the task.
    if (const std::exception_ptr failure = failures.value(arguments.join(QLatin1Char(' '))))
        std::rethrow_exception(failure);
    if (!gated)
        co_return reply(arguments, directory);
    // Kept apart from directories, which also lists failed and ungated calls. Only gated calls are
    // added here, so an index means the same call in this list and in the gate, as answer() needs.
    gatedDirectories.append(directory);
    auto waiting = gate.wait(arguments);
    co_return co_await waiting;
}

ProcessResult FakeGit::reply(const QStringList &arguments, const QString &directory) const
{
    const QString key = arguments.join(QLatin1Char(' '));
    const auto folder = repliesIn.constFind(directory);
    // A folder's table need not be complete: a command it lacks falls through to the shared
    // replies, and only then to exit status 1.
    if (folder != repliesIn.cend() && folder->contains(key))
        return folder->value(key);
    return replies.value(key, ProcessResult {1, {}, {}});
}

std::function<QCoro::Task<XcodeProjectInfo>(QString, CancellationToken)> FakeProjectReader::loader()
{
    // The returned function keeps a pointer to this reader, so the reader must outlive whatever
    // holds the function. The cancellation token is ignored; a scan ends only when it is answered.
    return [this](QString path, CancellationToken) -> QCoro::Task<XcodeProjectInfo> {
        auto waiting = gate.wait({path});
        const std::optional<XcodeProjectInfo> info = co_await waiting;
        // An empty answer stands for a path without a project. It is turned into an error here,
        // inside the coroutine, so the caller meets it at its own co_await.
        if (!info)
            throw makeVellportError(QStringLiteral("No Xcode project or workspace found."), 404);
        co_return *info;
    };
}

void FakeProjectReader::answer(qsizetype index)
{
    const QString path = gate.arguments(index).first();
    // Looked up when the scan is answered, not when it was asked, so a test can change projects
    // while the scan is waiting.
    const auto found = projects.constFind(path);
    gate.answer(index, found == projects.cend() ? std::nullopt : std::optional<XcodeProjectInfo>(*found));
}

VersionInfo FakeVersionManager::readVersionInfo(
    const QString &projectPath, const std::optional<QString> &appcastPath) const
{
    ++reads;
    appcastPaths.append(appcastPath);
    VersionInfo fallback;
    fallback.currentVersion = QStringLiteral("1.0.0");
    return infos.value(projectPath, fallback);
}

QCoro::Task<VersionInfo> FakeVersionManager::readVersionInfoAsync(
    QString projectPath, std::optional<QString> appcastPath) const
{
    // The gated path does its own counting because it never reaches readVersionInfo(), which
    // counts for the other path. Either way a read is counted once, and before it waits.
    if (gate) {
        ++reads;
        appcastPaths.append(appcastPath);
        // The coroutine's own reference keeps the gate alive until the answer arrives, even if the
        // test clears or replaces the member meanwhile.
        std::shared_ptr<Gate<VersionInfo>> held = gate;
        auto answer = held->wait({projectPath});
        co_return co_await answer;
    }
    co_return readVersionInfo(projectPath, appcastPath);
}

QString FakeVersionManager::bumpedVersion(const QString &version, BumpType kind) const
{
    // Uses the real version arithmetic, so tests see the same bumped versions as the program.
    return VersionManager().bumpedVersion(version, kind);
}

QCoro::Task<void> FakeVersionManager::writeVersion(QString, QString, qint64) const
{
    co_return;
}

QImage FakeIconResolver::resolveIcon(const std::optional<QString> &, const QString &appName, const QString &) const
{
    // Blocks the calling thread, so another thread must release go unless it was released
    // beforehand. Signalling started first lets a test wait until the resolver is truly inside.
    // One release of go lets one held call through.
    if (!heldApp.isEmpty() && appName == heldApp) {
        started.release();
        go.acquire();
    }
    const int side = sides->value(appName, 0);
    if (side <= 0)
        return {};
    QImage image(side, side, QImage::Format_ARGB32);
    // A newly built QImage has uninitialised pixels; filling it gives every icon of the same side
    // the same content.
    image.fill(Qt::darkCyan);
    return image;
}

QString StudioSandbox::makeProject(const QString &name)
{
    // Both %1 places take the name: "Orbit" gives Projects/Orbit/Orbit.xcodeproj under the home.
    // The project is an empty directory, so it exists on disk but holds nothing to read.
    const QString project = home.filePath(QStringLiteral("Projects/%1/%1.xcodeproj").arg(name));
    QDir().mkpath(project);
    return project;
}

ProjectProfile StudioSandbox::profile(const QString &appName, const std::optional<QString> &projectPath)
{
    ProjectProfile profile = ProjectProfile::forNewApp(appName, QStringLiteral("com.example.") + appName.toLower());
    profile.sourceProjectPath = projectPath;
    return profile;
}

bool settle(const std::function<bool()> &done, int guardMs)
{
    QElapsedTimer guard;
    guard.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // any events, and one that came true in the last pass still counts. The guard is checked only
    // between passes; a handler that blocks is not interrupted.
    while (!done()) {
        if (guard.elapsed() > guardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void drainWork()
{
    // A delivered event may start more pooled work, which posts further events. Each round covers
    // one such link, so chains of up to five are followed. Timers that are not yet due are not
    // waited for.
    for (int round = 0; round < 5; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

SigningTools::SigningTools()
{
    tools.setVariable("VELLPORT_TOOL_SEARCH_PATH",
        scripts.path().toUtf8() + ':' + MacToolsEnvironment::toolsDirectory().toUtf8() + ":/usr/bin:/bin");
}

void SigningTools::xcrun(const QString &body)
{
    const QString path = scripts.filePath(QStringLiteral("xcrun"));
    // The loop's output is redirected as a whole, which empties the file on each run, so only the
    // latest call's arguments remain. The body runs afterwards, and its last command sets the exit
    // status.
    writeFile(path,
        (QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '")
            + scripts.filePath(QStringLiteral("arguments")) + QStringLiteral("'\n") + body + QLatin1Char('\n'))
            .toUtf8());
    // Without the owner's execute permission the script could not be started as a command.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList SigningTools::arguments() const
{
    QStringList lines
        = QString::fromUtf8(readFile(scripts.filePath(QStringLiteral("arguments")))).split(QLatin1Char('\n'));
    // Every recorded line ends in a newline, so splitting leaves an empty last piece: "a\nb\n"
    // gives "a", "b" and "". A call without arguments gives an empty list.
    lines.removeLast();
    return lines;
}

void SigningTools::heldXcrun()
{
    // The started marker is made by the body, after the arguments are written, so once started()
    // is true arguments() is complete. Both markers stay on disk: after release(), later held
    // calls pass straight through. heldSecurity() uses the same two markers.
    xcrun(QStringLiteral("touch '%1'; while [ ! -e '%2' ]; do sleep 0.02; done; exit 0")
              .arg(scripts.filePath(QStringLiteral("started")), scripts.filePath(QStringLiteral("go"))));
}

bool SigningTools::started() const
{
    return QFile::exists(scripts.filePath(QStringLiteral("started")));
}

void SigningTools::release()
{
    touch(scripts.filePath(QStringLiteral("go")));
}

void SigningTools::heldSecurity()
{
    const QString path = scripts.filePath(QStringLiteral("security"));
    writeFile(path,
        QStringLiteral("#!/bin/sh\ntouch '%1'; while [ ! -e '%2' ]; do sleep 0.02; done\nexec '%3' \"$@\"\n")
            .arg(scripts.filePath(QStringLiteral("started")), scripts.filePath(QStringLiteral("go")),
                MacToolsEnvironment::toolsDirectory() + QStringLiteral("/security"))
            .toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void SigningTools::identities(const QList<QPair<QString, QString>> &hashAndName)
{
    QJsonArray list;
    for (const auto &[hash, name] : hashAndName)
        list.append(QJsonObject {{QStringLiteral("hash"), hash}, {QStringLiteral("name"), name}});
    writeFile(tools.stateDirectory() + QStringLiteral("/security/identities.json"), QJsonDocument(list).toJson());
}

XcodeProjectInfo projectInfo(const QStringList &schemes, const std::optional<QString> &defaultScheme)
{
    XcodeProjectInfo info;
    info.schemes = schemes;
    info.defaultScheme = defaultScheme;
    return info;
}

Studio::Studio(bool gitHistoryNotes, std::shared_ptr<const GitCommandRunning> otherGit, bool websiteFeeds)
{
    orbit = StudioSandbox::profile(QStringLiteral("Orbit"), sandbox.makeProject(QStringLiteral("Orbit")));
    comet = StudioSandbox::profile(QStringLiteral("Comet"), sandbox.makeProject(QStringLiteral("Comet")));
    // Keyed by the profile's own path, the text a scan is expected to ask for. Orbit has two
    // schemes and Comet one, neither with a default, so both the ambiguous and the single choice
    // are at hand.
    projects.projects.insert(
        *orbit.sourceProjectPath, projectInfo({QStringLiteral("Orbit"), QStringLiteral("OrbitKit")}));
    projects.projects.insert(*comet.sourceProjectPath, projectInfo({QStringLiteral("Comet")}));
    store = std::make_unique<ProfileStore>(QList<ProjectProfile> {orbit, comet});
    StudioEnvironment environment;
    environment.homeDirectory = sandbox.home.path();
    environment.clock = clock;
    environment.versionManager = versions;
    // When another git is passed in, the fixture's own fake is not given to the studio, and its
    // replies and recorded calls play no part.
    environment.git = otherGit ? otherGit : std::shared_ptr<const GitCommandRunning>(git);
    environment.iconResolver = icons;
    environment.loadProject = projects.loader();
    environment.tips = tips;
    environment.guides = guides;
    environment.defaults = defaults;
    if (!gitHistoryNotes)
        environment.generateNotes = [this](QString folder, QString, QString) { return notes.wait({folder}); };
    if (!websiteFeeds) {
        environment.nextAllowedBuild = [this](ProjectProfile) -> QCoro::Task<qint64> {
            // Every check is counted, whatever its outcome. A set feedFailure then wins over
            // gatedFeeds, and the plain number is read at the time of the check, so a test can
            // change it between checks.
            ++feedChecks;
            if (feedFailure)
                throw makeVellportError(*feedFailure);
            if (!gatedFeeds)
                co_return nextAllowedBuild;
            auto waiting = feeds.wait({});
            co_return co_await waiting;
        };
    }
    environment.gitHubReadiness = [this](CancellationToken) -> QCoro::Task<GitHubReleaseEngine::Readiness> {
        ++gitHubChecks;
        co_return gitHubReadiness;
    };
    environment.validateXcode = [this]() -> QCoro::Task<void> {
        if (xcodeProblem)
            throw makeVellportError(*xcodeProblem, 412);
        co_return;
    };
    environment.folderWatch = [this] {
        auto manual = std::make_unique<ManualFolderWatch>();
        // The plain pointer is taken before ownership moves to the caller. It is valid only while
        // the studio keeps that watch, and a further call makes it point to the newer one.
        watch = manual.get();
        return std::unique_ptr<FolderWatch>(std::move(manual));
    };
    // Built last, once the environment is filled in. Its callbacks hold this fixture's address, so
    // the fixture must stay where it is while the studio lives.
    studio = std::make_unique<StudioViewModel>(environment);
}

void Studio::select(const ProjectProfile &profile)
{
    // The store's selection is set before the studio loads. The studio is handed the given
    // profile, not the stored one, so pass stored() when the store may hold newer values.
    store->setSelectedProfileID(profile.id);
    studio->loadProfile(profile, *store);
}

void Studio::answerScans()
{
    // The count is read again on each pass, so a scan that joins during the loop is answered too.
    // Answered ones are skipped because a promise can be finished only once.
    for (qsizetype i = 0; i < projects.gate.count(); ++i)
        if (!projects.gate.isAnswered(i))
            projects.answer(i);
    settle([&] { return !studio->isLoadingSchemes(); });
}

void Studio::edit(const QString &version, qint64 build, const QString &notesText)
{
    studio->releaseNotesVM()->setTargetVersion(version);
    studio->releaseNotesVM()->setTargetBuild(build);
    studio->releaseNotesVM()->setReleaseNotesText(notesText);
    // Saved after all three fields are set, so the draft holds them together. A profile must be
    // active, as its ID is dereferenced unchecked.
    studio->saveDraft(*studio->activeProfileID());
}

void Studio::waitForFileStatuses(qsizetype count)
{
    // A failed assertion leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(settle([&] { return studio->profileFileStatuses().size() >= count; }));
    QCoreApplication::processEvents();
}

ProjectProfile Studio::stored(const QUuid &id) const
{
    for (const ProjectProfile &profile : store->profiles())
        if (profile.id == id)
            return profile;
    // An unknown ID gives a default profile rather than a test failure.
    return {};
}

ProcessResult printed(const QString &text)
{
    return {0, text, {}};
}

void appRepository(FakeGit &git)
{
    git.replies.insert(QStringLiteral("rev-parse --show-toplevel"), printed(QStringLiteral("/repo\n")));
    git.replies.insert(QStringLiteral("branch --show-current"), printed(QStringLiteral("main\n")));
    // The short form is the first seven of the commit's forty characters, so both answers name the
    // same commit. The newlines mirror what git prints.
    git.replies.insert(QStringLiteral("rev-parse --short HEAD"), printed(kCommit.left(7) + QLatin1Char('\n')));
    git.replies.insert(QStringLiteral("rev-parse HEAD"), printed(kCommit + QLatin1Char('\n')));
    git.replies.insert(QStringLiteral("status --porcelain=v1 --untracked-files=all"), printed({}));
    git.replies.insert(QStringLiteral("for-each-ref --format=%(refname)%09%(objectname) refs/heads"),
        printed(QStringLiteral("refs/heads/main\t") + kCommit + QLatin1Char('\n')));
}

void websiteRepository(
    FakeGit &git, const QString &folder, bool originHasMain, const QString &status, qint64 unpublishedCommits)
{
    // Filed under the folder, so these replies can stand beside appRepository() in one fake
    // although both answer commands such as "branch --show-current". The folder must be spelled
    // exactly as the studio passes it.
    QHash<QString, ProcessResult> &replies = git.repliesIn[folder];
    replies.insert(QStringLiteral("rev-parse --show-toplevel"), printed(folder + QLatin1Char('\n')));
    replies.insert(QStringLiteral("branch --show-current"), printed(QStringLiteral("main\n")));
    replies.insert(QStringLiteral("status --porcelain=v1 -z --untracked-files=all"), printed(status));
    replies.insert(QStringLiteral("remote get-url origin"), printed(QStringLiteral("https://github.com/orbit/site\n")));
    replies.insert(QStringLiteral("check-ref-format --branch main"), printed(QStringLiteral("main\n")));
    const QString heads = kCommit + QStringLiteral("\trefs/heads/main\n");
    // Without main the command still succeeds but prints nothing: the origin was reached and has
    // no such branch, which differs from a failed call.
    replies.insert(QStringLiteral("ls-remote --heads origin"), printed(originHasMain ? heads : QString()));
    replies.insert(QStringLiteral("fetch --no-tags origin refs/heads/main"), printed({}));
    replies.insert(
        QStringLiteral("for-each-ref --format=%(refname) refs/heads"), printed(QStringLiteral("refs/heads/main\n")));
    // Counts commits reachable from HEAD or main but not from the commit just fetched. With
    // unpublishedCommits at 2 the reply is "2\n".
    replies.insert(QStringLiteral("rev-list --count HEAD refs/heads/main --not FETCH_HEAD --"),
        printed(QString::number(unpublishedCommits) + QLatin1Char('\n')));
}

ReleasePreFlightItem itemWithID(const ReleasePreFlightCheck &check, qint64 id)
{
    for (const ReleasePreFlightItem &item : check.items)
        if (item.id == id)
            return item;
    // Marks the test as failed without stopping it, and the caller goes on with a default item.
    // Use hasItem() to check that an item is absent.
    ADD_FAILURE() << "no item " << id;
    return {};
}

bool hasItem(const ReleasePreFlightCheck &check, qint64 id)
{
    return std::any_of(check.items.cbegin(), check.items.cend(), [id](const auto &item) { return item.id == id; });
}

ProjectProfile publishingOrbit(Studio &fixture)
{
    // Starts from the stored copy, so earlier changes in the store are kept. The fixture's own
    // orbit is left as it was; use the returned profile afterwards.
    ProjectProfile orbit = fixture.stored(fixture.orbit.id);
    orbit.notarization.signingIdentity = kDeveloperID;
    orbit.notarization.enabled = true;
    // The feed lies inside the website repository set below, under the sandbox home. Its folder is
    // created here, but the feed file itself is not.
    orbit.sparkle.appcastPath = QStringLiteral("~/site/downloads/appcast.xml");
    orbit.sparkle.downloadURLPattern = QStringLiteral("https://orbit.dev/downloads/{dmg}");
    orbit.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    orbit.webDeploy.gitCommitAndPush = true;
    QDir().mkpath(fixture.sandbox.home.filePath(QStringLiteral("site/downloads")));
    // The root of a repository, as publishing needs: what `git init` leaves (the fake answers the git commands).
    QDir().mkpath(fixture.sandbox.home.filePath(QStringLiteral("site/.git/objects")));
    QDir().mkpath(fixture.sandbox.home.filePath(QStringLiteral("site/.git/refs/heads")));
    writeFile(fixture.sandbox.home.filePath(QStringLiteral("site/.git/HEAD")), "ref: refs/heads/main\n");
    // Only the store is updated here; select() with the returned profile loads it into the studio.
    fixture.store->setSelectedProfile(orbit);
    return orbit;
}
