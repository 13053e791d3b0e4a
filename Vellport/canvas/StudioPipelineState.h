#pragma once

// What the studio's views follow of the release pipeline: its published run state, taken as one value, and the
// rule that ties a run to an app (the same app name, letter case ignored).

#include "profiles/ProjectProfile.h"
#include "profiles/ReleaseManifest.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class PipelineManager;

struct StudioPipelineState
{
    bool isRunning = false;
    std::optional<QString> activeReleaseAppName;
    std::optional<ReleaseManifest> completedManifest;
    std::optional<QString> errorMessage;
    bool isCancelled = false;
    // The completed record is a local test build's, not a release's.
    bool completedLocalTestBuild = false;
    // The version the run in progress or the last run releases; none when it was given none.
    std::optional<QString> activeReleaseVersion;
    // The record the run in progress or the last run saved as its website push began (the manager names it only while
    // the run holds it; followRunRecord keeps it until the next run starts).
    std::optional<ReleaseRecordKey> runRecord;

    // The manager's published state now; the idle state without a manager.
    static StudioPipelineState of(const PipelineManager *manager);
    // Calls `changed` in the context's thread whenever one of the values above changes.
    static void connectChanges(PipelineManager *manager, QObject *context, const std::function<void()> &changed);
    // Keeps the record each run of `manager` saves as its push began, from then on; connectChanges does too.
    static void followRunRecord(PipelineManager *manager);

    // Two app names name the same app when they are equal ignoring letter case.
    static bool isSameApp(const QString &a, const QString &b);
    // The run in progress or the last run is the app's.
    bool isRunOf(const QString &appName) const;
    // The completed release is the app's.
    bool hasCompletedReleaseOf(const QString &appName) const;
    // The version a run is shown with: the run's own while it runs (the editor proposes the next one as soon as the
    // release is recorded, before the run has ended), else `editorVersion`.
    QString runVersion(const QString &editorVersion) const;
    // The last run ended in failure (or a stop) after an address of the website took its push: the release is public
    // there, and its record is in the app's history. That record as `profile` keeps it; none while a run is under
    // way, after a completed run, once the pipeline is reset, and while no address is known to hold it.
    std::optional<ReleaseManifest> publishedUnfinishedRun(const ProjectProfile &profile) const;
    // The same record while no address is known to hold it (a push stopped or failed with none seen holding it): the
    // history says it is not confirmed, and so does every mark of the run.
    std::optional<ReleaseManifest> unconfirmedUnfinishedRun(const ProjectProfile &profile) const;

private:
    // The last run's record as `profile` keeps it, once the run ended without completing.
    std::optional<ReleaseManifest> unfinishedRunRecord(const ProjectProfile &profile) const;
};
