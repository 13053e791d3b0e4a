#pragma once

// What the version and build of an app's next release are worth against what the app already shipped: its
// project, its published feed and the releases recorded in its profile. The one rule every mark asks (the Notes
// step's callout, the stepper's Notes node, the readiness line of the sidebar and the command bar, and the
// review's version row): a build installed copies would ignore (not above the published feed's, nor above a
// recorded release an address of the website took) is the one blocker; a build below the project's, a
// version below the published one, a version already released (a second build of it) and a version below one
// released are warnings, and the release ships.
//
// Releases are built from a snapshot of the project, which then keeps its old numbers: what the editor proposes
// for the next release is therefore taken above the last released version and build, as after a completed
// release, and not from the project alone.

#include "profiles/ProjectProfile.h"
#include "profiles/ReleaseManifest.h"
#include "tools/VersionInfo.h"
#include "tools/VersionManaging.h"
#include "tools/VersionValidation.h"

#include <QList>
#include <QString>
#include <optional>

struct ReleaseVersionVerdict
{
    enum class Kind {
        sound,
        // Not above the highest published build: installed copies ignore it.
        buildIgnored,
        // Below the project's build.
        buildDecreased,
        // The version of a recorded release.
        releasedBefore,
        // Lower than the published version.
        regression,
        // Lower than a recorded release's version.
        belowRecorded,
    };

    Kind kind = Kind::sound;
    // The verdict as the Notes step shows it: severity, title, message and the build that would resolve it.
    VersionValidation validation;

    bool isBlocking() const { return validation.isBlocking(); }
    bool isWarning() const { return validation.severity == VersionValidation::Severity::warning; }

    // `recorded` is the app's recorded releases, newest first (recordedReleases).
    static ReleaseVersionVerdict of(
        const VersionInfo &info, const QList<ReleaseManifest> &recorded, const QString &version, qint64 build);

    struct Proposal
    {
        QString version;
        qint64 build = 1;
    };
    // The version and build the editor starts from when nothing was typed for the app: the project's version
    // unless a release went as high, then the patch above the highest released version; a build above the
    // project's, the published and the recorded ones.
    static Proposal proposal(
        const VersionInfo &info, const QList<ReleaseManifest> &recorded, const VersionManaging &versions);

    // Whether a release of `version` and `build` comes after `release`: a higher version and a higher build. An editor
    // that holds less after a release of the app ended moves on above it.
    static bool isAbove(const QString &version, qint64 build, const ReleaseManifest &release);

    // The app's recorded releases, newest first; a record of another app name (an app renamed since) is left out, and
    // so is one saved as its website push began whose push is not confirmed (ReleaseManifest::isUnconfirmedPush): a
    // release under way, or one a quit cut short that the website may never have taken, as after a stop.
    static QList<ReleaseManifest> recordedReleases(const ProjectProfile &profile);
    // "v1.1.1 (build 4)".
    static QString releaseName(const ReleaseManifest &release);

    friend bool operator==(const ReleaseVersionVerdict &, const ReleaseVersionVerdict &) = default;
};
