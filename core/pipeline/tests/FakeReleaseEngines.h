#pragma once

// Release engines that answer at once from canned values, record every call, fail where a test says so, and can
// hold a call until the run is cancelled (as a tool would until it is killed); and a sound player that only
// records what it is asked to play. Shared by the pipeline's tests, the application's and the overhead benchmark.

#include "pipeline/ReleaseEngines.h"
#include "pipeline/SystemSoundPlayer.h"

#include <QHash>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

class FakeReleaseEngines : public ReleaseEngines
{
public:
    // `folder`: where the "built" app, archive and disk image are made.
    explicit FakeReleaseEngines(QString folder);

    // Names of the calls made, in order ("sourceStatus", "archive", ...).
    QStringList calls;
    // The arguments some calls were made with.
    std::optional<DMGBuildOptions> diskImageOptions;
    std::optional<QString> archivedScheme;
    std::optional<QString> archiveIdentity;
    QList<std::pair<QString, qint64>> writtenVersions;
    QStringList removedCheckouts;
    // The branch and commit of each clean checkout made.
    QList<std::pair<QString, QString>> checkouts;
    QStringList keyPaths;
    std::optional<std::pair<QString, QString>> configuredFeedAndKey;
    std::optional<QString> signedWithKey;
    std::optional<QString> signingToolFolder;
    std::optional<ProjectProfile> resolvedProfile;
    std::optional<SparkleAutoResolver::PublishingCopy> resolvedCopy;
    // feed path, app, version, build, download, notes, signature, length, minimum system
    QStringList insertedItem;
    QStringList removedWebsiteCheckouts;
    std::optional<GitHubReleaseConfig> githubConfig;
    std::optional<WebDeployConfig> deployedConfig;
    // The website folder of each checkPublishingBranch call, and the one each website checkout was made from.
    QStringList branchReadFolders;
    QStringList websiteCheckoutSources;
    std::optional<QString> deployedPublishingBase;
    // Whether the checkout deploy was given held the release's commit.
    std::optional<bool> deployedCommitted;
    std::optional<QByteArray> deployedIcon;

    // Canned answers.
    std::optional<AppSourceStatus> status;
    // Why git gave the source read no answer; none: it answered with `status`.
    std::optional<QString> statusFailure;
    QList<SigningCertificate> certificates;
    XcodeProjectInfo project;
    VersionInfo versionInfo;
    AppInfo app;
    QImage icon;
    QStringList feeds;
    QString publicKey = QStringLiteral("PUBLICKEYBASE64=");
    std::optional<ResolvedDeliveryConfig> delivery;
    SparkleSignResult signature {QStringLiteral("SIGNATUREBASE64=="), QStringLiteral("2048")};
    // Whether the deployer pushes (the profile's commit-and-push).
    std::optional<bool> pushes;
    QString websiteCheckoutFolder() const;
    // The commit the website checkout is made at.
    QString websiteCheckoutBase = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    // Lines each engine logs through its callback, by call name.
    QHash<QString, QStringList> logLines;
    // The log callback each call was given, by call name: a test writes through it what a tool prints late.
    QHash<QString, Log> givenLogs;

    // What GitHub made of the release.
    GitHubReleaseOutcome gitHubOutcome;
    // When set, publishes the GitHub release in place of the canned answer (a real engine over a stand-in tool).
    std::function<QCoro::Task<GitHubReleaseOutcome>(GitHubReleaseConfig config, QString diskImage, QString appName,
        QString version, QString releaseNotes, Log log, CancellationToken cancel)>
        gitHubPublisher;
    // When set, deploys in place of the canned answer, after the call's lines are logged (a stand-in for the tools
    // the deployer runs).
    std::function<QCoro::Task<bool>(WebDeployConfig config, Log log, CancellationToken cancel)> deployer;

    // A call named here throws this error instead of answering.
    QHash<QString, std::exception_ptr> failures;
    // A call named here waits until `release()` is called and then answers, or, when its engine takes the run's
    // cancellation, until that comes first and then throws CancellationError; `onHold` is told when it starts
    // waiting.
    QString holdAt;
    std::function<void(const QString &)> onHold;
    void release();

    QString appPath() const;
    QString checkoutFolder() const;
    // "Orbit" in the folder `home` (its project, output, website and temporary folders there, made), shipped with a
    // GitHub release and its feed pushed to its website, whose delivery in the website's clone these engines then
    // resolve; its profile, written as the profile file of that home.
    ProjectProfile publishingOrbit(const QString &home);

