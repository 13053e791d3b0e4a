#include "StudioOpenPanels.h"

#include <QGuiApplication>

StudioOpenPanels::StudioOpenPanels(QObject *parent)
    : QObject(parent)
{
}

QWindow *StudioOpenPanels::chooseWindow(QWindow *keyWindow, const QList<QWindow *> &windows, const WindowFacts &facts)
{
    QWindow *chosen = keyWindow;
    if (!chosen) {
        for (QWindow *window : windows) {
            // The system's own file-access windows are never a panel's host.
            if (facts.isVisible(window) && !facts.className(window).contains(QLatin1String("NSPowerbox"))) {
                chosen = window;
                break;
            }
        }
    }
    if (!chosen || facts.hasSheet(chosen))
        return nullptr;
    return chosen;
}

QWindow *StudioOpenPanels::presentationWindow()
{
    const WindowFacts facts {
        [](QWindow *window) { return window->isVisible(); },
        &StudioOpenPanels::hasSheet,
        [](QWindow *window) { return QString::fromLatin1(window->metaObject()->className()); },
    };
    return chooseWindow(QGuiApplication::focusWindow(), QGuiApplication::topLevelWindows(), facts);
}

void StudioOpenPanels::presentAsSheet(QObject *dialog)
{
    if (!dialog)
        return;
    QWindow *window = presentationWindow();
    // The application comes to the front with its panel.
    if (window)
        window->requestActivate();
    dialog->setProperty("parentWindow", QVariant::fromValue(window));
    QMetaObject::invokeMethod(dialog, "open");
}

bool StudioOpenPanels::hasSheet(QWindow *window)
{
    if (!window)
        return false;
    const QWindow *modal = QGuiApplication::modalWindow();
    if (modal && modal != window && modal->transientParent() == window)
        return true;
    for (const QObject *child : window->findChildren<QObject *>()) {
        if (child->inherits("QQuickPopup") && child->property("modal").toBool() && child->property("opened").toBool())
            return true;
    }
    return false;
}
