/*
 * Drives whole release runs through a manager and the fixture's engines, and checks what is left
 * behind when a run completes, fails, is cancelled, is reset or loses its manager. A test names an
 * engine in holdAt, and the run pauses at that call and fires onHold, where the test cancels,
 * resets, starts again or destroys the manager. Both have to be set before the run reaches that
 * engine. The engines' list of calls then shows which work still followed.
 */
#include "PipelineTestSupport.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"
#include "profiles/ReleaseNotificationEvent.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Turns the event loop until the manager is idle again (or the hang guard passes).
void waitUntilIdle(PipelineManager &manager)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The change to running also arrives here and is passed over, so this can be called after
    // start() while the manager still reports idle. With the loop as context, the connection ends
    // when the function returns and the captured references can't dangle.
    QObject::connect(&manager, &PipelineManager::isRunningChanged, &loop, [&] {
        if (!manager.isRunning())
            loop.quit();
    });
    // The guard only ends the wait and reports nothing itself; a run that hangs shows up in the
    // expectations after the call.
    guard.start(kHangGuardMs);
    loop.exec();
}

} // namespace

TEST(PipelineManager, CancelWhileIdleDoesNothing)
{
    PipelineFixture f;
    QSignalSpy cancelling(f.manager.get(), &PipelineManager::isCancellingChanged);
    f.manager->cancel();
    EXPECT_FALSE(f.manager->isCancelling());
    EXPECT_FALSE(f.manager->isCancelled());
    EXPECT_EQ(cancelling.count(), 0);
    f.clock->advance(1);
    EXPECT_TRUE(f.manager->logs().isEmpty());
    // The visible log is published in batches, so the file is read too: it would show a line still
    // waiting for its flush.
    EXPECT_TRUE(awaitTask(f.manager->logText()).isEmpty());
}

TEST(PipelineManager, ACancelledRunEndsIdleWithItsSentenceAndLogsTheStopOnce)
{
    PipelineFixture f;
    f.engines->holdAt = QStringLiteral("archive");
    bool cancellingSeen = false;
    // The second cancel comes while the first is still in progress and must not log the stopping
    // line again. Nothing releases the held archive here, so the cancellation itself has to end
    // it. The manager still counts as running until the run has unwound.
    f.engines->onHold = [&](const QString &) {
        f.manager->cancel();
        f.manager->cancel();
        cancellingSeen = f.manager->isCancelling() && f.manager->isCancelled() && f.manager->isRunning();
    };
    f.run();
    EXPECT_TRUE(cancellingSeen);
    EXPECT_FALSE(f.manager->isRunning());
    EXPECT_FALSE(f.manager->isCancelling());
    EXPECT_FALSE(f.manager->isCancelled());
    EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
    EXPECT_EQ(f.errorLines(), (QStringList {"Stopping release pipeline...", "Pipeline cancelled by user."}));
    EXPECT_EQ(f.lines().last(), QStringLiteral("Pipeline cancelled by user."));
    EXPECT_EQ(f.manager->steps()[1].status, StepStatus::failed);
    EXPECT_EQ(f.manager->steps()[1].message, QStringLiteral("Cancelled"));
    EXPECT_EQ(f.manager->steps()[2].status, StepStatus::pending);
    // No outcome event and no sound for a cancellation.
    EXPECT_TRUE(f.notices.isEmpty());
    EXPECT_TRUE(f.sounds->played.isEmpty());
    EXPECT_FALSE(f.manager->completedManifest());
}

TEST(PipelineManager, ResetDuringARunKeepsTheAppNameAndWhileIdleClearsIt)
{
    PipelineFixture f;
    f.engines->holdAt = QStringLiteral("validateXcode");
    f.engines->onHold = [&](const QString &) {
        // The order matters: the cancel reaches the run first, then the reset clears both flags
        // while the run is still held. The run must therefore learn of its cancellation from
        // something other than those flags.
        f.manager->cancel();
        f.manager->reset();
        EXPECT_FALSE(f.manager->isCancelled());
        EXPECT_FALSE(f.manager->isCancelling());
        EXPECT_EQ(f.manager->activeReleaseAppName(), QStringLiteral("Orbit"));
        // The logs go with a reset of the step list; the running flag stays.
        f.manager->resetSteps(true);
        EXPECT_TRUE(f.manager->isRunning());
        EXPECT_TRUE(f.manager->logs().isEmpty());
        // Queued rather than called directly, so the engine goes on only after this callback has
        // returned and the checks above have been made.
        QTimer::singleShot(0, [&] { f.engines->release(); });
    };
    f.run();
    // The run's own cancellation still stopped it, after the reset cleared the flags.
    EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
    // The name outlives the end of the run too; it takes the reset below, made while idle, to
    // clear it along with the error message.
    EXPECT_EQ(f.manager->activeReleaseAppName(), QStringLiteral("Orbit"));
    f.manager->reset();
    EXPECT_FALSE(f.manager->errorMessage());
    EXPECT_FALSE(f.manager->activeReleaseAppName());
}

