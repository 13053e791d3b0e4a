// Tab through the main window, light and dark, on the Version & Notes step (the toolbar, the sidebar, the stepper,
// the version row with its build stepper and quick bumps, the notes editor, the step's buttons and the command bar):
// every control the keyboard focus stops at shows the one focus ring, and the ring holds a 3:1 contrast against the
// control and against what lies around it, measured on the drawn window; a ring drawn inside its control keeps clear
// of the label. The notes editor keeps Tab for indenting; Ctrl+Tab, Ctrl+Shift+Tab and Escape take the focus out of
// it, as its hint says.

#include "DrawnContrast.h"
#include "LoadedShell.h"
#include "SettledScreenshot.h"

#include <QPainter>
#include <QQuickItem>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

class KeyboardFocusWalkThrough : public ShellAppearances
{
};

QString describeTabStop(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(none)");
    QString text = QString::fromLatin1(item->metaObject()->className());
    if (!item->objectName().isEmpty())
        text += QLatin1Char(' ') + item->objectName();
    const QString label = item->property("text").toString().left(30);
    if (!label.isEmpty())
        text += QStringLiteral(" \"") + label + QLatin1Char('"');
    return text;
}

// How the focus ring shows at one Tab stop, measured on the window drawn with the focus and without it. Across each
// side of the ring, at its middle: the pixels the ring's bands are drawn in (the accent outside, the halo inside), the
// pixel just outside the ring and the control's pixel just inside it, each as drawn without the focus, and what the
// ring covers. The ring's best contrast against each of them is its contrast there; the weakest side counts.
struct RingMeasure
{
    double againstControl = 0;
    double againstSurroundings = 0;
    double againstCovered = 0;
};

RingMeasure measureRing(
    const QImage &focused, const QImage &unfocused, const QRectF &ring, qreal scale, qreal bandWidth)
{
    RingMeasure weakest {1e9, 1e9, 1e9};
    const QRect bounds = focused.rect();
    // The pixel holding a point of the window.
    const auto pixelAt = [&](QPointF point) {
        const QPoint pixel(int(std::floor(point.x() * scale)), int(std::floor(point.y() * scale)));
        return bounds.contains(pixel) ? std::optional(pixel) : std::nullopt;
    };
    // Each side's middle, with the direction into the ring.
    const QPointF centre = ring.center();
    const struct
    {
        QPointF edge;
        QPointF inward;
    } sides[] = {
        {{centre.x(), ring.top()}, {0, 1}},
        {{centre.x(), ring.bottom()}, {0, -1}},
        {{ring.left(), centre.y()}, {1, 0}},
        {{ring.right(), centre.y()}, {-1, 0}},
    };
    for (const auto &side : sides) {
        // The pixel that holds the middle of a band lies wholly in the band, whatever the fraction of the edge's
        // place; so does the one a point out wholly outside, and the one half a point past the ring's inner edge
        // wholly inside: the control's own edge (or, for a ring inside the control, the room around its label).
        const auto at = [&](qreal depth) { return pixelAt(side.edge + side.inward * depth); };
        const auto outer = at(bandWidth / 2);
        const auto inner = at(bandWidth * 3 / 2);
        const auto outside = at(-1);
        const auto inside = at(2 * bandWidth + 0.5);
        if (!outer || !inner || !outside || !inside) {
            weakest = {0, 0, 0};
            continue;
        }
        const QColor ringColours[] = {focused.pixelColor(*outer), focused.pixelColor(*inner)};
        const auto best = [&](QColor against) {
            double ratio = 1;
            for (const QColor &colour : ringColours)
                ratio = std::max(ratio, DrawnContrast::ratio(colour, against));
            return ratio;
        };
        weakest.againstControl = std::min(weakest.againstControl, best(unfocused.pixelColor(*inside)));
        weakest.againstSurroundings = std::min(weakest.againstSurroundings, best(unfocused.pixelColor(*outside)));
        weakest.againstCovered = std::min(
            {weakest.againstCovered, best(unfocused.pixelColor(*outer)), best(unfocused.pixelColor(*inner))});
    }
    return weakest;
}

