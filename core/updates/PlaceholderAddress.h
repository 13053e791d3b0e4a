#pragma once

// The reserved example domain of the default download patterns: a site, pattern or link on it is not set up. The
// resolver passes such addresses over and the feed rules refuse a feed that would be read from one.

#include <QString>

inline const QString kPlaceholderDomain = QStringLiteral("example.com");

// The address (a site, a pattern with "{app}" and "{dmg}", a link) is on kPlaceholderDomain or a name under it, in
// any case of its letters, its host written with a trailing dot or the whole address without a scheme too.
bool isPlaceholderAddress(const QString &address);