TEST(PipelineManager, StartRunsOnceAndIgnoresAStartWhileRunning)
{
    PipelineFixture f;
    const QString project = f.projectURL();
    // The first run waits on its first tool until the second start's turn has come.
    f.engines->holdAt = QStringLiteral("sourceStatus");
    f.engines->onHold = [&](const QString &) { QTimer::singleShot(0, [&] { f.engines->release(); }); };
    f.manager->start(project, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"), QStringLiteral("1.2.0"), 42,
        QString(), f.profile);
    // A second start before the first has begun: its run finds the first one running and returns.
    f.manager->start(project, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"), QStringLiteral("1.2.0"), 42,
        QString(), f.profile);
    // Neither start has begun a run yet: start() only queues it, and the event loop turned by the
    // wait below begins it.
    EXPECT_FALSE(f.manager->isRunning());
    waitUntilIdle(*f.manager);
    EXPECT_EQ(f.engines->calls.count(QStringLiteral("sourceStatus")), 1);
    EXPECT_TRUE(f.manager->completedManifest());

    // Emptied so that the count at the end covers the second run alone: one sourceStatus from that
    // run, and a second one if the start made during the hold had run as well.
    f.engines->calls.clear();
    f.engines->holdAt = QStringLiteral("validateXcode");
    f.engines->onHold = [&](const QString &) {
        f.manager->start(project, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"), std::nullopt,
            std::nullopt, QString(), f.profile);
        QTimer::singleShot(0, [&] { f.engines->release(); });
    };
    f.manager->start(project, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"), QStringLiteral("1.2.0"), 42,
        QString(), f.profile);
    waitUntilIdle(*f.manager);
    // Gives a start still in the event queue its turn before the count, so that an extra run could
    // not go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.engines->calls.count(QStringLiteral("sourceStatus")), 1);
}

TEST(PipelineManager, AStartForAManagerThatIsGoneDoesNothing)
{
    PipelineFixture f;
    f.manager->start(f.projectURL(), AppSourceSelection::workingCopy(), QStringLiteral("Orbit"), std::nullopt,
        std::nullopt, QString(), f.profile);
    // The manager goes before the event loop turns, so the queued start finds it gone and must not
    // reach any engine.
    f.manager.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.engines->calls.isEmpty());
}

TEST(PipelineManager, AManagerDestroyedDuringARunEndsItWithoutBeingTouched)
{
    PipelineFixture f;
    f.engines->holdAt = QStringLiteral("archive");
    PipelineManager *manager = f.manager.get();
    // The destruction is queued so that the manager isn't deleted from inside a call made by its
    // own run.
    f.engines->onHold = [&](const QString &) { QTimer::singleShot(0, [&] { f.manager.reset(); }); };
    RunRequest request;
    // A committed source makes the run prepare a checkout, which gives the removal checked below
    // something to remove.
    request.appSource = AppSourceSelection::committed(QStringLiteral("release"), QStringLiteral("0123456789abcdef"));
    auto run = manager->runPipeline(f.projectURL(), request.appSource, request.scheme, request.version,
        request.buildNumber, request.releaseNotes, f.profile);
    awaitTask(std::move(run));
    EXPECT_FALSE(f.manager);
    // The run still removed its worktree.
    EXPECT_EQ(f.engines->removedCheckouts, QStringList {f.engines->checkoutFolder()});
    EXPECT_FALSE(QFileInfo::exists(f.engines->checkoutFolder()));
}

