#include "WebsiteFeedPaths.h"

#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFileInfo>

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
}

QStringList websiteReleasePaths(const WebDeployConfig &config, const QString &appName)
{
    const QString downloads = websiteDownloadsPath(config);
    QStringList paths {downloads, downloads + QLatin1Char('/') + appName + QStringLiteral(".dmg"),
        downloads + QLatin1Char('/') + appName + QStringLiteral(".md"), downloads + QStringLiteral("/icon.png"),
        websiteAppcastPath(config)};
    const QString page = QDir::cleanPath(config.indexHtmlRelativePath);
    if (!page.isEmpty() && page != QLatin1String("."))
        paths.append(page);
    return paths;
}

void requireWebsiteReleasePaths(const WebDeployConfig &config, const QString &appName)
{
    // The name becomes "<name>.dmg" and "<name>.md" in the downloads folder: a name too long for a folder entry
    // can't be written at all (and is not quoted, or the sentence would be mostly the name), a "/" would make it a
    // folder.
    if ((appName + QStringLiteral(".dmg")).toUtf8().size() > longestFileName) {
        throw makeVellportError(
            QStringLiteral("The app name is too long to be used as a file name in the website repository."));
    }
    if (!isSingleFileName(appName)) {
        throw makeVellportError(QStringLiteral("The app name '") + appName
            + QStringLiteral("' can't be used as a file name in the website repository."));
    }
    // The settings first, so that a refusal names them as they were written ("downloads/../.git", not ".git").
    requireRepositoryRelativePath(websiteDownloadsPath(config), config.downloadsRelativePath);
    const QString page = QDir::cleanPath(config.indexHtmlRelativePath);
    if (!page.isEmpty() && page != QLatin1String("."))
        requireRepositoryRelativePath(page, config.indexHtmlRelativePath);
    for (const QString &path : websiteReleasePaths(config, appName))
        requireRepositoryRelativePath(path);
}

VellportError websiteLinkError(const QString &relative, const QString &link)
{
    return makeVellportError(QStringLiteral("The website path '") + relative
        + QStringLiteral("' passes through the symbolic link '") + link
        + QStringLiteral("', and release files are written only into real folders of the website repository."));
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

} // namespace

QStringList committedPathsListing(const QString &revision, const QStringList &paths)
{
    QStringList steps;
    for (const QString &path : paths) {
        for (const QString &step : websitePathSteps(path)) {
            if (!steps.contains(step))
                steps.append(step);
        }
    }
    return QStringList {QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"), QStringLiteral("--full-tree"),
               QStringLiteral("-z"), revision, QStringLiteral("--")}
        + steps;
}

std::optional<VellportError> committedLinkError(
    const QStringList &paths, const QString &listing, Qt::CaseSensitivity sensitivity)
{
    // Each entry: "<mode> <type> <object>\t<path>"; a symbolic link has the mode 120000.
    QStringList links;
    for (const QString &entry : listing.split(QChar(0), Qt::SkipEmptyParts)) {
        const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
        if (tab > 0 && entry.startsWith(QLatin1String("120000 ")))
            links.append(entry.mid(tab + 1));
    }
    for (const QString &path : paths) {
        for (const QString &step : websitePathSteps(path)) {
            const auto link = std::find_if(links.cbegin(), links.cend(),
                [&](const QString &committed) { return committed.compare(step, sensitivity) == 0; });
            if (link != links.cend())
                return websiteLinkError(path, *link);
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<VellportError>> committedLinkRefusal(QStringList paths, QString revision, WebsiteGit git)
{
    auto readingCase = git({QStringLiteral("config"), QStringLiteral("--type=bool"), QStringLiteral("--get"),
        QStringLiteral("core.ignorecase")});
    const ProcessResult caseSetting = co_await readingCase;
    if (caseSetting.exitCode != 0 || caseSetting.output.trimmed() != QLatin1String("true")) {
        auto listing = git(committedPathsListing(revision, paths));
        const ProcessResult entries = co_await listing;
        if (entries.exitCode != 0)
            co_return std::nullopt;
        co_return committedLinkError(paths, entries.output);
    }

    // git lists a tree's paths in their exact case only: first the top-level names that match one of the paths in
    // any case, then everything below those.
    auto listingTop = git({QStringLiteral("ls-tree"), QStringLiteral("-z"), QStringLiteral("--full-tree"), revision});
    const ProcessResult top = co_await listingTop;
    if (top.exitCode != 0)
        co_return std::nullopt;
    QStringList firstSteps;
    for (const QString &path : paths) {
        const QStringList steps = websitePathSteps(path);
        if (!steps.isEmpty())
            firstSteps.append(steps.first());
    }
    QStringList matching;
    for (const QString &entry : top.output.split(QChar(0), Qt::SkipEmptyParts)) {
        const QString name = entry.mid(entry.indexOf(QLatin1Char('\t')) + 1);
        if (firstSteps.contains(name, Qt::CaseInsensitive) && !matching.contains(name))
            matching.append(name);
    }
    if (matching.isEmpty())
        co_return std::nullopt;
    auto listingBelow
        = git(QStringList {QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"), QStringLiteral("-r"),
                  QStringLiteral("-z"), QStringLiteral("--full-tree"), revision, QStringLiteral("--")}
            + matching);
    const ProcessResult below = co_await listingBelow;
    if (below.exitCode != 0)
        co_return std::nullopt;
    co_return committedLinkError(paths, below.output, Qt::CaseInsensitive);
}

QString websiteWritePath(const QString &repositoryFolder, const QString &relative)
{
    requireRepositoryRelativePath(relative);
    const QString root = QFileInfo(repositoryFolder).canonicalFilePath();
    if (root.isEmpty()) {
        throw makeVellportError(
            QStringLiteral("The website repository ") + repositoryFolder + QStringLiteral(" does not exist."));
    }
    // Part by part from the repository folder: no link anywhere below it, whatever it points at.
    QString deepestExisting = root;
    QString walked = root;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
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
        throw makeVellportError(
            QStringLiteral("The website path '") + relative + QStringLiteral("' leads outside the website repository."));
    }
    return QDir::cleanPath(repositoryFolder + QLatin1Char('/') + relative);
}
