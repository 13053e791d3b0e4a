#pragma once

// Wires the updater into a SwiftUI app's entry file: "import Sparkle", one SparkleUpdaterViewModel as a state
// object, handed to the window's views as an environment object, and a "Check for Updates…" command after the
// app menu's about item. Plain text edits, each made only when what it adds is missing.

#include <QString>
#include <optional>

class AppEntryPatcher
{
public:
    // A text holding "@main" or ": App {".
    static bool isEntryCandidate(const QString &text);
    // A text that already shows the check-for-updates button or view.
    static bool isAlreadyIntegrated(const QString &text);
    // The patched text when there is something to write; nothing when the text is left alone.
    static std::optional<QString> patched(const QString &text, const QString &appName);
};
