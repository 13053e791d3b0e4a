/*
 * Declares the release steps as one object that holds an engine for each area of work and answers
 * the steps as tasks. The engines share a home folder, and a temporary folder takes a run's
 * working files. Steps that start tools or wait are coroutines, while a few short ones are plain
 * calls that finish before they return.
 */
#pragma once

// The release engines of the program: the real tools through the process runner.

#include "ReleaseEngines.h"
#include "ReleaseTemporaryFolder.h"
#include "diskimage/DMGBuilder.h"
#include "publishing/GitHubReleaseEngine.h"
#include "publishing/WebDeployer.h"
#include "tools/AppIconResolver.h"
#include "tools/AppInspector.h"
#include "tools/CertificateScanner.h"
#include "tools/NotarizationEngine.h"
#include "tools/VersionManager.h"
#include "tools/XcodeArchiver.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/SparkleAutoResolver.h"
#include "updates/SparkleEngine.h"
#include "updates/XcodeProjectConfigurator.h"

// The coroutines reach the engines through this object, so it has to stay alive until the last
// task it gave out has finished. An override that is a coroutine must keep taking its arguments by
// value: a reference could dangle after the first suspension.
class SystemReleaseEngines : public ReleaseEngines
{
public:
    // `homeDirectory` empty: the user's home folder ("~" in the profile's paths). `temporaryDirectory` empty: the
    // system's temporary folder, in which the engines make a folder of their own for a run's items (and remove,
    // from the start, the folders of copies that were killed). The feed checks and the deployer use the process's
    // shared HTTP session: call them on the main thread.
    explicit SystemReleaseEngines(QString homeDirectory = {}, QString temporaryDirectory = {});

    QCoro::Task<AppSourceInspector::StatusReading> sourceStatus(QString projectPath, CancellationToken cancel) override;
    QCoro::Task<AppSourceCheckout> prepareCheckout(
        QString projectURL, QString branch, QString commit, CancellationToken cancel) override;
    // Has no token to be cancelled by, unlike prepareCheckout; a cancelled run needs it too.
    QCoro::Task<void> removeCheckout(AppSourceCheckout checkout) override;
    QCoro::Task<QList<SigningCertificate>> scanCertificates(CancellationToken cancel) override;
    QCoro::Task<void> removeTemporaryItems(bool keepBuildLog) override;
    QCoro::Task<QStringList> publishedFeeds(ProjectProfile profile, CancellationToken cancel) override;
    QCoro::Task<void> checkPublishingBranch(ProjectProfile profile, CancellationToken cancel) override;

    QCoro::Task<void> validateXcode(CancellationToken cancel) override;
    QCoro::Task<XcodeProjectInfo> loadProject(QString projectURL, CancellationToken cancel) override;
    // Not a task: it reads the key file on the calling thread and throws directly.
    QString updateSigningPublicKey(QString keyPath) override;
    QCoro::Task<void> configureProject(
        XcodeProjectInfo project, QString feedURL, QString publicKey, Log log, CancellationToken cancel) override;
    QCoro::Task<VersionInfo> readVersionInfo(XcodeProjectInfo project, std::optional<QString> appcastPath) override;
    // The build is a number here and text in insertAppcastItem, commitWebsiteRelease and deploy.
    QCoro::Task<void> writeVersion(XcodeProjectInfo project, QString version, qint64 build) override;
    // The identity, version and build number may each be absent and are handed to the archiver as
    // they are.
    QCoro::Task<QString> archive(XcodeProjectInfo project, QString scheme, std::optional<QString> signingIdentity,
        std::optional<QString> version, std::optional<qint64> buildNumber, Log log, CancellationToken cancel) override;

    QCoro::Task<AppInfo> inspect(QString appURL, CancellationToken cancel) override;
    QCoro::Task<QString> buildDiskImage(DMGBuildOptions options, Log log, CancellationToken cancel) override;

    QCoro::Task<void> notarize(QString diskImage, QString keychainProfile, Log log, CancellationToken cancel) override;

    QCoro::Task<std::optional<ResolvedDeliveryConfig>> resolveDelivery(
        ProjectProfile profile, std::optional<SparkleAutoResolver::PublishingCopy> copy, Log log) override;
    QCoro::Task<SparkleSignResult> signUpdate(
        QString diskImage, QString keyPath, QString toolSearchFolder, Log log, CancellationToken cancel) override;
    void insertAppcastItem(QString feedPath, QString appName, QString version, QString build, QString downloadURL,
        QString notesURL, QString signature, QString length, QString minimumSystemVersion) override;

    QCoro::Task<WebsitePublishingCheckout> prepareWebsiteCheckout(
        WebDeployConfig config, CancellationToken cancel) override;
    void removeWebsiteCheckout(WebsitePublishingCheckout checkout) override;
    QCoro::Task<void> checkWebsiteCheckout(
        WebsitePublishingCheckout checkout, WebDeployConfig config, CancellationToken cancel) override;
    QCoro::Task<GitHubReleaseOutcome> publishGitHubRelease(GitHubReleaseConfig config, QString diskImage,
        QString appName, QString version, QString releaseNotes, Log log, CancellationToken cancel) override;
    // Use the returned checkout from here on; deploy takes it as its last argument.
    QCoro::Task<WebsitePublishingCheckout> commitWebsiteRelease(WebDeployConfig config, QString diskImage,
        QString appName, QString version, QString build, QString releaseNotes, std::optional<QByteArray> appIcon,
        Log log, CancellationToken cancel, WebsitePublishingCheckout publishing) override;
    QCoro::Task<bool> deploy(WebDeployConfig config, QString diskImage, QString appName, QString version, QString build,
        QString releaseNotes, std::optional<QByteArray> appIcon, Log log, CancellationToken cancel,
        std::optional<WebsitePublishingCheckout> publishing) override;

    QImage resolveIcon(std::optional<QString> projectPath, QString appName, QString outputDirectory) override;

    // Declared before the engines because members are initialised in the order of their
    // declaration and several engines are built from it. The constructor's parameter has the same
    // name and may have been moved from by then, so the list there must go on saying
    // this->homeDirectory.
    QString homeDirectory;
    // Where a run's temporary items are made.
    ReleaseTemporaryFolder temporaryItems;
    // Serves as a pattern: archive copies it and sets the temporary folder on the copy.
    XcodeArchiver xcodeArchiver;
    // Both reads and writes the version, each time from the project's path.
    VersionManager versionManager;
    AppInspector inspector;
    // Copied by buildDiskImage for each image, like the archiver.
    DMGBuilder dmgBuilder;
    NotarizationEngine notarizer;
    CertificateScanner certificateScanner;
    AppIconResolver appIconResolver;
    // Used for the published feeds and for the check of the publishing branch.
    ReleaseFeedValidator feedValidator;
    XcodeProjectConfigurator projectConfigurator;
    SparkleAutoResolver sparkleResolver;
    // Signs the disk image and writes the feed item, so both steps work with the same home folder.
    SparkleEngine sparkleEngine;
    // Copied by publishGitHubRelease, which sets the temporary folder on the copy.
    GitHubReleaseEngine githubEngine;
    // Used for both the commit and the deploy of a website release.
    WebDeployer webDeployer;
};
