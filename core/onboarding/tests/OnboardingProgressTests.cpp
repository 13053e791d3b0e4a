/*
 * Checks the stage mappings, the moves of a progress record, and the store's reading and writing
 * over in-memory defaults. The first three tests work on plain values; the two store tests go
 * through StoreFixture, which can put raw JSON under the key and look at the saved bytes without
 * the store. Decoding and encoding are therefore each compared with literal JSON, and not only
 * with each other.
 */
#include "QtPrinters.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Written in lower case with braces, yet equal to the id read from either letter case, since QUuid
// compares values and not text.
const QUuid kOrbit(QStringLiteral("{6a1f0c2e-93b4-4d2a-9e57-0b8c1d2e3f40}"));

// The test and the store share one defaults object, so a test can write behind the store's back
// and see what the store wrote.
struct StoreFixture
{
    // Has to be declared before store: members are initialised in declaration order, and the
    // store's initialiser uses this pointer.
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    OnboardingProgressStore store {defaults, OnboardingProgressStore::standardKey()};

    // Bypasses save, which could not produce the malformed records the decoding test needs.
    void storeData(const QByteArray &json) { defaults->setValue(store.key(), json); }
    QJsonObject stored() const
    {
        // Parses with Qt directly, so a mistake shared by toJson and fromJson would still show.
        return QJsonDocument::fromJson(defaults->value(store.key()).toByteArray()).object();
    }
};

} // namespace

TEST(OnboardingStage, MapsStudioStepsAndSteps)
{
    EXPECT_EQ(onboardingStageFromStudioStep(StudioStep::sparkle), OnboardingStage::updates);
    EXPECT_EQ(onboardingStageFromStudioStep(StudioStep::xcodeScheme), OnboardingStage::build);
    EXPECT_EQ(onboardingStageFromStudioStep(StudioStep::githubRelease), OnboardingStage::distribute);
    EXPECT_EQ(onboardingStageFromStudioStep(StudioStep::fullOverview), std::nullopt);
    EXPECT_EQ(onboardingStageFromStudioStep(StudioStep::distributionSuccess), std::nullopt);
    // Every stage but addApp has a step, and the step leads back to the stage.
    EXPECT_EQ(studioStep(OnboardingStage::addApp), std::nullopt);
    // addApp has no step and is passed over by the condition; the other six stages make the round
    // trip.
    for (OnboardingStage stage : allOnboardingStages()) {
        if (const std::optional<StudioStep> step = studioStep(stage)) {
            EXPECT_EQ(onboardingStageFromStudioStep(*step), stage);
        }
    }
    EXPECT_EQ(allOnboardingStages().size(), 7);
    // 7 and -1 lie just outside the valid range and 6 is its last value, so an off-by-one bound
    // fails here.
    EXPECT_EQ(onboardingStageFromRawValue(7), std::nullopt);
    EXPECT_EQ(onboardingStageFromRawValue(-1), std::nullopt);
    EXPECT_EQ(onboardingStageFromRawValue(6), OnboardingStage::distribute);
    EXPECT_EQ(previousStage(OnboardingStage::addApp), std::nullopt);
    EXPECT_EQ(previousStage(OnboardingStage::distribute), OnboardingStage::updates);
}

