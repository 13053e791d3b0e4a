/*
 * Works out which app a run belongs to and which stored release an unsuccessful run left behind.
 * Apps are matched by name, the release by the key in runRecord. Two public methods then split
 * that result by isUnconfirmedPush, so a record comes from at most one of them.
 */
#include "StudioPipelineState.h"

bool StudioPipelineState::isSameApp(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool StudioPipelineState::isRunOf(const QString &appName) const
{
    return activeReleaseAppName && isSameApp(*activeReleaseAppName, appName);
}

bool StudioPipelineState::hasCompletedReleaseOf(const QString &appName) const
{
    return completedManifest && isSameApp(completedManifest->appName, appName);
}

QString StudioPipelineState::runVersion(const QString &editorVersion) const
{
    return isRunning && activeReleaseVersion ? *activeReleaseVersion : editorVersion;
}

std::optional<ReleaseManifest> StudioPipelineState::unfinishedRunRecord(const ProjectProfile &profile) const
{
    // The key alone proves nothing, as a run under way can hold one too: the run must have ended
    // with an error, and in this profile.
    if (isRunning || completedManifest || !errorMessage || !runRecord || runRecord->profileID != profile.id)
        return std::nullopt;
    for (const ReleaseManifest &release : profile.releases()) {
        // The profile's own entry is returned, so a release no longer listed there yields none.
        if (release.id() == runRecord->releaseID)
            return release;
    }
    return std::nullopt;
}

std::optional<ReleaseManifest> StudioPipelineState::publishedUnfinishedRun(const ProjectProfile &profile) const
{
    // Kept as pushed once an address took it; still marked while none is known to hold it.
    std::optional<ReleaseManifest> record = unfinishedRunRecord(profile);
    if (record && record->isUnconfirmedPush())
        record.reset();
    return record;
}

std::optional<ReleaseManifest> StudioPipelineState::unconfirmedUnfinishedRun(const ProjectProfile &profile) const
{
    std::optional<ReleaseManifest> record = unfinishedRunRecord(profile);
    if (record && !record->isUnconfirmedPush())
        record.reset();
    return record;
}
