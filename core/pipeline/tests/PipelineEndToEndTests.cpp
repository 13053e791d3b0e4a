// Whole releases of a small app through the real engines: the stand-ins of Apple's tools, real git (the app's
// repository and a website whose bare origin a loopback HTTP server serves as the live site), real Ed25519
// signing checked by openssl, and the profile store that records the release.

#include "AwaitTask.h"
#include "GitSandbox.h"
#include "LoopbackGitServer.h"
#include "LoopbackHttpServer.h"
#include "MacToolsEnvironment.h"
#include "OrbitProject.h"
#include "PipelineTestSupport.h"
#include "ProcessExit.h"
#include "ProfileTestSupport.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "WaitUntil.h"
#include "analytics/MonitoringRecorder.h"
#include "pipeline/PipelineManager.h"
#include "pipeline/ReleaseFileNames.h"
#include "pipeline/ReleaseTemporaryFolder.h"
#include "pipeline/WebsitePushSettling.h"
#include "plist/PlistReader.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProjectPaths.h"
#include "profiles/ReleaseNotificationEvent.h"
#include "publishing/WebDeployer.h"
#include "tools/AppSourceCheckout.h"
#include "tools/XcodeArchiver.h"
#include "updates/SparkleEngine.h"
#include "updates/SparkleKeyManager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDeveloperIDName = QStringLiteral("Developer ID Application: Vellport Test Team (VPTEST1234)");

// Runs a command to its end and gives its standard output; a failure fails the test.
QByteArray run(const QString &program, const QStringList &arguments, const QString &folder = {},
    const QByteArray &input = {}, int *exitCode = nullptr)
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(kHangGuardMs);
    if (exitCode)
        *exitCode = process.exitCode();
    else
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ' '
                                         << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Whether openssl, on its own, finds the Base64 signature valid for the file under the Base64 raw public key.
bool opensslVerifies(const QString &file, const QString &signature, const QString &publicKey, const QString &scratch)
{
    // The DER form of an Ed25519 public key: the fixed algorithm header, then the 32 raw bytes.
    const QByteArray der
        = QByteArray::fromHex("302a300506032b6570032100") + QByteArray::fromBase64(publicKey.toLatin1());
    const QString keyFile = scratch + QStringLiteral("/public.der");
    const QString signatureFile = scratch + QStringLiteral("/signature.bin");
    writeFile(keyFile, der);
    writeFile(signatureFile, QByteArray::fromBase64(signature.toLatin1()));
    int status = -1;
    run(QStringLiteral("openssl"),
        {QStringLiteral("pkeyutl"), QStringLiteral("-verify"), QStringLiteral("-pubin"), QStringLiteral("-inkey"),
            keyFile, QStringLiteral("-keyform"), QStringLiteral("DER"), QStringLiteral("-rawin"), QStringLiteral("-in"),
            file, QStringLiteral("-sigfile"), signatureFile},
        {}, {}, &status);
    return status == 0;
}

// The app, its website and the live site, the stand-in tools, and a pipeline and a profile store of their own.
class ReleaseWorld
{
public:
    ReleaseWorld()
    {
        // Notarization needs a stored keychain profile.
        run(MacToolsEnvironment::toolsDirectory() + QStringLiteral("/xcrun"),
            {QStringLiteral("notarytool"), QStringLiteral("store-credentials"), QStringLiteral("JM_DBOFBHGY"),
                QStringLiteral("--apple-id"), QStringLiteral("dev@example.com"), QStringLiteral("--team-id"),
                QStringLiteral("VPTEST1234"), QStringLiteral("--password"), QStringLiteral("abcd-efgh-ijkl-mnop")});

        // Signed in to the code host, which has the app's repository.
        writeFile(QDir(tools.stateDirectory()).filePath(QStringLiteral("gh/account.json")), R"({"login":"octo"})");
        const QString hosted = QDir(tools.stateDirectory()).filePath(QStringLiteral("gh/repos/octo/orbit.git"));
        QDir().mkpath(hosted);
        sandbox.git(hosted, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});

        app = sandbox.makeRepository(QStringLiteral("Orbit"));
        sandbox.writeFile(app + QStringLiteral("/Orbit/Info.plist"), orbitInfoPlistFile());
        sandbox.writeFile(app + QStringLiteral("/Orbit/OrbitApp.swift"), "import SwiftUI\n");
        appCommit = sandbox.commit(
            app, QStringLiteral("Orbit"), QStringLiteral("Orbit.xcodeproj/project.pbxproj"), orbitProjectFile());

        website = sandbox.makeRepositoryWithOrigin(QStringLiteral("site"));
        origin = sandbox.path(QStringLiteral("site-origin.git"));
        websiteHead = head(website);
        for (const QString &name :
            {QStringLiteral("appcast.xml"), QStringLiteral("Orbit.dmg"), QStringLiteral("Orbit.md")})
            serveFromOrigin(QStringLiteral("/downloads/") + name);

        // The pipeline's own temporary items (worktrees, clones, mount points, build folders) go here.
        temporary = sandbox.path(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        tools.setVariable("TMPDIR", temporary.toUtf8());

        profile = ProjectProfile::forNewApp(
            QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"), sandbox.path(QStringLiteral("output")));
        profile.sourceProjectPath = project();
        profile.selectedScheme = QStringLiteral("Orbit");
        profile.notarization.enabled = true;
        profile.notarization.signingIdentity = kDeveloperIDName;
        profile.sparkle.appcastPath = website + QStringLiteral("/downloads/appcast.xml");
        // QUrl would encode the braces of the placeholder.
        profile.sparkle.downloadURLPattern
            = liveSite.url(QStringLiteral("/downloads/")).toString() + QStringLiteral("{dmg}");
        profile.webDeploy.websiteRepoPath = website;
        profile.webDeploy.gitCommitAndPush = true;
        profile.webDeploy.siteURL = liveSite.url(QStringLiteral("/")).toString();
        profile.githubRelease.enabled = true;
        profile.githubRelease.repoOwnerAndName = QStringLiteral("octo/orbit");
        // Only the release's own tool runs count.
        tools.clearCalls();
    }

    QString project() const { return app + QStringLiteral("/Orbit.xcodeproj"); }

    QString head(const QString &repository) const
    {
        return sandbox.git(repository, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    }
    QString originHead() const
    {
        return sandbox.git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed();
    }
    // No website folder or feed configured: the release finds its website in the output folder.
    void findWebsiteInOutputFolder(bool commitAndPush)
    {
        profile.sparkle.appcastPath.clear();
        profile.webDeploy.websiteRepoPath.clear();
        profile.webDeploy.gitCommitAndPush = commitAndPush;
        // A website found is signed for even without a feed path, which alone would make the key.
        SparkleKeyManager(sandbox.home()).ensureSparkleKeys();
    }

    // What a third party does to the publishing branch: takes a leaked file out of its history, deletes it, or pushes
    // an ordinary commit.
    enum class Move { leakTakenOut, deleted, otherCommit };
    // A file leaked into the published branch's history, and a page after it; the commit before the leak.
    QString publishLeak()
    {
        const QString first = websiteHead;
        sandbox.commit(website, QStringLiteral("leak"), QStringLiteral("leak.txt"), "secret\n");
        sandbox.commit(website, QStringLiteral("page"), QStringLiteral("page.html"), "page\n");
        sandbox.git(
            website, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        websiteHead = head(website);
        return first;
    }
    // Prepares `move` in a clone of the third party's own ("other-clone", onto `first` for a rewrite), to be made
    // once: now when `tool` is none, or while `tool` runs with arguments that match the shell pattern `when`. The
    // file that tells it was made.
    QString prepareMove(Move move, const QString &first, const char *tool = nullptr, const char *when = nullptr)
    {
        QByteArray moving;
        switch (move) {
        case Move::leakTakenOut:
            sandbox.git(otherClone(), {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), first});
            sandbox.commit(otherClone(), QStringLiteral("page"), QStringLiteral("page.html"), "page\n");
            moving = "/usr/bin/git -C '" + otherClone().toUtf8() + "' push -q --force origin main";
            break;
        case Move::deleted:
            moving = "/usr/bin/git --git-dir='" + origin.toUtf8() + "' update-ref -d refs/heads/main";
            break;
        case Move::otherCommit:
            sandbox.commit(otherClone(), QStringLiteral("about"), QStringLiteral("about.html"), "about\n");
            moving = "/usr/bin/git -C '" + otherClone().toUtf8() + "' push -q origin main";
            break;
        }
        const QString moved = sandbox.path(QStringLiteral("moved"));
        const QByteArray once
            = "[ -f '" + moved.toUtf8() + "' ] || { " + moving + " && touch '" + moved.toUtf8() + "'; }";
        if (!tool) {
            run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(once)});
            return moved;
        }
        sandbox.writeScript(QStringLiteral("moving-bin/") + QString::fromLatin1(tool),
            "case \"$*\" in " + QByteArray(when) + ") " + once + ";; esac\nexec '"
                + MacToolsEnvironment::toolsDirectory().toUtf8() + "/" + tool + "' \"$@\"");
        tools.setVariable("VELLPORT_TOOL_SEARCH_PATH",
            sandbox.path(QStringLiteral("moving-bin")).toUtf8() + ':' + MacToolsEnvironment::toolsDirectory().toUtf8()
                + ":/usr/bin:/bin");
        return moved;
    }
    // The third party's clone of the website, made at the first call.
    QString otherClone() const
    {
        const QString other = sandbox.path(QStringLiteral("other-clone"));
        if (!QFileInfo::exists(other))
            sandbox.git(sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), origin, other});
        return other;
    }
    bool releasedOnGitHub() const
    {
        for (const MacToolsEnvironment::Call &call : tools.calls(QStringLiteral("gh"))) {
            if (call.arguments.value(0) == QLatin1String("release"))
                return true;
        }
        return false;
    }
    bool originHasMain() const
    {
        return sandbox.gitStatus(origin,
                   {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"),
                       QStringLiteral("refs/heads/main")})
            == 0;
    }
    // Whether the branch's history on the origin holds the leaked file.
    bool leakOnOrigin() const
    {
        return !sandbox
                    .git(origin,
                        {QStringLiteral("log"), QStringLiteral("--format=%H"), QStringLiteral("main"),
                            QStringLiteral("--"), QStringLiteral("leak.txt")})
                    .isEmpty();
    }

    void serveFromOrigin(const QString &path)
    {
        liveSite.setHandler({}, path, [this, path](const LoopbackHttpServer::Request &) {
            QProcess git;
            git.start(QStringLiteral("git"),
                {QStringLiteral("--git-dir=") + origin, QStringLiteral("show"), QStringLiteral("main:") + path.mid(1)});
            git.waitForFinished(kHangGuardMs);
            LoopbackHttpServer::Reply reply;
            if (git.exitCode() != 0) {
                reply.status = 404;
                return reply;
            }
            reply.body = git.readAllStandardOutput();
            return reply;
        });
    }

    // Runs one release to its end and delivers the notices it posted.
    void release(AppSourceSelection source = AppSourceSelection::workingCopy(),
        std::optional<QString> version = QStringLiteral("1.2.0"), std::optional<qint64> build = 42,
        PipelineRunKind kind = PipelineRunKind::release)
    {
        // The store of the user's profiles, on its file in the test's home folder, records the release.
        manager.reset();
        store.reset();
        writeFile(sandbox.home() + QStringLiteral("/.vellport/profiles.json"), encodeProfileFile({profile}));
        ProfileStoreEnvironment storeEnvironment;
        storeEnvironment.homeDirectory = sandbox.home();
        storeEnvironment.notifications = &notifications;
        // As the application sets it: a push not known to have landed is settled by the website's branch.
        storeEnvironment.settlePushes = WebsitePushSettling::settler(sandbox.home());
        store = std::make_unique<ProfileStore>(nullptr, storeEnvironment);
        PipelineEnvironment environment;
        environment.notifications = &notifications;
        environment.homeDirectory = sandbox.home();
        environment.temporaryDirectory = temporary;
        environment.profileStore = store.get();
        manager = std::make_unique<PipelineManager>(nullptr, environment);
        QObject::connect(&notifications, &AppNotificationCenter::posted, &context,
            [this](const AppNotification &notice) { notices.append(notice); });
        if (onStart)
            onStart();
        awaitTask(manager->runPipeline(project(), source, QStringLiteral("Orbit"), version, build,
                      QStringLiteral("- Faster orbits"), profile, kind));
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    QStringList lines() const { return logTexts(*manager); }
    QStringList errorLines() const { return logTexts(*manager, true); }
    QStringList stepSummary() const
    {
        QStringList rows;
        for (const PipelineStep &step : manager->steps())
            rows.append(step.id + QLatin1Char(':') + rawValue(step.status));
        return rows;
    }
    QString diskImage() const { return sandbox.path(QStringLiteral("output/Orbit.dmg")); }

    // The SHA-256 of the disk image the website's origin serves, and of each asset GitHub's release of `tag` has,
    // by name (the stand-in's record of the service).
    QString websiteDiskImageSha256() const
    {
        const QByteArray served = run(QStringLiteral("git"),
            {QStringLiteral("--git-dir=") + origin, QStringLiteral("show"),
                QStringLiteral("main:downloads/Orbit.dmg")});
        return QString::fromLatin1(QCryptographicHash::hash(served, QCryptographicHash::Sha256).toHex());
    }
    QMap<QString, QString> gitHubAssets(const QString &tag = QStringLiteral("v1.2.0")) const
    {
        QMap<QString, QString> assets;
        const QJsonArray releases = QJsonDocument::fromJson(
            readFile(QDir(tools.stateDirectory()).filePath(QStringLiteral("gh/releases.json"))))
                                        .array();
        for (const QJsonValue &release : releases) {
            if (release[QStringLiteral("repo")].toString() != QLatin1String("octo/orbit")
                || release[QStringLiteral("tag")].toString() != tag)
                continue;
            for (const QJsonValue &asset : release[QStringLiteral("assets")].toArray())
                assets.insert(asset[QStringLiteral("name")].toString(), asset[QStringLiteral("sha256")].toString());
        }
        return assets;
    }
    // GitHub serves the disk image the website serves, and nothing besides it.
    bool gitHubServesTheWebsitesDiskImage() const
    {
        return gitHubAssets() == QMap<QString, QString> {{QStringLiteral("Orbit.dmg"), websiteDiskImageSha256()}};
    }

    // The names inside the disk image (a compressed tar file from the stand-in hdiutil).
    QStringList diskImageEntries() const
    {
        return QString::fromUtf8(run(QStringLiteral("tar"), {QStringLiteral("-tzf"), diskImage()}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Items the pipeline left in the temporary folder whose names say they are its own, and whatever it left in its
    // folder for a run's items (besides that folder's mark), at every depth.
    QStringList leftovers() const
    {
        QStringList found;
        const QDir folder(temporary);
        for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.startsWith(QLatin1String("Vellport-Release-"))) {
                QDirIterator items(folder.filePath(entry),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
                while (items.hasNext()) {
                    const QString item = folder.relativeFilePath(items.next());
                    if (QFileInfo(item).fileName() != QLatin1String(".vellport-temporary"))
                        found.append(item);
                }
            } else if (entry.startsWith(QLatin1String("Vellport-App-"))
                || entry.startsWith(QLatin1String("Vellport-Website-"))
                || entry.startsWith(QLatin1String("Vellport-Fetch-")) || entry.startsWith(QLatin1String("vellport_"))
                || (entry.startsWith(QLatin1String("temp_")) && entry.endsWith(QLatin1String(".dmg")))) {
                found.append(entry);
            }
        }
        return found;
    }
    // The worktrees registered in the app's repository, its own included.
    QStringList appWorktrees() const
    {
        QStringList worktrees;
        for (const QString &line :
            sandbox.git(app, {QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")})
                .split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("worktree ")))
                worktrees.append(line.mid(9));
        }
        return worktrees;
    }

    // HOME and git's settings first, the stand-ins after: both restore the environment when the world goes.
    GitSandbox sandbox;
    MacToolsEnvironment tools;
    LoopbackHttpServer liveSite;
    QString app;
    QString appCommit;
    QString website;
    QString websiteHead;
    QString origin;
    QString temporary;
    ProjectProfile profile;
    AppNotificationCenter notifications;
    QObject context;
    QList<AppNotification> notices;
    std::function<void()> onStart;
    std::unique_ptr<PipelineManager> manager;
    std::unique_ptr<ProfileStore> store;
};

// A third party moves the website's publishing branch while a release runs: the tool during whose run the branch
// moves and the arguments it is run with then (none: before Ship), the move, the run's error, and whether the GitHub
// release was made.
struct BranchMoveCase
{
    const char *name;
    const char *tool;
    const char *when;
    ReleaseWorld::Move move;
    std::optional<QString> error;
    bool gitHubRelease;
};

// After the release: the run ended with `error`, what the third party took out of the branch stayed out and a deleted
// branch was not created again; without an error, the release's commit went on top of the third party's.
void expectMoveNeverUndone(ReleaseWorld &world, const BranchMoveCase &c, const std::optional<QString> &error)
{
    EXPECT_EQ(world.manager->errorMessage(), error) << world.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(world.releasedOnGitHub(), c.gitHubRelease);
    EXPECT_EQ(world.originHasMain(), c.move != ReleaseWorld::Move::deleted);
    if (c.move == ReleaseWorld::Move::leakTakenOut) {
        // The leaked file stays out; refused, the branch is as the third party left it.
        EXPECT_FALSE(world.leakOnOrigin());
        if (error) {
            EXPECT_EQ(world.originHead(), world.head(world.otherClone()));
        }
    }
    if (error) {
        EXPECT_FALSE(world.manager->completedManifest());
    } else {
        EXPECT_EQ(world.sandbox.git(world.origin, {QStringLiteral("rev-parse"), QStringLiteral("main~1")}).trimmed(),
            world.head(world.otherClone()));
        ASSERT_TRUE(world.manager->completedManifest());
        EXPECT_TRUE(world.manager->completedManifest()->websitePublication);
    }
    EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST(PipelineEndToEnd, ADeveloperIDReleaseIsNotarizedSignedPublishedAndRecorded)
{
    ReleaseWorld world;
    world.release();
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString() << "\n"
                                                << world.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(world.errorLines().isEmpty()) << world.errorLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(world.stepSummary(),
        (QStringList {"version:Succeeded", "archive:Succeeded", "inspect:Succeeded", "notes:Succeeded", "dmg:Succeeded",
            "notarize:Succeeded", "sparkle:Succeeded", "deploy:Succeeded"}));

    const QStringList lines = world.lines();
    EXPECT_EQ(lines.value(1), QStringLiteral("Releasing Orbit v1.2.0 (Build 42)"));
    const QString shortCommit
        = world.sandbox.git(world.app, {QStringLiteral("rev-parse"), QStringLiteral("--short"), world.appCommit})
              .trimmed();
    EXPECT_EQ(lines.value(3),
        QStringLiteral("App source: main @ ") + shortCommit + QStringLiteral(" (0 local changes before build)"));
    for (const char *expected : {"Building current app working copy, including local project edits",
             "   Ensuring Sparkle framework is integrated into Xcode project...",
             "   Success: Info.plist synchronized (v1.2.0 \u2022 Build 42)", "   Success: Name:           Orbit",
             "   Success: Version:        v1.2.0 (Build 42)", "   Success: Release notes saved to Orbit.md",
             "   Success: Loaded website publishing branch 'main' without changing the local website checkout",
             "   Success: Sparkle appcast.xml updated for v1.2.0 (Build 42)", "   Publishing to GitHub Releases..."})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected;
    const QRegularExpression uploaded(
        QStringLiteral("^Orbit uploaded in [0-9]+\\.[0-9]s\\. The website should update in a few minutes\\.$"));
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return uploaded.match(line).hasMatch(); }));

    // The disk image holds the app, the Applications link, the artwork and the Finder layout.
    const QStringList entries = world.diskImageEntries();
    for (const char *entry : {"Orbit.app/", "Applications", ".background/background.png", ".DS_Store"}) {
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
            [&](const QString &name) {
                return name.section(QLatin1Char('/'), 1) == QLatin1String(entry) || name.endsWith(QLatin1String(entry));
            }))
            << entry << "\n"
            << entries.join(QLatin1Char('\n')).toStdString();
    }

    // The feed in the origin holds the release, signed with the key whose public half is in the app.
    const QString feed
        = world.sandbox.git(world.origin, {QStringLiteral("show"), QStringLiteral("main:downloads/appcast.xml")});
    const QList<SparkleFeedItem> items = SparkleEngine::feedItems(feed);
    ASSERT_EQ(items.size(), 1) << feed.toStdString();
    EXPECT_EQ(items[0].version, QStringLiteral("42"));
    EXPECT_EQ(items[0].shortVersion, QStringLiteral("1.2.0"));
    EXPECT_EQ(items[0].enclosureURL, world.liveSite.url(QStringLiteral("/downloads/Orbit.dmg")).toString());
    EXPECT_EQ(items[0].enclosureLength, QString::number(QFileInfo(world.diskImage()).size()));
    // The public key as the app in the disk image carries it (the exported app went with the run's temporary items).
    EXPECT_FALSE(QFileInfo::exists(world.manager->appInfo()->appURL));
    const QString unpacked = world.sandbox.path(QStringLiteral("unpacked"));
    QDir().mkpath(unpacked);
    run(QStringLiteral("tar"), {QStringLiteral("-xzf"), world.diskImage(), QStringLiteral("-C"), unpacked});
    QDirIterator plists(unpacked, {QStringLiteral("Info.plist")}, QDir::Files, QDirIterator::Subdirectories);
    QString plist;
    while (plists.hasNext() && !plist.endsWith(QLatin1String("Orbit.app/Contents/Info.plist")))
        plist = plists.next();
    ASSERT_TRUE(plist.endsWith(QLatin1String("Orbit.app/Contents/Info.plist"))) << plist.toStdString();
    const PlistReadResult info = PlistReader::readFile(plist);
    const QString publicKey = info.value.toDictionary().value(QStringLiteral("SUPublicEDKey")).toString();
    ASSERT_FALSE(publicKey.isEmpty());
    const QString published = world.sandbox.path(QStringLiteral("published.dmg"));
    writeFile(published,
        run(QStringLiteral("git"),
            {QStringLiteral("--git-dir=") + world.origin, QStringLiteral("show"),
                QStringLiteral("main:downloads/Orbit.dmg")}));
    EXPECT_EQ(readFile(published), readFile(world.diskImage()));
    EXPECT_TRUE(opensslVerifies(published, items[0].edSignature, publicKey, world.sandbox.path(QString())));

    // One commit on the origin, and the user's website folder as it was.
    const QString subject
        = world.sandbox
              .git(world.origin,
                  {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), QStringLiteral("main")})
              .trimmed();
    EXPECT_TRUE(subject.endsWith(QStringLiteral(") DMG & update feed"))) << subject.toStdString();
    EXPECT_TRUE(subject.contains(QStringLiteral("Orbit")) && subject.contains(QStringLiteral("1.2.0"))
        && subject.contains(QStringLiteral("42")));
    EXPECT_EQ(world.head(world.website), world.websiteHead);
    EXPECT_TRUE(world.sandbox.git(world.website, {QStringLiteral("status"), QStringLiteral("--porcelain")}).isEmpty());
    EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();

    // Notarized and stapled, mirrored on GitHub.
    EXPECT_FALSE(world.tools.calls(QStringLiteral("xcrun")).isEmpty());
    QStringList ghRuns;
    for (const auto &call : world.tools.calls(QStringLiteral("gh")))
        ghRuns.append(call.arguments.join(QLatin1Char(' ')));
    EXPECT_EQ(ghRuns.filter(QRegularExpression(QStringLiteral("^release create v1\\.2\\.0 "))).size(), 1)
        << ghRuns.join(QLatin1Char('\n')).toStdString();

    // The record, its notice and the store that keeps it.
    ASSERT_TRUE(world.manager->completedManifest());
    const ReleaseManifest manifest = *world.manager->completedManifest();
    EXPECT_EQ(manifest.wasNotarized, true);
    EXPECT_EQ(manifest.githubPublicationSucceeded, true);
    EXPECT_EQ(manifest.sparkleSignature, items[0].edSignature);
    ASSERT_TRUE(manifest.websitePublication);
    EXPECT_EQ(manifest.websitePublication->state, WebsitePublicationState::pending);
    EXPECT_EQ(manifest.websitePublication->feedURL, world.liveSite.url(QStringLiteral("/downloads/appcast.xml")));
    QList<AppNotification> completed;
    for (const AppNotification &notice : world.notices) {
        if (notice.name == AppNotificationName::releaseCompleted)
            completed.append(notice);
    }
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].object.value<ReleaseManifest>(), manifest);
    const QList<ReleaseManifest> recorded = world.store->profiles().value(0).releases();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].id(), manifest.id());

    // The live site serves the release: a second release of the same build is refused before anything is built.
    world.tools.clearCalls();
    world.release();
    EXPECT_EQ(world.manager->errorMessage(),
        QStringLiteral("Build 42 has already been published or is too low. Use build 43 or higher."));
    EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
}

