#include "StudioOpenPanels.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Windows never shown: the facts come from the test.
struct Windows
{
    QWindow first;
    QWindow second;
    QWindow third;
    QSet<QWindow *> visible;
    QSet<QWindow *> withSheet;
    QHash<QWindow *, QString> classes;

    StudioOpenPanels::WindowFacts facts()
    {
        return {[this](QWindow *w) { return visible.contains(w); },
            [this](QWindow *w) { return withSheet.contains(w); },
            [this](QWindow *w) { return classes.value(w, QStringLiteral("QQuickWindowQmlImpl")); }};
    }
    QList<QWindow *> list() { return {&first, &second, &third}; }
};

} // namespace

TEST(StudioOpenPanels, TheKeyWindowTakesThePanelUnlessItShowsASheet)
{
    Windows windows;
    windows.visible = {&windows.first, &windows.second};
    EXPECT_EQ(StudioOpenPanels::chooseWindow(&windows.second, windows.list(), windows.facts()), &windows.second);

    // A key window with a sheet gives a free-standing panel; no other window is looked for.
    windows.withSheet = {&windows.second};
    EXPECT_EQ(StudioOpenPanels::chooseWindow(&windows.second, windows.list(), windows.facts()), nullptr);
}

TEST(StudioOpenPanels, WithoutAKeyWindowTheFirstVisibleOrdinaryWindowTakesIt)
{
    Windows windows;
    windows.visible = {&windows.second, &windows.third};
    EXPECT_EQ(StudioOpenPanels::chooseWindow(nullptr, windows.list(), windows.facts()), &windows.second);

    windows.classes.insert(&windows.second, QStringLiteral("NSPowerboxPanel"));
    EXPECT_EQ(StudioOpenPanels::chooseWindow(nullptr, windows.list(), windows.facts()), &windows.third);

    windows.visible = {&windows.second};
    EXPECT_EQ(StudioOpenPanels::chooseWindow(nullptr, windows.list(), windows.facts()), nullptr);
    windows.visible.clear();
    EXPECT_EQ(StudioOpenPanels::chooseWindow(nullptr, windows.list(), windows.facts()), nullptr);
}
