#pragma once

// What one publication check found: whether the release is live, and, when it could not even ask, the proxy that
// could not be reached (so the record can say so rather than blame the host).

#include <QString>
#include <optional>

struct PublicationAnswer
{
    bool live = false;
    // The proxy the check's request went through and that could not be reached ("http://host:port").
    std::optional<QString> unreachableProxy;

    PublicationAnswer(bool live = false, std::optional<QString> unreachableProxy = std::nullopt)
        : live(live)
        , unreachableProxy(std::move(unreachableProxy))
    {
    }
    friend bool operator==(const PublicationAnswer &, const PublicationAnswer &) = default;
};
