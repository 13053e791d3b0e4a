#pragma once

// A release of the app that never reached the website: its run saved its record in the history as the website push
// began, and the push did not land: Vellport was closed before it began, or the website's publishing branch was read
// without the release after a push whose outcome was not known (cut short by the program's end, stopped, or failed
// with no address able to tell). The record went; this note stays with the profile, so the window can say so after a
// restart, until a later release of the app reaches its push.

#include "UnfinishedGitHubRelease.h"

#include <QJsonObject>
#include <QString>
#include <optional>

struct ReleaseNotOnWebsite
{
    QString version;
    QString buildNumber;
    // How the run ended: stopped or failed; absent (or `quit`): Vellport was closed during it.
    std::optional<UnfinishedGitHubRelease::RunEnd> runEnd = std::nullopt;

    // E.g. "v1.2.0 (build 42) did not reach the website: Vellport was closed before its website push landed, so
    // the website was not updated."; for a stopped run "...: its release was stopped during its website push, so
    // ...", for a failed one "...: its website push failed, so ...".
    QString sentence() const;
    // The sentence, what GitHub holds of the version (`gitHub`, when it notes this version: "The GitHub release v1.2.0
    // is already public.") and what to do: "Ship v1.2.0 again to publish it.", or with GitHub's note, "Shipping v1.2.0
    // again publishes it on the website and " followed by what the next release does on GitHub.
    QString explanation(const std::optional<UnfinishedGitHubRelease> &gitHub) const;
    // The explanation without the sentence: what GitHub holds, when `gitHub` notes this version, and what to do.
    QString nextStep(const std::optional<UnfinishedGitHubRelease> &gitHub) const;
    // Whether `gitHub` is a note of this version.
    bool isOnGitHub(const std::optional<UnfinishedGitHubRelease> &gitHub) const;

    QJsonObject toJson() const;
    // Throws JsonDecodingError.
    static ReleaseNotOnWebsite fromJson(const QJsonValue &value, const QString &path = {});

    friend bool operator==(const ReleaseNotOnWebsite &, const ReleaseNotOnWebsite &) = default;
};