TEST(PipelineEndToEnd, AnAdHocReleaseIsPackagedWithoutNotarization)
{
    ReleaseWorld world;
    world.profile.notarization.signingIdentity = QStringLiteral("-");
    world.profile.sparkle.appcastPath.clear();
    world.profile.webDeploy.websiteRepoPath.clear();
    world.profile.webDeploy.gitCommitAndPush = false;
    world.profile.githubRelease.enabled = false;
    world.release();
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    const QStringList lines = world.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("   \u21B7 Notarization skipped (Development identity)")));
    // An ad hoc signature is a signature, of no team.
    EXPECT_TRUE(lines.contains(QStringLiteral("   Success: Codesigned:     Yes (not set)")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
        [](const QString &line) { return line.startsWith(QLatin1String("Successfully packaged Orbit in ")); }));
    EXPECT_EQ(world.manager->completedManifest()->wasNotarized, false);
    EXPECT_FALSE(world.manager->completedManifest()->websitePublication);
    EXPECT_TRUE(world.tools.calls(QStringLiteral("xcrun")).isEmpty());
    EXPECT_EQ(world.originHead(), world.websiteHead);
    EXPECT_TRUE(QFileInfo::exists(world.diskImage()));
}

TEST(PipelineEndToEnd, ACommittedBranchIsBuiltFromATemporaryWorktree)
{
    ReleaseWorld world;
    world.sandbox.git(world.app, {QStringLiteral("branch"), QStringLiteral("release")});
    // A local edit that the committed build must leave out.
    world.sandbox.writeFile(world.app + QStringLiteral("/Orbit/Info.plist"),
        orbitInfoPlistFile().replace("<string>Orbit</string>", "<string>Orbit (local edit)</string>"));
    world.profile.sparkle.appcastPath.clear();
    world.profile.webDeploy.gitCommitAndPush = false;
    world.profile.webDeploy.websiteRepoPath.clear();
    world.release(AppSourceSelection::committed(QStringLiteral("release"), world.appCommit));
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    EXPECT_TRUE(world.lines().contains(QStringLiteral("Building committed app branch 'release' @ ")
        + world.appCommit.left(7) + QStringLiteral("; local app edits excluded")));
    EXPECT_EQ(world.manager->appInfo()->displayName, QStringLiteral("Orbit"));
    EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    const QString worktrees = world.sandbox.git(world.app, {QStringLiteral("worktree"), QStringLiteral("list")});
    EXPECT_EQ(worktrees.count(QLatin1Char('\n')), 1) << worktrees.toStdString();
    // The version went into the worktree's project, not the working copy's.
    EXPECT_TRUE(readFile(world.project() + QStringLiteral("/project.pbxproj")).contains("MARKETING_VERSION = 1.0.0;"));
}

// Every run takes what it made in the temporary folder with it, however it ends: the worktree of the committed branch
// and its registration, the archive with the exported app, the disk image's folders and the website's clone. Only
// the build log a failed archive names in its sentence stays, until the next run; nothing stays once the program
// ends.
TEST(PipelineEndToEnd, EveryRunRemovesWhatItMadeInTheTemporaryFolder)
{
    const struct
    {
        const char *what;
        const char *failingTool;
        const char *failure;
        bool originRefusesPush;
        bool keepsBuildLog;
    } rows[] = {
        {"a release that is published", nullptr, nullptr, false, false},
        {"an archive that does not compile", "xcodebuild", "compile-error", false, true},
        {"a notarization that fails after the disk image", "notarytool", "invalid-credentials", false, false},
        {"a push the origin refuses", nullptr, nullptr, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ReleaseWorld world;
        if (row.failingTool)
            world.tools.setFailure(QString::fromLatin1(row.failingTool), QString::fromLatin1(row.failure));
        if (row.originRefusesPush)
            world.sandbox.writeScript(QStringLiteral("site-origin.git/hooks/pre-receive"), "exit 1");
        world.release(AppSourceSelection::committed(QStringLiteral("main"), world.appCommit));

        EXPECT_EQ(world.manager->errorMessage().has_value(), row.failingTool || row.originRefusesPush)
            << world.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(world.appWorktrees(), QStringList {QDir(world.app).canonicalPath()});
        if (row.keepsBuildLog) {
            const QString message = world.manager->errorMessage().value_or(QString());
            const QString log = message.section(QStringLiteral("Full build log: "), 1).trimmed();
            ASSERT_FALSE(log.isEmpty()) << message.toStdString();
            EXPECT_TRUE(readFile(log).contains("** ARCHIVE FAILED **")) << log.toStdString();
            EXPECT_EQ(world.leftovers().filter(QFileInfo(log).fileName()).size(), 1)
                << world.leftovers().join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(world.leftovers().filter(QStringLiteral(".xcarchive")), QStringList());
            // The next run takes it with the rest.
            world.tools.setFailure(QStringLiteral("xcodebuild"), QString());
            world.release(AppSourceSelection::committed(QStringLiteral("main"), world.appCommit));
            EXPECT_FALSE(world.manager->errorMessage()) << world.lines().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(QFileInfo::exists(log));
        }
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
        world.manager.reset();
        EXPECT_EQ(
            QDir(world.temporary)
                .entryList({QStringLiteral("Vellport-Release-*")}, QDir::AllEntries | QDir::Hidden | QDir::System),
            QStringList());
    }
}

// A copy killed during a release leaves the worktree of its committed branch, registered in the app's repository, and
// its build folder. The next start removes both, the registration first; the items of a copy still in its release
// stay, and so does what is the user's: worktrees of the user's own, live, stale (its folder gone), locked for a
// reason of the user's, or bearing the program's name, and a folder of the user's that bears the folder's name.
TEST(PipelineEndToEnd, TheNextStartRemovesWhatACopyKilledDuringAReleaseLeftAndNothingElse)
{
    ReleaseWorld world;
    const auto git = [&world](const QStringList &arguments) { world.sandbox.git(world.app, arguments); };
    const QString live = world.sandbox.path(QStringLiteral("live-tree"));
    git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("--detach"), live});
    QStringList users {QDir(world.app).canonicalPath(), QDir(live).canonicalPath()};
    // Stale: each folder is deleted after the worktree is made, as after a reboot or a careless rm.
    const QString named = world.temporary + QStringLiteral("/Vellport-App-0F0E0D0C-0000-4000-8000-000000000000");
    for (const QString &gone :
        {world.sandbox.path(QStringLiteral("gone-tree")), world.sandbox.path(QStringLiteral("locked-tree")), named}) {
        QStringList add {
            QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("--detach")};
        if (gone.endsWith(QLatin1String("locked-tree")))
            add += {QStringLiteral("--lock"), QStringLiteral("--reason"), QStringLiteral("on a disk that comes back")};
        git(add + QStringList {gone});
        users.append(QDir(gone).canonicalPath());
        ASSERT_TRUE(QDir(gone).removeRecursively());
    }
    const QString mine = world.temporary + QLatin1Char('/') + ReleaseTemporaryFolder::prefix() + QStringLiteral("mine");
    world.sandbox.writeFile(mine + QStringLiteral("/notes.txt"), "mine");

    const auto held = [&](QProcess &holder) {
        return startHolder(holder, QStringLiteral("core/pipeline/release_items_holder"),
            {world.temporary, world.project(), QStringLiteral("main"), world.appCommit});
    };
    const auto ended = &killHolder;
    // Its worktree, as the app's repository lists it.
    const auto worktreeIn = [](const QString &folder) {
        const QStringList found
            = QDir(folder).entryList({AppSourceCheckout::folderPrefix + QLatin1Char('*')}, QDir::Dirs);
        return found.size() == 1 ? QDir(folder + QLatin1Char('/') + found.first()).canonicalPath() : QString();
    };
    QProcess killed;
    QProcess running;
    const QString left = held(killed);
    const QString inUse = held(running);
    const QString leftWorktree = worktreeIn(left);
    const QString inUseWorktree = worktreeIn(inUse);
    ASSERT_FALSE(leftWorktree.isEmpty());
    ASSERT_FALSE(inUseWorktree.isEmpty());
    ASSERT_TRUE(ended(killed));
    EXPECT_TRUE(world.appWorktrees().contains(leftWorktree));
    EXPECT_EQ(QDir(left).entryList({XcodeArchiver::buildFolderPrefix + QLatin1Char('*')}, QDir::Dirs).size(), 1);

    // The next start.
    PipelineEnvironment environment;
    environment.homeDirectory = world.sandbox.home();
    environment.temporaryDirectory = world.temporary;
    auto next = std::make_unique<PipelineManager>(nullptr, environment);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(left); }));

    QStringList expected = users + QStringList {inUseWorktree};
    QStringList registered = world.appWorktrees();
    expected.sort();
    registered.sort();
    EXPECT_EQ(registered, expected);
    EXPECT_TRUE(QFileInfo::exists(inUseWorktree + QStringLiteral("/Orbit.xcodeproj/project.pbxproj")));
    EXPECT_EQ(readFile(mine + QStringLiteral("/notes.txt")), QByteArray("mine"));

    ASSERT_TRUE(ended(running));
    next.reset();
    next = std::make_unique<PipelineManager>(nullptr, environment);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(inUse); }));
    registered = world.appWorktrees();
    registered.sort();
    users.sort();
    EXPECT_EQ(registered, users);
    EXPECT_EQ(QDir(world.temporary).entryList({ReleaseTemporaryFolder::prefix() + QLatin1Char('*')}, QDir::AllEntries),
        QStringList {QFileInfo(mine).fileName()});
}

TEST(PipelineEndToEnd, AFailedGitHubReleaseStillCompletesTheRelease)
{
    ReleaseWorld world;
    world.tools.setFailure(QStringLiteral("gh"), QStringLiteral("release"));
    world.release();
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    const QStringList errors = world.errorLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("   GitHub publication failed: "))) << errors[0].toStdString();
    const ReleaseManifest manifest = *world.manager->completedManifest();
    EXPECT_EQ(manifest.githubPublicationSucceeded, false);
    EXPECT_TRUE(manifest.websitePublication);
    EXPECT_NE(world.originHead(), world.websiteHead);
    bool announced = false;
    for (const AppNotification &notice : world.notices) {
        if (notice.name == ReleaseNotificationEvent::notificationName())
            announced = notice.object.value<ReleaseNotificationEvent>().releaseID == manifest.id();
    }
    EXPECT_TRUE(announced);
}

