// Draws the studio's views in their main states, in the light and the dark palette, into the build folder's
// "screenshots" folder, so a reviewer can look at every state without clicking. Each picture is also checked to
// show more than one flat colour.

#include "CanvasScreenshotSupport.h"
#include "DrawnContrast.h"
#include "VellportQmlModules.h"

#include <QQuickItem>
#include <algorithm>
#include <cstdlib>

// The welcome tile is shaded from its top-left corner to its bottom-right one: the other two corners get the same
// shade, halfway between.
TEST_P(CanvasScreenshots, EmptyState)
{
    // Filled by the callback below, which looks the tile up while the window is shown, and read
    // after shoot has returned the picture. It starts as an empty rectangle, so a lookup that
    // fails leaves a width of 0.
    QRectF tile;
    const QImage frame = shoot(QStringLiteral("empty-state"), R"(
import QtQuick
import Vellport.Canvas
Window {
    width: 960; height: 640; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    StudioEmptyStateView { anchors.fill: parent }
})",
        {}, [&] {
            auto *shown = shownWindow->findChild<QQuickItem *>(QStringLiteral("welcomeTile"));
            // A failed ASSERT here leaves only the lambda, not the test. The width check after the
            // shot then stops the test, since 0 is not 84.
            ASSERT_NE(shown, nullptr);
            // Scene coordinates, so the corners can be looked up in a picture of the whole window
            // wherever the layout puts the tile.
            tile = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        });
    ASSERT_FALSE(frame.isNull());
    // The sample offsets below rest on this size: 68 is 84 - 16, the mirror of the 16 points from
    // the near edge. If the tile's size changes, the offsets must change with it.
    ASSERT_DOUBLE_EQ(tile.width(), 84);
    // The tile is measured in points and the picture in device pixels. At a ratio of 2, a sample
    // 16 points inside the tile's left edge lies 32 pixels inside it, so leaving the ratio out
    // would read a different spot.
    const qreal ratio = frame.devicePixelRatio();
    // 16 points in from each corner along the diagonals: inside the rounded corners, outside the symbol.
    const auto shade
        = [&](qreal x, qreal y) { return frame.pixelColor(((tile.topLeft() + QPointF(x, y)) * ratio).toPoint()); };
    // The largest difference of one colour channel.
    const auto apart = [](const QColor &a, const QColor &b) {
        // Channels are compared one by one, without a sign: (10, 20, 30) against (12, 15, 30)
        // gives 2, 5 and 0, so the result is 5.
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    const QColor topLeft = shade(16, 16);
    const QColor topRight = shade(68, 16);
    const QColor bottomLeft = shade(16, 68);
    const QColor bottomRight = shade(68, 68);
    // Equal up to 2 steps of 255, which leaves room for rounding when the shading is drawn.
    EXPECT_LE(apart(topRight, bottomLeft), 2);
    // A tile of one flat shade would pass the check above, so the two ends of the shading must
    // differ by more than 8 steps.
    EXPECT_GT(apart(topLeft, bottomRight), 8);
    // Together with the next check this puts the middle shade between the ends. With channel
    // values of 100, 110 and 120 along the diagonal, each half is 10 apart and the ends are 20
    // apart. If the shading ran from left to right instead, the top right corner would be as far
    // from the top left as the bottom right is, and this check would fail.
    EXPECT_LT(apart(topLeft, topRight), apart(topLeft, bottomRight));
    EXPECT_LT(apart(bottomRight, topRight), apart(topLeft, bottomRight));
}

TEST_P(CanvasScreenshots, EmptyStateWhileAProjectIsDraggedOver)
{
    // The drop state is set as a property, so the picture needs no real drag event. Apart from
    // that property the window is the same as in EmptyState, which lets the two pictures be
    // compared side by side.
    shoot(QStringLiteral("empty-state-drop"), R"(
import QtQuick
import Vellport.Canvas
Window {
    width: 960; height: 640; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    StudioEmptyStateView { anchors.fill: parent; isProjectDropTargeted: true }
})");
}

