// The password guide's demo on a manual clock: the typing cycles of steps 4 and 5, the result cycles of the
// other steps, the final pictures under reduced motion and the switch between the two.

#include "GuidesTestSupport.h"
#include "PasswordDemoViewModel.h"

#include <gtest/gtest.h>

namespace {

// A snapshot of what the demo shows at one moment. The order of the fields matters, as stateOf()
// and the table of final pictures fill them by position.
struct DemoState
{
    bool showsResult = false;
    bool showsCopyShortcut = false;
    QString typedLabel;
    bool isClickingCreate = false;
    // Compares all four fields, which is how timeline() notices a change.
    bool operator==(const DemoState &) const = default;
};

DemoState stateOf(const PasswordDemoViewModel &model)
{
    return {model.showsResult(), model.showsCopyShortcut(), model.typedLabel(), model.isClickingCreate()};
}

// Every change of the demo's state with the time it happened, over `seconds` from its start.
QList<QPair<double, DemoState>> timeline(ManualGuideClock &time, PasswordDemoViewModel &model, double seconds)
{
    QList<QPair<double, DemoState>> changes;
    const double start = time.clock->now();
    // The state at the start is entered at time 0, so a condition that already holds there is
    // found at 0 unless firstTime() is given a later start.
    changes.append({0, stateOf(model)});
    // The state is sampled after each tick of a millisecond, which sets the precision of the
    // recorded times. Equal states in a row are stored once.
    time.advance(seconds, [&] {
        const DemoState state = stateOf(model);
        if (!(state == changes.last().second))
            changes.append({time.clock->now() - start, state});
    });
    return changes;
}

// The first time at or after `from` at which the state satisfied the condition.
double firstTime(
    const QList<QPair<double, DemoState>> &changes, const std::function<bool(const DemoState &)> &holds, double from = 0)
{
    // Looks at the moments of change, not at the spans between them: a state that began before
    // `from` and still holds isn't found. The tiny allowance keeps an entry at exactly `from` from
    // being lost to rounding.
    for (const auto &[at, state] : changes) {
        if (at >= from - 1e-9 && holds(state))
            return at;
    }
    // No recorded time is negative, so -1 stands for a condition that was not met.
    return -1;
}

// In seconds, and well below the 0.15 between two letters, so a label that is one letter early or
// late fails.
constexpr double kTolerance = 0.02;

} // namespace

TEST(PasswordDemoViewModel, Step4TypesTheLabelPressesCreateAndStartsAgainAfter385Seconds)
{
    ManualGuideClock time;
    PasswordDemoViewModel model;
    model.setStep(4);
    // The demo starts from a queued event; running it first makes the timeline's zero the start of
    // the cycle.
    ManualGuideClock::settle();
    const auto changes = timeline(time, model, 4.3);
    // The inner lambda copies the text because it outlives the argument it was made from.
    const auto typed = [](const QString &text) { return [text](const DemoState &s) { return s.typedLabel == text; }; };
    EXPECT_NEAR(firstTime(changes, typed(QStringLiteral("V"))), 0.6, kTolerance);
    // The first letter comes at 0.6 and each further one 0.15 later, so the eighth is there at
    // 1.65. The result follows at 1.8, the press at 2.25 and its release at 2.45.
    EXPECT_NEAR(firstTime(changes, typed(QStringLiteral("Vellport"))), 0.6 + 7 * 0.15, kTolerance);
    const double result = firstTime(changes, [](const DemoState &s) { return s.showsResult; });
    EXPECT_NEAR(result, 0.6 + 8 * 0.15, kTolerance);
    const double press = firstTime(changes, [](const DemoState &s) { return s.isClickingCreate; });
    EXPECT_NEAR(press, 0.6 + 8 * 0.15 + 0.45, kTolerance);
    // The search starts at the press because the button is also unpressed at time 0.
    EXPECT_NEAR(firstTime(changes, [](const DemoState &s) { return !s.isClickingCreate; }, press), press + 0.2, kTolerance);
    // The next cycle begins with an empty field, 3.85 seconds after the first.
    EXPECT_NEAR(firstTime(changes, typed(QString()), 1), 3.85, 0.05);
    // The button is never pressed before the label is complete.
    for (const auto &[at, state] : changes)
        EXPECT_TRUE(!state.isClickingCreate || state.showsResult) << at;
}

TEST(PasswordDemoViewModel, Step5TypesTenBulletsAndItsCycleLasts415Seconds)
{
    ManualGuideClock time;
    PasswordDemoViewModel model;
    model.setStep(5);
    ManualGuideClock::settle();
    const auto changes = timeline(time, model, 4.5);
    const QString mask(10, QChar(0x2022));
    // Ten bullets at the same pace: the last one comes at 0.6 + 9 * 0.15 = 1.95.
    EXPECT_NEAR(firstTime(changes, [&](const DemoState &s) { return s.typedLabel == mask; }), 0.6 + 9 * 0.15, kTolerance);
    // Two characters more than in step 4 lengthen the cycle by 2 * 0.15, from 3.85 to 4.15. The
    // search begins at 1 to pass over the empty field at the start.
    EXPECT_NEAR(firstTime(changes, [](const DemoState &s) { return s.typedLabel.isEmpty(); }, 1), 4.15, 0.05);
}

