#include "CanvasTestSupport.h"
#include "StudioHistoryModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Three releases, newest first, as the store keeps them.
ProjectProfile appWithReleases()
{
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    profile.setReleases({
        withPublication(makeRelease(QStringLiteral("Notes"), QStringLiteral("1.2"), QStringLiteral("12"), 720000000),
            WebsitePublicationState::needsAttention),
        makeRelease(QStringLiteral("Notes"), QStringLiteral("1.1"), QStringLiteral("11"), 710000000),
        withPublication(makeRelease(QStringLiteral("Notes"), QStringLiteral("1.0"), QStringLiteral("10"), 700000000),
            WebsitePublicationState::live),
    });
    return profile;
}

struct HistoryFixture : ::testing::Test
{
    ProjectProfile profile = appWithReleases();
    GatedProbe probe;
    ProfileStore store {QList<ProjectProfile> {profile}, probe.environment()};
    StudioHistoryModel history;
    QSignalSpy scrolls {&history, &StudioHistoryModel::scrollToVersion};

    void open(const std::optional<QString> &version = std::nullopt)
    {
        history.setLocale(QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
        history.start(&store, profile, version);
        history.appear();
    }
    QString selected() const { return history.selectedRelease().value(QStringLiteral("version")).toString(); }
};

TEST_F(HistoryFixture, OpensOnTheNewestReleaseWithoutScrolling)
{
    open();
    EXPECT_EQ(selected(), QStringLiteral("1.2"));
    const QVariantList rows = history.releaseValues();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows.at(0).toMap().value(QStringLiteral("isSelected")).toBool());
    EXPECT_FALSE(rows.at(1).toMap().value(QStringLiteral("isSelected")).toBool());
    EXPECT_EQ(scrolls.count(), 0);
}

TEST_F(HistoryFixture, OpensOnAGivenOlderReleaseAndTheArrowsMoveAndScroll)
{
    open(QStringLiteral("1.0"));
    EXPECT_EQ(selected(), QStringLiteral("1.0"));
    EXPECT_EQ(scrolls.count(), 0);

    history.moveDown();
    EXPECT_EQ(selected(), QStringLiteral("1.0"));
    EXPECT_EQ(scrolls.count(), 0);

    history.moveUp();
    EXPECT_EQ(selected(), QStringLiteral("1.1"));
    ASSERT_EQ(scrolls.count(), 1);
    EXPECT_EQ(scrolls.takeFirst().at(0).toString(), QStringLiteral("1.1"));

    history.moveUp();
    history.moveUp();
    EXPECT_EQ(selected(), QStringLiteral("1.2"));
}

TEST_F(HistoryFixture, AVersionNoReleaseHasShowsThePlaceholderAndTheArrowsDoNothing)
{
    open(QStringLiteral("9.9"));
    EXPECT_FALSE(history.hasSelectedRelease());
    for (const QVariant &row : history.releaseValues())
        EXPECT_FALSE(row.toMap().value(QStringLiteral("isSelected")).toBool());
    history.moveUp();
    history.moveDown();
    EXPECT_EQ(history.selectedVersion(), QStringLiteral("9.9"));

    history.select(QStringLiteral("1.1"));
    EXPECT_EQ(selected(), QStringLiteral("1.1"));
}

TEST_F(HistoryFixture, TwoReleasesOfOneVersionAreBothSelectedAndTheKeyboardStaysOnTheFirst)
{
    profile.setReleases({makeRelease(QStringLiteral("Notes"), QStringLiteral("2.0"), QStringLiteral("21")),
        makeRelease(QStringLiteral("Notes"), QStringLiteral("2.0"), QStringLiteral("20")),
        makeRelease(QStringLiteral("Notes"), QStringLiteral("1.9"), QStringLiteral("19"))});
    store.setProfiles({profile});
    open();
    const QVariantList rows = history.releaseValues();
    EXPECT_TRUE(rows.at(0).toMap().value(QStringLiteral("isSelected")).toBool());
    EXPECT_TRUE(rows.at(1).toMap().value(QStringLiteral("isSelected")).toBool());
    EXPECT_EQ(history.selectedRelease().value(QStringLiteral("buildNumber")), QStringLiteral("21"));
    history.moveDown();
    EXPECT_EQ(selected(), QStringLiteral("2.0"));
    EXPECT_EQ(history.selectedRelease().value(QStringLiteral("buildNumber")), QStringLiteral("21"));
}

