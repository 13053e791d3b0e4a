#include "StudioSidebarFilter.h"

QList<ProjectProfile> StudioSidebarFilter::filteredProfiles(
    const QList<ProjectProfile> &profiles, const QString &searchText)
{
    if (searchText.trimmed().isEmpty())
        return profiles;
    QList<ProjectProfile> kept;
    for (const ProjectProfile &profile : profiles) {
        if (matches(profile, searchText))
            kept.append(profile);
    }
    return kept;
}

bool StudioSidebarFilter::matches(const ProjectProfile &profile, const QString &searchText)
{
    // The text as typed: blanks around a word take part once there is a word.
    return profile.appName.contains(searchText, Qt::CaseInsensitive)
        || profile.bundleIdentifier.contains(searchText, Qt::CaseInsensitive);
}