TEST(PipelineEndToEnd, ALocalTestBuildPublishesNothing)
{
    ReleaseWorld world;
    const QByteArray feedBefore = readFile(world.profile.sparkle.appcastPath);
    world.release(AppSourceSelection::workingCopy(), QStringLiteral("1.2.0"), 42, PipelineRunKind::localTestBuild);
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    EXPECT_TRUE(world.tools.calls(QStringLiteral("gh")).isEmpty());
    EXPECT_TRUE(world.tools.calls(QStringLiteral("sign_update")).isEmpty());
    EXPECT_TRUE(world.tools.calls(QStringLiteral("xcrun")).isEmpty());
    EXPECT_EQ(world.originHead(), world.websiteHead);
    EXPECT_EQ(world.head(world.website), world.websiteHead);
    EXPECT_TRUE(
        world.sandbox
            .git(world.website,
                {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=all")})
            .isEmpty());
    EXPECT_EQ(readFile(world.profile.sparkle.appcastPath), feedBefore);
    // No website folder grew inside the output folder either.
    QDirIterator walk(world.sandbox.path(QStringLiteral("output")), {QStringLiteral("appcast.xml")}, QDir::Files,
        QDirIterator::Subdirectories);
    EXPECT_FALSE(walk.hasNext());
    EXPECT_FALSE(QFileInfo::exists(world.sandbox.home() + QStringLiteral("/.sparkle/ed25519_priv")));
    // The image and notes are the test's own; the app's history records no release.
    EXPECT_FALSE(QFileInfo::exists(world.diskImage()));
    EXPECT_TRUE(QFileInfo::exists(world.sandbox.path(QStringLiteral("output/Orbit-test.dmg"))));
    EXPECT_TRUE(QFileInfo::exists(world.sandbox.path(QStringLiteral("output/Orbit-test.md"))));
    EXPECT_TRUE(world.store->profiles().value(0).releases().isEmpty());
    EXPECT_EQ(world.store->profiles().value(0).hasCompletedInitialSetup, world.profile.hasCompletedInitialSetup);
}

// What another user of the machine finds in the temporary folder, written by a probe that a stand-in tool runs
// before it does its work: a line "entry <mode> <name>" for each entry there and in the folder of a run's items, and,
// when the probe runs as root, what a child of it dropped to the user nobody could list or read ("listed <count>",
// "readable <path>").
const char kTemporaryFolderProbe[] = R"(import os, sys
folder, report = sys.argv[1], sys.argv[2]
def entries(path):
    for name in sorted(os.listdir(path)):
        full = os.path.join(path, name)
        yield full, name
        if name.startswith("Vellport-Release-") and os.path.isdir(full) and not os.path.islink(full):
            yield from entries(full)
lines = ["entry %o %s" % (os.lstat(full).st_mode & 0o7777, name) for full, name in entries(folder)]
if len(sys.argv) > 3 and os.geteuid() == 0:
    read_end, write_end = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(read_end)
        out = os.fdopen(write_end, "w")
        def reach(path):
            if os.path.islink(path):
                return
            try:
                if os.path.isdir(path):
                    names = os.listdir(path)
                else:
                    with open(path, "rb") as handle:
                        handle.read(1)
                    names = []
            except OSError:
                return
            out.write("readable %s\n" % os.path.relpath(path, folder))
            for name in names:
                reach(os.path.join(path, name))
        try:
            os.setgroups([])
            os.setgid(65534)
            os.setuid(65534)
            names = os.listdir(folder)
            out.write("listed %d\n" % len(names))
            for name in names:
                reach(os.path.join(folder, name))
        except Exception as error:
            out.write("error %s\n" % error)
        out.close()
        os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end) as answers:
        lines += answers.read().splitlines()
    os.waitpid(child, 0)
with open(report, "a") as handle:
    handle.write("".join(line + "\n" for line in lines))
)";

// A temporary folder as the users of a machine share /tmp (anyone may add to it and nobody may touch another's
// entries), on a path that every user can walk; none when the machine has no such path.
class SharedTemporaryFolder
{
public:
    SharedTemporaryFolder()
    {
        for (const QString &base : {QDir::tempPath(), QStringLiteral("/tmp")}) {
            if (!everyoneCanWalk(base))
                continue;
            QByteArray pattern = QFile::encodeName(base + QStringLiteral("/vellport-shared-XXXXXX"));
            if (!::mkdtemp(pattern.data()) || ::chmod(pattern.constData(), 01777) != 0)
                continue;
            m_path = QFile::decodeName(pattern);
            return;
        }
    }
    ~SharedTemporaryFolder()
    {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    SharedTemporaryFolder(const SharedTemporaryFolder &) = delete;
    SharedTemporaryFolder &operator=(const SharedTemporaryFolder &) = delete;
    const QString &path() const { return m_path; }

private:
    static bool everyoneCanWalk(const QString &folder)
    {
        for (QString walked = QDir::cleanPath(folder);; walked = QFileInfo(walked).absolutePath()) {
            struct stat info = {};
            if (::stat(QFile::encodeName(walked).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
                || !(info.st_mode & S_IXOTH))
                return false;
            if (walked == QLatin1String("/"))
                return true;
        }
    }

    QString m_path;
};

// The temporary folder is shared with the machine's other users: nothing a release makes there (the worktree of a
// committed branch, the build folder, the disk image's folders, image and artwork, the website's clone with the
// origin's address in its configuration, the log) can be read by another user while the release runs. The tests
// run as root (here and in CI), so the probe's child, dropped to nobody, is that other user; as anyone else only
// the modes are checked.
TEST(PipelineEndToEnd, AnotherUserCanReadNothingAReleaseMakesInTheTemporaryFolder)
{
    ReleaseWorld world;
    SharedTemporaryFolder shared;
    const bool asAnotherUser = ::geteuid() == 0 && !shared.path().isEmpty();
    if (!shared.path().isEmpty()) {
        world.temporary = shared.path();
        world.tools.setVariable("TMPDIR", world.temporary.toUtf8());
    }
    // Custom artwork: the disk image builder copies it into the temporary folder.
    QImage artwork(660, 400, QImage::Format_RGB32);
    artwork.fill(Qt::darkBlue);
    const QString artworkFile = world.sandbox.path(QStringLiteral("artwork.png"));
    ASSERT_TRUE(artwork.save(artworkFile));
    world.profile.dmgDesign.backgroundType = DMGBackgroundType::custom;
    world.profile.dmgDesign.backgroundPath = artworkFile;

    const QString probe = world.sandbox.path(QStringLiteral("probe.py"));
    const QString report = world.sandbox.path(QStringLiteral("probe-report.txt"));
    writeFile(probe, kTemporaryFolderProbe);
    for (const QString &tool : {QStringLiteral("codesign"), QStringLiteral("hdiutil"), QStringLiteral("sign_update")}) {
        world.sandbox.writeScript(QStringLiteral("probe-bin/") + tool,
            "python3 '" + probe.toUtf8() + "' '" + world.temporary.toUtf8() + "' '" + report.toUtf8() + "'"
                + (asAnotherUser ? " other" : "") + "\nexec '" + MacToolsEnvironment::toolsDirectory().toUtf8() + '/'
                + tool.toUtf8() + "' \"$@\"");
    }
    world.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH",
        world.sandbox.path(QStringLiteral("probe-bin")).toUtf8() + ':' + MacToolsEnvironment::toolsDirectory().toUtf8()
            + ":/usr/bin:/bin");
    world.release(AppSourceSelection::committed(QStringLiteral("main"), world.appCommit));
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();

    QSet<QString> kinds;
    QStringList exposed;
    int listings = 0;
    for (const QString &line : QString::fromUtf8(readFile(report)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        if (word == QLatin1String("entry")) {
            const QString name = line.section(QLatin1Char(' '), 2);
            kinds.insert(name.left(name.indexOf(QRegularExpression(QStringLiteral("[0-9A-Z]{8}-")))));
            // Readable, writable or enterable by anyone but the user.
            if (line.section(QLatin1Char(' '), 1, 1).toUInt(nullptr, 8) & 077)
                exposed.append(line);
        } else if (word == QLatin1String("listed")) {
            ++listings;
        } else {
            exposed.append(line);
        }
    }
    for (const char *kind : {"Vellport-App-", "vellport_build_", "vellport_dmg_", "temp_", "vellport_volume_",
             "vellport_bg_", "Vellport-Website-", "Vellport-Logs-"})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind;
    EXPECT_TRUE(exposed.isEmpty()) << exposed.join(QLatin1Char('\n')).toStdString();
    if (asAnotherUser)
        EXPECT_GT(listings, 0) << "the other user never looked";
    else
        std::cout << "Not run as root: no other user looked, only the modes were checked.\n";
}

// The longest app name the pre-flight lets through is one every file of the release can be written under, also
// through the named copy that replaces a file whole where the system makes no unnamed temporary files (a Mac), as
// it does everywhere when the file is there already: here the disk image and the notes of the last release, in
// the output folder and in the website.
TEST(PipelineEndToEnd, TheLongestAppNameThePreflightTakesIsWrittenOverTheLastReleasesFiles)
{
    ReleaseWorld world;
    qsizetype longest = longestFileName;
    for (;; --longest) {
        try {
            requireRunOutputNames(QString(longest, QLatin1Char('N')), false);
            break;
        } catch (const VellportError &) {
        }
    }
    const QString name(longest, QLatin1Char('N'));
    world.profile.appName = name;
    world.profile.githubRelease.enabled = false;
    for (const QString &file : {name + QStringLiteral(".dmg"), name + QStringLiteral(".md")}) {
        world.sandbox.writeFile(world.website + QStringLiteral("/downloads/") + file, "the last release\n");
        world.sandbox.writeFile(world.sandbox.path(QStringLiteral("output/")) + file, "the last release\n");
    }
    world.sandbox.git(world.website, {QStringLiteral("add"), QStringLiteral("-A")});
    world.sandbox.git(world.website, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("last release")});
    world.sandbox.git(world.website,
        {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});

    world.release();
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    const QString image = world.sandbox.path(QStringLiteral("output/")) + name + QStringLiteral(".dmg");
    const QString published = world.sandbox.path(QStringLiteral("published.dmg"));
    writeFile(published,
        run(QStringLiteral("git"),
            {QStringLiteral("--git-dir=") + world.origin, QStringLiteral("show"),
                QStringLiteral("main:downloads/") + name + QStringLiteral(".dmg")}));
    EXPECT_EQ(readFile(published), readFile(image));
    EXPECT_EQ(world.sandbox.git(world.origin,
                  {QStringLiteral("show"), QStringLiteral("main:downloads/") + name + QStringLiteral(".md")}),
        QStringLiteral("- Faster orbits"));
    EXPECT_EQ(readFile(world.sandbox.path(QStringLiteral("output/")) + name + QStringLiteral(".md")),
        QByteArray("- Faster orbits"));
}

TEST(PipelineEndToEnd, CancellationEndsTheRunningToolAndLeavesNothingHalfMade)
{
    struct Case
    {
        const char *name;
        const char *tool;
        // The shell pattern of the tool's arguments that makes it hang.
        const char *hangsOn;
        // Stopped while git pushes the release: whether the website took it is not known, and its record stays.
        bool pushing = false;
    };
    const Case cases[] = {
        {"reading the app's git status", "git", "status?--porcelain=v1?--untracked-files=all"},
        {"fetching the publishing branch", "git", "--git-dir=*?fetch?--no-tags*"},
        {"scanning the signing identities", "security", "find-identity*"},
        {"checking Xcode", "xcodebuild", "-version"},
        {"archiving", "xcodebuild", "*-archivePath*"},
        {"mounting the disk image", "hdiutil", "attach*"},
        {"notarizing", "xcrun", "notarytool?submit*"},
        {"checking the GitHub login for the website", "gh", "auth?status*"},
        {"signing the update", "sign_update", "*"},
        {"checking the website before copying", "git", "status?--porcelain=v1?-z*"},
        {"pushing the website", "git", "push?--force-with-lease*", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.profile.githubRelease.enabled = false;
        // The tool hangs where the case says (after telling its process id) and runs normally otherwise.
        const QString tool = QString::fromLatin1(c.tool);
        const QString real = tool == QLatin1String("git")
            ? QStringLiteral("/usr/bin/git")
            : MacToolsEnvironment::toolsDirectory() + QLatin1Char('/') + tool;
        const QString pidFile = world.sandbox.path(QStringLiteral("hung.pid"));
        world.sandbox.writeScript(QStringLiteral("hang-bin/") + tool,
            "case \"$*\" in " + QByteArray(c.hangsOn) + ") echo $$ > '" + pidFile.toUtf8()
                + "'; exec sleep 600;; esac\nexec '" + real.toUtf8() + "' \"$@\"");
        world.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH",
            world.sandbox.path(QStringLiteral("hang-bin")).toUtf8() + ':'
                + MacToolsEnvironment::toolsDirectory().toUtf8() + ":/usr/bin:/bin");
        QTimer watch;
        watch.setInterval(10);
        QElapsedTimer sinceStop;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QFileInfo::exists(pidFile) && !readFile(pidFile).trimmed().isEmpty()) {
                watch.stop();
                sinceStop.start();
                world.manager->cancel();
            }
        });
        world.onStart = [&] { watch.start(); };
        world.release(AppSourceSelection::committed(QStringLiteral("main"), world.appCommit));

        EXPECT_EQ(world.manager->errorMessage(),
            QStringLiteral("Pipeline cancelled by user.")
                + (c.pushing ? QStringLiteral(" Whether the website took the release v1.2.0 is not confirmed: it stays "
                                              "in the release history, where Check now asks the website's publishing "
                                              "branch whether it holds it.")
                             : QString()))
            << world.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(historyOf(world.store->profiles().value(0)), c.pushing ? QStringList {"1.2.0-42*"} : QStringList());
        // Stop ends the run at once, whatever the tool does: no limit of the tool's own is waited out.
        ASSERT_TRUE(sinceStop.isValid());
        EXPECT_LT(sinceStop.elapsed(), 5000);
        const pid_t hung = readFile(pidFile).trimmed().toInt();
        ASSERT_GT(hung, 0);
        EXPECT_TRUE(processEndsWithin(hung, 5000));
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
        const QString worktrees = world.sandbox.git(world.app, {QStringLiteral("worktree"), QStringLiteral("list")});
        EXPECT_EQ(worktrees.count(QLatin1Char('\n')), 1) << worktrees.toStdString();
        EXPECT_EQ(world.originHead(), world.websiteHead);
        EXPECT_EQ(world.head(world.website), world.websiteHead);
        EXPECT_FALSE(world.manager->completedManifest());
    }
}

// A server that drips its answer a byte at a time, or never answers, keeps no run waiting once Stop is pressed. A
// stop during the deploy hook comes after the push landed: the release is public, and stays in the history.
TEST(PipelineEndToEnd, StopEndsAWaitOnASlowServer)
{
    struct Case
    {
        const char *name;
        bool deployHook;
    };
    for (const Case &c : {Case {"the live feed before the build", false}, Case {"the deploy hook", true}}) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.profile.githubRelease.enabled = false;
        LoopbackHttpServer hook;
        bool reached = false;
        if (c.deployHook) {
            world.profile.webDeploy.deployHookURL = hook.url(QStringLiteral("/deploy")).toString();
            hook.setHandler("POST", QStringLiteral("/deploy"), [&](const LoopbackHttpServer::Request &) {
                reached = true;
                LoopbackHttpServer::Reply never;
                never.hold = true;
                return never;
            });
        } else {
            world.liveSite.setHandler(
                "GET", QStringLiteral("/downloads/appcast.xml"), [&](const LoopbackHttpServer::Request &) {
                    reached = true;
                    LoopbackHttpServer::Reply dripping;
                    dripping.body = QByteArray(4096, ' ');
                    dripping.dripIntervalMs = 2000;
                    return dripping;
                });
        }
        QTimer watch;
        watch.setInterval(10);
        QElapsedTimer sinceStop;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (reached) {
                watch.stop();
                sinceStop.start();
                world.manager->cancel();
            }
        });
        world.onStart = [&] { watch.start(); };
        world.release();
        EXPECT_EQ(world.manager->errorMessage(),
            QStringLiteral("Pipeline cancelled by user.")
                + (c.deployHook ? QStringLiteral(" The website had already taken the release v1.2.0, which stays in "
                                                 "the release history.")
                                : QString()))
            << world.lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(sinceStop.isValid());
        EXPECT_LT(sinceStop.elapsed(), 5000);
        EXPECT_FALSE(world.manager->completedManifest());
        EXPECT_EQ(world.store->profiles().value(0).releases().size(), c.deployHook ? 1 : 0);
    }
}

