/*
 * Runs whole release pipelines against a fixture whose engines record each call and return planted
 * feeds, log lines or failures, and asserts what the pipeline checks before it builds anything. A
 * typical test adjusts the fixture's profile, plants the engines' answers, calls run() and then
 * reads the error message, the log lines, the step states and the recorded calls. The setup has to
 * be finished before run(), because the pipeline reads it during the run. A missing call name such
 * as validateXcode or archive is the proof that a refused release stopped early enough. The last
 * test is different: it drives the real SystemReleaseEngines against a temporary home folder.
 */
#include "PipelineTestSupport.h"
#include "TestFiles.h"
#include "pipeline/SystemReleaseEngines.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kPattern = QStringLiteral("https://orbit.example.org/downloads/{dmg}");
// Shares the downloads folder with kPattern. It is also the address that the project set-up is
// expected to receive in configuredFeedAndKey.
const QString kFeedURL = QStringLiteral("https://orbit.example.org/downloads/appcast.xml");

// Items are pasted in as raw XML without escaping, so callers must pass well-formed fragments, as
// item() builds them. One call makes one feed: feedWith({item(40), item(41)}) is a single channel
// holding two builds, while two calls stand for two separate published feeds.
QString feedWith(const QStringList &items)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\" "
                                  "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>");
    for (const QString &item : items)
        text += QStringLiteral("<item>") + item + QStringLiteral("</item>");
    return text + QStringLiteral("</channel></rss>");
}

QString item(int build, const QString &signature = {})
{
    // One arg() call fills both %1 markers, since QString replaces each occurrence of the
    // lowest-numbered marker. item(40) therefore carries 40 as its title and as its
    // sparkle:version.
    QString text = QStringLiteral("<title>%1</title><sparkle:version>%1</sparkle:version>").arg(build);
    // An unsigned item gets no enclosure at all. The signature is what the missing-key test relies
    // on to tell a signed update from an unsigned one.
    if (!signature.isEmpty()) {
        text += QStringLiteral("<enclosure url=\"https://orbit.example.org/downloads/Orbit.dmg\" length=\"1\" "
                               "sparkle:edSignature=\"%1\"/>")
                    .arg(signature);
    }
    return text;
}

// A profile that publishes an update feed from its website repository.
void publishFeed(PipelineFixture &f)
{
    // The feed file lies inside the website folder set below, so the local copy of the feed and
    // the repository it is published from belong together. Tests that need a local feed write it
    // to this path.
    f.profile.sparkle.appcastPath = f.folder.filePath(QStringLiteral("site/downloads/appcast.xml"));
    f.profile.sparkle.downloadURLPattern = kPattern;
    f.profile.webDeploy.websiteRepoPath = f.folder.filePath(QStringLiteral("site"));
    f.profile.webDeploy.gitCommitAndPush = true;
    // The website folder is there; the engines stand in for everything done in it.
    QDir().mkpath(f.profile.webDeploy.websiteRepoPath);
    // The app's own feed address agrees with the profile's download pattern, so the run has one
    // consistent site to work with.
    f.engines->app.sparkleFeedURL = kFeedURL;
}

} // namespace

// The build under test is 42, as the expected messages show. A build passes only when it is above
// the highest one found across the feeds: 40 and 41 let 42 through, an equal 42 is refused with 43
// suggested, and 50 is refused with 51 suggested.
TEST(PipelineFeedCheck, RefusesABuildThePublishedFeedsAlreadyHold)
{
    struct Case
    {
        const char *name;
        QStringList feeds;
        QString error;
    };
    // The "published" case spreads its builds over two feeds and puts the clash in the second, so
    // reading only the first feed would wrongly accept build 42.
    const Case cases[] = {
        {"below", {feedWith({item(40), item(41)})}, {}},
        {"nothing published", {}, {}},
        {"published", {feedWith({item(40)}), feedWith({item(42)})},
            QStringLiteral("Build 42 has already been published or is too low. Use build 43 or higher.")},
        {"higher", {feedWith({item(50)})},
            QStringLiteral("Build 42 has already been published or is too low. Use build 51 or higher.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        publishFeed(f);
        f.engines->feeds = c.feeds;
        f.run();
        // Expected in the passing cases too, including the one with no feeds, so the check is
        // known to have run and not merely to have been skipped.
        EXPECT_TRUE(
            f.lines().contains(QStringLiteral("Checking the publishing branch and live feed before building...")));
        // An empty error marks a case that must pass. Reaching archive shows that the run went on
        // well beyond the check.
        if (c.error.isEmpty()) {
            EXPECT_TRUE(f.engines->calls.contains(QStringLiteral("archive")));
            continue;
        }
        EXPECT_EQ(f.manager->errorMessage(), c.error);
        // A refusal has to come before the first build work and be charged to the first step.
        EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("validateXcode")));
        EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
    }
}

