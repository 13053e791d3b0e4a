/*
 * Adds Sparkle's import, view model, environment object and menu command to the source text of a
 * SwiftUI app by searching for known snippets and inserting others next to them. The edits in
 * patched run in a fixed order on one copy, and later ones look for text that earlier ones may
 * have inserted. Callers should ask isAlreadyIntegrated first, because patched does not itself
 * look for an existing update button before adding the command.
 */
#include "AppEntryPatcher.h"

#include <QStringList>

namespace {

// Starts with a newline because it is inserted directly behind an opening brace; the closing
// newline leaves a blank line before what follows.
const QString kPropertyLines = QStringLiteral("\n    @StateObject private var updaterVM = SparkleUpdaterViewModel()\n");
const QString kEnvironmentMark = QStringLiteral("environmentObject(updaterVM)");
const QString kEnvironmentLine = QStringLiteral("\n        .environmentObject(updaterVM)");
const QString kStandardWindow = QStringLiteral("WindowGroup {\n            ContentView()\n        }");
const QString kCommandGroup = QStringLiteral(
    "\n            CommandGroup(after: .appInfo) {\n                CheckForUpdatesButton()\n            }");
const QString kCommandsBlock = QStringLiteral("\n        .commands {") + kCommandGroup + QStringLiteral("\n        }");

bool hasViewModel(const QString &text)
{
    return text.contains(QLatin1String("SparkleUpdaterViewModel")) || text.contains(QLatin1String("updaterVM"));
}

// The position just after the brace that closes the first block opened from `from` on; -1 when the text ends
// first. With `needsOpening`, a closing brace before any opening one does not count.
qsizetype blockEnd(const QString &text, qsizetype from, bool needsOpening)
{
    int depth = 0;
    bool opened = false;
    // Counts braces as plain characters. In "G { A { } }" the depth goes 1, 2, 1, 0, and the
    // result is 11, just behind the last brace.
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('{')) {
            ++depth;
            opened = true;
        } else if (text[i] == QLatin1Char('}')) {
            --depth;
            if (depth == 0 && (opened || !needsOpening))
                return i + 1;
        }
    }
    return -1;
}

} // namespace

bool AppEntryPatcher::isEntryCandidate(const QString &text)
{
    return text.contains(QLatin1String("@main")) || text.contains(QLatin1String(": App {"));
}

bool AppEntryPatcher::isAlreadyIntegrated(const QString &text)
{
    return text.contains(QLatin1String("CheckForUpdatesButton")) || text.contains(QLatin1String("CheckForUpdatesView"));
}

std::optional<QString> AppEntryPatcher::patched(const QString &original, const QString &appName)
{
    QString text = original;
    bool changed = false;

    if (!text.contains(QLatin1String("import Sparkle"))) {
        text.replace(QStringLiteral("import SwiftUI"), QStringLiteral("import SwiftUI\nimport Sparkle"));
        changed = true;
    }

    if (!hasViewModel(text)) {
        const QString header = QStringLiteral("struct ") + appName + QStringLiteral(": App {");
        text.replace(header, header + kPropertyLines);
        changed = true;
        // The header is found only if the struct is named exactly after appName. When it is not,
        // the property goes behind the first ": App {", whose length is the 7 below.
        if (!hasViewModel(text)) {
            const qsizetype entry = text.indexOf(QLatin1String(": App {"));
            if (entry >= 0)
                text.insert(entry + 7, kPropertyLines);
        }
    }

    // Asked again because the property may have found no place; without it the modifier would
    // refer to an undeclared name.
    if (hasViewModel(text) && !text.contains(kEnvironmentMark)) {
        if (text.contains(kStandardWindow)) {
            text.replace(kStandardWindow, kStandardWindow + kEnvironmentLine);
            changed = true;
        }
        // Still missing when the window differs from the template in content or indentation, so
        // its closing brace is located by counting.
        if (!text.contains(kEnvironmentMark)) {
            const qsizetype window = text.indexOf(QLatin1String("WindowGroup {"));
            const qsizetype end = window < 0 ? -1 : blockEnd(text, window, false);
            if (end >= 0) {
                text.insert(end, kEnvironmentLine);
                changed = true;
            }
        }
    }

    const qsizetype commands = text.indexOf(QLatin1String(".commands {"));
    if (commands >= 0) {
        // 11 is the length of ".commands {", which puts the group first inside the existing block.
        text.insert(commands + 11, kCommandGroup);
        return text;
    }
    const qsizetype environment = text.indexOf(QLatin1String(".environmentObject(updaterVM)"));
    if (environment >= 0) {
        // 29 is the length of the searched text, so the block follows its closing parenthesis.
        text.insert(environment + 29, kCommandsBlock);
        return text;
    }
    // Reached when there is neither a commands block nor the environment modifier to attach to, as
    // with a DocumentGroup scene.
    for (const QString &word :
        {QStringLiteral("WindowGroup"), QStringLiteral("Window"), QStringLiteral("DocumentGroup")}) {
        const qsizetype scene = text.indexOf(word);
        if (scene < 0)
            continue;
        const qsizetype end = blockEnd(text, scene, true);
        if (end >= 0) {
            text.insert(end, kCommandsBlock);
            return text;
        }
        // A scene was found but its block never closes. Edits made so far are returned without the
        // command; with none made, the next word is tried.
        if (changed)
            return text;
    }
    return changed ? std::optional<QString>(text) : std::nullopt;
}
