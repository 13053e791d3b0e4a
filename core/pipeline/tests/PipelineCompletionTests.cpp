/*
 * Runs the pipeline to its end on fake engines and checks what it leaves behind: the log, step
 * rows, completed record, notices, sound and files. Each test sets the profile, canned failures or
 * hold points on the fixture first, then runs, because the run reads them as it goes. Success
 * leaves a record, while failure leaves an error message and a marked step; a local test build
 * lies between, with a record but no announcement. One test stands apart and drives the desktop
 * sound player through two callbacks.
 */
#include "PipelineTestSupport.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"
#include "profiles/ReleaseNotificationEvent.h"

#include <QFileInfo>
#include <QTimer>

TEST(PipelineCompletion, SummarisesRecordsAndAnnouncesTheRelease)
{
    PipelineFixture f;
    f.engines->logLines.insert(QStringLiteral("archive"), {QStringLiteral("   Building target 'Orbit'...")});
    f.run();
    const QString image = f.outputFolder() + QStringLiteral("/Orbit.dmg");
    const QString notes = f.outputFolder() + QStringLiteral("/Orbit.md");
    // The file keeps the order of submission; the visible log takes tool lines at its next drain, here at the end.
    EXPECT_TRUE(
        awaitTask(f.manager->logText())
            .endsWith(QLatin1Char('\n') + kLogSeparator + QStringLiteral("\nSuccessfully packaged Orbit in 0.0s!\nDMG:   ")
                + image + QStringLiteral("\nNotes: ") + notes + QLatin1Char('\n') + kLogSeparator + QLatin1Char('\n')));
    const QStringList lines = f.lines();
    const qsizetype summary = lines.indexOf(QStringLiteral("Successfully packaged Orbit in 0.0s!"));
    // More than zero, not merely found: the slice below starts one entry earlier, at the
    // separator.
    ASSERT_GT(summary, 0);
    // In the visible log the blank line before the summary is part of the separator's own entry,
    // so the summary takes five entries and not six.
    EXPECT_EQ(lines.mid(summary - 1, 5),
        (QStringList {QLatin1Char('\n') + kLogSeparator, QStringLiteral("Successfully packaged Orbit in 0.0s!"),
            QStringLiteral("DMG:   ") + image, QStringLiteral("Notes: ") + notes, kLogSeparator}));
    EXPECT_TRUE(f.errorLines().isEmpty());
    // Tool lines reach the visible log through the inbox.
    EXPECT_TRUE(f.lines().contains(QStringLiteral("   Building target 'Orbit'...")));

    ASSERT_TRUE(f.manager->completedManifest());
    const ReleaseManifest &manifest = *f.manager->completedManifest();
    EXPECT_EQ(manifest.appName, QStringLiteral("Orbit"));
    EXPECT_EQ(manifest.version, QStringLiteral("1.2.0"));
    EXPECT_EQ(manifest.buildNumber, QStringLiteral("42"));
    // The date comes from the fixture's clock, which moves only when a test advances it; that is
    // also why the summary says 0.0s.
    EXPECT_EQ(manifest.releaseDate, f.clock->now());
    EXPECT_EQ(manifest.dmgURL, QUrl::fromLocalFile(image));
    // The size is filled in although this run signed nothing; the checksum and signature stay
    // empty.
    EXPECT_EQ(manifest.dmgFileSize, 2048);
    EXPECT_TRUE(manifest.sha256Checksum.isEmpty());
    EXPECT_FALSE(manifest.sparkleSignature);
    EXPECT_EQ(manifest.releaseNotes, QStringLiteral("- Faster orbits"));
    EXPECT_EQ(manifest.notesURL, QUrl::fromLocalFile(notes));
    EXPECT_FALSE(manifest.websitePublication);
    // The recorder gives a release id even with analytics off.
    EXPECT_TRUE(manifest.monitoringReleaseID);
    EXPECT_EQ(manifest.wasNotarized, false);
    EXPECT_FALSE(manifest.githubPublicationSucceeded);

    // An assertion that stops the test, since the lines below read the first notice.
    ASSERT_EQ(f.notices.size(), 1);
    EXPECT_EQ(f.notices[0].name, QStringLiteral("VellportReleaseCompleted"));
    // The notice carries the same record that the manager keeps, so a listener need not ask the
    // manager for it.
    EXPECT_EQ(f.notices[0].object.value<ReleaseManifest>(), manifest);
    EXPECT_EQ(f.sounds->played, QStringList {"Glass"});
    EXPECT_FALSE(f.manager->errorMessage());
    EXPECT_EQ(f.manager->activeReleaseAppName(), QStringLiteral("Orbit"));
}

