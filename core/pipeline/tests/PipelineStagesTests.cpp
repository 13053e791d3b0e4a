/*
 * Drives pipeline runs against scripted engines and checks what a run leaves behind: log lines,
 * step rows, recorded engine calls and the files on disk. A test fills in the fixture's profile
 * and engines first, calls run, and reads the results once that returns. Step rows are addressed
 * by index, from 0 for the version over archive, inspection, notes and disk image to 5 for
 * notarization, so a change in the order of the steps shifts these numbers. To act in the middle
 * of a run, a test names an engine call in holdAt, and its onHold handler has to arrange the
 * release that lets the run go on. Log and error texts are mostly compared word for word, so a new
 * wording in the pipeline has to be repeated here.
 */
#include "PipelineTestSupport.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <sys/stat.h>

namespace {

// Builds a 40-character hash by repeating the given text: "a" has length 1 and is repeated 40
// times. The length of the text has to divide 40, since the integer division would otherwise leave
// the hash short, and an empty text would divide by zero.
SigningCertificate certificate(const char *hash, const char *name)
{
    return SigningCertificate(QString::fromLatin1(hash).repeated(40 / int(qstrlen(hash))), QString::fromUtf8(name));
}

// These two differ in the start of their names, and that is what the tests of identity choice and
// notarization rest on: the first is taken for a Developer ID, the second for a development
// identity.
const SigningCertificate kDeveloperID = certificate("a", "Developer ID Application: Jane Appleseed (TEAM123456)");
const SigningCertificate kDevelopment = certificate("b", "Apple Development: Jane Appleseed (DEV1234567)");

// The lines of the log from the first that equals `first`, `count` of them.
QStringList linesFrom(const QStringList &lines, const QString &first, qsizetype count)
{
    // A missing line gives -1, which mid would clip and answer with lines from the start of the
    // log. The empty list makes the caller's comparison fail plainly instead.
    const qsizetype at = lines.indexOf(first);
    return at < 0 ? QStringList() : lines.mid(at, count);
}

} // namespace

// Preflight.

TEST(PipelinePreflight, OpensTheLogAndBuildsTheWorkingCopy)
{
    PipelineFixture f;
    // Branch, short commit, full commit and changed files, in that order. The log line shows the
    // short commit and the number of files, here 2, and not the full commit or the file names.
    f.engines->status = AppSourceStatus {QStringLiteral("main"), QStringLiteral("abc1234"),
        QStringLiteral("abc1234ffff"), {QStringLiteral("a.swift"), QStringLiteral("b.swift")}};
    // The development certificate comes first on purpose: picking the Developer ID then shows that
    // its kind decides and not its place in the list.
    f.engines->certificates = {kDevelopment, kDeveloperID};
    f.run();
    const QStringList lines = f.lines();
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines.mid(0, 8),
        (QStringList {kLogSeparator, QStringLiteral("Releasing Orbit v1.2.0 (Build 42)"),
            QStringLiteral("Source: ") + f.projectURL(),
            QStringLiteral("App source: main @ abc1234 (2 local changes before build)"), kLogSeparator,
            QStringLiteral("Building current app working copy, including local project edits"),
            QStringLiteral("Success: Auto-detected Developer ID: ") + kDeveloperID.name,
            QStringLiteral("\n[1/6] Building Xcode Archive")}));
    EXPECT_EQ(f.engines->archiveIdentity, kDeveloperID.name);
    EXPECT_TRUE(f.errorLines().isEmpty());
    // A source that has to be built gets the full list of eight steps; an app that is already
    // built gets three, as the test of the source address shows.
    EXPECT_EQ(f.manager->steps().size(), 8);
}

