// The pre-flight sheets' rules: cards, the release footer, headers and counts, the website notice, the app source
// summary and the local test sheet.

#include "PreFlightRules.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Notes every key the interface looks up in the string table while it is installed, and translates none.
class KeysLookedUp : public QTranslator
{
public:
    // Installs itself for the object's lifetime, so lookups made between construction and the end
    // of the enclosing scope land in `keys`. Qt needs an application object before it accepts a
    // translator, so the test program must have created one by then.
    KeysLookedUp() { QCoreApplication::installTranslator(this); }
    // Runs while `keys` still exists, so no lookup can reach the override below once its list has
    // been destroyed.
    ~KeysLookedUp() override { QCoreApplication::removeTranslator(this); }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        // The key is the source text with its placeholders unfilled, such as "Review the release
        // plan for %1 v%2 (Build %3).". Context and plural count are dropped, and a text looked up
        // twice is listed twice.
        keys.append(QString::fromUtf8(sourceText));
        // A null string tells Qt that there is no translation here, so the lookup falls through to
        // the source text. The sentences under test therefore read the same with this translator
        // installed as without it.
        return {};
    }
    // A translator that has loaded no file reports itself empty by default. This one has no file
    // but does answer lookups, so it has to say otherwise to count as a normal installed
    // translator.
    bool isEmpty() const override { return false; }

    // Mutable because `translate` is const in Qt's interface and still has to record.
    mutable QStringList keys;
};

// Builds an item from the values a case varies. Title, symbol and step number are derived from
// `step`, so they cannot disagree with it, and the headline and explanation carry the id, as in
// "Headline 3". An item's own title, control and action keep their defaults; a test that needs
// them sets them afterwards.
ReleasePreFlightItem reviewItem(qint64 id, StudioStep step, ReleasePreFlightStatus status,
    std::optional<QString> consequence = std::nullopt, std::optional<qint64> recommendedBuild = std::nullopt)
{
    // Aggregate initialisation goes by position, so this list has to follow the order in which the
    // item type declares its members. A member added ahead of the last one used here shifts the
    // values after it.
    return {id, step, rawValue(step), shortTitle(step), symbolName(step), status, QStringLiteral("Headline %1").arg(id),
        QStringLiteral("Explanation %1").arg(id), std::move(consequence), recommendedBuild};
}

// Makes a review of a fixed release, 2.4.0 build 57, which the expected subtitles below spell out
// as "v2.4.0 (Build 57)". The items stay in the order given; that is the review order which the
// Fix and Configure tests rely on.
ReleasePreFlightCheck reviewOf(QList<ReleasePreFlightItem> items)
{
    ReleasePreFlightCheck check;
    check.targetVersion = QStringLiteral("2.4.0");
    check.targetBuild = 57;
    check.items = std::move(items);
    return check;
}

// Comparing the whole list of kinds checks which buttons there are, how many and in what order,
// all in one expectation.
QStringList buttonKinds(const QList<PreFlightButton> &buttons)
{
    QStringList kinds;
    for (const PreFlightButton &button : buttons)
        kinds.append(button.kind);
    return kinds;
}

// Like `buttonKinds`, keeps the order, so a missing, extra or misplaced pill fails the comparison.
QStringList pillTexts(const QList<PreFlightPill> &pills)
{
    QStringList texts;
    for (const PreFlightPill &pill : pills)
        texts.append(pill.text);
    return texts;
}

using S = ReleasePreFlightStatus;

} // namespace

