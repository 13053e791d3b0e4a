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