// The line after the project's address says what the read of the app's source found: its branch, commit and
// changes; that git gave no answer, and why (the line was left out, as for a folder without a repository); nothing
// for a folder without a repository.
TEST(PipelinePreflight, TheAppSourceLineSaysWhatTheReadFound)
{
    struct Case
    {
        const char *name;
        std::optional<AppSourceStatus> status;
        std::optional<QString> failure;
        std::optional<QString> line;
    };
    const Case cases[] = {
        {"read", AppSourceStatus {QStringLiteral("main"), QStringLiteral("0108726"), QStringLiteral("0108726ffff"), {}},
            std::nullopt, QStringLiteral("App source: main @ 0108726 (0 local changes before build)")},
        {"git gave no answer", std::nullopt, QStringLiteral("Git did not answer within 15 seconds."),
            QStringLiteral("App source: not read. Git did not answer within 15 seconds.")},
        {"git could not start", std::nullopt, QStringLiteral("git could not be started."),
            QStringLiteral("App source: not read. git could not be started.")},
        {"no repository", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the status and the failure text of one case out of the
        // next.
        PipelineFixture f;
        f.engines->status = c.status;
        f.engines->statusFailure = c.failure;
        f.run();
        const QStringList lines = f.lines();
        // The checks below index the list directly, so a log that is too short has to end the test
        // here rather than read past its end.
        ASSERT_GE(lines.size(), 5);
        EXPECT_EQ(lines[2], QStringLiteral("Source: ") + f.projectURL());
        // Where no line is expected, index 3 must hold the separator that closes the opening
        // block. This proves that the line is left out altogether and not written empty.
        EXPECT_EQ(lines[3], c.line.value_or(kLogSeparator));
        // The read decides nothing about what is built.
        EXPECT_TRUE(f.manager->completedManifest());
    }
}

TEST(PipelinePreflight, OpeningWithoutVersionStatusOrIdentity)
{
    PipelineFixture f;
    // The request's defaults carry a version and a build number, so both have to be taken out. The
    // title then shrinks from "Releasing Orbit v1.2.0 (Build 42)" to "Releasing Orbit".
    RunRequest request;
    request.version.reset();
    request.buildNumber.reset();
    f.run(request);
    const QStringList lines = f.lines();
    EXPECT_EQ(lines.mid(0, 5),
        (QStringList {kLogSeparator, QStringLiteral("Releasing Orbit"), QStringLiteral("Source: ") + f.projectURL(),
            kLogSeparator, QStringLiteral("Building current app working copy, including local project edits")}));
    // The archive heading follows the working copy line directly: with no identity found and
    // notarization not asked for, the choice of an identity logs nothing.
    EXPECT_EQ(lines[5], QStringLiteral("\n[1/6] Building Xcode Archive"));
    EXPECT_FALSE(f.engines->archiveIdentity);
    // Without version and build the version row stays pending and nothing is written.
    EXPECT_EQ(f.manager->steps()[0].status, StepStatus::pending);
    EXPECT_TRUE(f.engines->writtenVersions.isEmpty());
    EXPECT_TRUE(f.engines->calls.contains(QStringLiteral("archive")));
}

TEST(PipelinePreflight, WhatTheSourceAddressNamesDecidesTheStepList)
{
    struct Case
    {
        const char *name;
        QString url;
        bool full;
    };
    // One fixture serves all four cases, and the built app comes last after three full builds. The
    // check that its log has no archive heading therefore also needs the log to start afresh with
    // each run.
    PipelineFixture f;
    writeFile(f.folder.filePath(QStringLiteral("Folder/App.xcworkspace/contents.xcworkspacedata")));
    QDir().mkpath(f.folder.filePath(QStringLiteral("Built/Orbit.app")));
    const Case cases[] = {
        {"project", f.projectURL(), true},
        {"workspace", f.folder.filePath(QStringLiteral("Folder/App.xcworkspace")), true},
        {"folder holding a project", f.folder.filePath(QStringLiteral("Folder")), true},
        {"built app", f.folder.filePath(QStringLiteral("Built/Orbit.app")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded calls pile up from run to run. Without this, the built app's case would
        // still find the "archive" calls of the cases before it.
        f.engines->calls.clear();
        RunRequest request;
        request.projectURL = c.url;
        f.run(request);
        EXPECT_EQ(f.manager->steps().size(), c.full ? 8 : 3);
        EXPECT_EQ(f.engines->calls.contains(QStringLiteral("archive")), c.full);
        EXPECT_EQ(f.lines().contains(QStringLiteral("\n[1/6] Building Xcode Archive")), c.full);
        ASSERT_TRUE(f.engines->diskImageOptions);
        // After a build, the disk image is made from the app the engines exported; for a built app
        // it is made from the source address itself, with no copy in between.
        EXPECT_EQ(f.engines->diskImageOptions->appURL, c.full ? f.engines->appPath() : c.url);
        EXPECT_TRUE(f.manager->completedManifest());
    }
}

TEST(PipelinePreflight, ACommittedBranchBuildsInItsWorktree)
{
    PipelineFixture f;
    // The log shows at most seven characters of the commit: "0123456789abcdef" becomes "0123456",
    // while "01234" is shorter than that and stays whole.
    for (const char *commit : {"0123456789abcdef", "01234"}) {
        RunRequest request;
        request.appSource = AppSourceSelection::committed(QStringLiteral("release/2.0"), QString::fromLatin1(commit));
        // Both runs share the fixture, so the list is emptied to show that this run removes its
        // worktree exactly once. Otherwise the second run would be compared with two entries.
        f.engines->removedCheckouts.clear();
        f.run(request);
        EXPECT_TRUE(f.lines().contains(QStringLiteral("Building committed app branch 'release/2.0' @ ")
            + QString::fromLatin1(commit).left(7) + QStringLiteral("; local app edits excluded")));
        EXPECT_EQ(f.engines->removedCheckouts, QStringList {f.engines->checkoutFolder()});
    }
}

// A project moved or renamed since the review stops the run with the project's name and where it was, before the
// run writes anything into it (it used to fail on the first file it could not write, its Info.plist).
TEST(PipelinePreflight, AProjectMovedAwayStopsTheRunNamingTheProject)
{
    struct Case
    {
        const char *name;
        // The engine call during which the project goes; none: before the run.
        const char *during;
        // Moved away: its folder; otherwise the project itself is renamed.
        bool folder;
    };
    for (const Case &c :
        {Case {"folder moved before the run", nullptr, true}, Case {"project renamed before the run", nullptr, false},
            Case {"folder moved while Xcode is checked", "validateXcode", true}}) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        const QString project = f.projectURL();
        const QString moved = QFileInfo(project).absolutePath();
        // The assertion macro returns from the function it stands in, which has to return void.
        // Here it leaves this lambda and not the test, so after a failed rename the test would go
        // on and fail in its later checks.
        const auto moveAway = [&] {
            ASSERT_TRUE(c.folder ? QDir().rename(moved, moved + QStringLiteral(" (old)"))
                                 : QDir().rename(project, moved + QStringLiteral("/Orbit 2.xcodeproj")));
        };
        if (c.during) {
            // The project is still in place when this run starts, so one look at the beginning
            // would not be enough: the run has to notice the loss after the Xcode check and before
            // it loads the project.
            f.engines->holdAt = QString::fromLatin1(c.during);
            f.engines->onHold = [&](const QString &) {
                moveAway();
                // The release is queued on the event loop, so it comes after this handler has
                // returned and the held call is really waiting.
                QTimer::singleShot(0, [&] { f.engines->release(); });
            };
        } else {
            moveAway();
        }
        f.run();
        // The sentence names the path from before the move, as that is where the user has to put
        // the project back. The project variable was read before the rename for this reason.
        const QString sentence = QStringLiteral("The Xcode project of Orbit is missing: nothing exists at ") + project
            + QStringLiteral(". Move it back or relink the app to its project before shipping.");
        EXPECT_EQ(f.manager->errorMessage(), sentence);
        EXPECT_EQ(f.errorLines(), QStringList {QStringLiteral("Error: ") + sentence});
        EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
        // Loading, configuring and writing the version are the steps that would touch the project,
        // so the absence of all three shows that the run stopped ahead of them.
        EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("loadProject")));
        EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("configureProject")));
        EXPECT_TRUE(f.engines->writtenVersions.isEmpty());
        EXPECT_FALSE(f.manager->completedManifest());
    }
}