TEST_F(HistoryFixture, PublicationStatesOfTheRows)
{
    open();
    const QVariantList rows = history.releaseValues();
    const QVariantMap attention = rows.at(0).toMap();
    EXPECT_EQ(attention.value(QStringLiteral("publicationText")), QStringLiteral("Website needs attention"));
    EXPECT_EQ(attention.value(QStringLiteral("publicationColor")), QStringLiteral("systemOrange"));
    EXPECT_EQ(attention.value(QStringLiteral("publicationSymbol")), QStringLiteral("globe"));
    EXPECT_TRUE(attention.value(QStringLiteral("offersCheck")).toBool());

    EXPECT_FALSE(rows.at(1).toMap().value(QStringLiteral("hasPublication")).toBool());
    EXPECT_FALSE(rows.at(1).toMap().contains(QStringLiteral("publicationText")));

    const QVariantMap live = rows.at(2).toMap();
    EXPECT_EQ(live.value(QStringLiteral("publicationText")), QStringLiteral("Website live"));
    EXPECT_EQ(live.value(QStringLiteral("publicationColor")), QStringLiteral("systemGreen"));
    EXPECT_EQ(live.value(QStringLiteral("publicationSymbol")), QStringLiteral("checkmark.circle.fill"));
    EXPECT_FALSE(live.value(QStringLiteral("offersCheck")).toBool());

    const PublicationStatus pending = StudioHistoryRules::publicationStatus(WebsitePublicationState::pending);
    EXPECT_EQ(pending.text, QStringLiteral("Website publishing"));
    EXPECT_EQ(pending.colorRole, QStringLiteral("accent"));
    EXPECT_TRUE(pending.offersCheck);
}

TEST_F(HistoryFixture, TheListFollowsTheStoreAndFallsBackToTheSheetsCopy)
{
    open();
    QSignalSpy changes(&history, &StudioHistoryModel::releasesChanged);
    ProjectProfile updated = profile;
    QList<ReleaseManifest> releases = updated.releases();
    releases[0] = withPublication(releases[0], WebsitePublicationState::live);
    updated.setReleases(releases);
    store.setProfiles({updated});
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(history.selectedRelease().value(QStringLiteral("publicationText")), QStringLiteral("Website live"));

    store.setProfiles({});
    EXPECT_EQ(history.releaseValues().size(), 3);
    EXPECT_EQ(
        history.selectedRelease().value(QStringLiteral("publicationText")), QStringLiteral("Website needs attention"));
    EXPECT_EQ(history.appName(), QStringLiteral("Notes"));
}

TEST_F(HistoryFixture, AnAppWithoutReleasesHasNothingToSelect)
{
    profile.setReleases({});
    store.setProfiles({profile});
    open();
    EXPECT_FALSE(history.hasReleases());
    EXPECT_FALSE(history.selectedVersion());
    EXPECT_FALSE(history.hasSelectedRelease());
}

TEST_F(HistoryFixture, DatesAndComposedTexts)
{
    open();
    const QVariantMap release = history.selectedRelease();
    EXPECT_EQ(release.value(QStringLiteral("title")), QStringLiteral("v1.2"));
    EXPECT_EQ(release.value(QStringLiteral("buildText")), QStringLiteral("Build 12"));
    // 720000000 seconds after 2001-01-01 is 2023-10-26 08:00 UTC.
    EXPECT_EQ(release.value(QStringLiteral("rowDate")), QStringLiteral("Oct 26, 2023, 8:00 AM"));
    EXPECT_EQ(release.value(QStringLiteral("detailDate")), QStringLiteral("October 26, 2023, 8:00 AM"));
}

TEST_F(HistoryFixture, CheckNowAsksTheStoreForTheSelectedRelease)
{
    open();
    const QString id = profile.releases().first().id();
    history.checkNow();
    EXPECT_TRUE(store.isCheckingPublication(id));
    EXPECT_TRUE(history.selectedRelease().value(QStringLiteral("isChecking")).toBool());

    // The store records the answer; the row and the strip follow without reopening the sheet.
    probe.gate->advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.checkedIDs, QStringList {id});
    EXPECT_FALSE(history.selectedRelease().value(QStringLiteral("isChecking")).toBool());
    EXPECT_EQ(history.selectedRelease().value(QStringLiteral("publicationText")), QStringLiteral("Website live"));
}

} // namespace