// The room a ring drawn inside its control leaves the control's label: the least distance, in points, from the
// ring's inner edge to what the control draws within it, measured on the window drawn without the focus. A pixel is
// drawn when it stands 1.5:1 from the colour most met just inside the ring; the faint rim of a smoothed glyph is not.
// None when nothing is drawn there.
std::optional<double> roomInsideRing(const QImage &unfocused, const QRectF &ring, qreal scale, qreal thickness)
{
    const QRectF within = ring.adjusted(thickness, thickness, -thickness, -thickness);
    // The pixels wholly inside the ring.
    const QRect pixels(QPoint(int(std::ceil(within.left() * scale)), int(std::ceil(within.top() * scale))),
        QPoint(int(std::floor(within.right() * scale)) - 1, int(std::floor(within.bottom() * scale)) - 1));
    if (pixels.isEmpty() || !unfocused.rect().contains(pixels))
        return std::nullopt;
    const QColor under = DrawnContrast::ground(unfocused, pixels);
    QRect drawn;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (DrawnContrast::ratio(under, unfocused.pixelColor(x, y)) >= 1.5)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    if (drawn.isEmpty())
        return std::nullopt;
    return std::min({drawn.left() - pixels.left(), pixels.right() - drawn.right(), drawn.top() - pixels.top(),
               pixels.bottom() - drawn.bottom()})
        / scale;
}

// The focus rings shown in the window now.
QList<QQuickItem *> shownRings(const LoadedShell &shell)
{
    return shell.visibleItems(
        [](QQuickItem *item) { return QByteArray(item->metaObject()->className()).startsWith("StudioFocusRing"); });
}

// One Tab stop as drawn with its ring, for the contact sheet of the walk.
struct RingPicture
{
    QString name;
    QImage picture;
};

// The stops' pictures side by side, three times their size, so the rings can be looked at.
QImage contactSheet(const QList<RingPicture> &pictures)
{
    const int cellWidth = 360;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    QList<QPoint> places;
    for (const RingPicture &shot : pictures) {
        const QSize size = shot.picture.size() * 3;
        if (x > 0 && x + size.width() > 4 * cellWidth) {
            x = 0;
            y += rowHeight + 8;
            rowHeight = 0;
        }
        places.append(QPoint(x, y));
        x += std::max(size.width(), cellWidth) + 8;
        rowHeight = std::max(rowHeight, size.height());
    }
    QImage sheet(4 * cellWidth + 32, y + rowHeight, QImage::Format_RGB32);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    for (qsizetype i = 0; i < pictures.size(); ++i)
        painter.drawImage(QRect(places.at(i), pictures.at(i).picture.size() * 3), pictures.at(i).picture);
    return sheet;
}

