#pragma once

// One app's persisted release configuration: its Xcode project, outputs, disk-image design, signing and
// notarization, update feed, GitHub release and website settings, and the records of its shipped releases.

#include "DMGDesignConfig.h"
#include "ReleaseManifest.h"
#include "ReleaseNotOnWebsite.h"
#include "UnfinishedGitHubRelease.h"
#include "WebDeployConfig.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

inline const QString kDefaultKeychainProfileName = QStringLiteral("JM_DBOFBHGY");
inline const QString kDefaultReleaseNotesURLPattern = QStringLiteral("https://example.com/downloads/{app}.md");
inline const QString kDefaultDownloadURLPattern = QStringLiteral("https://example.com/downloads/{dmg}");
inline const QString kDefaultOutputFolderPrefix = QStringLiteral("~/Desktop/Vellport/");
// New apps' bundle identifiers begin with this prefix until the user's project gives one.
inline const QString kPlaceholderBundleIdentifierPrefix = QStringLiteral("com.example.");

struct NotarizationConfig
{
    bool enabled = false;
    QString developerTeamID;
    QString keychainProfileName = kDefaultKeychainProfileName;
    QString signingIdentity;

    QJsonObject toJson() const;
    static NotarizationConfig fromJson(const QJsonValue &value, const QString &path = {});
    friend bool operator==(const NotarizationConfig &, const NotarizationConfig &) = default;
};

struct SparkleConfig
{
    QString appcastPath;
    QString privateKeyPath = QStringLiteral("~/.sparkle/ed25519_priv");
    QString releaseNotesURLPattern = kDefaultReleaseNotesURLPattern;
    QString downloadURLPattern = kDefaultDownloadURLPattern;
    QString minimumSystemVersion = QStringLiteral("13.0");

    QJsonObject toJson() const;
    static SparkleConfig fromJson(const QJsonValue &value, const QString &path = {});
    friend bool operator==(const SparkleConfig &, const SparkleConfig &) = default;
};

struct GitHubReleaseConfig
{
    bool enabled = false;
    QString repoOwnerAndName;
    bool createDraft = false;
    bool generateNotesFromGit = true;

    QJsonObject toJson() const;
    static GitHubReleaseConfig fromJson(const QJsonValue &value, const QString &path = {});
    friend bool operator==(const GitHubReleaseConfig &, const GitHubReleaseConfig &) = default;
};

struct ProjectProfile
{
    QUuid id;
    QString name;
    QString appName;
    QString bundleIdentifier;
    QString outputDirectory;
    std::optional<QString> sourceProjectPath;
    std::optional<QString> selectedScheme;
    std::optional<QList<ReleaseManifest>> recentReleases;
    DMGDesignConfig dmgDesign;
    NotarizationConfig notarization;
    SparkleConfig sparkle;
    GitHubReleaseConfig githubRelease;
    WebDeployConfig webDeploy;
    std::optional<QString> customPostScript;
    bool hasCompletedInitialSetup = false;
    // What GitHub holds of a release of the app that a run made and did not finish; absent otherwise.
    std::optional<UnfinishedGitHubRelease> unfinishedGitHubRelease;
    // A release of the app whose record went because it never reached the website; absent otherwise.
    std::optional<ReleaseNotOnWebsite> releaseNotOnWebsite;

    // A new app's profile: a fresh id, the app name as name and volume name, the default settings, and the
    // output folder given (even when empty) or "~/Desktop/Vellport/<app>".
    static ProjectProfile forNewApp(
        const QString &appName, const QString &bundleIdentifier, const std::optional<QString> &outputFolder = {});

    // The recent releases, or an empty list when there are none.
    QList<ReleaseManifest> releases() const { return recentReleases.value_or(QList<ReleaseManifest>()); }
    // Stores the list as given; an empty list stays an empty list, not absent.
    void setReleases(const QList<ReleaseManifest> &releases) { recentReleases = releases; }
    bool isSetUp() const { return hasCompletedInitialSetup || !releases().isEmpty(); }

    // Throws JsonEncodingError when a disk-image number is not finite.
    QJsonObject toJson() const;
    // Throws JsonDecodingError.
    static ProjectProfile fromJson(const QJsonValue &value, const QString &path = {});

    friend bool operator==(const ProjectProfile &, const ProjectProfile &) = default;
};

Q_DECLARE_METATYPE(ProjectProfile)