// A hostile website repository: a committed link or a downloads setting that leads out of it. The release
// stops with a sentence naming the path before anything is written there, and nothing around the repository
// changes.
TEST(PipelineEndToEnd, NoWriteOfAReleaseLandsOutsideTheWebsiteRepository)
{
    struct Case
    {
        const char *name;
        // Committed into the website: a link at this path to the outside folder (or to the feed in it).
        const char *link;
        const char *linkTarget;
        QString downloads;
        bool push;
        QString message;
    };
    const Case cases[] = {
        {"a linked feed", "downloads/appcast.xml", "x.xml", QString(), true,
            QStringLiteral("The website path 'downloads/appcast.xml' passes through the symbolic link "
                           "'downloads/appcast.xml', and release files are written only into real folders of the "
                           "website repository.")},
        {"a linked downloads folder", "downloads", "", QString(), true,
            QStringLiteral("The website path 'downloads' passes through the symbolic link 'downloads', and release "
                           "files are written only into real folders of the website repository.")},
        {"a downloads setting that climbs out", "", "", QStringLiteral("../x"), false,
            QStringLiteral("The website path '../x' must stay inside the website repository.")},
        {"an absolute downloads setting", "", "", QStringLiteral("/srv/x"), true,
            QStringLiteral("The website path '/srv/x' must stay inside the website repository.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.profile.githubRelease.enabled = false;
        world.profile.sparkle.appcastPath.clear();
        world.profile.webDeploy.gitCommitAndPush = c.push;
        world.profile.webDeploy.downloadsRelativePath = c.downloads;
        const QString outside = world.sandbox.path(QStringLiteral("elsewhere"));
        QDir().mkpath(outside);
        const QByteArray outsideFeed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                                       "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
                                       "    <channel>\n        <title>Orbit</title>\n    </channel>\n</rss>";
        writeFile(outside + QStringLiteral("/x.xml"), outsideFeed);
        if (*c.link) {
            const QString link = world.website + QLatin1Char('/') + QString::fromLatin1(c.link);
            QDir().mkpath(QFileInfo(link).path());
            ASSERT_TRUE(QFile::link(
                *c.linkTarget ? outside + QLatin1Char('/') + QString::fromLatin1(c.linkTarget) : outside, link));
            world.sandbox.git(world.website, {QStringLiteral("add"), QStringLiteral("-A")});
            world.sandbox.git(world.website,
                {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("link")});
            world.sandbox.git(world.website,
                {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
            world.websiteHead = world.head(world.website);
        }
        // The release's own output folder is outside the repository by design; it exists before the listing.
        QDir().mkpath(world.sandbox.path(QStringLiteral("output")));
        const QString around = world.sandbox.path(QString());
        const QStringList before = QDir(around).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        world.release();

        EXPECT_EQ(world.manager->errorMessage(), c.message) << world.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(readFile(outside + QStringLiteral("/x.xml")), outsideFeed);
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList {QStringLiteral("x.xml")});
        EXPECT_EQ(QDir(around).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        EXPECT_EQ(world.originHead(), world.websiteHead);
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// The same hostile repositories are refused in the preflight, before anything is built, with the same sentence:
// an entry on the way to a path the release writes that it can't be written through or into (a symbolic link, a
// submodule, a file where a folder is needed, a folder where a file is written), committed on the publishing branch
// when the release is committed and pushed (read with the published feed), in the website folder itself when the
// release is written into it in place (a submodule there counts only where the release is committed: below).
TEST(PipelineEndToEnd, AHostileWebsiteIsRefusedBeforeTheBuild)
{
    enum class Kind { link, submodule, file, folder };
    struct Case
    {
        const char *name;
        const char *entry;
        bool push;
        QString message;
        Kind kind = Kind::link;
    };
    const QString sentence = QStringLiteral("The website path '%1' passes through the symbolic link '%1', and release "
                                            "files are written only into real folders of the website repository.");
    const QString submoduleSentence = QStringLiteral(
        "The website path 'downloads' is a Git repository of its own (a submodule), and release files are written "
        "only into the website repository's own folders.");
    const QString fileSentence = QStringLiteral(
        "The website path 'downloads' is a file in the website repository where the release needs a folder.");
    const QString folderSentence = QStringLiteral(
        "The website path 'downloads/Orbit.dmg' is a folder in the website repository, where the release writes a "
        "file.");
    const Case cases[] = {
        {"a linked feed on the publishing branch", "downloads/appcast.xml", true,
            sentence.arg(QStringLiteral("downloads/appcast.xml"))},
        {"a linked downloads folder on the publishing branch", "downloads", true,
            sentence.arg(QStringLiteral("downloads"))},
        {"a linked disk image on the publishing branch", "downloads/Orbit.dmg", true,
            sentence.arg(QStringLiteral("downloads/Orbit.dmg"))},
        {"a linked download page in the website folder", "index.html", false,
            sentence.arg(QStringLiteral("index.html"))},
        {"a linked downloads folder in the website folder", "downloads", false,
            sentence.arg(QStringLiteral("downloads"))},
        {"a submodule as the downloads folder on the publishing branch", "downloads", true, submoduleSentence,
            Kind::submodule},
        {"a file where the downloads folder goes, on the publishing branch", "downloads", true, fileSentence,
            Kind::file},
        {"a file where the downloads folder goes, in the website folder", "downloads", false, fileSentence, Kind::file},
        {"a folder where the disk image goes, on the publishing branch", "downloads/Orbit.dmg", true, folderSentence,
            Kind::folder},
        {"a folder where the disk image goes, in the website folder", "downloads/Orbit.dmg", false, folderSentence,
            Kind::folder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.profile.githubRelease.enabled = false;
        world.profile.webDeploy.gitCommitAndPush = c.push;
        // An update feed asks for commit and push; without them the release only writes the website folder.
        if (!c.push)
            world.profile.sparkle.appcastPath.clear();
        const QString outside = world.sandbox.path(QStringLiteral("elsewhere"));
        QDir().mkpath(outside);
        writeFile(outside + QStringLiteral("/x.xml"), "<rss/>");
        const QString entry = world.website + QLatin1Char('/') + QString::fromLatin1(c.entry);
        QDir().mkpath(QFileInfo(entry).path());
        QDir(entry).removeRecursively();
        QFile::remove(entry);
        switch (c.kind) {
        case Kind::link:
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("/x.xml"), entry));
            break;
        case Kind::submodule: {
            const QString module = world.sandbox.makeRepository(QStringLiteral("module"));
            world.sandbox.commit(module, QStringLiteral("module"));
            world.sandbox.git(world.website,
                {QStringLiteral("submodule"), QStringLiteral("add"), QStringLiteral("-q"), module,
                    QString::fromLatin1(c.entry)});
            break;
        }
        case Kind::file:
            writeFile(entry, "not a folder");
            break;
        case Kind::folder:
            writeFile(entry + QStringLiteral("/kept"), "not a file");
            break;
        }
        world.sandbox.git(world.website, {QStringLiteral("add"), QStringLiteral("-A")});
        world.sandbox.git(world.website,
            {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("entry")});
        world.sandbox.git(world.website,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        const QString pushed = world.originHead();

        world.release();

        EXPECT_EQ(world.manager->errorMessage(), c.message) << world.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
        for (const MacToolsEnvironment::Call &call : world.tools.calls(QStringLiteral("gh")))
            EXPECT_NE(call.arguments.value(0), QStringLiteral("release"));
        EXPECT_FALSE(QFileInfo::exists(world.diskImage()));
        ASSERT_FALSE(world.manager->steps().isEmpty());
        EXPECT_EQ(world.manager->steps().first().status, StepStatus::failed);
        EXPECT_EQ(readFile(outside + QStringLiteral("/x.xml")), QByteArray("<rss/>"));
        EXPECT_EQ(world.originHead(), pushed);
        EXPECT_TRUE(
            world.sandbox.git(world.website, {QStringLiteral("status"), QStringLiteral("--porcelain")}).isEmpty());
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// A release published from the website folder found in the output folder (no folder configured) stops in the
// preflight on a submodule committed on the publishing branch as its downloads folder, whatever the found folder
// shows of it on disk: one never initialised after a clone, one de-initialised, one put into the index as a bare
// gitlink. The branch is read as the clone the release is committed in will hold it, or git's "add" would refuse the
// release's files after the GitHub release. Without commit and push the release is written into the folder in place
// and no git runs: a folder holding ".git" is then an ordinary folder the release is written into.
TEST(PipelineEndToEnd, ASubmoduleOnThePublishingBranchIsRefusedBeforeTheBuild)
{
    enum class Shape { neverInitialised, deinitialised, bareGitlink, initialised };
    const struct
    {
        const char *name;
        Shape shape;
        bool commitAndPush;
    } cases[] = {
        {"a submodule never initialised after a clone", Shape::neverInitialised, true},
        {"a de-initialised submodule", Shape::deinitialised, true},
        {"a bare gitlink in the index", Shape::bareGitlink, true},
        {"a checked-out submodule, written without commit and push", Shape::initialised, false},
    };
    const QString sentence = QStringLiteral(
        "The website path 'downloads' is a Git repository of its own (a submodule), and release files are written "
        "only into the website repository's own folders.");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.findWebsiteInOutputFolder(c.commitAndPush);
        const QString module = world.sandbox.makeRepository(QStringLiteral("module"));
        const QString moduleCommit = world.sandbox.commit(module, QStringLiteral("module"));
        if (c.shape == Shape::bareGitlink) {
            world.sandbox.git(world.website,
                {QStringLiteral("update-index"), QStringLiteral("--add"), QStringLiteral("--cacheinfo"),
                    QStringLiteral("160000,") + moduleCommit + QStringLiteral(",downloads")});
        } else {
            world.sandbox.git(world.website,
                {QStringLiteral("submodule"), QStringLiteral("add"), QStringLiteral("-q"), module,
                    QStringLiteral("downloads")});
        }
        world.sandbox.git(world.website,
            {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("module")});
        world.sandbox.git(world.website,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        const QString pushed = world.originHead();
        // The website as cloned into the output folder, where the release finds it.
        const QString found = world.sandbox.path(QStringLiteral("output/website"));
        world.sandbox.git(
            world.sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), world.origin, found});
        if (c.shape == Shape::deinitialised || c.shape == Shape::initialised) {
            world.sandbox.git(found,
                {QStringLiteral("submodule"), QStringLiteral("update"), QStringLiteral("-q"),
                    QStringLiteral("--init")});
        }
        if (c.shape == Shape::deinitialised) {
            world.sandbox.git(found,
                {QStringLiteral("submodule"), QStringLiteral("deinit"), QStringLiteral("-q"), QStringLiteral("-f"),
                    QStringLiteral("downloads")});
        }
        const QString foundHead = world.head(found);

        world.release();

        QStringList githubReleases;
        for (const MacToolsEnvironment::Call &call : world.tools.calls(QStringLiteral("gh"))) {
            if (call.arguments.mid(0, 2) == QStringList({QStringLiteral("release"), QStringLiteral("create")}))
                githubReleases.append(call.arguments.join(QLatin1Char(' ')));
        }
        if (!c.commitAndPush) {
            EXPECT_FALSE(world.manager->errorMessage()) << world.lines().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(readFile(found + QStringLiteral("/downloads/Orbit.dmg")), readFile(world.diskImage()));
            EXPECT_EQ(githubReleases.size(), 1);
            EXPECT_EQ(world.head(found), foundHead);
            EXPECT_EQ(world.originHead(), pushed);
            continue;
        }
        EXPECT_EQ(world.manager->errorMessage(), sentence) << world.lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(world.manager->steps().isEmpty());
        EXPECT_EQ(world.manager->steps().first().status, StepStatus::failed);
        EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
        EXPECT_TRUE(githubReleases.isEmpty()) << githubReleases.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(found + QStringLiteral("/downloads/Orbit.dmg")));
        EXPECT_EQ(world.head(found), foundHead);
        EXPECT_EQ(world.originHead(), pushed);
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// A website folder the release is published from, with commit and push on, found in the output folder or configured:
// one that is no repository's root (a page with no repository, a folder inside another repository, a subfolder of the
// website repository) stops in the preflight with the sentence its later stage would meet, before anything is built,
// published on GitHub or written into the folder. A found clone is published from a clone of its publishing branch
// whatever its working copy holds (an uncommitted change, another branch checked out), and is left as it was.
TEST(PipelineEndToEnd, AWebsiteFolderIsRefusedBeforeTheBuildOnlyWhenItIsNoRepositoryRoot)
{
    enum class Shape {
        foundClone,
        foundPage,
        foundInsideRepository,
        foundWithChange,
        foundOnOtherBranch,
        configuredPage,
        configuredSubfolder
    };
    const QString notGitRoot = QStringLiteral("Choose the website repository\u2019s root folder in Distribution. The "
                                              "selected folder does not match its Git root.");
    const struct
    {
        const char *name;
        Shape shape;
        std::optional<QString> sentence;
    } cases[] = {
        {"a clean clone found in the output folder", Shape::foundClone, std::nullopt},
        {"a page found in the output folder, no repository", Shape::foundPage, notGitRoot},
        {"a page found in the output folder, inside another repository", Shape::foundInsideRepository, notGitRoot},
        {"a repository found with an uncommitted change", Shape::foundWithChange, std::nullopt},
        {"a repository found on another branch", Shape::foundOnOtherBranch, std::nullopt},
        {"a configured page, no repository", Shape::configuredPage, notGitRoot},
        {"a configured subfolder of the website repository", Shape::configuredSubfolder, notGitRoot},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.findWebsiteInOutputFolder(true);
        const QString output = world.sandbox.path(QStringLiteral("output"));
        QString folder = output + QStringLiteral("/website");
        switch (c.shape) {
        case Shape::foundPage:
            world.sandbox.writeFile(folder + QStringLiteral("/index.html"), "<html>Orbit</html>\n");
            break;
        case Shape::foundInsideRepository:
            world.sandbox.makeRepository(QStringLiteral("output"));
            world.sandbox.commit(
                output, QStringLiteral("site"), QStringLiteral("website/index.html"), "<html></html>\n");
            break;
        case Shape::foundClone:
        case Shape::foundWithChange:
        case Shape::foundOnOtherBranch:
            world.sandbox.git(
                world.sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), world.origin, folder});
            if (c.shape == Shape::foundWithChange)
                world.sandbox.writeFile(folder + QStringLiteral("/draft.html"), "<p>draft</p>\n");
            else if (c.shape == Shape::foundOnOtherBranch)
                world.sandbox.git(folder,
                    {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("draft")});
            break;
        case Shape::configuredPage:
            folder = world.sandbox.path(QStringLiteral("plain-site"));
            world.sandbox.writeFile(folder + QStringLiteral("/index.html"), "<html>Orbit</html>\n");
            world.profile.webDeploy.websiteRepoPath = folder;
            break;
        case Shape::configuredSubfolder:
            folder = world.website + QStringLiteral("/pages");
            world.sandbox.commit(
                world.website, QStringLiteral("pages"), QStringLiteral("pages/index.html"), "<html></html>\n");
            world.profile.webDeploy.websiteRepoPath = folder;
            break;
        }
        const QString originBefore = world.originHead();
        const bool foundRepository = QFileInfo::exists(folder + QStringLiteral("/.git"));
        const auto folderState = [&] {
            return foundRepository
                ? world.sandbox.git(
                      folder, {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--branch")})
                    + world.head(folder)
                : QString();
        };
        const QString folderBefore = folderState();

        world.release();

        EXPECT_EQ(world.manager->errorMessage(), c.sentence) << world.lines().join(QLatin1Char('\n')).toStdString();
        if (!c.sentence) {
            // The release's commit alone on the origin's branch, after the GitHub release; the folder as it was.
            EXPECT_EQ(
                world.sandbox.git(world.origin, {QStringLiteral("rev-parse"), QStringLiteral("main~1")}).trimmed(),
                originBefore);
            EXPECT_EQ(world.sandbox
                          .git(world.origin,
                              {QStringLiteral("show"), QStringLiteral("-s"), QStringLiteral("--format=%s"),
                                  QStringLiteral("main")})
                          .trimmed(),
                QStringLiteral("Release Orbit v1.2.0 (build 42) DMG & update feed"));
            EXPECT_TRUE(world.manager->completedManifest()
                && world.manager->completedManifest()->githubPublicationSucceeded == true);
            EXPECT_EQ(folderState(), folderBefore);
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/downloads/Orbit.dmg")));
            EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
            continue;
        }
        ASSERT_FALSE(world.manager->steps().isEmpty());
        EXPECT_EQ(world.manager->steps().first().status, StepStatus::failed);
        EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
        for (const MacToolsEnvironment::Call &call : world.tools.calls(QStringLiteral("gh")))
            EXPECT_NE(call.arguments.value(0), QStringLiteral("release")) << call.arguments.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/downloads")));
        EXPECT_EQ(world.originHead(), originBefore);
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// An app whose website folder is found in its output folder, without a feed path of its own, and whose feed address
// comes out on the placeholder domain (however it is written: the default pattern, a site with a trailing dot, one
// without a scheme): its release would publish a feed and a page linking to someone else's site, so the preflight
// refuses it with the review's sentence before anything is built, signed, published on GitHub or pushed, whether it
// pushes or writes in place. A branch whose own files give the placeholder address while the folder's don't (its
// CNAME is an edit never committed) is refused as its feed stage reads the branch, before the signature and GitHub.
TEST(PipelineEndToEnd, AFeedOnThePlaceholderAddressIsRefusedBeforeAnythingIsSignedOrPushed)
{
    const QString sentence = QStringLiteral("The update feed still has the placeholder address "
                                            "https://example.com/downloads/appcast.xml. Enter your site's address as "
                                            "the Live Site URL under Publishing details in Distribution, then press "
                                            "the sync button beside it.");
    const struct
    {
        const char *name;
        QString siteURL;
        bool commitAndPush = true;
        // The folder's CNAME names a site the branch's files don't: only the feed stage, reading them, refuses.
        bool uncommittedSite = false;
    } cases[] = {
        {"the default pattern and no site", QString()},
        {"a site on the placeholder with a trailing dot", QStringLiteral("https://example.com.")},
        {"a placeholder site without a scheme", QStringLiteral("Example.com")},
        {"written in place, without commit and push", QString(), false},
        {"a site only the folder's uncommitted CNAME names", QString(), true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.findWebsiteInOutputFolder(c.commitAndPush);
        world.profile.webDeploy.siteURL = c.siteURL;
        world.profile.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
        const QString found = world.sandbox.path(QStringLiteral("output/website"));
        world.sandbox.git(
            world.sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), world.origin, found});
        if (c.uncommittedSite)
            world.sandbox.writeFile(found + QStringLiteral("/CNAME"), "orbit.example.org\n");
        const QString originBefore = world.originHead();
        const QString folderBefore
            = world.sandbox.git(found, {QStringLiteral("status"), QStringLiteral("--porcelain")}) + world.head(found);

        world.release();

        EXPECT_EQ(world.manager->errorMessage(), sentence) << world.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty(), !c.uncommittedSite);
        EXPECT_TRUE(world.tools.calls(QStringLiteral("sign_update")).isEmpty());
        EXPECT_FALSE(world.releasedOnGitHub());
        EXPECT_EQ(world.originHead(), originBefore);
        EXPECT_EQ(
            world.sandbox.git(found, {QStringLiteral("status"), QStringLiteral("--porcelain")}) + world.head(found),
            folderBefore);
        EXPECT_FALSE(QFileInfo::exists(found + QStringLiteral("/downloads")));
        EXPECT_FALSE(world.manager->completedManifest());
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// The found website folder the release is published from changes while the app is built (an edit, another branch
// checked out): the release is published from a clone of its publishing branch, so neither reaches it, and the folder
// is left as the user made it.
TEST(PipelineEndToEnd, AFoundWebsiteFolderChangedDuringTheBuildDoesNotReachTheRelease)
{
    const struct
    {
        const char *name;
        bool switchBranch;
    } cases[] = {
        {"an uncommitted change", false},
        {"another branch checked out", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.findWebsiteInOutputFolder(true);
        const QString found = world.sandbox.path(QStringLiteral("output/website"));
        world.sandbox.git(
            world.sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), world.origin, found});
        bool changed = false;
        world.onStart = [&] {
            QObject::connect(world.manager.get(), &PipelineManager::stepsChanged, &world.context, [&] {
                for (const PipelineStep &step : world.manager->steps()) {
                    if (changed || step.id != QLatin1String("archive") || step.status != StepStatus::running)
                        continue;
                    changed = true;
                    if (c.switchBranch)
                        world.sandbox.git(found,
                            {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                                QStringLiteral("draft")});
                    else
                        world.sandbox.writeFile(found + QStringLiteral("/draft.html"), "<p>draft</p>\n");
                }
            });
        };
        const QString originBefore = world.originHead();
        const QString foundHead = world.head(found);

        world.release();

        ASSERT_TRUE(changed);
        EXPECT_FALSE(world.manager->errorMessage()) << world.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(world.releasedOnGitHub());
        EXPECT_EQ(world.sandbox.git(world.origin, {QStringLiteral("rev-parse"), QStringLiteral("main~1")}).trimmed(),
            originBefore);
        EXPECT_EQ(world.sandbox
                      .git(world.origin,
                          {QStringLiteral("ls-tree"), QStringLiteral("--name-only"), QStringLiteral("main"),
                              QStringLiteral("draft.html")})
                      .trimmed(),
            QString());
        // The folder as the user left it.
        EXPECT_EQ(world.head(found), foundHead);
        EXPECT_EQ(world.sandbox.git(found, {QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(),
            c.switchBranch ? QStringLiteral("draft") : QStringLiteral("main"));
        EXPECT_EQ(QFileInfo::exists(found + QStringLiteral("/draft.html")), !c.switchBranch);
        EXPECT_FALSE(QFileInfo::exists(found + QStringLiteral("/downloads/Orbit.dmg")));
        ASSERT_TRUE(world.manager->completedManifest());
        EXPECT_TRUE(world.manager->completedManifest()->websitePublication);
    }
}

// A change pushed to the publishing branch while the app is built, after the pre-flight read the branch: the branch
// is read again just before the GitHub release, so the run stops with the pre-flight's sentence before anything is
// public: no GitHub release is made and nothing is pushed to the website.
TEST(PipelineEndToEnd, APushDuringTheBuildIsRefusedBeforeTheGitHubRelease)
{
    ReleaseWorld world;
    // Another clone of the website pushes once the archive is being built.
    const QString other = world.sandbox.path(QStringLiteral("other-clone"));
    world.sandbox.git(
        world.sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), world.origin, other});
    QDir().mkpath(other + QStringLiteral("/downloads"));
    ASSERT_TRUE(
        QFile::link(world.sandbox.path(QStringLiteral("elsewhere")), other + QStringLiteral("/downloads/Orbit.dmg")));
    world.sandbox.git(other, {QStringLiteral("add"), QStringLiteral("-A")});
    world.sandbox.git(
        other, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("link")});
    QString pushed;
    world.onStart = [&] {
        QObject::connect(world.manager.get(), &PipelineManager::stepsChanged, &world.context, [&] {
            for (const PipelineStep &step : world.manager->steps()) {
                if (pushed.isEmpty() && step.id == QLatin1String("archive") && step.status == StepStatus::running) {
                    world.sandbox.git(other,
                        {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"),
                            QStringLiteral("main")});
                    pushed = world.originHead();
                }
            }
        });
    };

    world.release();

    ASSERT_FALSE(pushed.isEmpty());
    EXPECT_EQ(world.manager->errorMessage(),
        QStringLiteral("The website path 'downloads/Orbit.dmg' passes through the symbolic link 'downloads/Orbit.dmg', "
                       "and release files are written only into real folders of the website repository."))
        << world.lines().join(QLatin1Char('\n')).toStdString();
    // Built, notarized and signed for the feed: the check came after the build, before anything public.
    EXPECT_FALSE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
    EXPECT_FALSE(world.tools.calls(QStringLiteral("sign_update")).isEmpty());
    for (const MacToolsEnvironment::Call &call : world.tools.calls(QStringLiteral("gh")))
        EXPECT_NE(call.arguments.value(0), QStringLiteral("release")) << call.arguments.join(' ').toStdString();
    EXPECT_FALSE(world.lines().contains(QStringLiteral("   Publishing to GitHub Releases...")));
    EXPECT_EQ(world.originHead(), pushed);
    const PipelineStep &deploy = world.manager->steps().last();
    EXPECT_EQ(deploy.id, QStringLiteral("deploy"));
    EXPECT_EQ(deploy.status, StepStatus::failed);
    EXPECT_FALSE(world.manager->completedManifest());
    EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
}

// The release commit is the one the website folder's own `git commit` makes, with the settings of the folder's own
// configuration beside the user's global file: its line endings and its identity reach the published commit. One git
// won't make (a signer that fails, no identity anywhere) is tried before anything is public: the run stops before the
// GitHub release with git's words and the settings to look at, and the website's origin is as it was.
TEST(PipelineEndToEnd, TheReleaseCommitIsTheWebsiteFoldersOwnAndIsTriedBeforeGitHub)
{
    const struct
    {
        const char *name;
        QList<std::pair<QString, QString>> folder;
        // Set in the user's global file; an empty value unsets the key there.
        QList<std::pair<QString, QString>> global;
        std::optional<QString> error;
    } cases[] = {
        {"the folder's own line endings and identity",
            {{"core.autocrlf", "true"}, {"user.name", "Site Owner"}, {"user.email", "owner@users.noreply.example"}}, {},
            std::nullopt},
        {"a signer that fails", {{"commit.gpgSign", "true"}, {"gpg.program", "{failing signer}"}}, {},
            QStringLiteral("Could not commit release files: error: gpg failed to sign the data. The release commit is "
                           "signed as the website folder's Git configuration says: check commit.gpgSign, gpg.format, "
                           "user.signingKey and gpg.program there, then ship again.")},
        {"no identity anywhere", {}, {{"user.useConfigOnly", "true"}, {"user.email", ""}},
            QStringLiteral("Could not commit release files: fatal: no email was given and auto-detection is disabled. "
                           "The release commit takes its author from the website folder's Git configuration: set "
                           "user.name and user.email there, or in your global one, then ship again.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        const QString failingSigner = world.sandbox.writeScript(QStringLiteral("failing-gpg"), "exit 1");
        for (const auto &[key, value] : c.folder) {
            world.sandbox.git(world.website,
                {QStringLiteral("config"), key,
                    QString(value).replace(QStringLiteral("{failing signer}"), failingSigner)});
        }
        for (const auto &[key, value] : c.global) {
            world.sandbox.git(world.website,
                value.isEmpty()
                    ? QStringList {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"), key}
                    : QStringList {QStringLiteral("config"), QStringLiteral("--global"), key, value});
        }
        const QString before = world.originHead();

        world.release();

        EXPECT_EQ(world.manager->errorMessage(), c.error) << world.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(world.releasedOnGitHub(), !c.error);
        EXPECT_EQ(world.lines().contains(QStringLiteral("   Publishing to GitHub Releases...")), !c.error);
        if (c.error) {
            EXPECT_EQ(world.originHead(), before);
            EXPECT_EQ(world.manager->steps().last().id, QStringLiteral("deploy"));
            EXPECT_EQ(world.manager->steps().last().status, StepStatus::failed);
            EXPECT_FALSE(world.manager->completedManifest());
        } else {
            ASSERT_TRUE(world.manager->completedManifest());
            EXPECT_EQ(world.sandbox
                          .git(world.origin,
                              {QStringLiteral("log"), QStringLiteral("-1"),
                                  QStringLiteral("--format=%an <%ae>|%cn <%ce>"), QStringLiteral("main")})
                          .trimmed(),
                QStringLiteral("Site Owner <owner@users.noreply.example>|Site Owner <owner@users.noreply.example>"));
            EXPECT_EQ(world.sandbox
                          .git(world.origin,
                              {QStringLiteral("diff"), QStringLiteral("--name-only"), before, QStringLiteral("main")})
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                QStringList({"downloads/Orbit.dmg", "downloads/Orbit.md", "downloads/appcast.xml"}));
        }
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// The website folder's hooks that decide a commit or a push decide the release's before anything is public: the
// trailer a commit-msg hook adds, which the host's pre-receive hook requires, is in the published commit; what a
// pre-commit hook changes without staging it is neither published nor in the way of the push; a pre-push
// hook that refuses stops the run before the GitHub release, naming the hook and quoting it, and the branch is as it
// was. A rule of the folder's exclude file that leaves out the release's notes stops the run before anything is built.
TEST(PipelineEndToEnd, TheWebsiteFoldersHooksAndIgnoreRulesDecideBeforeAnythingIsPublic)
{
    const struct
    {
        const char *name;
        const char *hook;
        QByteArray body;
        bool hostWantsSignOff;
        QByteArray exclude;
        // "{exclude}" stands for the folder's exclude file.
        std::optional<QString> error;
        bool built;
    } cases[] = {
        {"a commit-msg hook adds the trailer the host requires", "commit-msg",
            "git interpret-trailers --in-place --trailer 'Signed-off-by: Site Owner <owner@example.com>' \"$1\"", true,
            {}, std::nullopt, true},
        {"a pre-commit hook that leaves its changes unstaged", "pre-commit",
            "echo 'left by the hook' >> downloads/Orbit.md && echo 'left by the hook' > stray.txt", false, {},
            std::nullopt, true},
        {"a refusing pre-push hook", "pre-push", "echo 'Pushes are frozen until Monday'; exit 1", false, {},
            QStringLiteral(
                "The website folder's pre-push hook refused the push to origin/main (\"Pushes are frozen "
                "until Monday\"), so nothing was pushed or published; fix what it reports, then ship again."),
            true},
        {"an ignore rule for the notes", nullptr, {}, false, "*.md\n",
            QStringLiteral("The website's ignore rule \"*.md\" (line 1 of {exclude}) leaves out downloads/Orbit.md, "
                           "which the release must commit: remove or narrow that rule, then ship again."),
            false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        const QString exclude = world.sandbox
                                    .git(world.website,
                                        {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"),
                                            QStringLiteral("--git-path"), QStringLiteral("info/exclude")})
                                    .trimmed();
        if (c.hook) {
            const QString hook = world.website + QStringLiteral("/.git/hooks/") + QString::fromLatin1(c.hook);
            writeFile(hook, "#!/bin/sh\n" + c.body + "\n");
            QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        if (c.hostWantsSignOff) {
            const QString receive = world.origin + QStringLiteral("/hooks/pre-receive");
            writeFile(receive,
                "#!/bin/sh\nwhile read old new ref; do\n  for c in $(git rev-list \"$old..$new\"); do\n"
                "    git log -1 --format=%B \"$c\" | grep -q '^Signed-off-by: ' || exit 1\n  done\ndone\n");
            QFile::setPermissions(receive, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        if (!c.exclude.isEmpty())
            writeFile(exclude, c.exclude);
        const QString before = world.originHead();
        const QString status
            = world.sandbox.git(world.website, {QStringLiteral("status"), QStringLiteral("--porcelain")});

        world.release();

        const QStringList lines = world.lines();
        const std::optional<QString> error
            = c.error ? std::optional(QString(*c.error).replace(QStringLiteral("{exclude}"), exclude)) : std::nullopt;
        EXPECT_EQ(world.manager->errorMessage(), error) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(world.releasedOnGitHub(), !c.error);
        EXPECT_EQ(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty(), !c.built);
        qsizetype hookRan = -1;
        qsizetype gitHub = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (c.hook
                && lines[i].trimmed()
                    == QStringLiteral("Running the website folder's ") + QString::fromLatin1(c.hook)
                        + QStringLiteral(" hook..."))
                hookRan = i;
            if (lines[i].trimmed() == QLatin1String("Publishing to GitHub Releases..."))
                gitHub = i;
        }
        EXPECT_EQ(hookRan >= 0, c.hook != nullptr);
        EXPECT_EQ(gitHub >= 0, !c.error);
        if (!c.error) {
            EXPECT_LT(hookRan, gitHub);
            EXPECT_EQ(world.sandbox
                          .git(world.origin,
                              {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B"),
                                  QStringLiteral("main")})
                          .contains(QStringLiteral("\n\nSigned-off-by: Site Owner <owner@example.com>")),
                c.hostWantsSignOff);
            // What a hook left unstaged is not published, and did not stop the push after the GitHub release.
            EXPECT_EQ(world.sandbox.gitStatus(world.origin,
                          {QStringLiteral("grep"), QStringLiteral("-q"), QStringLiteral("left by the hook"),
                              QStringLiteral("main")}),
                1);
            EXPECT_TRUE(world.manager->completedManifest());
        } else {
            EXPECT_EQ(world.originHead(), before);
            EXPECT_FALSE(world.manager->completedManifest());
        }
        EXPECT_EQ(world.sandbox.git(world.website, {QStringLiteral("status"), QStringLiteral("--porcelain")}), status);
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// A website that stores its disk images with Git LFS, set up for the website folder alone: the release's image reaches
// the origin's Git LFS store once the release commit is made, before the GitHub release, and the branch moves after
// it, holding the image's pointer. An origin that refuses the object stops the run before GitHub with the sentence
// that names Git LFS and the address, and the branch is as it was.
TEST(PipelineEndToEnd, AWebsiteOnGitLfsGetsTheImageBeforeGitHubAndTheBranchAfter)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        ReleaseWorld world;
        world.sandbox.git(world.website, {QStringLiteral("lfs"), QStringLiteral("install"), QStringLiteral("--local")});
        world.websiteHead = world.sandbox.commit(world.website, QStringLiteral("Git LFS"),
            QStringLiteral(".gitattributes"), "downloads/*.dmg filter=lfs diff=lfs merge=lfs -text\n");
        world.sandbox.git(world.website,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        if (refused)
            writeFile(world.origin + QStringLiteral("/lfs"), "");
        const QString before = world.originHead();

        world.release();

        const QStringList lines = world.lines();
        const auto lineStarting = [&lines](const QString &start) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines[i].trimmed().startsWith(start.trimmed()))
                    return i;
            }
            return qsizetype(-1);
        };
        const qsizetype uploaded
            = lineStarting(QStringLiteral("Success: Uploaded downloads/Orbit.dmg to Git LFS at ") + world.origin);
        const qsizetype gitHub = lineStarting(QStringLiteral("Publishing to GitHub Releases..."));
        const qsizetype pushing = lineStarting(WebDeployer::pushStartingLinePrefix);
        if (refused) {
            const QString error = world.manager->errorMessage().value_or(QString());
            EXPECT_TRUE(error.startsWith(QStringLiteral("Could not upload downloads/Orbit.dmg with Git LFS to ")
                + world.origin + QStringLiteral(", where the website folder pushes: ")))
                << error.toStdString();
            EXPECT_TRUE(error.endsWith(QStringLiteral(" Nothing was pushed. Check that the Git LFS server takes the "
                                                      "files (your access to it, its size limit and its storage), "
                                                      "then ship again.")))
                << error.toStdString();
            EXPECT_EQ(uploaded, -1);
            EXPECT_EQ(gitHub, -1);
            EXPECT_EQ(pushing, -1);
            EXPECT_FALSE(world.releasedOnGitHub());
            EXPECT_EQ(world.originHead(), before);
            EXPECT_FALSE(world.manager->completedManifest());
        } else {
            ASSERT_FALSE(world.manager->errorMessage()) << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_GE(uploaded, 0) << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_LT(uploaded, gitHub);
            EXPECT_LT(gitHub, pushing);
            EXPECT_TRUE(world.releasedOnGitHub());
            const QByteArray image = readFile(world.diskImage());
            const QString oid
                = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
            EXPECT_EQ(readFile(world.origin + QStringLiteral("/lfs/objects/") + oid.left(2) + QLatin1Char('/')
                          + oid.mid(2, 2) + QLatin1Char('/') + oid),
                image);
            EXPECT_TRUE(
                world.sandbox.git(world.origin, {QStringLiteral("show"), QStringLiteral("main:downloads/Orbit.dmg")})
                    .contains(QStringLiteral("oid sha256:") + oid));
        }
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// The website's publishing branch moves while the release is signed or uploaded to GitHub: a third party takes a
// leaked file out of its history, deletes the branch, or pushes an ordinary commit. The release never brings back
// what was taken out and never creates the branch again: a rewrite during the signing stops the run before anything
// is public, one during the GitHub upload stops it before the website is pushed and says the GitHub release is
// public. An ordinary commit still releases, on top of it.
TEST(PipelineEndToEnd, APublishingBranchMovedDuringTheReleaseIsNeverUndone)
{
    const QString rewritten = QStringLiteral(
        "The publishing branch 'main' was rewritten on the website's origin during the release; nothing was pushed, "
        "so nothing removed from it comes back. Ship again to publish onto the branch as it is now.");
    const QString deleted = QStringLiteral(
        "The publishing branch 'main' was deleted from the website's origin during the release; nothing was pushed. "
        "Restore the branch, or choose another one in Distribution, and ship again.");
    const QString gitHubPublic
        = QStringLiteral(" The GitHub release v1.2.0 is already public, but the website was not updated.");
    using Move = ReleaseWorld::Move;
    const BranchMoveCase cases[] = {
        {"a leaked file taken out while the update is signed", "sign_update", "*", Move::leakTakenOut, rewritten,
            false},
        {"a leaked file taken out during the GitHub upload", "gh", "release?create*", Move::leakTakenOut,
            rewritten + gitHubPublic, true},
        {"the branch deleted during the GitHub upload", "gh", "release?create*", Move::deleted, deleted + gitHubPublic,
            true},
        {"an ordinary commit during the GitHub upload", "gh", "release?create*", Move::otherCommit, std::nullopt, true},
    };
    for (const BranchMoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        // Served as a hosting service does, so the release's clone holds the branch's last commit only and a push
        // from it may create a branch.
        world.sandbox.serveFilteredFetches(world.website);
        world.sandbox.git(
            world.origin, {QStringLiteral("config"), QStringLiteral("receive.shallowUpdate"), QStringLiteral("true")});
        const QString first = world.publishLeak();
        const QString moved = world.prepareMove(c.move, first, c.tool, c.when);

        world.release();

        ASSERT_TRUE(QFileInfo::exists(moved));
        expectMoveNeverUndone(world, c, c.error);
    }
}

// The same moves of the publishing branch under a release that publishes to the website folder found in the output
// folder: between the review and Ship, while the update is signed, or during the GitHub upload. The release is
// published from a clone of the branch taken when the feed stage begins, as from a configured folder: moved before
// Ship, it builds on the branch as the origin has it (a deleted branch stops the run before anything is built);
// rewritten or deleted during the signing, the run stops before anything is public; during the GitHub upload, before
// the website is pushed. What was taken out never comes back and the branch is never created again; an ordinary commit
// still releases, on top of it. The folder is never committed into.
TEST(PipelineEndToEnd, APublishingBranchMovedUnderTheFoundWebsiteFolderIsNeverUndone)
{
    const QString unreadable = QStringLiteral("Could not check the website publishing branch: ");
    const QString rewritten = QStringLiteral(
        "The publishing branch 'main' was rewritten on the website's origin during the release; nothing was pushed, "
        "so nothing removed from it comes back. Ship again to publish onto the branch as it is now.");
    const QString deleted = QStringLiteral(
        "The publishing branch 'main' was deleted from the website's origin during the release; nothing was pushed. "
        "Restore the branch, or choose another one in Distribution, and ship again.");
    const QString gitHubPublic
        = QStringLiteral(" The GitHub release v1.2.0 is already public, but the website was not updated.");
    using Move = ReleaseWorld::Move;
    // An error that ends with "..." is the beginning of the run's error.
    const BranchMoveCase cases[] = {
        {"a leaked file taken out between the review and Ship", nullptr, nullptr, Move::leakTakenOut, std::nullopt,
            true},
        {"the branch deleted between the review and Ship", nullptr, nullptr, Move::deleted, unreadable + "...", false},
        {"an ordinary commit between the review and Ship", nullptr, nullptr, Move::otherCommit, std::nullopt, true},
        {"a leaked file taken out while the update is signed", "sign_update", "*", Move::leakTakenOut, rewritten,
            false},
        {"the branch deleted while the update is signed", "sign_update", "*", Move::deleted, deleted, false},
        {"an ordinary commit while the update is signed", "sign_update", "*", Move::otherCommit, std::nullopt, true},
        {"a leaked file taken out during the GitHub upload", "gh", "release?create*", Move::leakTakenOut,
            rewritten + gitHubPublic, true},
        {"the branch deleted during the GitHub upload", "gh", "release?create*", Move::deleted, deleted + gitHubPublic,
            true},
        {"an ordinary commit during the GitHub upload", "gh", "release?create*", Move::otherCommit, std::nullopt, true},
    };
    for (const BranchMoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.findWebsiteInOutputFolder(true);
        // The website found in the output folder is a clone of the branch once the leak is published.
        const QString first = world.publishLeak();
        const QString found = world.sandbox.path(QStringLiteral("output/website"));
        world.sandbox.git(
            world.sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), world.origin, found});
        const QString foundHead = world.head(found);
        const QString moved = world.prepareMove(c.move, first, c.tool, c.when);

        world.release();

        ASSERT_TRUE(QFileInfo::exists(moved));
        std::optional<QString> error = c.error;
        const std::optional<QString> ended = world.manager->errorMessage();
        if (error && error->endsWith(QLatin1String("...")) && ended && ended->startsWith(error->chopped(3)))
            error = ended;
        expectMoveNeverUndone(world, c, error);
        // Refused before Ship: before anything was built.
        EXPECT_EQ(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty(), c.error && !c.tool);
        EXPECT_EQ(world.head(found), foundHead);
        EXPECT_FALSE(QFileInfo::exists(found + QStringLiteral("/downloads/Orbit.dmg")));
    }
}

// A website folder found in the output folder, with commit and push on, is published through a clone of its
// publishing branch taken from the folder's origin, as a configured one is: the folder is never committed into,
// rebased or pushed from, and what it holds that the origin does not never reaches the release. A commit the origin
// took out (the branch reset by one commit and force-pushed) that the folder still holds after a plain fetch or pull,
// or that an editor fetched during the signing; a branch deleted on the origin that the folder pruned, also as the
// run advised after a first refusal; a commit of the user's own never pushed; an origin over ssh whose host key is
// unknown: the origin never holds what it took out, a deleted branch is never created again, and nothing is public
// on GitHub before the origin answered.
TEST(PipelineEndToEnd, AFoundWebsiteFolderIsPublishedThroughAPublishingClone)
{
    enum class Setup {
        droppedThenFetched,
        droppedThenPulled,
        droppedAndFetchedDuringSigning,
        deletedThenPruned,
        deletedThenPrunedAsAdvised,
        unpushedCommit,
        sshUnknownHostKey
    };
    const QString rewritten = QStringLiteral(
        "The publishing branch 'main' was rewritten on the website's origin during the release; nothing was pushed, "
        "so nothing removed from it comes back. Ship again to publish onto the branch as it is now.");
    const QString unreadable = QStringLiteral("Could not check the website publishing branch: ");
    const struct
    {
        const char *name;
        Setup setup;
        // The run's error, or its beginning; none: released.
        std::optional<QString> error;
        // Whether the build began.
        bool built;
    } cases[] = {
        {"a commit the origin dropped, the folder fetched", Setup::droppedThenFetched, std::nullopt, true},
        {"a commit the origin dropped, the folder pulled", Setup::droppedThenPulled, std::nullopt, true},
        {"a commit the origin dropped, fetched by an editor during the signing", Setup::droppedAndFetchedDuringSigning,
            rewritten, true},
        {"the branch deleted, the folder pruned", Setup::deletedThenPruned, unreadable, false},
        {"the branch deleted, the folder pruned as the run advised", Setup::deletedThenPrunedAsAdvised, unreadable,
            false},
        {"a commit of the user's own never pushed", Setup::unpushedCommit, std::nullopt, true},
        {"an origin over ssh whose host key is unknown", Setup::sshUnknownHostKey, unreadable, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.findWebsiteInOutputFolder(true);
        const auto gitIn = [&](const QString &repository, const QStringList &arguments) {
            return world.sandbox.git(repository, arguments);
        };
        // A file published by mistake, the branch's last commit.
        world.sandbox.commit(world.website, QStringLiteral("secret"), QStringLiteral("secret.txt"), "secret\n");
        gitIn(world.website,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        const QString found = world.sandbox.path(QStringLiteral("output/website"));
        gitIn(world.sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), world.origin, found});
        // The third party takes the commit out again.
        const QByteArray dropping = "/usr/bin/git -C '" + world.otherClone().toUtf8()
            + "' reset -q --hard HEAD~1 && /usr/bin/git -C '" + world.otherClone().toUtf8()
            + "' push -q --force origin main";
        const QString prune = QStringLiteral("fetch");
        switch (c.setup) {
        case Setup::droppedThenFetched:
        case Setup::droppedThenPulled:
            run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(dropping)});
            if (c.setup == Setup::droppedThenFetched)
                gitIn(found, {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});
            else
                EXPECT_TRUE(gitIn(found, {QStringLiteral("pull"), QStringLiteral("--no-rebase")})
                                .contains(QStringLiteral("Already up to date")));
            break;
        case Setup::droppedAndFetchedDuringSigning: {
            const QString moved = world.sandbox.path(QStringLiteral("dropped"));
            world.sandbox.writeScript(QStringLiteral("moving-bin/sign_update"),
                "[ -f '" + moved.toUtf8() + "' ] || { " + dropping + " && /usr/bin/git -C '" + found.toUtf8()
                    + "' fetch -q origin && touch '" + moved.toUtf8() + "'; }\nexec '"
                    + MacToolsEnvironment::toolsDirectory().toUtf8() + "/sign_update' \"$@\"");
            world.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH",
                world.sandbox.path(QStringLiteral("moving-bin")).toUtf8() + ':'
                    + MacToolsEnvironment::toolsDirectory().toUtf8() + ":/usr/bin:/bin");
            break;
        }
        case Setup::deletedThenPruned:
        case Setup::deletedThenPrunedAsAdvised:
            gitIn(
                world.origin, {QStringLiteral("update-ref"), QStringLiteral("-d"), QStringLiteral("refs/heads/main")});
            if (c.setup == Setup::deletedThenPrunedAsAdvised) {
                // Refused once; then done as the run's sentence says, and shipped again.
                world.release();
                EXPECT_TRUE(world.manager->errorMessage());
                EXPECT_FALSE(world.originHasMain());
            }
            gitIn(found, {prune, QStringLiteral("-q"), QStringLiteral("--prune"), QStringLiteral("origin")});
            break;
        case Setup::unpushedCommit:
            world.sandbox.commit(found, QStringLiteral("draft"), QStringLiteral("draft.html"), "<p>draft</p>\n");
            break;
        case Setup::sshUnknownHostKey: {
            gitIn(found,
                {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                    QStringLiteral("ssh://git@website.invalid/octo/site.git")});
            const QString ssh = world.sandbox.writeScript(QStringLiteral("unknown-host-ssh"),
                "echo 'No ED25519 host key is known for website.invalid and you have requested strict checking.' "
                ">&2\necho 'Host key verification failed.' >&2\nexit 255");
            world.tools.setVariable("GIT_SSH_COMMAND", ssh.toUtf8());
            break;
        }
        }
        const QString foundHead = world.head(found);
        const QString foundStatus = gitIn(found, {QStringLiteral("status"), QStringLiteral("--porcelain")});
        const std::optional<QString> originBefore
            = world.originHasMain() ? std::optional(world.originHead()) : std::nullopt;

        world.release();

        const std::optional<QString> error = world.manager->errorMessage();
        if (c.error) {
            EXPECT_TRUE(error && error->startsWith(*c.error))
                << error.value_or(QString()).toStdString() << world.lines().join(QLatin1Char('\n')).toStdString();
            // Nothing public on GitHub, nothing pushed, no branch made again: the origin as the third party left it.
            EXPECT_FALSE(world.releasedOnGitHub());
            EXPECT_EQ(world.originHasMain() ? std::optional(world.originHead()) : std::nullopt,
                c.setup == Setup::droppedAndFetchedDuringSigning ? std::optional(world.head(world.otherClone()))
                                                                 : originBefore);
            EXPECT_FALSE(world.manager->completedManifest());
        } else {
            EXPECT_FALSE(error) << error->toStdString();
            EXPECT_TRUE(world.releasedOnGitHub());
            // The release's own commit, on top of the branch as the origin had it.
            EXPECT_EQ(gitIn(world.origin, {QStringLiteral("rev-parse"), QStringLiteral("main~1")}).trimmed(),
                originBefore.value_or(QString()));
            EXPECT_EQ(gitIn(world.origin,
                          {QStringLiteral("show"), QStringLiteral("-s"), QStringLiteral("--format=%s"),
                              QStringLiteral("main")})
                          .trimmed(),
                QStringLiteral("Release Orbit v1.2.0 (build 42) DMG & update feed"));
            EXPECT_TRUE(world.manager->completedManifest() && world.manager->completedManifest()->websitePublication);
        }
        EXPECT_EQ(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty(), !c.built);
        // What the origin took out, and what it never had, stay off it.
        const bool dropped = c.setup == Setup::droppedThenFetched || c.setup == Setup::droppedThenPulled
            || c.setup == Setup::droppedAndFetchedDuringSigning;
        if (world.originHasMain()) {
            for (const QString &file : dropped
                    ? QStringList {QStringLiteral("secret.txt"), QStringLiteral("draft.html")}
                    : QStringList {QStringLiteral("draft.html")}) {
                EXPECT_TRUE(gitIn(world.origin,
                    {QStringLiteral("log"), QStringLiteral("--format=%H"), QStringLiteral("main"), QStringLiteral("--"),
                        file})
                                .isEmpty())
                    << file.toStdString();
            }
        }
        // The user's folder as it was: no commit, no file of the release.
        EXPECT_EQ(world.head(found), foundHead);
        EXPECT_EQ(gitIn(found, {QStringLiteral("status"), QStringLiteral("--porcelain")}), foundStatus);
        EXPECT_FALSE(QFileInfo::exists(found + QStringLiteral("/downloads/Orbit.dmg")));
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// A website folder, set in Distribution or found in the output folder, whose origin pushes elsewhere than it fetches
// from: the release goes exactly where the folder's own push goes (a push address of its own, both addresses of a
// mirror), and an address that can't be reached stops the run before anything is built or public, naming it. The log
// names the user's folder as the one the release publishes from, and the temporary copy only as that. A release that
// skips website publishing writes nothing into a found folder. Every folder is left as it was, byte for byte.
TEST(PipelineEndToEnd, AReleaseGoesWhereTheWebsiteFoldersOwnPushGoes)
{
    enum class Setup {
        setFolderOwnPushAddress,
        foundFolderMirror,
        foundFolderUnreachable,
        foundFolderRefusesPushes,
        foundFolderSkipped
    };
    const struct
    {
        const char *name;
        Setup setup;
    } cases[] = {
        {"a folder set in Distribution with a push address of its own", Setup::setFolderOwnPushAddress},
        {"a found folder whose origin is a mirror of two addresses", Setup::foundFolderMirror},
        {"a found folder whose push address can't be reached", Setup::foundFolderUnreachable},
        {"a found folder whose push address takes no push", Setup::foundFolderRefusesPushes},
        {"a found folder, website publishing skipped for the release", Setup::foundFolderSkipped},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        const QString pushed = world.sandbox.path(QStringLiteral("pushed.git"));
        world.sandbox.git(world.sandbox.path(QString()),
            {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), world.origin, pushed});
        QString folder = world.website;
        if (c.setup != Setup::setFolderOwnPushAddress) {
            world.findWebsiteInOutputFolder(true);
            folder = world.sandbox.path(QStringLiteral("output/website"));
            world.sandbox.git(
                world.sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), world.origin, folder});
        }
        switch (c.setup) {
        case Setup::setFolderOwnPushAddress:
            world.sandbox.git(folder, {QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), pushed});
            break;
        case Setup::foundFolderMirror:
            world.sandbox.git(folder,
                {QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("remote.origin.url"), pushed});
            break;
        case Setup::foundFolderUnreachable:
            QDir(pushed).removeRecursively();
            world.sandbox.git(folder, {QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), pushed});
            break;
        case Setup::foundFolderRefusesPushes:
            world.sandbox.git(folder, {QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), pushed});
            // The user's receive program refuses, as a host refuses one who may only read: a push tried before
            // anything is built says so.
            world.sandbox.git(folder,
                {QStringLiteral("config"), QStringLiteral("remote.origin.receivepack"),
                    world.sandbox.writeScript(QStringLiteral("refusing-receive-pack"),
                        "echo 'ERROR: Permission to octo/site.git denied to reader.' >&2\nexit 128")});
            break;
        case Setup::foundFolderSkipped:
            // As the hand-over starts a release whose website publishing the user skipped.
            world.profile.webDeploy.gitCommitAndPush = false;
            world.profile.webDeploy.publishingSkipped = true;
            world.profile.githubRelease.enabled = false;
            break;
        }
        const QString pushedBefore = c.setup == Setup::foundFolderUnreachable
            ? QString()
            : world.sandbox.git(pushed, {QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed();
        // The one setting a release may write into the folder (gh as git's credential helper for GitHub), there
        // already.
        world.sandbox.git(folder,
            {QStringLiteral("config"), QStringLiteral("credential.https://github.com.helper"),
                QStringLiteral("!gh auth git-credential")});
        const QMap<QString, QByteArray> folderBefore = treeContents(folder);

        world.release();

        const QStringList lines = world.lines();
        const std::optional<QString> error = world.manager->errorMessage();
        const QString pushedMain = c.setup == Setup::foundFolderUnreachable
            ? QString()
            : world.sandbox.git(pushed, {QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed();
        switch (c.setup) {
        case Setup::setFolderOwnPushAddress:
        case Setup::foundFolderMirror: {
            ASSERT_FALSE(error) << error->toStdString() << '\n' << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(world.releasedOnGitHub());
            EXPECT_EQ(world.sandbox.git(pushed, {QStringLiteral("rev-parse"), QStringLiteral("main~1")}).trimmed(),
                pushedBefore);
            EXPECT_EQ(world.sandbox
                          .git(pushed,
                              {QStringLiteral("show"), QStringLiteral("-s"), QStringLiteral("--format=%s"),
                                  QStringLiteral("main")})
                          .trimmed(),
                QStringLiteral("Release Orbit v1.2.0 (build 42) DMG & update feed"));
            // The fetch address only where it is pushed to as well.
            EXPECT_EQ(world.originHead() == pushedMain, c.setup == Setup::foundFolderMirror);
            EXPECT_TRUE(world.manager->completedManifest() && world.manager->completedManifest()->websitePublication);
            const QString chosen = c.setup == Setup::setFolderOwnPushAddress
                ? QStringLiteral("   Success: Using configured website repo: ")
                : QStringLiteral("   Success: Detected website repo in Vellport directory: ");
            EXPECT_TRUE(lines.contains(chosen + folder)) << lines.join(QLatin1Char('\n')).toStdString();
            // The copy is named as the copy, never as the website repository the release publishes from.
            int copyLines = 0;
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1String("   Info: Release files are written into a temporary copy of its "
                                                  "publishing branch: ")))
                    copyLines += line.contains(QStringLiteral("/Vellport-Website-")) ? 1 : 0;
                if (line.contains(QStringLiteral("website repo")) && !line.startsWith(QLatin1String("   Deploying"))) {
                    EXPECT_FALSE(line.contains(QStringLiteral("Vellport-Website-"))) << line.toStdString();
                }
            }
            EXPECT_EQ(copyLines, 1);
            break;
        }
        case Setup::foundFolderUnreachable:
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->startsWith(QStringLiteral("Could not check the website publishing branch at ") + pushed
                + QStringLiteral(", where the website folder pushes: fatal: '") + pushed
                + QStringLiteral("' does not appear to be a git repository")))
                << error->toStdString();
            EXPECT_FALSE(world.releasedOnGitHub());
            EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
            EXPECT_EQ(world.originHead(), world.websiteHead);
            break;
        case Setup::foundFolderRefusesPushes:
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->startsWith(QStringLiteral("Could not push to ") + pushed
                + QStringLiteral(", where the website folder pushes: Git Access Failed: the website repository at ")
                + pushed))
                << error->toStdString();
            EXPECT_FALSE(world.releasedOnGitHub());
            EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
            EXPECT_EQ(world.sandbox.git(pushed, {QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed(),
                pushedBefore);
            break;
        case Setup::foundFolderSkipped:
            ASSERT_FALSE(error) << error->toStdString();
            EXPECT_TRUE(lines.contains(
                QStringLiteral("   \u21B7 Sparkle feed skipped (Website publishing skipped for this release)")));
            EXPECT_TRUE(world.tools.calls(QStringLiteral("sign_update")).isEmpty());
            EXPECT_EQ(world.originHead(), world.websiteHead);
            EXPECT_EQ(pushedMain, pushedBefore);
            EXPECT_FALSE(world.manager->completedManifest()->websitePublication);
            break;
        }
        EXPECT_EQ(treeContents(folder), folderBefore);
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// The origin applies the push and the connection is cut before its answer comes back: the release is published
// (feed, disk image and GitHub release are public), so it completes, is recorded for the live check, and the log
// warns of git's failure.
TEST(PipelineEndToEnd, APushWhoseAnswerWasLostIsPublishedAndRecorded)
{
    ReleaseWorld world;
    const QString cut = world.sandbox.path(QStringLiteral("cut-next-push"));
    writeFile(cut, "");
    const QString hook = world.origin + QStringLiteral("/hooks/reference-transaction");
    // Once the branch is updated, the receiving end dies before it reports back.
    writeFile(hook,
        "#!/bin/sh\n[ \"$1\" = committed ] || exit 0\ngrep -q ' refs/heads/main$' || exit 0\n[ -f '" + cut.toUtf8()
            + "' ] || exit 0\nrm -f '" + cut.toUtf8() + "'\nkill -9 $PPID\n");
    QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    world.release();

    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString() << "\n"
                                                << world.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(cut)) << "the push never reached the origin";
    // The deployer's lines are in the log file at once (the visible log shows them with its next flush).
    const QString log = awaitTask(world.manager->logText());
    EXPECT_TRUE(log.contains(QStringLiteral("\n   Warning: git reported the push as failed, but origin/main holds the "
                                            "release commit: the release is published.\n   Success: Release pushed to "
                                            "origin/main; waiting for the live appcast...\n")))
        << log.toStdString();
    EXPECT_TRUE(world.sandbox.git(world.origin, {QStringLiteral("show"), QStringLiteral("main:downloads/appcast.xml")})
                    .contains(QStringLiteral("<sparkle:version>42</sparkle:version>")));
    ASSERT_TRUE(world.manager->completedManifest());
    const ReleaseManifest manifest = *world.manager->completedManifest();
    ASSERT_TRUE(manifest.websitePublication);
    EXPECT_EQ(manifest.websitePublication->state, WebsitePublicationState::pending);
    EXPECT_EQ(manifest.githubPublicationSucceeded, true);
    const QList<ReleaseManifest> recorded = world.store->profiles().value(0).releases();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].id(), manifest.id());
}

// The push is refused after the GitHub release went public: the error says, in a sentence after git's last line, that
// the GitHub release is public and the website was not updated. The retry publishes the website and puts this build's
// disk image into the release GitHub has, so both serve one file, and the record is a published release.
TEST(PipelineEndToEnd, ARetryAfterAWebsiteLeftBehindPutsItsDiskImageOnGitHub)
{
    ReleaseWorld world;
    const QString hook = world.origin + QStringLiteral("/hooks/pre-receive");
    writeFile(hook, "#!/bin/sh\necho 'pushes are closed today' >&2\nexit 1\n");
    QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    world.release();

    const std::optional<QString> error = world.manager->errorMessage();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(QStringLiteral("Could not publish release to origin/main: ")))
        << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("pushes are closed today")));
    EXPECT_TRUE(error->endsWith(
        QStringLiteral(" The GitHub release v1.2.0 is already public, but the website was not updated.")))
        << error->toStdString();
    // Git's last line ("error: failed to push some refs to '<origin>'") ends as a sentence before the run's own.
    EXPECT_TRUE(error->contains(QStringLiteral("'. The GitHub release v1.2.0"))) << error->toStdString();
    EXPECT_EQ(world.originHead(), world.websiteHead);
    EXPECT_EQ(world.gitHubAssets().keys(), QStringList {"Orbit.dmg"});

    QFile::remove(hook);
    world.tools.clearCalls();
    world.release();

    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    EXPECT_TRUE(world.errorLines().isEmpty()) << world.errorLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(world.lines().contains(
        QStringLiteral("   Info: GitHub already has the release v1.2.0; replacing its Orbit.dmg with this build's disk "
                       "image.")));
    EXPECT_TRUE(world.gitHubServesTheWebsitesDiskImage());
    const ReleaseManifest manifest = *world.manager->completedManifest();
    EXPECT_EQ(manifest.githubPublicationSucceeded, true);
    EXPECT_EQ(manifest.githubReleaseAlreadyExisted, true);
    ASSERT_TRUE(manifest.websitePublication);
    EXPECT_EQ(manifest.publicationStatusTitle(), QStringLiteral("Website Publishing"));
    EXPECT_EQ(manifest.publicationStatusMessage(),
        QStringLiteral("Upload complete. Your hosting provider is still publishing the website and update feed. This "
                       "release is not confirmed live yet."));
    const QList<ReleaseManifest> recorded = world.store->profiles().value(0).releases();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].githubReleaseAlreadyExisted, true);
}

// A first release only a mirror took: the website folder pushes to its origin, which the live site serves and which
// refuses the push, and to a mirror, which takes it. The site serves no feed yet (404) while the branch's newest
// commit, the mirror's, lists the release: nothing went missing there, so shipping the build again is refused as
// published, naming the next build, and the next build is released, bringing the origin up to date and the first
// release's record whole.
TEST(PipelineEndToEnd, AFirstReleaseOnlyTheMirrorTookIsFollowedByTheNext)
{
    ReleaseWorld world;
    const QString mirror = world.sandbox.path(QStringLiteral("site-mirror.git"));
    world.sandbox.git(world.sandbox.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), world.origin, mirror});
    for (const QString &address : {world.origin, mirror}) {
        world.sandbox.git(world.website,
            {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--add"), QStringLiteral("--push"),
                QStringLiteral("origin"), address});
    }
    const QString hook = world.origin + QStringLiteral("/hooks/pre-receive");
    writeFile(hook, "#!/bin/sh\necho 'pushes are closed today' >&2\nexit 1\n");
    QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    world.release();

    const std::optional<QString> error = world.manager->errorMessage();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(mirror + QStringLiteral(" took the release; ") + world.origin
        + QStringLiteral(" does not hold it. Your next release brings ") + world.origin
        + QStringLiteral(" up to date")))
        << error->toStdString();
    EXPECT_EQ(world.originHead(), world.websiteHead);
    ProjectProfile stored = world.store->profiles().value(0);
    ASSERT_EQ(historyOf(stored), QStringList {"1.2.0-42"});
    EXPECT_EQ(stored.releases().first().websitePublication->pushAddressesNotReached, QStringList {world.origin});

    // Shipping build 42 again: refused as published, before anything is built.
    world.profile = stored;
    world.tools.clearCalls();
    world.release();
    EXPECT_EQ(world.manager->errorMessage(),
        QStringLiteral("Build 42 has already been published or is too low. Use build 43 or higher."));
    EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());

    // The origin takes pushes again: the next build reaches it and the site serves both releases.
    QFile::remove(hook);
    world.profile = world.store->profiles().value(0);
    world.tools.clearCalls();
    world.release(AppSourceSelection::workingCopy(), QStringLiteral("1.2.1"), 43);
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    EXPECT_EQ(
        world.originHead(), world.sandbox.git(mirror, {QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed());
    const QString served
        = world.sandbox.git(world.origin, {QStringLiteral("show"), QStringLiteral("main:downloads/appcast.xml")});
    EXPECT_TRUE(served.contains(QStringLiteral("<sparkle:version>42</sparkle:version>")));
    EXPECT_TRUE(served.contains(QStringLiteral("<sparkle:version>43</sparkle:version>")));
    EXPECT_TRUE(waitUntil([&] {
        const ProjectProfile now = world.store->profiles().value(0);
        return historyOf(now) == QStringList({"1.2.1-43", "1.2.0-42"})
            && !now.releases().last().websitePublication->isPartial();
    })) << historyOf(world.store->profiles().value(0)).join(QLatin1Char(' ')).toStdString();
}

// gh made the release and its upload failed, with exit 1 or with exit 0 and the error on standard error: the run
// uploads the disk image again and calls the release published only once GitHub lists it. When GitHub keeps refusing
// it, the run says the release is public without its disk image, and the next build of the version puts its own
// there. Each time GitHub serves the disk image the website serves.
TEST(PipelineEndToEnd, GitHubServesTheWebsitesDiskImageWhateverItsUploadDid)
{
    const struct
    {
        const char *name;
        const char *failure;
        // The run's one error line; none: published.
        std::optional<QString> errorLine;
    } cases[] = {
        {"the upload fails with exit 1", "release-upload", std::nullopt},
        {"the upload fails with exit 0", "release-upload-exit0", std::nullopt},
        {"every upload fails", "release-upload,upload",
            QStringLiteral(
                "   GitHub publication failed: The GitHub release v1.2.0 is public, but GitHub does not list "
                "this build's disk image Orbit.dmg in it. gh: HTTP 502: Bad Gateway (https://uploads.github."
                "com/repos/octo/orbit/releases/assets?label=&name=Orbit.dmg)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.tools.setFailure(QStringLiteral("gh"), QString::fromLatin1(c.failure));
        world.release();

        ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
        ASSERT_TRUE(world.manager->completedManifest());
        const ReleaseManifest manifest = *world.manager->completedManifest();
        ASSERT_TRUE(manifest.websitePublication);
        if (!c.errorLine) {
            EXPECT_TRUE(world.errorLines().isEmpty()) << world.errorLines().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(world.lines().contains(QStringLiteral("   Success: Successfully published to GitHub Releases: "
                                                              "v1.2.0")));
            EXPECT_EQ(manifest.githubPublicationSucceeded, true);
            EXPECT_TRUE(world.gitHubServesTheWebsitesDiskImage());
            continue;
        }
        EXPECT_EQ(world.errorLines(), QStringList {*c.errorLine});
        EXPECT_FALSE(
            world.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Successfully published to GitHub")));
        EXPECT_EQ(manifest.githubPublicationSucceeded, false);
        EXPECT_TRUE(world.gitHubAssets().isEmpty());

        // The next build of the version, with GitHub taking uploads again.
        world.tools.setFailure(QStringLiteral("gh"), QString());
        world.release(AppSourceSelection::workingCopy(), QStringLiteral("1.2.0"), 43);
        ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
        EXPECT_TRUE(world.errorLines().isEmpty()) << world.errorLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(world.lines().contains(QStringLiteral("   Info: GitHub already has the release v1.2.0 without "
                                                          "Orbit.dmg; uploading this build's disk image.")));
        EXPECT_EQ(world.manager->completedManifest()->githubPublicationSucceeded, true);
        EXPECT_TRUE(world.gitHubServesTheWebsitesDiskImage());
    }
}

// Two builds of one version: the second build's disk image takes the place of the first on GitHub as on the website,
// and the deployer's last lines are in the log before the run's closing block.
TEST(PipelineEndToEnd, ASecondBuildOfAVersionReplacesItsDiskImageOnGitHub)
{
    ReleaseWorld world;
    world.release();
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    EXPECT_TRUE(world.gitHubServesTheWebsitesDiskImage());
    const QString first = world.websiteDiskImageSha256();

    world.sandbox.writeFile(world.app + QStringLiteral("/Orbit/OrbitApp.swift"), "import SwiftUI\n// faster\n");
    world.release(AppSourceSelection::workingCopy(), QStringLiteral("1.2.0"), 43);
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    EXPECT_TRUE(world.errorLines().isEmpty()) << world.errorLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(world.websiteDiskImageSha256(), first);
    EXPECT_TRUE(world.gitHubServesTheWebsitesDiskImage());
    EXPECT_EQ(world.manager->completedManifest()->githubReleaseAlreadyExisted, true);

    const QString uploaded
        = QStringLiteral("   Release uploaded; publication unconfirmed until the live feed and download "
                         "match.");
    const QStringList lines = world.lines();
    const qsizetype last = lines.indexOf(uploaded);
    ASSERT_GE(last, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.value(last + 1), QLatin1Char('\n') + kLogSeparator);
    EXPECT_TRUE(lines.value(last + 2).startsWith(QStringLiteral("Orbit uploaded in ")));
    const QString log = awaitTask(world.manager->logText());
    EXPECT_LT(log.indexOf(uploaded), log.indexOf(QStringLiteral("\nOrbit uploaded in "))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(kLogSeparator + QLatin1Char('\n'))) << log.toStdString();
}

// Stop pressed while the website is pushed, after the GitHub release went public, git ended before it reached the
// host: the run is a stopped run, whose closing line, error and row say the GitHub release is public and that whether
// the website took the release is not confirmed. Its record stays, not confirmed, and the branch is not asked at once
// (a host may still apply a push whose answer it had not sent); Check now reads it without the release: the record
// goes, and the app notes that the release was stopped during its website push. The next run publishes the website and
// puts its disk image into the GitHub release, so both serve one file.
TEST(PipelineEndToEnd, AStopAfterTheGitHubReleaseSaysSoAndTheNextRunMatchesIt)
{
    ReleaseWorld world;
    const QString pidFile = world.sandbox.path(QStringLiteral("hung.pid"));
    const QString once = world.sandbox.path(QStringLiteral("hang-once"));
    writeFile(once, "");
    // The first push hangs (after telling its process id) until it is killed; git runs normally otherwise (also when
    // it is asked where a push goes).
    world.sandbox.writeScript(QStringLiteral("hang-bin/git"),
        "case \"$1\" in push) if [ -f '" + once.toUtf8() + "' ]; then rm -f '" + once.toUtf8() + "'; echo $$ > '"
            + pidFile.toUtf8() + "'; exec sleep 600; fi;; esac\nexec /usr/bin/git \"$@\"");
    world.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH",
        world.sandbox.path(QStringLiteral("hang-bin")).toUtf8() + ':' + MacToolsEnvironment::toolsDirectory().toUtf8()
            + ":/usr/bin:/bin");
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QFileInfo::exists(pidFile) && !readFile(pidFile).trimmed().isEmpty()) {
            watch.stop();
            world.manager->cancel();
        }
    });
    world.onStart = [&] { watch.start(); };
    world.release();

    const QString left = QStringLiteral(
        " The GitHub release v1.2.0 is already public. Whether the website took the release v1.2.0 is not confirmed: "
        "it stays in the release history, where Check now asks the website's publishing branch whether it holds it.");
    const QString stopped = QStringLiteral("Pipeline cancelled by user.") + left;
    EXPECT_EQ(world.manager->errorMessage(), stopped) << world.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(PipelineManager::isCancellationMessage(world.manager->errorMessage()));
    EXPECT_EQ(world.errorLines().value(world.errorLines().size() - 1), stopped);
    EXPECT_EQ(world.manager->steps().last().message, QStringLiteral("Cancelled.") + left);
    EXPECT_FALSE(world.manager->completedManifest());
    EXPECT_EQ(world.originHead(), world.websiteHead);
    EXPECT_EQ(world.gitHubAssets().keys(), QStringList {"Orbit.dmg"});
    ProjectProfile stored = world.store->profiles().value(0);
    ASSERT_EQ(historyOf(stored), QStringList {"1.2.0-42*"});
    const ReleaseManifest unconfirmed = stored.releases().first();
    EXPECT_EQ(unconfirmed.publicationStatusTitle(), QStringLiteral("Website Not Confirmed"));
    EXPECT_TRUE(world.store->activeCheckingReleaseIDs().isEmpty());

    world.store->recheckPublication(stored.id, unconfirmed.id());
    EXPECT_TRUE(waitUntil([&] { return world.store->activeCheckingReleaseIDs().isEmpty(); }));
    stored = world.store->profiles().value(0);
    EXPECT_TRUE(historyOf(stored).isEmpty());
    ASSERT_TRUE(stored.releaseNotOnWebsite);
    EXPECT_EQ(stored.releaseNotOnWebsite->sentence(),
        QStringLiteral("v1.2.0 (build 42) did not reach the website: its release was stopped during its website push, "
                       "so the website was not updated."));

    // The next run, from the profile as the store keeps it.
    world.profile = stored;
    world.onStart = nullptr;
    world.release();
    ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString();
    EXPECT_TRUE(world.errorLines().isEmpty()) << world.errorLines().join(QLatin1Char('\n')).toStdString();
    const ReleaseManifest manifest = *world.manager->completedManifest();
    EXPECT_EQ(manifest.githubPublicationSucceeded, true);
    EXPECT_EQ(manifest.publicationStatusTitle(), QStringLiteral("Website Publishing"));
    EXPECT_TRUE(world.gitHubServesTheWebsitesDiskImage());
    stored = world.store->profiles().value(0);
    EXPECT_EQ(historyOf(stored), QStringList {"1.2.0-42"});
    EXPECT_FALSE(stored.releaseNotOnWebsite);
    EXPECT_FALSE(stored.unfinishedGitHubRelease);
}

