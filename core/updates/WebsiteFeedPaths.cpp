#include "WebsiteFeedPaths.h"

#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "updates/TextFileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

QString websiteDownloadsPath(const WebDeployConfig &config)
{
    const QString path = QDir::cleanPath(config.downloadsRelativePath.trimmed());
    if (path.isEmpty() || path == QLatin1String("."))
        return QStringLiteral("downloads");
    return path;
}

QString websiteAppcastPath(const WebDeployConfig &config)
{
    return websiteDownloadsPath(config) + QStringLiteral("/appcast.xml");
}

QString websitePublishingBranch(const WebDeployConfig &config)
{
    const QString branch = config.gitBranch.trimmed();
    return branch.isEmpty() ? QStringLiteral("main") : branch;
}

QString localAppcastPath(const ProjectProfile &profile)
{
    if (profile.sparkle.appcastPath.isEmpty())
        return {};
    const QString website = profile.webDeploy.websiteRepoPath;
    if (website.isEmpty())
        return profile.sparkle.appcastPath;
    return QDir::cleanPath(website + QLatin1Char('/') + websiteAppcastPath(profile.webDeploy));
}

namespace {

// Code points that HFS+ leaves out when it compares names (and git with it, core.protectHFS).
bool ignoredOnHFS(char32_t c)
{
    return (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x206A && c <= 0x206F) || c == 0xFEFF;
}

} // namespace

bool isGitFolderName(const QString &name)
{
    // git compares these names in ASCII letters only, whatever their case.
    QString plain;
    for (const char32_t c : name.toUcs4()) {
        if (ignoredOnHFS(c))
            continue;
        const char32_t lower = c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
        plain.append(QString::fromUcs4(&lower, 1));
    }
    qsizetype rest = 0;
    if (plain.startsWith(QLatin1String(".git")))
        rest = 4;
    else if (plain.startsWith(QLatin1String("git~1")))
        rest = 5;
    else
        return false;
    // Windows drops trailing dots and spaces, and reads "\" as a separator and ":" as the start of a stream.
    while (rest < plain.size() && (plain[rest] == QLatin1Char('.') || plain[rest] == QLatin1Char(' ')))
        ++rest;
    return rest == plain.size() || plain[rest] == QLatin1Char('\\') || plain[rest] == QLatin1Char(':');
}

void requireRepositoryRelativePath(const QString &relative, const QString &configured)
{
    const QString named = configured.isNull() ? relative : configured;
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QChar(0)) || parts.contains(QStringLiteral(".."))) {
        throw makeVellportError(QStringLiteral("The website path '") + named
            + QStringLiteral("' must stay inside the website repository."));
    }
    // git keeps its refs, hooks and objects there: a release written into it breaks the repository instead of
    // publishing anything. A name that git takes for that folder on a Mac or on Windows is refused on any machine.
    const QStringList names = QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (std::any_of(names.begin(), names.end(), isGitFolderName)) {
        throw makeVellportError(QStringLiteral("The website path '") + named
            + QStringLiteral("' must stay out of the website repository's .git folder."));
    }
    // No file system makes such a folder or file, so the write would fail after the build.
    if (std::any_of(
            parts.begin(), parts.end(), [](const QString &part) { return part.toUtf8().size() > longestFileName; })) {
        throw makeVellportError(QStringLiteral("The website path '") + named
            + QStringLiteral("' has a name longer than ") + QString::number(longestFileName)
            + QStringLiteral(" bytes, the most a folder or file name can take."));
    }
}

void requirePublishableDownloadsPath(const WebDeployConfig &config)
{
    // The resolver appends the setting to the site's address as it is written; an address reads "%2e" as ".",
    // and "#" or "?" as the end of its path, so it would name another folder than the one the release writes.
    const QString path = QLatin1Char('/') + websiteDownloadsPath(config) + QLatin1Char('/');
    const QUrl address(QStringLiteral("https://site") + path, QUrl::StrictMode);
    if (address.isValid() && address.path(QUrl::FullyDecoded) == path)
        return;
    if (path.contains(QLatin1Char('%')) || path.contains(QLatin1Char('#')) || path.contains(QLatin1Char('?'))) {
        throw makeVellportError(QStringLiteral("The downloads folder '") + config.downloadsRelativePath
            + QStringLiteral("' would be published under another web address: name it without '%', '#' or '?'."));
    }
}

