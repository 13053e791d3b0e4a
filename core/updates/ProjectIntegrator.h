#pragma once

// The way the studio and the one-click set-up change a user's project for the update framework: the signing
// key, the project configuration, the website scaffold, and the updater helper wired into the app (the
// "SparkleUpdater.swift" source, the patched app entry file and the package reference).

#include "tools/ProcessRunner.h"
#include "updates/SparkleKeyManager.h"
#include "updates/XcodeProjectConfigurator.h"

#include <QCoroTask>
#include <QString>
#include <optional>

struct AutoSetupResult
{
    QString publicKey;
    // "~/.sparkle/ed25519_priv", the tilde not expanded.
    QString privateKeyPath;
    bool xcodeUpdated = false;
    bool websiteUpdated = false;

    friend bool operator==(const AutoSetupResult &, const AutoSetupResult &) = default;
};

class ProjectIntegrator
{
public:
    // `homeDirectory` empty: the user's home folder (the signing key, "~" in the website path).
    explicit ProjectIntegrator(ProcessRunner runner = ProcessRunner(), QString homeDirectory = {});

    ProcessRunner runner;

    // The signing key, loaded or created (SparkleKeyManager::ensureSparkleKeys).
    SparkleKeyPair ensureSparkleKeys() const;

    // XcodeProjectConfigurator::configureProject.
    QCoro::Task<bool> configureXcodeProject(
        QString projectURL, QString feedURL, QString publicKey, UpdateLog onLog = {}) const;

    // XcodeProjectConfigurator::configureWebsite.
    bool configureWebsite(const QString &websiteRepoURL, const QString &appName, const QString &feedURL,
        const UpdateLog &onLog = {}) const;

    // XcodeProjectConfigurator::findSparkleUpdaterFile.
    std::optional<QString> findSparkleUpdaterFile(const QString &projectURL, const QString &appName) const;

    // Writes or updates "SparkleUpdater.swift", patches the app's entry file and adds the package. False only
    // when the project has no source folder; true otherwise, also when a custom helper is kept. Throws
    // VellportError when the helper, the entry file, the spec or the manifest cannot be written, and refuses an
    // empty project path. `feedURL` absent or empty: the app's Info.plist or its website's GitHub Pages feed.
    QCoro::Task<bool> injectCheckForUpdates(
        QString projectURL, QString appName, std::optional<QString> feedURL = {}, UpdateLog onLog = {}) const;

    // Key, project configuration, website scaffold and helper wiring in one go, each step logged. Throws the
    // error of the key, project or website step; a failed helper wiring is logged and the set-up goes on.
    QCoro::Task<AutoSetupResult> autoSetupAll(
        QString projectURL, QString websiteRepoURL, QString appName, QString feedURL, UpdateLog onLog = {}) const;

private:
    SparkleKeyManager m_keyManager;
    XcodeProjectConfigurator m_xcodeConfigurator;
    QString m_homeDirectory;
};