// A host that applied the push and held its answer, Stop then: the website's branch holds the release and its feed
// item, so the run says the website had taken it, and the history keeps it as a pushed release, followed until it is
// live. The next try of the build is refused before anything is built or published, as the history shows it released.
TEST(PipelineEndToEnd, AStopAfterTheHostTookThePushKeepsTheRelease)
{
    ReleaseWorld world;
    LoopbackGitServer host(world.sandbox.path(QString()));
    world.sandbox.git(world.website,
        {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
            host.url(QFileInfo(world.origin).fileName())});
    host.setPush(LoopbackGitServer::Push::takenUnanswered);
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (host.pushCount() > 0) {
            watch.stop();
            world.manager->cancel();
        }
    });
    world.onStart = [&] { watch.start(); };
    world.release();

    EXPECT_EQ(world.manager->errorMessage(),
        QStringLiteral("Pipeline cancelled by user. The GitHub release v1.2.0 is already public. The website had "
                       "already taken the release v1.2.0, which stays in the release history."))
        << world.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(host.pushCount(), 1);
    EXPECT_TRUE(world.sandbox.git(world.origin, {QStringLiteral("show"), QStringLiteral("main:downloads/appcast.xml")})
                    .contains(QStringLiteral("<sparkle:version>42</sparkle:version>")));
    ProjectProfile stored = world.store->profiles().value(0);
    ASSERT_EQ(historyOf(stored), QStringList {"1.2.0-42"});
    ASSERT_TRUE(stored.releases().first().websitePublication);
    EXPECT_FALSE(stored.releases().first().websitePublication->isPartial());
    EXPECT_FALSE(stored.releaseNotOnWebsite);
    // Its record says what GitHub holds, as a completed release's: no note of a release the stop left there.
    EXPECT_FALSE(stored.unfinishedGitHubRelease);
    // Followed as any pushed release: the site, served from the origin's branch, shows it live.
    const QString releaseID = stored.releases().first().id();
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<ReleaseManifest> followed = world.store->findRelease(stored.id, releaseID);
        return followed && followed->websitePublication->state == WebsitePublicationState::live;
    }));
    stored = world.store->profiles().value(0);

    // Shipping build 42 again.
    const QString released = world.originHead();
    world.profile = stored;
    world.onStart = nullptr;
    world.tools.clearCalls();
    world.release();
    EXPECT_EQ(world.manager->errorMessage(),
        QStringLiteral("Build 42 has already been published or is too low. Use build 43 or higher."));
    EXPECT_FALSE(world.manager->completedManifest());
    EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
    EXPECT_FALSE(world.releasedOnGitHub());
    EXPECT_EQ(world.originHead(), released);
    EXPECT_EQ(historyOf(world.store->profiles().value(0)), QStringList {"1.2.0-42"});
}

