// The app-specific password guide: its steps and texts, the panel's size for each step on any screen, where it
// opens and is remembered, its reuse, the return to the credentials sheet and each way it closes.

#include "AppPasswordGuideController.h"
#include "AppSpecificPasswordGuideViewModel.h"
#include "CanvasTestSupport.h"
#include "GuidesTestSupport.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A controller wired to in-memory defaults and a recording workspace, so tests can read which
// pages were opened and what was saved. `returns` lists the callers whose callback ran, in order.
struct PasswordGuide
{
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<RecordingStudioWorkspace> workspace = std::make_shared<RecordingStudioWorkspace>();
    QQmlEngine engine;
    std::unique_ptr<AppPasswordGuideController> controller;
    QStringList returns;

    PasswordGuide() { remake(); }
    // Members are destroyed in reverse order, so `returns` would go before the controller whose
    // callbacks append to it. Resetting the controller first avoids that.
    ~PasswordGuide() { controller.reset(); }

    // A controller as a new launch of the program makes it, over the same defaults.
    void remake()
    {
        // The old controller goes before the new one is made, so the two never share the defaults
        // at the same time.
        controller.reset();
        AppPasswordGuideController::Environment environment;
        environment.defaults = defaults;
        environment.workspace = workspace;
        controller = std::make_unique<AppPasswordGuideController>(environment);
        controller->setEngine(&engine);
    }
    void show(bool openAccountPage, const QString &caller = QStringLiteral("sheet"))
    {
        // The caller's name is copied into the callback, so `returns` tells which show() the
        // controller answered.
        controller->show(openAccountPage, [this, caller] { returns << caller; });
    }
    QQuickWindow *panel() const { return controller->panel(); }
    AppSpecificPasswordGuideViewModel *model() const { return controller->viewModel(); }
    // Needs an open panel: panel() is null once the guide is closed.
    QRect available() const { return panel()->screen()->availableGeometry(); }
};

const QUrl kAccountPage(QStringLiteral("https://account.apple.com/"));

} // namespace

TEST(AppSpecificPasswordGuideViewModel, EachStepHasItsTitleInstructionAndHeight)
{
    // The rows for 0 and 8 pin the fallback: a step outside 1 to 7 gets the title and height of
    // step 7.
    const struct
    {
        int step;
        const char16_t *title;
        double height;
    } cases[] = {
        {1, u"Open Apple\u2019s sign-in page", 460},
        {2, u"Find the password card", 470},
        {3, u"Add an app-specific password", 540},
        {4, u"Name the password", 550},
        {5, u"Confirm your Apple Account password", 600},
        {6, u"Copy the generated password", 600},
        {7, u"Paste and verify in Vellport", 470},
        {0, u"Paste and verify in Vellport", 470},
        {8, u"Paste and verify in Vellport", 470},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppSpecificPasswordGuideViewModel::title(c.step), QString::fromUtf16(c.title)) << c.step;
        EXPECT_EQ(AppSpecificPasswordGuideViewModel::contentHeight(c.step), c.height) << c.step;
        // U+2318 is the Mac's Command key sign, which must not show up in texts meant for this
        // desktop.
        EXPECT_FALSE(AppSpecificPasswordGuideViewModel::instruction(c.step).contains(QChar(0x2318))) << c.step;
    }
    EXPECT_EQ(AppSpecificPasswordGuideViewModel::instruction(4),
        QStringLiteral("Enter Vellport as the label, then click Create."));
    // The copy key as this desktop names it.
    EXPECT_EQ(AppSpecificPasswordGuideViewModel::instruction(6),
        QStringLiteral("Drag across the entire generated password to highlight all four groups, then press Ctrl+C or "
                       "right-click the selection and choose Copy. Copy before clicking Done."));
    EXPECT_EQ(AppSpecificPasswordGuideViewModel::instruction(9), AppSpecificPasswordGuideViewModel::instruction(7));
}

