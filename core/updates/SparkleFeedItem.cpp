/*
 * Hashes a feed item over the same ten texts that equality compares.
 */
#include "SparkleFeedItem.h"

size_t qHash(const SparkleFeedItem &item, size_t seed)
{
    return qHashMulti(seed, item.title, item.shortVersion, item.version, item.pubDate, item.minimumSystemVersion,
        item.releaseNotesURL, item.enclosureURL, item.enclosureLength, item.edSignature, item.rawDescription);
}
