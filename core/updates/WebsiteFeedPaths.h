#pragma once

// Where a release's files and feed live inside the website repository, from the one downloads-folder setting
// of the profile. The delivery resolver, the feed validator and the website deployer all derive their paths
// here, so the feed that is written, the feed that is checked and the feed that is published are one file; and
// every write of a release into the repository goes through the one containment rule below.

#include "profiles/ProjectProfile.h"
#include "profiles/WebDeployConfig.h"

#include <QString>

// The downloads folder relative to the repository root, without trailing "/" ("downloads", "public/dl");
// "downloads" when the setting is empty or names the root itself. An absolute setting keeps its leading "/"
// (and a setting that climbs its ".."), so that the containment rule refuses it rather than a changed path
// being used.
QString websiteDownloadsPath(const WebDeployConfig &config);

// The feed relative to the repository root: the downloads folder followed by "/appcast.xml".
QString websiteAppcastPath(const WebDeployConfig &config);

// The app's local feed file: inside its website folder, where releases write it, when the profile has one;
// else the profile's own feed path as stored ("~" not expanded). Empty when the app publishes no feed.
QString localAppcastPath(const ProjectProfile &profile);

// Throws a VellportError naming `relative` when it is not a path inside a repository: absolute, or climbing
// with "..". Touches no file.
void requireRepositoryRelativePath(const QString &relative);

// The absolute path of `relative` inside the repository folder, checked before anything is written there: the
// path must be relative without "..", no part of it below the repository folder may be a symbolic link (a link
// would carry the write wherever it points), and the deepest part that exists must resolve to a place inside
// the repository. Throws a VellportError whose one sentence names the path otherwise.
QString websiteWritePath(const QString &repositoryFolder, const QString &relative);