// An unreadable feed must not be treated like an empty one. With no feeds the release goes ahead,
// but here the published builds are unknown, so the run has to stop.
TEST(PipelineFeedCheck, AFeedThatCannotBeReadStopsTheRun)
{
    PipelineFixture f;
    publishFeed(f);
    // Failures are keyed by the name of the engine call that is to throw them, so this one strikes
    // when the pipeline asks for the published feeds.
    f.engines->failures.insert(QStringLiteral("publishedFeeds"),
        std::make_exception_ptr(VellportError(QStringLiteral("Vellport.ReleaseFeed"), 400,
            QStringLiteral("The live update feed could not be checked. Retry before releasing."))));
    f.run();
    // Comparing the whole list also proves that the failure is reported once, with no follow-up
    // errors after it.
    EXPECT_EQ(
        f.errorLines(), QStringList {"Error: The live update feed could not be checked. Retry before releasing."});
    EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("prepareCheckout")));
}

// What a release will write into its website is checked before anything is built, only when there is a website
// to publish to: by name (the app, and each path against the repository and its git folder), then on the
// publishing branch when it is pushed without a feed (a feed's own check reads that branch already). Pushed, the
// branch is read from the folder the release publishes from, configured or found in the output folder, also where
// the configured one is gone and one is found there.
TEST(PipelineWebsiteCheck, WhatTheReleaseWritesIsCheckedBeforeTheBuild)
{
    // %1 takes the path exactly as the user typed it, not a cleaned-up form, so that the message
    // can be matched with the setting: downloads/../.git is quoted with its climb intact.
    const QString gitSentence
        = QStringLiteral("The website path '%1' must stay out of the website repository's .git folder.");
    const QString addressSentence
        = QStringLiteral("Could not derive a valid public appcast URL from the website configuration.");
    const QString goneSentence = QStringLiteral("Website folder not found. Choose its folder before shipping.");
    const QString placeholderSentence = QStringLiteral(
        "The update feed still has the placeholder address https://example.com/downloads/appcast.xml. Enter your "
        "site's address as the Live Site URL under Publishing details in Distribution, then press the sync button "
        "beside it.");
    // Serves twice: as the text of the planted branch failure and as the expected error, which
    // shows that the engine's message reaches the user unchanged.
    const QString linkSentence = QStringLiteral("The website path 'downloads/Orbit.dmg' passes through the symbolic "
                                                "link 'downloads', and release files are written only into real "
                                                "folders of the website repository.");
    // The defaults describe a release pushed without a feed from an existing, configured "site"
    // folder, and each case names only what differs. Designated initializers must follow the order
    // of the members, so a new member's position matters to the cases below.
    struct Case
    {
        const char *name;
        bool feed = false;
        bool push = true;
        // The website folder: "site" configured, "output/website" found in the output folder, or none.
        QString folder = QStringLiteral("site");
        // Whether the folder is there; whether a website is found in the output folder besides.
        bool folderExists = true;
        bool foundToo = false;
        QString appName = QStringLiteral("Orbit");
        QString downloads = {};
        // The site's address; the default patterns' placeholder is refused.
        QString siteURL = QStringLiteral("https://orbit.example.org");
        bool branchLink = false;
        PipelineRunKind kind = PipelineRunKind::release;
        // True whenever the branch read is expected to take place, even if that read then fails,
        // as in the cases with a link on the branch.
        bool branchRead = false;
        QString error = {};
    };
    // The name checks come before the branch read: the pushed cases with a bad app name or a path
    // into git's folder expect an error and no read. Spelling variants count as the same folder,
    // so .GIT and GIT~1 are refused like .git. The last two cases keep bad names on purpose and
    // still pass, because without a website, or in a local test build, nothing is written to one.
    const Case cases[] = {
        {.name = "pushed without a feed: the branch is read", .branchRead = true},
        {.name = "pushed with a feed: the feed's check reads it", .feed = true, .siteURL = QString()},
        {.name = "written in place", .push = false},
        {.name = "a link on the branch", .branchLink = true, .branchRead = true, .error = linkSentence},
        {.name = "an app name with a slash",
            .appName = QStringLiteral("AC/DC"),
            .error = QStringLiteral("The app name 'AC/DC' can't be used as a file name in the website repository.")},
        {.name = "downloads in git's refs, written in place",
            .push = false,
            .downloads = QStringLiteral(".git/refs/heads"),
            .error = gitSentence.arg(".git/refs/heads")},
        {.name = "downloads in git's hooks, pushed",
            .downloads = QStringLiteral(".GIT/hooks"),
            .error = gitSentence.arg(".GIT/hooks")},
        {.name = "downloads named as git's short name for its folder, pushed",
            .downloads = QStringLiteral("GIT~1"),
            .error = gitSentence.arg("GIT~1")},
        {.name = "a climb into git's folder, named as written",
            .push = false,
            .downloads = QStringLiteral("downloads/../.git"),
            .error = gitSentence.arg("downloads/../.git")},
        {.name = "a website without a public address, written in place",
            .push = false,
            .downloads = QStringLiteral("my downloads"),
            .siteURL = QStringLiteral("https://orbit.example.org"),
            .error = addressSentence},
        {.name = "a website without a public address, pushed",
            .downloads = QStringLiteral("my downloads"),
            .siteURL = QStringLiteral("https://orbit.example.org"),
            .error = addressSentence},
        {.name = "a website without a public address, found in the output folder",
            .push = false,
            .folder = QStringLiteral("output/website"),
            .siteURL = QStringLiteral("orbit.example.org"),
            .error = addressSentence},
        {.name = "the configured website gone, pushed", .folderExists = false, .error = goneSentence},
        {.name = "the configured website gone, written in place",
            .push = false,
            .folderExists = false,
            .error = goneSentence},
        {.name = "a website found in the output folder, pushed: its branch is read",
            .folder = QStringLiteral("output/website"),
            .branchRead = true},
        {.name = "a website found in the output folder, a link on its branch",
            .folder = QStringLiteral("output/website"),
            .branchLink = true,
            .branchRead = true,
            .error = linkSentence},
        {.name = "the configured website gone, one found in the output folder: its branch is read",
            .folderExists = false,
            .foundToo = true,
            .branchRead = true},
        {.name = "a website found in the output folder",
            .push = false,
            .folder = QStringLiteral("output/website"),
            .downloads = QStringLiteral(".git/hooks"),
            .error = gitSentence.arg(".git/hooks")},
        {.name = "a website found in the output folder, its feed on the placeholder address",
            .folder = QStringLiteral("output/website"),
            .siteURL = QString(),
            .error = placeholderSentence},
        {.name = "a website configured, its feed on the placeholder address with a trailing dot, in place",
            .push = false,
            .siteURL = QStringLiteral("https://example.com."),
            .error = placeholderSentence},
        {.name = "no website at all",
            .push = false,
            .folder = QString(),
            .appName = QStringLiteral("AC/DC"),
            .downloads = QStringLiteral(".git/hooks")},
        {.name = "a local test build", .appName = QStringLiteral("AC/DC"), .kind = PipelineRunKind::localTestBuild},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        // Has to come before the assignments below. publishFeed() turns pushing on, and the case's
        // own push value must be the one that stays.
        if (c.feed)
            publishFeed(f);
        f.profile.appName = c.appName;
        f.profile.webDeploy.gitCommitAndPush = c.push;
        f.profile.webDeploy.downloadsRelativePath = c.downloads;
        f.profile.webDeploy.siteURL = c.siteURL;
        if (!c.folder.isEmpty()) {
            // The .git folder makes this look like a repository. When folderExists is false,
            // "site" is still configured below but is missing on disk, which is the situation the
            // "gone" cases need.
            if (c.folderExists)
                QDir().mkpath(f.folder.filePath(c.folder + QStringLiteral("/.git")));
            // Only "site" is entered in the profile. "output/website" is left unconfigured so that
            // the pipeline has to find it by itself.
            if (c.folder == QLatin1String("site"))
                f.profile.webDeploy.websiteRepoPath = f.folder.filePath(c.folder);
        }
        if (c.foundToo)
            QDir().mkpath(f.folder.filePath(QStringLiteral("output/website/.git")));
        // The link is simulated by making the branch check throw; no real symbolic link or branch
        // is created.
        if (c.branchLink) {
            f.engines->failures.insert(
                QStringLiteral("checkPublishingBranch"), std::make_exception_ptr(makeVellportError(linkSentence)));
        }
        RunRequest request;
        request.kind = c.kind;
        f.run(request);
        // Read from the folder the release publishes from, once before the build.
        const QString publishedFrom = f.folder.filePath(c.folderExists ? c.folder : QStringLiteral("output/website"));
        // mid(0, 1) compares just the first read, so further reads later in the run do not matter.
        // On an empty list it gives an empty list, which is what the cases without a branch read
        // expect.
        EXPECT_EQ(f.engines->branchReadFolders.mid(0, 1), c.branchRead ? QStringList {publishedFrom} : QStringList());
        if (c.error.isEmpty()) {
            // Past the preflight: the build began.
            EXPECT_TRUE(f.engines->calls.contains(QStringLiteral("validateXcode")))
                << f.lines().join('\n').toStdString();
            // Pushed through a clone of that folder's publishing branch; written in place, through none.
            const bool pushed = c.push && c.kind == PipelineRunKind::release;
            // For a configured folder that is gone with another one found, the clone must come
            // from output/website, the same folder whose branch was checked.
            EXPECT_EQ(f.engines->websiteCheckoutSources, pushed ? QStringList {publishedFrom} : QStringList());
            continue;
        }
        EXPECT_EQ(f.manager->errorMessage(), c.error);
        EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("validateXcode")));
        EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("publishGitHubRelease")));
        EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
        // Nothing was made in the website folder for a release that never started.
        if (!c.folder.isEmpty() && c.folderExists) {
            // QDir::Hidden is needed because .git starts with a dot. Without it the listing would
            // leave .git out on Unix-like systems and could miss other hidden leftovers.
            EXPECT_EQ(
                QDir(f.folder.filePath(c.folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList {QStringLiteral(".git")});
        }
    }
}