TEST(PipelineManager, AfterEveryOutcomeTheWorktreeIsGoneAndTheFlagsAreClear)
{
    struct Case
    {
        const char *name;
        const char *failAt;
        const char *holdAt;
    };
    const Case cases[] = {{"completed", "", ""}, {"failed", "inspect", ""}, {"cancelled", "", "buildDiskImage"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineFixture f;
        if (*c.failAt)
            f.engines->failures.insert(
                QString::fromLatin1(c.failAt), std::make_exception_ptr(makeVellportError(QStringLiteral("Broken."))));
        f.engines->holdAt = QString::fromLatin1(c.holdAt);
        f.engines->onHold = [&](const QString &) { f.manager->cancel(); };
        RunRequest request;
        request.appSource
            = AppSourceSelection::committed(QStringLiteral("release"), QStringLiteral("0123456789abcdef"));
        f.run(request);
        EXPECT_EQ(f.engines->removedCheckouts, QStringList {f.engines->checkoutFolder()});
        EXPECT_FALSE(QFileInfo::exists(f.engines->checkoutFolder()));
        // The removal has to be the last call, since an engine called after it would work on a
        // folder that is gone.
        EXPECT_EQ(f.engines->calls.last(), QStringLiteral("removeCheckout"));
        EXPECT_FALSE(f.manager->isRunning());
        EXPECT_FALSE(f.manager->isCancelled());
        EXPECT_FALSE(f.manager->isCancelling());
    }
}

TEST(PipelineManager, CancellationAtEachStageEndsTheRunThere)
{
    struct Case
    {
        const char *engine;
        // The row the cancellation marks, by id; "" for the first row (nothing ran yet).
        const char *step;
        // What still runs after it: work that can't be cancelled ends by itself and the run goes on to its next
        // check; the worktree's removal, once one was made.
        QStringList after;
    };
    // The removal is expected only from scanCertificates on, because a run cancelled in the two
    // stages before it has no worktree to remove. Held at readVersionInfo, the run still calls
    // writeVersion before its next check, so that row expects writeVersion and then
    // removeCheckout.
    const QStringList removal {"removeCheckout"};
    const Case cases[] = {
        {"sourceStatus", "", {}},
        {"prepareCheckout", "", {}},
        {"scanCertificates", "", removal},
        {"validateXcode", "", removal},
        {"loadProject", "", removal},
        {"readVersionInfo", "version", QStringList {"writeVersion"} + removal},
        {"writeVersion", "version", removal},
        {"archive", "archive", removal},
        {"inspect", "inspect", removal},
        {"buildDiskImage", "dmg", removal},
        {"notarize", "notarize", removal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engine);
        PipelineFixture f;
        // Notarization is switched on so that the run has a notarize stage for the last row to
        // hold.
        f.profile.notarization.enabled = true;
        f.profile.notarization.signingIdentity = QStringLiteral("Developer ID Application: Jane (TEAM123456)");
        f.engines->holdAt = QString::fromLatin1(c.engine);
        f.engines->onHold = [&](const QString &) {
            f.manager->cancel();
            // Work that can't be cancelled ends by itself; the run stops at its next check.
            QTimer::singleShot(0, [&] { f.engines->release(); });
        };
        RunRequest request;
        request.appSource = AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("0123456789abcdef"));
        f.run(request);

        EXPECT_EQ(f.manager->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
        EXPECT_EQ(f.errorLines(), (QStringList {"Stopping release pipeline...", "Pipeline cancelled by user."}));
        // Turns the step's id into its place in the list: "archive" gives 1, the row the single
        // cancellation test above reads directly.
        const int row = *c.step ? int(std::find_if(f.manager->steps().begin(), f.manager->steps().end(),
                                          [&](const PipelineStep &step) { return step.id == QLatin1String(c.step); })
                            - f.manager->steps().begin())
                                : 0;
        EXPECT_EQ(f.manager->currentStepIndex(), row);
        EXPECT_EQ(f.manager->steps()[row].status, StepStatus::failed);
        EXPECT_EQ(f.manager->steps()[row].message, QStringLiteral("Cancelled"));
        // Nothing after the stage where it was cancelled ran, and the worktree is gone.
        const qsizetype held = f.engines->calls.indexOf(QString::fromLatin1(c.engine));
        // Compares everything called after the held engine. For sourceStatus that must be an empty
        // list. An engine that was never reached gives -1, and then the whole list of calls is
        // compared.
        EXPECT_EQ(f.engines->calls.mid(held + 1), c.after);
        EXPECT_FALSE(QFileInfo::exists(f.engines->checkoutFolder()));
        EXPECT_FALSE(f.manager->completedManifest());
        EXPECT_TRUE(f.notices.isEmpty());
        EXPECT_FALSE(f.manager->isRunning());
    }
}
