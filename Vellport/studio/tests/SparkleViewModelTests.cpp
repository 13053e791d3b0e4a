/*
 * Drives the view model that tracks the update-signing key, looks up an app's updater helper and
 * injects that helper into a project. The fixture stands in for the two outside actions, creating
 * the key and installing the helper, with lambdas that count, fail or wait as the test decides.
 * Key and helper are real files under a sandbox home, so the tests change the disk and then ask
 * the model what it reads again and what it keeps. An injection stays pending until the test
 * answers it through the gate, after which settle waits for the model to be idle.
 */
#include "SparkleViewModel.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// An update set-up over a home folder of its own, with a key and an injection the test controls.
struct SparkleFixture
{
    StudioSandbox sandbox;
    int keyRequests = 0;
    std::optional<QString> keyFailure;
    // Holds each injection open until the test answers it by its index. An injection that fails
    // through injectionFailure throws before it gets here, so it is not counted.
    Gate<bool> injections;
    std::optional<QString> injectionFailure;
    // Declared last, so it is destroyed first, while the sandbox and the gate its lambdas reach
    // through this still exist.
    std::unique_ptr<SparkleViewModel> model;

    SparkleFixture() { make(); }
    // Calling this again puts a new model over the same home, as a restart of the app would:
    // files, counts and planned failures stay, what the old model held in memory goes.
    void make()
    {
        SparkleIntegration integration;
        integration.ensureKeys = [this] {
            // Counted before the failure is looked at, so a refused request counts too.
            ++keyRequests;
            if (keyFailure)
                throw makeVellportError(*keyFailure);
            // Written only when the request succeeds: after a failure the home has no key file
            // unless the test put one there.
            writeFile(sandbox.home.filePath(QStringLiteral(".sparkle/ed25519_priv")), "seed");
            return SparkleKeyPair {QStringLiteral("~/.sparkle/ed25519_priv"), QStringLiteral("PUBLICKEY=")};
        };
        integration.installUpdaterHelper = [this](QString projectURL, QString) -> QCoro::Task<bool> {
            // The lambda is a coroutine, so this error doesn't leave the call itself: the task
            // keeps it and throws it where it is awaited.
            if (injectionFailure)
                throw makeVellportError(*injectionFailure);
            auto waiting = injections.wait({projectURL});
            co_return co_await waiting;
        };
        model = std::make_unique<SparkleViewModel>(sandbox.home.path(), integration);
    }
    ProjectProfile app(const QString &name = QStringLiteral("Orbit"))
    {
        return StudioSandbox::profile(name, sandbox.makeProject(name));
    }
    // The helper file in the app's source folder.
    QString writeHelper(const QString &name)
    {
        // Both %1 take the name: Orbit gives Projects/Orbit/Orbit/SparkleUpdater.swift.
        const QString file = sandbox.home.filePath(QStringLiteral("Projects/%1/%1/SparkleUpdater.swift").arg(name));
        writeFile(file, "// helper");
        return file;
    }
};

TEST(SparkleViewModel, KeyStateFollowsTheKeyFile)
{
    SparkleFixture fixture;
    EXPECT_FALSE(fixture.model->hasSparklePrivKey());
    EXPECT_TRUE(fixture.model->sparklePublicKey().isEmpty());
    // Making a model over a home without a key must not ask for one, because the request would
    // create it.
    EXPECT_EQ(fixture.keyRequests, 0);
    EXPECT_EQ(fixture.model->keyFilePath(), fixture.sandbox.home.filePath(QStringLiteral(".sparkle/ed25519_priv")));

    writeFile(fixture.model->keyFilePath(), "seed");
    // The flag can come from the file alone, but the file holds only "seed": the public key has to
    // come from ensureKeys.
    fixture.make();
    EXPECT_TRUE(fixture.model->hasSparklePrivKey());
    EXPECT_EQ(fixture.model->sparklePublicKey(), QStringLiteral("PUBLICKEY="));

    // A key that can't be read keeps the flag from the file and the public key as it was.
    fixture.keyFailure = QStringLiteral("The update-signing key file could not be read.");
    fixture.model->refreshKeyState();
    EXPECT_TRUE(fixture.model->hasSparklePrivKey());
    EXPECT_EQ(fixture.model->sparklePublicKey(), QStringLiteral("PUBLICKEY="));
    // The key request still fails here, so the flag can only fall because the file is gone.
    QFile::remove(fixture.model->keyFilePath());
    fixture.model->refreshKeyState();
    EXPECT_FALSE(fixture.model->hasSparklePrivKey());
}

