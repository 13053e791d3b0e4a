#pragma once

// The floating form of the app-specific password guide: one panel for the process, above the browser, that
// grows and shrinks with the step so its illustration fits (keeping its top edge, within a 12-point margin of
// the screen's usable area) and remembers where the user put it ("AppSpecificPasswordGuide" in the defaults).
// The credentials sheet opens it with a return action and closes it after a save and when it goes; a release
// start closes it too. Its last step brings the program's window that had the keyboard before (the one with the
// credentials sheet) forward and runs the return action; the panel stays open. Main thread only.

#include "AppSpecificPasswordGuideViewModel.h"
#include "StudioWorkspace.h"
#include "foundation/UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRectF>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class AppPasswordGuideController : public QObject
{
    Q_OBJECT

public:
    static constexpr double panelWidth = 440;
    static constexpr double initialHeight = 600;
    static constexpr double screenMargin = 12;
    static inline const QString panelTitle = QStringLiteral("Vellport \u2014 App-Specific Password Setup");
    static inline const QString frameKey = QStringLiteral("AppSpecificPasswordGuide");

    struct Environment
    {
        // Where the panel's place is remembered; the standard defaults when null.
        std::shared_ptr<UserDefaults> defaults;
        // Opens web pages; the shared workspace when null.
        std::shared_ptr<StudioWorkspace> workspace;
    };

    // The process's one controller.
    static AppPasswordGuideController &shared();

    explicit AppPasswordGuideController(Environment environment = Environment(), QObject *parent = nullptr);
    ~AppPasswordGuideController() override;

    // The engine the panel's view is made in: the application's. Without one, the guides' own.
    void setEngine(QQmlEngine *engine);

    // Shows the guide (a visible one is brought forward, back at its first step when the page is opened) and
    // keeps the latest return action. With `openAccountPage` the account website opens in the browser first.
    void show(bool openAccountPage, std::function<void()> onReturnToCredentials);
    // Closes the panel if one is open; the program is not brought forward.
    void close();

    QQuickWindow *panel() const { return m_panel; }
    AppSpecificPasswordGuideViewModel *viewModel() const { return m_viewModel; }

    // The frame the panel takes for a step: the wanted size within the usable area less the margin, the left
    // and top edges kept unless that would leave the area.
    static QRectF resizedFrame(const QRectF &currentFrame, const QSizeF &wantedFrameSize, const QRectF &available);
    // The saved frame as the defaults keep it ("x y width height"), and read back; none when unreadable.
    static QString frameText(const QRect &frame);
    static std::optional<QRect> frameFromText(const QString &text);

private:
    void returnToCredentials();
    void resizePanel();
    void saveFrame();
    void panelVisibilityChanged(QQuickWindow *panel);
    void teardown();
    QQmlEngine *engine();
    StudioWorkspace &workspace() const;

    Environment m_environment;
    QPointer<QQmlEngine> m_engine;
    QPointer<AppSpecificPasswordGuideViewModel> m_viewModel;
    std::function<void()> m_onReturnToCredentials;
    QPointer<QQuickWindow> m_panel;
    bool m_savesFrame = false;
};