TEST(PipelinePreflight, AFeedWithoutABuildNumberStopsBeforeAnythingIsBuilt)
{
    PipelineFixture f;
    // The path of an appcast is enough to make this a release with Sparkle updates, which needs a
    // build number. Without that path a run without a build number goes through, as an earlier
    // test shows.
    f.profile.sparkle.appcastPath = f.folder.filePath(QStringLiteral("site/appcast.xml"));
    RunRequest request;
    request.buildNumber.reset();
    f.run(request);
    EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("Choose a build number before releasing Sparkle updates."));
    EXPECT_EQ(f.errorLines(), QStringList {"Error: Choose a build number before releasing Sparkle updates."});
    EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
    EXPECT_EQ(f.manager->steps()[0].message, QStringLiteral("Choose a build number before releasing Sparkle updates."));
    // The request alone shows what is missing, so the run ends before it spends time on checking
    // Xcode.
    EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("validateXcode")));
    // A failed run plays this one sound and no other, and plays it once.
    EXPECT_EQ(f.sounds->played, QStringList {"Basso"});
}

TEST(PipelinePreflight, CancelWhileTheSourceIsReadEndsBeforeAWorktreeIsMade)
{
    PipelineFixture f;
    f.engines->holdAt = QStringLiteral("sourceStatus");
    f.engines->onHold = [&](const QString &) {
        // The cancel arrives while the read of the source is still pending. The run has to see it
        // when the read returns, before it moves on to the worktree that this committed source
        // would need.
        f.manager->cancel();
        QTimer::singleShot(0, [&] { f.engines->release(); });
    };
    RunRequest request;
    request.appSource = AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("0123456789"));
    f.run(request);
    EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
    EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("prepareCheckout")));
    // No worktree was made, so there is none to remove: the cleanup must not ask the engine to
    // remove a folder that was not prepared.
    EXPECT_TRUE(f.engines->removedCheckouts.isEmpty());
    EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
    // The row carries the short word, while the manager's error message holds the full sentence.
    EXPECT_EQ(f.manager->steps()[0].message, QStringLiteral("Cancelled"));
}

TEST(PipelinePreflight, ChoosesTheSigningIdentity)
{
    // Two certificates with one name and different hashes: the name can't tell them apart, so the
    // choice between them has to be made by hash.
    const SigningCertificate twinA = certificate("c", "Apple Development: Twin (T1)");
    const SigningCertificate twinB = certificate("d", "Apple Development: Twin (T1)");
    struct Case
    {
        const char *name;
        QString configured;
        bool notarization;
        QList<SigningCertificate> keychain;
        std::optional<QString> identity;
        QStringList lines;
        QStringList errors;
    };
    // A configured name wins, even if the keychain doesn't list it. If it is listed twice, the
    // hash of the first match stands in for the name, so twinA's is expected here. With nothing
    // configured, the first Developer ID anywhere in the list is taken, and failing that the first
    // certificate. An empty keychain leaves the identity unset, which draws a warning if
    // notarization is on.
    const Case cases[] = {
        {"configured, keychain empty", kDeveloperID.name, true, {}, kDeveloperID.name, {}, {}},
        {"configured and listed once", twinA.name, false, {twinA}, twinA.name, {}, {}},
        {"configured and listed twice", twinA.name, false, {kDeveloperID, twinA, twinB}, twinA.hash,
            {QStringLiteral("   Warning: Ambiguous certificate '") + twinA.name
                + QStringLiteral("' \u2014 pinning to SHA-1: ") + twinA.hash},
            {}},
        {"nothing, notarization on", {}, true, {}, std::nullopt, {},
            {"Warning: Notarization enabled but no signing certificate found. Build will likely fail at Apple."}},
        {"nothing, notarization off", {}, false, {}, std::nullopt, {}, {}},
        {"first Developer ID", {}, false, {kDevelopment, kDeveloperID}, kDeveloperID.name,
            {QStringLiteral("Success: Auto-detected Developer ID: ") + kDeveloperID.name}, {}},
        {"first identity", {}, false, {kDevelopment, twinA}, kDevelopment.name,
            {QStringLiteral("Success: Auto-detected development signing identity: ") + kDevelopment.name}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        f.profile.notarization.signingIdentity = c.configured;
        f.profile.notarization.enabled = c.notarization;
        f.engines->certificates = c.keychain;
        f.run();
        EXPECT_EQ(f.engines->archiveIdentity, c.identity);
        const QStringList lines = f.lines();
        // The choice of an identity logs between these two lines, so the slice between them holds
        // its messages and nothing else. With the working copy line at 4 and the archive heading
        // at 6, mid(5, 1) yields the one line at 5.
        const qsizetype start
            = lines.indexOf(QStringLiteral("Building current app working copy, including local project edits"));
        const qsizetype end = lines.indexOf(QStringLiteral("\n[1/6] Building Xcode Archive"));
        // An error line appears in the log as well, so both lists are expected there. No case
        // fills both, so their order among each other is left open.
        EXPECT_EQ(lines.mid(start + 1, end - start - 1), c.lines + c.errors);
        // The warning about an ambiguous certificate is an ordinary log line, as the run has
        // settled it by pinning; the one about a missing certificate counts as an error line,
        // though the run still reaches the archive.
        EXPECT_EQ(f.errorLines(), c.errors);
    }
}

// Archive stage.

TEST(PipelineArchive, SettlesTheScheme)
{
    struct Case
    {
        const char *name;
        QString requested;
        std::optional<QString> selected;
        QStringList schemes;
        std::optional<QString> defaultScheme;
        bool committed;
        QString built;
        QString line;
    };
    const QString info = QStringLiteral("   Info: Target scheme '");
    // A requested scheme is built if the project lists it; otherwise the project's default is
    // taken if listed, and then the first one listed. "Gone" with the schemes Tools and Orbit and
    // the default "Other" ends at Tools, since "Other" is not listed either. If the project lists
    // nothing, there is nothing to check against and "Gone" is kept. An empty request takes the
    // profile's scheme, then the app's name.
    const Case cases[] = {
        {"listed", "Orbit", {}, {"Tools", "Orbit"}, "Tools", false, "Orbit", {}},
        {"default instead", "Gone", {}, {"Tools", "Orbit"}, "Orbit", false, "Orbit",
            info + "Gone' not found in Orbit; falling back to 'Orbit'"},
        {"first instead", "Gone", {}, {"Tools", "Orbit"}, std::nullopt, false, "Tools",
            info + "Gone' not found in Orbit; falling back to 'Tools'"},
        {"unlisted default", "Gone", {}, {"Tools", "Orbit"}, "Other", false, "Tools",
            info + "Gone' not found in Orbit; falling back to 'Tools'"},
        {"nothing listed", "Gone", {}, {}, "Orbit", false, "Gone", {}},
        {"profile's scheme", "", "Tools", {"Tools"}, {}, false, "Tools", {}},
        {"app name", "", std::nullopt, {"Orbit"}, {}, false, "Orbit", {}},
        {"branch with the scheme", "Orbit", {}, {"Orbit"}, {}, true, "Orbit", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        f.profile.selectedScheme = c.selected;
        f.engines->project.schemes = c.schemes;
        f.engines->project.defaultScheme = c.defaultScheme;
        RunRequest request;
        request.scheme = c.requested;
        if (c.committed)
            request.appSource = AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("abcdef0123"));
        f.run(request);
        EXPECT_EQ(f.engines->archivedScheme, c.built);
        const QStringList lines = f.lines();
        // Looks for the start of the notice and not its full text, so a case that expects silence
        // also fails on a notice with other names in it.
        const bool logged
            = std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(info); });
        EXPECT_EQ(logged, !c.line.isEmpty());
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(f.lines().contains(c.line));
        }
    }
}

