/*
 * Runs the whole release pipeline against scripted engines and checks its last two rows, the
 * Sparkle feed and the deployment, along with the GitHub release made between them. A test builds
 * a PipelineFixture, usually calls publishToWebsite to give it a website, then adjusts the profile
 * or the engines and calls run. The engines record the calls made to them and what they were
 * given, throw what was put into failures, and pause at the call named in holdAt so that onHold
 * can act in the middle of a run. What a run did is then read from the manager's error and
 * manifest, the log lines, the step rows and the recorded calls. Anything set on the fixture has
 * to be in place before run, except what onHold does.
 */
#include "PipelineTestSupport.h"
#include "TestFiles.h"
#include "profiles/ReleaseNotificationEvent.h"
#include "publishing/GitHubReleaseEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

// Rows come as "id:Status:detail" in pipeline order. The feed row is at index 6 and the deployment
// row at 7, so 6 gives both and 7 gives the deployment alone. A first past the end gives an empty
// list, so a missing row shows up as a failed comparison.
QStringList stepsFrom(const PipelineFixture &f, qsizetype first)
{
    return f.stepSummary().mid(first);
}

// publishToWebsite's release written into the website folder itself: no feed path, no commit and push.
void writeInPlace(PipelineFixture &f)
{
    // Call this after publishToWebsite: it reads the website folder from the profile and writes
    // through the delivery that call sets up. The feed path has to go together with the push,
    // because a run with a feed path and no push is refused at the feed stage.
    f.profile.sparkle.appcastPath.clear();
    f.profile.webDeploy.gitCommitAndPush = false;
    // The resolver's answer is moved from the clone to the folder itself, and the feed file with
    // it, so that both name the same place.
    f.engines->delivery->websiteRepoURL = f.profile.webDeploy.websiteRepoPath;
    f.engines->delivery->appcastURL = f.profile.webDeploy.websiteRepoPath + QStringLiteral("/downloads/appcast.xml");
}

} // namespace

TEST(PipelineDeployment, SignsFeedsAndPushesARelease)
{
    // The test keeps its own share of the monitor so that it can read the recorded calls once the
    // run is over.
    auto monitor = std::make_shared<RecordingMonitor>();
    PipelineFixture f(monitor);
    publishToWebsite(f);
    // A real image is needed here because the icon is later checked in its encoded form, as the
    // bytes the deployer was given.
    f.engines->icon = QImage(16, 16, QImage::Format_ARGB32);
    f.engines->icon.fill(Qt::blue);
    // The deployer's own lines, which name the user's website folder, not the clone the release is written into.
    const QString deploying
        = QStringLiteral("Deploying Orbit release to website repo: ") + f.folder.filePath(QStringLiteral("site"));
    // One line comes without an indent and the other with three spaces. Both are expected in the
    // log with exactly three, so an indent is added where it is missing and not doubled where it
    // exists.
    f.engines->logLines.insert(QStringLiteral("deploy"), {deploying, QStringLiteral("   Success: Copied Orbit.dmg")});
    f.run();
    ASSERT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();

    const QStringList lines = f.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "   Success: Loaded website publishing branch 'main' without changing the local website checkout")));
    EXPECT_TRUE(lines.contains(QStringLiteral("   Success: Sparkle appcast.xml updated for v1.2.0 (Build 42)")));
    // The deployer's lines are in the log, the visible one and the file, before the run's closing block.
    const qsizetype deployed = lines.indexOf(QStringLiteral("   ") + deploying);
    // indexOf gives -1 for a line that is not there, so the test stops here with the whole log
    // printed rather than cutting a slice from a meaningless position.
    ASSERT_GE(deployed, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // Four entries in a row prove that nothing is logged between the deployer's lines and the
    // closing block. The separator's entry starts with a line break of its own, which makes the
    // blank line seen as "\n\n" in the joined text below.
    EXPECT_EQ(lines.mid(deployed, 4),
        (QStringList {QStringLiteral("   ") + deploying, "   Success: Copied Orbit.dmg",
            QLatin1Char('\n') + kLogSeparator, "Orbit uploaded in 0.0s. The website should update in a few minutes."}));
    // The stored text is ready only once its task has finished, so it is awaited. The match ends
    // before the elapsed time.
    EXPECT_TRUE(awaitTask(f.manager->logText())
                    .contains(QStringLiteral("\n   ") + deploying + QStringLiteral("\n   Success: Copied Orbit.dmg\n\n")
                        + kLogSeparator + QStringLiteral("\nOrbit uploaded in ")));
    // Skipping six rows leaves the feed and the deployment, so this also proves that no further
    // row follows them.
    EXPECT_EQ(stepsFrom(f, 6),
        (QStringList {"sparkle:Succeeded:Signed (v1.2.0)", "deploy:Succeeded:Uploaded; website publishing"}));

    // The resolver is told the folder as set and the clone made of it, and looks into the clone; the deployer
    // publishes into the resolved folder.
    ASSERT_TRUE(f.engines->resolvedProfile);
    EXPECT_EQ(f.engines->resolvedProfile->webDeploy.websiteRepoPath, f.folder.filePath(QStringLiteral("site")));
    ASSERT_TRUE(f.engines->resolvedCopy);
    EXPECT_EQ(f.engines->resolvedCopy->folder, f.folder.filePath(QStringLiteral("site")));
    EXPECT_EQ(f.engines->resolvedCopy->copy, f.engines->websiteCheckoutFolder());
    EXPECT_EQ(f.engines->deployedConfig->websiteRepoPath, f.engines->websiteCheckoutFolder());
    EXPECT_TRUE(f.engines->deployedConfig->gitCommitAndPush);
    // The deployer publishes onto the commit the clone was made at.
    EXPECT_EQ(f.engines->deployedPublishingBase, f.engines->websiteCheckoutBase);
    // Comparing the whole list proves that the clone was removed exactly once and that no other
    // folder was removed with it.
    EXPECT_EQ(f.engines->removedWebsiteCheckouts, QStringList {f.engines->websiteCheckoutFolder()});
    // One key for the app's public key and the signature; the signing tool is looked for beside the project.
    EXPECT_EQ(f.engines->keyPaths, QStringList {"~/.sparkle/ed25519_priv"});
    EXPECT_EQ(f.engines->signedWithKey, QStringLiteral("~/.sparkle/ed25519_priv"));
    EXPECT_EQ(f.engines->signingToolFolder, f.projectURL());
    // The order is fixed by how the item is recorded: feed file, app name, version, build,
    // download address, release notes address, signature, size and "14.0". Other tests read the
    // download address at index 4 and the notes address at 5, so a change in this order has to be
    // carried over to them.
    EXPECT_EQ(f.engines->insertedItem,
        (QStringList {f.engines->websiteCheckoutFolder() + QStringLiteral("/downloads/appcast.xml"), "Orbit", "1.2.0",
            "42", kDeployedDownloads + QStringLiteral("Orbit.dmg"), kDeployedDownloads + QStringLiteral("Orbit.md"),
            "SIGNATUREBASE64==", "2048", "14.0"}));
    ASSERT_TRUE(f.engines->deployedIcon);
    // Every PNG file starts with these bytes. The escape ends after 89 because P is not a
    // hexadecimal digit, so the literal is the byte 0x89 followed by the letters PNG.
    EXPECT_TRUE(f.engines->deployedIcon->startsWith("\x89PNG"));

    // The manifest is copied out before its publication is examined, so the reference taken below
    // points into a local object that lives to the end of the test.
    const ReleaseManifest manifest = *f.manager->completedManifest();
    EXPECT_EQ(manifest.sparkleSignature, QStringLiteral("SIGNATUREBASE64=="));
    ASSERT_TRUE(manifest.websitePublication);
    const WebsitePublication &publication = *manifest.websitePublication;
    // A finished push is recorded as pending and with no check time: the record keeps the address,
    // signature and size to expect, and the run itself does not claim that the site is live.
    EXPECT_EQ(publication.state, WebsitePublicationState::pending);
    EXPECT_EQ(publication.feedURL, QUrl(kDeployedFeedURL));
    EXPECT_EQ(publication.downloadURL, QUrl(kDeployedDownloads + QStringLiteral("Orbit.dmg")));
    EXPECT_EQ(publication.expectedSignature, QStringLiteral("SIGNATUREBASE64=="));
    // The size was the text "2048" in the feed item and is a number in the record.
    EXPECT_EQ(publication.expectedSize, 2048);
    EXPECT_EQ(publication.pushedAt, 700000000.0);
    EXPECT_FALSE(publication.lastCheckedAt);
    // Looking at the last call shows that the monitor hears nothing more about the attempt after
    // its completion.
    EXPECT_EQ(monitor->calls.last(), QStringLiteral("release completed ATTEMPT-1 uploaded"));
}

