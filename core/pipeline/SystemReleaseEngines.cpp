/*
 * Carries out the steps of a release by passing the work to engines, either members that live as
 * long as the object or ones made for the call. Paths are read against the home folder fixed in
 * the constructor, and the run's temporary folder takes the copies of the project and the website
 * and the working files of the archive, disk image and GitHub steps. Arguments come by value, so a
 * suspended coroutine owns what its engine still uses.
 */
#include "SystemReleaseEngines.h"

#include "foundation/SharedNetworkSession.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "tools/AppSourceInspector.h"
#include "tools/SystemGitCommandRunner.h"
#include "tools/XcodeEnvironmentValidator.h"
#include "updates/Ed25519FileSigner.h"
#include "updates/SparkleKeyManager.h"

#include <QDir>
#include <QFileInfo>

// Every engine call awaits a named local: g++ 12 destroys temporaries of a co_await expression twice.

SystemReleaseEngines::SystemReleaseEngines(QString homeDirectory, QString temporaryDirectory)
    : homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
    , temporaryItems(temporaryDirectory)
    , appIconResolver(this->homeDirectory)
    , feedValidator(ProcessRunner(), this->homeDirectory)
    , sparkleResolver(ProcessRunner(), this->homeDirectory)
    , sparkleEngine(ProcessRunner(), this->homeDirectory)
    , webDeployer(
          ProcessRunner(), WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), this->homeDirectory))
{
    // What copies killed during a release left, which nothing else removes. It runs on by itself.
    auto sweeping = ReleaseTemporaryFolder::removeLeftovers(temporaryDirectory);
    // A QCoro task starts at once and outlives its Task object, so letting this one go out of
    // scope neither waits for it nor stops it. An exception from it would reach no caller.
    Q_UNUSED(sweeping)
}

QCoro::Task<AppSourceInspector::StatusReading> SystemReleaseEngines::sourceStatus(
    QString projectPath, CancellationToken cancel)
{
    // Kept as a local of the coroutine, so that it lives until the awaited reading is done.
    const AppSourceInspector sourceInspector(std::make_shared<SystemGitCommandRunner>(), homeDirectory);
    auto reading = sourceInspector.readStatus(projectPath, cancel);
    co_return co_await reading;
}

// The copy goes under the run's temporary folder. The value returned is the one removeCheckout
// takes to remove it again.
QCoro::Task<AppSourceCheckout> SystemReleaseEngines::prepareCheckout(
    QString projectURL, QString branch, QString commit, CancellationToken cancel)
{
    auto preparing
        = AppSourceCheckout::prepare(projectURL, branch, commit, cancel, ProcessRunner(), temporaryItems.path());
    co_return co_await preparing;
}

// Takes no cancellation token, so that a run that was cancelled can still remove its copy.
QCoro::Task<void> SystemReleaseEngines::removeCheckout(AppSourceCheckout checkout)
{
    auto removing = AppSourceCheckout::remove(checkout);
    co_await removing;
}

QCoro::Task<void> SystemReleaseEngines::removeTemporaryItems(bool keepBuildLog)
{
    auto removing = temporaryItems.removeItems(keepBuildLog);
    co_await removing;
}

QCoro::Task<QList<SigningCertificate>> SystemReleaseEngines::scanCertificates(CancellationToken cancel)
{
    auto scanning = certificateScanner.scan(cancel);
    co_return co_await scanning;
}

QCoro::Task<QStringList> SystemReleaseEngines::publishedFeeds(ProjectProfile profile, CancellationToken cancel)
{
    // A task's body runs on the caller's thread up to its first suspension, so the shared session
    // is asked for there.
    auto reading = feedValidator.publishedFeeds(profile, sharedNetworkSession(), cancel);
    co_return co_await reading;
}

// The task carries no value: the caller learns that the branch can be fetched from the call
// finishing without an exception.
QCoro::Task<void> SystemReleaseEngines::checkPublishingBranch(ProjectProfile profile, CancellationToken cancel)
{
    auto fetching = feedValidator.fetchPublishingBranch(profile.webDeploy, profile.appName, cancel);
    co_await fetching;
}