// Each row feeds one step and status through `cardStyle` and checks the whole style. The status
// settles variant, tint, heading and prominence; the step matters only for the button's label, and
// only while the item is not ready.
TEST(PreFlightItemCard, VariantHeadingAndStepButtonFollowStatusAndStep)
{
    struct Case
    {
        StudioStep step;
        ReleasePreFlightStatus status;
        QString variant;
        // Empty for the secondary variant, which the skipped and ready rows get.
        QString tint;
        QString heading;
        QString headingColor;
        // Signing, updates and distribution have wording of their own. The rows for the disk image
        // and the release notes show the fallback, "Configure", which is the same for a skipped
        // item as for a blocker.
        QString label;
        bool prominent;
    };
    // Rows for the same step with different statuses are what separate the two influences:
    // `sparkle` gives "Review Updates" as a warning but "Review" once ready, while `releaseNotes`
    // as a blocker turns red and prominent and still says "Configure".
    const QList<Case> cases {
        {StudioStep::codeSigning, S::blocker, "callout", "systemRed", "Distribution Blocker", "systemRed",
            "Resolve in Signing", true},
        {StudioStep::sparkle, S::warning, "callout", "systemOrange", "Gatekeeper & Distribution Impact", "systemOrange",
            "Review Updates", true},
        {StudioStep::githubRelease, S::warning, "callout", "systemOrange", "Gatekeeper & Distribution Impact",
            "systemOrange", "Review Distribution", true},
        {StudioStep::dmgPresentation, S::skipped, "secondary", "", "Notice", "secondary", "Configure", false},
        {StudioStep::releaseNotes, S::blocker, "callout", "systemRed", "Distribution Blocker", "systemRed", "Configure",
            true},
        // A ready item is reviewed, whatever its step.
        {StudioStep::codeSigning, S::ready, "secondary", "", "Notice", "secondary", "Review", false},
        {StudioStep::sparkle, S::ready, "secondary", "", "Notice", "secondary", "Review", false},
        {StudioStep::githubRelease, S::ready, "secondary", "", "Notice", "secondary", "Review", false},
    };
    for (const Case &c : cases) {
        // Puts the step and status into a failure's message, since the expectations inside the
        // loop share their line numbers across the rows.
        SCOPED_TRACE((shortTitle(c.step) + QStringLiteral(" ") + key(c.status)).toStdString());
        const PreFlightCardStyle style = PreFlightRules::cardStyle(reviewItem(1, c.step, c.status));
        EXPECT_EQ(style.variant, c.variant);
        EXPECT_EQ(style.tint, c.tint);
        EXPECT_EQ(style.consequenceHeading, c.heading);
        EXPECT_EQ(style.consequenceColor, c.headingColor);
        EXPECT_EQ(style.stepButtonLabel, c.label);
        EXPECT_EQ(style.prominentStepButton, c.prominent);
        // A blocker's or a warning's explanation reads as body text on its tinted card; the others stay quieter.
        EXPECT_EQ(style.explanationColor,
            c.status == S::blocker || c.status == S::warning ? QStringLiteral("primary") : QStringLiteral("secondary"));
    }
}

// A finding put right by one action names it on its button and in the footer's Fix, under a title of its own;
// a ready row of it is still reviewed.
TEST(PreFlightItemCard, AnItemsOwnActionNamesItsButton)
{
    // The item keeps the scheme step but brings a title, a control and an action of its own. The
    // checks below show where each ends up: the action on the card's button, the title in the
    // footer's label, the control on the footer's button.
    ReleasePreFlightItem unread = reviewItem(2, StudioStep::xcodeScheme, S::blocker);
    unread.stepTitle = QStringLiteral("App Source");
    unread.control = QStringLiteral("buildSourceReadAgain");
    unread.action = QStringLiteral("Open Build Source");
    EXPECT_EQ(PreFlightRules::cardStyle(unread).stepButtonLabel, QStringLiteral("Open Build Source"));
    // The map is the form QML reads. It has to agree with `cardStyle`, and as a blocker the item
    // gets the primary explanation colour here too.
    const QVariantMap card = PreFlightRules::card(QVariant::fromValue(unread), true);
    EXPECT_EQ(card.value("stepButtonLabel").toString(), QStringLiteral("Open Build Source"));
    EXPECT_EQ(card.value("explanationColor").toString(), QStringLiteral("primary"));

    // The ready item stands first, so Fix has to pass over it to reach the blocker. Both items
    // belong to the same step, so only the label and control can tell which one was picked.
    const PreFlightFooter footer
        = PreFlightRules::releaseFooter(reviewOf({reviewItem(1, StudioStep::xcodeScheme, S::ready), unread}), {});
    ASSERT_EQ(buttonKinds(footer.buttons), (QStringList {QStringLiteral("cancel"), QStringLiteral("fix")}));
    EXPECT_EQ(footer.buttons[1].label, QStringLiteral("Fix App Source \u2192"));
    // The item's own title changes the label alone; the button still leads to the step the item
    // belongs to, and `control` says where within it.
    EXPECT_EQ(footer.buttons[1].step, rawValue(StudioStep::xcodeScheme));
    EXPECT_EQ(footer.buttons[1].control, QStringLiteral("buildSourceReadAgain"));

    // Only the status changes and the action stays set, so this shows that being ready outranks an
    // item's own action.
    unread.status = S::ready;
    EXPECT_EQ(PreFlightRules::cardStyle(unread).stepButtonLabel, QStringLiteral("Review"));
}

// The flag says whether the sheet can carry out the fix, and the build number comes from the item.
// With 43 and true the label is "Auto-Fix (Build 43)"; with either one absent there is no label at
// all, rather than one without a number.
TEST(PreFlightItemCard, AutoFixNeedsBothTheBuildAndTheAction)
{
    const auto withBuild = reviewItem(1, StudioStep::releaseNotes, S::warning, std::nullopt, 43);
    const auto withoutBuild = reviewItem(2, StudioStep::releaseNotes, S::warning);
    EXPECT_EQ(PreFlightRules::autoFixLabel(withBuild, true), QStringLiteral("Auto-Fix (Build 43)"));
    EXPECT_EQ(PreFlightRules::autoFixLabel(withBuild, false), std::nullopt);
    EXPECT_EQ(PreFlightRules::autoFixLabel(withoutBuild, true), std::nullopt);

    const QVariantMap card = PreFlightRules::card(QVariant::fromValue(withBuild), true);
    EXPECT_EQ(card.value("autoFixLabel").toString(), QStringLiteral("Auto-Fix (Build 43)"));
    // The missing label reads as an empty string from the map. `QString()` equals any empty
    // string, so this holds whether the entry is empty, null or absent.
    EXPECT_EQ(PreFlightRules::card(QVariant::fromValue(withBuild), false).value("autoFixLabel").toString(), QString());
}

