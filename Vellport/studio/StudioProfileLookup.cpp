/*
 * Searches front to back and returns a copy of the first match; the store version checks its
 * arguments first, then searches the store's list.
 */
#include "StudioProfileLookup.h"

namespace StudioProfileLookup {

std::optional<ProjectProfile> find(const QList<ProjectProfile> &profiles, const QUuid &id)
{
    for (const ProjectProfile &profile : profiles) {
        if (profile.id == id)
            return profile;
    }
    return std::nullopt;
}

std::optional<ProjectProfile> find(const ProfileStore *store, const QUuid &id)
{
    return store && !id.isNull() ? find(store->profiles(), id) : std::nullopt;
}

} // namespace StudioProfileLookup