TEST(AppSpecificPasswordGuideViewModel, EveryAssignmentOfTheStepAsksForALayoutAndTheLastNextDoesNothing)
{
    AppSpecificPasswordGuideViewModel model;
    int layouts = 0;
    model.onLayoutChange = [&] { ++layouts; };
    // The model already stands on step 1, yet the assignment counts: a layout is asked for on
    // assignment, not on change.
    model.setCurrentStep(1);
    EXPECT_EQ(layouts, 1);
    model.next();
    EXPECT_EQ(model.currentStep(), 2);
    EXPECT_EQ(model.counterText(), QStringLiteral("2 of 7"));
    EXPECT_EQ(layouts, 2);
    model.back();
    // The second back() finds step 1 and assigns nothing, so the count goes from 2 to 3 and not to
    // 4.
    model.back();
    EXPECT_EQ(model.currentStep(), 1);
    EXPECT_FALSE(model.canGoBack());
    EXPECT_EQ(layouts, 3);
    model.setCurrentStep(7);
    // Cleared because the jump to step 7 asked for a layout of its own; what follows must add
    // none.
    layouts = 0;
    model.next();
    EXPECT_EQ(model.currentStep(), 7);
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Return to Credentials"));
}

TEST(AppSpecificPasswordGuideViewModel, APreviewNeverLeavesTheGuide)
{
    // Starts on step 7, where primary() would otherwise end in onDone.
    AppSpecificPasswordGuideViewModel preview(7, true);
    int done = 0;
    QList<QUrl> opened;
    preview.onDone = [&] { ++done; };
    preview.openURL = [&](const QUrl &url) { opened << url; };
    preview.openAccountPage();
    preview.openInstructions();
    preview.setCurrentStep(7);
    preview.primary();
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(opened.isEmpty());
    // Moving between steps still works in a preview; only the ways out are cut.
    preview.back();
    EXPECT_EQ(preview.currentStep(), 6);

    // The counterpart without the preview flag writes to the same list, which shows that the list
    // stayed empty above because of the preview and not because of the wiring.
    AppSpecificPasswordGuideViewModel live;
    live.openURL = [&](const QUrl &url) { opened << url; };
    live.openInstructions();
    EXPECT_EQ(opened, QList<QUrl> {QUrl(QStringLiteral("https://support.apple.com/en-us/102654"))});
}

TEST(AppPasswordGuideController, AStepsFrameKeepsTheTopEdgeWithinTheScreensMargin)
{
    // The frame must stay 12 inside each screen edge. On this screen the lowest bottom is 900 - 12
    // = 888, so a height of 600 forces the top to 888 - 600 = 288. The rightmost left edge is 1440
    // - 12 - 440 = 988. A wanted height of 1000 is cut to 900 - 24 = 876.
    const QRectF screen(0, 0, 1440, 900);
    const struct
    {
        const char *why;
        QRectF current;
        QSizeF wanted;
        QRectF expected;
    } cases[] = {
        {"grows downwards", {900, 100, 440, 470}, {440, 540}, {900, 100, 440, 540}},
        {"shrinks upwards from the bottom", {900, 100, 440, 600}, {440, 470}, {900, 100, 440, 470}},
        {"pushed up at the bottom margin", {900, 400, 440, 470}, {440, 600}, {900, 288, 440, 600}},
        {"kept below the top margin", {900, 2, 440, 470}, {440, 470}, {900, 12, 440, 470}},
        {"pulled in from the right", {1300, 100, 440, 470}, {440, 470}, {988, 100, 440, 470}},
        {"pulled in from the left", {-50, 100, 440, 470}, {440, 470}, {12, 100, 440, 470}},
        {"a short screen", {900, 100, 440, 470}, {440, 1000}, {900, 12, 440, 876}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppPasswordGuideController::resizedFrame(c.current, c.wanted, screen), c.expected) << c.why;
    // Too small in both directions: the size shrinks to 300 - 24 = 276 by 200 - 24 = 176 and the
    // frame sits on the margin.
    EXPECT_EQ(AppPasswordGuideController::resizedFrame({0, 0, 440, 470}, {440, 470}, {0, 0, 300, 200}),
        QRectF(12, 12, 276, 176));
}

TEST(AppPasswordGuideController, TheSavedFrameReadsBackAndNonsenseIsIgnored)
{
    // The negative top checks that the sign survives the text, as a screen placed above the main
    // one needs.
    const QRect frame(120, -40, 440, 470);
    EXPECT_EQ(AppPasswordGuideController::frameFromText(AppPasswordGuideController::frameText(frame)), frame);
    // Among these are too few and too many fields, words in place of numbers, and a width of zero.
    // Each has to give no frame at all instead of a partly read one.
    for (const char *text : {"", "1 2 3", "a b c d", "10 10 0 400", "1 2 3 4 5"})
        EXPECT_EQ(AppPasswordGuideController::frameFromText(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST(AppPasswordGuideController, OpensTheAccountPageAndAPanelTopRightSizedToTheFirstStep)
{
    PasswordGuide guide;
    guide.show(true);
    EXPECT_EQ(guide.workspace->openedURLs, QList<QUrl> {kAccountPage});
    QQuickWindow *panel = guide.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->title(), QStringLiteral("Vellport \u2014 App-Specific Password Setup"));
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel->width(), 440);
    const QRect available = guide.available();
    // Step 1 wants 460; a lower screen limits the panel to its height less a margin of 12 at top
    // and bottom.
    EXPECT_EQ(panel->height(), std::min(460, available.height() - 24));
    // QRect::right() is left + width - 1, hence the + 1 on both sides. With an available area from
    // 0 to 1440 the panel's right edge lands on 1416.
    EXPECT_EQ(panel->frameGeometry().right() + 1, available.right() + 1 - 24);
    EXPECT_EQ(panel->frameGeometry().top(), available.top() + 24);
    EXPECT_EQ(guide.model()->currentStep(), 1);
    // The place is remembered from the first show on.
    EXPECT_EQ(AppPasswordGuideController::frameFromText(guide.defaults->stringValue(QStringLiteral("AppSpecificPasswordGuide"))),
        panel->frameGeometry());
}

TEST(AppPasswordGuideController, NextAndBackResizeThePanelKeepingItsTopEdge)
{
    PasswordGuide guide;
    guide.show(false);
    QQuickWindow *panel = guide.panel();
    panel->setFramePosition(QPoint(guide.available().left() + 40, guide.available().top() + 30));
    // The expected top is carried from step to step, because a push upwards is not undone when the
    // panel shrinks again.
    int top = panel->frameGeometry().top();
    const int margin = guide.available().top() + 12;
    // With 600 available from 0, this is 576: step 5 is cut from 600 to 576 and its top moves from
    // 30 to 12. Going back to 550 would leave room for a top of 38, but it stays at 12.
    const int bounds = guide.available().height() - 24;
    // The panel starts on step 1, so four "next" reach step 5 and the "back" returns to step 4.
    const struct
    {
        const char *action;
        int height;
    } steps[] = {{"next", 470}, {"next", 540}, {"next", 550}, {"next", 600}, {"back", 550}};
    for (const auto &step : steps) {
        if (QString::fromLatin1(step.action) == QLatin1String("next"))
            guide.model()->next();
        else
            guide.model()->back();
        EXPECT_EQ(panel->height(), std::min(step.height, bounds)) << step.action;
        // Pushed up only as far as the bottom margin asks, and it stays there.
        top = std::max(margin, std::min(top, margin + bounds - panel->height()));
        EXPECT_EQ(panel->frameGeometry().top(), top) << step.action;
    }
    EXPECT_EQ(panel->frameGeometry().left(), guide.available().left() + 40);
}

TEST(AppPasswordGuideController, ShowingAVisibleGuideAgainRestartsOnlyWhenThePageOpensAndKeepsTheNewestReturn)
{
    PasswordGuide guide;
    guide.show(true, QStringLiteral("first"));
    guide.model()->next();
    guide.model()->next();
    QQuickWindow *panel = guide.panel();

    // Without opening the page, the visible guide keeps its panel and its step 3, and the
    // workspace sees no second URL.
    guide.show(false, QStringLiteral("second"));
    EXPECT_EQ(guide.panel(), panel);
    EXPECT_EQ(guide.model()->currentStep(), 3);
    EXPECT_EQ(guide.workspace->openedURLs.size(), 1);

    // Asking for the page again restarts the same panel at step 1, and its height follows.
    guide.show(true, QStringLiteral("third"));
    EXPECT_EQ(guide.panel(), panel);
    EXPECT_EQ(guide.model()->currentStep(), 1);
    EXPECT_EQ(guide.workspace->openedURLs.size(), 2);
    EXPECT_EQ(panel->height(), std::min(460, guide.available().height() - 24));

    guide.model()->setCurrentStep(7);
    guide.model()->primary();
    // Only the newest callback runs; those of the first two calls were replaced, not queued.
    EXPECT_EQ(guide.returns, QStringList {QStringLiteral("third")});
}

TEST(AppPasswordGuideController, ReturnToCredentialsBringsTheProgramForwardAndLeavesThePanelOpen)
{
    // An ordinary window of the program, which has to receive the keyboard when the guide returns.
    QQuickWindow main;
    main.resize(400, 300);
    main.show();
    PasswordGuide guide;
    guide.show(true);
    QQuickWindow *panel = guide.panel();
    panel->requestActivate();
    // The panel must hold the focus first, or the check for `main` below could pass merely because
    // showing that window had focused it.
    waitUntil([&] { return QGuiApplication::focusWindow() == panel; });
    guide.model()->setCurrentStep(7);
    guide.model()->primary();
    EXPECT_EQ(guide.returns.size(), 1);
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &main; }));
    EXPECT_EQ(guide.panel(), panel);
    EXPECT_TRUE(panel->isVisible());
}

TEST(AppPasswordGuideController, ReturnToCredentialsWithoutAnOrdinaryWindowStillCallsBack)
{
    // The test opens no window besides the panel, so the callback must not depend on finding one
    // to bring forward.
    PasswordGuide guide;
    guide.show(false);
    guide.model()->setCurrentStep(7);
    guide.model()->primary();
    EXPECT_EQ(guide.returns.size(), 1);
}

TEST(AppPasswordGuideController, ClosingDropsThePanelAndTheNextShowStartsAnew)
{
    PasswordGuide guide;
    guide.show(false);
    guide.model()->next();
    // A QPointer turns null when its object is deleted, so it can follow the first model beyond
    // the close.
    QPointer<AppSpecificPasswordGuideViewModel> model = guide.model();

    guide.controller->close();
    EXPECT_EQ(guide.panel(), nullptr);
    EXPECT_EQ(guide.model(), nullptr);
    // Closing a guide that is already closed must do nothing.
    guide.controller->close();

    guide.show(false);
    EXPECT_EQ(guide.model()->currentStep(), 1);
    // The panel's own close button counts the same.
    guide.model()->next();
    guide.panel()->close();
    // Lets queued events run before the panel is looked up again, as the window was closed
    // directly and not through the controller.
    QCoreApplication::processEvents();
    EXPECT_EQ(guide.panel(), nullptr);
    guide.show(false);
    EXPECT_EQ(guide.model()->currentStep(), 1);
    // Still the model of the very first show, not the one just opened.
    EXPECT_TRUE(isDeletedLater(model));
}

TEST(AppPasswordGuideController, ANewControllerOpensThePanelWhereTheUserLeftIt)
{
    PasswordGuide guide;
    guide.show(false);
    const QPoint moved(guide.available().left() + 60, guide.available().top() + 80);
    guide.panel()->setFramePosition(moved);
    // Gives any queued move event its turn before the close, so that the new position can be
    // saved.
    QCoreApplication::processEvents();
    guide.controller->close();

    // The new controller shares only the defaults with the old one as far as position goes, so a
    // matching place can come only from what was saved.
    guide.remake();
    guide.show(false);
    EXPECT_EQ(guide.panel()->frameGeometry().topLeft(), moved);
}
