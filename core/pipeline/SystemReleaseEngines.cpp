#include "SystemReleaseEngines.h"

#include "publishing/SystemGitCommandRunner.h"
#include "tools/AppSourceInspector.h"
#include "tools/XcodeEnvironmentValidator.h"

// Every engine call awaits a named local: g++ 12 destroys temporaries of a co_await expression twice.

SystemReleaseEngines::SystemReleaseEngines() = default;

QCoro::Task<std::optional<AppSourceStatus>> SystemReleaseEngines::sourceStatus(QString projectPath)
{
    const AppSourceInspector sourceInspector(std::make_shared<SystemGitCommandRunner>());
    auto reading = sourceInspector.status(projectPath);
    co_return co_await reading;
}

QCoro::Task<AppSourceCheckout> SystemReleaseEngines::prepareCheckout(
    QString projectURL, QString branch, QString commit, CancellationToken cancel)
{
    auto preparing = AppSourceCheckout::prepare(projectURL, branch, commit, cancel);
    co_return co_await preparing;
}

QCoro::Task<void> SystemReleaseEngines::removeCheckout(AppSourceCheckout checkout)
{
    auto removing = AppSourceCheckout::remove(checkout);
    co_await removing;
}

QCoro::Task<QList<SigningCertificate>> SystemReleaseEngines::scanCertificates(CancellationToken cancel)
{
    auto scanning = certificateScanner.scan(cancel);
    co_return co_await scanning;
}

QCoro::Task<void> SystemReleaseEngines::validateXcode()
{
    const XcodeEnvironmentValidator validator(std::make_shared<DefaultXcodeEnvironmentReader>());
    auto validating = validator.validate();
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
    auto archiving = xcodeArchiver.archive(project, scheme, signingIdentity, version, buildNumber, log, cancel);
    co_return co_await archiving;
}

QCoro::Task<AppInfo> SystemReleaseEngines::inspect(QString appURL, CancellationToken cancel)
{
    auto inspecting = inspector.inspect(appURL, cancel);
    co_return co_await inspecting;
}

QCoro::Task<QString> SystemReleaseEngines::buildDiskImage(DMGBuildOptions options, Log log, CancellationToken cancel)
{
    auto building = dmgBuilder.build(options, log, cancel);
    co_return co_await building;
}

QCoro::Task<void> SystemReleaseEngines::notarize(
    QString diskImage, QString keychainProfile, Log log, CancellationToken cancel)
{
    auto notarizing = notarizer.notarize(diskImage, keychainProfile, log, cancel);
    co_await notarizing;
}

QImage SystemReleaseEngines::resolveIcon(std::optional<QString> projectPath, QString appName, QString outputDirectory)
{
    return appIconResolver.resolveIcon(projectPath, appName, outputDirectory);
}
