#include "FloatingGuidePanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtGui/qguiapplication_platform.h>

#if VELLPORT_HAS_XCB
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace {

const char *const guidePanelProperty = "_vellport_floatingGuidePanel";

// The program's window, panels aside, that had the keyboard last; followed from `followKeyboardWindow` on.
QPointer<QWindow> &lastKeyboardWindow()
{
    static QPointer<QWindow> window;
    return window;
}

void rememberKeyboardWindow(QWindow *window)
{
    if (window && !FloatingGuidePanel::isPanel(window))
        lastKeyboardWindow() = window;
}

// From the first call on (the first panel made, or the first activation), so closing a guide can hand the
// keyboard back to the window the user left for it.
void followKeyboardWindow()
{
    static const bool following = [] {
        rememberKeyboardWindow(QGuiApplication::focusWindow());
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, &rememberKeyboardWindow);
        return true;
    }();
    Q_UNUSED(following);
}

#if VELLPORT_HAS_XCB
// Every workspace: the window manager keeps the window on all of them from its first mapping on.
void setOnAllWorkspacesBeforeMapping(QWindow &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    static const char name[] = "_NET_WM_DESKTOP";
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, sizeof(name) - 1, name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), atom, XCB_ATOM_CARDINAL,
        32, 1, &allDesktops);
    xcb_flush(connection);
}
#endif

} // namespace

QQmlEngine &FloatingGuidePanel::fallbackEngine()
{
    // Lives as long as the process, like the panels made in it.
    static auto *engine = [] {
        auto *made = new QQmlEngine();
        return made;
    }();
    return *engine;
}

QQuickWindow *FloatingGuidePanel::create(QQmlEngine &engine, const QString &file, const QVariantMap &properties)
{
    followKeyboardWindow();
    // The program's modules live in its resources.
    if (!engine.importPathList().contains(QStringLiteral("qrc:/")))
        engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vellport/Guides/") + file));
    QObject *object = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qWarning().noquote() << "The floating guide" << file << "could not be made:" << component.errorString();
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    window->setProperty(guidePanelProperty, true);
    // The window system's frame around it is known from here on, so it is placed by its frame.
    window->create();
    return window;
}

QScreen *FloatingGuidePanel::screenUnderPointer()
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

QRect FloatingGuidePanel::topRightFrame(const QSize &frameSize, const QRect &availableGeometry)
{
    const int right = availableGeometry.x() + availableGeometry.width() - screenInset;
    return QRect(QPoint(right - frameSize.width(), availableGeometry.y() + screenInset), frameSize);
}

void FloatingGuidePanel::placeTopRight(QQuickWindow &panel)
{
    const QMargins margins = panel.frameMargins();
    const QSize frameSize = panel.size().grownBy(margins);
    QScreen *screen = screenUnderPointer();
    if (!screen) {
        // Nowhere to measure from: the window system centres it.
        return;
    }
    panel.setScreen(screen);
    panel.setFramePosition(topRightFrame(frameSize, screen->availableGeometry()).topLeft());
}

void FloatingGuidePanel::applyWindowHints(QQuickWindow &panel)
{
    panel.setFlag(Qt::WindowStaysOnTopHint, true);
    // Read by the window system integration as it maps the window: no user time, so no activation.
    panel.setProperty("_q_showWithoutActivating", true);
    panel.setTransientParent(nullptr);
#if VELLPORT_HAS_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !panel.isVisible()) {
        panel.create();
        setOnAllWorkspacesBeforeMapping(panel);
    }
#endif
}

void FloatingGuidePanel::showWithoutActivating(QQuickWindow &panel)
{
    if (!panel.isVisible())
        applyWindowHints(panel);
    panel.show();
    panel.raise();
}

bool FloatingGuidePanel::isPanel(const QWindow *window)
{
    return window && window->property(guidePanelProperty).toBool();
}

QWindow *FloatingGuidePanel::mainWindow()
{
    QWindow *firstOrdinary = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || isPanel(window) || window->type() != Qt::Window)
            continue;
        if (window->property("isMainWindow").toBool())
            return window;
        if (!firstOrdinary)
            firstOrdinary = window;
    }
    return firstOrdinary;
}

void FloatingGuidePanel::activateApplication()
{
    followKeyboardWindow();
    // Where the keyboard is, it stays: a release started from the main window must leave Ctrl+. working there.
    if (QWindow *focus = QGuiApplication::focusWindow(); focus && !isPanel(focus))
        return;
    QWindow *target = lastKeyboardWindow();
    if (!target || !target->isVisible())
        target = mainWindow();
    if (!target)
        return;
    target->raise();
    target->requestActivate();
}
