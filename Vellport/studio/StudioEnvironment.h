#pragma once

// What the studio reaches outside itself; the defaults are the real services, tests replace each part.

#include "FeatureTips.h"
#include "FloatingGuides.h"
#include "ReleaseReviewBuilder.h"
#include "SparkleViewModel.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "foundation/FolderWatch.h"
#include "foundation/UserDefaults.h"
#include "profiles/ProjectProfile.h"
#include "publishing/GitHubReleaseEngine.h"
#include "tools/AppIconResolving.h"
#include "tools/CertificateScanner.h"
#include "tools/GitCommandRunning.h"
#include "tools/ProcessRunner.h"
#include "tools/VersionManaging.h"
#include "tools/XcodeProjectInfo.h"

#include <QCoroTask>
#include <QDir>
#include <QNetworkAccessManager>
#include <QString>
#include <functional>
#include <memory>

struct StudioEnvironment
{
    // Where "~" in the profiles' paths points.
    QString homeDirectory = QDir::homePath();
    // Times the release review's limit.
    std::shared_ptr<Clock> clock;
    // Runs the notary check and the git history of release notes.
    ProcessRunner runner;
    std::shared_ptr<VersionManaging> versionManager;
    CertificateScanner certScanner;
    // Reads the app's and the website's repositories; by default the real git, its time limit counted by `runner`.
    std::shared_ptr<const GitCommandRunning> git;
    std::shared_ptr<const AppIconResolving> iconResolver;
    // Reads a project's scheme list.
    std::function<QCoro::Task<XcodeProjectInfo>(QString projectPath, CancellationToken cancel)> loadProject;
    // Drafts Markdown notes from the git history of the project's folder.
    std::function<QCoro::Task<QString>(QString folder, QString appName, QString version)> generateNotes;
    // The lowest build the app's published feeds allow (1 when nothing is published); throws the feed
    // validator's sentence when the feeds can't be read or are invalid.
    std::function<QCoro::Task<qint64>(ProjectProfile profile)> nextAllowedBuild;
    // Whether the GitHub command-line tool could publish a GitHub release now.
    std::function<QCoro::Task<GitHubReleaseEngine::Readiness>(CancellationToken cancel)> gitHubReadiness;
    // Returns when Xcode can build; throws the sentence that tells what is wrong otherwise.
    std::function<QCoro::Task<void>()> validateXcode;
    // The key and the updater helper of the one-click set-up.
    SparkleIntegration sparkleIntegration;
    std::shared_ptr<FeatureTips> tips;
    std::shared_ptr<FloatingGuides> guides;
    // Follows the apps' project folders, so a project moved or removed while the window is open is seen at once.
    std::function<std::unique_ptr<FolderWatch>()> folderWatch;
    // The application's user defaults (the disk-image chooser keeps the apps that confirmed the built-in artwork).
    std::shared_ptr<UserDefaults> defaults;

    // Every part left empty takes the real service; the feed check asks over `network`.
    StudioEnvironment completed(QNetworkAccessManager *network) const;
};
