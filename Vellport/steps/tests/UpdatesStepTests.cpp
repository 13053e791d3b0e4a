// The update-framework step's rules: which card shows, the set-up button and its outcome line, the feed fields,
// the integrated card's reapply and failure line, and the copy buttons' feedback and place.

#include "CopyFeedback.h"
#include "InjectionStatusLine.h"
#include "QtPrinters.h"
#include "SparkleStepModel.h"
#include "StepsTestSupport.h"
#include "WindowScreenshot.h"
#include "foundation/ManualClock.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace {

// The step's and the card's models over the shared update set-up.
struct UpdatesStepFixture : UpdateSetUpFixture
{
    // Both models are members of the derived struct, so they are built after the base's store and
    // view model and destroyed before them. The raw pointers handed over below stay valid for the
    // models' whole life.
    SparkleStepModel step;
    SparkleVerifiedCardModel card;

    UpdatesStepFixture()
    {
        // The list's type is spelled out because the two addresses have different types; naming
        // the base pointer lets one loop wire both. Sharing the store, the profile and the view
        // model lets a change in the set-up reach either card.
        for (SparkleProfileModel *model : std::initializer_list<SparkleProfileModel *> {&step, &card}) {
            model->setProfileStore(&store);
            model->setProfileID(profileID());
            model->setViewModel(sparkle.get());
        }
    }
};

} // namespace

TEST(InjectionStatusLine, GreenOnlyForASuccessText)
{
    // No outcome at all is a third case beside success and failure: the line stays hidden.
    EXPECT_FALSE(InjectionStatusLine::of(std::nullopt).isShown);
    const InjectionStatusLine success
        = InjectionStatusLine::of(QStringLiteral("✓ Sparkle package & SparkleUpdater.swift successfully injected into Demo!"));
    // Shown word for word, the leading mark included.
    EXPECT_EQ(success,
        (InjectionStatusLine {true, false,
            QStringLiteral("✓ Sparkle package & SparkleUpdater.swift successfully injected into Demo!"),
            QStringLiteral("checkmark.circle.fill"), QStringLiteral("systemGreen")}));
    // The second text carries neither mark, so a wording that is not recognised counts as a
    // failure and is never shown in green.
    for (const QString &failure : {QStringLiteral("❌ No Xcode project linked to Demo"), QStringLiteral("Odd outcome")}) {
        const InjectionStatusLine line = InjectionStatusLine::of(failure);
        EXPECT_TRUE(line.isFailure);
        EXPECT_EQ(line.color, QStringLiteral("systemRed"));
        EXPECT_EQ(line.symbol, QStringLiteral("exclamationmark.triangle.fill"));
        EXPECT_EQ(line.text, failure);
    }
}

TEST(SparkleStepModel, TheIntegratedCardNeedsTheKeyAndTheHelperFile)
{
    UpdatesStepFixture fixture;
    EXPECT_FALSE(fixture.step.isVerified());
    // The helper file is written after the first reading, so the cache is reset before asking
    // again. With the file in place, a false answer can only come from the missing key.
    fixture.writeHelper();
    fixture.sparkle->resetUpdaterCache();
    EXPECT_FALSE(fixture.step.isVerified()); // no key yet
    // Writing the key file alone is not enough: appear() makes the view model look for it, and
    // only then can the card change.
    writeFile(fixture.keyFile(), "seed");
    fixture.step.appear();
    EXPECT_TRUE(fixture.sparkle->hasSparklePrivKey());
    EXPECT_TRUE(fixture.step.isVerified());
    EXPECT_EQ(fixture.step.subtitle(), QStringLiteral("Configure signed in-app updates for Orbit."));
    EXPECT_TRUE(fixture.step.setUpDescription().endsWith(QStringLiteral("inject Sparkle into Orbit's Xcode project.")));
}

TEST(SparkleStepModel, TheSetUpButtonRunsTheOneClickSetUpAndShowsItsOutcome)
{
    UpdatesStepFixture fixture;
    EXPECT_TRUE(fixture.step.canSetUp());
    EXPECT_EQ(fixture.step.setUpTitle(), QStringLiteral("Set Up Sparkle Auto-Updates"));

    // No key file exists yet, so this press asks for a key once and then starts one injection.
    // That injection stays open until the test answers it, which lets the lines below read the
    // state in between.
    fixture.step.setUp();
    EXPECT_EQ(fixture.keyRequests, 1);
    EXPECT_TRUE(fixture.step.isInjecting());
    EXPECT_FALSE(fixture.step.canSetUp());
    EXPECT_EQ(fixture.step.setUpTitle(), QStringLiteral("Configuring Sparkle..."));
    EXPECT_FALSE(fixture.step.statusLine().isShown);
    ASSERT_EQ(fixture.injections.count(), 1);

    // The helper must exist before the answer arrives, as it would after a real injection;
    // otherwise isVerified() would find a successful outcome but no file.
    fixture.writeHelper();
    fixture.injections.answer(0, true);
    // The answer may arrive later, so the test waits for the running state to end. ASSERT stops
    // here on a timeout, since the checks below would read an unfinished set-up.
    ASSERT_TRUE(settle([&] { return !fixture.step.isInjecting(); }));
    EXPECT_EQ(fixture.step.statusLine().color, QStringLiteral("systemGreen"));
    EXPECT_TRUE(fixture.step.isVerified());
}

