/*
 * Tests an app's release history at two levels: the model by itself, and the real sheet in a
 * window driven by clicks and arrow keys. A test puts a profile in a store whose publication
 * checks go through a probe, then opens the history on it. Later changes reach the history through
 * setProfiles on the store, so an edited profile has to be passed there again. Once a release is
 * chosen, the selection follows its identifier, not its row or version. The probe holds its answer
 * back until its gate is advanced, which lets a test see a check in progress.
 */
#include "CanvasTestSupport.h"
#include "StudioHistoryModel.h"
#include "WindowScreenshot.h"
#include "foundation/VellportError.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three releases, newest first, as the store keeps them.
ProjectProfile appWithReleases()
{
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    // The rows cover three cases: row 0 can be checked again, row 1 has no publication record, and
    // row 2 is live.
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
    // The order of the members matters: the store is built from a copy of profile, and the spy
    // needs history. A later edit of profile is unknown to the store until setProfiles is called.
    ProjectProfile profile = appWithReleases();
    GatedProbe probe;
    ProfileStore store {QList<ProjectProfile> {profile}, probe.environment()};
    StudioHistoryModel history;
    // Connected before open() runs, so a scroll asked for while opening would be counted too.
    QSignalSpy scrolls {&history, &StudioHistoryModel::scrollToRow};

    // Without a version the newest release is selected. A given version is looked up among the
    // releases, and is kept even if none has it.
    void open(const std::optional<QString> &version = std::nullopt)
    {
        // A fixed locale and time zone make the date texts independent of the machine's settings.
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

    // 1.0 is the last row, so moving down changes nothing and must not ask for a scroll either.
    history.moveDown();
    EXPECT_EQ(selected(), QStringLiteral("1.0"));
    EXPECT_EQ(scrolls.count(), 0);

    history.moveUp();
    EXPECT_EQ(selected(), QStringLiteral("1.1"));
    ASSERT_EQ(scrolls.count(), 1);
    // The signal carries the row to scroll to, which is 1 for version 1.1.
    EXPECT_EQ(scrolls.takeFirst().at(0).toInt(), 1);

    // The first step reaches row 0 and the second has nowhere to go: the selection stops at the
    // top instead of wrapping round to 1.0.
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
    // With no selected row there is nothing to move from, so the version asked for stays as it
    // was. select() below still leads out of this state.
    history.moveUp();
    history.moveDown();
    EXPECT_EQ(history.selectedVersion(), QStringLiteral("9.9"));

    history.select(QStringLiteral("1.1"));
    EXPECT_EQ(selected(), QStringLiteral("1.1"));
}

// A version may be released twice (the review only warns): each release is a row of its own, selected, shown and
// checked on its own; a version named from outside opens on the first of them.
TEST_F(HistoryFixture, TwoReleasesOfOneVersionAreSelectedOneByOne)
{
    profile.setReleases({withPublication(makeRelease(QStringLiteral("Notes"), QStringLiteral("2.0"),
                                             QStringLiteral("21"), 720000000),
                             WebsitePublicationState::needsAttention),
        withPublication(makeRelease(QStringLiteral("Notes"), QStringLiteral("2.0"), QStringLiteral("20"), 710000000),
            WebsitePublicationState::needsAttention),
        makeRelease(QStringLiteral("Notes"), QStringLiteral("1.9"), QStringLiteral("19"))});
    // The store was built with the fixture's first releases, so it gets the new ones before open()
    // hands the same profile to the model.
    store.setProfiles({profile});
    const QString older = profile.releases().at(1).id();
    // Collects the selected rows instead of stopping at the first, so marking both releases of 2.0
    // would show up as {0, 1}.
    const auto selectedRows = [this] {
        QList<int> rows;
        const QVariantList values = history.releaseValues();
        for (int row = 0; row < values.size(); ++row) {
            if (values.at(row).toMap().value(QStringLiteral("isSelected")).toBool())
                rows.append(row);
        }
        return rows;
    };
    const auto build = [this] { return history.selectedRelease().value(QStringLiteral("buildNumber")).toString(); };

    open(QStringLiteral("2.0"));
    EXPECT_EQ(selectedRows(), QList<int> {0});
    EXPECT_EQ(build(), QStringLiteral("21"));

    // Both rows carry 2.0, so a selection kept by version would still point at row 0. Kept by
    // identifier, it lands on build 20.
    history.moveDown();
    EXPECT_EQ(selectedRows(), QList<int> {1});
    EXPECT_EQ(build(), QStringLiteral("20"));
    EXPECT_EQ(history.selectedReleaseID(), older);
    EXPECT_EQ(scrolls.takeLast().at(0).toInt(), 1);
    // The probe's gate holds the answer back, so the check is still under way when the store is
    // asked. The newer 2.0 must not be marked along with it.
    history.checkNow();
    EXPECT_TRUE(store.isCheckingPublication(older));
    EXPECT_FALSE(store.isCheckingPublication(profile.releases().at(0).id()));

    history.moveDown();
    EXPECT_EQ(build(), QStringLiteral("19"));
    // Coming up from 1.9 leads to the nearer 2.0, build 20, and not to the first release of that
    // version.
    history.moveUp();
    EXPECT_EQ(build(), QStringLiteral("20"));

    // The chosen release stays chosen when the store records another release of its version above it.
    QList<ReleaseManifest> releases = profile.releases();
    // The rows become builds 22, 21, 20 and 19, so the selected build 20 moves from row 1 to row
    // 2.
    releases.prepend(makeRelease(QStringLiteral("Notes"), QStringLiteral("2.0"), QStringLiteral("22"), 730000000));
    profile.setReleases(releases);
    store.setProfiles({profile});
    EXPECT_EQ(selectedRows(), QList<int> {2});
    EXPECT_EQ(build(), QStringLiteral("20"));

    // A version named from outside is the first release of it; an identifier no release has changes nothing.
    history.select(QStringLiteral("2.0"));
    EXPECT_EQ(build(), QStringLiteral("22"));
    // The identifier saved at the start still names build 20, although its row has moved since.
    history.selectRelease(older);
    EXPECT_EQ(build(), QStringLiteral("20"));
    history.selectRelease(QStringLiteral("2.0-99-1.0"));
    EXPECT_EQ(build(), QStringLiteral("20"));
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

    // A release without a publication record leaves the text's key out of the map instead of
    // giving an empty text.
    EXPECT_FALSE(rows.at(1).toMap().value(QStringLiteral("hasPublication")).toBool());
    EXPECT_FALSE(rows.at(1).toMap().contains(QStringLiteral("publicationText")));

    const QVariantMap live = rows.at(2).toMap();
    EXPECT_EQ(live.value(QStringLiteral("publicationText")), QStringLiteral("Website live"));
    EXPECT_EQ(live.value(QStringLiteral("publicationColor")), QStringLiteral("systemGreen"));
    EXPECT_EQ(live.value(QStringLiteral("publicationSymbol")), QStringLiteral("checkmark.circle.fill"));
    EXPECT_FALSE(live.value(QStringLiteral("offersCheck")).toBool());

    // No row of the fixture is pending, so the rules are asked for this state directly.
    const PublicationStatus pending = StudioHistoryRules::publicationStatus(WebsitePublicationState::pending);
    EXPECT_EQ(pending.text, QStringLiteral("Website publishing"));
    EXPECT_EQ(pending.colorRole, QStringLiteral("accent"));
    EXPECT_TRUE(pending.offersCheck);
}

TEST_F(HistoryFixture, TheListFollowsTheStoreAndFallsBackToTheSheetsCopy)
{
    open();
    QSignalSpy changes(&history, &StudioHistoryModel::releasesChanged);
    // A copy is changed, so the fixture's profile keeps the older record that the fallback below
    // has to show.
    ProjectProfile updated = profile;
    QList<ReleaseManifest> releases = updated.releases();
    releases[0] = withPublication(releases[0], WebsitePublicationState::live);
    updated.setReleases(releases);
    store.setProfiles({updated});
    // What matters is that the change is announced, not how many times.
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(history.selectedRelease().value(QStringLiteral("publicationText")), QStringLiteral("Website live"));

    // With the app gone from the store, the model goes back to the profile given to start(), so
    // the newest release needs attention again instead of being live.
    store.setProfiles({});
    EXPECT_EQ(history.releaseValues().size(), 3);
    EXPECT_EQ(
        history.selectedRelease().value(QStringLiteral("publicationText")), QStringLiteral("Website needs attention"));
    EXPECT_EQ(history.appName(), QStringLiteral("Notes"));
}

TEST_F(HistoryFixture, AnAppWithoutReleasesHasNothingToSelect)
{
    // Emptied in the store as well as in the profile, since the model can take its releases from
    // either.
    profile.setReleases({});
    store.setProfiles({profile});
    open();
    EXPECT_FALSE(history.hasReleases());
    // The version is an optional that holds nothing here, unlike an unknown version such as 9.9,
    // which is kept.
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
    // The row shortens the month and the detail text spells it out; both are in the UTC that
    // open() sets.
    EXPECT_EQ(release.value(QStringLiteral("detailDate")), QStringLiteral("October 26, 2023, 8:00 AM"));
}

TEST_F(HistoryFixture, CheckNowAsksTheStoreForTheSelectedRelease)
{
    open();
    const QString id = profile.releases().first().id();
    history.checkNow();
    EXPECT_TRUE(store.isCheckingPublication(id));
    // The row's values follow the store while the check is still waiting at the probe's gate.
    EXPECT_TRUE(history.selectedRelease().value(QStringLiteral("isChecking")).toBool());

    // The store records the answer; the row and the strip follow without reopening the sheet.
    probe.gate->advance(1);
    // Pending events are run so that the released check can finish and the store can record its
    // answer before the expectations below.
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.checkedIDs, QStringList {id});
    EXPECT_FALSE(history.selectedRelease().value(QStringLiteral("isChecking")).toBool());
    EXPECT_EQ(history.selectedRelease().value(QStringLiteral("publicationText")), QStringLiteral("Website live"));
}