// Each Tab stop is drawn with the focus and again with the focus taken away (to the window itself, which moves
// nothing): the stop shows exactly one focus ring, and the ring contrasts 3:1 with the control, its surroundings and
// what it covers. The walk goes forward from the toolbar's first control round to it, through the notes editor (in
// and out by its own keys), then backward round again.
TEST_P(KeyboardFocusWalkThrough, EveryTabStopShowsTheOneRingInContrast)
{
    LoadedShell shell(true, [](LoadedShell &loading) { loading.endOnboardingGuide(); });
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *window = shell.mainWindow();
    ASSERT_TRUE(shell.activate(window));
    shell.setReduceMotion(true);
    window->resize(1300, 1000);
    shell.settle();
    QList<QQuickItem *> notesNode;
    ASSERT_TRUE(waitUntil([&] {
        notesNode = shell.visibleItems([](QQuickItem *item) { return item->objectName() == "stepNode-Notes"; });
        return !notesNode.isEmpty();
    }));
    shell.click(notesNode.first());
    // Away from the node, whose tool tip would show in the pictures.
    QTest::mouseMove(window, QPoint(window->width() / 2, window->height() - 200));
    QQuickItem *first = shell.item(QStringLiteral("sidebarToggle"));
    ASSERT_NE(first, nullptr);
    ReleaseNotesViewModel *editor = shell.controller()->viewModel()->releaseNotesVM();
    editor->setReleaseNotesText(QStringLiteral("# What's New\n- Faster orbits"));
    const auto isEditor = [](QQuickItem *item) { return item && item->objectName() == "notesTextArea"; };
    const qreal scale = SettledScreenshot::steadyFrame(window).width() / qreal(window->width());

    // Where the focus goes while a stop is drawn without it: an empty item of the window's own, which draws nothing.
    QQuickItem sink;
    sink.setParentItem(window->contentItem());

    QStringList visited;
    QStringList faults;
    QList<RingPicture> pictures;
    const auto checkStop = [&](QQuickItem *stop) {
        const QString name = describeTabStop(stop);
        visited.append(name);
        const QImage focused = SettledScreenshot::steadyFrame(window);
        const QList<QQuickItem *> rings = shownRings(shell);
        if (rings.size() != 1) {
            faults.append(name + QStringLiteral(": %1 focus rings").arg(rings.size()));
        } else {
            QQuickItem *ring = rings.first();
            const QRectF area = LoadedShell::sceneRect(ring);
            sink.forceActiveFocus();
            const QImage unfocused = SettledScreenshot::steadyFrame(window);
            EXPECT_TRUE(shownRings(shell).isEmpty()) << name.toStdString();
            const RingMeasure measure
                = measureRing(focused, unfocused, area, scale, ring->property("thickness").toReal() / 2);
            // A ring inside its control keeps clear of the label, as the toolbar's symbol buttons do.
            if (ring->property("inside").toBool()) {
                const std::optional<double> room
                    = roomInsideRing(unfocused, area, scale, ring->property("thickness").toReal());
                if (!room || *room < 2)
                    faults.append(name
                        + QStringLiteral(": the ring inside it leaves its label %1 points")
                              .arg(room ? QString::number(*room) : QStringLiteral("no")));
            }
            if (measure.againstControl < 3 || measure.againstSurroundings < 3 || measure.againstCovered < 3) {
                faults.append(name
                    + QStringLiteral(": %1:1 against the control, %2:1 around it, %3:1 against what it covers")
                          .arg(measure.againstControl, 0, 'f', 2)
                          .arg(measure.againstSurroundings, 0, 'f', 2)
                          .arg(measure.againstCovered, 0, 'f', 2));
            }
            const QRectF shown = area.adjusted(-8, -8, 8, 8);
            pictures.append(
                {name, focused.copy(QRectF(shown.topLeft() * scale, shown.size() * scale).toAlignedRect())});
        }
        stop->forceActiveFocus(Qt::TabFocusReason);
    };
    const auto next = [&](bool forward) {
        if (forward)
            shell.press(Qt::Key_Tab);
        else
            shell.press(Qt::Key_Backtab, Qt::ShiftModifier);
        return window->activeFocusItem();
    };

    // Forward, measuring each stop.
    QQuickItem *beforeEditor = nullptr;
    QQuickItem *afterEditor = nullptr;
    QList<QQuickItem *> order {first};
    first->forceActiveFocus(Qt::TabFocusReason);
    checkStop(first);
    {
        QQuickItem *previous = first;
        for (int press = 0; press < 80; ++press) {
            QQuickItem *stop = next(true);
            ASSERT_NE(stop, nullptr);
            if (stop == first)
                break;
            if (isEditor(stop))
                beforeEditor = previous;
            order.append(stop);
            checkStop(stop);
            if (stop->objectName() == QLatin1String("buildStepper")) {
                // Its arrow keys step the build, as its arrows do.
                const qint64 build = editor->targetBuild();
                shell.press(Qt::Key_Up);
                EXPECT_EQ(editor->targetBuild(), build + 1);
                shell.press(Qt::Key_Down);
                EXPECT_EQ(editor->targetBuild(), build);
            }
            if (isEditor(stop)) {
                // Tab indents, and the focus stays; the line saying how to leave shows meanwhile.
                QQuickItem *hint = shell.visibleItem(QStringLiteral("notesKeyboardHint"));
                ASSERT_NE(hint, nullptr);
                EXPECT_EQ(hint->property("text").toString(),
                    QStringLiteral("Tab indents · Ctrl+Tab moves on · Esc leaves the editor"));
                shoot(window, QStringLiteral("shell-notes-editor-focus"));
                stop->setProperty("cursorPosition", 0);
                shell.press(Qt::Key_Tab);
                EXPECT_EQ(window->activeFocusItem(), stop);
                EXPECT_EQ(editor->releaseNotesText(), QStringLiteral("\t# What's New\n- Faster orbits"));
                shell.press(Qt::Key_Backspace);
                EXPECT_EQ(editor->releaseNotesText(), QStringLiteral("# What's New\n- Faster orbits"));
                // Ctrl+Tab moves on without touching the text.
                shell.press(Qt::Key_Tab, Qt::ControlModifier);
                EXPECT_NE(window->activeFocusItem(), stop);
                EXPECT_FALSE(hint->isVisible());
                EXPECT_EQ(editor->releaseNotesText(), QStringLiteral("# What's New\n- Faster orbits"));
                // The walk goes on from where Ctrl+Tab took the focus.
                stop = window->activeFocusItem();
                afterEditor = stop;
                order.append(stop);
                checkStop(stop);
            }
            previous = stop;
        }
    }
    // Backward, Shift+Tab passes the same stops in the opposite order, the editor among them.
    {
        QList<QQuickItem *> backward;
        first->forceActiveFocus(Qt::TabFocusReason);
        for (int press = 0; press < 80; ++press) {
            QQuickItem *stop = next(false);
            ASSERT_NE(stop, nullptr);
            if (stop == first || (!backward.isEmpty() && stop == backward.last()))
                break;
            backward.append(stop);
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, order.mid(1));
    }
    ASSERT_NE(beforeEditor, nullptr);
    ASSERT_NE(afterEditor, nullptr);
    QQuickItem *notes = shell.visibleItem(QStringLiteral("notesTextArea"));
    ASSERT_NE(notes, nullptr);

    // Ctrl+Shift+Tab goes back to the control before the editor.
    notes->forceActiveFocus(Qt::TabFocusReason);
    shell.press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->activeFocusItem(), beforeEditor) << describeTabStop(window->activeFocusItem()).toStdString();

    // Escape leaves the editor with what was typed for the control after it, as Ctrl+Tab does: the editor's ring and
    // its hint go, and that control shows the one ring. Shift+Tab goes back into the editor.
    notes->forceActiveFocus(Qt::TabFocusReason);
    notes->setProperty("cursorPosition", notes->property("length"));
    shell.type(QStringLiteral("!"));
    EXPECT_NE(shell.visibleItem(QStringLiteral("notesKeyboardHint")), nullptr);
    shell.press(Qt::Key_Escape);
    QQuickItem *left = window->activeFocusItem();
    ASSERT_EQ(left, afterEditor) << describeTabStop(left).toStdString();
    EXPECT_EQ(shell.visibleItem(QStringLiteral("notesKeyboardHint")), nullptr);
    EXPECT_EQ(editor->releaseNotesText(), QStringLiteral("# What's New\n- Faster orbits!"));
    const QList<QQuickItem *> ringsAfterEscape = shownRings(shell);
    ASSERT_EQ(ringsAfterEscape.size(), 1);
    EXPECT_TRUE(left->isAncestorOf(ringsAfterEscape.first()));
    shoot(window, QStringLiteral("shell-notes-editor-left"));
    checkStop(left);
    EXPECT_EQ(next(false), notes);

    // The stops this screen has: the toolbar's six, the stepper's six nodes, the version row's field, build
    // stepper and three bumps, the editor, the step's two buttons and the command bar's three, among others.
    for (const char *expected : {"sidebarToggle", "schemeMenuButton", "toolbarCheckForUpdates", "stepNode-Build",
             "targetVersionField", "buildStepper", "bump-major", "bump-minor", "bump-patch", "notesTextArea",
             "backButton", "guide-next-action", "inspectorToggle"}) {
        EXPECT_TRUE(std::any_of(visited.cbegin(), visited.cend(),
            [&](const QString &name) { return name.contains(QLatin1String(expected)); }))
            << expected << " is no Tab stop: " << visited.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    const QString suffix = GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
    EXPECT_TRUE(WindowScreenshot::save(
        contactSheet(pictures), TestPaths::screenshots() + QStringLiteral("/shell-focus-rings") + suffix));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Appearances, KeyboardFocusWalkThrough, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });
