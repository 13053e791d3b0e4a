/*
 * Builds an app's release profile and moves it and its nested settings to and from JSON. For each
 * record type, toJson and fromJson hand over to the JSON writer and reader, while a pair of
 * templates, encodeRecord and decodeRecord, names the keys. The two templates of a pair must agree
 * on each key and on whether it may be absent. Decoding a profile goes down into its nested
 * records, and an error there ends the whole decoding, except for the two notes about unfinished
 * or missed publication, which are dropped.
 */
#include "ProjectProfile.h"

#include "JsonRecordCoding.h"

#include <QJsonArray>

QJsonObject NotarizationConfig::toJson() const
{
    return JsonObjectWriter::of(*this);
}

// The keys are listed alphabetically, here and in the other encodeRecord templates, not in the
// order of the struct's members. A renamed key has to change in decodeRecord too, and profiles
// already saved would still hold the old one.
template<typename Writer> void encodeRecord(Writer &json, const NotarizationConfig &record)
{
    json.string(QStringLiteral("developerTeamID"), record.developerTeamID);
    json.boolean(QStringLiteral("enabled"), record.enabled);
    json.string(QStringLiteral("keychainProfileName"), record.keychainProfileName);
    json.string(QStringLiteral("signingIdentity"), record.signingIdentity);
}

NotarizationConfig NotarizationConfig::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<NotarizationConfig>(JsonRecordReader(value, path));
}

template<typename Reader> void decodeRecord(const Reader &reader, NotarizationConfig &config)
{
    // These are read with the plain accessors, not the optional ones, so no default such as
    // kDefaultKeychainProfileName is chosen here for a missing key. A field added later needs an
    // optional accessor if profiles saved without it are still to load.
    config.enabled = reader.boolean(QStringLiteral("enabled"));
    config.developerTeamID = reader.string(QStringLiteral("developerTeamID"));
    config.keychainProfileName = reader.string(QStringLiteral("keychainProfileName"));
    config.signingIdentity = reader.string(QStringLiteral("signingIdentity"));
}

QJsonObject SparkleConfig::toJson() const
{
    return JsonObjectWriter::of(*this);
}

template<typename Writer> void encodeRecord(Writer &json, const SparkleConfig &record)
{
    json.string(QStringLiteral("appcastPath"), record.appcastPath);
    json.string(QStringLiteral("downloadURLPattern"), record.downloadURLPattern);
    json.string(QStringLiteral("minimumSystemVersion"), record.minimumSystemVersion);
    json.string(QStringLiteral("privateKeyPath"), record.privateKeyPath);
    json.string(QStringLiteral("releaseNotesURLPattern"), record.releaseNotesURLPattern);
}

SparkleConfig SparkleConfig::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<SparkleConfig>(JsonRecordReader(value, path));
}

template<typename Reader> void decodeRecord(const Reader &reader, SparkleConfig &config)
{
    // The patterns are taken as stored, with placeholders such as "{app}" and "{dmg}" still in
    // them, and a "~" in privateKeyPath is not expanded here. Saving the profile again therefore
    // writes the same text back.
    config.appcastPath = reader.string(QStringLiteral("appcastPath"));
    config.privateKeyPath = reader.string(QStringLiteral("privateKeyPath"));
    config.releaseNotesURLPattern = reader.string(QStringLiteral("releaseNotesURLPattern"));
    config.downloadURLPattern = reader.string(QStringLiteral("downloadURLPattern"));
    config.minimumSystemVersion = reader.string(QStringLiteral("minimumSystemVersion"));
}

QJsonObject GitHubReleaseConfig::toJson() const
{
    return JsonObjectWriter::of(*this);
}

template<typename Writer> void encodeRecord(Writer &json, const GitHubReleaseConfig &record)
{
    json.boolean(QStringLiteral("createDraft"), record.createDraft);
    json.boolean(QStringLiteral("enabled"), record.enabled);
    json.boolean(QStringLiteral("generateNotesFromGit"), record.generateNotesFromGit);
    json.string(QStringLiteral("repoOwnerAndName"), record.repoOwnerAndName);
}

GitHubReleaseConfig GitHubReleaseConfig::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<GitHubReleaseConfig>(JsonRecordReader(value, path));
}

template<typename Reader> void decodeRecord(const Reader &reader, GitHubReleaseConfig &config)
{
    config.enabled = reader.boolean(QStringLiteral("enabled"));
    config.repoOwnerAndName = reader.string(QStringLiteral("repoOwnerAndName"));
    config.createDraft = reader.boolean(QStringLiteral("createDraft"));
    config.generateNotesFromGit = reader.boolean(QStringLiteral("generateNotesFromGit"));
}

ProjectProfile ProjectProfile::forNewApp(
    const QString &appName, const QString &bundleIdentifier, const std::optional<QString> &outputFolder)
{
    // Members not set below keep their defaults: hasCompletedInitialSetup stays false and
    // recentReleases absent, so isSetUp() is false for a new profile.
    ProjectProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = appName;
    profile.appName = appName;
    profile.bundleIdentifier = bundleIdentifier;
    // Only an absent folder gets the default: for the app "Notes" that is
    // "~/Desktop/Vellport/Notes", stored with its "~" unexpanded. An empty string counts as a
    // given folder and is kept.
    profile.outputDirectory = outputFolder.value_or(kDefaultOutputFolderPrefix + appName);
    profile.dmgDesign = DMGDesignConfig::forNewApp(appName);
    return profile;
}

QJsonObject ProjectProfile::toJson() const
{
    return JsonObjectWriter::of(*this);
}

