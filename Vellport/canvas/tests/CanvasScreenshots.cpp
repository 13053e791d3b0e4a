// Draws the studio's views in their main states, in the light and the dark palette, into the build folder's
// "screenshots" folder, so a reviewer can look at every state without clicking. Each picture is also checked to
// show more than one flat colour.

#include "CanvasTestSupport.h"
#include "WindowScreenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Vellport_CanvasPlugin)

namespace {

QPalette paletteFor(bool dark)
{
    QPalette palette;
    const QColor window = dark ? QColor(0x32, 0x32, 0x32) : QColor(0xec, 0xec, 0xec);
    const QColor base = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white);
    const QColor text = dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1d, 0x1d, 0x1f);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, dark ? QColor(0x3c, 0x3c, 0x3c) : QColor(0xf6, 0xf6, 0xf6));
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Highlight, QColor(68, 119, 230));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, dark ? QColor(0x8e, 0x8e, 0x93) : QColor(0x8e, 0x8e, 0x93));
    }
    return palette;
}

// An app icon of the kind a Mac app has: a rounded square with a gradient and a letter.
QString writeIcon(const QString &folder, const QString &name, QColor top, QColor bottom)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 128);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 128, 128), Qt::AlignCenter, name.left(1));
    painter.end();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    return QUrl::fromLocalFile(path).toString();
}

class CanvasScreenshots : public ::testing::TestWithParam<bool>
{
protected:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }

    void SetUp() override
    {
        QGuiApplication::setPalette(paletteFor(GetParam()));
        QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    }
    void TearDown() override { QGuiApplication::setPalette(QPalette()); }

    // Loads the window, grabs its first frame and saves it as "<name>-light.png" or "<name>-dark.png".
    QImage shoot(const QString &name, const QByteArray &qml, const QVariantMap &properties = {})
    {
        QQmlApplicationEngine engine;
        // The application's QML modules live in its resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.setInitialProperties(properties);
        engine.loadData(qml, QUrl(QStringLiteral("qrc:/screenshots/") + name + QStringLiteral(".qml")));
        EXPECT_EQ(engine.rootObjects().size(), 1) << name.toStdString();
        if (engine.rootObjects().isEmpty())
            return {};
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        EXPECT_NE(window, nullptr);
        const QImage frame = WindowScreenshot::grabWhenRendered(window);
        const QString path = QStringLiteral(VELLPORT_SCREENSHOT_DIR "/") + name
            + (GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
        EXPECT_TRUE(WindowScreenshot::save(frame, path)) << path.toStdString();
        EXPECT_TRUE(isVaried(frame)) << name.toStdString();
        return frame;
    }

    static bool isVaried(const QImage &frame)
    {
        if (frame.isNull())
            return false;
        const QRgb first = frame.pixel(0, 0);
        for (int y = 0; y < frame.height(); y += 5)
            for (int x = 0; x < frame.width(); x += 5)
                if (frame.pixel(x, y) != first)
                    return true;
        return false;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_P(CanvasScreenshots, EmptyState)
{
    shoot(QStringLiteral("empty-state"), R"(
import QtQuick
import Vellport.Canvas
Window {
    width: 960; height: 640; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    StudioEmptyStateView { anchors.fill: parent }
})");
}

TEST_P(CanvasScreenshots, EmptyStateWhileAProjectIsDraggedOver)
{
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
    QList<ProjectProfile> profiles {makeProfile(QStringLiteral("Notes"), QStringLiteral("com.jane.notes")),
        makeProfile(QStringLiteral("Paint Pro"), QStringLiteral("org.studio.paintpro")),
        makeProfile(QStringLiteral("Mailer"), QStringLiteral("com.jane.mailer")),
        makeProfile(
            QStringLiteral("Weather Station With A Long Name"), QStringLiteral("io.example.weather.station.app"))};
    ProfileStore store(profiles);
    store.setSelectedProfileID(profiles.at(1).id);
    const QVariantMap icons {
        {profiles.at(0).id.toString(QUuid::WithoutBraces),
            writeIcon(folder.path(), QStringLiteral("Notes"), QColor(255, 204, 0), QColor(255, 149, 0))},
        {profiles.at(1).id.toString(QUuid::WithoutBraces),
            writeIcon(folder.path(), QStringLiteral("Paint"), QColor(90, 200, 250), QColor(0, 122, 255))},
        {profiles.at(3).id.toString(QUuid::WithoutBraces),
            writeIcon(folder.path(), QStringLiteral("Weather"), QColor(120, 220, 140), QColor(40, 160, 90))},
    };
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

TEST_P(CanvasScreenshots, HistorySheet)
{
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"), QStringLiteral("com.jane.notes"));
    ReleaseManifest newest = withPublication(
        makeRelease(QStringLiteral("Notes"), QStringLiteral("2.1.0"), QStringLiteral("214"), 790000000),
        WebsitePublicationState::needsAttention);
    newest.releaseNotes = QStringLiteral("## What's new\n- Faster sync of large notebooks\n- A new dark theme\n\n"
                                         "Fixes a crash when a note held only an image.");
    notes.setReleases({newest,
        withPublication(makeRelease(QStringLiteral("Notes"), QStringLiteral("2.0.0"), QStringLiteral("200"), 780000000),
            WebsitePublicationState::live),
        withPublication(makeRelease(QStringLiteral("Notes"), QStringLiteral("1.9.2"), QStringLiteral("192"), 770000000),
            WebsitePublicationState::pending),
        makeRelease(QStringLiteral("Notes"), QStringLiteral("1.9.1"), QStringLiteral("191"), 760000000)});
    GatedProbe probe;
    ProfileStore store(QList<ProjectProfile> {notes}, probe.environment());
    shoot(QStringLiteral("history-sheet"), R"(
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
            {QStringLiteral("profileID"), notes.id.toString(QUuid::WithoutBraces)}});
}

TEST_P(CanvasScreenshots, HistorySheetWithoutReleases)
{
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"), QStringLiteral("com.jane.notes"));
    ProfileStore store(QList<ProjectProfile> {notes});
    shoot(QStringLiteral("history-sheet-empty"), R"(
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
            {QStringLiteral("profileID"), notes.id.toString(QUuid::WithoutBraces)}});
}

TEST_P(CanvasScreenshots, UnlinkedProject)
{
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
            StudioCard { paddingPreset: "none"; Rectangle { implicitWidth: 80; implicitHeight: 40; color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.3) } }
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
                StudioSymbol { required property string modelData; name: modelData; size: 22 }
            }
        }
    }
})");
}

INSTANTIATE_TEST_SUITE_P(Appearances, CanvasScreenshots, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });
