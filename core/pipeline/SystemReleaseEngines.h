#pragma once

// The release engines of the program: the real tools through the process runner.

#include "ReleaseEngines.h"
#include "diskimage/DMGBuilder.h"
#include "tools/AppIconResolver.h"
#include "tools/AppInspector.h"
#include "tools/CertificateScanner.h"
#include "tools/NotarizationEngine.h"
#include "tools/VersionManager.h"
#include "tools/XcodeArchiver.h"

class SystemReleaseEngines : public ReleaseEngines
{
public:
    // Builds the disk-image builder's layout writer, which reads the screen: construct on the main thread.
    SystemReleaseEngines();

    QCoro::Task<std::optional<AppSourceStatus>> sourceStatus(QString projectPath) override;
    QCoro::Task<AppSourceCheckout> prepareCheckout(
        QString projectURL, QString branch, QString commit, CancellationToken cancel) override;
    QCoro::Task<void> removeCheckout(AppSourceCheckout checkout) override;
    QCoro::Task<QList<SigningCertificate>> scanCertificates(CancellationToken cancel) override;

    QCoro::Task<void> validateXcode() override;
    QCoro::Task<XcodeProjectInfo> loadProject(QString projectURL, CancellationToken cancel) override;
    QCoro::Task<VersionInfo> readVersionInfo(XcodeProjectInfo project, std::optional<QString> appcastPath) override;
    QCoro::Task<void> writeVersion(XcodeProjectInfo project, QString version, qint64 build) override;
    QCoro::Task<QString> archive(XcodeProjectInfo project, QString scheme, std::optional<QString> signingIdentity,
        std::optional<QString> version, std::optional<qint64> buildNumber, Log log, CancellationToken cancel) override;

    QCoro::Task<AppInfo> inspect(QString appURL, CancellationToken cancel) override;
    QCoro::Task<QString> buildDiskImage(DMGBuildOptions options, Log log, CancellationToken cancel) override;

    QCoro::Task<void> notarize(QString diskImage, QString keychainProfile, Log log, CancellationToken cancel) override;

    QImage resolveIcon(std::optional<QString> projectPath, QString appName, QString outputDirectory) override;

    XcodeArchiver xcodeArchiver;
    VersionManager versionManager;
    AppInspector inspector;
    DMGBuilder dmgBuilder;
    NotarizationEngine notarizer;
    CertificateScanner certificateScanner;
    AppIconResolver appIconResolver;
};