TEST(PipelineArchive, ABranchWithoutTheSchemeStopsWithoutFallingBack)
{
    PipelineFixture f;
    // For a working copy this list would lead to a fallback to Tools. For a committed branch the
    // run has to stop, as it would otherwise ship another scheme than the one asked for.
    f.engines->project.schemes = {QStringLiteral("Tools")};
    RunRequest request;
    request.scheme = QStringLiteral("Orbit");
    request.appSource = AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("abcdef0123"));
    f.run(request);
    const QString expected = QStringLiteral("The selected app branch does not contain the 'Orbit' Xcode scheme. Choose "
                                            "another branch or scheme before shipping.");
    EXPECT_EQ(f.manager->errorMessage(), expected);
    EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("archive")));
    // The archive row must stay untouched: the scheme is checked before that step begins.
    EXPECT_EQ(f.manager->steps()[1].status, StepStatus::pending);
    // No step ran: the failure is the preflight's stage, marked on the first row.
    EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
}

TEST(PipelineArchive, SyncsTheVersionAndReportsItsProgress)
{
    PipelineFixture f;
    QString whileRunning;
    // The progress message is gone by the end of the run, replaced by the final one, so it has to
    // be read while the call that reads the version is held.
    f.engines->holdAt = QStringLiteral("readVersionInfo");
    f.engines->onHold = [&](const QString &) {
        whileRunning = f.manager->steps()[0].message;
        QTimer::singleShot(0, [&] { f.engines->release(); });
    };
    RunRequest request;
    request.version = QStringLiteral("2.0");
    request.buildNumber = 15;
    f.run(request);
    EXPECT_EQ(whileRunning, QStringLiteral("Syncing v2.0 (Build 15)..."));
    EXPECT_EQ(f.manager->steps()[0].status, StepStatus::succeeded);
    EXPECT_EQ(f.manager->steps()[0].message, QStringLiteral("v2.0 (Build 15)"));
    EXPECT_TRUE(f.lines().contains(QStringLiteral("   Success: Info.plist synchronized (v2.0 \u2022 Build 15)")));
    // One entry in the list shows that the version is written once in the run, with the requested
    // values and not those found in the project.
    EXPECT_EQ(f.engines->writtenVersions, (QList<std::pair<QString, qint64>> {{QStringLiteral("2.0"), 15}}));
    EXPECT_EQ(f.manager->steps()[1].message, QStringLiteral("Exported Orbit.app"));
}

TEST(PipelineArchive, AVersionWarningIsLoggedAndABlockerStops)
{
    PipelineFixture f;
    // A build below the project's: a warning.
    f.engines->versionInfo = VersionInfo {QStringLiteral("1.0"), 50, std::nullopt, std::nullopt, 51};
    // The default request carries build 42. Being below the project's 50 is worth a notice but
    // does not stop the run.
    f.run();
    EXPECT_TRUE(f.lines().contains(QStringLiteral(
        "   Info: Version notice: Build 42 is lower than current Xcode project build (50). Recommended build: 50.")));
    EXPECT_TRUE(f.manager->completedManifest());

    // A build already published: a blocker, and nothing is written.
    f.engines->versionInfo = VersionInfo {QStringLiteral("1.0"), 40, QStringLiteral("1.1"), 42, 43};
    // The first run went through and wrote its version; without clearing that entry the check for
    // an empty list below would fail.
    f.engines->writtenVersions.clear();
    f.run();
    // The published build is 42 and the requested one is also 42, so equality already blocks:
    // clients on that build would not see an update. The first build that passes is 43. That the
    // project's own 40 is lower does not help.
    EXPECT_EQ(f.manager->errorMessage(),
        QStringLiteral(
            "Build 42 is \u2264 highest known published build (42 (v1.1)). Sparkle clients already on build 42 "
            "will ignore this release. Set build to at least 43."));
    EXPECT_TRUE(f.engines->writtenVersions.isEmpty());
    EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
}

TEST(PipelineArchive, ToolFailuresEndTheRunOnTheirStep)
{
    struct Case
    {
        const char *engine;
        int failedRow;
    };
    // The checks of Xcode, the loading of the project and the writing of the version belong to the
    // first row, so their failures show on row 0. The archive has a row of its own.
    for (const Case &c :
        {Case {"validateXcode", 0}, Case {"loadProject", 0}, Case {"writeVersion", 0}, Case {"archive", 1}}) {
        SCOPED_TRACE(c.engine);
        PipelineFixture f;
        // The error is created up front and stored under the name of the engine call that is to
        // fail with it. The name has to match the call's recorded name.
        f.engines->failures.insert(QString::fromLatin1(c.engine),
            std::make_exception_ptr(makeVellportError(QStringLiteral("Tool said no."), 500)));
        f.run();
        EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("Tool said no."));
        // The tool's text reaches the user in three places: unchanged in the error message and on
        // the row, and behind "Error: " in the log, where it appears once.
        EXPECT_EQ(f.errorLines(), QStringList {"Error: Tool said no."});
        EXPECT_EQ(f.manager->steps()[c.failedRow].status, StepStatus::failed);
        EXPECT_EQ(f.manager->steps()[c.failedRow].message, QStringLiteral("Tool said no."));
        // Inspection is the first engine call after the archive, so its absence shows that none of
        // the four failures lets the run continue.
        EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("inspect")));
    }
}

// Inspection, notes and disk image.

TEST(PipelinePackaging, ReportsTheInspectedApp)
{
    struct Case
    {
        bool signed_;
        std::optional<QString> team;
        QString line;
    };
    // The team is shown if the signature names one. A signed app without a team reads "Developer
    // ID", and an app reported as not signed reads "Ad-hoc".
    const Case cases[] = {{true, QStringLiteral("TEAM123456"), QStringLiteral("Yes (TEAM123456)")},
        {true, std::nullopt, QStringLiteral("Yes (Developer ID)")}, {false, std::nullopt, QStringLiteral("Ad-hoc")}};
    for (const Case &c : cases) {
        PipelineFixture f;
        f.engines->app.isCodesigned = c.signed_;
        f.engines->app.signingTeam = c.team;
        f.run();
        // The heading and the five lines after it are compared as one block, so an extra line
        // between them fails the test too.
        EXPECT_EQ(linesFrom(f.lines(), QStringLiteral("\n[2/6] Codesigning & Verifying Application Bundle"), 6),
            (QStringList {QStringLiteral("\n[2/6] Codesigning & Verifying Application Bundle"),
                QStringLiteral("   Success: Name:           Orbit"),
                QStringLiteral("   Success: Bundle ID:      com.example.orbit"),
                QStringLiteral("   Success: Version:        v1.2.0 (Build 42)"),
                QStringLiteral("   Success: Architectures:  arm64, x86_64"),
                QStringLiteral("   Success: Codesigned:     ") + c.line}));
        EXPECT_EQ(f.manager->steps()[2].message, QStringLiteral("v1.2.0 (Build 42)"));
        // The next line dereferences the optional, so an empty one has to end the test first.
        ASSERT_TRUE(f.manager->appInfo());
        EXPECT_EQ(f.manager->appInfo()->appURL, f.engines->appPath());
    }
}

TEST(PipelinePackaging, WritesTheNotesAndTheDiskImageNamedAfterTheProfile)
{
    PipelineFixture f;
    // The built app's name differs from the profile's "Orbit". File names and volume name below
    // must therefore come from the profile, or they would read "Orbit Pro".
    f.engines->app.displayName = QStringLiteral("Orbit Pro");
    // A leading "~" is replaced with the fixture's home folder, while "$HOME" in the next path is
    // no shell variable here and is passed on as written.
    f.profile.dmgDesign.backgroundPath = QStringLiteral("~/Pictures/bg.png");
    f.profile.dmgDesign.retinaBackgroundPath = QStringLiteral("$HOME/bg@2x.png");
    // An empty volume name is filled in from the app's name, as "Orbit Installer".
    f.profile.dmgDesign.volumeName.clear();
    f.profile.notarization.signingIdentity = kDeveloperID.name;
    f.run();
    const QString notes = f.outputFolder() + QStringLiteral("/Orbit.md");
    EXPECT_EQ(readFile(notes), QByteArray("- Faster orbits"));
    EXPECT_TRUE(f.lines().contains(QStringLiteral("   Success: Release notes saved to Orbit.md")));
    EXPECT_EQ(f.manager->steps()[3].message, QStringLiteral("Orbit.md"));
    ASSERT_TRUE(f.engines->diskImageOptions);
    const DMGBuildOptions &options = *f.engines->diskImageOptions;
    EXPECT_EQ(options.outputDMGURL, f.outputFolder() + QStringLiteral("/Orbit.dmg"));
    EXPECT_EQ(options.config.volumeName, QStringLiteral("Orbit Installer"));
    EXPECT_EQ(options.config.backgroundPath, f.folder.filePath(QStringLiteral("home/Pictures/bg.png")));
    EXPECT_EQ(options.config.retinaBackgroundPath, QStringLiteral("$HOME/bg@2x.png"));
    EXPECT_EQ(options.signingIdentity, kDeveloperID.name);
    EXPECT_EQ(f.manager->steps()[4].status, StepStatus::succeeded);
    // The size in the message is that of the image the engine wrote: 2048 bytes, shown as 2 KB.
    EXPECT_EQ(f.manager->steps()[4].message, QStringLiteral("Orbit.dmg (2 KB)"));

    // A volume name of one blank is kept.
    f.profile.dmgDesign.volumeName = QStringLiteral(" ");
    // The default replaces an empty name and nothing else; the name is not trimmed before that
    // decision.
    f.run();
    EXPECT_EQ(f.engines->diskImageOptions->config.volumeName, QStringLiteral(" "));
}

