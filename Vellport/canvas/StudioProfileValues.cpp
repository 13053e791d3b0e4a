#include "StudioProfileValues.h"

#include "StudioProfileLookup.h"

namespace StudioProfileValues {

QVariantMap toVariant(const ProjectProfile &profile)
{
    QVariantMap value {
        {QStringLiteral("id"), idText(profile.id)},
        {QStringLiteral("appName"), profile.appName},
        {QStringLiteral("bundleIdentifier"), profile.bundleIdentifier},
    };
    if (profile.sourceProjectPath)
        value.insert(QStringLiteral("sourceProjectPath"), *profile.sourceProjectPath);
    return value;
}

QVariantMap toVariant(const ReleaseManifest &release)
{
    QVariantMap value {
        {QStringLiteral("id"), release.id()},
        {QStringLiteral("appName"), release.appName},
        {QStringLiteral("version"), release.version},
        {QStringLiteral("buildNumber"), release.buildNumber},
        {QStringLiteral("releaseDate"), release.releaseDate},
        {QStringLiteral("releaseNotes"), release.releaseNotes},
    };
    if (const auto path = dmgPath(release))
        value.insert(QStringLiteral("dmgPath"), *path);
    if (release.websitePublication)
        value.insert(QStringLiteral("websitePublicationState"), rawValue(release.websitePublication->state));
    if (release.githubPublicationSucceeded)
        value.insert(QStringLiteral("githubPublicationSucceeded"), *release.githubPublicationSucceeded);
    return value;
}

std::optional<ProjectProfile> find(const QList<ProjectProfile> &profiles, const QUuid &id)
{
    return StudioProfileLookup::find(profiles, id);
}

std::optional<ProjectProfile> find(const QList<ProjectProfile> &profiles, const QString &id)
{
    const QUuid uuid(id);
    if (uuid.isNull())
        return std::nullopt;
    return find(profiles, uuid);
}

std::optional<ProjectProfile> find(const ProfileStore *store, const QString &id)
{
    return store ? find(store->profiles(), id) : std::nullopt;
}

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

std::optional<ReleaseManifest> storedRelease(const ProjectProfile &profile, const QString &releaseID)
{
    for (const ReleaseManifest &release : profile.releases()) {
        if (release.id() == releaseID)
            return release;
    }
    return std::nullopt;
}

std::optional<QString> dmgPath(const ReleaseManifest &release)
{
    if (!release.dmgURL)
        return std::nullopt;
    return release.dmgURL->isLocalFile() ? release.dmgURL->toLocalFile() : release.dmgURL->path();
}

} // namespace StudioProfileValues