QStringList websiteReleasePaths(const WebDeployConfig &config, const QString &appName)
{
    const QString downloads = websiteDownloadsPath(config);
    QStringList paths {downloads, downloads + QLatin1Char('/') + appName + QStringLiteral(".dmg"),
        downloads + QLatin1Char('/') + appName + QStringLiteral(".md"), downloads + QStringLiteral("/icon.png"),
        websiteAppcastPath(config)};
    const QString page = websitePagePath(config);
    if (!page.isEmpty())
        paths.append(page);
    return paths;
}

QString websitePagePath(const WebDeployConfig &config)
{
    const QString page = QDir::cleanPath(config.indexHtmlRelativePath);
    return page == QLatin1String(".") ? QString() : page;
}

void requireWebsiteReleasePaths(const WebDeployConfig &config, const QString &appName)
{
    // The name becomes "<name>.dmg" and "<name>.md" in the downloads folder, both written through a copy whose
    // name is longer still: a name too long for a folder entry can't be written at all (and is not quoted, or the
    // sentence would be mostly the name), a "/" would make it a folder.
    if ((appName + QStringLiteral(".dmg")).toUtf8().size() > longestReplacedFileName
        || (appName + QStringLiteral(".md")).toUtf8().size() > longestReplacedFileName) {
        throw makeVellportError(
            QStringLiteral("The app name is too long to be used as a file name in the website repository."));
    }
    if (!isSingleFileName(appName)) {
        throw makeVellportError(QStringLiteral("The app name '") + appName
            + QStringLiteral("' can't be used as a file name in the website repository."));
    }
    // The settings first, so that a refusal names them as they were written ("downloads/../.git", not ".git").
    requireRepositoryRelativePath(websiteDownloadsPath(config), config.downloadsRelativePath);
    const QString page = websitePagePath(config);
    if (!page.isEmpty()) {
        requireRepositoryRelativePath(page, config.indexHtmlRelativePath);
        // The page is rewritten through a copy beside it, whose name is longer.
        if (page.section(QLatin1Char('/'), -1).toUtf8().size() > longestReplacedFileName) {
            throw makeVellportError(QStringLiteral("The website path '") + config.indexHtmlRelativePath
                + QStringLiteral("' has a name longer than ") + QString::number(longestReplacedFileName)
                + QStringLiteral(" bytes, the most a file the release replaces through a temporary copy can take."));
        }
    }
    requirePublishableDownloadsPath(config);
    for (const QString &path : websiteReleasePaths(config, appName))
        requireRepositoryRelativePath(path);
}

VellportError websiteLinkError(const QString &relative, const QString &link)
{
    return makeVellportError(QStringLiteral("The website path '") + relative
        + QStringLiteral("' passes through the symbolic link '") + link
        + QStringLiteral("', and release files are written only into real folders of the website repository."));
}

QString comparableWebsiteName(const QString &name, Qt::CaseSensitivity sensitivity)
{
    const QString composed = name.normalized(QString::NormalizationForm_C);
    return sensitivity == Qt::CaseInsensitive ? composed.toCaseFolded() : composed;
}

namespace {

// "a", "a/b", "a/b/c" for "a/b/c": every entry a write of the path goes through.
QStringList websitePathSteps(const QString &relative)
{
    QStringList steps;
    QString walked;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        walked += (walked.isEmpty() ? QString() : QStringLiteral("/")) + part;
        steps.append(walked);
    }
    return steps;
}

// "The website path 'a/b' is <what>" when the entry is the path itself (in any spelling that reads the same),
// else "... passes through 'a', <what>".
VellportError websitePathError(const QString &relative, const QString &entry, const QString &what)
{
    const bool itself = isSameWebsiteName(entry, relative);
    return makeVellportError(QStringLiteral("The website path '") + relative
        + (itself ? QStringLiteral("' is ") : QStringLiteral("' passes through '") + entry + QStringLiteral("', "))
        + what);
}

// The name of the entry in `folder` that `name` reaches on a Mac's file system: `name` itself when it is there,
// else one that compares the same.
std::optional<QString> nameOnDisk(const QString &folder, const QString &name, Qt::CaseSensitivity sensitivity)
{
    const QFileInfo exact(QDir(folder).filePath(name));
    if (exact.exists() || exact.isSymLink())
        return name;
    const QString wanted = comparableWebsiteName(name, sensitivity);
    for (const QString &entry :
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (comparableWebsiteName(entry, sensitivity) == wanted)
            return entry;
    }
    return std::nullopt;
}

} // namespace

bool isSameWebsiteName(const QString &a, const QString &b, Qt::CaseSensitivity sensitivity)
{
    return comparableWebsiteName(a, sensitivity) == comparableWebsiteName(b, sensitivity);
}

