#pragma once

// The visible frame of the main screen (the screen area without the menu bar and the Dock), read whenever it
// is asked for and from whatever thread asks: the installer layout writer reads it at write time, on the disk
// image build's worker thread. Tests put a screen of their own in its place.

#include <QRectF>
#include <memory>
#include <optional>

class QCoreApplication;

class MainScreen
{
public:
    virtual ~MainScreen() = default;

    // Absent when there is no screen.
    virtual std::optional<QRectF> visibleFrame() const = 0;

    // The GUI application's primary screen (see visibleFrameOf).
    static std::shared_ptr<const MainScreen> system();

    // The visible frame of `application`'s primary screen, read on the application's (GUI) thread: directly when
    // called there, else through a call queued to that thread that the caller waits for, so the GUI thread must
    // be running its event loop (as it is while it awaits a build). No screen without a GUI application, while
    // it shuts down, or when it drops the call unanswered.
    static std::optional<QRectF> visibleFrameOf(QCoreApplication *application);
};