TEST(SparkleViewModel, HelperLookUpsAreCachedPerProjectAndAppMissesIncluded)
{
    SparkleFixture fixture;
    const ProjectProfile orbit = fixture.app();
    const QString helper = fixture.writeHelper(QStringLiteral("Orbit"));
    EXPECT_EQ(fixture.model->updaterFileURL(orbit), helper);
    // With the file gone a new search would find nothing, so the same answer shows that none was
    // made.
    QFile::remove(helper);
    // Answered from the cache without a new search.
    EXPECT_EQ(fixture.model->updaterFileURL(orbit), helper);
    fixture.model->resetUpdaterCache();
    EXPECT_EQ(fixture.model->updaterFileURL(orbit), std::nullopt);
    // The miss is remembered too: a helper made later is seen after the cache is emptied.
    fixture.writeHelper(QStringLiteral("Orbit"));
    EXPECT_EQ(fixture.model->updaterFileURL(orbit), std::nullopt);
    fixture.model->resetUpdaterCache();
    EXPECT_EQ(fixture.model->updaterFileURL(orbit), helper);

    // The helper is still on disk, so the empty answer below comes from the remembered miss and
    // not from a search.
    fixture.model->rememberUpdaterURL(std::nullopt, orbit);
    EXPECT_EQ(fixture.model->updaterFileURL(orbit), std::nullopt);

    ProjectProfile unlinked = orbit;
    // A path that is present but empty counts as no project: there is no cache key, and so nothing
    // to look up.
    unlinked.sourceProjectPath = QString();
    EXPECT_EQ(fixture.model->updaterFileURL(unlinked), std::nullopt);
    EXPECT_EQ(fixture.model->cacheKey(unlinked), std::nullopt);

    ProjectProfile tilde = orbit;
    // The tilde stands for the home given to the model, so both spellings of the path share one
    // cache entry.
    tilde.sourceProjectPath = QStringLiteral("~/Projects/Orbit/Orbit.xcodeproj");
    EXPECT_EQ(fixture.model->cacheKey(tilde), fixture.model->cacheKey(orbit));
    ProjectProfile otherName = orbit;
    // The app's name is part of the key: two apps on one project don't get each other's helper.
    otherName.appName = QStringLiteral("Orbit Pro");
    EXPECT_NE(fixture.model->cacheKey(otherName), fixture.model->cacheKey(orbit));
}

TEST(SparkleViewModel, InjectingWithoutAProjectReportsItAndStartsNothing)
{
    SparkleFixture fixture;
    const ProjectProfile orbit = fixture.app();
    // No such file is made, so this path can only ever come back out of the cache.
    fixture.model->rememberUpdaterURL(QStringLiteral("/cached"), orbit);
    // No path at all and an empty one must end alike.
    for (const std::optional<QString> &path : {std::optional<QString>(), std::optional<QString>(QString())}) {
        ProjectProfile unlinked = StudioSandbox::profile(QStringLiteral("Comet"), path);
        fixture.model->injectSparkle(unlinked);
        EXPECT_EQ(fixture.model->sparkleInjectionStatus(), QStringLiteral("❌ No Xcode project linked to Comet"));
        EXPECT_FALSE(fixture.model->isInjectingSparkle());
    }
    EXPECT_EQ(fixture.injections.count(), 0);
    // The caches were emptied all the same.
    EXPECT_NE(fixture.model->updaterFileURL(orbit), QStringLiteral("/cached"));
}

