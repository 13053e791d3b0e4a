#pragma once

// Where a release's files and feed live inside the website repository, from the one downloads-folder setting
// of the profile. The delivery resolver, the feed validator and the website deployer all derive their paths
// here, so the feed that is written, the feed that is checked and the feed that is published are one file.

#include "profiles/WebDeployConfig.h"

#include <QString>

// The downloads folder relative to the repository root, without leading or trailing "/" ("downloads",
// "public/dl"); "downloads" when the setting is empty or names the root itself.
QString websiteDownloadsPath(const WebDeployConfig &config);

// The feed relative to the repository root: the downloads folder followed by "/appcast.xml".
QString websiteAppcastPath(const WebDeployConfig &config);