TEST(PipelineUpdateFramework, WiresTheProjectWithTheKeyThatSignsItsUpdates)
{
    // The empty setting exercises the fallback to the default key, the other one a key path chosen
    // by the user.
    for (const QString &configured : {QString(), QStringLiteral("~/keys/orbit_ed25519")}) {
        SCOPED_TRACE(configured.toStdString());
        PipelineFixture f;
        publishFeed(f);
        f.profile.sparkle.privateKeyPath = configured;
        f.engines->logLines.insert(QStringLiteral("configureProject"), {QStringLiteral("Success: Added SUFeedURL")});
        f.run();
        // The path is handed to the engine with its tilde unexpanded; resolving the home folder is
        // the engine's work.
        const QString keyPath = configured.isEmpty() ? QStringLiteral("~/.sparkle/ed25519_priv") : configured;
        EXPECT_EQ(f.engines->keyPaths, QStringList {keyPath});
        // ASSERT and not EXPECT, because the next lines dereference the value. A failure here
        // leaves the whole test, so the remaining key path is not tried.
        ASSERT_TRUE(f.engines->configuredFeedAndKey);
        EXPECT_EQ(f.engines->configuredFeedAndKey->first, kFeedURL);
        EXPECT_EQ(f.engines->configuredFeedAndKey->second, QStringLiteral("PUBLICKEYBASE64="));
        EXPECT_TRUE(
            f.lines().contains(QStringLiteral("   Ensuring Sparkle framework is integrated into Xcode project...")));
        // The set-up's own lines are indented.
        EXPECT_TRUE(f.lines().contains(QStringLiteral("   Success: Added SUFeedURL")));
    }
}

