#pragma once

// What one publication check found: whether the release is live, and, when it could not even ask, the proxy that
// could not be reached or asked for credentials (so the record can say so rather than blame the host), or the address
// that serves a Git LFS pointer in place of the file.

#include <QString>
#include <optional>

struct PublicationAnswer
{
    bool live = false;
    // The proxy the check's request went through and that stood in the way ("http://host:port"): it could not be
    // reached, or, with `proxyAsksForCredentials`, it answered 407.
    std::optional<QString> unreachableProxy;
    bool proxyAsksForCredentials = false;
    // The public address that served a Git LFS pointer where the disk image or the feed should be: the host does not
    // serve Git LFS files, and no later check will find the release live until that changes.
    std::optional<QString> lfsPointerAt;

    PublicationAnswer(bool live = false, std::optional<QString> unreachableProxy = std::nullopt,
        bool proxyAsksForCredentials = false, std::optional<QString> lfsPointerAt = std::nullopt)
        : live(live)
        , unreachableProxy(std::move(unreachableProxy))
        , proxyAsksForCredentials(proxyAsksForCredentials)
        , lfsPointerAt(std::move(lfsPointerAt))
    {
    }
    friend bool operator==(const PublicationAnswer &, const PublicationAnswer &) = default;
};
