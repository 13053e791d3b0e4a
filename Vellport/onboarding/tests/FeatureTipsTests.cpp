// The tip centre on a clock the test moves: the launch set-up, two displays per tip, one new tip a day, the
// editor-visit rule, invalidation; and a control's tip as the views use it.

#include "DiscoveryTip.h"
#include "FeatureTipCenter.h"
#include "QtPrinters.h"
#include "foundation/ManualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr double kDay = 86400;

struct TipsFixture
{
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(700000000);
    FeatureTipCenter center {defaults, clock};

    TipsFixture() { center.configure(QString()); }
};

const QString kGuided = FeatureTip::guidedSteps;
const QString kImport = FeatureTip::importReleaseNotes;
const QString kLocal = FeatureTip::includeLocalChanges;

} // namespace

TEST(FeatureTips, DesignPreviewsSkipTheSetUp)
{
    struct Case
    {
        const char *variable;
        bool configured;
    };
    for (const Case &c : {Case {"1", false}, Case {"", true}, Case {"0", true}, Case {"true", true}, Case {" 1", true}}) {
        FeatureTipCenter center(std::make_shared<InMemoryUserDefaults>());
        EXPECT_EQ(center.configure(QString::fromLatin1(c.variable)), c.configured) << c.variable;
        EXPECT_EQ(center.isConfigured(), c.configured) << c.variable;
    }
    // Without the set-up nothing is recorded and nothing shows.
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    FeatureTipCenter off(defaults);
    off.donate(FeatureTip::releaseNotesEditorVisits);
    off.invalidate(kLocal);
    EXPECT_FALSE(off.beginDisplay(kLocal));
    EXPECT_TRUE(defaults->keys().isEmpty());
}

TEST(FeatureTips, EachTipShowsTwiceAtMostAndAnotherWaitsADay)
{
    TipsFixture fixture;
    EXPECT_TRUE(fixture.center.beginDisplay(kLocal));
    // The same tip may show again; another tip waits a day.
    EXPECT_FALSE(fixture.center.beginDisplay(kGuided));
    fixture.clock->advance(kDay - 1);
    EXPECT_FALSE(fixture.center.beginDisplay(kGuided));
    EXPECT_TRUE(fixture.center.beginDisplay(kLocal));
    EXPECT_EQ(fixture.center.displayCount(kLocal), 2);
    EXPECT_FALSE(fixture.center.beginDisplay(kLocal));

    fixture.clock->advance(kDay);
    EXPECT_FALSE(fixture.center.canBeginDisplay(kLocal));
    EXPECT_TRUE(fixture.center.beginDisplay(kGuided));
    EXPECT_EQ(fixture.center.displayCount(kGuided), 1);

    // What was shown survives a restart: a new centre over the same defaults.
    FeatureTipCenter restarted(fixture.defaults, fixture.clock);
    restarted.configure(QString());
    EXPECT_EQ(restarted.displayCount(kLocal), 2);
    EXPECT_FALSE(restarted.beginDisplay(kLocal));
}

TEST(FeatureTips, TheImportTipWaitsForTwoEditorVisits)
{
    TipsFixture fixture;
    EXPECT_FALSE(fixture.center.rulesMet(kImport));
    fixture.center.donate(FeatureTip::releaseNotesEditorVisits);
    EXPECT_FALSE(fixture.center.beginDisplay(kImport));
    fixture.center.donate(FeatureTip::releaseNotesEditorVisits);
    EXPECT_EQ(fixture.center.donationCount(FeatureTip::releaseNotesEditorVisits), 2);
    EXPECT_TRUE(fixture.center.beginDisplay(kImport));
}