// publishFeed() is deliberately not called. Without a feed the run must neither ask for a signing
// key nor touch the project, and the feed check's log line must not appear.
TEST(PipelineUpdateFramework, WithoutAFeedTheProjectAndTheKeyAreLeftAlone)
{
    PipelineFixture f;
    f.run();
    EXPECT_TRUE(f.engines->keyPaths.isEmpty());
    EXPECT_FALSE(f.engines->configuredFeedAndKey);
    EXPECT_FALSE(
        f.lines().contains(QStringLiteral("   Ensuring Sparkle framework is integrated into Xcode project...")));
    EXPECT_FALSE(f.lines().contains(QStringLiteral("Checking the publishing branch and live feed before building...")));
}

// A new key is acceptable only while no installed copy depends on an old one. Evidence of a signed
// update may come from a published feed, the local feed file or the release history, and each of
// them alone is enough to refuse.
TEST(PipelineUpdateFramework, AMissingKeyIsMadeOnlyForAnAppThatNeverShippedASignedUpdate)
{
    const QString refusal = QStringLiteral("The update-signing key ~/.sparkle/ed25519_priv is missing, but Orbit has "
                                           "already published signed updates. Restore the key file before releasing: "
                                           "installed copies accept only updates signed with it.");
    struct Case
    {
        const char *name;
        bool keyExists;
        QStringList feeds;
        QByteArray localFeed;
        bool signedRelease;
        bool refused;
    };
    // The published build is 12 throughout, well below 42, so the build number check cannot refuse
    // the run first and hide the result. The first case shows that an unsigned item does not count
    // as evidence, and the last that signed updates are no obstacle while the key exists.
    const Case cases[] = {
        {"first signed update", false, {feedWith({item(12)})}, {}, false, false},
        {"signed in a published feed", false, {feedWith({item(12, QStringLiteral("c2lnbmVk"))})}, {}, false, true},
        {"signed in the local feed", false, {}, feedWith({item(12, QStringLiteral("c2lnbmVk"))}).toUtf8(), false, true},
        {"signed in the history", false, {}, {}, true, true},
        {"key present", true, {feedWith({item(12, QStringLiteral("c2lnbmVk"))})}, {}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        publishFeed(f);
        f.engines->feeds = c.feeds;
        // Written below the fixture's folder, where "home" takes the place of the user's home, so
        // ~/.sparkle/ed25519_priv is found without touching a real key.
        if (c.keyExists)
            writeFile(f.folder.filePath(QStringLiteral("home/.sparkle/ed25519_priv")), "key");
        if (!c.localFeed.isEmpty())
            writeFile(f.profile.sparkle.appcastPath, c.localFeed);
        if (c.signedRelease) {
            ReleaseManifest shipped;
            shipped.appName = QStringLiteral("Orbit");
            shipped.version = QStringLiteral("1.1.0");
            shipped.buildNumber = QStringLiteral("12");
            // The non-empty signature is what makes this history entry count as a signed update.
            shipped.sparkleSignature = QStringLiteral("c2lnbmVk");
            f.profile.setReleases({shipped});
        }
        f.run();
        if (c.refused) {
            EXPECT_EQ(f.manager->errorMessage(), refusal);
            // The refusal must come before the engine is even asked for the key, not after a
            // replacement might have been made.
            EXPECT_TRUE(f.engines->keyPaths.isEmpty());
            EXPECT_FALSE(f.engines->configuredFeedAndKey);
            // The project is left as it was and nothing is built.
            EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("archive")));
        } else {
            // The engine is asked once for the default key, also in the first case, where the file
            // does not exist yet.
            EXPECT_EQ(f.engines->keyPaths, QStringList {"~/.sparkle/ed25519_priv"});
            EXPECT_TRUE(f.engines->configuredFeedAndKey);
        }
    }
}