TEST(OnboardingProgress, GoesBackOnlyWhereThereIsAStageToGoTo)
{
    struct Case
    {
        const char *name;
        OnboardingProgress progress;
        bool movesBack;
    };
    // The braces fill the progress in field order: stage, profileID, isActive, isComplete,
    // isReplay. The last three are all booleans, so swapping them in the struct would still
    // compile but change these rows. The three build rows show that only a replay and an app
    // together block the way back.
    const QList<Case> cases {
        {"add app", {OnboardingStage::addApp, std::nullopt, true, false, false}, false},
        {"build in a replay with an app", {OnboardingStage::build, kOrbit, true, false, true}, false},
        {"build in a replay without an app", {OnboardingStage::build, std::nullopt, true, false, true}, true},
        {"build outside a replay", {OnboardingStage::build, kOrbit, true, false, false}, true},
        {"distribute in a replay", {OnboardingStage::distribute, kOrbit, true, false, true}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingProgress progress = c.progress;
        EXPECT_EQ(progress.canGoBack(), c.movesBack);
        EXPECT_EQ(progress.goBack(), c.movesBack);
        OnboardingProgress expected = c.progress;
        // When no move is due, expected stays the untouched copy, so the comparison also proves
        // that a refused goBack changes nothing; otherwise only the stage may differ.
        if (c.movesBack)
            expected.stage = *previousStage(c.progress.stage);
        EXPECT_EQ(progress, expected);
    }
}

TEST(OnboardingProgress, AdvancesAndCompletesKeepingTheRest)
{
    // updates is 5: the first advance reaches 6, distribute, and the second would need 7 and
    // leaves the stage alone.
    OnboardingProgress progress {OnboardingStage::updates, kOrbit, true, false, true};
    progress.advance();
    EXPECT_EQ(progress.stage, OnboardingStage::distribute);
    progress.advance();
    EXPECT_EQ(progress.stage, OnboardingStage::distribute);

    // A guide skipped at notes is stored at stage 4, inactive and complete.
    OnboardingProgress skipped {OnboardingStage::notes, kOrbit, true, false, true};
    skipped.complete();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(skipped, (OnboardingProgress {OnboardingStage::notes, kOrbit, false, true, true}));
}

TEST(OnboardingProgressStore, DecodesOnlyTheStoredForm)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        std::optional<OnboardingProgress> expected;
    };
    // Each refused object has a single fault, so a failing row points at the check that let it
    // through. In the accepted rows stage 4 is notes, 0 is addApp and 1 is build.
    const QList<Case> cases {
        {"every key", R"({"stage":4,"profileID":"6A1F0C2E-93B4-4D2A-9E57-0B8C1D2E3F40","isActive":true,)"
                      R"("isComplete":false,"isReplay":true})",
            OnboardingProgress {OnboardingStage::notes, kOrbit, true, false, true}},
        {"lower-case id, other key order",
            R"({"isReplay":false,"isComplete":true,"isActive":false,"profileID":"6a1f0c2e-93b4-4d2a-9e57-0b8c1d2e3f40","stage":0})",
            OnboardingProgress {OnboardingStage::addApp, kOrbit, false, true, false}},
        {"no profile id", R"({"stage":1,"isActive":true,"isComplete":false,"isReplay":false})",
            OnboardingProgress {OnboardingStage::build, std::nullopt, true, false, false}},
        {"stage 7", R"({"stage":7,"isActive":true,"isComplete":false,"isReplay":false})", std::nullopt},
        {"negative stage", R"({"stage":-1,"isActive":true,"isComplete":false,"isReplay":false})", std::nullopt},
        {"fractional stage", R"({"stage":1.5,"isActive":true,"isComplete":false,"isReplay":false})", std::nullopt},
        {"stage as text", R"({"stage":"1","isActive":true,"isComplete":false,"isReplay":false})", std::nullopt},
        {"no isReplay", R"({"stage":1,"isActive":true,"isComplete":false})", std::nullopt},
        {"no stage", R"({"isActive":true,"isComplete":false,"isReplay":false})", std::nullopt},
        {"flag as number", R"({"stage":1,"isActive":1,"isComplete":false,"isReplay":false})", std::nullopt},
        {"id not a UUID", R"({"stage":1,"profileID":"orbit","isActive":true,"isComplete":false,"isReplay":false})",
            std::nullopt},
        {"id in braces",
            R"({"stage":1,"profileID":"{6a1f0c2e-93b4-4d2a-9e57-0b8c1d2e3f40}","isActive":true,"isComplete":false,"isReplay":false})",
            std::nullopt},
        {"an array", "[1,2]", std::nullopt},
        {"not JSON", "stage=1", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps one row's data from reaching the next.
        StoreFixture fixture;
        // The JSON is stored as a QByteArray, so load's type check passes and the result depends
        // on decoding alone.
        fixture.storeData(c.json);
        EXPECT_EQ(fixture.store.load(), c.expected);
        // Reading never changes what is stored.
        EXPECT_EQ(fixture.defaults->value(fixture.store.key()).toByteArray(), c.json);
    }
}

TEST(OnboardingProgressStore, SavesTheStoredFormAsData)
{
    StoreFixture fixture;
    // With nothing saved yet, load has to report no progress rather than a default record.
    EXPECT_EQ(fixture.store.load(), std::nullopt);

    const OnboardingProgress withApp {OnboardingStage::dmg, kOrbit, true, false, false};
    fixture.store.save(withApp);
    EXPECT_EQ(fixture.defaults->value(fixture.store.key()).typeId(), QMetaType::QByteArray);
    // Comparing whole objects ignores key order but fails on an extra or missing key; dmg is
    // stored as 3.
    EXPECT_EQ(fixture.stored(),
        (QJsonObject {{QStringLiteral("stage"), 3},
            {QStringLiteral("profileID"), QStringLiteral("6A1F0C2E-93B4-4D2A-9E57-0B8C1D2E3F40")},
            {QStringLiteral("isActive"), true}, {QStringLiteral("isComplete"), false},
            {QStringLiteral("isReplay"), false}}));
    EXPECT_EQ(fixture.store.load(), withApp);

    // Without an id no "profileID" key is written.
    const OnboardingProgress withoutApp {OnboardingStage::addApp, std::nullopt, false, true, false};
    // This save overwrites a record that had an id, so the missing key below also shows that the
    // old record is replaced and not merged.
    fixture.store.save(withoutApp);
    EXPECT_FALSE(fixture.stored().contains(QStringLiteral("profileID")));
    EXPECT_EQ(fixture.store.load(), withoutApp);

    fixture.store.clear();
    EXPECT_FALSE(fixture.defaults->contains(fixture.store.key()));
    EXPECT_EQ(fixture.store.load(), std::nullopt);

    // A value of another kind under the key is no progress.
    fixture.defaults->setValue(fixture.store.key(), QStringLiteral("stage"));
    // The text is refused by its type, before any JSON parsing.
    EXPECT_EQ(fixture.store.load(), std::nullopt);
}
