#pragma once

// Lists the keychain's code-signing identities with `security`, picks the user's developer team from them,
// imports a certificate file, and brings Xcode forward with its Settings window open.

#include "ProcessRunner.h"
#include "SigningCertificate.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct DetectedTeamInfo
{
    QString teamID;
    std::optional<QString> accountName;
    // "Developer ID", "Apple Development" or "Signing Identity": the kind of identity that gave the team.
    QString source;
    bool operator==(const DetectedTeamInfo &) const = default;
};

// The platform's workspace and script runner, as far as opening Xcode needs them.
class ApplicationLauncher
{
public:
    virtual ~ApplicationLauncher() = default;
    // The application's location, or none when it is not installed.
    virtual std::optional<QString> applicationPath(const QString &bundleIdentifier) const = 0;
    // Opens and activates it; `finished` is called once the opening is over, successfully or not.
    virtual void open(const QString &applicationPath, std::function<void()> finished) = 0;
    // Runs an AppleScript on the main thread; the outcome is not reported.
    virtual void runScript(const QString &source) = 0;
    // Runs `work` on the main thread after `seconds`.
    virtual void later(double seconds, std::function<void()> work) = 0;
};

class CertificateScanner
{
public:
    // Every identity `security find-identity` prints, in its order; empty when the tool cannot be run. Throws
    // CancellationError when `cancel` ends the scan: a stopped scan is no empty keychain.
    QCoro::Task<QList<SigningCertificate>> scan(CancellationToken cancel = {}) const;
    QCoro::Task<std::optional<DetectedTeamInfo>> detectTeam(CancellationToken cancel = {}) const;
    // Imports a PKCS #12 file; the tool's result is handed back whole, a non-zero exit included. The runner's
    // errors (CancellationError included) pass through.
    QCoro::Task<ProcessResult> importCertificate(
        QString certificatePath, QString password, CancellationToken cancel = {}) const;

    // Brings Xcode to the front and opens its Settings window; does nothing when Xcode is not installed.
    static void openXcode(ApplicationLauncher &launcher);
    static const QString openSettingsScript;

    ProcessRunner runner;
};

// The platform's own launcher: on a machine without Xcode it finds none.
std::shared_ptr<ApplicationLauncher> systemApplicationLauncher();