template<typename Writer> void encodeRecord(Writer &json, const ProjectProfile &record)
{
    json.string(QStringLiteral("appName"), record.appName);
    json.string(QStringLiteral("bundleIdentifier"), record.bundleIdentifier);
    // An absent optional leaves its key out, here and below, instead of writing an empty value.
    // That keeps "absent" and "empty" apart through a save and a load: an empty recentReleases
    // list is written as a list and comes back as one.
    if (record.customPostScript)
        json.string(QStringLiteral("customPostScript"), *record.customPostScript);
    json.record(QStringLiteral("dmgDesign"), record.dmgDesign);
    json.record(QStringLiteral("githubRelease"), record.githubRelease);
    json.boolean(QStringLiteral("hasCompletedInitialSetup"), record.hasCompletedInitialSetup);
    json.string(QStringLiteral("id"), uuidText(record.id));
    json.string(QStringLiteral("name"), record.name);
    json.record(QStringLiteral("notarization"), record.notarization);
    json.string(QStringLiteral("outputDirectory"), record.outputDirectory);
    if (record.recentReleases)
        json.list(QStringLiteral("recentReleases"), *record.recentReleases);
    if (record.releaseNotOnWebsite)
        json.record(QStringLiteral("releaseNotOnWebsite"), *record.releaseNotOnWebsite);
    if (record.selectedScheme)
        json.string(QStringLiteral("selectedScheme"), *record.selectedScheme);
    if (record.sourceProjectPath)
        json.string(QStringLiteral("sourceProjectPath"), *record.sourceProjectPath);
    json.record(QStringLiteral("sparkle"), record.sparkle);
    if (record.unfinishedGitHubRelease)
        json.record(QStringLiteral("unfinishedGitHubRelease"), *record.unfinishedGitHubRelease);
    json.record(QStringLiteral("webDeploy"), record.webDeploy);
}

ProjectProfile ProjectProfile::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<ProjectProfile>(JsonRecordReader(value, path));
}

template<typename Reader> void decodeRecord(const Reader &reader, ProjectProfile &profile)
{
    profile.id = reader.uuid(QStringLiteral("id"));
    profile.name = reader.string(QStringLiteral("name"));
    profile.appName = reader.string(QStringLiteral("appName"));
    profile.bundleIdentifier = reader.string(QStringLiteral("bundleIdentifier"));
    profile.outputDirectory = reader.string(QStringLiteral("outputDirectory"));
    profile.sourceProjectPath = reader.optionalString(QStringLiteral("sourceProjectPath"));
    profile.selectedScheme = reader.optionalString(QStringLiteral("selectedScheme"));
    // The list is built aside and assigned once complete. An entry that can't be decoded is not
    // skipped: its error leaves this function, and the profile fails to decode with it. A missing
    // key leaves recentReleases absent.
    if (const auto stored = reader.optionalList(QStringLiteral("recentReleases"))) {
        QList<ReleaseManifest> releases;
        releases.reserve(stored->size());
        for (qsizetype i = 0; i < stored->size(); ++i)
            releases.append(decodedRecord<ReleaseManifest>(stored->record(i)));
        profile.recentReleases = releases;
    }
    profile.dmgDesign = decodedRecord<DMGDesignConfig>(reader.record(QStringLiteral("dmgDesign")));
    profile.notarization = decodedRecord<NotarizationConfig>(reader.record(QStringLiteral("notarization")));
    profile.sparkle = decodedRecord<SparkleConfig>(reader.record(QStringLiteral("sparkle")));
    profile.githubRelease = decodedRecord<GitHubReleaseConfig>(reader.record(QStringLiteral("githubRelease")));
    profile.webDeploy = decodedRecord<WebDeployConfig>(reader.record(QStringLiteral("webDeploy")));
    profile.customPostScript = reader.optionalString(QStringLiteral("customPostScript"));
    // This must come after recentReleases is read, because the fallback looks at it. Without a
    // stored flag, a profile with two releases counts as set up, and one with an empty or absent
    // list does not. A stored false is kept even when there are releases, though isSetUp() still
    // answers true then.
    profile.hasCompletedInitialSetup = reader.optionalBoolean(QStringLiteral("hasCompletedInitialSetup"))
                                           .value_or(profile.recentReleases && !profile.recentReleases->isEmpty());
    // A note another version of the program wrote in a form this one doesn't know is left out, not the profile.
    if (const auto unfinished = reader.optionalRecord(QStringLiteral("unfinishedGitHubRelease"))) {
        try {
            // The assignment happens only once decoding has succeeded, so a note that fails
            // halfway leaves the member absent, not partly filled.
            profile.unfinishedGitHubRelease = decodedRecord<UnfinishedGitHubRelease>(*unfinished);
        } catch (const JsonDecodingError &) {
        }
    }
    // The lookup and the decoding both stand inside the try, so a JsonDecodingError from either
    // leaves releaseNotOnWebsite unset, and what was read above stands. Other kinds of exception
    // still pass through.
    try {
        if (const auto missed = reader.optionalRecord(QStringLiteral("releaseNotOnWebsite")))
            profile.releaseNotOnWebsite = decodedRecord<ReleaseNotOnWebsite>(*missed);
    } catch (const JsonDecodingError &) {
    }
}

// The types named here are those whose encodeRecord and decodeRecord templates stand above.
VELLPORT_JSON_RECORD(NotarizationConfig)
VELLPORT_JSON_RECORD(SparkleConfig)
VELLPORT_JSON_RECORD(GitHubReleaseConfig)
VELLPORT_JSON_RECORD(ProjectProfile)
