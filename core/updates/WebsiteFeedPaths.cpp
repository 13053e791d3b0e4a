#include "WebsiteFeedPaths.h"

#include "foundation/VellportError.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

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

void requireRepositoryRelativePath(const QString &relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QChar(0)) || parts.contains(QStringLiteral(".."))) {
        throw makeVellportError(
            QStringLiteral("The website path '") + relative + QStringLiteral("' must stay inside the website repository."));
    }
    // git keeps its refs, hooks and objects there: a release written into it breaks the repository instead of
    // publishing anything.
    if (parts.contains(QStringLiteral(".git"), Qt::CaseInsensitive)) {
        throw makeVellportError(QStringLiteral("The website path '") + relative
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
    // The name becomes "<name>.dmg" and "<name>.md" in the downloads folder: a "/" would make it a folder.
    if (appName.isEmpty() || appName.contains(QLatin1Char('/')) || appName.contains(QChar(0))
        || appName == QLatin1String(".") || appName == QLatin1String("..")) {
        throw makeVellportError(QStringLiteral("The app name '") + appName
            + QStringLiteral("' can't be used as a file name in the website repository."));
    }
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

std::optional<VellportError> committedLinkError(const QStringList &paths, const QString &listing)
{
    // Each entry: "<mode> <type> <object>\t<path>"; a symbolic link has the mode 120000.
    QSet<QString> links;
    for (const QString &entry : listing.split(QChar(0), Qt::SkipEmptyParts)) {
        const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
        if (tab > 0 && entry.startsWith(QLatin1String("120000 ")))
            links.insert(entry.mid(tab + 1));
    }
    for (const QString &path : paths) {
        for (const QString &step : websitePathSteps(path)) {
            if (links.contains(step))
                return websiteLinkError(path, step);
        }
    }
    return std::nullopt;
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