// A test build after a release: its image and notes get names of their own, and the release's stay as it left
// them (stapling rewrote its image after the build, so a rebuild in its place would show).
TEST(PipelinePackaging, ALocalTestBuildWritesItsOwnFilesBesideTheReleases)
{
    PipelineFixture f;
    f.run();
    const QString volumeName = f.engines->diskImageOptions->config.volumeName;
    const QString releaseImage = f.outputFolder() + QStringLiteral("/Orbit.dmg");
    const QString releaseNotes = f.outputFolder() + QStringLiteral("/Orbit.md");
    // Marks the release's image with text of its own. A build in the same place would replace it
    // with the engine's 2048 bytes, and the comparison after the test build would show that.
    writeFile(releaseImage, "notarized and stapled");

    RunRequest test;
    test.kind = PipelineRunKind::localTestBuild;
    test.releaseNotes = QStringLiteral("- Trying the new orbit");
    f.run(test);
    // The checks that follow dereference the manifest, which a failed run does not leave, so the
    // test ends here on an error and prints its message.
    ASSERT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
    EXPECT_EQ(readFile(releaseImage), QByteArray("notarized and stapled"));
    EXPECT_EQ(readFile(releaseNotes), QByteArray("- Faster orbits"));

    const QString testImage = f.outputFolder() + QStringLiteral("/Orbit-test.dmg");
    const QString testNotes = f.outputFolder() + QStringLiteral("/Orbit-test.md");
    EXPECT_EQ(f.engines->diskImageOptions->outputDMGURL, testImage);
    // The path in the options alone doesn't prove that a file was made, so the size of the image
    // on disk is checked as well.
    EXPECT_EQ(QFileInfo(testImage).size(), 2048);
    EXPECT_EQ(readFile(testNotes), QByteArray("- Trying the new orbit"));
    // The volume inside keeps the app's own name.
    EXPECT_EQ(f.engines->diskImageOptions->config.volumeName, volumeName);
    EXPECT_TRUE(f.lines().contains(QStringLiteral("   Success: Release notes saved to Orbit-test.md")));
    EXPECT_EQ(f.manager->steps()[3].message, QStringLiteral("Orbit-test.md"));
    EXPECT_EQ(f.manager->steps()[4].message, QStringLiteral("Orbit-test.dmg (2 KB)"));
    EXPECT_TRUE(f.lines().contains(QStringLiteral("DMG:   ") + testImage));
    EXPECT_TRUE(f.lines().contains(QStringLiteral("Notes: ") + testNotes));
    // The record keeps file URLs, unlike the options and the log, which use plain paths. Both
    // entries must name the test files, or the record would lead to the release's.
    EXPECT_EQ(f.manager->completedManifest()->dmgURL, QUrl::fromLocalFile(testImage));
    EXPECT_EQ(f.manager->completedManifest()->notesURL, QUrl::fromLocalFile(testNotes));

    // The next release still writes the release's names.
    f.run();
    EXPECT_EQ(f.engines->diskImageOptions->outputDMGURL, releaseImage);
    // The separation holds in both directions: a release leaves the notes of an earlier test build
    // as they are.
    EXPECT_EQ(readFile(testNotes), QByteArray("- Trying the new orbit"));
}

TEST(PipelinePackaging, BlankNotesGetTheDefaultTextAndOtherNotesStayAsWritten)
{
    PipelineFixture f;
    RunRequest request;
    // Blanks, tabs and line breaks count as no notes. The check decides between default and given
    // text but doesn't trim: the padded text further down keeps its leading spaces and last line
    // break, in the file and in the record.
    request.releaseNotes = QStringLiteral(" \n\t\n ");
    f.run(request);
    EXPECT_EQ(readFile(f.outputFolder() + QStringLiteral("/Orbit.md")),
        QByteArray(
            "# What's New in Orbit v1.2.0\n\n- Release build for macOS.\n- Performance and stability improvements."));
    request.releaseNotes = QStringLiteral("  - Padded  \n");
    f.run(request);
    EXPECT_EQ(readFile(f.outputFolder() + QStringLiteral("/Orbit.md")), QByteArray("  - Padded  \n"));
    EXPECT_EQ(f.manager->completedManifest()->releaseNotes, QStringLiteral("  - Padded  \n"));
}

// The notes file can't be written: the run goes on with the text, and the notes row, the summary and the record
// all say there is no file rather than pointing to one.
TEST(PipelinePackaging, ANotesFileThatCannotBeWrittenIsReportedAndTheRunGoesOn)
{
    PipelineFixture f;
    QDir().mkpath(f.outputFolder());
    // A folder in the notes file's place: the write fails.
    QDir().mkpath(f.outputFolder() + QStringLiteral("/Orbit.md/inside"));
    f.run();
    EXPECT_FALSE(f.lines().contains(QStringLiteral("   Success: Release notes saved to Orbit.md")));
    const QStringList lines = f.lines();
    // Compares the beginning up to the path and leaves the rest open, as the words after it may
    // give the system's own reason.
    const bool warned = std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
        return line.startsWith(QStringLiteral("   Warning: Release notes could not be saved to ") + f.outputFolder()
            + QStringLiteral("/Orbit.md"));
    });
    EXPECT_TRUE(warned);
    // The summary joins a row's key, status and message with colons. The row counts as skipped and
    // not as failed, since the run itself succeeds.
    EXPECT_TRUE(f.stepSummary().contains(QStringLiteral("notes:Skipped:Not saved")))
        << f.stepSummary().join(' ').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Notes: Not saved")));
    ASSERT_TRUE(f.manager->completedManifest());
    EXPECT_EQ(f.manager->completedManifest()->releaseNotes, QStringLiteral("- Faster orbits"));
    // The text survives in the record although the file does not exist, so an absent address must
    // not be read as absent notes.
    EXPECT_EQ(f.manager->completedManifest()->notesURL, std::nullopt);
}