// The website is not updated after gh made the GitHub release, in each state GitHub can be left in: its answer
// about the release could not be read after gh made it, a draft left without its disk image, or the run was stopped
// while gh uploaded. The run's closing line says what is public on GitHub, and the app's profile keeps it, with how
// the run ended, for the window and the next review, also after a restart.
TEST(PipelineEndToEnd, TheClosingLineSaysWhatGitHubHoldsInEveryState)
{
    const QString failed = QStringLiteral(", but the website was not updated.");
    const struct
    {
        const char *name;
        const char *failure;
        bool draft;
        // Stopped while gh runs; else the push is refused.
        bool stop;
        QString closingTail;
        GitHubReleaseHolding holding;
    } cases[] = {
        {"GitHub's answer unread after gh made the release", "view-502", false, false,
            QStringLiteral(" The GitHub release v1.2.0 is already public (whether it holds this build's disk image "
                           "could not be checked)")
                + failed,
            GitHubReleaseHolding::publishedUnchecked},
        {"a draft left without its disk image", "release-upload,upload", true, false,
            QStringLiteral(" The GitHub release v1.2.0 is saved as a draft (not public) without its disk image")
                + failed,
            GitHubReleaseHolding::draftWithoutDiskImage},
        {"stopped while gh uploads", "create-hang", false, true,
            QStringLiteral(" The GitHub release v1.2.0 is already public, but the website update was stopped before it "
                           "finished."),
            GitHubReleaseHolding::published},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        world.profile.githubRelease.createDraft = c.draft;
        world.tools.setFailure(QStringLiteral("gh"), QString::fromLatin1(c.failure));
        const QString hook = world.origin + QStringLiteral("/hooks/pre-receive");
        writeFile(hook, "#!/bin/sh\necho 'pushes are closed today' >&2\nexit 1\n");
        QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (world.lines().contains(QStringLiteral("   waiting until killed"))) {
                watch.stop();
                world.manager->cancel();
            }
        });
        if (c.stop)
            world.onStart = [&] { watch.start(); };
        world.release();

        const std::optional<QString> error = world.manager->errorMessage();
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->endsWith(c.closingTail)) << error->toStdString();
        EXPECT_EQ(PipelineManager::isCancellationMessage(error), c.stop);
        EXPECT_FALSE(world.manager->completedManifest());
        EXPECT_EQ(world.originHead(), world.websiteHead);
        const UnfinishedGitHubRelease left {QStringLiteral("1.2.0"), QStringLiteral("42"), c.holding,
            c.stop ? UnfinishedGitHubRelease::RunEnd::stopped : UnfinishedGitHubRelease::RunEnd::failed};
        EXPECT_EQ(world.store->profiles().value(0).unfinishedGitHubRelease, left);
        EXPECT_TRUE(world.store->profiles().value(0).releases().isEmpty());
        world.manager.reset();
        world.store.reset();
        ProfileStoreEnvironment restarted;
        restarted.homeDirectory = world.sandbox.home();
        restarted.notifications = &world.notifications;
        EXPECT_EQ(ProfileStore(nullptr, restarted).profiles().value(0).unfinishedGitHubRelease, left);
    }
}

