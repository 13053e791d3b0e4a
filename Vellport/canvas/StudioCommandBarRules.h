#pragma once

// The rules of the command bar: the one status line it shows for the selected app (a build in progress, the last
// completed release with its publication, or the release of a run that failed after an address took its push, a
// failed or cancelled run, a last release that never reached the website, whose push is not confirmed or reached only
// some addresses (unless the website folder it was published from is lost, which the readiness then says), or the
// app's readiness) and its accessible labels. Texts are looked up in the string table.

#include "StudioPipelineState.h"
#include "profiles/ProjectProfile.h"

#include <QString>
#include <optional>

struct CommandBarStatus
{
    enum class Kind {
        noApp,
        building,
        completedRelease,
        failedRun,
        notOnWebsite,
        websiteNotConfirmed,
        websiteNeedsAttention,
        readiness,
    };

    Kind kind = Kind::noApp;
    QString text;
    // A design symbol; empty for none.
    QString symbol;
    // A colour role of the design tokens; for the readiness line the readiness colour as given.
    QString colorRole;
    // The tool tip; empty for none.
    QString help;
    // The completed release's disk image, which Reveal in Finder shows.
    std::optional<QString> revealPath;
};

// An app's readiness as the bar shows it: colour role, short phrase and help sentence.
struct CommandBarReadiness
{
    QString color;
    QString text;
    QString help;
    // The website folder the app's releases were published from is not found (ProfileReadiness::websiteFolderLost):
    // the readiness goes before what the line says of the last release on the website.
    bool websiteFolderLost = false;
};

class StudioCommandBarRules
{
public:
    // `projectFound`: the app's project is there, as the canvas reads it. A missing one goes before everything but a
    // run under way, as it does in the canvas: the readiness says so.
    static CommandBarStatus status(const std::optional<ProjectProfile> &profile, const QString &targetVersion,
        const CommandBarReadiness &readiness, const StudioPipelineState &pipeline, bool projectFound = true);

    // The Ship Release button's accessible label.
    static QString shipAccessibilityLabel(const QString &appName, const QString &targetVersion);
    // The console button's accessible label: it names what pressing it does.
    static QString consoleAccessibilityLabel(bool isConsoleExpanded);

private:
    static CommandBarStatus completedRelease(const ProjectProfile &profile, const ReleaseManifest &manifest);
};