std::optional<VellportError> websiteEntryError(
    const QStringList &paths, const QString &page, const QList<WebsiteEntry> &entries, Qt::CaseSensitivity sensitivity)
{
    // Each name made comparable once: an index may list thousands of entries.
    QList<QString> entryNames;
    entryNames.reserve(entries.size());
    for (const WebsiteEntry &entry : entries)
        entryNames.append(comparableWebsiteName(entry.path, sensitivity));
    const QString pageName = page.isEmpty() ? QString() : comparableWebsiteName(page, sensitivity);
    bool pageWritten = false;
    for (qsizetype i = 0; i < entries.size(); ++i)
        pageWritten = pageWritten || (entryNames[i] == pageName && entries[i].kind == WebsiteEntryKind::file);
    // The deployer rewrites the page only where a file stands; anything else there is left alone, and only a link,
    // which it would follow, refuses it.
    const auto onlyLinksCount = [&](const QString &path) {
        return !pageWritten && !page.isEmpty() && comparableWebsiteName(path, sensitivity) == pageName;
    };

    // Every entry some written path goes through must be a folder; the rest are the files the release writes.
    QSet<QString> folders;
    for (const QString &path : paths) {
        if (onlyLinksCount(path))
            continue;
        const QStringList steps = websitePathSteps(path);
        for (qsizetype i = 0; i + 1 < steps.size(); ++i)
            folders.insert(comparableWebsiteName(steps[i], sensitivity));
    }
    for (const QString &path : paths) {
        const bool onlyLinks = onlyLinksCount(path);
        const QStringList steps = websitePathSteps(path);
        for (const QString &step : steps) {
            const QString name = comparableWebsiteName(step, sensitivity);
            const bool needsFolder = step != steps.last() || folders.contains(name);
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (entryNames[i] != name)
                    continue;
                const WebsiteEntry &entry = entries[i];
                switch (entry.kind) {
                case WebsiteEntryKind::link:
                    return websiteLinkError(path, entry.path);
                case WebsiteEntryKind::submodule:
                    // git adds nothing below it, and a write in place lands in the other repository.
                    if (!onlyLinks) {
                        return websitePathError(path, entry.path,
                            QStringLiteral("a Git repository of its own (a submodule), and release files are written "
                                           "only into the website repository's own folders."));
                    }
                    break;
                case WebsiteEntryKind::file:
                    if (needsFolder && !onlyLinks) {
                        return websitePathError(path, entry.path,
                            QStringLiteral("a file in the website repository where the release needs a folder."));
                    }
                    break;
                case WebsiteEntryKind::folder:
                    if (!needsFolder && !onlyLinks) {
                        return makeVellportError(QStringLiteral("The website path '") + path
                            + QStringLiteral("' is a folder in the website repository, where the release writes a "
                                             "file."));
                    }
                    break;
                }
            }
        }
    }
    return std::nullopt;
}

QList<WebsiteEntry> listedWebsiteEntries(const QString &listing)
{
    // "<mode> <type> <object>\t<path>" (ls-tree), "<mode> <object> <stage>\t<path>" (ls-files --stage).
    QList<WebsiteEntry> entries;
    for (const QString &entry : listing.split(QChar(0), Qt::SkipEmptyParts)) {
        const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
        if (tab <= 0)
            continue;
        const QString mode = entry.section(QLatin1Char(' '), 0, 0);
        WebsiteEntryKind kind = WebsiteEntryKind::file;
        if (mode == QLatin1String("120000"))
            kind = WebsiteEntryKind::link;
        else if (mode == QLatin1String("160000"))
            kind = WebsiteEntryKind::submodule;
        else if (mode == QLatin1String("040000"))
            kind = WebsiteEntryKind::folder;
        entries.append({entry.mid(tab + 1), kind});
    }
    return entries;
}

namespace {

// How the repository git runs in compares names: regardless of case when its core.ignorecase is set.
QCoro::Task<Qt::CaseSensitivity> websiteNameSensitivity(WebsiteGit git)
{
    auto reading = git({QStringLiteral("config"), QStringLiteral("--type=bool"), QStringLiteral("--get"),
        QStringLiteral("core.ignorecase")});
    const ProcessResult setting = co_await reading;
    co_return setting.exitCode == 0 && setting.output.trimmed() == QLatin1String("true") ? Qt::CaseInsensitive
                                                                                         : Qt::CaseSensitive;
}

} // namespace