TEST(FeatureTips, AnInvalidatedTipNeverShowsAgain)
{
    TipsFixture fixture;
    QSignalSpy changed(&fixture.center, &FeatureTipCenter::changed);
    fixture.center.invalidate(kLocal);
    EXPECT_TRUE(fixture.center.isInvalidated(kLocal));
    EXPECT_EQ(changed.count(), 1);
    fixture.clock->advance(10 * kDay);
    EXPECT_FALSE(fixture.center.beginDisplay(kLocal));
    fixture.center.invalidate(kLocal);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(fixture.center.beginDisplay(kGuided));
    EXPECT_EQ(FeatureTipCenter::contentOf(kLocal).value(QStringLiteral("title")).toString(),
        QStringLiteral("Choose what goes into this build"));
    EXPECT_TRUE(FeatureTipCenter::contentOf(QStringLiteral("NoSuchTip")).isEmpty());
}

TEST(DiscoveryTip, ShowsWhileWantedAndAllowedUntilRetired)
{
    TipsFixture fixture;
    DiscoveryTip tip;
    tip.setTip(kLocal);
    tip.setCenter(&fixture.center);
    EXPECT_FALSE(tip.shown());
    tip.setEligible(true);
    EXPECT_TRUE(tip.shown());
    EXPECT_EQ(tip.title(), QStringLiteral("Choose what goes into this build"));
    EXPECT_EQ(tip.symbol(), QStringLiteral("point.3.connected.trianglepath.dotted"));
    EXPECT_EQ(fixture.center.displayCount(kLocal), 1);

    // Suppressed, it goes; wanted again, it is a second display; then the limit is reached.
    tip.setSuppressed(true);
    EXPECT_FALSE(tip.shown());
    tip.setSuppressed(false);
    EXPECT_TRUE(tip.shown());
    EXPECT_EQ(fixture.center.displayCount(kLocal), 2);
    tip.setEligible(false);
    tip.setEligible(true);
    EXPECT_FALSE(tip.shown());

    // A tip on show disappears when the user does what it suggests.
    DiscoveryTip guided;
    guided.setTip(kGuided);
    guided.setCenter(&fixture.center);
    fixture.clock->advance(kDay);
    guided.setEligible(true);
    ASSERT_TRUE(guided.shown());
    fixture.center.invalidate(kGuided);
    EXPECT_FALSE(guided.shown());
}

// The same tip below two controls at once (the Build step's switch and the inspector's): it shows in the first,
// counted once; the second takes it over, as a new display, when the first stops showing it or goes away.
TEST(DiscoveryTip, ShowsInOnePlaceAtATime)
{
    TipsFixture fixture;
    auto first = std::make_unique<DiscoveryTip>();
    DiscoveryTip second;
    for (DiscoveryTip *tip : {first.get(), &second}) {
        tip->setTip(kLocal);
        tip->setCenter(&fixture.center);
        tip->setEligible(true);
    }
    EXPECT_TRUE(first->shown());
    EXPECT_FALSE(second.shown());
    EXPECT_EQ(fixture.center.displayCount(kLocal), 1);

    first->setEligible(false);
    EXPECT_FALSE(first->shown());
    EXPECT_TRUE(second.shown());
    EXPECT_EQ(fixture.center.displayCount(kLocal), 2);

    // At its limit now: the first, wanted again, waits and stays hidden; the second going away leaves no tip.
    first->setEligible(true);
    EXPECT_FALSE(first->shown());
    second.setEligible(false);
    EXPECT_FALSE(first->shown());

    // A view that goes while showing lets the other take over.
    DiscoveryTip guidedA;
    auto guidedB = std::make_unique<DiscoveryTip>();
    fixture.clock->advance(kDay);
    guidedB->setTip(kGuided);
    guidedB->setCenter(&fixture.center);
    guidedB->setEligible(true);
    guidedA.setTip(kGuided);
    guidedA.setCenter(&fixture.center);
    guidedA.setEligible(true);
    ASSERT_TRUE(guidedB->shown());
    EXPECT_FALSE(guidedA.shown());
    guidedB.reset();
    EXPECT_TRUE(guidedA.shown());
    EXPECT_EQ(fixture.center.displayCount(kGuided), 2);
}