// The worst status present picks the hint and the buttons: blockers first, then warnings, then
// skipped items, then all ready. A blocker leaves no button that ships.
TEST(PreFlightReleaseFooter, HintAndButtonsFollowTheReview)
{
    struct Case
    {
        const char *name;
        QList<ReleasePreFlightItem> items;
        // An empty path turns the main button into "Build Local DMG" when items were skipped. A
        // review with everything ready says "Ship Release" with or without a path.
        QString websitePath;
        QString hintSymbol;
        QString hintColor;
        QString hintText;
        QStringList kinds;
        QStringList labels;
        // The step of the Fix or Configure button, 0 for none.
        int step;
    };
    const QString site = QStringLiteral("/Users/dev/site");
    // Severity comes before position, and position decides among equals. In the first row two
    // blockers compete and `sparkle` wins because it is listed first, although signing is the
    // earlier step. In the second the skipped item is listed first, yet Configure goes to the
    // warning.
    const QList<Case> cases {
        {"two blockers and a warning: Fix for the first blocker in review order",
            {reviewItem(1, StudioStep::sparkle, S::blocker), reviewItem(2, StudioStep::codeSigning, S::blocker),
                reviewItem(3, StudioStep::releaseNotes, S::warning)},
            site, "info.circle.fill", "systemRed", "Resolve all blockers above to build and ship this release.",
            {"cancel", "fix"}, {"Cancel", "Fix " + shortTitle(StudioStep::sparkle) + " \u2192"},
            rawValue(StudioStep::sparkle)},
        {"a skipped item before a warning: Configure for the warning",
            {reviewItem(1, StudioStep::dmgPresentation, S::skipped),
                reviewItem(2, StudioStep::githubRelease, S::warning)},
            site, "info.circle.fill", "systemOrange", "Review the notice above before shipping.",
            {"cancel", "configure", "main"},
            {"Cancel", "Configure " + shortTitle(StudioStep::githubRelease) + " \u2192", "Ship Release"},
            rawValue(StudioStep::githubRelease)},
        {"skipped and ready without a website: Build Local DMG",
            {reviewItem(1, StudioStep::xcodeScheme, S::ready), reviewItem(2, StudioStep::githubRelease, S::skipped),
                reviewItem(3, StudioStep::dmgPresentation, S::skipped)},
            QString(), "info.circle.fill", "secondary",
            "Skipped steps are optional. DMG will be built and signed locally.", {"cancel", "configure", "main"},
            {"Cancel", "Configure " + shortTitle(StudioStep::githubRelease) + " \u2192", "Build Local DMG"},
            rawValue(StudioStep::githubRelease)},
        {"skipped with a website: Ship Release", {reviewItem(1, StudioStep::sparkle, S::skipped)}, site,
            "info.circle.fill", "secondary", "Skipped steps are optional. DMG will be built and signed locally.",
            {"cancel", "configure", "main"},
            {"Cancel", "Configure " + shortTitle(StudioStep::sparkle) + " \u2192", "Ship Release"},
            rawValue(StudioStep::sparkle)},
        {"all ready without a website: still Ship Release", {reviewItem(1, StudioStep::xcodeScheme, S::ready)},
            QString(), "checkmark.seal.fill", "systemGreen", "All release steps configured and ready.",
            {"cancel", "ship"}, {"Cancel", "Ship Release"}, 0},
        {"no items counts as ready", {}, site, "checkmark.seal.fill", "systemGreen",
            "All release steps configured and ready.", {"cancel", "ship"}, {"Cancel", "Ship Release"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PreFlightFooter footer = PreFlightRules::releaseFooter(reviewOf(c.items), c.websitePath);
        EXPECT_EQ(footer.hintSymbol, c.hintSymbol);
        EXPECT_EQ(footer.hintColor, c.hintColor);
        EXPECT_EQ(footer.hintText, c.hintText);
        EXPECT_EQ(buttonKinds(footer.buttons), c.kinds);
        QStringList labels;
        // Stays 0 when the footer has neither Fix nor Configure, which matches the 0 that the
        // all-ready rows expect.
        int step = 0;
        int defaults = 0;
        for (const PreFlightButton &button : footer.buttons) {
            labels.append(button.label);
            // The step of the other kinds of button is left out, so the expectation does not
            // depend on what they hold.
            if (button.kind == "fix" || button.kind == "configure")
                step = button.step;
            if (button.isDefault) {
                ++defaults;
                // Return never presses Configure or Cancel.
                EXPECT_TRUE(button.kind == "fix" || button.kind == "main" || button.kind == "ship") << button.kind.toStdString();
            }
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(step, c.step);
        // Exactly one default button: with none, Return would do nothing, and with two it would be
        // unclear which one it presses.
        EXPECT_EQ(defaults, 1);
    }
    // The symbol is not a column of the table, so it is checked once here, on the ship button that
    // closes the footer of an empty review.
    const PreFlightFooter ready = PreFlightRules::releaseFooter(reviewOf({}), QString());
    EXPECT_EQ(ready.buttons.last().symbol, QStringLiteral("paperplane.fill"));
}

// Two rules run side by side. Title and subtitle depend on the checking flag first and on blockers
// after that, while the badge looks at blockers alone, so a sheet that is still checking can
// already show the red badge.
TEST(PreFlightReleaseSheet, HeaderFollowsCheckingThenBlockers)
{
    struct Case
    {
        const char *name;
        bool isChecking;
        QList<ReleasePreFlightItem> items;
        QString title;
        QString subtitle;
        QString badgeTint;
        QString badgeSymbol;
    };
    const QList<Case> cases {
        {"checking with a blocker: the badge already turns red", true,
            {reviewItem(1, StudioStep::codeSigning, S::blocker)}, "Checking Release",
            "Wait while Vellport checks your release settings.", "danger", "xmark.octagon.fill"},
        {"checking, nothing found", true, {}, "Checking Release", "Wait while Vellport checks your release settings.",
            "accent", "paperplane.fill"},
        {"one blocker: singular", false, {reviewItem(1, StudioStep::sparkle, S::blocker)}, "Cannot Ship Release Yet",
            "Vellport identified 1 blocking issue that will prevent this release from completing.", "danger",
            "xmark.octagon.fill"},
        {"three blockers: plural", false,
            {reviewItem(1, StudioStep::sparkle, S::blocker), reviewItem(2, StudioStep::codeSigning, S::blocker),
                reviewItem(3, StudioStep::xcodeScheme, S::blocker)},
            "Cannot Ship Release Yet",
            "Vellport identified 3 blocking issues that will prevent this release from completing.", "danger",
            "xmark.octagon.fill"},
        {"no items", false, {}, "Pre-Flight Release Check", "Review the release plan for Orbit v2.4.0 (Build 57).",
            "accent", "paperplane.fill"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The app's name shows up only in the subtitle of a review without blockers; the checking
        // and blocked subtitles expected above do not contain it.
        const PreFlightHeader header
            = PreFlightRules::releaseHeader(reviewOf(c.items), c.isChecking, QStringLiteral("Orbit"));
        EXPECT_EQ(header.title, c.title);
        EXPECT_EQ(header.subtitle, c.subtitle);
        EXPECT_EQ(header.badgeTint, c.badgeTint);
        EXPECT_EQ(header.badgeSymbol, c.badgeSymbol);
    }
}

// The first pill is present even for an empty review, as "0 of 0 Steps Ready", and its total
// includes skipped items. The other pills appear only when their count is above zero, in the order
// blockers, warnings, skipped. Blocker and warning take a plural form, "Skipped" does not.
TEST(PreFlightReleaseSheet, PillsCountTheWholeReview)
{
    struct Case
    {
        const char *name;
        QList<ReleasePreFlightItem> items;
        QStringList texts;
    };
    const QList<Case> cases {
        {"no items", {}, {"0 of 0 Steps Ready"}},
        {"two warnings and one skipped",
            {reviewItem(1, StudioStep::xcodeScheme, S::ready), reviewItem(2, StudioStep::sparkle, S::warning),
                reviewItem(3, StudioStep::releaseNotes, S::warning),
                reviewItem(4, StudioStep::githubRelease, S::skipped)},
            {"1 of 4 Steps Ready", "2 Warnings", "1 Skipped"}},
        {"one blocker and one warning",
            {reviewItem(1, StudioStep::codeSigning, S::blocker), reviewItem(2, StudioStep::sparkle, S::warning)},
            {"0 of 2 Steps Ready", "1 Blocker", "1 Warning"}},
        {"three blockers, two skipped",
            {reviewItem(1, StudioStep::codeSigning, S::blocker), reviewItem(2, StudioStep::sparkle, S::blocker),
                reviewItem(3, StudioStep::xcodeScheme, S::blocker),
                reviewItem(4, StudioStep::githubRelease, S::skipped),
                reviewItem(5, StudioStep::dmgPresentation, S::skipped)},
            {"0 of 5 Steps Ready", "3 Blockers", "2 Skipped"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pillTexts(PreFlightRules::releasePills(reviewOf(c.items))), c.texts);
    }
    // Picks the last row by index: three blockers and two skipped, so pill 1 counts the blockers
    // and pill 2 the skipped items. A row inserted before it would change what these two checks
    // look at.
    const auto pills = PreFlightRules::releasePills(reviewOf(cases[3].items));
    EXPECT_EQ(pills[1].weight, QStringLiteral("bold"));
    EXPECT_EQ(pills[2].weight, QStringLiteral("medium"));
}

TEST(PreFlightReleaseSheet, SigningItemsWaitWhileChecking)
{
    // The review order is 1, 2, 3, which differs from both expected lists, so an unsorted result
    // fails.
    const ReleasePreFlightCheck check = reviewOf({reviewItem(1, StudioStep::xcodeScheme, S::ready),
        reviewItem(2, StudioStep::codeSigning, S::blocker), reviewItem(3, StudioStep::sparkle, S::warning)});
    QList<qint64> checking;
    for (const auto &item : PreFlightRules::listedItems(check, true))
        checking.append(item.id);
    QList<qint64> reviewed;
    for (const auto &item : PreFlightRules::listedItems(check, false))
        reviewed.append(item.id);
    // The signing item, id 2, is held back while checking even though it is a blocker. Of the
    // rest, the warning comes before the ready item. Once the check is over, the blocker leads the
    // list.
    EXPECT_EQ(checking, (QList<qint64> {3, 1}));
    EXPECT_EQ(reviewed, (QList<qint64> {2, 3, 1}));
}

TEST(PreFlightReleaseSheet, WebsiteNoticeNeedsUnpublishedWorkAndCommitAndPush)
{
    // Each later status is a copy changed in one respect, so the order of these copies matters:
    // `changedFiles` starts from `clean` and has no excluded commits, which proves that changed
    // files alone bring up the notice.
    WebsiteRepositoryStatus twoCommits;
    twoCommits.publishingBranch = QStringLiteral("main");
    twoCommits.excludedCommitCount = 2;
    WebsiteRepositoryStatus clean = twoCommits;
    clean.excludedCommitCount = std::nullopt;
    WebsiteRepositoryStatus zeroCommits = twoCommits;
    // A count of zero and no count at all are different values of the optional, but both have to
    // hide the notice.
    zeroCommits.excludedCommitCount = 0;
    WebsiteRepositoryStatus changedFiles = clean;
    changedFiles.changedFileCount = 3;
    // Keeps its two unpublished commits, so the blocker is the only thing that can hide the notice
    // here.
    WebsiteRepositoryStatus blocked = twoCommits;
    blocked.blocker = QStringLiteral("The website folder is not a git repository.");
    struct Case
    {
        const char *name;
        bool isChecking;
        bool skipped;
        bool commitAndPush;
        std::optional<WebsiteRepositoryStatus> status;
        bool shown;
    };
    // The first row meets every condition. Each row that expects no notice departs from it in one
    // input, so a failing row names the condition that was lost.
    const QList<Case> cases {
        {"unpublished commits", false, false, true, twoCommits, true},
        {"changed files", false, false, true, changedFiles, true},
        {"nothing excluded", false, false, true, clean, false},
        {"zero excluded commits", false, false, true, zeroCommits, false},
        {"website blocker", false, false, true, blocked, false},
        {"publishing skipped", false, true, true, twoCommits, false},
        {"checking", true, false, true, twoCommits, false},
        {"no commit and push", false, false, false, twoCommits, false},
        {"no status", false, false, true, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PreFlightRules::websiteNoticeShown(c.isChecking, c.skipped, c.commitAndPush, c.status), c.shown);
    }
    // Only the opening sentence is fixed, with the branch filled in after "origin/"; the text that
    // follows may change without failing this test.
    EXPECT_TRUE(PreFlightRules::websiteNoticeText(QStringLiteral("gh-pages"))
                    .startsWith(QStringLiteral("This release will publish website content from origin/gh-pages. ")));
}

TEST(PreFlightSourceSummary, SentenceNamesTheChosenSource)
{
    // In order: branch, short commit, full commit, changed paths.
    const AppSourceStatus source {
        QStringLiteral("feature/login"), QStringLiteral("a1b2c3d"), QStringLiteral("a1b2c3d4e5f6"), {}};
    // A working copy takes both its branch and its short commit from the source that was read.
    EXPECT_EQ(PreFlightRules::sourceSentence(source, AppSourceSelection::workingCopy()),
        QStringLiteral("Builds the files currently on disk on feature/login at a1b2c3d."));
    // A committed selection brings its own branch and commit, and the source's `feature/login` is
    // not used. The commit is cut to seven characters: 0123456789abcdef becomes 0123456.
    EXPECT_EQ(PreFlightRules::sourceSentence(
                  source, AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("0123456789abcdef"))),
        QStringLiteral("Builds a clean snapshot of main at 0123456."));
    // A commit shorter than seven characters is shown whole, without padding.
    EXPECT_EQ(PreFlightRules::sourceSentence(
                  source, AppSourceSelection::committed(QStringLiteral("main"), QStringLiteral("0123"))),
        QStringLiteral("Builds a clean snapshot of main at 0123."));
    // Without a source there is no sentence; what the box says instead is tested next.
    EXPECT_EQ(PreFlightRules::sourceSentence(std::nullopt, AppSourceSelection::workingCopy()), QString());
}

// Without a source the box says there is no branch only once the review has read the source.
TEST(PreFlightSourceSummary, NoSourceIsNoBranchOnlyOnceTheSourceWasRead)
{
    const QString noBranch = QStringLiteral("No Git branch was detected. Xcode will build the current project files.");
    const QString checking = QStringLiteral("Checking the app\u2019s Git branch\u2026");
    // A source git gave no answer about, or one the review's time ran out before, promises no build.
    const QString notRead = QStringLiteral(
        "The app\u2019s Git branch could not be read in time. Nothing is built until a review reads it.");
    // The failure is a full sentence that is placed unchanged between the two fixed sentences of
    // `noAnswer`.
    const QString gitTimedOut = QStringLiteral("Git did not answer within 15 seconds.");
    const QString noAnswer = QStringLiteral("The app\u2019s Git branch could not be read. Git did not answer within 15 "
                                            "seconds. Nothing is built until a review reads it.");
    struct Case
    {
        bool read;
        bool checkingNow;
        QString failure;
        QString text;
    };
    // Read together, the rows give the order of precedence. A failure turns a finished read into
    // `noAnswer`, but a check still running hides the failure and says "Checking". With no
    // failure, a finished read says "No Git branch" even while other checks go on.
    const QList<Case> cases {{true, false, {}, noBranch}, {true, true, {}, noBranch}, {false, true, {}, checking},
        {false, false, {}, notRead}, {true, false, gitTimedOut, noAnswer}, {false, true, gitTimedOut, checking}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "read " << c.read << ", checking " << c.checkingNow << ", failure "
                                        << c.failure.toStdString());
        EXPECT_EQ(PreFlightRules::sourceAbsentText(c.read, c.checkingNow, {}, c.failure), c.text);
        // The null variant stands for no source. The map has to carry the same text as the direct
        // call above, since it is the form the sheet binds to.
        const QVariantMap summary = PreFlightRules::sourceSummary(QVariant(), {}, c.read, c.checkingNow, {}, c.failure);
        EXPECT_EQ(summary.value("absentText").toString(), c.text);
        // What says nothing is built reads as body text on the box's tint.
        const bool nothingBuilt = c.text == notRead || c.text == noAnswer;
        EXPECT_EQ(summary.value("absentColor").toString(),
            nothingBuilt ? QStringLiteral("primary") : QStringLiteral("secondary"));
    }
    // With a project path as third argument the colour is primary although the source was read and
    // nothing is running; the same flags without a path and without a failure gave secondary
    // above.
    EXPECT_EQ(PreFlightRules::sourceAbsentColor(true, false, QStringLiteral("/Projects/Orbit.xcodeproj")),
        QStringLiteral("primary"));
    // A source read says nothing of its absence.
    const QVariantMap read = PreFlightRules::sourceSummary(
        QVariantMap {{"branch", "main"}, {"commit", "abc1234"}, {"fullCommit", "abc1234ffff"}}, {}, true, true);
    // The checking flag is still true in this call, so this shows that having a source is enough
    // to silence the absent text.
    EXPECT_EQ(read.value("absentText").toString(), QString());
    EXPECT_EQ(
        read.value("sentence").toString(), QStringLiteral("Builds the files currently on disk on main at abc1234."));
}

TEST(PreFlightSourceSummary, ChangesShowAtMostOneHundredPaths)
{
    // Files are numbered from 1, so the last path shown also tells how many were kept and that
    // they are the first ones, in order.
    const auto paths = [](int count) {
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list.append(QStringLiteral("Sources/File%1.swift").arg(i));
        return list;
    };
    struct Case
    {
        int count;
        QString title;
        qsizetype shown;
        QString more;
    };
    // The limit is tested on both sides. 100 paths are all listed with nothing after them; 101
    // still list 100 and leave 101 - 100 = 1 for the closing line, and 250 leave 150. The title
    // counts all paths, not just those shown.
    const QList<Case> cases {
        {0, QString(), 0, QString()},
        {1, "Review 1 app changes", 1, QString()},
        {100, "Review 100 app changes", 100, QString()},
        {101, "Review 101 app changes", 100, "and 1 more\u2026"},
        {250, "Review 250 app changes", 100, "and 150 more\u2026"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        const PreFlightChangesList list = PreFlightRules::changesList(paths(c.count));
        EXPECT_EQ(list.title, c.title);
        EXPECT_EQ(list.shownPaths.size(), c.shown);
        EXPECT_EQ(list.moreText, c.more);
        // `last()` needs a list that is not empty, so the row without paths has to skip this
        // check.
        if (c.shown > 0) {
            EXPECT_EQ(list.shownPaths.last(), QStringLiteral("Sources/File%1.swift").arg(c.shown));
        }
    }
}

// The tint warns about uncommitted files on disk, so it depends on the changed paths alone: accent
// with no source or a clean one, orange as soon as one path has changed.
TEST(PreFlightSourceSummary, TintFollowsTheWorkingCopyNotTheSelection)
{
    const AppSourceStatus clean {QStringLiteral("main"), QStringLiteral("abc1234"), QStringLiteral("abc1234ffff"), {}};
    AppSourceStatus changed = clean;
    changed.changedPaths = {QStringLiteral("README.md")};
    EXPECT_EQ(PreFlightRules::sourceTint(std::nullopt), QStringLiteral("accent"));
    EXPECT_EQ(PreFlightRules::sourceTint(clean), QStringLiteral("accent"));
    EXPECT_EQ(PreFlightRules::sourceTint(changed), QStringLiteral("systemOrange"));

    // The QML form: a committed selection over a changed working copy keeps the orange tint.
    const QVariantMap summary
        = PreFlightRules::sourceSummary(QVariantMap {{"branch", "main"}, {"commit", "abc1234"},
                                            {"fullCommit", "abc1234ffff"}, {"changedPaths", QStringList {"README.md"}}},
            QVariantMap {{"kind", "committed"}, {"branch", "release"}, {"commit", "fedcba9876543210"}});
    EXPECT_EQ(summary.value("tint").toString(), QStringLiteral("systemOrange"));
    // The sentence follows the selection, with its branch and fedcba9876543210 cut to fedcba9,
    // while the tint above and the title below still describe the working copy on `main`.
    EXPECT_EQ(summary.value("sentence").toString(), QStringLiteral("Builds a clean snapshot of release at fedcba9."));
    EXPECT_EQ(summary.value("changesTitle").toString(), QStringLiteral("Review 1 app changes"));
}

// An app without a name (a hand-edited profile file, an unreadable project named only by its extension) has the
// same sentence as any other, with no double space before the version.
TEST(PreFlightHeaders, SubtitlesOfANamelessAppAreTheOneSentenceWithoutTheGap)
{
    struct Case
    {
        const char *name;
        QString appName;
        QString releaseSubtitle;
        QString localTestSubtitle;
    };
    // The placeholder row guards the way the values are filled in. Chained `arg` calls would
    // insert "Orbit %1" first and then put the version into the name's own %1, giving "Orbit 2.4.0
    // v...". The double-space row rules out closing the nameless gap by squeezing spaces across
    // the whole sentence.
    const QList<Case> cases {
        {"named", "Orbit", "Review the release plan for Orbit v2.4.0 (Build 57).",
            "Review local build configuration for Orbit v2.4.0 (Build 57)."},
        {"empty", "", "Review the release plan for v2.4.0 (Build 57).",
            "Review local build configuration for v2.4.0 (Build 57)."},
        {"blank", "  ", "Review the release plan for v2.4.0 (Build 57).",
            "Review local build configuration for v2.4.0 (Build 57)."},
        {"a name with a placeholder stays as it is", "Orbit %1",
            "Review the release plan for Orbit %1 v2.4.0 (Build 57).",
            "Review local build configuration for Orbit %1 v2.4.0 (Build 57)."},
        {"a name with a double space stays as it is", "Orbit  Pro",
            "Review the release plan for Orbit  Pro v2.4.0 (Build 57).",
            "Review local build configuration for Orbit  Pro v2.4.0 (Build 57)."},
    };
    // One ready item and no blockers, so both headers reach the subtitle that names the app; a
    // blocker would replace it with the count of issues.
    const ReleasePreFlightCheck check = reviewOf({reviewItem(1, StudioStep::xcodeScheme, S::ready)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each row and before the two calls, so `keys` holds only what these
        // headers looked up.
        KeysLookedUp lookedUp;
        EXPECT_EQ(PreFlightRules::releaseHeader(check, false, c.appName).subtitle, c.releaseSubtitle);
        EXPECT_EQ(PreFlightRules::localTestHeader(check, c.appName).subtitle, c.localTestSubtitle);
        // One text each, named or not: a translation of it covers the nameless app too.
        EXPECT_TRUE(lookedUp.keys.contains(QStringLiteral("Review the release plan for %1 v%2 (Build %3).")));
        EXPECT_TRUE(lookedUp.keys.contains(QStringLiteral("Review local build configuration for %1 v%2 (Build %3).")));
        // A separate text for the nameless case would start numbering at the version and so
        // contain " for v%1". Finding no such key shows that the shared sentence is the one being
        // adapted.
        EXPECT_TRUE(lookedUp.keys.filter(QStringLiteral(" for v%1")).isEmpty())
            << lookedUp.keys.join(u'|').toStdString();
    }
}

// Runs one review through the header, the counts and the primary button. Blockers change all
// three; warnings only add a count, here called notices, and leave the build button in place.
TEST(LocalTestCheckSheet, HeaderCountsAndPrimaryFollowTheReview)
{
    struct Case
    {
        const char *name;
        QList<ReleasePreFlightItem> items;
        QString title;
        QString subtitle;
        QString badgeSymbol;
        QStringList counts;
        QString primaryKind;
        QString primaryLabel;
        // 0 for the build button, which leads to no step; otherwise the step that Fix opens.
        int primaryStep;
    };
    // The ready count is listed even at zero, the others only when there is something to count. In
    // the last row four items give "1 Ready" and "2 Notices", and the skipped one appears in
    // neither.
    const QList<Case> cases {
        {"no items", {}, "Local Test DMG Check", "Review local build configuration for Orbit v2.4.0 (Build 57).",
            "shippingbox.fill", {"0 Ready"}, "buildTestDMG", "Build Test DMG", 0},
        {"one blocker: singular", {reviewItem(1, StudioStep::dmgPresentation, S::blocker)}, "Cannot Build Test DMG Yet",
            "Vellport identified 1 blocking issue that will prevent local compilation.", "xmark.octagon.fill",
            {"0 Ready", "1 Blocker"}, "fix", "Fix " + shortTitle(StudioStep::dmgPresentation) + " \u2192",
            rawValue(StudioStep::dmgPresentation)},
        {"blockers at steps 5 then 2: Fix opens step 5",
            {reviewItem(1, StudioStep::sparkle, S::blocker), reviewItem(2, StudioStep::codeSigning, S::blocker)},
            "Cannot Build Test DMG Yet", "Vellport identified 2 blocking issues that will prevent local compilation.",
            "xmark.octagon.fill", {"0 Ready", "2 Blockers"}, "fix",
            "Fix " + shortTitle(StudioStep::sparkle) + " \u2192", rawValue(StudioStep::sparkle)},
        {"one warning: singular notice", {reviewItem(1, StudioStep::sparkle, S::warning)}, "Local Test DMG Check",
            "Review local build configuration for Orbit v2.4.0 (Build 57).", "shippingbox.fill",
            {"0 Ready", "1 Notice"}, "buildTestDMG", "Build Test DMG", 0},
        {"warnings and skipped: skipped items are not counted",
            {reviewItem(1, StudioStep::sparkle, S::warning), reviewItem(2, StudioStep::releaseNotes, S::warning),
                reviewItem(3, StudioStep::githubRelease, S::skipped), reviewItem(4, StudioStep::xcodeScheme, S::ready)},
            "Local Test DMG Check", "Review local build configuration for Orbit v2.4.0 (Build 57).", "shippingbox.fill",
            {"1 Ready", "2 Notices"}, "buildTestDMG", "Build Test DMG", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReleasePreFlightCheck check = reviewOf(c.items);
        const PreFlightHeader header = PreFlightRules::localTestHeader(check, QStringLiteral("Orbit"));
        EXPECT_EQ(header.title, c.title);
        EXPECT_EQ(header.subtitle, c.subtitle);
        EXPECT_EQ(header.badgeSymbol, c.badgeSymbol);
        EXPECT_EQ(pillTexts(PreFlightRules::localTestCounts(check)), c.counts);
        const PreFlightButton primary = PreFlightRules::localTestPrimary(check);
        EXPECT_EQ(primary.kind, c.primaryKind);
        EXPECT_EQ(primary.label, c.primaryLabel);
        EXPECT_EQ(primary.step, c.primaryStep);
        // Whether it builds or fixes, the primary button answers Return.
        EXPECT_TRUE(primary.isDefault);
    }
}

TEST(LocalTestCheckSheet, CardsFollowTheSortedOrder)
{
    // The two blockers are given with step 5 ahead of step 2, so that the order of the cards and
    // the target of Fix come apart in the checks below.
    const QVariantMap sheet = PreFlightRules::localTestSheet(
        QVariant::fromValue(reviewOf({reviewItem(1, StudioStep::sparkle, S::blocker),
            reviewItem(2, StudioStep::codeSigning, S::blocker), reviewItem(3, StudioStep::githubRelease, S::skipped)})),
        QStringLiteral("Orbit"));
    QList<qint64> ids;
    for (const QVariant &item : sheet.value("items").toList())
        ids.append(item.value<ReleasePreFlightItem>().id);
    // Blockers come before the skipped item, and among the blockers the lower step leads: signing
    // (id 2), then updates (id 1).
    EXPECT_EQ(ids, (QList<qint64> {2, 1, 3}));
    // Fix ignores that sorting and takes the first blocker as the review lists it, so it opens
    // updates although signing's card is on top.
    EXPECT_EQ(sheet.value("primary").toMap().value("step").toInt(), rawValue(StudioStep::sparkle));
    // No review yet reads as an empty one.
    EXPECT_EQ(PreFlightRules::localTestSheet(QVariant(), QStringLiteral("Orbit")).value("title").toString(),
        QStringLiteral("Local Test DMG Check"));
}