TEST(SparkleViewModel, OneClickSetUpCreatesTheKeyThenInjectsOnce)
{
    SparkleFixture fixture;
    const ProjectProfile orbit = fixture.app();
    fixture.model->setUpSparkle(orbit);
    // No settle is needed up to here: the key is made and the injection started before
    // setUpSparkle returns.
    EXPECT_EQ(fixture.keyRequests, 1);
    EXPECT_TRUE(fixture.model->hasSparklePrivKey());
    EXPECT_TRUE(fixture.model->isInjectingSparkle());
    EXPECT_FALSE(fixture.model->sparkleInjectionStatus());
    ASSERT_EQ(fixture.injections.count(), 1);
    EXPECT_EQ(fixture.injections.arguments(0).first(), *orbit.sourceProjectPath);

    // A second request while the first writes the project starts nothing.
    fixture.model->setUpSparkle(orbit);
    fixture.model->injectSparkle(orbit);
    EXPECT_EQ(fixture.injections.count(), 1);

    fixture.injections.answer(0, true);
    // The answer only lets the waiting coroutine go on; the status is read once the model has left
    // its injecting state.
    ASSERT_TRUE(settle([&] { return !fixture.model->isInjectingSparkle(); }));
    EXPECT_EQ(fixture.model->sparkleInjectionStatus(),
        QStringLiteral("✓ Sparkle package & SparkleUpdater.swift successfully injected into Orbit!"));
    EXPECT_TRUE(fixture.model->isSparkleFullyConfigured());

    // With a key already there, the set-up goes straight to the injection.
    fixture.model->setUpSparkle(orbit);
    EXPECT_EQ(fixture.keyRequests, 1);
    EXPECT_EQ(fixture.injections.count(), 2);
    // Answered so that no injection is still pending when the fixture is destroyed.
    fixture.injections.answer(1, true);
    ASSERT_TRUE(settle([&] { return !fixture.model->isInjectingSparkle(); }));
}

TEST(SparkleViewModel, AnInjectionNeverReadsAsSuccessWhenNothingIsSetUp)
{
    // One way for a set-up to fall short. The value of installed matters only if the injection
    // reaches the gate, which the first case never does.
    struct Case
    {
        const char *name;
        std::optional<QString> keyFailure;
        std::optional<QString> injectionFailure;
        bool installed;
        QString status;
    };
    const Case cases[] = {
        {"the injection fails", std::nullopt, QStringLiteral("The app's entry file could not be written."), true,
            QStringLiteral("❌ The app's entry file could not be written.")},
        {"no source folder was found", std::nullopt, std::nullopt, false,
            QStringLiteral("❌ No source folder of Orbit was found to hold SparkleUpdater.swift.")},
        {"the key could not be created", QStringLiteral("The key folder could not be created."), std::nullopt, true,
            QStringLiteral("❌ Sparkle was added to Orbit, but the update-signing key is missing: The key folder could "
                           "not be created.")},
    };
    for (const Case &c : cases) {
        SparkleFixture fixture;
        fixture.keyFailure = c.keyFailure;
        fixture.injectionFailure = c.injectionFailure;
        // A key that fails doesn't stop the set-up: the injection still runs, and the last case's
        // status reports both the added package and the key's own error.
        fixture.model->setUpSparkle(fixture.app());
        // An injection that threw left nothing at the gate, so there is no index 0 to answer.
        if (fixture.injections.count() > 0)
            fixture.injections.answer(0, c.installed);
        ASSERT_TRUE(settle([&] { return !fixture.model->isInjectingSparkle(); })) << c.name;
        EXPECT_EQ(fixture.model->sparkleInjectionStatus(), c.status) << c.name;
        EXPECT_FALSE(fixture.model->sparkleInjectionStatus()->contains(QStringLiteral("✓"))) << c.name;
        // In the last case the injection itself succeeds, so this shows that the helper without a
        // key is not enough.
        EXPECT_FALSE(fixture.model->isSparkleFullyConfigured()) << c.name;
    }
}

} // namespace