TEST_P(CanvasScreenshots, SidebarWithSeveralAppsAndWithAFilter)
{
    // The positions in this list matter below: 1 is the selected app, and 2 is the one without an
    // icon and with a missing project. The word "jane" stands in no app name, only in the
    // identifiers of Notes and Mailer, so the filter text used below tests more than names.
    QList<ProjectProfile> profiles {makeProfile(QStringLiteral("Notes"), QStringLiteral("com.jane.notes")),
        makeProfile(QStringLiteral("Paint Pro"), QStringLiteral("org.studio.paintpro")),
        makeProfile(QStringLiteral("Mailer"), QStringLiteral("com.jane.mailer")),
        makeProfile(
            QStringLiteral("Weather Station With A Long Name"), QStringLiteral("io.example.weather.station.app"))};
    ProfileStore store(profiles);
    // Paint Pro is selected, and neither its name nor its identifier holds "jane". The filtered
    // sidebar is thus drawn while the selected app does not match the filter.
    store.setSelectedProfileID(profiles.at(1).id);
    // The keys are written without braces because the QML looks icons up by the id string the
    // sidebar hands to profileIcon; a key in another form would not be found. Mailer, at position
    // 2, is left out on purpose of this map, so its lookup falls back to an empty string.
    const QVariantMap icons {
        {profiles.at(0).id.toString(QUuid::WithoutBraces),
            writeIcon(folder.path(), QStringLiteral("Notes"), QColor(255, 204, 0), QColor(255, 149, 0))},
        {profiles.at(1).id.toString(QUuid::WithoutBraces),
            writeIcon(folder.path(), QStringLiteral("Paint"), QColor(90, 200, 250), QColor(0, 122, 255))},
        {profiles.at(3).id.toString(QUuid::WithoutBraces),
            writeIcon(folder.path(), QStringLiteral("Weather"), QColor(120, 220, 140), QColor(40, 160, 90))},
    };
    // Both sidebars share one store and differ only in their search text, so unfiltered and
    // filtered lists stand side by side: two widths of 240 and a gap of 20 make the 500 of the
    // window. The id passed as missingID gets the orange readiness and counts as invalid, while
    // the other ids get the green one.
    shoot(QStringLiteral("sidebar"), R"(
import QtQuick
import Vellport.Canvas
Window {
    required property ProfileStore store
    required property var icons
    required property string missingID
    width: 500; height: 560; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    Row {
        anchors.fill: parent
        spacing: 20
        Repeater {
            model: ["", "jane"]
            StudioSidebarView {
                required property string modelData
                width: 240; height: 560
                profileStore: store
                sidebarSearchText: modelData
                hasCurrentProfile: true
                profileIcon: id => icons[id] ?? ""
                isProjectValid: id => id !== missingID
                profileReadiness: id => id === missingID ? { color: "systemOrange", text: "Project Missing", help: "The project was not found." }
                                                          : { color: "systemGreen", text: "Ready", help: "Ready to ship." }
            }
        }
    }
})",
        {{QStringLiteral("store"), QVariant::fromValue(&store)}, {QStringLiteral("icons"), icons},
            {QStringLiteral("missingID"), profiles.at(2).id.toString(QUuid::WithoutBraces)}});
}

TEST_P(CanvasScreenshots, EmptySidebar)
{
    ProfileStore store(QList<ProjectProfile> {});
    // Only the store is handed over here. The search text, icon, validity and readiness properties
    // set in the other sidebar test stay at the view's own defaults, so this also shows that the
    // sidebar loads without them.
    shoot(QStringLiteral("sidebar-empty"), R"(
import QtQuick
import Vellport.Canvas
Window {
    required property ProfileStore store
    width: 240; height: 420; visible: true
    StudioSidebarView { anchors.fill: parent; profileStore: store }
})",
        {{QStringLiteral("store"), QVariant::fromValue(&store)}});
}

namespace {

// The history sheet of one app of the store, on the canvas background. The store's publication checks may be held
// by the test (a gated probe), to show one running.
QImage shootHistory(CanvasScreenshots &fixture, const QString &name, ProfileStore &store, const QUuid &profileID,
    const std::function<void()> &afterLoad = {})
{
    // The QML receives a pointer to the caller's store, so the store has to live until this call
    // returns. The bindings go through root because the sheet has a profileID of its own: a plain
    // "profileID: profileID" would refer to itself instead of the window's property.
    return fixture.shoot(name, R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property ProfileStore store
    required property string profileID
    width: 820; height: 560; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    StudioHistorySheet { profileStore: root.store; profileID: root.profileID }
})",
        {{QStringLiteral("store"), QVariant::fromValue(&store)},
            {QStringLiteral("profileID"), profileID.toString(QUuid::WithoutBraces)}},
        afterLoad, {QStringLiteral("publication check")});
}

} // namespace

