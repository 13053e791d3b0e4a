/*
 * Turns profiles and releases into maps of named values, turns a release map back into a release,
 * and finds profiles and releases by id. An optional value that is not set travels as a missing
 * key: toVariant leaves the key out and releaseFromVariant then leaves the field unset, so "not
 * known" stays apart from false, zero or an empty list. The key names tie the two directions
 * together, so one renamed on one side must be renamed on the other. A profile's map is a short
 * extract that is not read back here.
 */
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

// The id and the two publication status texts come from the release's own methods and are there
// for readers of the map; releaseFromVariant does not take them back.
QVariantMap toVariant(const ReleaseManifest &release)
{
    QVariantMap value {
        {QStringLiteral("id"), release.id()},
        {QStringLiteral("appName"), release.appName},
        {QStringLiteral("version"), release.version},
        {QStringLiteral("buildNumber"), release.buildNumber},
        {QStringLiteral("releaseDate"), release.releaseDate},
        {QStringLiteral("releaseNotes"), release.releaseNotes},
        {QStringLiteral("dmgFileSize"), release.dmgFileSize},
        {QStringLiteral("publicationStatusTitle"), release.publicationStatusTitle()},
        {QStringLiteral("publicationStatusMessage"), release.publicationStatusMessage()},
    };
    if (const auto path = dmgPath(release))
        value.insert(QStringLiteral("dmgPath"), *path);
    // The state key stands for the whole publication: it is written whenever there is one, and
    // releaseFromVariant reads the detail keys below only when it finds a state.
    if (release.websitePublication) {
        value.insert(QStringLiteral("websitePublicationState"), rawValue(release.websitePublication->state));
        if (release.websitePublication->lastCheckedAt)
            value.insert(QStringLiteral("websitePublicationLastCheckedAt"), *release.websitePublication->lastCheckedAt);
        if (release.websitePublication->unreachableProxy)
            value.insert(
                QStringLiteral("websitePublicationUnreachableProxy"), *release.websitePublication->unreachableProxy);
        // This tests whether the value is set, not whether it is true: a known false is written as
        // false, and only an unknown value leaves the key out. The flags further down work the
        // same way.
        if (release.websitePublication->proxyAsksForCredentials)
            value.insert(QStringLiteral("websitePublicationProxyAsksForCredentials"),
                *release.websitePublication->proxyAsksForCredentials);
        // Where the push did not land: the release's marks say it needs attention.
        if (release.websitePublication->pushAddressesNotReached)
            value.insert(QStringLiteral("websitePublicationPushAddressesNotReached"),
                *release.websitePublication->pushAddressesNotReached);
        if (release.websitePublication->pushAddressesNotConfirmed)
            value.insert(QStringLiteral("websitePublicationPushAddressesNotConfirmed"),
                *release.websitePublication->pushAddressesNotConfirmed);
        if (release.websitePublication->lfsPointerServedAt)
            value.insert(QStringLiteral("websitePublicationLfsPointerServedAt"),
                *release.websitePublication->lfsPointerServedAt);
    }
    if (release.recordedBeforePush)
        value.insert(QStringLiteral("recordedBeforePush"), *release.recordedBeforePush);
    if (release.wasNotarized)
        value.insert(QStringLiteral("wasNotarized"), *release.wasNotarized);
    if (release.githubPublicationSucceeded)
        value.insert(QStringLiteral("githubPublicationSucceeded"), *release.githubPublicationSucceeded);
    if (release.githubReleaseAlreadyExisted)
        value.insert(QStringLiteral("githubReleaseAlreadyExisted"), *release.githubReleaseAlreadyExisted);
    return value;
}

