#pragma once

// Writes the three update keys into an app's Info.plist: the public feed address ("SUFeedURL"), the public
// signing key ("SUPublicEDKey") and automatic checks on ("SUEnableAutomaticChecks"), keeping every other key
// and the file's format (XML stays XML, binary stays binary).

#include "updates/PlistFileAccess.h"

#include <QString>
#include <memory>

class SparklePlistConfigurator
{
public:
    // `files` null: the local file system.
    explicit SparklePlistConfigurator(std::shared_ptr<const PlistFileAccess> files = nullptr);

    std::shared_ptr<const PlistFileAccess> files;

    // Throws VellportError "Could not update Sparkle settings in '<path>'. Check that the plist is valid and
    // writable, then retry." followed by a line feed and the reason; the file is unchanged then.
    void apply(const QString &plistPath, const QString &feedURL, const QString &publicKey) const;
};
