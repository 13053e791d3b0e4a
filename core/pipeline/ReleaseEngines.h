#pragma once

// Every piece of outside work a release run asks for, behind one seam: the tools, the disk-image builder, the
// update feed and the publishing engines. The pipeline decides what to do and in which order; the engines do
// it. SystemReleaseEngines is the real thing; tests and benchmarks stand in their own.

#include "diskimage/DMGBuildOptions.h"
#include "foundation/Cancellation.h"
#include "profiles/ProjectProfile.h"
#include "publishing/GitHubReleaseEngine.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "tools/AppInfo.h"
#include "tools/AppSourceCheckout.h"
#include "tools/AppSourceInspector.h"
#include "tools/AppSourceStatus.h"
#include "tools/SigningCertificate.h"
#include "tools/VersionInfo.h"
#include "tools/XcodeProjectInfo.h"
#include "updates/ResolvedDeliveryConfig.h"
#include "updates/SparkleAutoResolver.h"
#include "updates/SparkleSignResult.h"
#include "updates/WebsiteFeedPaths.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class ReleaseEngines
{
public:
    // Progress lines of an engine; called from any thread.
    using Log = std::function<void(const QString &)>;

    virtual ~ReleaseEngines() = default;

    // Every call given a CancellationToken ends soon after the run is stopped, whatever its tool or server does,
    // and then throws CancellationError (or gives no answer, where the call says so).

    // Preflight: the app's git working copy (no status when there is none to read, and why when git gave no answer
    // or the run was stopped), a committed branch checked out into a temporary worktree and its removal (never
    // fails, never cancelled), and the keychain's signing identities.
    virtual QCoro::Task<AppSourceInspector::StatusReading> sourceStatus(QString projectPath, CancellationToken cancel)
        = 0;
    virtual QCoro::Task<AppSourceCheckout> prepareCheckout(
        QString projectURL, QString branch, QString commit, CancellationToken cancel)
        = 0;
    virtual QCoro::Task<void> removeCheckout(AppSourceCheckout checkout) = 0;
    virtual QCoro::Task<QList<SigningCertificate>> scanCertificates(CancellationToken cancel) = 0;
    // Removes every temporary item the engines made for runs (the worktree's folder, the build folder, the disk
    // image's folders and files, the website's clone); `keepBuildLog`: the build log a failed archive names in its
    // sentence stays, until the next call without it. Never fails, never cancelled.
    virtual QCoro::Task<void> removeTemporaryItems([[maybe_unused]] bool keepBuildLog) { co_return; }
    // The update feeds already published for the profile: the one committed on the website's publishing branch,
    // then the live one; empty without a feed. Throws a sentence for the user when they can't be read.
    virtual QCoro::Task<QStringList> publishedFeeds(ProjectProfile profile, CancellationToken cancel) = 0;
    // The website's publishing branch fetched, for a release that commits and pushes to it: throws the write's
    // own sentence when a path the release writes is refused or meets an entry committed on it that it can't be
    // written through or into (a link, a submodule, a file for a folder, a folder for a file), and a
    // sentence for the user when the branch can't be read.
    virtual QCoro::Task<void> checkPublishingBranch(ProjectProfile profile, CancellationToken cancel) = 0;

    // Archive: the Xcode installation, the project, its version numbers and the archive itself.
    virtual QCoro::Task<void> validateXcode(CancellationToken cancel) = 0;
    virtual QCoro::Task<XcodeProjectInfo> loadProject(QString projectURL, CancellationToken cancel) = 0;
    // The Base64 public key of the update-signing key file at `keyPath` ("~" allowed); the default key file is
    // created when it is missing. Throws a sentence for the user when it can't be read or made.
    virtual QString updateSigningPublicKey(QString keyPath) = 0;
    // Wires the update framework into the project with the feed address and the public key.
    virtual QCoro::Task<void> configureProject(
        XcodeProjectInfo project, QString feedURL, QString publicKey, Log log, CancellationToken cancel)
        = 0;
    virtual QCoro::Task<VersionInfo> readVersionInfo(XcodeProjectInfo project, std::optional<QString> appcastPath) = 0;
    virtual QCoro::Task<void> writeVersion(XcodeProjectInfo project, QString version, qint64 build) = 0;
    virtual QCoro::Task<QString> archive(XcodeProjectInfo project, QString scheme,
        std::optional<QString> signingIdentity, std::optional<QString> version, std::optional<qint64> buildNumber,
        Log log, CancellationToken cancel)
        = 0;

    // The built app and its disk image.
    virtual QCoro::Task<AppInfo> inspect(QString appURL, CancellationToken cancel) = 0;
    virtual QCoro::Task<QString> buildDiskImage(DMGBuildOptions options, Log log, CancellationToken cancel) = 0;

    // Notarization and stapling of the disk image.
    virtual QCoro::Task<void> notarize(QString diskImage, QString keychainProfile, Log log, CancellationToken cancel)
        = 0;

    // Where the release's feed and files go; nothing when no website repository is found. `copy`: the website folder
    // the release publishes from and the temporary copy of its branch the release is written into.
    virtual QCoro::Task<std::optional<ResolvedDeliveryConfig>> resolveDelivery(
        ProjectProfile profile, std::optional<SparkleAutoResolver::PublishingCopy> copy, Log log)
        = 0;
    // The Ed25519 signature of the disk image with the key file at `keyPath`; `toolSearchFolder` is where the
    // update framework's signing tool may be found.
    virtual QCoro::Task<SparkleSignResult> signUpdate(
        QString diskImage, QString keyPath, QString toolSearchFolder, Log log, CancellationToken cancel)
        = 0;
    // Adds the release's item to the local feed file and checks it.
    virtual void insertAppcastItem(QString feedPath, QString appName, QString version, QString build,
        QString downloadURL, QString notesURL, QString signature, QString length, QString minimumSystemVersion)
        = 0;

    // A temporary clone of the website's publishing branch, and its removal (never fails).
    virtual QCoro::Task<WebsitePublishingCheckout> prepareWebsiteCheckout(
        WebDeployConfig config, CancellationToken cancel)
        = 0;
    virtual void removeWebsiteCheckout(WebsitePublishingCheckout checkout) = 0;
    // Throws a sentence for the user when the publishing branch of `config` was rewritten or deleted on the origin
    // since `checkout` was made at it.
    virtual QCoro::Task<void> checkWebsiteCheckout(
        WebsitePublishingCheckout checkout, WebDeployConfig config, CancellationToken cancel)
        = 0;
    // A GitHub release of the version holding the disk image, made or, when GitHub has it, given this disk image;
    // returns at once when the configuration is off.
    virtual QCoro::Task<GitHubReleaseOutcome> publishGitHubRelease(GitHubReleaseConfig config, QString diskImage,
        QString appName, QString version, QString releaseNotes, Log log, CancellationToken cancel)
        = 0;
    // With commit and push: writes the release into the publishing checkout `publishing` (the website folder of
    // `config`) and commits it there as the website folder's own git would, and uploads what Git LFS stores of it to
    // every push address, before anything is public; gives the checkout holding that commit, which deploy then pushes.
    // Throws a sentence for the user when the commit can't be made (naming the setting of the website folder's git
    // configuration to look at) or its Git LFS objects can't be uploaded (naming Git LFS and the address).
    virtual QCoro::Task<WebsitePublishingCheckout> commitWebsiteRelease(WebDeployConfig config, QString diskImage,
        QString appName, QString version, QString build, QString releaseNotes, std::optional<QByteArray> appIcon,
        Log log, CancellationToken cancel, WebsitePublishingCheckout publishing)
        = 0;
    // Writes the release into the website folder of `config` and, with commit and push on, pushes it; true when
    // it was pushed. `publishing`: the publishing checkout, when the folder is one; one that holds the release's
    // commit (commitWebsiteRelease) is only pushed.
    virtual QCoro::Task<bool> deploy(WebDeployConfig config, QString diskImage, QString appName, QString version,
        QString build, QString releaseNotes, std::optional<QByteArray> appIcon, Log log, CancellationToken cancel,
        std::optional<WebsitePublishingCheckout> publishing)
        = 0;

    // The app's icon for the website; a null image when none is found.
    virtual QImage resolveIcon(std::optional<QString> projectPath, QString appName, QString outputDirectory) = 0;
};
