#pragma once

// The apps sidebar's filter: the profiles whose app name or bundle identifier holds the typed text, ignoring
// letter case, in the store's order. A text of blanks only filters nothing.

#include "profiles/ProjectProfile.h"

#include <QList>
#include <QString>

class StudioSidebarFilter
{
public:
    static QList<ProjectProfile> filteredProfiles(const QList<ProjectProfile> &profiles, const QString &searchText);
    static bool matches(const ProjectProfile &profile, const QString &searchText);
};
