#include "ReleaseVersionVerdict.h"

#include "tools/VersionManager.h"
#include "tools/VersionNumbers.h"

#include <algorithm>
#include <limits>

namespace {

// A record without a version names no version: it neither repeats nor tops the one chosen.
bool namesVersion(const ReleaseManifest &release)
{
    return !release.version.trimmed().isEmpty();
}

std::optional<ReleaseManifest> highestRecordedVersion(const QList<ReleaseManifest> &recorded)
{
    std::optional<ReleaseManifest> highest;
    for (const ReleaseManifest &release : recorded) {
        if (namesVersion(release)
            && (!highest || VersionManager::compareVersions(release.version, highest->version) > 0))
            highest = release;
    }
    return highest;
}

// `info` with the builds of the recorded releases some address of the website holds counted as published: the feed
// there lists them, whether or not the copy of the feed this Mac reads does yet (a release is pushed from a clone).
VersionInfo withPushedReleases(const VersionInfo &info, const QList<ReleaseManifest> &recorded)
{
    VersionInfo known = info;
    for (const ReleaseManifest &release : recorded) {
        // Recorded releases are pushed ones or settled: a record whose push no address confirmed is not among them.
        if (!release.websitePublication)
            continue;
        const std::optional<qint64> build = parseDecimalInt64(release.buildNumber);
        if (build && *build >= 1 && (!known.lastPublishedBuild || *build > *known.lastPublishedBuild)) {
            known.lastPublishedBuild = *build;
            known.lastPublishedVersion = release.version;
        }
    }
    return known;
}

} // namespace

ReleaseVersionVerdict ReleaseVersionVerdict::of(
    const VersionInfo &info, const QList<ReleaseManifest> &recorded, const QString &version, qint64 build)
{
    // The version check's own verdicts first: a build installed copies ignore, a build below the project's, a
    // version below the published one.
    const VersionValidation check = VersionManager::validate(info, version, build);
    if (check.isBlocking())
        return {Kind::buildIgnored, check};
    // A build the website holds already, from a release recorded here, is as ignored: never "another build" of it.
    if (const VersionValidation pushed = VersionManager::validate(withPushedReleases(info, recorded), version, build);
        pushed.isBlocking())
        return {Kind::buildIgnored, pushed};
    if (check.hasIssue())
        return {build < info.currentBuild ? Kind::buildDecreased : Kind::regression, check};
    if (version.trimmed().isEmpty())
        return {};
    // What the release history adds: a second build of a version released before, or a version below a released
    // one. Both ship; the history and GitHub tell the builds apart.
    const auto same = std::find_if(recorded.cbegin(), recorded.cend(), [&version](const ReleaseManifest &release) {
        return namesVersion(release) && VersionManager::compareVersions(version, release.version) == 0;
    });
    if (same != recorded.cend()) {
        return {Kind::releasedBefore,
            {VersionValidation::Severity::warning,
                QStringLiteral("Version ") + version + QStringLiteral(" was released before"),
                releaseName(*same)
                    + QStringLiteral(" is in this app's release history. This release ships as another build of v")
                    + same->version + QStringLiteral("; raise the version if it is a new release."),
                std::nullopt, std::nullopt}};
    }
    const std::optional<ReleaseManifest> highest = highestRecordedVersion(recorded);
    if (highest && VersionManager::compareVersions(version, highest->version) < 0) {
        return {Kind::belowRecorded,
            {VersionValidation::Severity::warning,
                QStringLiteral("Version ") + version + QStringLiteral(" is lower than a recorded release"),
                releaseName(*highest)
                    + QStringLiteral(
                        " is in this app's release history. This release ships, but users would see an older "
                        "version string; raise the version above v")
                    + highest->version + QStringLiteral(" to avoid that."),
                std::nullopt, std::nullopt}};
    }
    return {};
}

ReleaseVersionVerdict::Proposal ReleaseVersionVerdict::proposal(
    const VersionInfo &info, const QList<ReleaseManifest> &recorded, const VersionManaging &versions)
{
    Proposal proposal {info.currentVersion, info.nextSuggestedBuild};
    std::optional<QString> released;
    if (info.lastPublishedVersion && !info.lastPublishedVersion->trimmed().isEmpty())
        released = info.lastPublishedVersion;
    if (const std::optional<ReleaseManifest> highest = highestRecordedVersion(recorded)) {
        if (!released || VersionManager::compareVersions(highest->version, *released) > 0)
            released = highest->version;
    }
    if (released && VersionManager::compareVersions(proposal.version, *released) <= 0)
        proposal.version = versions.bumpedVersion(*released, BumpType::patch);

    qint64 releasedBuild = info.lastPublishedBuild.value_or(0);
    for (const ReleaseManifest &release : recorded)
        releasedBuild = std::max(releasedBuild, parseDecimalInt64(release.buildNumber).value_or(0));
    // Nothing is above the largest build; the suggestion stays.
    if (releasedBuild < std::numeric_limits<qint64>::max())
        proposal.build = std::max(proposal.build, releasedBuild + 1);
    return proposal;
}

bool ReleaseVersionVerdict::isAbove(const QString &version, qint64 build, const ReleaseManifest &release)
{
    // A build that is no number is above nothing, and nothing is above it.
    const std::optional<qint64> released = parseDecimalInt64(release.buildNumber);
    return (!namesVersion(release) || VersionManager::compareVersions(version, release.version) > 0) && released
        && build > *released;
}

QList<ReleaseManifest> ReleaseVersionVerdict::recordedReleases(const ProjectProfile &profile)
{
    QList<ReleaseManifest> releases = profile.releases();
    releases.removeIf([&profile](const ReleaseManifest &release) {
        return (!release.appName.isEmpty() && release.appName.compare(profile.appName, Qt::CaseInsensitive) != 0)
            || release.isUnconfirmedPush();
    });
    return releases;
}

QString ReleaseVersionVerdict::releaseName(const ReleaseManifest &release)
{
    return QStringLiteral("v") + release.version + QStringLiteral(" (build ") + release.buildNumber + QLatin1Char(')');
}