// The pre-flight's hostile table. An app name the release's files can't be named after; a downloads setting that
// git takes for its own folder under any of its names (on a Mac or on Windows), named as it was written; one the
// delivery resolver derives no public address for, or one its address would read as another folder, or a name no
// folder can take; and a link on the publishing branch, also one that differs from
// the setting only in case where the repository ignores case: each refused in the preflight with the sentence the
// later stage would meet, before anything is archived, published on GitHub or written into the website repository.
TEST(PipelineEndToEnd, WhatTheWebsiteCantTakeIsRefusedBeforeAnythingIsBuiltOrPublished)
{
    struct Case
    {
        const char *name;
        QString appName;
        QString downloads;
        bool push;
        bool feed;
        const char *branchLink;
        QString message;
        // The website repository's core.ignorecase, as git sets it on a Mac's usual volume.
        bool ignoresCase = false;
    };
    const QString gitSentence
        = QStringLiteral("The website path '%1' must stay out of the website repository's .git folder.");
    const QString longName(300, QLatin1Char('O'));
    const QString addressSentence = QStringLiteral(
        "The downloads folder '%1' would be published under another web address: name it without '%', '#' or '?'.");
    const QString tooLongSentence = QStringLiteral(
        "The website path '%1' has a name longer than 255 bytes, the most a folder or file name can take.");
    const Case cases[] = {
        {"an app name with a slash", QStringLiteral("AC/DC"), QString(), true, true, nullptr,
            QStringLiteral("The app name 'AC/DC' can't be used as a file name in the website repository.")},
        {"an app name too long for its files", longName, QString(), true, true, nullptr,
            QStringLiteral("The app name is too long to name its disk image and release notes files: it takes 300 "
                           "bytes, and at most 244 fit. Shorten the app name.")},
        {"downloads in git's refs, written in place", QStringLiteral("Orbit"), QStringLiteral(".git/refs/heads"), false,
            false, nullptr, gitSentence.arg(".git/refs/heads")},
        {"git's folder with a trailing dot, pushed with a feed", QStringLiteral("Orbit"), QStringLiteral(".git."), true,
            true, nullptr, gitSentence.arg(".git.")},
        {"git's short name, pushed without a feed", QStringLiteral("Orbit"), QStringLiteral("GIT~1"), true, false,
            nullptr, gitSentence.arg("GIT~1")},
        {"git's folder with a zero-width non-joiner, pushed with a feed", QStringLiteral("Orbit"),
            QStringLiteral(".g\u200Cit"), true, true, nullptr, gitSentence.arg(QStringLiteral(".g\u200Cit"))},
        {"git's hooks behind a backslash, written in place", QStringLiteral("Orbit"), QStringLiteral(".git\\hooks"),
            false, false, nullptr, gitSentence.arg(".git\\hooks")},
        {"git's folder with a trailing space, written in place", QStringLiteral("Orbit"),
            QStringLiteral("downloads/.git /x"), false, false, nullptr, gitSentence.arg("downloads/.git /x")},
        {"a climb into git's folder, named as written", QStringLiteral("Orbit"), QStringLiteral("downloads/../.git"),
            false, false, nullptr, gitSentence.arg("downloads/../.git")},
        {"a downloads folder with no public address, written in place", QStringLiteral("Orbit"),
            QStringLiteral("my downloads"), false, false, nullptr,
            QStringLiteral("Could not derive a valid public appcast URL from the website configuration.")},
        {"escaped dots in the downloads setting, pushed with a feed", QStringLiteral("Orbit"), QStringLiteral("%2e%2e"),
            true, true, nullptr, addressSentence.arg("%2e%2e")},
        {"escaped dots in capitals, written in place", QStringLiteral("Orbit"), QStringLiteral("%2E%2E"), false, false,
            nullptr, addressSentence.arg("%2E%2E")},
        {"a downloads name longer than a folder takes, pushed without a feed", QStringLiteral("Orbit"), longName, true,
            false, nullptr, tooLongSentence.arg(longName)},
        {"a downloads name longer than a folder takes, written in place", QStringLiteral("Orbit"),
            QStringLiteral("public/") + longName, false, false, nullptr,
            tooLongSentence.arg(QStringLiteral("public/") + longName)},
        {"a linked disk image on the publishing branch, without a feed", QStringLiteral("Orbit"), QString(), true,
            false, "downloads/Orbit.dmg",
            QStringLiteral("The website path 'downloads/Orbit.dmg' passes through the symbolic link "
                           "'downloads/Orbit.dmg', and release files are written only into real folders of the "
                           "website repository.")},
        {"a link named in capitals on the publishing branch, where the repository ignores case",
            QStringLiteral("Orbit"), QStringLiteral("downloads"), true, false, "Downloads",
            QStringLiteral("The website path 'downloads' passes through the symbolic link 'Downloads', and release "
                           "files are written only into real folders of the website repository."),
            true},
    };
    // A refused release leaves its world as it was (which each case checks), so the cases that commit nothing
    // share one.
    ReleaseWorld shared;
    const ProjectProfile plain = shared.profile;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ReleaseWorld> own;
        ReleaseWorld &world = c.branchLink ? own.emplace() : shared;
        if (!c.branchLink)
            world.profile = plain;
        world.tools.clearCalls();
        world.profile.appName = c.appName;
        world.profile.webDeploy.downloadsRelativePath = c.downloads;
        world.profile.webDeploy.gitCommitAndPush = c.push;
        if (!c.feed)
            world.profile.sparkle.appcastPath.clear();
        if (c.branchLink) {
            const QString link = world.website + QLatin1Char('/') + QString::fromLatin1(c.branchLink);
            QDir().mkpath(QFileInfo(link).path());
            ASSERT_TRUE(QFile::link(world.sandbox.path(QStringLiteral("elsewhere")), link));
            world.sandbox.git(world.website, {QStringLiteral("add"), QStringLiteral("-A")});
            world.sandbox.git(world.website,
                {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("link")});
            world.sandbox.git(world.website,
                {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
            world.websiteHead = world.head(world.website);
        }
        if (c.ignoresCase) {
            world.sandbox.git(
                world.website, {QStringLiteral("config"), QStringLiteral("core.ignorecase"), QStringLiteral("true")});
        }
        // The website's files, and its git folder's branches, hooks and information (a check's fetch may change
        // the rest of it).
        const auto websiteTree = [&] {
            QStringList entries;
            QDirIterator walk(
                world.website, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                const QString entry = walk.next();
                const QString inside = entry.mid(world.website.size() + 1);
                if (!inside.startsWith(QLatin1String(".git/")) || inside.startsWith(QLatin1String(".git/refs/heads"))
                    || inside.startsWith(QLatin1String(".git/hooks")) || inside.startsWith(QLatin1String(".git/info")))
                    entries.append(inside + QLatin1Char(' ') + QString::number(QFileInfo(entry).size()));
            }
            entries.sort();
            return entries;
        };
        const QStringList before = websiteTree();

        world.release();

        EXPECT_EQ(world.manager->errorMessage(), c.message) << world.lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(world.manager->steps().isEmpty());
        EXPECT_EQ(world.manager->steps().first().status, StepStatus::failed);
        EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
        // gh is only asked whether it can answer git's credential requests, before the branch is read.
        for (const MacToolsEnvironment::Call &call : world.tools.calls(QStringLiteral("gh")))
            EXPECT_EQ(call.arguments, (QStringList {QStringLiteral("auth"), QStringLiteral("status")}));
        EXPECT_TRUE(world.tools.calls(QStringLiteral("hdiutil")).isEmpty());
        EXPECT_TRUE(QDir(world.sandbox.path(QStringLiteral("output"))).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(websiteTree(), before);
        EXPECT_EQ(
            world.sandbox.git(world.website, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
        EXPECT_EQ(world.originHead(), world.websiteHead);
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// A live site that cannot be reached stops the run before the build, and the step says which address failed.
TEST(PipelineEndToEnd, AnUnreachableLiveSiteIsNamed)
{
    ReleaseWorld world;
    world.profile.sparkle.downloadURLPattern = QStringLiteral("http://127.0.0.1:1/downloads/{dmg}");
    world.profile.webDeploy.siteURL = QStringLiteral("http://127.0.0.1:1/");
    world.release();
    const QString sentence = QStringLiteral("The live update feed at http://127.0.0.1:1/downloads/appcast.xml could "
                                            "not be reached (Connection refused). Retry before releasing.");
    EXPECT_EQ(world.manager->errorMessage(), sentence);
    ASSERT_FALSE(world.manager->steps().isEmpty());
    const PipelineStep &version = world.manager->steps().first();
    EXPECT_EQ(version.title, QStringLiteral("Sync Version"));
    EXPECT_EQ(version.status, StepStatus::failed);
    EXPECT_EQ(version.message, sentence);
    EXPECT_TRUE(world.tools.calls(QStringLiteral("xcodebuild")).isEmpty());
}

// With an origin that serves filtered fetches, as hosting services do, and that holds a disk image the user's
// clone has not fetched yet: a release with a feed, one without, and a test build leave the user's website
// repository as it was, its configuration byte for byte and its origin branch readable with the origin out of
// reach.
TEST(PipelineEndToEnd, TheWebsiteRepositoryKeepsItsConfigurationAndContents)
{
    struct Case
    {
        const char *name;
        bool feed;
        PipelineRunKind kind;
    };
    for (const Case &c : {Case {"a release with a feed", true, PipelineRunKind::release},
             Case {"a release without a feed", false, PipelineRunKind::release},
             Case {"a test build", true, PipelineRunKind::localTestBuild}}) {
        SCOPED_TRACE(c.name);
        ReleaseWorld world;
        // Signed out of the code host, so no credential setting is written either.
        QFile::remove(QDir(world.tools.stateDirectory()).filePath(QStringLiteral("gh/account.json")));
        world.profile.githubRelease.enabled = false;
        // A release without a feed signs with the key a release with one made before.
        SparkleKeyManager(world.sandbox.home()).ensureSparkleKeys();
        if (!c.feed)
            world.profile.sparkle.appcastPath.clear();
        world.sandbox.serveFilteredFetches(world.website);
        world.sandbox.git(world.website, {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});
        const QString elsewhere = world.sandbox.path(QStringLiteral("elsewhere"));
        world.sandbox.git(
            world.sandbox.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), world.origin, elsewhere});
        world.sandbox.commit(elsewhere, QStringLiteral("An earlier disk image"), QStringLiteral("downloads/Old.dmg"),
            QByteArray(512 * 1024, 'o'));
        world.sandbox.git(elsewhere,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        const QString configuration = world.sandbox.configuration(world.website);

        world.release(AppSourceSelection::workingCopy(), QStringLiteral("1.2.0"), 42, c.kind);

        ASSERT_FALSE(world.manager->errorMessage()) << world.manager->errorMessage()->toStdString() << "\n"
                                                    << world.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(world.sandbox.configuration(world.website), configuration);
        EXPECT_TRUE(world.sandbox.logsWithPatchesOffline(world.website, QStringLiteral("origin/main")));
        EXPECT_TRUE(world.leftovers().isEmpty()) << world.leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