// An app name whose disk image or notes file can't be named (a folder entry holds at most 255 bytes, and the notes
// and the website's copy of the image are written through copies named "<name>.md.XXXXXX" and
// "<name>.dmg.XXXXXX" where the system makes no unnamed temporary files, as on a Mac) is refused before anything
// is built; a test build's files carry "-test", so its limit is lower, but it copies nothing into the website.
TEST(PipelinePreflightNames, AnAppNameTooLongForItsFilesIsRefusedBeforeTheBuild)
{
    const QString sentence = QStringLiteral("The app name is too long to name its disk image and release notes files: "
                                            "it takes %1 bytes, and at most %2 fit. Shorten the app name.");
    // For a release the image's copy sets the limit: ".dmg.XXXXXX" takes 11 bytes, and 255 - 11 =
    // 244. For a test build it is the notes' copy: "-test.md.XXXXXX" takes 15, and 255 - 15 = 240.
    // Bytes count and not characters: the letter U+00F6 takes two in UTF-8, so 122 of them fill
    // the 244, and one more "O" makes 245 bytes in only 123 characters.
    const struct
    {
        const char *name;
        QString appName;
        PipelineRunKind kind;
        QString error;
    } cases[] = {
        {"the longest name a release takes", QString(244, QLatin1Char('O')), PipelineRunKind::release, {}},
        {"one byte more, for the website image's temporary copy", QString(245, QLatin1Char('O')),
            PipelineRunKind::release, sentence.arg(245).arg(244)},
        {"the longest name in two-byte letters", QString(122, QChar(0x00F6)), PipelineRunKind::release, {}},
        {"a name long in bytes, not in characters", QString(122, QChar(0x00F6)) + QLatin1Char('O'),
            PipelineRunKind::release, sentence.arg(245).arg(244)},
        {"the longest name a test build takes", QString(240, QLatin1Char('O')), PipelineRunKind::localTestBuild, {}},
        {"one byte more for a test build", QString(241, QLatin1Char('O')), PipelineRunKind::localTestBuild,
            sentence.arg(241).arg(240)},
        {"three hundred characters", QString(300, QLatin1Char('O')), PipelineRunKind::release,
            sentence.arg(300).arg(244)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        f.profile.appName = c.appName;
        RunRequest request;
        request.kind = c.kind;
        f.run(request);
        // Names at the limit have to go through the entire run without an error, so that the limit
        // is shown to be exact and not merely low enough.
        if (c.error.isEmpty()) {
            EXPECT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
            continue;
        }
        EXPECT_EQ(f.manager->errorMessage(), c.error);
        EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
        EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("validateXcode")));
        EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("buildDiskImage")));
        // Not even the output folder may exist: the refusal comes before the first thing the run
        // creates there.
        EXPECT_FALSE(QFileInfo::exists(f.outputFolder()));
    }
}

TEST(PipelinePackaging, AnAppNameCannotLeaveTheOutputFolder)
{
    PipelineFixture f;
    // As a path, this name would climb two folders up. The slashes are replaced with hyphens,
    // which gives "..-..-Escape-Orbit": the dots stay, but without a separator they are ordinary
    // characters in a single file name.
    f.profile.appName = QStringLiteral("../../Escape/Orbit");
    f.run();
    EXPECT_EQ(f.engines->diskImageOptions->outputDMGURL, f.outputFolder() + QStringLiteral("/..-..-Escape-Orbit.dmg"));
    EXPECT_TRUE(QFileInfo::exists(f.outputFolder() + QStringLiteral("/..-..-Escape-Orbit.md")));
    EXPECT_FALSE(QFileInfo::exists(f.folder.filePath(QStringLiteral("Escape"))));
}

TEST(PipelinePackaging, TheBuiltAppMustCarryTheProfilesFeedAddress)
{
    struct Case
    {
        const char *name;
        std::optional<QString> feed;
        bool passes;
    };
    // The address is compared character by character, so a slash at the end is already a mismatch,
    // and an app with no feed address fails just the same.
    const Case cases[] = {
        {"same", QStringLiteral("https://orbit.example.com/downloads/appcast.xml"), true},
        {"trailing slash", QStringLiteral("https://orbit.example.com/downloads/appcast.xml/"), false},
        {"none", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        f.profile.sparkle.appcastPath = f.folder.filePath(QStringLiteral("site/appcast.xml"));
        // The expected address lies beside the downloads: "/downloads/{dmg}" leads to
        // "/downloads/appcast.xml".
        f.profile.sparkle.downloadURLPattern = QStringLiteral("https://orbit.example.com/downloads/{dmg}");
        f.engines->app.sparkleFeedURL = c.feed;
        f.run();
        // A passing case is followed through the inspection alone; how the rest of its run ends is
        // not checked here.
        if (c.passes) {
            EXPECT_TRUE(f.manager->appInfo());
            EXPECT_TRUE(f.lines().contains(QStringLiteral("   Success: Name:           Orbit")));
            continue;
        }
        EXPECT_EQ(f.manager->errorMessage(),
            QStringLiteral("The built app's Sparkle feed URL does not match this app's release profile. Expected "
                           "https://orbit.example.com/downloads/appcast.xml, found ")
                + c.feed.value_or(QStringLiteral("none"))
                + QStringLiteral(". Update the Sparkle download URL pattern and try again."));
        // The app's details are published after the check of the address, so a refused app must
        // not show up there even though it was inspected.
        EXPECT_FALSE(f.manager->appInfo());
        EXPECT_EQ(f.manager->steps()[2].status, StepStatus::failed);
        // The notes come after the inspection, so a mismatch has to leave no notes file behind.
        EXPECT_FALSE(QFileInfo::exists(f.outputFolder() + QStringLiteral("/Orbit.md")));
    }
}

TEST(PipelinePackaging, ADiskImageFailureLeavesTheNotesAndMarksTheStep)
{
    PipelineFixture f;
    f.engines->failures.insert(QStringLiteral("buildDiskImage"),
        std::make_exception_ptr(
            VellportError(QStringLiteral("Vellport.DMG"), 500, QStringLiteral("Could not mount the disk image."))));
    f.run();
    EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("Could not mount the disk image."));
    EXPECT_EQ(f.manager->steps()[4].status, StepStatus::failed);
    // A failure marks its own row and leaves finished ones alone, so the user can see how far the
    // run got.
    EXPECT_EQ(f.manager->steps()[3].status, StepStatus::succeeded);
    EXPECT_TRUE(QFileInfo::exists(f.outputFolder() + QStringLiteral("/Orbit.md")));
    EXPECT_TRUE(f.manager->appInfo());
    // The details of the inspected app stay available after a failure, but the record of a
    // finished run must be absent, as its presence stands for success throughout these tests.
    EXPECT_FALSE(f.manager->completedManifest());
}

