#pragma once

// When the X server goes away under the running program (some logouts end the display before they send any
// signal), the program ends as its Quit ends it: what listens for the application's aboutToQuit runs, what it is
// writing lands, and it ends with 0. Left to the platform it would end at once and twice over: Qt's xcb plugin calls
// exit(1) on the main thread once it finds the connection broken, and the I/O error handler of Xlib exits too, on
// whichever thread meets the broken connection first (the render thread, swapping a frame); two threads in exit()
// crash, and neither waits for the writers. Here the first thread that meets the loss ends the process, once, and
// any other waits for it. On the main thread it runs the quit; on another thread it asks the main thread to run it,
// and when the main thread can't come (it waits for that very thread to draw a frame), it waits for the writers
// itself. However it goes, the end is bounded: after ten seconds the process ends without what did not land (the
// files it replaces stay whole). Nothing changes on other platforms, or while the display stays.

#include <functional>

class DisplayLoss
{
public:
    // With the xcb platform, just before the event loop runs (the windows and the writers exist):
    // `waitForWriters` returns once what the program has handed its writers is on disk; it must be safe on any
    // thread. The quit's own hooks are what listens for aboutToQuit.
    static void watch(std::function<void()> waitForWriters);
    // After the event loop has returned with `exitCode`: the program quits by itself, and waits for its writers;
    // a display lost meanwhile waits for that too.
    static void quitting(int exitCode);
    // The writers are done: a display lost from now on ends the process at once, with that exit code.
    static void quitDone();
};