TEST(PipelineCompletion, ElapsedTimeHasOneDecimalAndNoSoundPlaysInTheBackground)
{
    // The values sit on both sides of the rounding: 62.06 becomes 62.1, and 0.04 becomes 0.0 and
    // not an empty or longer number.
    for (const auto &[seconds, text] : {std::pair {62.06, "62.1"}, std::pair {0.04, "0.0"}}) {
        PipelineFixture f;
        f.sounds->active = false;
        f.engines->holdAt = QStringLiteral("validateXcode");
        // The seconds are copied under their own name because a structured binding cannot be
        // captured by a lambda before C++20.
        f.engines->onHold = [&, seconds = seconds](const QString &) {
            // Time passes only here, while the Xcode check is held, so the elapsed time is exactly
            // the value of the case.
            f.clock->advance(seconds);
            // The callback is told before the engine waits, so the release is left to the next
            // turn of the event loop, when the wait is in place.
            QTimer::singleShot(0, [&] { f.engines->release(); });
        };
        f.run();
        EXPECT_TRUE(
            f.lines().contains(QStringLiteral("Successfully packaged Orbit in %1s!").arg(QString::fromLatin1(text))));
        EXPECT_TRUE(f.sounds->played.isEmpty());
        // Only the sound depends on the application being active; the release is announced all the
        // same.
        EXPECT_EQ(f.noticesNamed(QStringLiteral("VellportReleaseCompleted")).size(), 1);
    }
}

// On the desktop the named sounds are the sound theme's "complete" and "dialog-error"; where the theme cannot
// play one, the display beeps instead.
TEST(PlatformSoundPlayer, ThemeSoundsWithABeepInTheirPlace)
{
    // One sound request: whether the theme manages to play, which theme names it should be asked
    // for, and how many beeps should follow.
    struct Case
    {
        QString name;
        bool themePlays;
        QStringList asked;
        int beeps;
    };
    // Glass and Basso have a theme name, so they beep only when the theme fails. Ping has none:
    // the theme is not asked, and it beeps even though the theme could play.
    const QList<Case> cases {
        {QStringLiteral("Glass"), true, {QStringLiteral("complete")}, 0},
        {QStringLiteral("Basso"), true, {QStringLiteral("dialog-error")}, 0},
        {QStringLiteral("Glass"), false, {QStringLiteral("complete")}, 1},
        {QStringLiteral("Basso"), false, {QStringLiteral("dialog-error")}, 1},
        {QStringLiteral("Ping"), true, {}, 1},
    };
    for (const Case &c : cases) {
        QStringList asked;
        int beeps = 0;
        // The first callback stands for the theme and returns whether it played; the second stands
        // for the display's beep.
        PlatformSoundPlayer player({[&](const QString &themeName) {
                                        asked.append(themeName);
                                        return c.themePlays;
                                    },
            [&] { ++beeps; }});
        player.play(c.name);
        EXPECT_EQ(asked, c.asked) << c.name.toStdString();
        EXPECT_EQ(beeps, c.beeps) << c.name.toStdString() << " " << c.themePlays;
    }
}