TEST_P(CanvasScreenshots, HistorySheet)
{
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"), QStringLiteral("com.jane.notes"));
    // Kept in a variable of its own because its id is needed again for the recheck in the second
    // picture.
    ReleaseManifest newest = withPublication(
        makeRelease(QStringLiteral("Notes"), QStringLiteral("2.1.0"), QStringLiteral("214"), 790000000),
        WebsitePublicationState::needsAttention);
    newest.releaseNotes = QStringLiteral("## What's new\n- Faster sync of large notebooks\n- A new dark theme\n\n"
                                         "Fixes a crash when a note held only an image.");
    // Newest first, with a different publication state on each of the top three releases. The last
    // one is not passed through withPublication, so the sheet also draws a release that was given
    // no state here.
    notes.setReleases({newest,
        withPublication(makeRelease(QStringLiteral("Notes"), QStringLiteral("2.0.0"), QStringLiteral("200"), 780000000),
            WebsitePublicationState::live),
        withPublication(makeRelease(QStringLiteral("Notes"), QStringLiteral("1.9.2"), QStringLiteral("192"), 770000000),
            WebsitePublicationState::pending),
        makeRelease(QStringLiteral("Notes"), QStringLiteral("1.9.1"), QStringLiteral("191"), 760000000)});
    // Declared before the store that takes its environment, so it is destroyed after it. Swapping
    // the two lines would let the store outlive its probe.
    GatedProbe probe;
    ProfileStore store(QList<ProjectProfile> {notes}, probe.environment());
    // The strip of the release that needs attention offers "Check now", a button of the regular size that keeps
    // the strip's caption text.
    shootHistory(*this, QStringLiteral("history-sheet-check-now"), store, notes.id, [&] {
        // This picture has to come before the one that starts a recheck on the same store, because
        // the spinner then stands where this button is looked for.
        auto *checkNow = shownWindow->findChild<QQuickItem *>(QStringLiteral("historyCheckNowButton"));
        ASSERT_NE(checkNow, nullptr);
        // An item that is hidden can still be found by its name, so finding it does not prove that
        // the button is offered.
        ASSERT_TRUE(checkNow->isVisible());
        EXPECT_EQ(checkNow->height(), 24);
        EXPECT_EQ(checkNow->property("textStyle").toString(), QStringLiteral("caption"));
    });
    // "Check now" on the release that needs attention: a spinner takes the button's place.
    shootHistory(*this, QStringLiteral("history-sheet"), store, notes.id,
        [&] { store.recheckPublication(notes.id, newest.id()); });
}