// What the website's publishing branch says of every record asked about: nothing, it can't be read.
QCoro::Task<QList<PushSettlement>> branchThatCantBeRead(
    ProjectProfile, QList<ReleaseManifest> records, CancellationToken)
{
    // One default-made settlement for each record, so the answer is as long as the question. The
    // coroutine never suspends, so no event loop has to run for it.
    co_return QList<PushSettlement>(records.size());
}

// A release a quit cut short is not confirmed, never publishing: the strip says why, and "Check now" asks the
// website's publishing branch, not the live site. A release some of the website's addresses refused says which. The
// sheet says above the list that the app's last release never reached the website, until it is shipped.
TEST(HistorySheetNotes, WhatAQuitAndAPartlyLandedPushLeft)
{
    ProjectProfile profile = appWithReleases();
    QList<ReleaseManifest> releases = profile.releases();
    // A pending record that was also written before the push reads as not confirmed, where a plain
    // pending one reads "Website publishing".
    releases[0] = withPublication(releases[0], WebsitePublicationState::pending);
    releases[0].recordedBeforePush = true;
    // This release was recorded as live; one address that lacks it is enough to turn its text into
    // the warning. The pointer may be followed here because the last release has a publication,
    // while releases[1] has none.
    releases[2].websitePublication->pushAddressesNotReached = QStringList {QStringLiteral("/srv/b.git")};
    profile.setReleases(releases);
    GatedProbe probe;
    ProfileStoreEnvironment environment = probe.environment();
    // Set before the store is made, since the store takes its environment at construction.
    // HistoryFixture's store would already have been built by the time a test body runs.
    environment.settlePushes = branchThatCantBeRead;
    ProfileStore store(QList<ProjectProfile> {profile}, environment);
    StudioHistoryModel history;
    history.start(&store, profile, std::nullopt);
    history.appear();

    const QVariantMap unconfirmed = history.releaseValues().at(0).toMap();
    EXPECT_EQ(unconfirmed.value(QStringLiteral("publicationText")), QStringLiteral("Website not confirmed"));
    EXPECT_EQ(unconfirmed.value(QStringLiteral("publicationColor")), QStringLiteral("systemOrange"));
    EXPECT_TRUE(unconfirmed.value(QStringLiteral("offersCheck")).toBool());
    EXPECT_EQ(unconfirmed.value(QStringLiteral("publicationNote")),
        QStringLiteral("This release's website push is not confirmed: whether the website's publishing branch holds "
                       "it is not known yet. Check again."));
    EXPECT_EQ(history.releaseValues().at(2).toMap().value(QStringLiteral("publicationNote")),
        QStringLiteral("/srv/b.git does not hold this release; the next release brings it up to date."));
    // Live at its public address, yet not wherever the website folder pushes: the warning, never live.
    EXPECT_EQ(history.releaseValues().at(2).toMap().value(QStringLiteral("publicationText")),
        QStringLiteral("Website needs attention"));

    history.checkNow();
    // The probe answers for the live site, so an empty list shows that the live site was not
    // asked.
    EXPECT_TRUE(probe.checkedIDs.isEmpty());
    const QVariantMap asked = history.selectedRelease();
    EXPECT_EQ(asked.value(QStringLiteral("publicationText")), QStringLiteral("Website not confirmed"));
    // The text is the same as before the check, but the note moves from "not known yet" to "could
    // not be read", so the user sees that the question was asked.
    EXPECT_EQ(asked.value(QStringLiteral("publicationNote")),
        QStringLiteral("This release's website push is not confirmed: the website's publishing branch could not be "
                       "read to tell whether it holds the release. Check again."));

    EXPECT_EQ(history.notOnWebsiteNote(), QString());
    QSignalSpy noted(&history, &StudioHistoryModel::notOnWebsiteNoteChanged);
    ProjectProfile missed = store.profiles().value(0);
    // Leaves 1.1 and 1.0 in the list. The note must therefore come from releaseNotOnWebsite, as no
    // row is left to supply 1.2.
    missed.setReleases(releases.mid(1));
    missed.releaseNotOnWebsite = ReleaseNotOnWebsite {QStringLiteral("1.2"), QStringLiteral("12")};
    store.setProfiles({missed});
    EXPECT_EQ(noted.count(), 1);
    EXPECT_EQ(history.notOnWebsiteNote(),
        QStringLiteral("v1.2 (build 12) did not reach the website: Vellport was closed before its website push "
                       "landed, so the website was not updated. Ship v1.2 again to publish it."));
}

