/*
 * Finds the Xcode project or workspace behind a path and gathers its schemes, configurations,
 * default scheme, bundle identifier and team. load() runs in a fixed order: the name comes from
 * the located path, the default scheme from the name and the scheme list, and the two detections
 * need that default scheme. Each detection reads the project file first and starts xcodebuild when
 * the text gives no match. Failures of the tool are swallowed, leaving default or empty values.
 */
#include "XcodeProjectInfo.h"

#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Entries of a folder in the order the file system returns them, hidden ones included.
QStringList listFolder(const QString &folder)
{
    // A folder that does not exist gives an empty list, so the loops over it simply end. Callers
    // take the first match, so among several candidates the file system's order decides.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

QString extensionOf(const QString &path)
{
    // A folder address may end in "/".
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    // The part after the last dot counts: "/p/My.App.xcodeproj/" gives "xcodeproj". A name without
    // a dot gives an empty string. Case is kept, and callers compare exactly.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString nameWithoutExtension(const QString &path)
{
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 starts a hidden name and is no extension, so ".hidden" stays whole,
    // while "My.App.xcodeproj" becomes "My.App".
    return dot <= 0 ? name : name.left(dot);
}

QString fileSystemPath(const QString &url)
{
    return QDir::cleanPath(url);
}

// Stands until the tool's listing supplies a configuration list that is not empty.
const QStringList kDefaultConfigurations {QStringLiteral("Release"), QStringLiteral("Debug")};

std::optional<QString> projectFileOf(const QString &projectURL, bool isWorkspace)
{
    // A project holds its settings file inside its own folder. A workspace does not, so the first
    // project lying next to it is used: "/p/Orbit.xcworkspace" can lead to
    // "/p/Orbit.xcodeproj/project.pbxproj". With no such neighbour the caller goes straight to
    // xcodebuild.
    if (!isWorkspace)
        return projectURL + QStringLiteral("/project.pbxproj");
    const QString folder = QFileInfo(QDir::cleanPath(projectURL)).path();
    for (const QString &entry : listFolder(folder)) {
        if (extensionOf(entry) == QLatin1String("xcodeproj"))
            return folder + QLatin1Char('/') + entry + QStringLiteral("/project.pbxproj");
    }
    return std::nullopt;
}

// The array's strings; nothing when it is not an array of strings only.
std::optional<QStringList> jsonStrings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

} // namespace

// Named, not anonymous: coroutine frames hold these (see "Unity builds" in docs/architecture.md).
namespace XcodeProjectInfoDetail {

// Describes how to find one setting in two places. The pattern must have a first capture group,
// since that is what is returned. The length is checked on listing values alone, so a pattern has
// to enforce it by itself.
struct SettingProbe
{
    QRegularExpression pattern; // over the project file
    QString marker; // in the build-settings listing
    std::optional<qsizetype> requiredLength;
};

} // namespace XcodeProjectInfoDetail

namespace {

using XcodeProjectInfoDetail::SettingProbe;

// Returns the first usable value, or nothing. All parameters are by value because the coroutine
// frame must own them while xcodebuild runs.
QCoro::Task<std::optional<QString>> detectSetting(QString projectURL, bool isWorkspace, std::optional<QString> scheme,
    ProcessRunner runner, SettingProbe probe, CancellationToken cancel)
{
    if (const std::optional<QString> projectFile = projectFileOf(projectURL, isWorkspace)) {
        // An unreadable file and one without a match both fall through to the slower tool run.
        if (const std::optional<QString> text = readUtf8File(*projectFile)) {
            const QRegularExpressionMatch match = probe.pattern.match(*text);
            if (match.hasMatch())
                co_return match.captured(1).trimmed();
        }
    }

    QStringList arguments {isWorkspace ? QStringLiteral("-workspace") : QStringLiteral("-project"),
        fileSystemPath(projectURL), QStringLiteral("-showBuildSettings")};
    if (scheme)
        arguments << QStringLiteral("-scheme") << *scheme;
    const QString xcodebuild = QStringLiteral("xcodebuild");
    ProcessResult result;
    try {
        const ProcessRunOptions plain;
        auto pending = runner.run(xcodebuild, arguments, plain, cancel);
        // The wait has to stay inside the try block: an exception from the run, cancellation
        // included, surfaces here and becomes "not found".
        result = co_await pending;
    } catch (...) {
        co_return std::nullopt;
    }
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    for (const QString &line : result.output.split(lineEnd)) {
        // The markers end in " =", so a longer name such as "DEVELOPMENT_TEAM_NAME = x" is passed
        // over.
        if (!line.contains(probe.marker))
            continue;
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() < 2)
            continue;
        const QString value = parts.at(1).trimmed();
        // An unusable value does not end the search, since a later line, perhaps of another
        // target, may hold a good one.
        if (value.isEmpty() || (probe.requiredLength && value.size() != *probe.requiredLength))
            continue;
        co_return value;
    }
    co_return std::nullopt;
}

} // namespace

// A path that already has one of the two extensions is returned as given, without looking at the
// disk. Any other path is treated as a folder and searched one level deep.
std::optional<QString> XcodeProjectInfo::locateProject(const QString &url)
{
    const QString extension = extensionOf(url);
    if (extension == QLatin1String("xcodeproj") || extension == QLatin1String("xcworkspace"))
        return url;
    const QStringList entries = listFolder(url);
    // The extension is the outer loop, so a workspace wins over a project wherever the two stand
    // in the folder's listing.
    for (const char *wanted : {"xcworkspace", "xcodeproj"}) {
        for (const QString &entry : entries) {
            if (extensionOf(entry) == QLatin1String(wanted))
                return QDir(url).filePath(entry);
        }
    }
    return std::nullopt;
}