// The name "Orbit Pro+" needs two escapes: the space becomes %20 and the plus becomes %2B. A bare
// plus is legal in a path, so QUrl would leave it alone, and the encoding has to be done on the
// name before the address is built.
TEST(PipelineDeployment, AnAppNameIsPercentEncodedInItsAddresses)
{
    PipelineFixture f;
    publishToWebsite(f);
    f.profile.appName = QStringLiteral("Orbit Pro+");
    f.run();
    ASSERT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
    // value(4) gives an empty string when no item was inserted, so a skipped feed stage fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(f.engines->insertedItem.value(4), kDeployedDownloads + QStringLiteral("Orbit%20Pro%2B.dmg"));
    EXPECT_EQ(f.engines->insertedItem.value(5), kDeployedDownloads + QStringLiteral("Orbit%20Pro%2B.md"));
    // Fully encoded output is needed for this comparison, because QUrl's default form would show
    // %20 as a space.
    EXPECT_EQ(f.manager->completedManifest()->websitePublication->downloadURL.toString(QUrl::FullyEncoded),
        kDeployedDownloads + QStringLiteral("Orbit%20Pro%2B.dmg"));
}

// The resolved feed address is compared as it is written: a site path with an escape ("%20") is the address the
// app carries, and the release publishes.
TEST(PipelineDeployment, ASiteAddressWithAnEscapeMatchesTheAppsFeed)
{
    PipelineFixture f;
    publishToWebsite(f);
    // One base serves the profile's pattern, the feed address carried by the app and the
    // resolver's answers. If one of them differed, even by a character, the run would stop at the
    // feed stage with the mismatch error.
    const QString base = QStringLiteral("https://orbit.example.org/our%20apps/downloads/");
    f.profile.sparkle.downloadURLPattern = base + QStringLiteral("{dmg}");
    f.engines->app.sparkleFeedURL = base + QStringLiteral("appcast.xml");
    // Strict mode takes the address as written, where the default mode would try to repair it, so
    // the escape reaches the comparison untouched.
    f.engines->delivery->publicAppcastURL = QUrl(base + QStringLiteral("appcast.xml"), QUrl::StrictMode);
    f.engines->delivery->downloadBaseURL = base;
    f.engines->delivery->downloadURLPattern = base + QStringLiteral("{dmg}");
    f.engines->delivery->releaseNotesURLPattern = base + QStringLiteral("{app}.md");
    f.run();
    ASSERT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
    ASSERT_TRUE(f.manager->completedManifest()->websitePublication);
    EXPECT_EQ(f.manager->completedManifest()->websitePublication->feedURL.toString(QUrl::FullyEncoded),
        base + QStringLiteral("appcast.xml"));
    EXPECT_EQ(f.engines->insertedItem.value(4), base + QStringLiteral("Orbit.dmg"));
}