// An app with a long history: 10,000 releases, newest first, every third one published.
ProjectProfile appWithLongHistory()
{
    ProjectProfile profile = makeProfile(QStringLiteral("Orbit"));
    QList<ReleaseManifest> releases;
    // Row r holds version 1.(10000 - r): row 0 is 1.10000 and row 9994 is 1.6. The dates lie a
    // minute apart and fall along with i, so they too run newest first.
    for (int i = 10000; i >= 1; --i) {
        ReleaseManifest release = makeRelease(
            QStringLiteral("Orbit"), QStringLiteral("1.%1").arg(i), QString::number(i), 600000000.0 + i * 60.0);
        // Multiples of three are live: row 1, version 1.9999, is published, while row 0, version
        // 1.10000, is not.
        releases.append(i % 3 ? release : withPublication(release, WebsitePublicationState::live));
    }
    profile.setReleases(releases);
    return profile;
}

// The real sheet in a window, over a store holding the app.
struct LongHistorySheet : ::testing::Test
{
    ProjectProfile profile = appWithLongHistory();
    GatedProbe probe;
    ProfileStore store {QList<ProjectProfile> {profile}, probe.environment()};
    // Declared after the store, so the engine and the QML objects that point to the store are
    // destroyed before it.
    QQmlApplicationEngine engine;
    // This pointer and the two below are null until open() fills them. They point into the tree of
    // objects the engine created, so the fixture does not delete them.
    QQuickWindow *window = nullptr;
    QObject *sheet = nullptr;
    QQuickItem *list = nullptr;