// Fills the result step by step, each step leaning on the ones before. The sole error thrown here
// on purpose is the 404, before any tool has run.
QCoro::Task<XcodeProjectInfo> XcodeProjectInfo::load(QString url, ProcessRunner runner, CancellationToken cancel)
{
    const std::optional<QString> located = locateProject(url);
    if (!located)
        throw makeVellportError(
            QStringLiteral("No Xcode project or workspace found at ") + QFileInfo(QDir::cleanPath(url)).fileName(), 404);

    XcodeProjectInfo info;
    info.projectURL = *located;
    info.isWorkspace = extensionOf(*located) == QLatin1String("xcworkspace");
    info.name = nameWithoutExtension(*located);
    info.configurations = kDefaultConfigurations;

    const QString xcodebuild = QStringLiteral("xcodebuild");
    const QStringList listArguments {info.isWorkspace ? QStringLiteral("-workspace") : QStringLiteral("-project"),
        fileSystemPath(*located), QStringLiteral("-list"), QStringLiteral("-json")};
    try {
        const ProcessRunOptions plain;
        auto pending = runner.run(xcodebuild, listArguments, plain, cancel);
        const ProcessResult listing = co_await pending;
        // Output that is not JSON gives an empty object rather than an exception. Then neither key
        // is found, and the defaults stand just as after a failed run.
        const QJsonObject root = QJsonDocument::fromJson(listing.output.toUtf8()).object();
        const QJsonValue inner = root.contains(QLatin1String("project")) ? root.value(QLatin1String("project"))
                                                                          : root.value(QLatin1String("workspace"));
        if (inner.isObject()) {
            // A list that is missing or holds anything but strings becomes empty, which sends the
            // code to the scheme files below.
            info.schemes = jsonStrings(inner.toObject().value(QLatin1String("schemes"))).value_or(QStringList());
            const std::optional<QStringList> configurations
                = jsonStrings(inner.toObject().value(QLatin1String("configurations")));
            if (configurations && !configurations->isEmpty())
                info.configurations = *configurations;
        }
    } catch (...) {
        // The listing could not run: the defaults stand.
    }

    if (info.schemes.isEmpty()) {
        // Shared schemes are files inside the project or workspace folder, named after the scheme:
        // "Orbit.xcscheme" gives "Orbit".
        for (const QString &entry : listFolder(*located + QStringLiteral("/xcshareddata/xcschemes"))) {
            if (extensionOf(entry) == QLatin1String("xcscheme"))
                info.schemes.append(nameWithoutExtension(entry));
        }
    }
    // Guarantees at least one scheme, which first() below relies on.
    if (info.schemes.isEmpty())
        info.schemes.append(info.name);

    info.defaultScheme = info.schemes.first();
    // For the name "Orbit", the schemes "Tools" and "orbit" give "orbit", in the spelling of the
    // list. Without a match the first scheme stays.
    for (const QString &scheme : std::as_const(info.schemes)) {
        if (scheme.toLower() == info.name.toLower()) {
            info.defaultScheme = scheme;
            break;
        }
    }

    // Named tasks: g++ 12 destroys temporaries inside a co_await expression twice.
    auto identifier = detectBundleIdentifier(info.projectURL, info.isWorkspace, info.defaultScheme, runner, cancel);
    info.bundleIdentifier = co_await identifier;
    // Starts after the identifier has been found, so the two detections do not run xcodebuild side
    // by side.
    auto team = detectDevelopmentTeam(info.projectURL, info.isWorkspace, info.defaultScheme, runner, cancel);
    info.developmentTeam = co_await team;
    co_return info;
}

QCoro::Task<std::optional<QString>> XcodeProjectInfo::detectBundleIdentifier(QString projectURL, bool isWorkspace,
    std::optional<QString> scheme, ProcessRunner runner, CancellationToken cancel)
{
    // Quotes around the value are optional and not captured. A value with a variable, such as
    // "$(PREFIX).app", has characters outside the class and does not match, which leaves it to
    // xcodebuild to expand.
    static const QRegularExpression pattern(
        QStringLiteral("PRODUCT_BUNDLE_IDENTIFIER\\s*=\\s*\"?([a-zA-Z0-9.\\-_]+)\"?;"));
    SettingProbe probe {pattern, QStringLiteral("PRODUCT_BUNDLE_IDENTIFIER ="), std::nullopt};
    auto pending = detectSetting(std::move(projectURL), isWorkspace, std::move(scheme), std::move(runner), probe, cancel);
    co_return co_await pending;
}

QCoro::Task<std::optional<QString>> XcodeProjectInfo::detectDevelopmentTeam(QString projectURL, bool isWorkspace,
    std::optional<QString> scheme, ProcessRunner runner, CancellationToken cancel)
{
    // Exactly ten capitals or digits are accepted. An empty team in the project file therefore
    // does not match, and the same length is demanded of the listing's value.
    static const QRegularExpression pattern(QStringLiteral("DEVELOPMENT_TEAM\\s*=\\s*\"?([A-Z0-9]{10})\"?;"));
    SettingProbe probe {pattern, QStringLiteral("DEVELOPMENT_TEAM ="), 10};
    auto pending = detectSetting(std::move(projectURL), isWorkspace, std::move(scheme), std::move(runner), probe, cancel);
    co_return co_await pending;
}
