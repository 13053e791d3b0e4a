#pragma once

// Finding an app's profile by its id: in a list, or among a store's profiles (the store's current copy).

#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace StudioProfileLookup {

// Nothing for an id the list lacks.
std::optional<ProjectProfile> find(const QList<ProjectProfile> &profiles, const QUuid &id);
// Nothing without a store, for a null id or for an id the store lacks.
std::optional<ProjectProfile> find(const ProfileStore *store, const QUuid &id);

} // namespace StudioProfileLookup