// Turning the push off is accepted once the feed path is cleared; with the path still set the same
// release is refused, as the "publishing off" case further down shows. The files are still
// written, but the deployment row is skipped and there is no publication to follow.
TEST(PipelineDeployment, AWebsiteWithoutPushGetsTheFilesAndNoPublication)
{
    PipelineFixture f;
    publishToWebsite(f);
    f.profile.sparkle.appcastPath.clear();
    f.profile.webDeploy.gitCommitAndPush = false;
    // Without a clone the resolver answers with the website folder itself.
    const QString site = f.folder.filePath(QStringLiteral("site"));
    // No clone is made in this run, so the folder that the resolver names has to exist on disk
    // beforehand.
    QDir().mkpath(site);
    f.engines->delivery->websiteRepoURL = site;
    f.engines->delivery->appcastURL = site + QStringLiteral("/downloads/appcast.xml");
    f.run();
    ASSERT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
    // No clone: the folder itself is resolved and written.
    EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("prepareWebsiteCheckout")));
    // There is no commit to publish onto without a clone, so the base handed to the deployer stays
    // empty, where a pushed release has the clone's commit.
    EXPECT_FALSE(f.engines->deployedPublishingBase);
    EXPECT_EQ(f.engines->resolvedProfile->webDeploy.websiteRepoPath, f.folder.filePath(QStringLiteral("site")));
    EXPECT_FALSE(f.engines->resolvedCopy);
    // The item goes in although the profile's feed path is empty: the resolver's own feed file is
    // what the stage writes to.
    EXPECT_TRUE(f.engines->calls.contains(QStringLiteral("insertAppcastItem")));
    EXPECT_EQ(stepsFrom(f, 7), QStringList {"deploy:Skipped:Website not pushed"});
    EXPECT_FALSE(f.manager->completedManifest()->websitePublication);
    // The closing line says packaged instead of uploaded, since nothing left the machine.
    EXPECT_TRUE(f.lines().contains(QStringLiteral("Successfully packaged Orbit in 0.0s!")));
}

// The fixture is used without publishToWebsite, so no website is configured. The feed and the
// deployment are then skipped with a reason instead of failing, and the GitHub release, which
// needs neither of them, still goes out.
TEST(PipelineDeployment, WithoutAWebsiteTheFeedAndDeploymentAreSkippedButGitHubStillPublishes)
{
    PipelineFixture f;
    f.profile.githubRelease.enabled = true;
    f.profile.githubRelease.repoOwnerAndName = QStringLiteral("octo/orbit");
    f.run();
    ASSERT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
    const QStringList lines = f.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("   \u21B7 Sparkle feed skipped (No website repository configured)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("   Publishing to GitHub Releases...")));
    EXPECT_TRUE(lines.contains(QStringLiteral("   \u21B7 Website deployment skipped")));
    EXPECT_EQ(stepsFrom(f, 6),
        (QStringList {"sparkle:Skipped:No website repo found", "deploy:Skipped:No website repo found"}));
    EXPECT_EQ(f.engines->githubConfig->repoOwnerAndName, QStringLiteral("octo/orbit"));
    // Without a feed to put it in, no signature is made, and the manifest therefore carries none.
    EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("signUpdate")));
    const ReleaseManifest manifest = *f.manager->completedManifest();
    EXPECT_FALSE(manifest.sparkleSignature);
    EXPECT_FALSE(manifest.websitePublication);
    EXPECT_EQ(manifest.githubPublicationSucceeded, true);
    // A GitHub release that succeeds posts no such event; the next test shows one posted when it
    // fails.
    EXPECT_TRUE(f.noticesNamed(ReleaseNotificationEvent::notificationName()).isEmpty());
}

// A GitHub error does not stop the run. It leaves a line in the log, a false result in the
// manifest and one failure event, while the website is still deployed and the release counts as
// completed.
TEST(PipelineDeployment, AFailedGitHubReleaseIsReportedAndTheReleaseCompletes)
{
    PipelineFixture f;
    publishToWebsite(f);
    f.profile.githubRelease.enabled = true;
    f.engines->failures.insert(QStringLiteral("publishGitHubRelease"),
        std::make_exception_ptr(
            makeVellportError(QStringLiteral("gh: HTTP 422: Release.tag_name already exists"), 500)));
    f.run();
    EXPECT_FALSE(f.manager->errorMessage());
    // This line has the indent of a step's own output and no "Error: " in front, which is how it
    // differs from an error that ends the run.
    EXPECT_EQ(
        f.errorLines(), QStringList {"   GitHub publication failed: gh: HTTP 422: Release.tag_name already exists"});
    EXPECT_TRUE(f.engines->calls.contains(QStringLiteral("deploy")));
    const ReleaseManifest manifest = *f.manager->completedManifest();
    EXPECT_EQ(manifest.githubPublicationSucceeded, false);
    EXPECT_TRUE(manifest.websitePublication);
    const QList<AppNotification> events = f.noticesNamed(ReleaseNotificationEvent::notificationName());
    // The size is asserted before the first event is read, and exactly one event is expected for
    // the one failure.
    ASSERT_EQ(events.size(), 1);
    const auto event = events[0].object.value<ReleaseNotificationEvent>();
    // The event carries the manifest's id, which ties the failure to this release.
    EXPECT_EQ(event.releaseID, manifest.id());
    EXPECT_EQ(event.version, QStringLiteral("1.2.0"));
    EXPECT_EQ(event.outcome, ReleaseNotificationEvent::Outcome::failed);
    // The completion notice is posted as well, so a listener gets both: the release completed, and
    // its GitHub half failed.
    EXPECT_EQ(f.noticesNamed(QStringLiteral("VellportReleaseCompleted")).size(), 1);
    EXPECT_EQ(f.sounds->played, QStringList {"Glass"});
}