// What a quit left in the history: the app's last release, whose record went because it never reached the website,
// said above the list; a release whose push is not confirmed, and one some of the website's addresses refused, each
// with its note under the strip. The explanations read, light and dark.
TEST_P(CanvasScreenshots, HistorySheetAfterAQuit)
{
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"), QStringLiteral("com.jane.notes"));
    ReleaseManifest unconfirmed = withPublication(
        makeRelease(QStringLiteral("Notes"), QStringLiteral("2.2.0"), QStringLiteral("220"), 795000000),
        WebsitePublicationState::pending);
    // Pending together with this flag makes the unconfirmed case: the release is in the history,
    // but its push has no confirmation yet.
    unconfirmed.recordedBeforePush = true;
    unconfirmed.releaseNotes = QStringLiteral("## What's new\n- Shared notebooks");
    ReleaseManifest partly = withPublication(
        makeRelease(QStringLiteral("Notes"), QStringLiteral("2.1.0"), QStringLiteral("214"), 790000000),
        WebsitePublicationState::live);
    // withPublication has to come first, as this writes into the publication it sets. The state
    // stays live although one address was not reached, which is the mix this release is meant to
    // show.
    partly.websitePublication->pushAddressesNotReached
        = QStringList {QStringLiteral("git@backup.example.com:jane/notes-site.git")};
    partly.releaseNotes = QStringLiteral("## What's new\n- Faster sync of large notebooks");
    // The order is relied on further down, where mid(1) drops the unconfirmed 2.2.0 and leaves
    // 2.1.0 as the newest release.
    notes.setReleases({unconfirmed, partly,
        withPublication(makeRelease(QStringLiteral("Notes"), QStringLiteral("2.0.0"), QStringLiteral("200"), 780000000),
            WebsitePublicationState::live)});
    GatedProbe probe;
    ProfileStore store(QList<ProjectProfile> {notes}, probe.environment());
    // Each explanation is small text, which reads at 4.5:1 against the sheet, measured on the drawn sheet.
    QRectF note;
    // The ASSERT macros need a function that returns void, so the rectangle goes out through the
    // captured note variable. Each call overwrites it, which means the contrast of one picture
    // must be measured before the next lookup.
    const auto findNote = [&](const char *name) {
        auto *shown = shownWindow->findChild<QQuickItem *>(QLatin1String(name));
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->isVisible()) << name;
        EXPECT_FALSE(shown->property("text").toString().isEmpty()) << name;
        note = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
    };
    // The callback has set note by the time the picture is returned, so the contrast below is
    // measured on the place where this very window drew the explanation.
    const QImage notConfirmed = shootHistory(*this, QStringLiteral("history-sheet-push-not-confirmed"), store, notes.id,
        [&] { findNote("historyPublicationNote"); });
    EXPECT_GE(DrawnContrast::ofDrawing(notConfirmed, note, notConfirmed.devicePixelRatio()), 4.5);

    // The one some addresses did not take or did not confirm, selected: a check, never live, each address said once.
    ProjectProfile partlyNewest = notes;
    // Holds 2.1.0 and 2.0.0, so index 0 is the partly pushed release. It already names one address
    // that was not reached; the next statement adds a different one that was not confirmed, and
    // the sheet has both kinds to list.
    QList<ReleaseManifest> partlyFirst = notes.releases().mid(1);
    partlyFirst[0].websitePublication->pushAddressesNotConfirmed
        = QStringList {QStringLiteral("/Volumes/Backup/notes-site.git")};
    partlyNewest.setReleases(partlyFirst);
    // Replaces the contents of the same store. The copied profile keeps the id of notes, so the
    // sheet can still be opened with notes.id.
    store.setProfiles({partlyNewest});
    shootHistory(*this, QStringLiteral("history-sheet-push-partly-landed"), store, notes.id);

    // Starts from notes again rather than from the profile of the previous picture, so that the
    // extra unconfirmed address is not carried over.
    ProjectProfile missed = notes;
    missed.setReleases(notes.releases().mid(1));
    // Version 2.2.0 has just been cut from the releases, so this record is what still names it.
    // The GitHub record below carries the same version and build, which makes both describe one
    // release.
    missed.releaseNotOnWebsite = ReleaseNotOnWebsite {QStringLiteral("2.2.0"), QStringLiteral("220")};
    missed.unfinishedGitHubRelease = UnfinishedGitHubRelease {QStringLiteral("2.2.0"), QStringLiteral("220"),
        GitHubReleaseHolding::published, UnfinishedGitHubRelease::RunEnd::quit};
    store.setProfiles({missed});
    const QImage notOnWebsite = shootHistory(*this, QStringLiteral("history-sheet-not-on-website"), store, notes.id,
        [&] { findNote("historyNotOnWebsiteNote"); });
    EXPECT_GE(DrawnContrast::ofDrawing(notOnWebsite, note, notOnWebsite.devicePixelRatio()), 4.5);
}

TEST_P(CanvasScreenshots, HistorySheetWithoutReleases)
{
    // No releases are set on the profile, and the store is built without a probe because this
    // history gives it no publication to check.
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"), QStringLiteral("com.jane.notes"));
    ProfileStore store(QList<ProjectProfile> {notes});
    shootHistory(*this, QStringLiteral("history-sheet-empty"), store, notes.id);
}