    // An invalid version is not passed on, so the QML property stays undefined and the sheet opens
    // on the newest release.
    void open(const QVariant &version = QVariant())
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QVariantMap properties {{QStringLiteral("store"), QVariant::fromValue(&store)},
            {QStringLiteral("profileID"), profile.id.toString(QUuid::WithoutBraces)}};
        if (version.isValid())
            properties.insert(QStringLiteral("version"), version);
        // Has to come before loadData: store and profileID are required properties, and the root
        // object can't be created without them.
        engine.setInitialProperties(properties);
        engine.loadData(R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property ProfileStore store
    required property string profileID
    property var version
    property alias sheet: sheet
    width: 820; height: 560; visible: true
    StudioHistorySheet { id: sheet; profileStore: root.store; profileID: root.profileID; initialVersion: root.version }
})");
        // A QML error leaves the list of root objects empty, so this catches it before first() is
        // called on it.
        ASSERT_EQ(engine.rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        ASSERT_NE(window, nullptr);
        // A frame is rendered first, so that the list has laid out its rows before a test looks
        // for them.
        WindowScreenshot::grabWhenRendered(window);
        sheet = window->property("sheet").value<QObject *>();
        list = sheet->findChild<QQuickItem *>(QStringLiteral("releaseList"));
        ASSERT_NE(list, nullptr);
    }

    // Read from the sheet's own model, so it gives the selection even when the selected row has no
    // item.
    QString selectedTitle() const
    {
        return sheet->property("history")
            .value<QObject *>()
            ->property("selectedRelease")
            .toMap()
            .value(QStringLiteral("title"))
            .toString();
    }
    // Null when the list holds no item for that row, which is to be expected for rows far out of
    // view among 10,000.
    QQuickItem *row(int index) const
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
    // Whether the row is drawn and lies wholly inside the list's visible part.
    bool rowIsShown(int index) const
    {
        QQuickItem *item = row(index);
        if (!item)
            return false;
        // An item's y counts from the list's content, not from its visible part. With y 1200,
        // height 40 and contentY 900, top is 300, and the row fits if the list is at least 339.5
        // high. The half pixel allows for rounding at the bottom edge.
        const qreal top = item->y() - list->property("contentY").toReal();
        return top >= 0 && top + item->height() <= list->height() + 0.5;
    }
    // Also false for a row without an item. A true result therefore says that the row has an item
    // as well as that it is selected, while a false one does not tell the two cases apart.
    bool rowIsSelected(int index) const { return row(index) && row(index)->property("isSelected").toBool(); }
    // Renders the window again, so that the effects of a click, a key or a store change have
    // reached the rows before they are read.
    void settle() { WindowScreenshot::grabWhenRendered(window); }
};

