#pragma once

// The verdict on a chosen version and build: nothing to say, a warning, or a blocker that stops the release.

#include <QString>
#include <optional>

struct VersionValidation
{
    enum class Severity { none, warning, blocker };

    Severity severity = Severity::none;
    std::optional<QString> title;
    std::optional<QString> message;
    std::optional<qint64> recommendedBuild;
    std::optional<QString> recommendedVersion;

    bool hasIssue() const { return severity != Severity::none; }
    bool isBlocking() const { return severity == Severity::blocker; }

    friend bool operator==(const VersionValidation &, const VersionValidation &) = default;
};
