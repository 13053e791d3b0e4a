// Tab through the main window, light and dark, on the Version & Notes step (the toolbar, the sidebar, the stepper,
// the version row with its build stepper and quick bumps, the step's buttons and the command bar): every control the
// keyboard focus stops at shows that it has it.

#include "LoadedShell.h"
#include "SettledScreenshot.h"

#include <QQuickItem>
#include <algorithm>
#include <gtest/gtest.h>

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

// How many pixels around `area` (in the window's points, grown by the width of a focus ring) differ clearly between
// the two pictures.
int clearlyChangedPixels(const QImage &focused, const QImage &unfocused, const QRectF &area, qreal windowWidth)
{
    const qreal scale = focused.width() / windowWidth;
    const QRect region
        = QRectF(area.topLeft() * scale, area.size() * scale).adjusted(-4, -4, 4, 4).toAlignedRect() & focused.rect();
    int changed = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor a = focused.pixelColor(x, y);
            const QColor b = unfocused.pixelColor(x, y);
            const int difference = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                std::abs(a.blue() - b.blue())});
            if (difference >= 40)
                ++changed;
        }
    }
    return changed;
}

// Each Tab stop is drawn with the focus and again with the focus taken away (to the window itself, which moves
// nothing): around the control, the two pictures must differ clearly. The notes editor keeps Tab for indenting, so
// the walk goes forward from the toolbar's first button to it and backward from that button to it.
TEST_P(KeyboardFocusWalkThrough, EveryTabStopShowsItsFocus)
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
    QQuickItem *first = shell.item(QStringLiteral("sidebarToggle"));
    ASSERT_NE(first, nullptr);
    const auto isEditor = [](QQuickItem *item) { return item && item->objectName() == "notesTextArea"; };

    // Where the focus goes while a stop is drawn without it: an empty item of the window's own, which draws nothing.
    QQuickItem sink;
    sink.setParentItem(window->contentItem());

    QStringList visited;
    QStringList unseen;
    const auto checkStop = [&](QQuickItem *stop) {
        const QString name = describeTabStop(stop);
        visited.append(name);
        const QRectF area = LoadedShell::sceneRect(stop);
        const QImage focused = SettledScreenshot::steadyFrame(window);
        sink.forceActiveFocus();
        const QImage unfocused = SettledScreenshot::steadyFrame(window);
        EXPECT_EQ(LoadedShell::sceneRect(stop), area) << name.toStdString();
        if (clearlyChangedPixels(focused, unfocused, area, window->width()) < 12)
            unseen.append(name);
        stop->forceActiveFocus(Qt::TabFocusReason);
    };
    for (const bool forward : {true, false}) {
        first->forceActiveFocus(Qt::TabFocusReason);
        if (forward)
            checkStop(first);
        for (int press = 0; press < 60; ++press) {
            if (forward)
                shell.press(Qt::Key_Tab);
            else
                shell.press(Qt::Key_Backtab, Qt::ShiftModifier);
            QQuickItem *stop = window->activeFocusItem();
            ASSERT_NE(stop, nullptr);
            if (stop == first)
                break;
            checkStop(stop);
            if (stop->objectName() == QLatin1String("buildStepper")) {
                // Its arrow keys step the build, as its arrows do.
                ReleaseNotesViewModel *editor = shell.controller()->viewModel()->releaseNotesVM();
                const qint64 build = editor->targetBuild();
                shell.press(Qt::Key_Up);
                EXPECT_EQ(editor->targetBuild(), build + 1);
                shell.press(Qt::Key_Down);
                EXPECT_EQ(editor->targetBuild(), build);
            }
            if (isEditor(stop))
                break;
        }
    }
    // The stops this screen has: the toolbar's six, the stepper's six nodes, the version row's field, build
    // stepper and three bumps, the editor, the step's two buttons and the command bar's three, among others.
    for (const char *expected : {"sidebarToggle", "schemeMenuButton", "toolbarCheckForUpdates", "stepNode-Build",
             "targetVersionField", "buildStepper", "bump-major", "bump-minor", "bump-patch", "notesTextArea",
             "backButton", "guide-next-action"}) {
        EXPECT_TRUE(std::any_of(visited.cbegin(), visited.cend(),
            [&](const QString &name) { return name.contains(QLatin1String(expected)); }))
            << expected << " is no Tab stop: " << visited.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_TRUE(unseen.isEmpty()) << "no focus shown at: " << unseen.join(QStringLiteral(", ")).toStdString();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Appearances, KeyboardFocusWalkThrough, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });
