#include "FloatingXcodeGuideController.h"

#include "FloatingGuidePanel.h"
#include "foundation/VellportError.h"

#include <chrono>

FloatingXcodeGuideController &FloatingXcodeGuideController::shared()
{
    // Lives as long as the process; its panel goes with the application's windows.
    static auto *controller = new FloatingXcodeGuideController();
    return *controller;
}

FloatingXcodeGuideController::FloatingXcodeGuideController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    if (!m_environment.launcher)
        m_environment.launcher = systemApplicationLauncher();
    if (!m_environment.clock)
        m_environment.clock = Clock::system();
}

FloatingXcodeGuideController::~FloatingXcodeGuideController()
{
    teardown(true);
}

void FloatingXcodeGuideController::setEngine(QQmlEngine *engine)
{
    if (m_engine == engine)
        return;
    // A panel made in another engine cannot outlive it.
    teardown(true);
    m_engine = engine;
    if (engine) {
        connect(engine, &QObject::destroyed, this, [this] { teardown(true); });
    }
}

QQmlEngine *FloatingXcodeGuideController::engine()
{
    return m_engine ? m_engine.data() : &FloatingGuidePanel::fallbackEngine();
}

void FloatingXcodeGuideController::openXcode()
{
    CertificateScanner::openXcode(*m_environment.launcher);
}

void FloatingXcodeGuideController::show(bool isCertificateDetected, std::optional<QString> detectedCertificateName,
    std::function<void()> onDone, std::function<void()> onUseDevSigned)
{
    if (m_panel && m_panel->isVisible()) {
        // The visible guide keeps its step, detection and reactions.
        FloatingGuidePanel::showWithoutActivating(*m_panel);
        openXcode();
        return;
    }
    // A hidden panel counts as closed: a new one and a new model replace it.
    teardown(true);

    QPointer<FloatingXcodeGuideController> weakSelf(this);
    const std::shared_ptr<ApplicationLauncher> launcher = m_environment.launcher;
    auto *model = new XcodeGuideViewModel(
        isCertificateDetected, std::move(detectedCertificateName), true,
        [launcher] { CertificateScanner::openXcode(*launcher); },
        [weakSelf, onDone] {
            if (weakSelf)
                weakSelf->close();
            if (onDone)
                onDone();
        },
        [weakSelf, onDone, onUseDevSigned] {
            if (weakSelf)
                weakSelf->close();
            if (onUseDevSigned)
                onUseDevSigned();
            if (onDone)
                onDone();
        },
        {}, onDone);
    model->certScanner = m_environment.certScanner;

    QQuickWindow *panel = FloatingGuidePanel::create(
        *engine(), QStringLiteral("FloatingXcodeGuidePanel.qml"), {{QStringLiteral("viewModel"), QVariant::fromValue(model)}});
    if (!panel) {
        delete model;
        return;
    }
    connect(panel, SIGNAL(escapePressed()), model, SLOT(done()));
    connect(panel, SIGNAL(returnPressed()), model, SLOT(primary()));
    connect(panel, SIGNAL(commandCommaPressed()), model, SLOT(openXcode()));
    connect(panel, &QWindow::visibleChanged, this, [this, panel = QPointer<QQuickWindow>(panel)] {
        panelVisibilityChanged(panel);
    });

    m_viewModel = model;
    m_panel = panel;
    FloatingGuidePanel::placeTopRight(*panel);
    FloatingGuidePanel::showWithoutActivating(*panel);
    openXcode();

    m_watch.emplace();
    auto polling = poll(QPointer(this), m_environment.clock, m_watch->token());
    Q_UNUSED(polling) // runs until the guide goes
}

QCoro::Task<void> FloatingXcodeGuideController::poll(
    QPointer<FloatingXcodeGuideController> controller, std::shared_ptr<Clock> clock, CancellationToken cancel)
{
    for (;;) {
        try {
            auto pause = clock->sleep(std::chrono::milliseconds(pollInterval), cancel);
            co_await pause;
        } catch (const CancellationError &) {
            co_return;
        }
        if (!controller || cancel.isCancelled())
            co_return;
        controller->pollTick();
    }
}

void FloatingXcodeGuideController::pollTick()
{
    // A slow or hung `security` must not pile up: no new scan (and no rescan asked of the opener) while the
    // guide's last one runs.
    if (!m_panel || !m_viewModel || !m_panel->isVisible() || m_viewModel->isScanning() || !m_watch)
        return;
    m_viewModel->scan(m_watch->token());
}

void FloatingXcodeGuideController::close()
{
    teardown(true);
    FloatingGuidePanel::activateApplication();
}

void FloatingXcodeGuideController::panelVisibilityChanged(QQuickWindow *panel)
{
    // The panel's own close button: the poll stops, nothing is called and the program stays where it is.
    if (panel && panel == m_panel && !panel->isVisible())
        teardown(false);
}

void FloatingXcodeGuideController::teardown(bool closeWindow)
{
    if (m_watch) {
        m_watch->cancel();
        m_watch.reset();
    }
    QQuickWindow *panel = m_panel;
    XcodeGuideViewModel *model = m_viewModel;
    m_panel = nullptr;
    m_viewModel = nullptr;
    if (panel) {
        if (closeWindow)
            panel->close();
        // The window goes before its model, so no binding of its view sees the model gone.
        panel->deleteLater();
    }
    if (model)
        model->deleteLater();
}
