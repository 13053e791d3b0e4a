/*
 * Finds the "project.pbxproj" behind a path, takes the version and build out of it with regular
 * expressions, and edits that same text in place. Reading joins the project's numbers with the
 * highest build of the appcast; release history can then be merged on top, which may raise the
 * suggested build but does not lower it. Writing replaces existing settings first, inserts the
 * missing ones second, and saves the result in one atomic write at the end. Reading falls back to
 * defaults on failure, while writing throws.
 */
#include "VersionManager.h"

#include "VersionNumbers.h"
#include "files/AtomicFile.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "foundation/WorkerThread.h"
#include "profiles/ProjectPaths.h"
#include "updates/SparkleFeedParser.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QXmlStreamReader>

namespace {

const QString kDefaultVersion = QStringLiteral("1.0.0");

// Trailing slashes go first, so "/a/App.xcodeproj/" gives "xcodeproj". A leading dot does not
// start an extension: ".xcodeproj" gives an empty one.
QString pathExtension(const QString &path)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// The project file of the first project bundle in `folder`'s listing, in the order the listing gives.
std::optional<QString> firstProjectFileIn(const QString &folder)
{
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &entry : entries) {
        if (pathExtension(entry) != QLatin1String("xcodeproj"))
            continue;
        const QString candidate = QDir(folder).filePath(entry + QStringLiteral("/project.pbxproj"));
        if (QFileInfo::exists(candidate))
            return candidate;
        // The first bundle decides: without a project file in it the search ends here, and later
        // bundles are not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

// The project bundles a workspace lists in its "contents.xcworkspacedata", in its order. Locations are
// "group:" (relative to the enclosing group's folder, the workspace's folder at the top), "container:" (relative
// to the workspace's folder), "absolute:" and "self:" (the project that holds the workspace).
QStringList workspaceProjects(const QString &workspace)
{
    QFile file(QDir(workspace).filePath(QStringLiteral("contents.xcworkspacedata")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString container = QFileInfo(workspace).path();
    // The bottom entry is the workspace's folder and is never popped, so `groups.last()` is valid
    // throughout.
    QStringList groups {container};
    QStringList projects;
    QXmlStreamReader xml(&file);
    // Malformed XML also ends the loop, because atEnd() turns true on an error; the projects
    // collected up to then are still returned.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("Group") && groups.size() > 1) {
            groups.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString location = xml.attributes().value(QLatin1String("location")).toString();
        // Only the first colon separates kind from path. With the workspace in "/w",
        // "group:Apps/Demo.xcodeproj" at the top level becomes "/w/Apps/Demo.xcodeproj". An
        // element without a location gets an empty kind and resolves to nothing.
        const qsizetype colon = location.indexOf(QLatin1Char(':'));
        const QString kind = location.left(colon);
        const QString path = location.mid(colon + 1);
        QString resolved;
        if (kind == QLatin1String("group"))
            resolved = QDir(groups.last()).filePath(path);
        else if (kind == QLatin1String("container"))
            resolved = QDir(container).filePath(path);
        else if (kind == QLatin1String("absolute"))
            resolved = path;
        else if (kind == QLatin1String("self"))
            resolved = container;
        // Each opening Group pushes exactly one entry, repeating its parent's folder when its own
        // location does not resolve. Without that, the pop at the closing tag would remove an
        // outer group's folder.
        if (xml.name() == QLatin1String("Group"))
            groups.append(resolved.isEmpty() ? groups.last() : resolved);
        else if (xml.name() == QLatin1String("FileRef") && pathExtension(resolved) == QLatin1String("xcodeproj"))
            projects.append(QDir::cleanPath(resolved));
    }
    return projects;
}

// A byte-order mark stays in the text so a rewrite keeps it.
std::optional<QString> readUtf8(const QString &path, QString *error = nullptr)
{
    return readUtf8File(path, error, true);
}

// Capture group 1 of the first pattern that matches, trimmed and accepted by `accept`.
template<typename Accept>
auto firstCapture(const QString &text, std::initializer_list<const char *> patterns, Accept accept)
    -> decltype(accept(QString()))
{
    // The order of the patterns is their precedence, wherever they match in the text. Only the
    // first match of each is looked at, so when build configurations differ, the one that comes
    // first in the file counts.
    for (const char *pattern : patterns) {
        const QRegularExpression expression(QString::fromLatin1(pattern));
        if (!expression.isValid())
            continue;
        const auto match = expression.match(text);
        if (!match.hasMatch())
            continue;
        // A capture that `accept` turns down, such as a build number too large for 64 bits, lets
        // the next pattern have its turn.
        if (auto value = accept(match.captured(1).trimmed()))
            return value;
    }
    return {};
}

// Where the "buildSettings = {" block that opens just before `from` closes (its "}"), skipping quoted text
// and comments; the text's end when it never closes.
qsizetype blockEnd(const QString &text, qsizetype from)
{
    // The opening brace lies before `from` and is already counted. In `A = "}"; B = {}; }` the
    // quoted brace is skipped, B's pair goes to 2 and back to 1, and the last brace reaches 0.
    int depth = 1;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string. `i` stops on the closing quote and the outer loop steps past it.
            for (++i; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
                if (text[i] == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('/') && i + 1 < text.size() && text[i + 1] == QLatin1Char('*')) {
            const qsizetype close = text.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                return text.size();
            i = close + 1;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}') && --depth == 0) {
            return i;
        }
    }
    return text.size();
}

bool blockSetsKey(QStringView block, const QString &key)
{
    // The lookbehind stops a longer name such as MY_MARKETING_VERSION from passing for
    // MARKETING_VERSION. The key enters the pattern unescaped, so it must hold no characters
    // special to regular expressions.
    const QRegularExpression setting(QStringLiteral("(?<![A-Za-z0-9_])\"?") + key + QStringLiteral("\"?\\s*="));
    return setting.match(block).hasMatch();
}

// Rewrites the value of every setting `key` whose value reading would accept, keeping its spacing and quotes,
// and inserts `value` as literal text. Returns whether any setting matched.
bool rewriteSetting(QString &text, const QString &key, const QString &value)
{
    // The two groups keep what surrounds the value: `MARKETING_VERSION = "1.2";` with 1.3 becomes
    // `MARKETING_VERSION = "1.3";`. A reference such as "$(APP_VERSION)" does not match and stays.
    // blockSetsKey still counts it as set, so no second setting is inserted beside it.
    const QRegularExpression setting(key + QStringLiteral("(\\s*=\\s*\"?)[0-9a-zA-Z.\\-_]+(\"?;)"));
    QString result;
    // End of the last match in the old text. `text` itself stays unchanged until the loop is over,
    // because these offsets refer to it.
    qsizetype copied = 0;
    bool matched = false;
    auto matches = setting.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        matched = true;
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += key + match.captured(1) + value + match.captured(2);
        copied = match.capturedEnd();
    }
    if (matched) {
        result += QStringView(text).mid(copied);
        text = result;
    }
    return matched;
}

// Adds the given settings at the top of every build-settings block, each only where that block lacks it.
QString insertMissingSettings(const QString &text, const QList<std::pair<QString, QString>> &settings)
{
    static const QLatin1String opening("buildSettings = {");
    QString result;
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at + opening.size())) {
        const qsizetype bodyStart = at + opening.size();
        const QStringView body = QStringView(text).mid(bodyStart, blockEnd(text, bodyStart) - bodyStart);
        // Copies up to and including the opening brace, so new settings land directly after it.
        // The block's old body follows with the next copy.
        result += QStringView(text).mid(copied, bodyStart - copied);
        // Checked block by block, since one build configuration may set a key that another lacks.
        for (const auto &[key, value] : settings) {
            if (!blockSetsKey(body, key))
                result += QStringLiteral("\n\t\t\t\t") + key + QStringLiteral(" = ") + value + QLatin1Char(';');
        }
        copied = bodyStart;
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

// A project file directly inside `path` wins whatever the extension is. Only then does a workspace
// go through its list and its neighbours, and a plain folder through its entries.
std::optional<QString> VersionManager::locateProjectFile(const QString &path)
{
    const QString direct = QDir(path).filePath(QStringLiteral("project.pbxproj"));
    const QString extension = pathExtension(path);
    if (extension == QLatin1String("xcodeproj") && QFileInfo::exists(direct))
        return direct;
    if (QFileInfo::exists(direct))
        return direct;
    if (extension == QLatin1String("xcworkspace")) {
        // With a trailing slash, QFileInfo::path() would return the workspace itself instead of
        // the folder that holds it.
        QString trimmed = path;
        while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
            trimmed.chop(1);
        // The workspace's own list first: its project may sit in a sub-folder, where no listing beside the
        // workspace would find it.
        for (const QString &project : workspaceProjects(trimmed)) {
            const QString candidate = QDir(project).filePath(QStringLiteral("project.pbxproj"));
            if (QFileInfo::exists(candidate))
                return candidate;
        }
        return firstProjectFileIn(QFileInfo(trimmed).path());
    }
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return firstProjectFileIn(path);
}

VersionInfo VersionManager::readVersionInfo(const QString &projectPath, const std::optional<QString> &appcastPath) const
{
    // When nothing is located, this falls back to the direct path; if that cannot be read either,
    // the defaults below stand.
    const QString projectFile
        = locateProjectFile(projectPath).value_or(QDir(projectPath).filePath(QStringLiteral("project.pbxproj")));
    QString version = kDefaultVersion;
    qint64 build = 1;
    if (const auto text = readUtf8(projectFile)) {
        version = firstCapture(*text,
            {R"re(MARKETING_VERSION\s*=\s*"?([0-9a-zA-Z.\-_]+)"?;)re",
                R"re(INFOPLIST_KEY_CFBundleShortVersionString\s*=\s*"?([0-9a-zA-Z.\-_]+)"?;)re"},
            [](const QString &capture) { return capture.isEmpty() ? std::nullopt : std::optional<QString>(capture); })
                      .value_or(kDefaultVersion);
        // The pattern takes digits only. A dotted build such as "1.2" does not match, so the
        // second key is tried and then 1 is used.
        build = firstCapture(*text,
            {R"re(CURRENT_PROJECT_VERSION\s*=\s*"?([0-9]+)"?;)re", R"re(INFOPLIST_KEY_CFBundleVersion\s*=\s*"?([0-9]+)"?;)re"},
            parseDecimalInt64)
                    .value_or(1);
    }

    VersionInfo info {version, build, std::nullopt, std::nullopt, saturatingPlusOne(build)};
    if (!appcastPath || appcastPath->isEmpty())
        return info;
    // An unreadable, unparsable or empty feed leaves the result with the project's numbers alone.
    const auto feed = readUtf8(expandTildeInPath(*appcastPath, QDir::homePath()));
    const auto items = feed ? SparkleFeedParser::parse(*feed) : std::nullopt;
    if (!items || items->isEmpty())
        return info;
    // Starting from the first item and replacing it only on a strictly higher build keeps the
    // earlier of two equal ones. Versions that are not integers count as 0. Items "41", "x" and
    // "43" with project build 40 give 43 as published and 44 as the suggestion.
    const SparkleFeedItem *picked = &items->first();
    qint64 highest = parseDecimalInt64(picked->version).value_or(0);
    for (const SparkleFeedItem &item : *items) {
        const qint64 value = parseDecimalInt64(item.version).value_or(0);
        if (value > highest) {
            highest = value;
            picked = &item;
        }
    }
    // A highest build below 1 is not reported as published, though the picked item's short version
    // still is.
    if (highest >= 1)
        info.lastPublishedBuild = highest;
    if (!picked->shortVersion.isEmpty())
        info.lastPublishedVersion = picked->shortVersion;
    info.nextSuggestedBuild = saturatingPlusOne(std::max(build, highest));
    return info;
}

// Picks the published release of this app with the highest build. A release without an app name
// counts as this app's, and on equal builds the one earlier in the list stays.
VersionInfo VersionManager::mergeReleaseHistory(
    const VersionInfo &info, const QList<ReleaseManifest> &releases, const QString &appName)
{
    const ReleaseManifest *picked = nullptr;
    qint64 highest = 0;
    for (const ReleaseManifest &release : releases) {
        const bool sameApp
            = release.appName.isEmpty() || release.appName.compare(appName, Qt::CaseInsensitive) == 0;
        const bool published
            = (release.websitePublication && release.websitePublication->state == WebsitePublicationState::live)
            || release.githubPublicationSucceeded.value_or(false);
        if (!sameApp || !published)
            continue;
        const qint64 value = parseDecimalInt64(release.buildNumber).value_or(0);
        if (!picked || value > highest) {
            picked = &release;
            highest = value;
        }
    }

    VersionInfo merged = info;
    // Parsed again because the loop takes an unreadable build number as 0; here it yields nothing,
    // so such a release changes no published value.
    const auto candidate = picked ? parseDecimalInt64(picked->buildNumber) : std::nullopt;
    // Version and build are replaced together, so they always describe the same release. With 42
    // known from the appcast, a recorded 45 wins and a recorded 42 does not.
    if (candidate
        && (info.lastPublishedBuild ? *candidate > *info.lastPublishedBuild : *candidate >= 1)) {
        merged.lastPublishedVersion = picked->version;
        merged.lastPublishedBuild = *candidate;
    }
    // The suggestion must lie above both the published and the current build. With published 45,
    // current 40 and an earlier suggestion of 43, it is the largest of 46, 41 and 43, so 46.
    merged.nextSuggestedBuild = std::max({merged.lastPublishedBuild ? saturatingPlusOne(*merged.lastPublishedBuild) : 1,
        saturatingPlusOne(info.currentBuild), info.nextSuggestedBuild});
    return merged;
}

// The worker's lambda copies the manager and both arguments, so it does not depend on objects of
// the caller.
QCoro::Task<VersionInfo> VersionManager::readVersionInfoAsync(
    QString projectPath, std::optional<QString> appcastPath) const
{
    // A named future: g++ 12 destroys temporaries inside a co_await expression twice.
    auto future = onWorkerThread<VersionInfo>(
        [manager = *this, projectPath, appcastPath] { return manager.readVersionInfo(projectPath, appcastPath); });
    co_return co_await std::move(future);
}

bool VersionManager::isWritableVersionText(const QString &text)
{
    // Anchoring makes the whole text match, with at least one character, so an empty version is
    // refused. The same characters are accepted when reading, so a written version can be read
    // back.
    static const QRegularExpression allowed(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z._\\-]+")));
    return allowed.match(text).hasMatch();
}

QCoro::Task<void> VersionManager::writeVersion(QString projectPath, QString version, qint64 build) const
{
    // Both go into the project file as bare text, so nothing else may reach it.
    if (!isWritableVersionText(version))
        throw makeVellportError(QStringLiteral("The version \"%1\" cannot be written: use only letters, digits, "
                                               "\".\", \"-\" and \"_\".")
                                    .arg(version));
    const QString buildText = QString::number(build);

    std::optional<QString> projectFile = locateProjectFile(projectPath);
    if (!projectFile) {
        const QString direct = QDir(projectPath).filePath(QStringLiteral("project.pbxproj"));
        if (QFileInfo::exists(direct))
            projectFile = direct;
    }
    // Nothing to write into: the archive passes the version and build to the build tool all the same.
    if (!projectFile)
        co_return;

    QString error;
    const auto original = readUtf8(*projectFile, &error);
    if (!original)
        throw makeVellportError(
            QStringLiteral("The project file \"%1\" could not be read: %2.").arg(*projectFile, error));

    QString text = *original;
    bool versionPresent = false;
    // The call stands left of `||` so that it runs for both keys. The other way round, a match on
    // the first would skip the second and leave its old value in the file.
    for (const QString &key : {QStringLiteral("MARKETING_VERSION"), QStringLiteral("INFOPLIST_KEY_CFBundleShortVersionString")})
        versionPresent = rewriteSetting(text, key, version) || versionPresent;
    bool buildPresent = false;
    for (const QString &key : {QStringLiteral("CURRENT_PROJECT_VERSION"), QStringLiteral("INFOPLIST_KEY_CFBundleVersion")})
        buildPresent = rewriteSetting(text, key, buildText) || buildPresent;

    // Either key of a pair counts as present. If no version was rewritten, the build is listed as
    // well; insertMissingSettings adds it only to blocks that lack it.
    QList<std::pair<QString, QString>> missing;
    if (!versionPresent)
        missing = {{QStringLiteral("MARKETING_VERSION"), version}, {QStringLiteral("CURRENT_PROJECT_VERSION"), buildText}};
    else if (!buildPresent)
        missing = {{QStringLiteral("CURRENT_PROJECT_VERSION"), buildText}};
    if (!missing.isEmpty())
        text = insertMissingSettings(text, missing);

    // The encoder adds no byte-order mark of its own; one is written only if the text already
    // starts with it.
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray bytes = encoder.encode(text);
    const AtomicFile::Result written = AtomicFile::write(*projectFile, bytes);
    if (!written)
        throw makeVellportError(
            QStringLiteral("The project file \"%1\" could not be written: %2.").arg(*projectFile, written.reason));
    co_return;
}