    QCoro::Task<AppSourceInspector::StatusReading> sourceStatus(QString projectPath, CancellationToken cancel) override;
    QCoro::Task<AppSourceCheckout> prepareCheckout(
        QString projectURL, QString branch, QString commit, CancellationToken cancel) override;
    QCoro::Task<void> removeCheckout(AppSourceCheckout checkout) override;
    QCoro::Task<QList<SigningCertificate>> scanCertificates(CancellationToken cancel) override;
    QCoro::Task<QStringList> publishedFeeds(ProjectProfile profile, CancellationToken cancel) override;
    QCoro::Task<void> checkPublishingBranch(ProjectProfile profile, CancellationToken cancel) override;
    QCoro::Task<void> validateXcode(CancellationToken cancel) override;
    QCoro::Task<XcodeProjectInfo> loadProject(QString projectURL, CancellationToken cancel) override;
    QString updateSigningPublicKey(QString keyPath) override;
    QCoro::Task<void> configureProject(
        XcodeProjectInfo project, QString feedURL, QString publicKey, Log log, CancellationToken cancel) override;
    QCoro::Task<VersionInfo> readVersionInfo(XcodeProjectInfo project, std::optional<QString> appcastPath) override;
    QCoro::Task<void> writeVersion(XcodeProjectInfo project, QString version, qint64 build) override;
    QCoro::Task<QString> archive(XcodeProjectInfo project, QString scheme, std::optional<QString> signingIdentity,
        std::optional<QString> version, std::optional<qint64> buildNumber, Log log, CancellationToken cancel) override;
    QCoro::Task<AppInfo> inspect(QString appURL, CancellationToken cancel) override;
    QCoro::Task<QString> buildDiskImage(DMGBuildOptions options, Log log, CancellationToken cancel) override;
    QCoro::Task<void> notarize(QString diskImage, QString keychainProfile, Log log, CancellationToken cancel) override;
    QCoro::Task<std::optional<ResolvedDeliveryConfig>> resolveDelivery(
        ProjectProfile profile, std::optional<SparkleAutoResolver::PublishingCopy> copy, Log log) override;
    QCoro::Task<SparkleSignResult> signUpdate(
        QString diskImage, QString keyPath, QString toolSearchFolder, Log log, CancellationToken cancel) override;
    // Writes a feed holding only the release's item, as the real engine's check would read it back.
    void insertAppcastItem(QString feedPath, QString appName, QString version, QString build, QString downloadURL,
        QString notesURL, QString signature, QString length, QString minimumSystemVersion) override;
    QCoro::Task<WebsitePublishingCheckout> prepareWebsiteCheckout(
        WebDeployConfig config, CancellationToken cancel) override;
    void removeWebsiteCheckout(WebsitePublishingCheckout checkout) override;
    QCoro::Task<void> checkWebsiteCheckout(
        WebsitePublishingCheckout checkout, WebDeployConfig config, CancellationToken cancel) override;
    QCoro::Task<GitHubReleaseOutcome> publishGitHubRelease(GitHubReleaseConfig config, QString diskImage,
        QString appName, QString version, QString releaseNotes, Log log, CancellationToken cancel) override;
    // Records the call ("commitWebsiteRelease") and gives the checkout as holding the release's commit.
    QCoro::Task<WebsitePublishingCheckout> commitWebsiteRelease(WebDeployConfig config, QString diskImage,
        QString appName, QString version, QString build, QString releaseNotes, std::optional<QByteArray> appIcon,
        Log log, CancellationToken cancel, WebsitePublishingCheckout publishing) override;
    QCoro::Task<bool> deploy(WebDeployConfig config, QString diskImage, QString appName, QString version, QString build,
        QString releaseNotes, std::optional<QByteArray> appIcon, Log log, CancellationToken cancel,
        std::optional<WebsitePublishingCheckout> publishing) override;
    QImage resolveIcon(std::optional<QString> projectPath, QString appName, QString outputDirectory) override;
    // Removes nothing and is not listed in `calls`; `holdAt` "removeTemporaryItems" holds the removal that ends a
    // run (after its completion was announced), never the one at its start.
    QCoro::Task<void> removeTemporaryItems(bool keepBuildLog) override;

private:
    // Records the call, logs its lines, waits when held, throws its failure.
    QCoro::Task<void> enter(QString name, Log log = {}, CancellationToken cancel = {});
    // Tells `onHold` and waits for release() or the cancellation (then throws CancellationError).
    QCoro::Task<void> hold(QString name, CancellationToken cancel);

    QString m_folder;
    std::shared_ptr<QObject> m_released;
};

// Records the names of the sounds asked for, and plays none.
class RecordingSounds : public SystemSoundPlayer
{
public:
    bool active = true;
    QStringList played;
    bool isApplicationActive() const override { return active; }
    void play(const QString &name) override { played.append(name); }
};