TEST(PipelineCompletion, AFailureIsLoggedKeptAnnouncedAndMarkedOnItsStepOnly)
{
    PipelineFixture f;
    f.engines->failures.insert(QStringLiteral("inspect"),
        std::make_exception_ptr(
            VellportError(QStringLiteral("Vellport"), 404, QStringLiteral("App bundle not found at /x.app"))));
    f.run();
    // Comparing the whole list shows that the failure is logged once, and the next check that
    // nothing is logged after it.
    EXPECT_EQ(f.errorLines(), QStringList {"Error: App bundle not found at /x.app"});
    EXPECT_EQ(f.lines().last(), QStringLiteral("Error: App bundle not found at /x.app"));
    EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("App bundle not found at /x.app"));
    // Finished steps keep their results and later ones stay pending, so the failure marks a single
    // row. The row holds the bare message, without the log's "Error: " in front.
    EXPECT_EQ(f.stepSummary(),
        (QStringList {"version:Succeeded:v1.2.0 (Build 42)", "archive:Succeeded:Exported Orbit.app",
            "inspect:Failed:App bundle not found at /x.app",
            "notes:Pending:", "dmg:Pending:", "notarize:Pending:", "sparkle:Pending:", "deploy:Pending:"}));
    EXPECT_FALSE(f.manager->completedManifest());
    EXPECT_EQ(f.sounds->played, QStringList {"Basso"});

    const QList<AppNotification> events = f.noticesNamed(QStringLiteral("VellportReleaseNotificationEvent"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(f.noticesNamed(QStringLiteral("VellportReleaseCompleted")).isEmpty());
    const auto event = events[0].object.value<ReleaseNotificationEvent>();
    EXPECT_EQ(event.profileID, f.profile.id);
    EXPECT_EQ(event.appName, QStringLiteral("Orbit"));
    EXPECT_EQ(event.version, QStringLiteral("1.2.0"));
    EXPECT_EQ(event.outcome, ReleaseNotificationEvent::Outcome::failed);
    // The fixture has no monitor here, yet the failure still gets a release id.
    EXPECT_FALSE(event.releaseID.isEmpty());
}

TEST(PipelineCompletion, AFailureWithoutAVersionAnnouncesAnEmptyVersion)
{
    PipelineFixture f;
    f.engines->failures.insert(
        QStringLiteral("validateXcode"), std::make_exception_ptr(makeVellportError(QStringLiteral("No Xcode."), 404)));
    // With neither version nor build in the request, and the run ending at the Xcode check, there
    // is no version to announce.
    RunRequest request;
    request.version.reset();
    request.buildNumber.reset();
    f.run(request);
    const QList<AppNotification> events = f.noticesNamed(QStringLiteral("VellportReleaseNotificationEvent"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].object.value<ReleaseNotificationEvent>().version.isEmpty());
    // No step ran yet: the first row carries the failure.
    EXPECT_EQ(f.manager->steps()[0].status, StepStatus::failed);
    EXPECT_EQ(f.manager->steps()[0].message, QStringLiteral("No Xcode."));
}

TEST(PipelineCompletion, AnErrorThatIsNoCancellationFailsEvenWhileCancelling)
{
    PipelineFixture f;
    // An engine that takes no cancellation, so its own error is what ends it.
    f.engines->holdAt = QStringLiteral("readVersionInfo");
    // The same call is both held and failing: it waits first, and throws this error once released.
    f.engines->failures.insert(
        QStringLiteral("readVersionInfo"), std::make_exception_ptr(makeVellportError(QStringLiteral("Broken."))));
    f.engines->onHold = [&](const QString &) {
        f.manager->cancel();
        // The release is needed after the cancellation, because this engine does not see it and
        // would wait for ever.
        QTimer::singleShot(0, [&] { f.engines->release(); });
    };
    f.run();
    EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("Broken."));
    // The stop request is logged among the error lines, ahead of the error that really ended the
    // run.
    EXPECT_EQ(f.errorLines(), (QStringList {"Stopping release pipeline...", "Error: Broken."}));
    // The engine's own error decides the outcome, so the run counts as failed although a
    // cancellation was asked for.
    EXPECT_FALSE(f.manager->isCancelled());
}

TEST(PipelineCompletion, TheNotesAndDiskImageStayAfterALaterFailure)
{
    PipelineFixture f;
    // Notarization is the step right after the disk image, so a failure there comes when both
    // files have been made.
    f.profile.notarization.enabled = true;
    f.profile.notarization.signingIdentity = QStringLiteral("Developer ID Application: Jane (TEAM123456)");
    f.engines->failures.insert(
        QStringLiteral("notarize"), std::make_exception_ptr(makeVellportError(QStringLiteral("Refused."), 502)));
    f.run();
    EXPECT_TRUE(QFileInfo::exists(f.outputFolder() + QStringLiteral("/Orbit.dmg")));
    EXPECT_TRUE(QFileInfo::exists(f.outputFolder() + QStringLiteral("/Orbit.md")));
    EXPECT_FALSE(f.manager->completedManifest());
    // Rows 4 and 5 are the disk image and the notarization, in the order version, archive,
    // inspect, notes, dmg, notarize, sparkle, deploy.
    EXPECT_EQ(f.manager->steps()[4].status, StepStatus::succeeded);
    EXPECT_EQ(f.manager->steps()[5].status, StepStatus::failed);
}

