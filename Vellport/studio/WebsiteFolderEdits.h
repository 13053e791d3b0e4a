#pragma once

// The edits a chosen website repository folder makes to a copy of an app's profile, shared by the main window's
// folder panel and the hosting step's: publishing to the folder, the feed file inside it, the public site address
// detected there and the feed's download and notes addresses derived from it. What hosting provider the folder
// belongs to is the caller's own step.

#include "profiles/ProjectProfile.h"

#include <QString>
#include <optional>

namespace WebsiteFolderEdits {

// The site address as a base for patterns: trimmed, ending in "/".
QString addressBase(const QString &siteURL);
// The downloads folder as a part of an address: the setting ending in "/", "downloads/" when it is empty.
QString downloadsFolder(const QString &downloadsRelativePath);
// The feed's download and release-notes address patterns under the site address.
QString downloadURLPattern(const QString &siteURL, const QString &downloadsRelativePath);
QString releaseNotesURLPattern(const QString &siteURL, const QString &downloadsRelativePath);

// A chosen folder: publishing on, the feed in its "downloads/appcast.xml", the detected site address in place of
// an empty, placeholder or GitHub Pages one, and the patterns derived from the site address where they are empty
// or placeholders. Other addresses the user set stay.
ProjectProfile withWebsiteFolder(
    ProjectProfile profile, const QString &folder, const std::optional<QString> &detectedSiteURL);

// The site address typed for a website folder found in the app's output folder, which is never chosen and so never
// derives the feed's patterns from the site as a chosen folder does: the address stored as typed, and each pattern
// that is empty, on the placeholder, or derived from `followed` (the address the patterns last followed as it was
// typed) derived from it anew (back on the placeholder while the address is blank). Other addresses stay.
ProjectProfile withTypedSiteURL(ProjectProfile profile, const QString &typed, const std::optional<QString> &followed);
// The feed's download pattern is the one derived from the site address (the placeholder while it is blank).
bool followsSiteURL(const ProjectProfile &profile);

} // namespace WebsiteFolderEdits