std::optional<ReleaseManifest> releaseFromVariant(const QVariantMap &value)
{
    // An empty map stands for no release. Any other map gives one, and plain fields whose keys are
    // missing take their defaults: empty text, or 0 for the date and the file size.
    if (value.isEmpty())
        return std::nullopt;
    ReleaseManifest release;
    release.appName = value.value(QStringLiteral("appName")).toString();
    release.version = value.value(QStringLiteral("version")).toString();
    release.buildNumber = value.value(QStringLiteral("buildNumber")).toString();
    release.releaseDate = value.value(QStringLiteral("releaseDate")).toDouble();
    release.releaseNotes = value.value(QStringLiteral("releaseNotes")).toString();
    release.dmgFileSize = value.value(QStringLiteral("dmgFileSize")).toLongLong();
    // Without this test a map with no path would still set dmgURL, to an empty URL, and dmgPath
    // would then report an empty path instead of none.
    if (value.contains(QStringLiteral("dmgPath")))
        release.dmgURL = QUrl::fromLocalFile(value.value(QStringLiteral("dmgPath")).toString());
    // A text that names no state leaves the release without a publication, even if detail keys are
    // present.
    if (const auto state
        = websitePublicationStateFromRawValue(value.value(QStringLiteral("websitePublicationState")).toString())) {
        WebsitePublication publication;
        publication.state = *state;
        if (value.contains(QStringLiteral("websitePublicationLastCheckedAt")))
            publication.lastCheckedAt = value.value(QStringLiteral("websitePublicationLastCheckedAt")).toDouble();
        if (value.contains(QStringLiteral("websitePublicationUnreachableProxy")))
            publication.unreachableProxy = value.value(QStringLiteral("websitePublicationUnreachableProxy")).toString();
        if (value.contains(QStringLiteral("websitePublicationProxyAsksForCredentials")))
            publication.proxyAsksForCredentials
                = value.value(QStringLiteral("websitePublicationProxyAsksForCredentials")).toBool();
        // A key holding an empty list gives a set but empty list, which differs from a missing
        // key.
        if (value.contains(QStringLiteral("websitePublicationPushAddressesNotReached")))
            publication.pushAddressesNotReached
                = value.value(QStringLiteral("websitePublicationPushAddressesNotReached")).toStringList();
        if (value.contains(QStringLiteral("websitePublicationPushAddressesNotConfirmed")))
            publication.pushAddressesNotConfirmed
                = value.value(QStringLiteral("websitePublicationPushAddressesNotConfirmed")).toStringList();
        if (value.contains(QStringLiteral("websitePublicationLfsPointerServedAt")))
            publication.lfsPointerServedAt
                = value.value(QStringLiteral("websitePublicationLfsPointerServedAt")).toString();
        release.websitePublication = publication;
    }
    // toBool answers false for a missing key as well, so contains has to tell the two apart before
    // the field is set.
    if (value.contains(QStringLiteral("recordedBeforePush")))
        release.recordedBeforePush = value.value(QStringLiteral("recordedBeforePush")).toBool();
    if (value.contains(QStringLiteral("wasNotarized")))
        release.wasNotarized = value.value(QStringLiteral("wasNotarized")).toBool();
    if (value.contains(QStringLiteral("githubPublicationSucceeded")))
        release.githubPublicationSucceeded = value.value(QStringLiteral("githubPublicationSucceeded")).toBool();
    if (value.contains(QStringLiteral("githubReleaseAlreadyExisted")))
        release.githubReleaseAlreadyExisted = value.value(QStringLiteral("githubReleaseAlreadyExisted")).toBool();
    return release;
}

std::optional<ProjectProfile> find(const QList<ProjectProfile> &profiles, const QUuid &id)
{
    return StudioProfileLookup::find(profiles, id);
}

std::optional<ProjectProfile> find(const QList<ProjectProfile> &profiles, const QString &id)
{
    // QUuid turns text it cannot parse, such as "abc", into the null id. Stopping here keeps such
    // text from matching a profile whose own id is null.
    const QUuid uuid(id);
    if (uuid.isNull())
        return std::nullopt;
    return find(profiles, uuid);
}

std::optional<ProjectProfile> find(const ProfileStore *store, const QString &id)
{
    // Without a store the answer is the same as for an unknown id, so callers need no check of
    // their own.
    return store ? find(store->profiles(), id) : std::nullopt;
}

QString idText(const QUuid &id)
{
    // Gives 36 characters instead of the 38 with braces. QUuid reads both forms, so find accepts
    // this text again.
    return id.toString(QUuid::WithoutBraces);
}

std::optional<ReleaseManifest> storedRelease(const ProjectProfile &profile, const QString &releaseID)
{
    for (const ReleaseManifest &release : profile.releases()) {
        // The first match wins and is handed out as a copy, so changing it does not change the
        // profile.
        if (release.id() == releaseID)
            return release;
    }
    return std::nullopt;
}

std::optional<QString> dmgPath(const ReleaseManifest &release)
{
    if (!release.dmgURL)
        return std::nullopt;
    // toLocalFile gives an empty string for a URL that is no file URL, so such a URL falls back to
    // its path part, without scheme or host. A file URL for /tmp/App.dmg gives /tmp/App.dmg.
    return release.dmgURL->isLocalFile() ? release.dmgURL->toLocalFile() : release.dmgURL->path();
}

} // namespace StudioProfileValues