// Gives the Base64 public key that belongs to the private key file at keyPath. The default file
// goes through the key manager; any other file must already exist and hold a seed, from which the
// public half is computed. It runs on the calling thread, and a missing or unusable file of the
// user's own is told by an exception.
QString SystemReleaseEngines::updateSigningPublicKey(QString keyPath)
{
    const SparkleKeyManager keys(homeDirectory);
    const QString file = expandTildeInPath(keyPath, homeDirectory);
    // Cleaned paths are compared so that spellings don't matter: "/home/u/keys//k" and
    // "/home/u/keys/./k" both become "/home/u/keys/k". The cleaning looks at the text alone, so a
    // symbolic link to the default file counts as a key of the user's own.
    if (QDir::cleanPath(file) == QDir::cleanPath(keys.keyFile()))
        return keys.ensureSparkleKeys().publicKey;
    // A key of the user's own choosing is used as it is, never made here.
    if (!QFileInfo::exists(file)) {
        // Names the path as it was entered, not as expanded, so the user recognises it.
        throw makeVellportError(QStringLiteral("The update-signing key file ") + keyPath
            + QStringLiteral(" does not exist. Restore it, or clear the key path to use the default key."));
    }
    QString reason;
    const std::optional<QString> text = readUtf8File(file, &reason);
    // A file that can't be read and a text without a key both leave the seed empty and end in the
    // same sentence below.
    const std::optional<QByteArray> seed = text ? SparkleKeyManager::seedFromKeyText(*text) : std::nullopt;
    if (!seed) {
        throw makeVellportError(
            QStringLiteral("The update-signing key file ") + keyPath + QStringLiteral(" holds no usable key."));
    }
    // An Ed25519 public key is 32 bytes, so this text has 44 characters.
    return QString::fromLatin1(Ed25519FileSigner::publicKey(*seed).toBase64());
}

QCoro::Task<void> SystemReleaseEngines::configureProject(
    XcodeProjectInfo project, QString feedURL, QString publicKey, Log log, CancellationToken cancel)
{
    auto configuring = projectConfigurator.configureProject(project, feedURL, publicKey, log, cancel);
    co_await configuring;
}

QCoro::Task<std::optional<ResolvedDeliveryConfig>> SystemReleaseEngines::resolveDelivery(
    ProjectProfile profile, std::optional<SparkleAutoResolver::PublishingCopy> copy, Log log)
{
    auto resolving = sparkleResolver.resolve(profile, log, copy);
    co_return co_await resolving;
}

QCoro::Task<SparkleSignResult> SystemReleaseEngines::signUpdate(
    QString diskImage, QString keyPath, QString toolSearchFolder, Log log, CancellationToken cancel)
{
    auto signing = sparkleEngine.sign(diskImage, keyPath, std::nullopt, toolSearchFolder, log, cancel);
    co_return co_await signing;
}

// Nine strings in a row, which the compiler can't tell apart: keep their order the same here, in
// the declaration and in the engine. This is a plain call, so the engine's work is over, or its
// exception thrown, when it returns.
void SystemReleaseEngines::insertAppcastItem(QString feedPath, QString appName, QString version, QString build,
    QString downloadURL, QString notesURL, QString signature, QString length, QString minimumSystemVersion)
{
    sparkleEngine.insertAppcastItem(
        feedPath, appName, version, build, downloadURL, notesURL, signature, length, minimumSystemVersion);
}

QCoro::Task<void> SystemReleaseEngines::validateXcode(CancellationToken cancel)
{
    const XcodeEnvironmentValidator validator(std::make_shared<DefaultXcodeEnvironmentReader>());
    auto validating = validator.validate(cancel);
    co_await validating;
}

QCoro::Task<XcodeProjectInfo> SystemReleaseEngines::loadProject(QString projectURL, CancellationToken cancel)
{
    auto loading = XcodeProjectInfo::load(projectURL, ProcessRunner(), cancel);
    co_return co_await loading;
}

QCoro::Task<VersionInfo> SystemReleaseEngines::readVersionInfo(
    XcodeProjectInfo project, std::optional<QString> appcastPath)
{
    // Passes on just where the project lies, not the other fields of a project loaded earlier.
    auto reading = versionManager.readVersionInfoAsync(project.projectURL, appcastPath);
    co_return co_await reading;
}

QCoro::Task<void> SystemReleaseEngines::writeVersion(XcodeProjectInfo project, QString version, qint64 build)
{
    auto writing = versionManager.writeVersion(project.projectURL, version, build);
    co_await writing;
}

