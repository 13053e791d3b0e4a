#pragma once

// A project profile and a release as the studio's views read them: maps of the fields they show, and the look-up
// of a profile by its id text. A profile: "id", "appName", "bundleIdentifier", and "sourceProjectPath" when there
// is one.

#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace StudioProfileValues {

QVariantMap toVariant(const ProjectProfile &profile);
// A release: "id", "appName", "version", "buildNumber", "releaseDate" (seconds since 2001), "releaseNotes",
// "dmgFileSize", and when present "dmgPath", "websitePublicationState" ("pending", "live", "needsAttention"),
// "websitePublicationLastCheckedAt" (seconds since 2001), "wasNotarized", "githubPublicationSucceeded" and
// "githubReleaseAlreadyExisted".
QVariantMap toVariant(const ReleaseManifest &release);
// The release a map of toVariant stands for, with the fields it carries; none for an empty map.
std::optional<ReleaseManifest> releaseFromVariant(const QVariantMap &value);
// The profile of the list with that id.
std::optional<ProjectProfile> find(const QList<ProjectProfile> &profiles, const QUuid &id);
// The profile of the list whose id has that text (with or without braces).
std::optional<ProjectProfile> find(const QList<ProjectProfile> &profiles, const QString &id);
// The same among the store's profiles; none without a store.
std::optional<ProjectProfile> find(const ProfileStore *store, const QString &id);
QString idText(const QUuid &id);
// The profile's own record of the release with that id; none when it keeps no such release.
std::optional<ReleaseManifest> storedRelease(const ProjectProfile &profile, const QString &releaseID);
// The file path of the release's disk image; none without one.
std::optional<QString> dmgPath(const ReleaseManifest &release);

} // namespace StudioProfileValues