TEST(PipelineCompletion, ALocalTestBuildPublishesNothingWhateverTheProfileSays)
{
    PipelineFixture f;
    // Every way of publishing is switched on, so a step that is skipped below is skipped because
    // of the kind of run and not for want of settings.
    f.profile.notarization.enabled = true;
    f.profile.notarization.signingIdentity = QStringLiteral("Developer ID Application: Jane (TEAM123456)");
    f.profile.sparkle.appcastPath = f.folder.filePath(QStringLiteral("site/downloads/appcast.xml"));
    f.profile.webDeploy.websiteRepoPath = f.folder.filePath(QStringLiteral("site"));
    f.profile.webDeploy.gitCommitAndPush = true;
    f.profile.githubRelease.enabled = true;
    RunRequest request;
    request.kind = PipelineRunKind::localTestBuild;
    request.buildNumber.reset();
    f.run(request);
    // The message is read only when the check fails, which is when there is one to read.
    EXPECT_FALSE(f.manager->errorMessage()) << f.manager->errorMessage()->toStdString();
    EXPECT_FALSE(f.engines->calls.contains(QStringLiteral("notarize")));
    const QStringList lines = f.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("   \u21B7 Notarization skipped (Local testing mode)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("   \u21B7 Sparkle feed skipped (Local test build)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("   \u21B7 Website deployment skipped (Local test build)")));
    EXPECT_FALSE(lines.contains(QStringLiteral("   Ensuring Sparkle framework is integrated into Xcode project...")));
    // The last three rows. The notarization row repeats its whole log text, while the other two
    // give only the reason.
    EXPECT_EQ(f.stepSummary().mid(5),
        (QStringList {"notarize:Skipped:Notarization skipped (Local testing mode)", "sparkle:Skipped:Local test build",
            "deploy:Skipped:Local test build"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("Successfully packaged Orbit in 0.0s!")));
    // The test never makes the website folder, so its absence shows that the run wrote no feed or
    // page there.
    EXPECT_FALSE(QFileInfo::exists(f.folder.filePath(QStringLiteral("site"))));
    const ReleaseManifest manifest = *f.manager->completedManifest();
    EXPECT_FALSE(manifest.sparkleSignature);
    EXPECT_FALSE(manifest.websitePublication);
    EXPECT_FALSE(manifest.githubPublicationSucceeded);
}

// A test build keeps its record on the run, for the run view and its summary, but announces no release, so nothing
// records it or raises the next version; its end still sounds and its attempt ends as packaged.
TEST(PipelineCompletion, ALocalTestBuildAnnouncesNoRelease)
{
    const auto monitor = std::make_shared<RecordingMonitor>();
    PipelineFixture f(monitor);
    RunRequest request;
    request.kind = PipelineRunKind::localTestBuild;
    f.run(request);
    ASSERT_TRUE(f.manager->completedManifest());
    EXPECT_EQ(f.manager->completedManifest()->version, QStringLiteral("1.2.0"));
    EXPECT_TRUE(f.noticesNamed(QStringLiteral("VellportReleaseCompleted")).isEmpty());
    // No notice under any name, which also lets the count after the second run below stand for
    // that run alone.
    EXPECT_TRUE(f.notices.isEmpty());
    EXPECT_EQ(f.sounds->played, QStringList {"Glass"});
    EXPECT_EQ(monitor->calls.last(), QStringLiteral("release completed ATTEMPT-1 packaged"));

    // A failed test build is announced as any failed run is.
    f.engines->failures.insert(
        QStringLiteral("inspect"), std::make_exception_ptr(makeVellportError(QStringLiteral("No app."))));
    f.run(request);
    // The first run left no notices, so this single one comes from the failure.
    ASSERT_EQ(f.notices.size(), 1);
    EXPECT_EQ(f.notices[0].name, ReleaseNotificationEvent::notificationName());
}

// The record of the last run says whether a test build made it, so its summary offers nothing a release offers;
// a release after it, or a reset, leaves no such mark.
TEST(PipelineCompletion, TheCompletedRecordSaysWhetherATestBuildMadeIt)
{
    PipelineFixture f;
    RunRequest test;
    test.kind = PipelineRunKind::localTestBuild;
    f.run(test);
    ASSERT_TRUE(f.manager->completedManifest());
    EXPECT_TRUE(f.manager->isCompletedLocalTestBuild());
    f.manager->reset();
    EXPECT_FALSE(f.manager->isCompletedLocalTestBuild());

    // The reset has already cleared the mark, so a second test build sets it again; otherwise the
    // release that follows would have nothing to clear.
    f.run(test);
    ASSERT_TRUE(f.manager->isCompletedLocalTestBuild());
    // A run without a request is an ordinary release, and its record replaces that of the test
    // build.
    f.run();
    ASSERT_TRUE(f.manager->completedManifest());
    EXPECT_FALSE(f.manager->isCompletedLocalTestBuild());
}
