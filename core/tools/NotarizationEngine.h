#pragma once

// Sends a file to Apple's notary service with notarytool, waits for the verdict and staples the ticket; also
// checks and stores the notary tool's keychain profile.

#include "ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <functional>

using ToolLog = std::function<void(const QString &)>;

class NotarizationEngine
{
public:
    // Accepted and stapled on return. Throws a VellportError with code 502 (failed or Invalid) or 503 (stapling
    // failed), or the runner's errors (CancellationError included). `log` may be called from any thread.
    QCoro::Task<void> notarize(
        QString filePath, QString keychainProfile, ToolLog log = {}, CancellationToken cancel = {}) const;

    // Whether notarytool accepts the stored profile; never throws (a cancelled check answers no).
    QCoro::Task<bool> verifyCredentials(QString keychainProfile, CancellationToken cancel = {}) const;

    // Stores the credentials under the profile; the password reaches the tool on standard input, never on its
    // argument list. Throws a VellportError with code 401 and the tool's message, or the runner's errors.
    QCoro::Task<void> storeCredentials(QString keychainProfile, QString appleID, QString password, QString teamID,
        ToolLog log = {}, CancellationToken cancel = {}) const;

    ProcessRunner runner;
};