// Starts from a website release that would succeed, changes one thing in each case, and checks
// that the run stops with the exact message on the right row. A stopped run leaves no clone and no
// manifest, but the disk image it built stays in the output folder.
TEST(PipelineDeployment, EachFailureOfTheFeedAndDeploymentStagesStopsTheRun)
{
    struct Case
    {
        const char *name;
        // Applied after publishToWebsite, so it can change or drop what that call has set up.
        std::function<void(PipelineFixture &)> arrange;
        QString error;
        // "id:Status" of the row marked failed.
        QString failedRow;
        // True where the error comes from the deployer or after it, false where the run has to
        // stop before the deployer is reached.
        bool deployerCalled;
    };
    const Case cases[] = {
        {"no website while the feed is set",
            [](PipelineFixture &f) {
                // Both the folder and the resolver's answer are removed. With the folder left in
                // place, as in the next case, the message is about the public address instead of a
                // missing repository.
                f.profile.webDeploy.websiteRepoPath.clear();
                f.engines->delivery.reset();
            },
            QStringLiteral("Sparkle updates are configured, but Vellport could not find the website repository to "
                           "publish the appcast and DMG."),
            "sparkle", false},
        // The resolver found the website but no public address for it: the run never ends without publishing.
        {"a website without a public address", [](PipelineFixture &f) { f.engines->delivery.reset(); },
            QStringLiteral("Could not derive a valid public appcast URL from the website configuration."), "sparkle",
            false},
        {"a website without a public address, without a feed",
            [](PipelineFixture &f) {
                // Clearing the feed path does not turn the missing address into a skipped step: a
                // configured website without an address stays an error.
                f.profile.sparkle.appcastPath.clear();
                f.engines->delivery.reset();
            },
            QStringLiteral("Could not derive a valid public appcast URL from the website configuration."), "sparkle",
            false},
        {"resolved feed elsewhere",
            [](PipelineFixture &f) {
                // One added slash is enough for a mismatch, since ".../appcast.xml" and
                // ".../appcast.xml/" are different addresses. The message quotes both so that the
                // user can see the difference.
                f.engines->delivery->publicAppcastURL = QUrl(kDeployedFeedURL + QLatin1Char('/'));
            },
            QStringLiteral("The Sparkle feed URL embedded in this app (") + kDeployedFeedURL
                + QStringLiteral(") does not match the appcast Vellport will deploy (") + kDeployedFeedURL
                + QStringLiteral("/). Sync the website URL with the Sparkle URL pattern before releasing."),
            "sparkle", false},
        {"publishing off", [](PipelineFixture &f) { f.profile.webDeploy.gitCommitAndPush = false; },
            QStringLiteral(
                "Sparkle updates are configured, but automatic website publishing is off. Enable Git commit "
                "and push so Vellport can publish and verify the appcast, or distribute the release manually."),
            "sparkle", false},
        {"clone refused",
            [](PipelineFixture &f) {
                // Refused before there is a clone to resolve or sign for, so the error lands on
                // the feed row.
                f.engines->failures.insert(QStringLiteral("prepareWebsiteCheckout"),
                    std::make_exception_ptr(
                        makeVellportError(QStringLiteral("The website folder has no origin remote."))));
            },
            QStringLiteral("The website folder has no origin remote."), "sparkle", false},
        {"signing refused",
            [](PipelineFixture &f) {
                f.engines->failures.insert(QStringLiteral("signUpdate"),
                    std::make_exception_ptr(
                        makeVellportError(QStringLiteral("Could not generate Sparkle signature."), 404)));
            },
            QStringLiteral("Could not generate Sparkle signature."), "sparkle", false},
        {"a feed linked out of the clone",
            [](PipelineFixture &f) {
                // The link is placed where the clone will have its feed, before the run starts.
                // The downloads folder has to exist first, or the link could not be created. As
                // the link is the feed file itself, the message names 'downloads/appcast.xml' both
                // as the path and as the link.
                const QString feed = f.engines->websiteCheckoutFolder() + QStringLiteral("/downloads/appcast.xml");
                QDir().mkpath(QFileInfo(feed).path());
                writeFile(f.folder.filePath(QStringLiteral("elsewhere.xml")), "<rss/>");
                QFile::link(f.folder.filePath(QStringLiteral("elsewhere.xml")), feed);
            },
            QStringLiteral("The website path 'downloads/appcast.xml' passes through the symbolic link "
                           "'downloads/appcast.xml', and release files are written only into real folders of the "
                           "website repository."),
            "sparkle", false},
        {"item refused",
            [](PipelineFixture &f) {
                // By now the signature exists, yet the feed row still fails, because signing and
                // inserting the item belong to the same step.
                f.engines->failures.insert(QStringLiteral("insertAppcastItem"),
                    std::make_exception_ptr(makeVellportError(QStringLiteral("The feed has no channel."))));
            },
            QStringLiteral("The feed has no channel."), "sparkle", false},
        {"feed item differs", [](PipelineFixture &f) { f.engines->signature.length = QStringLiteral("999"); },
            QStringLiteral(
                "The update feed does not match the release version, build, download URL, signature, and size. "
                "Upload stopped."),
            "deploy", false},
        {"deployer refused",
            [](PipelineFixture &f) {
                // The deployer has been called when it throws, so this is the first case in the
                // table that expects its call.
                f.engines->failures.insert(QStringLiteral("deploy"),
                    std::make_exception_ptr(makeVellportError(QStringLiteral("Git push failed: rejected"))));
            },
            QStringLiteral("Git push failed: rejected"), "deploy", true},
        {"untrackable download address",
            [](PipelineFixture &f) {
                // A space in the host makes the address invalid. The website is pushed before that
                // address is needed for tracking, so the deployer was called, and the message says
                // that the files are already out.
                f.engines->delivery->downloadURLPattern = QStringLiteral("https://orbit example.org/downloads/{dmg}");
            },
            QStringLiteral(
                "Website files were pushed, but Vellport could not track the live release URL or signature."),
            "deploy", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case keeps failures, recorded calls and files from one case out of the
        // next.
        PipelineFixture f;
        publishToWebsite(f);
        // The order matters: arrange dereferences the delivery in some cases and resets it in
        // others, so publishToWebsite must have filled it first.
        c.arrange(f);
        f.run();
        EXPECT_EQ(f.manager->errorMessage(), c.error);
        // The list has to hold just this one line, so an error logged twice or followed by another
        // would be caught.
        EXPECT_EQ(f.errorLines(), QStringList {QStringLiteral("Error: ") + c.error});
        // After a failed run the current step still points at the row where it stopped. A feed
        // item that differs from the release is found at the start of the deployment, so it fails
        // that row although the feed stage wrote it.
        const PipelineStep &marked = f.manager->steps()[f.manager->currentStepIndex()];
        EXPECT_EQ(marked.id, c.failedRow);
        EXPECT_EQ(marked.status, StepStatus::failed);
        EXPECT_EQ(f.engines->calls.contains(QStringLiteral("deploy")), c.deployerCalled);
        // This also holds for the cases that stop before a clone is made.
        EXPECT_FALSE(QFileInfo::exists(f.engines->websiteCheckoutFolder()));
        EXPECT_FALSE(f.manager->completedManifest());
        EXPECT_TRUE(QFileInfo::exists(f.outputFolder() + QStringLiteral("/Orbit.dmg")));
    }
}

// Stops the run while it waits inside one engine call after another, from making the clone to
// pushing it. Wherever the stop falls, the clone is gone afterwards and no release is recorded.
TEST(PipelineDeployment, ACancellationInTheFeedOrDeploymentStagesRemovesTheClone)
{
    // These are the names under which the engines record their calls, and holdAt is compared with
    // them, so a renamed call has to be renamed here too.
    for (const char *engine : {"prepareWebsiteCheckout", "resolveDelivery", "signUpdate", "commitWebsiteRelease",
             "publishGitHubRelease", "deploy"}) {
        SCOPED_TRACE(engine);
        PipelineFixture f;
        publishToWebsite(f);
        // GitHub is switched on so that its call is reached at all, and so that a stop at the
        // deployment comes after a public release.
        f.profile.githubRelease.enabled = true;
        f.engines->holdAt = QString::fromLatin1(engine);
        f.engines->onHold = [&](const QString &) {
            f.manager->cancel();
            // The zero timer lets the engine go on a later pass of the event loop, after onHold
            // has returned. The held call therefore ends when the cancellation has already been
            // asked for.
            QTimer::singleShot(0, [&] { f.engines->release(); });
        };
        f.run();
        // Stopped after the GitHub release, the run says it is public.
        EXPECT_EQ(f.manager->errorMessage(),
            QStringLiteral("Pipeline cancelled by user.")
                + (QLatin1String(engine) == QLatin1String("deploy")
                        ? QStringLiteral(" The GitHub release v1.2.0 is already public, but the website update was "
                                         "stopped before it finished.")
                        : QString()));
        EXPECT_FALSE(QFileInfo::exists(f.engines->websiteCheckoutFolder()));
        // A cancelled GitHub release ends the run: the website is not deployed.
        if (QLatin1String(engine) != QLatin1String("deploy")) {
            EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("deploy")));
        }
        EXPECT_FALSE(f.manager->completedManifest());
    }
}