TEST(SparkleStepModel, NoProjectDisablesTheSetUpAndThePreviewDoesNothing)
{
    UpdatesStepFixture fixture;
    ProjectProfile imported = fixture.stored();
    // An absent path disables the button, while an empty one further down leaves it enabled:
    // canSetUp() goes by whether the optional holds a value, not by its text.
    imported.sourceProjectPath.reset();
    fixture.store.setSelectedProfile(imported);
    EXPECT_FALSE(fixture.step.canSetUp());
    imported.sourceProjectPath = QString();
    fixture.store.setSelectedProfile(imported);
    EXPECT_TRUE(fixture.step.canSetUp());

    fixture.store.setSelectedProfile(fixture.orbit);
    fixture.step.setOnboardingPreview(true);
    // The key file is really there, so outside the preview appear() would find it. The false
    // answer below therefore shows that the preview skipped the look-up.
    writeFile(fixture.keyFile(), "seed");
    fixture.step.appear();
    EXPECT_FALSE(fixture.sparkle->hasSparklePrivKey());
    fixture.step.setUp();
    EXPECT_EQ(fixture.keyRequests, 0);
    EXPECT_EQ(fixture.injections.count(), 0);

    // The feed fields still save, as typed.
    fixture.step.setDownloadURLPattern(QStringLiteral(" https://orbit.app/dl/{dmg}"));
    // An empty path is accepted too. QString treats null and empty as equal, so the check below
    // passes for either.
    fixture.step.setAppcastPath(QString());
    EXPECT_EQ(fixture.stored().sparkle.downloadURLPattern, QStringLiteral(" https://orbit.app/dl/{dmg}"));
    EXPECT_EQ(fixture.stored().sparkle.appcastPath, QString());
    EXPECT_EQ(fixture.step.downloadURLPattern(), QStringLiteral(" https://orbit.app/dl/{dmg}"));
}

TEST(SparkleVerifiedCardModel, ReapplyRunsTheSetUpAgainAndAFailureShowsRed)
{
    UpdatesStepFixture fixture;
    writeFile(fixture.keyFile(), "seed");
    fixture.sparkle->refreshKeyState();
    // Refreshing the key state may itself count as a request, so the test compares with this
    // baseline instead of zero.
    const int keyReads = fixture.keyRequests;
    EXPECT_EQ(fixture.card.reapplyTitle(), QStringLiteral("Reapply integration…"));
    EXPECT_TRUE(fixture.card.canReapply());

    fixture.card.reapply();
    EXPECT_EQ(fixture.keyRequests, keyReads); // the key is there: no key call
    EXPECT_EQ(fixture.card.reapplyTitle(), QStringLiteral("Reapplying…"));
    EXPECT_FALSE(fixture.card.canReapply());
    ASSERT_EQ(fixture.injections.count(), 1);
    // Injections are answered by their order of starting: 0 fails, 1 succeeds and 2 is the one
    // started without a key.
    fixture.injections.answer(0, false);
    ASSERT_TRUE(settle([&] { return fixture.card.canReapply(); }));
    EXPECT_TRUE(fixture.card.failureLine().isShown);
    EXPECT_TRUE(fixture.card.failureLine().text.startsWith(QStringLiteral("❌ ")));

    // A success hides the line again.
    fixture.card.reapply();
    fixture.injections.answer(1, true);
    ASSERT_TRUE(settle([&] { return fixture.card.canReapply(); }));
    EXPECT_FALSE(fixture.card.failureLine().isShown);

    // Without a key, a failing key call is dropped and the injection still starts.
    QFile::remove(fixture.keyFile());
    // The view model must notice that the file is gone. With the old state it would take the key
    // as present, make no key call and never meet the failure set below.
    fixture.sparkle->refreshKeyState();
    fixture.keyFailure = QStringLiteral("The key folder could not be created.");
    fixture.card.reapply();
    EXPECT_EQ(fixture.injections.count(), 3);
    EXPECT_TRUE(fixture.sparkle->sparklePublicKey() == QStringLiteral("PUBLICKEY="));
    fixture.injections.answer(2, true);
    ASSERT_TRUE(settle([&] { return fixture.card.canReapply(); }));

    // The third injection has been answered and settled by now, so it is the preview, not a
    // running set-up, that keeps the count at 3.
    fixture.card.setOnboardingPreview(true);
    fixture.card.reapply();
    EXPECT_EQ(fixture.injections.count(), 3);
}

