#include "ProjectProfile.h"

#include "JsonDecoding.h"

#include <QJsonArray>

QJsonObject NotarizationConfig::toJson() const
{
    return {{QStringLiteral("enabled"), enabled}, {QStringLiteral("developerTeamID"), developerTeamID},
        {QStringLiteral("keychainProfileName"), keychainProfileName},
        {QStringLiteral("signingIdentity"), signingIdentity}};
}

NotarizationConfig NotarizationConfig::fromJson(const QJsonValue &value, const QString &path)
{
    const JsonRecordReader reader(value, path);
    NotarizationConfig config;
    config.enabled = reader.boolean(QStringLiteral("enabled"));
    config.developerTeamID = reader.string(QStringLiteral("developerTeamID"));
    config.keychainProfileName = reader.string(QStringLiteral("keychainProfileName"));
    config.signingIdentity = reader.string(QStringLiteral("signingIdentity"));
    return config;
}

QJsonObject SparkleConfig::toJson() const
{
    return {{QStringLiteral("appcastPath"), appcastPath}, {QStringLiteral("privateKeyPath"), privateKeyPath},
        {QStringLiteral("releaseNotesURLPattern"), releaseNotesURLPattern},
        {QStringLiteral("downloadURLPattern"), downloadURLPattern},
        {QStringLiteral("minimumSystemVersion"), minimumSystemVersion}};
}

SparkleConfig SparkleConfig::fromJson(const QJsonValue &value, const QString &path)
{
    const JsonRecordReader reader(value, path);
    SparkleConfig config;
    config.appcastPath = reader.string(QStringLiteral("appcastPath"));
    config.privateKeyPath = reader.string(QStringLiteral("privateKeyPath"));
    config.releaseNotesURLPattern = reader.string(QStringLiteral("releaseNotesURLPattern"));
    config.downloadURLPattern = reader.string(QStringLiteral("downloadURLPattern"));
    config.minimumSystemVersion = reader.string(QStringLiteral("minimumSystemVersion"));
    return config;
}

QJsonObject GitHubReleaseConfig::toJson() const
{
    return {{QStringLiteral("enabled"), enabled}, {QStringLiteral("repoOwnerAndName"), repoOwnerAndName},
        {QStringLiteral("createDraft"), createDraft}, {QStringLiteral("generateNotesFromGit"), generateNotesFromGit}};
}

GitHubReleaseConfig GitHubReleaseConfig::fromJson(const QJsonValue &value, const QString &path)
{
    const JsonRecordReader reader(value, path);
    GitHubReleaseConfig config;
    config.enabled = reader.boolean(QStringLiteral("enabled"));
    config.repoOwnerAndName = reader.string(QStringLiteral("repoOwnerAndName"));
    config.createDraft = reader.boolean(QStringLiteral("createDraft"));
    config.generateNotesFromGit = reader.boolean(QStringLiteral("generateNotesFromGit"));
    return config;
}

ProjectProfile ProjectProfile::forNewApp(
    const QString &appName, const QString &bundleIdentifier, const std::optional<QString> &outputFolder)
{
    ProjectProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = appName;
    profile.appName = appName;
    profile.bundleIdentifier = bundleIdentifier;
    profile.outputDirectory = outputFolder.value_or(kDefaultOutputFolderPrefix + appName);
    profile.dmgDesign = DMGDesignConfig::forNewApp(appName);
    return profile;
}

QJsonObject ProjectProfile::toJson() const
{
    QJsonObject json;
    json[QStringLiteral("id")] = uuidText(id);
    json[QStringLiteral("name")] = name;
    json[QStringLiteral("appName")] = appName;
    json[QStringLiteral("bundleIdentifier")] = bundleIdentifier;
    json[QStringLiteral("outputDirectory")] = outputDirectory;
    if (sourceProjectPath)
        json[QStringLiteral("sourceProjectPath")] = *sourceProjectPath;
    if (selectedScheme)
        json[QStringLiteral("selectedScheme")] = *selectedScheme;
    if (recentReleases) {
        QJsonArray releases;
        for (const ReleaseManifest &release : *recentReleases)
            releases.append(release.toJson());
        json[QStringLiteral("recentReleases")] = releases;
    }
    json[QStringLiteral("dmgDesign")] = dmgDesign.toJson();
    json[QStringLiteral("notarization")] = notarization.toJson();
    json[QStringLiteral("sparkle")] = sparkle.toJson();
    json[QStringLiteral("githubRelease")] = githubRelease.toJson();
    json[QStringLiteral("webDeploy")] = webDeploy.toJson();
    if (customPostScript)
        json[QStringLiteral("customPostScript")] = *customPostScript;
    json[QStringLiteral("hasCompletedInitialSetup")] = hasCompletedInitialSetup;
    return json;
}

ProjectProfile ProjectProfile::fromJson(const QJsonValue &value, const QString &path)
{
    const JsonRecordReader reader(value, path);
    ProjectProfile profile;
    profile.id = reader.uuid(QStringLiteral("id"));
    profile.name = reader.string(QStringLiteral("name"));
    profile.appName = reader.string(QStringLiteral("appName"));
    profile.bundleIdentifier = reader.string(QStringLiteral("bundleIdentifier"));
    profile.outputDirectory = reader.string(QStringLiteral("outputDirectory"));
    profile.sourceProjectPath = reader.optionalString(QStringLiteral("sourceProjectPath"));
    profile.selectedScheme = reader.optionalString(QStringLiteral("selectedScheme"));
    if (const auto stored = reader.optional(QStringLiteral("recentReleases"))) {
        const QString releasesPath = reader.pathOf(QStringLiteral("recentReleases"));
        const QJsonArray array = JsonRecordReader::arrayValue(*stored, releasesPath);
        QList<ReleaseManifest> releases;
        releases.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            releases.append(ReleaseManifest::fromJson(array[i], jsonIndexPath(releasesPath, i)));
        profile.recentReleases = releases;
    }
    profile.dmgDesign = DMGDesignConfig::fromJson(
        reader.required(QStringLiteral("dmgDesign")), reader.pathOf(QStringLiteral("dmgDesign")));
    profile.notarization = NotarizationConfig::fromJson(
        reader.required(QStringLiteral("notarization")), reader.pathOf(QStringLiteral("notarization")));
    profile.sparkle
        = SparkleConfig::fromJson(reader.required(QStringLiteral("sparkle")), reader.pathOf(QStringLiteral("sparkle")));
    profile.githubRelease = GitHubReleaseConfig::fromJson(
        reader.required(QStringLiteral("githubRelease")), reader.pathOf(QStringLiteral("githubRelease")));
    profile.webDeploy = WebDeployConfig::fromJson(
        reader.required(QStringLiteral("webDeploy")), reader.pathOf(QStringLiteral("webDeploy")));
    profile.customPostScript = reader.optionalString(QStringLiteral("customPostScript"));
    profile.hasCompletedInitialSetup = reader.optionalBoolean(QStringLiteral("hasCompletedInitialSetup"))
                                           .value_or(profile.recentReleases && !profile.recentReleases->isEmpty());
    return profile;
}