// What the website holds may change while the app is built: the pre-flight's check of the entries the release
// writes runs again just before the GitHub release makes the release public, on the publishing branch read anew or
// on the folder written in place, and a refusal fails the website's row before anything is published.
TEST(PipelineDeployment, TheWebsiteIsCheckedAgainJustBeforeTheGitHubRelease)
{
    // Used both as the error the branch check throws and as the message expected from the run,
    // which shows that the text is passed on unchanged.
    const QString moved = QStringLiteral("The website path 'downloads/Orbit.dmg' passes through the symbolic link "
                                         "'downloads/Orbit.dmg', and release files are written only into real folders "
                                         "of the website repository.");
    struct Case
    {
        const char *name;
        // True sends the release through a clone and a push; false applies writeInPlace, where the
        // check looks at the folder on disk.
        bool pushed;
        // Done while the app is archived, after the pre-flight.
        std::function<void(PipelineFixture &)> duringBuild;
        // Empty means that the run has to succeed. The checks below use this both as the expected
        // message and to decide whether anything may have been published.
        std::optional<QString> error;
    };
    const QString rewritten = QStringLiteral(
        "The publishing branch 'main' was rewritten on the website's origin during the release; nothing was pushed, "
        "so nothing removed from it comes back. Ship again to publish onto the branch as it is now.");
    const Case cases[] = {
        {"the publishing branch moved", true,
            [&](PipelineFixture &f) {
                // Inserted in the middle of the build, the failure is met by the later check. Set
                // before the run, it would already have stopped the pre-flight.
                f.engines->failures.insert(
                    QStringLiteral("checkPublishingBranch"), std::make_exception_ptr(makeVellportError(moved)));
            },
            moved},
        {"the publishing branch rewritten since the clone was made", true,
            [&](PipelineFixture &f) {
                // This check asks whether the branch still holds the commit the clone was made at,
                // so it comes before the look at the entries.
                f.engines->failures.insert(
                    QStringLiteral("checkWebsiteCheckout"), std::make_exception_ptr(makeVellportError(rewritten)));
            },
            rewritten},
        {"a folder where the disk image goes, written in place", false,
            [](PipelineFixture &f) {
                // mkpath makes a folder named Orbit.dmg, exactly where the release would write its
                // file. It goes by the delivery's path, which writeInPlace has set to the website
                // folder.
                QDir().mkpath(f.engines->delivery->websiteRepoURL + QStringLiteral("/downloads/Orbit.dmg"));
            },
            QStringLiteral("The website path 'downloads/Orbit.dmg' is a folder in the website repository, where the "
                           "release writes a file.")},
        {"an unchanged publishing branch", true, [](PipelineFixture &) {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        publishToWebsite(f);
        f.profile.githubRelease.enabled = true;
        if (!c.pushed)
            writeInPlace(f);
        // Holding at the archive call puts the change between the pre-flight and the second check,
        // which is the stretch this test is about.
        f.engines->holdAt = QStringLiteral("archive");
        f.engines->onHold = [&](const QString &) {
            // The change is made before the engine is released, so the build cannot go on without
            // it.
            c.duringBuild(f);
            QTimer::singleShot(0, [&] { f.engines->release(); });
        };
        f.run();

        EXPECT_EQ(f.manager->errorMessage(), c.error);
        const QStringList &calls = f.engines->calls;
        // An empty error turns into true here: both publishing calls are expected in the unchanged
        // case, and neither of them in the others.
        EXPECT_EQ(calls.contains(QStringLiteral("publishGitHubRelease")), !c.error);
        EXPECT_EQ(calls.contains(QStringLiteral("deploy")), !c.error);
        if (c.pushed) {
            // Read after the feed stage, before the GitHub release: first whether the branch still holds the
            // clone's commit, then its entries.
            const QString lastCheck = c.error == rewritten ? QStringLiteral("checkWebsiteCheckout")
                                                           : QStringLiteral("checkPublishingBranch");
            // The last call is the one that counts, because the pre-flight may have made an
            // earlier one. A check that was not made gives -1 and fails this comparison as well.
            EXPECT_GT(calls.lastIndexOf(lastCheck), calls.indexOf(QStringLiteral("insertAppcastItem")));
            if (!c.error) {
                EXPECT_LT(calls.lastIndexOf(QStringLiteral("checkPublishingBranch")),
                    calls.indexOf(QStringLiteral("publishGitHubRelease")));
                EXPECT_LT(calls.indexOf(QStringLiteral("checkWebsiteCheckout")),
                    calls.indexOf(QStringLiteral("publishGitHubRelease")));
                // This also backs the comparison above it: a call that was never made has index
                // -1, which would pass as "before GitHub" but cannot pass as "after the feed".
                EXPECT_GT(calls.indexOf(QStringLiteral("checkWebsiteCheckout")),
                    calls.indexOf(QStringLiteral("insertAppcastItem")));
            }
        }
        if (c.error) {
            EXPECT_EQ(f.errorLines(), QStringList {QStringLiteral("Error: ") + *c.error});
            // The feed row keeps its success, since the signing was done and valid, and the
            // refusal is written on the deployment row.
            EXPECT_EQ(stepsFrom(f, 6),
                (QStringList {"sparkle:Succeeded:Signed (v1.2.0)", QStringLiteral("deploy:Failed:") + *c.error}));
            EXPECT_FALSE(f.manager->completedManifest());
        }
        EXPECT_FALSE(QFileInfo::exists(f.engines->websiteCheckoutFolder()));
    }
}

// While GitHub publishes, the deployment's row shows it; the website takes the row over in its own turn.
TEST(PipelineDeployment, TheDeploymentRowShowsGitHubsTurn)
{
    PipelineFixture f;
    publishToWebsite(f);
    f.profile.githubRelease.enabled = true;
    // Filled while the GitHub call is held. If the hold is never reached it stays empty, and the
    // comparison after the run fails.
    QString duringGitHub;
    f.engines->holdAt = QStringLiteral("publishGitHubRelease");
    f.engines->onHold = [&](const QString &) {
        // The last row is the deployment's. It has to be read at this moment, because the
        // website's turn overwrites its text.
        duringGitHub = f.stepSummary().last();
        QTimer::singleShot(0, [&] { f.engines->release(); });
    };
    f.run();
    ASSERT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
    EXPECT_EQ(duringGitHub, QStringLiteral("deploy:Running:Publishing to GitHub Releases..."));
    EXPECT_EQ(f.stepSummary().last(), QStringLiteral("deploy:Succeeded:Uploaded; website publishing"));
}

// A website that is not updated after the GitHub release went public leaves the release half public: the run's
// closing line, its error and the failed row say which half, for a failure and for a stop alike, in every state
// GitHub was left in: a draft is named as a draft, a release whose disk image GitHub's answer did not confirm as
// such, and a stop while gh ran says what GitHub held after it. Without a GitHub release left on GitHub it is the
// website's error alone, and a stop is a stop. Git's last line, which ends without a full stop, ends as a sentence
// before what the run adds.
TEST(PipelineDeployment, AWebsiteLeftBehindAGitHubReleaseSaysSo)
{
    // Wraps a message together with what GitHub was left holding. The cases that throw a plain
    // error instead have no such state, and the run then adds nothing about GitHub to the
    // website's error.
    const auto gitHubFailure = [](const QString &message, GitHubReleaseHolding holding) {
        return std::make_exception_ptr(GitHubReleaseError(makeVellportError(message, 500), holding));
    };
    // It ends without a full stop on purpose: cases that add a sentence expect ". The GitHub
    // release" after it, while cases with nothing to add expect the text just as it is.
    const QString refused = QStringLiteral("Could not publish release to origin/main: ! [rejected] main -> main");
    const QString failed = QStringLiteral(", but the website was not updated.");
    const QString stopped = QStringLiteral(", but the website update was stopped before it finished.");
    const QString cancelled = QStringLiteral("Pipeline cancelled by user.");
    const struct
    {
        const char *name;
        bool gitHub;
        // Handed to the GitHub engine's outcome. A successful call reports it, and it decides
        // between "already public" and "saved as a draft (not public)" in the message.
        bool draft;
        // What the GitHub release throws, when it fails.
        std::exception_ptr gitHubError;
        // The website's push is stopped rather than refused.
        bool stop;
        // The complete message of the run. Log line and row text are worked out from it below, so
        // a case states its wording once.
        QString error;
    } cases[] = {
        {"after a GitHub release", true, false, nullptr, false,
            refused + QStringLiteral(". The GitHub release v1.2.0 is already public") + failed},
        {"after a draft", true, true, nullptr, false,
            refused + QStringLiteral(". The GitHub release v1.2.0 is saved as a draft (not public)") + failed},
        {"after a public release without its disk image", true, false,
            gitHubFailure(QStringLiteral("The GitHub release v1.2.0 is public, but GitHub does not list this "
                                         "build's disk image Orbit.dmg in it."),
                GitHubReleaseHolding::publishedWithoutDiskImage),
            false,
            refused + QStringLiteral(". The GitHub release v1.2.0 is already public without its disk image") + failed},
        {"after a draft left without its disk image", true, true,
            gitHubFailure(QStringLiteral("The GitHub release v1.2.0 is a draft (not public), and GitHub does not list "
                                         "this build's disk image Orbit.dmg in it."),
                GitHubReleaseHolding::draftWithoutDiskImage),
            false,
            refused
                + QStringLiteral(". The GitHub release v1.2.0 is saved as a draft (not public) without its disk image")
                + failed},
        {"after a release GitHub's answer did not confirm", true, false,
            gitHubFailure(QStringLiteral("The GitHub release v1.2.0 is public, but GitHub's answer could not be "
                                         "checked (gh: HTTP 502: Bad Gateway)."),
                GitHubReleaseHolding::publishedUnchecked),
            false,
            refused
                + QStringLiteral(". The GitHub release v1.2.0 is already public (whether it holds this build's disk "
                                 "image could not be checked)")
                + failed},
        {"after a failed GitHub release GitHub could not be asked about", true, false,
            gitHubFailure(QStringLiteral("GitHub release failed: HTTP 502"), GitHubReleaseHolding::unknown), false,
            refused
                + QStringLiteral(
                    ". The GitHub release v1.2.0 may already be public (GitHub's answer could not be checked)")
                + failed},
        {"after a failed GitHub release", true, false,
            std::make_exception_ptr(makeVellportError(QStringLiteral("GitHub release failed: HTTP 502"), 500)), false,
            refused},
        {"without GitHub releases", false, false, nullptr, false, refused},
        {"stopped after a GitHub release", true, false, nullptr, true,
            cancelled + QStringLiteral(" The GitHub release v1.2.0 is already public") + stopped},
        {"stopped after a draft", true, true, nullptr, true,
            cancelled + QStringLiteral(" The GitHub release v1.2.0 is saved as a draft (not public)") + stopped},
        {"stopped after a failed GitHub release", true, false,
            std::make_exception_ptr(makeVellportError(QStringLiteral("GitHub release failed: HTTP 502"), 500)), true,
            cancelled},
        {"stopped while gh ran, GitHub holding the release", true, false,
            std::make_exception_ptr(GitHubReleaseStopped(GitHubReleaseHolding::published)), true,
            cancelled + QStringLiteral(" The GitHub release v1.2.0 is already public") + stopped},
        {"stopped while gh ran, GitHub not answering", true, false,
            std::make_exception_ptr(GitHubReleaseStopped(GitHubReleaseHolding::unknown)), true,
            cancelled
                + QStringLiteral(
                    " The GitHub release v1.2.0 may already be public (GitHub's answer could not be checked)")
                + stopped},
        {"stopped while gh ran, GitHub holding nothing", true, false,
            std::make_exception_ptr(GitHubReleaseStopped(std::nullopt)), true, cancelled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        publishToWebsite(f);
        f.profile.githubRelease.enabled = c.gitHub;
        f.engines->gitHubOutcome.isDraft = c.draft;
        // A null pointer means that the GitHub release succeeds. It must not be inserted, since
        // there would be no exception in it to throw.
        if (c.gitHubError)
            f.engines->failures.insert(QStringLiteral("publishGitHubRelease"), c.gitHubError);
        if (c.stop) {
            f.engines->holdAt = QStringLiteral("deploy");
            // The held call is not released here, unlike in the cancellation test, so cancelling
            // alone has to bring the waiting push to an end.
            f.engines->onHold = [&](const QString &) { f.manager->cancel(); };
        } else {
            f.engines->failures.insert(QStringLiteral("deploy"),
                std::make_exception_ptr(VellportError(QStringLiteral("Vellport"), 1, refused)));
        }
        f.run();
        EXPECT_EQ(f.manager->errorMessage(), c.error);
        // The last line is taken because a failed GitHub release has already logged a line of its
        // own. A stop is logged without "Error: " in front, a failure with it.
        EXPECT_EQ(f.errorLines().last(), c.stop ? c.error : QStringLiteral("Error: ") + c.error);
        // Cuts off the 27 characters of "Pipeline cancelled by user." and keeps what follows,
        // including its leading space. With a public release the row reads "Cancelled. The GitHub
        // release v1.2.0 is already public, but the website update was stopped before it
        // finished."; with nothing left over it is plain "Cancelled".
        const QString leftBehind = c.stop ? c.error.mid(cancelled.size()) : QString();
        EXPECT_EQ(f.stepSummary().last(),
            QStringLiteral("deploy:Failed:")
                + (!c.stop                     ? c.error
                        : leftBehind.isEmpty() ? QStringLiteral("Cancelled")
                                               : QStringLiteral("Cancelled.") + leftBehind));
        // However much it says, a stopped run is known as stopped.
        EXPECT_EQ(PipelineManager::isCancellationMessage(f.manager->errorMessage()), c.stop);
        EXPECT_FALSE(f.manager->completedManifest());
    }
}

// GitHub already had the version's release (an earlier attempt, a stopped run, another build of the version) and
// this build's disk image went into it: a published release, whose record says so, so the summary can name it.
TEST(PipelineDeployment, AGitHubReleaseThatAlreadyExistedIsRecordedAsSuch)
{
    // Both answers are run so that the record of a new release is checked against that of one that
    // was already there.
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed);
        PipelineFixture f;
        publishToWebsite(f);
        f.profile.githubRelease.enabled = true;
        f.engines->gitHubOutcome.existed = existed;
        f.run();
        ASSERT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
        EXPECT_TRUE(f.errorLines().isEmpty());
        const ReleaseManifest manifest = *f.manager->completedManifest();
        EXPECT_EQ(manifest.githubPublicationSucceeded, true);
        // A new release leaves the field empty instead of storing false, so a reader of the
        // manifest must take empty to mean that nothing was found beforehand.
        EXPECT_EQ(manifest.githubReleaseAlreadyExisted, existed ? std::optional<bool>(true) : std::nullopt);
        // The title follows the website, which is still publishing, and is the same whether or not
        // the GitHub release existed.
        EXPECT_EQ(manifest.publicationStatusTitle(), QStringLiteral("Website Publishing"));
        EXPECT_TRUE(manifest.websitePublication);
        EXPECT_TRUE(f.noticesNamed(ReleaseNotificationEvent::notificationName()).isEmpty());
    }
}

// A release that commits and pushes makes its website commit in the clone before the GitHub release, and pushes it
// after: a commit git refuses (the website folder's identity or signing) stops the run before anything is public. A
// release written into the folder in place keeps GitHub first.
TEST(PipelineDeployment, TheWebsiteCommitIsMadeBeforeTheGitHubRelease)
{
    // Has to reach the user whole, because it names the Git settings to look at; both the error
    // and the row are compared with the full text.
    const QString refused = QStringLiteral(
        "Could not commit release files: error: gpg failed to sign the data. The release commit is signed as the "
        "website folder's Git configuration says: check commit.gpgSign, gpg.format, user.signingKey and gpg.program "
        "there, then ship again.");
    const struct
    {
        const char *name;
        bool pushed;
        bool commitRefused;
        // The publishing calls expected, in order. For a refused commit the list ends with the
        // commit, which is the proof that neither GitHub nor the push was reached.
        QStringList calls;
    } cases[] = {
        {"committed and pushed", true, false, {"commitWebsiteRelease", "publishGitHubRelease", "deploy"}},
        {"a commit git refuses", true, true, {"commitWebsiteRelease"}},
        {"written in place", false, false, {"publishGitHubRelease", "deploy"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        publishToWebsite(f);
        f.profile.githubRelease.enabled = true;
        // The commit is made in a clone, so a release written in place has no commit call in its
        // list.
        if (!c.pushed)
            writeInPlace(f);
        if (c.commitRefused) {
            f.engines->failures.insert(QStringLiteral("commitWebsiteRelease"),
                std::make_exception_ptr(VellportError(QStringLiteral("Vellport"), 128, refused)));
        }
        f.run();

        QStringList publishing;
        // Keeps just the three publishing calls and drops the others, so new engine calls
        // elsewhere do not disturb the test. The comparison then proves the order and that none of
        // the three was made twice. as_const keeps the loop from detaching Qt's shared list.
        for (const QString &call : std::as_const(f.engines->calls)) {
            if (call == QLatin1String("commitWebsiteRelease") || call == QLatin1String("publishGitHubRelease")
                || call == QLatin1String("deploy"))
                publishing.append(call);
        }
        EXPECT_EQ(publishing, c.calls);
        if (c.commitRefused) {
            EXPECT_EQ(f.manager->errorMessage(), refused);
            // The commit counts as part of the deployment, so its refusal is shown on that row
            // even though the deployer was never called.
            EXPECT_EQ(f.stepSummary().last(), QStringLiteral("deploy:Failed:") + refused);
            EXPECT_FALSE(f.manager->completedManifest());
        } else {
            ASSERT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
            // The push is given the clone holding the commit.
            EXPECT_EQ(f.engines->deployedCommitted, c.pushed ? std::optional(true) : std::nullopt);
        }
        // The clone is gone after a refused commit too, so the next attempt does not find a
        // half-finished one.
        EXPECT_FALSE(QFileInfo::exists(f.engines->websiteCheckoutFolder()));
    }
}