TEST_F(LongHistorySheet, OpensOnTheNewestAndMovesByClickAndArrowKeys)
{
    open();
    EXPECT_EQ(list->property("count").toInt(), 10000);
    EXPECT_EQ(selectedTitle(), QStringLiteral("v1.10000"));
    EXPECT_TRUE(rowIsSelected(0));

    // A click on the third row selects it; the first is no longer drawn as selected.
    QQuickItem *third = row(2);
    ASSERT_NE(third, nullptr);
    // The click needs a point in the window, so one 40 pixels in from the row's left edge, at half
    // its height, is mapped to the scene. Row 2 is version 1.9998.
    QTest::mouseClick(window, Qt::LeftButton, {}, third->mapToScene(QPointF(40, third->height() / 2)).toPoint());
    settle();
    EXPECT_EQ(selectedTitle(), QStringLiteral("v1.9998"));
    EXPECT_TRUE(rowIsSelected(2));
    EXPECT_FALSE(rowIsSelected(0));

    // Down past the bottom of the visible rows scrolls the list along.
    for (int press = 0; press < 30; ++press)
        QTest::keyClick(window, Qt::Key_Down);
    settle();
    // Thirty steps down from row 2 end on row 32, and 10000 - 32 is 9968.
    EXPECT_EQ(selectedTitle(), QStringLiteral("v1.9968"));
    EXPECT_TRUE(rowIsShown(32));
    EXPECT_TRUE(rowIsSelected(32));
    // Row 0 has either been scrolled out or lost its item; rowIsShown is false in both cases.
    EXPECT_FALSE(rowIsShown(0));

    QTest::keyClick(window, Qt::Key_Up);
    settle();
    EXPECT_EQ(selectedTitle(), QStringLiteral("v1.9969"));
    EXPECT_TRUE(rowIsSelected(31));
    EXPECT_FALSE(rowIsSelected(32));
}

