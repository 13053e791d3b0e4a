#include "ApplicationWindows.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

namespace {

// A window that can be a main window: an ordinary top-level window, not a dialog, tool or popup of another.
bool canBecomeMain(const QWindow *window)
{
    return window->type() == Qt::Window && !window->transientParent();
}

class GuiApplicationWindows final : public ApplicationWindows
{
public:
    bool isActive() const override { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

    void activateAndShowMainWindow() override
    {
        // The windows are listed in no useful order: the settings window may come before the main window.
        QWindow *main = nullptr;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!canBecomeMain(window))
                continue;
            if (window->property("isMainWindow").toBool()) {
                main = window;
                break;
            }
            if (!main)
                main = window;
        }
        if (!main)
            return;
        if (main->windowState() & Qt::WindowMinimized)
            main->setWindowStates(main->windowStates() & ~Qt::WindowMinimized);
        main->show();
        main->raise();
        main->requestActivate();
    }

    void activate() override
    {
        if (QWindow *window = QGuiApplication::focusWindow())
            window->requestActivate();
    }

    QWindow *alertWindow() const override
    {
        if (QWindow *focus = QGuiApplication::focusWindow())
            return focus;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible())
                return window;
        }
        return nullptr;
    }

    bool showsSheet(QWindow *window) const override { return window && window->property("showsSheet").toBool(); }
};

} // namespace

ApplicationWindows &ApplicationWindows::system()
{
    static GuiApplicationWindows windows;
    return windows;
}