TEST(PasswordDemoViewModel, TheOtherStepsShowTheirResultAfterAPause)
{
    const struct
    {
        int step;
        double cycle;
        bool copies;
    } cases[] = {{1, 2.7, false}, {3, 2.7, false}, {6, 4.1, true}, {7, 2.7, false}};
    for (const auto &c : cases) {
        // Each case gets its own clock and model, so no animation carries over from the step
        // before.
        ManualGuideClock time;
        PasswordDemoViewModel model;
        model.setStep(c.step);
        ManualGuideClock::settle();
        // Runs 0.3 past the end of the cycle, enough to see the result vanish but too short for
        // the next one, which takes 1.5 to appear.
        const auto changes = timeline(time, model, c.cycle + 0.3);
        const double shown = firstTime(changes, [](const DemoState &s) { return s.showsResult; });
        EXPECT_NEAR(shown, 1.5, kTolerance) << c.step;
        const double copied = firstTime(changes, [](const DemoState &s) { return s.showsCopyShortcut; });
        if (c.copies)
            EXPECT_NEAR(copied, 2.3, kTolerance);
        else
            EXPECT_EQ(copied, -1) << c.step;
        // Searching from the moment the result appeared skips the pause at the start, when it was
        // hidden as well.
        EXPECT_NEAR(firstTime(changes, [](const DemoState &s) { return !s.showsResult; }, shown), c.cycle, 0.05)
            << c.step;
    }
}

TEST(PasswordDemoViewModel, UnderReducedMotionEveryStepShowsItsFinalPictureAtOnce)
{
    const struct
    {
        int step;
        DemoState picture;
    } cases[] = {
        {1, {true, false, {}, false}},
        {4, {true, false, QStringLiteral("Vellport"), false}},
        {5, {true, false, QString(10, QChar(0x2022)), false}},
        {6, {true, true, {}, false}},
        {7, {true, false, {}, false}},
    };
    for (const auto &c : cases) {
        ManualGuideClock time;
        PasswordDemoViewModel model;
        model.setStep(c.step);
        // Set before any event is processed, so the queued start already finds reduced motion on.
        model.setReduceMotion(true);
        ManualGuideClock::settle();
        EXPECT_TRUE(stateOf(model) == c.picture) << c.step;
        // With nothing waiting on the clock the picture is final, not the first frame of a cycle.
        EXPECT_EQ(time.clock->sleeperCount(), 0) << c.step;
    }
}

TEST(PasswordDemoViewModel, SwitchingReducedMotionStopsTheTypingOrStartsItAgainFromAnEmptyField)
{
    ManualGuideClock time;
    PasswordDemoViewModel model;
    model.setStep(4);
    ManualGuideClock::settle();
    // Letters arrive at 0.6, 0.75, 0.9 and 1.05, so 1.1 falls between the fourth and the fifth,
    // which is due at 1.2.
    time.advance(1.1);
    ASSERT_EQ(model.typedLabel(), QStringLiteral("Vell"));

    model.setReduceMotion(true);
    ManualGuideClock::settle();
    EXPECT_EQ(model.typedLabel(), QStringLiteral("Vellport"));
    EXPECT_TRUE(model.showsResult());
    // A typing loop that was still running would change the label within this second.
    time.advance(1);
    EXPECT_EQ(model.typedLabel(), QStringLiteral("Vellport"));

    model.setReduceMotion(false);
    ManualGuideClock::settle();
    EXPECT_EQ(model.typedLabel(), QString());
    EXPECT_FALSE(model.showsResult());
    // The full opening pause of 0.6 applies again: at 0.55 the field is still empty, at 0.65 the
    // first letter is there.
    time.advance(0.55);
    EXPECT_EQ(model.typedLabel(), QString());
    time.advance(0.1);
    EXPECT_EQ(model.typedLabel(), QStringLiteral("V"));
}

TEST(PasswordDemoViewModel, ADemoThatGoesAwayStopsWhereItStands)
{
    ManualGuideClock time;
    auto model = std::make_unique<PasswordDemoViewModel>();
    model->setStep(6);
    ManualGuideClock::settle();
    time.advance(0.5);
    EXPECT_EQ(time.clock->sleeperCount(), 1);
    model.reset();
    // Just 0.6 has passed since the start, well before the pause of 1.5 is over, so the sleeper is
    // gone because the demo was destroyed and not because its time came.
    time.advance(0.1);
    EXPECT_EQ(time.clock->sleeperCount(), 0);
}

TEST(PasswordDemoViewModel, TheIllustrationReadsAsOneLine)
{
    // The label is a static function of the step number, so neither a model nor a clock is needed.
    EXPECT_EQ(PasswordDemoViewModel::accessibilityLabel(3),
        QStringLiteral("Illustrative action 3 of 7. Follow the instructions above on the real website."));
}