TEST_F(LongHistorySheet, OpensOnAnOldReleaseWithoutScrollingAndTheArrowsBringItIntoView)
{
    open(QStringLiteral("1.5"));
    EXPECT_EQ(selectedTitle(), QStringLiteral("v1.5"));
    // contentY equal to originY means the list is still at its top, although the selected 1.5 is
    // far below at row 9995.
    EXPECT_EQ(list->property("contentY").toReal(), list->property("originY").toReal());

    // A single key press has to take the list from its top to row 9994, because moving the
    // selection asks for a scroll where opening does not.
    QTest::keyClick(window, Qt::Key_Up);
    settle();
    EXPECT_EQ(selectedTitle(), QStringLiteral("v1.6"));
    // The release just above the oldest five is row 9,994.
    EXPECT_TRUE(rowIsShown(9994));
    EXPECT_TRUE(rowIsSelected(9994));

    // A release the store records as live while the sheet is open changes only its own row.
    QList<ReleaseManifest> releases = profile.releases();
    // Version 1.6 is a multiple of three and so starts out live, which makes the new text differ
    // from the old one.
    releases[9994] = withPublication(releases[9994], WebsitePublicationState::needsAttention);
    ProjectProfile updated = profile;
    updated.setReleases(releases);
    store.setProfiles({updated});
    settle();
    EXPECT_EQ(row(9994)->property("publicationText").toString(), QStringLiteral("Website needs attention"));
    // Replacing the store's profiles must not throw the list back to its top.
    EXPECT_TRUE(rowIsShown(9994));
}