TEST(PipelineUpdateFramework, CancelledWhileTheProjectIsSetUpStopsBeforeTheVersionSync)
{
    PipelineFixture f;
    publishFeed(f);
    // The run pauses at this call and onHold cancels it from there, so the cancellation always
    // lands in the middle of the project set-up and does not depend on timing.
    f.engines->holdAt = QStringLiteral("configureProject");
    f.engines->onHold = [&](const QString &) { f.manager->cancel(); };
    f.run();
    EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
    // The set-up was already under way, so the pipeline has to notice the cancellation afterwards
    // and before it writes a version into the project.
    EXPECT_TRUE(f.engines->writtenVersions.isEmpty());
    EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
}

// A key file of the user's own choosing is never replaced by a new key: the app would carry a public half that
// the installed copies do not know.
TEST(PipelineUpdateFramework, AChosenKeyFileThatIsGoneOrBrokenIsNeverReplaced)
{
    // Declared before the engines so that it outlives them. Its path acts as their home folder,
    // which keeps "~" away from the real one, and the folder is deleted when the test ends.
    QTemporaryDir home;
    SystemReleaseEngines engines(home.path());
    // Returns an empty string when nothing is thrown, so a call that unexpectedly succeeds fails
    // the comparison with the expected message.
    const auto messageOf = [&](const QString &keyPath) {
        try {
            engines.updateSigningPublicKey(keyPath);
        } catch (const VellportError &error) {
            return error.message();
        }
        return QString();
    };
    // Must run before the file is written below: this call covers the missing file, the second one
    // a file that exists but cannot be used as a key.
    EXPECT_EQ(messageOf(QStringLiteral("~/keys/orbit_priv")),
        QStringLiteral("The update-signing key file ~/keys/orbit_priv does not exist. Restore it, or clear the key "
                       "path to use the default key."));
    writeFile(home.filePath(QStringLiteral("keys/orbit_priv")), "not a key");
    EXPECT_EQ(messageOf(QStringLiteral("~/keys/orbit_priv")),
        QStringLiteral("The update-signing key file ~/keys/orbit_priv holds no usable key."));
    // The refusal must leave the user's file byte for byte as it was, and must not quietly create
    // the default key in its place either.
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("keys/orbit_priv"))), QByteArray("not a key"));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".sparkle/ed25519_priv"))));
}