TEST(CopyFeedback, CopiesExactlyAndResetsTwoSecondsAfterTheEarliestPress)
{
    // Keeps each copied text in order, so repeated presses can be told apart, and reports success
    // for each.
    class RecordingPasteboard : public StudioPasteboard
    {
    public:
        QStringList texts;
        bool setPlainText(const QString &text) override
        {
            texts.append(text);
            return true;
        }
    };
    auto pasteboard = std::make_shared<RecordingPasteboard>();
    // Time moves only through advance(), so the two-second limit is tested to the millisecond
    // without waiting. Both buttons share the clock but keep their own feedback.
    auto clock = std::make_shared<ManualClock>(0);
    CopyFeedback snippet(pasteboard, clock);
    CopyFeedback example(pasteboard, clock);
    snippet.setText(SparkleVerifiedCardModel::componentSnippet);
    example.setText(SparkleVerifiedCardModel::exampleSnippet);
    // Sizes and line breaks pin the snippets against stray edits: eight breaks and none at the end
    // make nine lines.
    EXPECT_EQ(SparkleVerifiedCardModel::componentSnippet.size(), 23);
    EXPECT_EQ(SparkleVerifiedCardModel::exampleSnippet.size(), 173);
    EXPECT_FALSE(SparkleVerifiedCardModel::exampleSnippet.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(SparkleVerifiedCardModel::exampleSnippet.count(QLatin1Char('\n')), 8);

    snippet.copy();
    EXPECT_TRUE(snippet.copied());
    EXPECT_FALSE(example.copied());
    clock->advance(1);
    // The snippet is pressed at 0 and again at 1, the example first at 1. The second press copies
    // again but does not prolong the feedback, so the snippet resets at 2 and the example at 3.
    snippet.copy();
    example.copy();
    EXPECT_EQ(pasteboard->texts,
        (QStringList {SparkleVerifiedCardModel::componentSnippet, SparkleVerifiedCardModel::componentSnippet,
            SparkleVerifiedCardModel::exampleSnippet}));
    clock->advance(0.999);
    // Pending events run before each reading, so a reset waiting in the event loop is not missed.
    // The clock stands at 1.999 here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(snippet.copied());
    clock->advance(0.001);
    QCoreApplication::processEvents();
    EXPECT_FALSE(snippet.copied()); // two seconds after the first press
    EXPECT_TRUE(example.copied());
    // At 3 the example's own two seconds are over, and the snippet's second press has not brought
    // its feedback back.
    clock->advance(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(snippet.copied());
    EXPECT_FALSE(example.copied());
}

TEST(SparkleVerifiedCardView, TheCopyLabelStandsOnTheSnippetsLine)
{
    // Declared before the engine, so the engine and its QML objects go first and never outlive the
    // store and view model they are bound to.
    UpdateSetUpFixture fixture;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // These must be set before loadData(): the window declares them as required, and without them
    // it would not be created and rootObjects() would be empty.
    engine.setInitialProperties({{QStringLiteral("store"), QVariant::fromValue(&fixture.store)},
        {QStringLiteral("sparkle"), QVariant::fromValue(fixture.sparkle.get())},
        {QStringLiteral("profileID"), fixture.profileID()}});
    engine.loadData(R"(
import QtQuick
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps
Window {
    id: root
    required property ProfileStore store
    required property SparkleViewModel sparkle
    required property string profileID
    width: 680; height: 500; visible: true
    SparkleVerifiedCardView {
        width: parent.width
        profileStore: root.store; profileID: root.profileID; viewModel: root.sparkle
    }
})");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    // Positions are read only after rendering, when the layout has placed the items.
    WindowScreenshot::grabWhenRendered(window);
    auto *snippet = window->findChild<QQuickItem *>(QStringLiteral("componentSnippet"));
    auto *copy = window->findChild<QQuickItem *>(QStringLiteral("copySnippetButton"));
    ASSERT_NE(snippet, nullptr);
    ASSERT_NE(copy, nullptr);
    auto *label = copy->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(label, nullptr);
    // An empty label would let the loop at the end pass without checking anything, and first()
    // needs an item.
    ASSERT_FALSE(label->childItems().isEmpty());
    // Scene coordinates make items with different parents comparable: an item 20 high whose top
    // lies at 100 in the scene gives 110.
    const auto middle = [](const QQuickItem *item) { return item->mapToScene(QPointF(0, item->height() / 2)).y(); };
    // The plain button keeps the frame's height: the label stands in its middle, level with the snippet's text.
    EXPECT_GT(copy->height(), label->childItems().first()->height());
    for (const QQuickItem *row : label->childItems())
        EXPECT_NEAR(middle(row), middle(snippet), 1.0);
}