// Notarization.

TEST(PipelineNotarization, FollowsTheKindOfTheChosenIdentity)
{
    const SigningCertificate twinA = certificate("e", "Developer ID Application: Twin (T2)");
    const SigningCertificate twinB = certificate("f", "Developer ID Application: Twin (T2)");
    struct Case
    {
        const char *name;
        QString configured;
        QList<SigningCertificate> keychain;
        bool enabled;
        QString keychainProfile;
        QString outcome; // empty: notarized
    };
    // Two reasons for skipping: the first covers a missing identity and notarization that is off
    // or has no keychain profile, the second an identity of the wrong kind, which includes the ad
    // hoc "-".
    const QString local = QStringLiteral("Notarization skipped (Local testing mode)");
    const QString development = QStringLiteral("Notarization skipped (Development identity)");
    // Notarization needs a Developer ID, the setting turned on and the name of a keychain profile;
    // taking away one of the three is enough to skip it. A skipped step does not fail the run. For
    // a name that is configured but not listed in the keychain, the kind can be told from the name
    // alone.
    const Case cases[] = {
        {"no identity", {}, {}, true, "JM", local},
        {"development identity", {}, {kDevelopment}, true, "JM", development},
        {"ad hoc", "-", {}, true, "JM", development},
        {"Developer ID, notarization off", {}, {kDeveloperID}, false, "JM", local},
        {"Developer ID, no keychain profile", {}, {kDeveloperID}, true, "", local},
        {"Developer ID", {}, {kDeveloperID}, true, "JM", {}},
        // Two certificates of one name: the identity is pinned to a hash and is still a Developer ID.
        {"pinned Developer ID", twinA.name, {twinA, twinB}, true, "JM", {}},
        {"configured, not in the keychain", kDeveloperID.name, {}, true, "JM", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        f.profile.notarization.signingIdentity = c.configured;
        f.profile.notarization.enabled = c.enabled;
        f.profile.notarization.keychainProfileName = c.keychainProfile;
        f.engines->certificates = c.keychain;
        f.run();
        const PipelineStep &step = f.manager->steps()[5];
        // Both branches check the engine call as well as the row and the record, so that a row
        // reading "Notarized" can't pass without a submission, nor a skipped one hide a
        // submission.
        if (c.outcome.isEmpty()) {
            EXPECT_TRUE(f.engines->calls.contains(QStringLiteral("notarize")));
            EXPECT_EQ(step.status, StepStatus::succeeded);
            EXPECT_EQ(step.message, QStringLiteral("Notarized"));
            EXPECT_EQ(f.manager->completedManifest()->wasNotarized, true);
        } else {
            EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("notarize")));
            EXPECT_EQ(step.status, StepStatus::skipped);
            EXPECT_EQ(step.message, c.outcome);
            EXPECT_TRUE(f.lines().contains(QStringLiteral("   \u21B7 ") + c.outcome));
            EXPECT_EQ(f.manager->completedManifest()->wasNotarized, false);
        }
    }
}

TEST(PipelineNotarization, ARefusedSubmissionEndsTheRunOnItsStep)
{
    PipelineFixture f;
    f.profile.notarization.enabled = true;
    // A Developer ID has to be present, as the step would otherwise be skipped and the failure set
    // up below would not be reached.
    f.engines->certificates = {kDeveloperID};
    f.engines->logLines.insert(QStringLiteral("notarize"), {QStringLiteral("   Submitting Orbit.dmg...")});
    f.engines->failures.insert(QStringLiteral("notarize"),
        std::make_exception_ptr(
            makeVellportError(QStringLiteral("Notarization failed or was marked Invalid:\nstatus: Invalid"), 502)));
    f.run();
    EXPECT_EQ(f.manager->steps()[5].status, StepStatus::failed);
    // The line break inside the message stays within one log entry, so the error list has one
    // element and not two.
    EXPECT_EQ(f.errorLines(), QStringList {"Error: Notarization failed or was marked Invalid:\nstatus: Invalid"});
    // The engine's own lines reach the log unchanged.
    EXPECT_TRUE(f.lines().contains(QStringLiteral("   Submitting Orbit.dmg...")));
    // The image was finished in the step before, and a refusal by the notary does not delete it.
    EXPECT_TRUE(QFileInfo::exists(f.outputFolder() + QStringLiteral("/Orbit.dmg")));
}
