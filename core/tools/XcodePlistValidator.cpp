/*
 * Asks xcodebuild for the Release build settings of a scheme and checks that each listed target
 * can supply a readable Info.plist. The raw process result comes through an injected reader; its
 * JSON becomes a list of target settings, and these are checked one after another in the order
 * listed. The exit code is judged before the JSON, and the JSON before any file is touched. The
 * first problem ends the run as a thrown error whose text names the scheme or target and what to
 * change.
 */
#include "XcodePlistValidator.h"

#include "XcodeEnvironmentValidator.h"
#include "foundation/VellportError.h"
#include "plist/PlistReader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Named, not anonymous: coroutine frames hold these (see "Unity builds" in docs/architecture.md).
namespace XcodePlistValidatorDetail {

// One element of the JSON listing, reduced to what the checks need. A key that is absent from the
// hash reads as an empty string, so code that must tell "unset" from "set to nothing" has to call
// contains().
struct TargetSettings
{
    QString target;
    QHash<QString, QString> buildSettings;
};

} // namespace XcodePlistValidatorDetail

namespace {

using XcodePlistValidatorDetail::TargetSettings;

// Strict: every entry needs a string "target" and a "buildSettings" object of strings.
std::optional<QList<TargetSettings>> decodeListing(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An empty array passes here and gives an empty list, which the caller reports with a message
    // of its own. Nothing at all means the bytes did not have the expected shape.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<TargetSettings> entries;
    for (const QJsonValue &item : document.array()) {
        // toObject() gives an empty object for any other kind of value, so both lookups below can
        // run before the kind of the item is tested.
        const QJsonObject object = item.toObject();
        const QJsonValue target = object.value(QLatin1String("target"));
        const QJsonValue settings = object.value(QLatin1String("buildSettings"));
        if (!item.isObject() || !target.isString() || !settings.isObject())
            return std::nullopt;
        TargetSettings entry {target.toString(), {}};
        const QJsonObject settingsObject = settings.toObject();
        for (auto it = settingsObject.begin(); it != settingsObject.end(); ++it) {
            // One value of another kind rejects the whole listing. Skipping it would let a target
            // be judged as if that setting were unset.
            if (!it.value().isString())
                return std::nullopt;
            entry.buildSettings.insert(it.key(), it.value().toString());
        }
        entries.append(entry);
    }
    return entries;
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Throws the one sentence for the first problem of a target; returns when it passes.
void checkTarget(const TargetSettings &entry)
{
    const QString &target = entry.target;
    const QHash<QString, QString> &settings = entry.buildSettings;
    // A missing key, an empty value and one of spaces alone all end up empty here, and so count as
    // no plist file.
    const QString file = settings.value(QStringLiteral("INFOPLIST_FILE")).trimmed();
    if (file.isEmpty()) {
        const QString generate = settings.value(QStringLiteral("GENERATE_INFOPLIST_FILE")).toUpper();
        // The value was put in upper case, so "yes" and "true" pass too. Such a target needs no
        // file on disk.
        if (generate == QLatin1String("YES") || generate == QLatin1String("TRUE") || generate == QLatin1String("1"))
            return;
        // Just targets that wrap into an "app" must have a plist. Any other target without one,
        // say with the extension "framework" or none, passes.
        if (settings.contains(QStringLiteral("WRAPPER_EXTENSION"))
            && settings.value(QStringLiteral("WRAPPER_EXTENSION")) == QLatin1String("app"))
            throw makeVellportError(QStringLiteral("Release target ") + quoted(target)
                + QStringLiteral(" has no Info.plist. Set INFOPLIST_FILE or enable GENERATE_INFOPLIST_FILE in Xcode, then retry."));
        return;
    }
    // A variable still standing in the value, as in "$(CONFIG)/Info.plist", cannot be looked up on
    // disk. Testing it before the path is built gives the user the real cause instead of a
    // missing-file message.
    if (file.contains(QLatin1String("$(")) || file.contains(QLatin1String("${")))
        throw makeVellportError(QStringLiteral("Release target ") + quoted(target)
            + QStringLiteral(" has an unresolved INFOPLIST_FILE: ") + quoted(file)
            + QStringLiteral(". Fix its build-setting variables, then retry."));

    QString path = file;
    if (!file.startsWith(QLatin1Char('/'))) {
        // Presence of the key picks the base folder: PROJECT_DIR is read when SRCROOT is not
        // listed at all. An empty base throws, since the path would otherwise depend on the
        // working folder of this process.
        const QString baseKey = settings.contains(QStringLiteral("SRCROOT")) ? QStringLiteral("SRCROOT") : QStringLiteral("PROJECT_DIR");
        const QString base = settings.value(baseKey);
        if (base.isEmpty())
            throw makeVellportError(QStringLiteral("Release target ") + quoted(target)
                + QStringLiteral(" has no source directory for INFOPLIST_FILE ") + quoted(file)
                + QStringLiteral(". Check its Xcode build settings, then retry."));
        // With the base "/p/Orbit", the value "App/Info.plist" becomes "/p/Orbit/App/Info.plist".
        path = QDir(base).filePath(file);
    }
    const QFileInfo info(path);
    // exists() follows symbolic links, so a link whose target is gone is reported as missing.
    if (!info.exists() || info.isDir())
        throw makeVellportError(QStringLiteral("Release target ") + quoted(target)
            + QStringLiteral(" references a missing Info.plist: ") + quoted(path)
            + QStringLiteral(". Fix INFOPLIST_FILE or restore the file, then retry."));

    const PlistReadResult read = PlistReader::readFile(path);
    QString reason;
    // Both failures share one message: the reason is either the reader's own error or the wrong
    // top-level type, and it stays empty for a plist that passes.
    if (!read.ok())
        reason = read.error;
    else if (!read.value.isDictionary())
        reason = QStringLiteral("The plist must contain a dictionary.");
    if (!reason.isEmpty())
        throw makeVellportError(QStringLiteral("Release target ") + quoted(target)
            + QStringLiteral(" cannot read Info.plist at ") + quoted(path)
            + QStringLiteral(". Fix the plist contents or permissions, then retry.\n") + reason);
}

} // namespace

// Builds the KEY=value arguments that make xcodebuild override the project's own settings. Version
// "1.2" with build 7 gives four of them, two for each number: the plain build setting and the key
// for a generated Info.plist. An empty version counts as none, while build 0 is passed on because
// its presence alone is tested.
QStringList releaseVersionOverrides(const std::optional<QString> &marketingVersion, const std::optional<qint64> &buildNumber)
{
    QStringList overrides;
    if (marketingVersion && !marketingVersion->isEmpty())
        overrides << QStringLiteral("MARKETING_VERSION=") + *marketingVersion
                  << QStringLiteral("INFOPLIST_KEY_CFBundleShortVersionString=") + *marketingVersion;
    if (buildNumber)
        overrides << QStringLiteral("CURRENT_PROJECT_VERSION=") + QString::number(*buildNumber)
                  << QStringLiteral("INFOPLIST_KEY_CFBundleVersion=") + QString::number(*buildNumber);
    return overrides;
}

// The "-json" switch yields the array that decodeListing expects. The version overrides come last,
// so the settings are read with the requested versions in force.
QStringList XcodeBuildSettingsReading::arguments(const ReleaseBuildSettingsRequest &request)
{
    return QStringList {request.isWorkspace ? QStringLiteral("-workspace") : QStringLiteral("-project"),
               QDir::cleanPath(request.projectURL), QStringLiteral("-scheme"), request.scheme,
               QStringLiteral("-configuration"), QStringLiteral("Release"), QStringLiteral("-destination"),
               QStringLiteral("generic/platform=macOS"), QStringLiteral("-showBuildSettings"), QStringLiteral("-json")}
        + releaseVersionOverrides(request.marketingVersion, request.buildNumber);
}

// The request is taken by value so that the coroutine frame owns it: a reference could dangle
// while the process runs. The runner and the arguments are locals for the same reason.
QCoro::Task<ProcessResult> XcodeBuildSettingsReader::readReleaseBuildSettings(ReleaseBuildSettingsRequest request) const
{
    const QString xcodebuild = QStringLiteral("xcodebuild");
    const QStringList arguments = XcodeBuildSettingsReading::arguments(request);
    const ProcessRunner runner;
    const ProcessRunOptions plain;
    auto pending = runner.run(xcodebuild, arguments, plain, request.cancel);
    co_return co_await pending;
}

XcodePlistValidator::XcodePlistValidator(std::shared_ptr<const XcodeBuildSettingsReading> reader)
    : m_reader(std::move(reader))
{
}

QCoro::Task<void> XcodePlistValidator::validateReleaseInfoPlists(QString projectURL, bool isWorkspace, QString scheme,
    std::optional<QString> marketingVersion, std::optional<qint64> buildNumber, CancellationToken cancel) const
{
    // This copy keeps the reader alive while the coroutine is suspended, even if the validator is
    // destroyed meanwhile. No member is used after the wait.
    auto reader = m_reader;
    cancel.throwIfCancelled();
    const ReleaseBuildSettingsRequest request {projectURL, isWorkspace, scheme, marketingVersion, buildNumber, cancel};
    auto pending = reader->readReleaseBuildSettings(request);
    const ProcessResult result = co_await pending;

    if (result.exitCode != 0) {
        // Both streams are searched, so it does not matter where the tool wrote its complaint.
        // These two phrases lead to the advice on selecting Xcode; other failures show the tool's
        // full output.
        const QString combined = (result.errorOutput + QLatin1Char('\n') + result.output).trimmed();
        if (combined.contains(QLatin1String("requires Xcode")) || combined.contains(QLatin1String("CommandLineTools")))
            throw makeVellportError(XcodeEnvironmentValidator::notSelectedMessage());
        throw makeVellportError(QStringLiteral("Could not read Release build settings for ") + quoted(scheme)
            + QStringLiteral(". Fix the Xcode configuration, then retry.\n") + result.errorOutput + QLatin1Char('\n')
            + result.output);
    }
    const std::optional<QList<TargetSettings>> entries = decodeListing(result.output.toUtf8());
    if (!entries)
        throw makeVellportError(QStringLiteral("Could not read Release build settings for ") + quoted(scheme)
            + QStringLiteral(": Xcode returned an invalid response."));
    if (entries->isEmpty())
        throw makeVellportError(QStringLiteral("Xcode returned no Release targets for ") + quoted(scheme)
            + QStringLiteral(". Check the selected scheme, then retry."));
    for (const TargetSettings &entry : *entries) {
        // Asked again for each target, so a cancelled caller does not wait for the remaining
        // plists to be read.
        cancel.throwIfCancelled();
        checkTarget(entry);
    }
}
