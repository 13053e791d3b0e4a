/*
 * Runs the `security` tool to list signing identities and to import a certificate file, and opens
 * Xcode's settings through a launcher passed in. detectTeam awaits scan and lets teamAmong rank
 * what came back. Errors take two paths: scan turns every failure but cancellation into an empty
 * list, while importCertificate lets them all through. The launcher at the end is the real
 * implementation of that interface, created once and shared.
 */
#include "CertificateScanner.h"

#include "foundation/VellportError.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

// Each attempt runs only when the one before it raised an error: first the "Settings…" menu item,
// then "Preferences…", then the Command-comma shortcut.
const QString CertificateScanner::openSettingsScript = QStringLiteral(
    "tell application \"System Events\"\n"
    "    tell process \"Xcode\"\n"
    "        set frontmost to true\n"
    "        try\n"
    "            click menu item \"Settings\u2026\" of menu \"Xcode\" of menu bar 1\n"
    "        on error\n"
    "            try\n"
    "                click menu item \"Preferences\u2026\" of menu \"Xcode\" of menu bar 1\n"
    "            on error\n"
    "                keystroke \",\" using command down\n"
    "            end try\n"
    "        end try\n"
    "    end tell\n"
    "end tell");

QCoro::Task<QList<SigningCertificate>> CertificateScanner::scan(CancellationToken cancel) const
{
    // The copy lives in the coroutine frame, so the suspended run does not reach back through
    // `this`.
    const ProcessRunner tool = runner;
    const QString command = QStringLiteral("security");
    const QStringList arguments {
        QStringLiteral("find-identity"), QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("codesigning")};
    ProcessResult result;
    try {
        const ProcessRunOptions plain;
        auto pending = tool.run(command, arguments, plain, cancel);
        result = co_await pending;
    } catch (const CancellationError &) {
        // A stopped scan has no answer: the caller is going away.
        throw;
    } catch (...) {
        co_return {};
    }
    // Matches forty hex digits, white space and a quoted name, so a closing count line without
    // such a pair is passed over. The exit status is not checked: output with no pair gives an
    // empty list.
    static const QRegularExpression identity(QStringLiteral("([0-9A-Fa-f]{40})\\s+\"([^\"]+)\""));
    QList<SigningCertificate> certificates;
    for (auto it = identity.globalMatch(result.output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        certificates.append(SigningCertificate(match.captured(1), match.captured(2)));
    }
    co_return certificates;
}

namespace {

// Picks one team by kind of identity first and by list order second; an identity without a team ID
// is passed over at each rank.
std::optional<DetectedTeamInfo> teamAmong(const QList<SigningCertificate> &certificates)
{
    const struct
    {
        bool (*accepts)(const SigningCertificate &);
        const char *source;
    } preferences[] = {
        {[](const SigningCertificate &c) { return c.isDeveloperID; }, "Developer ID"},
        {[](const SigningCertificate &c) { return c.isDevelopment; }, "Apple Development"},
        {[](const SigningCertificate &) { return true; }, "Signing Identity"},
    };
    // The ranks form the outer loop: for a development identity of team A followed by a Developer
    // ID of team B, the first pass already returns B.
    for (const auto &preference : preferences) {
        for (const SigningCertificate &certificate : certificates) {
            if (preference.accepts(certificate) && certificate.teamID)
                return DetectedTeamInfo {*certificate.teamID, certificate.accountName, QString::fromLatin1(preference.source)};
        }
    }
    return std::nullopt;
}

} // namespace

// No identities, none with a team, and a tool that could not run all give nothing; a cancellation
// in scan passes through to the caller.
QCoro::Task<std::optional<DetectedTeamInfo>> CertificateScanner::detectTeam(CancellationToken cancel) const
{
    auto pending = scan(cancel);
    const QList<SigningCertificate> certificates = co_await pending;
    co_return teamAmong(certificates);
}

QCoro::Task<ProcessResult> CertificateScanner::importCertificate(
    QString certificatePath, QString password, CancellationToken cancel) const
{
    const ProcessRunner tool = runner;
    // `security import` takes a PKCS #12 passphrase only as the value of -P (without it the system asks in a
    // dialog), so the password stays an argument; it is never logged or shown.
    const QString command = QStringLiteral("security");
    // The -T option puts codesign among the programs allowed to use the imported key.
    const QStringList arguments {QStringLiteral("import"), certificatePath, QStringLiteral("-P"), password,
        QStringLiteral("-T"), QStringLiteral("/usr/bin/codesign")};
    const ProcessRunOptions plain;
    auto pending = tool.run(command, arguments, plain, cancel);
    co_return co_await pending;
}

void CertificateScanner::openXcode(ApplicationLauncher &launcher)
{
    const std::optional<QString> xcode = launcher.applicationPath(QStringLiteral("com.apple.dt.Xcode"));
    if (!xcode)
        return;
    // Both callbacks hold the launcher by reference, so it must live until the script has been
    // started, 0.3 seconds after the opening is reported finished.
    launcher.open(*xcode, [&launcher] { launcher.later(0.3, [&launcher] { launcher.runScript(openSettingsScript); }); });
}

namespace {

class SystemApplicationLauncher : public ApplicationLauncher
{
public:
    std::optional<QString> applicationPath(const QString &bundleIdentifier) const override
    {
        // Only Xcode's identifier is known here; any other application is reported as not
        // installed.
        if (bundleIdentifier != QLatin1String("com.apple.dt.Xcode"))
            return std::nullopt;
        for (const QString &candidate :
            {QStringLiteral("/Applications/Xcode.app"), QDir::homePath() + QStringLiteral("/Applications/Xcode.app")}) {
            if (QFileInfo(candidate).isDir())
                return candidate;
        }
        return std::nullopt;
    }
    // Calls `finished` before returning, whatever openUrl answered, so openXcode's delay starts
    // counting at once.
    void open(const QString &applicationPath, std::function<void()> finished) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(applicationPath));
        finished();
    }
    void runScript(const QString &source) override
    {
        // Fire and forget: the outcome is not looked at.
        [](QString script) -> QCoro::Task<void> {
            // The script arrives as a by-value parameter, which is copied into the coroutine
            // frame. A capture would die with the temporary lambda while the run is still
            // suspended.
            const QString command = QStringLiteral("osascript");
            const QStringList arguments {QStringLiteral("-e"), script};
            try {
                const ProcessRunner runner;
                auto pending = runner.run(command, arguments);
                co_await pending;
            } catch (...) {
            }
        }(source);
    }
    void later(double seconds, std::function<void()> work) override
    {
        // Seconds become whole milliseconds, 0.3 giving 300. With the application object as
        // context, the work runs in its thread and is dropped if that object is gone.
        QTimer::singleShot(int(seconds * 1000), qApp, std::move(work));
    }
};

} // namespace

std::shared_ptr<ApplicationLauncher> systemApplicationLauncher()
{
    // Made on the first call and kept until the process ends, which covers the references
    // openXcode's callbacks hold.
    static const auto launcher = std::make_shared<SystemApplicationLauncher>();
    return launcher;
}
