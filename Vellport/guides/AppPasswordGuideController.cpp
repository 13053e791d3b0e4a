/*
 * Runs a single floating guide panel with its model: builds both, fits the window to the model's
 * content and remembers its frame in the user defaults. show() reuses a visible panel; otherwise
 * it tears down what is left, creates a new pair, connects them, restores or chooses a place and
 * only then starts saving the frame. Hiding the window, close() and the destructor all end in
 * teardown(), which may run twice because it clears its pointers first.
 */
#include "AppPasswordGuideController.h"

#include "FloatingGuidePanel.h"
#include "foundation/SettingsUserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

AppPasswordGuideController &AppPasswordGuideController::shared()
{
    // Lives as long as the process; its panel goes with the application's windows.
    static auto *controller = new AppPasswordGuideController();
    return *controller;
}

AppPasswordGuideController::AppPasswordGuideController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // The standard defaults are not owned here, so the shared pointer gets a deleter that does
    // nothing.
    if (!m_environment.defaults)
        m_environment.defaults = std::shared_ptr<UserDefaults>(&SettingsUserDefaults::standard(), [](UserDefaults *) {});
}

AppPasswordGuideController::~AppPasswordGuideController()
{
    if (m_panel)
        m_panel->close();
    teardown();
}

void AppPasswordGuideController::setEngine(QQmlEngine *engine)
{
    if (m_engine == engine)
        return;
    // An open panel was built by the old engine, so it goes before the engine is exchanged.
    close();
    m_engine = engine;
    if (engine)
        connect(engine, &QObject::destroyed, this, &AppPasswordGuideController::close);
}

QQmlEngine *AppPasswordGuideController::engine()
{
    return m_engine ? m_engine.data() : &FloatingGuidePanel::fallbackEngine();
}

StudioWorkspace &AppPasswordGuideController::workspace() const
{
    return m_environment.workspace ? *m_environment.workspace : *StudioWorkspace::shared();
}

void AppPasswordGuideController::show(bool openAccountPage, std::function<void()> onReturnToCredentials)
{
    // Replaced even when the panel is already open, so the latest caller is the one returned to;
    // an empty function drops the earlier one.
    m_onReturnToCredentials = std::move(onReturnToCredentials);
    const QUrl accountPage = AppSpecificPasswordGuideViewModel::accountPageURL;
    if (openAccountPage && accountPage.isValid())
        workspace().openURL(accountPage);

    if (m_panel && m_panel->isVisible()) {
        // The step is set only when the account page was opened as well; otherwise a visible guide
        // stays where the user left it.
        if (openAccountPage && m_viewModel)
            m_viewModel->setCurrentStep(1);
        FloatingGuidePanel::showWithoutActivating(*m_panel);
        return;
    }
    // A hidden panel counts as closed: a new one and a new model replace it.
    teardown();

    auto *model = new AppSpecificPasswordGuideViewModel(7, false);
    QQuickWindow *panel = FloatingGuidePanel::create(*engine(), QStringLiteral("AppSpecificPasswordGuidePanel.qml"),
        {{QStringLiteral("model"), QVariant::fromValue(model)}});
    // Without a panel nothing else holds the model, so it is deleted at once. Both members are
    // still null, so the next show() tries again.
    if (!panel) {
        delete model;
        return;
    }
    panel->resize(int(panelWidth), int(initialHeight));

    // The model is deleted later and its callbacks could run after the controller has gone, so
    // they go through a guarded pointer.
    QPointer<AppPasswordGuideController> weakSelf(this);
    model->onLayoutChange = [weakSelf] {
        if (weakSelf)
            weakSelf->resizePanel();
    };
    m_viewModel = model;
    m_panel = panel;
    model->openURL = [weakSelf](const QUrl &url) {
        if (weakSelf && url.isValid())
            weakSelf->workspace().openURL(url);
    };
    model->onDone = [weakSelf] {
        if (weakSelf)
            weakSelf->returnToCredentials();
        else
            FloatingGuidePanel::activateApplication();
    };
    // The panel is guarded too and passed along, so that a signal from a window already replaced
    // is told apart from one of the current panel.
    connect(panel, &QWindow::visibleChanged, this,
        [this, panel = QPointer<QQuickWindow>(panel)] { panelVisibilityChanged(panel); });
    connect(panel, &QWindow::screenChanged, this, &AppPasswordGuideController::resizePanel);

    m_savesFrame = false;
    const std::optional<QRect> saved = frameFromText(m_environment.defaults->stringValue(frameKey));
    if (saved) {
        // When no screen holds the saved centre, as after a monitor was unplugged, the panel keeps
        // its screen and resizePanel() pulls the frame back into it. Only the position is
        // restored; the size comes from the content.
        if (QScreen *screen = QGuiApplication::screenAt(saved->center()))
            panel->setScreen(screen);
        panel->setFramePosition(saved->topLeft());
    } else {
        FloatingGuidePanel::placeTopRight(*panel);
    }
    resizePanel();
    // From now on every move is remembered.
    m_savesFrame = true;
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(panel, signal, this, &AppPasswordGuideController::saveFrame);
    // Stores the first frame too, even if the panel is never moved.
    saveFrame();
    FloatingGuidePanel::showWithoutActivating(*panel);
}

QRectF AppPasswordGuideController::resizedFrame(
    const QRectF &currentFrame, const QSizeF &wantedFrameSize, const QRectF &available)
{
    // With a margin of 10, say, and 1000 by 800 available, the bounds run from 10 to 990 and from
    // 10 to 790. A frame at (900, 600) that wants 400 by 300 then lands at (590, 490), its size
    // unchanged.
    const QRectF bounds = available.adjusted(screenMargin, screenMargin, -screenMargin, -screenMargin);
    const double width = std::min(bounds.width(), wantedFrameSize.width());
    const double height = std::min(bounds.height(), wantedFrameSize.height());
    const double x = std::min(bounds.right() - width, std::max(currentFrame.left(), bounds.left()));
    // The top edge stays: the panel grows or shrinks downwards, pushed up when it would cross the bottom margin,
    // and never above the top one.
    const double y = std::max(bounds.top(), std::min(currentFrame.top(), bounds.bottom() - height));
    return QRectF(x, y, width, height);
}

void AppPasswordGuideController::resizePanel()
{
    if (!m_panel || !m_viewModel)
        return;
    QScreen *screen = m_panel->screen() ? m_panel->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins margins = m_panel->frameMargins();
    // The content height is without the window's decorations, while positions and limits are for
    // the whole frame, so the margins are added here and taken off again for resize().
    const QSizeF wanted = QSizeF(panelWidth, m_viewModel->contentHeight()).grownBy(QMarginsF(margins));
    const QRect current = m_panel->frameGeometry();
    const QRect frame = resizedFrame(current, wanted, screen->availableGeometry()).toRect();
    // Moving the window can change its screen, which calls this method again; stopping at an
    // unchanged frame ends that round.
    if (frame == current)
        return;
    m_panel->setFramePosition(frame.topLeft());
    m_panel->resize(frame.size().shrunkBy(margins));
}

QString AppPasswordGuideController::frameText(const QRect &frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> AppPasswordGuideController::frameFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Text that is not exactly four whole numbers with a positive size counts as nothing saved:
    // "-50 20 300 400" is accepted, as a screen may lie left of the origin, but "10 20 300" and
    // "10 20 0 400" are not.
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

void AppPasswordGuideController::saveFrame()
{
    if (m_savesFrame && m_panel)
        m_environment.defaults->setValue(frameKey, frameText(m_panel->frameGeometry()));
}

void AppPasswordGuideController::returnToCredentials()
{
    // Calls a copy, because the callback may call show(), which replaces the member while it runs.
    const std::function<void()> callback = m_onReturnToCredentials;
    FloatingGuidePanel::activateApplication();
    if (callback)
        callback();
}

void AppPasswordGuideController::close()
{
    // Closing a visible panel already runs teardown() through visibleChanged; the call below
    // covers a panel that was hidden before and so sends no signal.
    if (m_panel)
        m_panel->close();
    teardown();
}

void AppPasswordGuideController::panelVisibilityChanged(QQuickWindow *panel)
{
    if (panel && panel == m_panel && !panel->isVisible())
        teardown();
}

void AppPasswordGuideController::teardown()
{
    m_savesFrame = false;
    // The members are cleared before anything else happens, so a nested call finds nothing left to
    // do.
    QQuickWindow *panel = m_panel;
    AppSpecificPasswordGuideViewModel *model = m_viewModel;
    m_panel = nullptr;
    m_viewModel = nullptr;
    if (panel) {
        // From here on the dying window can neither save its frame nor resize itself through this
        // controller.
        disconnect(panel, nullptr, this, nullptr);
        // The window goes before its model, so no binding of its view sees the model gone.
        panel->deleteLater();
    }
    if (model) {
        model->onLayoutChange = {};
        model->onDone = {};
        // Deletion is deferred for both because this can run inside a signal of the window or a
        // callback of the model.
        model->deleteLater();
    }
}
