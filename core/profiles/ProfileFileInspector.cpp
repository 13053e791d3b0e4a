#include "ProfileFileInspector.h"

#include "ProjectPaths.h"
#include "updates/XcodeProjectConfigurator.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

ProfileFileInspector::ProfileFileInspector(QString homeDirectory)
    : m_homeDirectory(std::move(homeDirectory))
{
}

ProfileFileStatus ProfileFileInspector::inspectNow(const ProjectProfile &profile) const
{
    ProfileFileStatus status;
    // An empty path would make the finder walk the working folder.
    if (profile.sourceProjectPath && !profile.sourceProjectPath->isEmpty()) {
        const QString project = expandTildeInPath(*profile.sourceProjectPath, m_homeDirectory);
        // A link that leads nowhere is a project that is gone.
        status.projectExists = QFileInfo::exists(project);
        // Looked for even when the project is gone: the folder may still hold the updater file.
        status.updaterURL = XcodeProjectConfigurator::findSparkleUpdaterFile(project, profile.appName);
    }
    if (!profile.webDeploy.websiteRepoPath.isEmpty())
        status.websiteExists = QFileInfo(expandTildeInPath(profile.webDeploy.websiteRepoPath, m_homeDirectory)).isDir();
    return status;
}

QCoro::Task<ProfileFileStatus> ProfileFileInspector::inspect(ProjectProfile profile) const
{
    auto promise = std::make_shared<QPromise<ProfileFileStatus>>();
    QFuture<ProfileFileStatus> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, profile = std::move(profile), inspector = *this] {
        promise->addResult(inspector.inspectNow(profile));
        promise->finish();
    });
    co_return co_await future;
}