QCoro::Task<std::optional<VellportError>> committedEntryRefusal(
    QStringList paths, QString page, QString revision, WebsiteGit git)
{
    auto readingSensitivity = websiteNameSensitivity(git);
    const Qt::CaseSensitivity sensitivity = co_await readingSensitivity;

    // git lists a tree's names only as they were committed: first the top-level names that are the first name of
    // one of the paths as the Mac's file system compares names, then everything below those.
    auto listingTop = git({QStringLiteral("ls-tree"), QStringLiteral("-z"), QStringLiteral("--full-tree"), revision});
    const ProcessResult top = co_await listingTop;
    if (top.exitCode != 0)
        co_return std::nullopt;
    QSet<QString> firstNames;
    for (const QString &path : paths) {
        const QStringList steps = websitePathSteps(path);
        if (!steps.isEmpty())
            firstNames.insert(comparableWebsiteName(steps.first(), sensitivity));
    }
    QStringList matching;
    for (const WebsiteEntry &entry : listedWebsiteEntries(top.output)) {
        if (firstNames.contains(comparableWebsiteName(entry.path, sensitivity)) && !matching.contains(entry.path))
            matching.append(entry.path);
    }
    if (matching.isEmpty())
        co_return std::nullopt;
    auto listingBelow = git(
        QStringList {QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"), QStringLiteral("-r"),
            QStringLiteral("-t"), QStringLiteral("-z"), QStringLiteral("--full-tree"), revision, QStringLiteral("--")}
        + matching);
    const ProcessResult below = co_await listingBelow;
    if (below.exitCode != 0)
        co_return std::nullopt;
    co_return websiteEntryError(paths, page, listedWebsiteEntries(below.output), sensitivity);
}

std::optional<VellportError> writtenEntryError(
    const QString &repositoryFolder, const QStringList &paths, const QString &page)
{
    const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
    QList<WebsiteEntry> entries;
    for (const QString &path : paths) {
        // Step by step through the names that are there, as the Mac would find them.
        QString walked;
        for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String("."))
                continue;
            const QString parent = walked.isEmpty() ? repositoryFolder : QDir(repositoryFolder).filePath(walked);
            const std::optional<QString> name = nameOnDisk(parent, part, sensitivity);
            if (!name)
                break;
            walked += (walked.isEmpty() ? QString() : QStringLiteral("/")) + *name;
            const QFileInfo info(QDir(repositoryFolder).filePath(walked));
            WebsiteEntryKind kind = WebsiteEntryKind::file;
            if (info.isSymLink())
                kind = WebsiteEntryKind::link;
            else if (info.isDir())
                kind = WebsiteEntryKind::folder;
            entries.append({walked, kind});
            if (kind == WebsiteEntryKind::link)
                break;
        }
    }
    return websiteEntryError(paths, page, entries, sensitivity);
}

QString websiteSpelledPath(const QString &repositoryFolder, const QString &relative)
{
    QStringList spelled;
    bool onDisk = true;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // Below a part that isn't there, nothing is.
        const std::optional<QString> name = onDisk
            ? nameOnDisk(QDir(repositoryFolder).filePath(spelled.join(QLatin1Char('/'))), part, Qt::CaseSensitive)
            : std::nullopt;
        onDisk = name.has_value();
        spelled.append(name.value_or(part));
    }
    return spelled.join(QLatin1Char('/'));
}

QString websiteWritePath(const QString &repositoryFolder, const QString &relative)
{
    requireRepositoryRelativePath(relative);
    const QString root = QFileInfo(repositoryFolder).canonicalFilePath();
    if (root.isEmpty()) {
        throw makeVellportError(
            QStringLiteral("The website repository ") + repositoryFolder + QStringLiteral(" does not exist."));
    }
    // The entries a Mac would write through, whatever their spelling in the setting.
    const QString spelled = websiteSpelledPath(root, relative);
    // Part by part from the repository folder: no link anywhere below it, whatever it points at.
    QString deepestExisting = root;
    QString walked = root;
    for (const QString &part : spelled.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/') + part;
        const QFileInfo info(walked);
        if (info.isSymLink())
            throw websiteLinkError(relative, walked.mid(root.size() + 1));
        if (!info.exists())
            break;
        deepestExisting = walked;
    }
    const QString resolved = QFileInfo(deepestExisting).canonicalFilePath();
    if (resolved.isEmpty() || (resolved != root && !resolved.startsWith(root + QLatin1Char('/')))) {
        throw makeVellportError(QStringLiteral("The website path '") + relative
            + QStringLiteral("' leads outside the website repository."));
    }
    return QDir::cleanPath(repositoryFolder + QLatin1Char('/') + spelled);
}
