#pragma once

// Checks whether this machine is ready to ship a Mac app: Xcode, a signing certificate, notary credentials,
// the update-signing key, the project's settings and the website repository. Never fails: every problem is
// a failed item of the report.

#include "PreFlightReport.h"
#include "ProcessRunner.h"

#include <QCoroTask>
#include <optional>

class PreFlightInspector
{
public:
    // `homeDirectory` empty: the user's home folder (for "~/.sparkle/ed25519_priv").
    explicit PreFlightInspector(ProcessRunner runner = ProcessRunner(), QString homeDirectory = {});

    // `downloadsRelativePath`: the profile's downloads folder inside the website, where its feed is looked for.
    QCoro::Task<PreFlightReport> inspect(std::optional<QString> projectURL, std::optional<QString> websiteRepoURL,
        QString downloadsRelativePath = QStringLiteral("downloads")) const;

    // The limit on asking the website's remote, which may hang on a network or a credential prompt.
    static constexpr double remoteCheckTimeout = 5.0;

    ProcessRunner runner;

private:
    QString m_homeDirectory;
};
