#pragma once

// What one publication check found: whether the release is live, and, when it could not even ask, the proxy that
// could not be reached or asked for credentials (so the record can say so rather than blame the host).

#include <QString>
#include <optional>

struct PublicationAnswer
{
    bool live = false;
    // The proxy the check's request went through and that stood in the way ("http://host:port"): it could not be
    // reached, or, with `proxyAsksForCredentials`, it answered 407.
    std::optional<QString> unreachableProxy;
    bool proxyAsksForCredentials = false;

    PublicationAnswer(
        bool live = false, std::optional<QString> unreachableProxy = std::nullopt, bool proxyAsksForCredentials = false)
        : live(live)
        , unreachableProxy(std::move(unreachableProxy))
        , proxyAsksForCredentials(proxyAsksForCredentials)
    {
    }
    friend bool operator==(const PublicationAnswer &, const PublicationAnswer &) = default;
};
