#pragma once

// The desktop's own file chooser for every open panel. Desktops offer it to every program through the desktop
// portal on the session bus; Qt reaches it through its desktop-portal platform theme, which it picks by itself
// only inside a sandbox. So the program asks for that theme before its application object exists (Qt reads the
// theme once, when that object is made), and only where a portal with a file chooser answers: anywhere else
// (a bare X server, the tests) Qt's own drawn panel stays. A theme the user chose keeps.

#include <QByteArray>
#include <QString>
#include <chrono>

namespace DesktopFileChooser {

// The name of Qt's desktop-portal platform theme.
inline constexpr char portalTheme[] = "xdgdesktopportal";

// The theme to ask Qt for: the portal's when a portal answers and the user chose none; empty to leave Qt's choice.
QByteArray platformTheme(const QByteArray &usersTheme, bool portalAnswers);

// How long the start waits for the portal: the first window shows that much later when a portal never answers.
inline constexpr std::chrono::milliseconds portalWait {250};

// Whether the file chooser of the desktop portal answers on the bus at `busAddress`, in a version that can
// choose folders (3 or later). Only a portal the bus knows is asked (a process owns its name, or the bus starts one
// on demand, which asking does); the bus answers that itself. Safe before the application object exists; what has
// not answered within `wait` counts as no portal.
bool portalAnswers(const QString &busAddress, std::chrono::milliseconds wait);

// Where the session bus is: the address the desktop gives, else the user's bus in the runtime folder, else none
// (no session bus is started for this).
QString sessionBusAddress();

// Called once at the program's entry, before the application object: asks Qt for the portal's theme when
// `platformTheme` says so (waiting for the portal at most `wait`), and returns the theme asked for (empty for none).
// The setting is for this process alone: it is taken back once Qt has read it, so the programs started from here
// get the environment this one got.
QByteArray choosePlatformTheme(std::chrono::milliseconds wait = portalWait);

} // namespace DesktopFileChooser
