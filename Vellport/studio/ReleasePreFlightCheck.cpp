/*
 * Answers questions about a finished review: which items block, how many are ready, and in what
 * order the views list them. The items themselves stay unchanged, as filtering and sorting work on
 * copies.
 */
#include "ReleasePreFlightCheck.h"

#include <algorithm>

bool ReleasePreFlightCheck::hasBlockers() const
{
    return std::any_of(
        items.cbegin(), items.cend(), [](const Item &item) { return item.status == ReleasePreFlightStatus::blocker; });
}

qint64 ReleasePreFlightCheck::readyCount() const
{
    return std::count_if(
        items.cbegin(), items.cend(), [](const Item &item) { return item.status == ReleasePreFlightStatus::ready; });
}

QList<ReleasePreFlightCheck::Item> ReleasePreFlightCheck::sortedItems() const
{
    QList<Item> sorted = items;
    // A ready item of step 1, a warning of step 3 and a blocker of step 8 come out as blocker,
    // warning, ready. Items equal in status and step keep their order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Item &a, const Item &b) {
        const qint64 pa = sortPriority(a.status);
        const qint64 pb = sortPriority(b.status);
        if (pa != pb)
            return pa > pb;
        return a.stepNumber < b.stepNumber;
    });
    return sorted;
}

QList<ReleasePreFlightCheck::Item> ReleasePreFlightCheck::withStatus(ReleasePreFlightStatus status) const
{
    QList<Item> found;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(found),
        [status](const Item &item) { return item.status == status; });
    return found;
}

QVariantList ReleasePreFlightCheck::values(const QList<Item> &list)
{
    QVariantList result;
    result.reserve(list.size());
    for (const Item &item : list)
        result.append(QVariant::fromValue(item));
    return result;
}