// The build pills draw their digits monospaced, in the caption2 size: builds of one length make pills of one width,
// where the font's own digits would not ("1111" is narrower than "8080" in it).
TEST_F(LongHistorySheet, BuildPillsOfOneLengthAreOfOneWidth)
{
    profile.setReleases({makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.2"), QStringLiteral("1111")),
        makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.1"), QStringLiteral("8080")),
        makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.0"), QStringLiteral("99"))});
    // Done before open(), so the sheet starts with these three rows and not with the long history.
    store.setProfiles({profile});
    open();
    QList<QQuickItem *> pills;
    for (int index = 0; index < 3; ++index) {
        QQuickItem *shown = row(index);
        ASSERT_NE(shown, nullptr);
        pills.append(shown->findChild<QQuickItem *>(QStringLiteral("buildPill")));
        ASSERT_NE(pills.last(), nullptr);
    }
    EXPECT_EQ(pills.at(0)->property("text").toString(), QStringLiteral("Build 1111"));
    EXPECT_EQ(pills.at(1)->property("text").toString(), QStringLiteral("Build 8080"));
    EXPECT_EQ(pills.at(0)->property("textStyle").toString(), QStringLiteral("caption2"));
    EXPECT_DOUBLE_EQ(pills.at(0)->width(), pills.at(1)->width());
    const double digit = pills.at(0)->property("digitWidth").toDouble();
    // "Build 8080" has two digits more than "Build 99", so with digits of one width the pills
    // differ by exactly two of them.
    EXPECT_DOUBLE_EQ(pills.at(1)->width() - pills.at(2)->width(), 2 * digit);
    // The pill around the text is as wide as well.
    EXPECT_DOUBLE_EQ(pills.at(0)->parentItem()->width(), pills.at(1)->parentItem()->width());
}

// A version released twice is two rows: a click on the older one outlines it alone, shows its build and notes and
// "Check now" checks it; the arrow keys go from one to the other.
TEST_F(LongHistorySheet, AVersionReleasedTwiceIsTwoRowsByClickAndArrowKeys)
{
    ReleaseManifest newer = withPublication(
        makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.2.0"), QStringLiteral("42"), 720000000),
        WebsitePublicationState::needsAttention);
    newer.releaseNotes = QStringLiteral("## Build forty-two");
    ReleaseManifest older = withPublication(
        makeRelease(QStringLiteral("Orbit"), QStringLiteral("1.2.0"), QStringLiteral("41"), 710000000),
        WebsitePublicationState::needsAttention);
    older.releaseNotes = QStringLiteral("## Build forty-one");
    // The two share name and version, so the build number and the date are what set them apart
    // here.
    profile.setReleases({newer, older});
    store.setProfiles({profile});
    // The items of the sheet's scene with that object name that are drawn.
    const auto shown = [this](const QString &name) -> QQuickItem * {
        // Walks the scene with a list used as a stack. An item that has the name but is hidden,
        // itself or through a parent, is passed over and the search goes on.
        QList<QQuickItem *> items {window->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeLast();
            if (item->objectName() == name && item->isVisible())
                return item;
            items += item->childItems();
        }
        return nullptr;
    };
    const auto heading = [&]() -> QString {
        // The heading's text sits in the block's first child. Without a visible block the result
        // is an empty string, so a comparison fails instead of following a null pointer.
        QQuickItem *block = shown(QStringLiteral("block-h2-0"));
        return block && !block->childItems().isEmpty() ? block->childItems().first()->property("text").toString()
                                                       : QString();
    };
    // Taken from the sheet's selected release and not from a row, so the tests below can tell that
    // the outline and the details agree.
    const auto detailBuild
        = [this] { return sheet->property("selected").toMap().value(QStringLiteral("buildText")).toString(); };

    open();
    EXPECT_TRUE(rowIsSelected(0));
    EXPECT_FALSE(rowIsSelected(1));
    EXPECT_EQ(detailBuild(), QStringLiteral("Build 42"));

    QQuickItem *second = row(1);
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, second->mapToScene(QPointF(40, second->height() / 2)).toPoint());
    settle();
    EXPECT_FALSE(rowIsSelected(0));
    EXPECT_TRUE(rowIsSelected(1));
    EXPECT_EQ(detailBuild(), QStringLiteral("Build 41"));
    EXPECT_EQ(heading(), QStringLiteral("Build forty-one"));

    QQuickItem *check = shown(QStringLiteral("historyCheckNowButton"));
    ASSERT_NE(check, nullptr);
    QTest::mouseClick(
        window, Qt::LeftButton, {}, check->mapToScene(QPointF(check->width() / 2, check->height() / 2)).toPoint());
    settle();
    EXPECT_TRUE(store.isCheckingPublication(older.id()));
    EXPECT_FALSE(store.isCheckingPublication(newer.id()));
    // The probe has noted the identifier but not answered, as its gate was not advanced. That is
    // why the store still counts the check as running.
    EXPECT_EQ(probe.checkedIDs, QStringList {older.id()});

    // Both rows are 1.2.0, so the selected row and the notes' heading have to show that the step
    // took place; the version could not.
    QTest::keyClick(window, Qt::Key_Up);
    settle();
    EXPECT_TRUE(rowIsSelected(0));
    EXPECT_FALSE(rowIsSelected(1));
    EXPECT_EQ(heading(), QStringLiteral("Build forty-two"));
    QTest::keyClick(window, Qt::Key_Down);
    settle();
    EXPECT_FALSE(rowIsSelected(0));
    EXPECT_TRUE(rowIsSelected(1));
    EXPECT_EQ(detailBuild(), QStringLiteral("Build 41"));
    EXPECT_EQ(heading(), QStringLiteral("Build forty-one"));
}

// The detail pane's notes are the selected release's, and follow an arrow key's selection.
TEST_F(LongHistorySheet, ShowsTheSelectedReleasesNotesAndFollowsTheSelection)
{
    QList<ReleaseManifest> releases = profile.releases();
    // The second-level heading that opens the notes becomes the block named block-h2-0. The two
    // headings differ, so a pane still showing the old notes would be noticed.
    releases[0].releaseNotes = QStringLiteral("## Newest\n- Faster sync");
    releases[1].releaseNotes = QStringLiteral("## Older\n- Fewer crashes");
    profile.setReleases(releases);
    store.setProfiles({profile});
    // The blocks are the notes view's items, not children of the sheet's objects: looked up through the scene.
    const auto heading = [this]() -> QString {
        QList<QQuickItem *> items {window->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeLast();
            if (item->objectName() == QLatin1String("block-h2-0") && !item->childItems().isEmpty())
                return item->childItems().first()->property("text").toString();
            // Children are queued when their parent does not match, so the whole scene is searched
            // before the empty string is returned.
            items += item->childItems();
        }
        return {};
    };

    open();
    EXPECT_EQ(heading(), QStringLiteral("Newest"));

    QTest::keyClick(window, Qt::Key_Down);
    settle();
    EXPECT_EQ(heading(), QStringLiteral("Older"));
}

} // namespace