TEST_P(CanvasScreenshots, UnlinkedProject)
{
    // The project path is long on purpose, to show how the view fits it into a window 820 wide.
    shoot(QStringLiteral("unlinked-project"), R"(
import QtQuick
import Vellport.Canvas
Window {
    width: 820; height: 520; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    StudioUnlinkedProjectView {
        anchors.fill: parent
        appName: "Notes"
        sourceProjectPath: "/Users/jane/Developer/Clients/Acme/Notes-for-Acme-Corporation/Sources/NotesForAcmeCorporation.xcodeproj"
    }
})");
}

TEST_P(CanvasScreenshots, CardsAndBadges)
{
    // Everything here is given as literal values, with no store or pipeline behind it. The symbols
    // sit in a Flow because they need more than one row: at 22 wide with gaps of 10, 27 of them
    // take 854, while the margins leave 680.
    shoot(QStringLiteral("cards-and-badges"), R"(
import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
Window {
    width: 720; height: 360; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16
        RowLayout {
            spacing: 12
            StudioCard { StudioText { text: "Primary card" } }
            StudioCard { variant: "secondary"; paddingPreset: "compact"; StudioText { text: "Secondary, compact" } }
            StudioCard { variant: "callout"; calloutColor: StudioDesignTokens.orange; paddingPreset: "spacious"; StudioText { text: "Callout, spacious" } }
            // A card without padding leaves its corners to the content, as the inspector's cards do.
            StudioCard { paddingPreset: "none"; Rectangle { implicitWidth: 80; implicitHeight: 40; radius: StudioDesignTokens.radiusLarge; color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.3) } }
        }
        RowLayout {
            spacing: 8
            StudioBadge { style: "version"; text: "2.1.0" }
            StudioBadge { style: "build"; text: "214" }
            StudioBadge { style: "status"; text: "Live"; tint: StudioDesignTokens.green }
            StudioBadge { style: "status"; text: "Needs attention"; tint: StudioDesignTokens.orange }
            StudioBadge { style: "tag"; text: "Beta"; tint: StudioDesignTokens.accent }
        }
        RowLayout {
            spacing: 12
            StudioIconBadge { size: "small"; symbol: "hammer.fill" }
            StudioIconBadge { size: "regular"; tint: "success"; symbol: "checkmark.seal.fill" }
            StudioIconBadge { size: "large"; tint: "warning"; shape: "circle"; symbol: "exclamationmark.triangle.fill" }
            StudioIconBadge { size: "hero"; tint: "neutral"; symbol: "sparkles" }
            StudioIconBadge { size: "large"; tint: "danger"; symbol: "stop.fill" }
            IconCircleBadgeView { size: 32; icon: "warning" }
            IconCircleBadgeView { size: 36; icon: "hammer"; fill: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.12); outlineColor: StudioDesignTokens.withOpacity(StudioDesignTokens.primary, 0.12) }
            // Durations as the run view lists them, right-aligned: their digits stand in columns.
            Column {
                Repeater {
                    model: ["1.1s", "10.8s", "0.4s", "111.1s"]
                    StudioMonospacedDigitsText {
                        required property string modelData
                        anchors.right: parent.right
                        text: modelData
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                    }
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: ["hammer.fill", "lock.shield.fill", "photo.artframe", "square.and.pencil", "sparkles", "globe",
                        "checkmark.seal.fill", "rectangle.split.1x2", "checkmark", "plus", "magnifyingglass", "shippingbox",
                        "shippingbox.fill", "exclamationmark.triangle.fill", "clock.arrow.circlepath", "terminal.fill",
                        "stop.fill", "paperplane.fill", "arrow.up.right.square", "doc.on.doc", "plus.circle.fill",
                        "clock.badge.xmark", "chevron.right", "calendar", "checkmark.circle.fill",
                        "doc.text.magnifyingglass", "folder.badge.questionmark"]
                StudioSymbol { required property string modelData; name: modelData; size: 22; color: StudioDesignTokens.primary }
            }
        }
    }
})");
}

// Runs each TEST_P of this fixture twice, also those in other source files linked into the same
// test program, which therefore need no instantiation of their own; repeating it there would run
// the tests again. The parameter false gives the suffix "Light" and true gives "Dark".
INSTANTIATE_TEST_SUITE_P(Appearances, CanvasScreenshots, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });
