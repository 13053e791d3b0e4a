#pragma once

// The floating form of the Developer ID certificate guide: one panel for the process, above every other window,
// that polls the keychain every 1.5 seconds of its clock while it is shown, so the new certificate is noticed as soon
// as Xcode has made it. Opened from the signing screens and the guide's sheet, closed by the guide itself (finish,
// development signing, Escape), by its close button and by the start of a release. Main thread only.
//
// Keys of the panel: Escape finishes the guide, Return or Enter takes the footer's primary action, Ctrl+comma
// opens Xcode's Settings. Every reaction it hands out holds the controller or the model weakly, so a tick, key
// or callback that arrives after the guide closed does nothing.

#include "XcodeGuideViewModel.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "tools/CertificateScanner.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <functional>
#include <memory>
#include <optional>

class FloatingXcodeGuideController : public QObject
{
    Q_OBJECT

public:
    static constexpr int pollInterval = 1500;
    static inline const QString panelTitle = QStringLiteral("Vellport \u2022 Developer ID Setup");

    struct Environment
    {
        // Opens Xcode; the platform's when null.
        std::shared_ptr<ApplicationLauncher> launcher;
        // Lists the keychain for every model the controller makes.
        CertificateScanner certScanner;
        // Times the keychain poll; the system clock when null.
        std::shared_ptr<Clock> clock;
    };

    // The process's one controller.
    static FloatingXcodeGuideController &shared();

    explicit FloatingXcodeGuideController(Environment environment = Environment(), QObject *parent = nullptr);
    ~FloatingXcodeGuideController() override;

    // The engine the panel's view is made in: the application's. Without one, the guides' own.
    void setEngine(QQmlEngine *engine);

    // Shows the guide at its first step (a visible one is only brought forward) and opens Xcode's Settings.
    // `onDone` runs when the user finishes the guide and at every keychain poll; `onUseDevSigned` before it when
    // the user continues with development signing instead.
    void show(bool isCertificateDetected, std::optional<QString> detectedCertificateName, std::function<void()> onDone,
        std::function<void()> onUseDevSigned = {});
    // Tears the panel down and brings the program's window forward.
    void close();
    // Brings Xcode forward with its Settings window open.
    void openXcode();

    QQuickWindow *panel() const { return m_panel; }
    XcodeGuideViewModel *viewModel() const { return m_viewModel; }
    bool isPolling() const { return m_watch.has_value(); }
    // One tick of the poll: a scan unless the panel is hidden or the last scan still runs.
    void pollTick();

private:
    // Ticks every poll interval on the clock until the guide goes.
    static QCoro::Task<void> poll(
        QPointer<FloatingXcodeGuideController> controller, std::shared_ptr<Clock> clock, CancellationToken cancel);
    void teardown(bool closeWindow);
    void panelVisibilityChanged(QQuickWindow *panel);
    QQmlEngine *engine();

    Environment m_environment;
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_panel;
    QPointer<XcodeGuideViewModel> m_viewModel;
    // While the guide is shown; ends the poll and the running scan's tool when the guide goes.
    std::optional<CancellationSource> m_watch;
};