QCoro::Task<QString> SystemReleaseEngines::archive(XcodeProjectInfo project, QString scheme,
    std::optional<QString> signingIdentity, std::optional<QString> version, std::optional<qint64> buildNumber, Log log,
    CancellationToken cancel)
{
    // A copy of the member takes the run's temporary folder, so the shared archiver stays as it
    // was. The copy sits in the coroutine frame and must stay there until the await is over, as
    // the archiving may still use it.
    XcodeArchiver archiver = xcodeArchiver;
    archiver.temporaryDirectory = temporaryItems.path();
    auto archiving = archiver.archive(project, scheme, signingIdentity, version, buildNumber, log, cancel);
    co_return co_await archiving;
}

QCoro::Task<AppInfo> SystemReleaseEngines::inspect(QString appURL, CancellationToken cancel)
{
    auto inspecting = inspector.inspect(appURL, cancel);
    co_return co_await inspecting;
}

QCoro::Task<QString> SystemReleaseEngines::buildDiskImage(DMGBuildOptions options, Log log, CancellationToken cancel)
{
    // Copied for the same reason as the archiver in archive: the folder is set for this call
    // alone, and overlapping calls don't change each other's builder.
    DMGBuilder builder = dmgBuilder;
    builder.temporaryDirectory = temporaryItems.path();
    auto building = builder.build(options, log, cancel);
    co_return co_await building;
}

QCoro::Task<void> SystemReleaseEngines::notarize(
    QString diskImage, QString keychainProfile, Log log, CancellationToken cancel)
{
    auto notarizing = notarizer.notarize(diskImage, keychainProfile, log, cancel);
    co_await notarizing;
}

// The checkout returned is the caller's to pass to the check, commit and deploy steps, and in the
// end to removeWebsiteCheckout.
QCoro::Task<WebsitePublishingCheckout> SystemReleaseEngines::prepareWebsiteCheckout(
    WebDeployConfig config, CancellationToken cancel)
{
    WebsitePublishingCheckout::Options options;
    options.homeDirectory = homeDirectory;
    options.temporaryDirectory = temporaryItems.path();
    options.cancel = cancel;
    auto cloning = WebsitePublishingCheckout::create(config, options);
    co_return co_await cloning;
}

// A plain call without a token, so it can be used on the way out of a failed or cancelled run.
void SystemReleaseEngines::removeWebsiteCheckout(WebsitePublishingCheckout checkout)
{
    checkout.cleanUp();
}

QCoro::Task<void> SystemReleaseEngines::checkWebsiteCheckout(
    WebsitePublishingCheckout checkout, WebDeployConfig config, CancellationToken cancel)
{
    // Called on the parameter itself, which the coroutine frame keeps alive until the check is
    // over.
    auto checking = checkout.requireBranchHoldsBase(config, ProcessRunner(), cancel);
    co_await checking;
}

QCoro::Task<GitHubReleaseOutcome> SystemReleaseEngines::publishGitHubRelease(GitHubReleaseConfig config,
    QString diskImage, QString appName, QString version, QString releaseNotes, Log log, CancellationToken cancel)
{
    // Again a copy with the folder set for this call, as in archive and buildDiskImage.
    GitHubReleaseEngine engine = githubEngine;
    engine.temporaryDirectory = temporaryItems.path();
    auto publishing = engine.createRelease(config, diskImage, appName, version, releaseNotes, log, cancel);
    co_return co_await publishing;
}

// The checkout goes in by value and comes back as the result, so the caller has to carry on with
// the returned one, not with the one it passed.
QCoro::Task<WebsitePublishingCheckout> SystemReleaseEngines::commitWebsiteRelease(WebDeployConfig config,
    QString diskImage, QString appName, QString version, QString build, QString releaseNotes,
    std::optional<QByteArray> appIcon, Log log, CancellationToken cancel, WebsitePublishingCheckout publishing)
{
    auto committing = webDeployer.commitRelease(
        config, diskImage, appName, version, build, releaseNotes, appIcon, log, cancel, publishing);
    co_return co_await committing;
}

QCoro::Task<bool> SystemReleaseEngines::deploy(WebDeployConfig config, QString diskImage, QString appName,
    QString version, QString build, QString releaseNotes, std::optional<QByteArray> appIcon, Log log,
    CancellationToken cancel, std::optional<WebsitePublishingCheckout> publishing)
{
    auto deploying = webDeployer.deploy(
        config, diskImage, appName, version, build, releaseNotes, appIcon, log, cancel, publishing);
    co_return co_await deploying;
}

QImage SystemReleaseEngines::resolveIcon(std::optional<QString> projectPath, QString appName, QString outputDirectory)
{
    return appIconResolver.resolveIcon(projectPath, appName, outputDirectory);
}
