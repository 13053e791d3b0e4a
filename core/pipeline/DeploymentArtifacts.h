#pragma once

// What the notarization, update-feed and deployment stages leave for the release record.

#include "profiles/WebsitePublication.h"

#include <QString>
#include <optional>

struct DeploymentArtifacts
{
    // The Base64 Ed25519 signature of the disk image; none when the feed stage was skipped.
    std::optional<QString> sparkleSignature;
    // Bytes; 0 when the file's size could not be read.
    qint64 dmgSize = 0;
    // Present only when the website was pushed.
    std::optional<WebsitePublication> websitePublication;
    bool wasNotarized = false;
    // None when no GitHub release was attempted.
    std::optional<bool> githubPublicationSucceeded;
    // Set when GitHub already had the version's release and this disk image went into it.
    std::optional<bool> githubReleaseAlreadyExisted;

    friend bool operator==(const DeploymentArtifacts &, const DeploymentArtifacts &) = default;
};
