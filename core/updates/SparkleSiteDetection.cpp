// SparkleAutoResolver: reading a website repository's traces for its public site and its GitHub repository.
#include "SparkleAutoResolver.h"
#include "foundation/Utf8Text.h"
#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

std::optional<QString> firstCapture(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> readText(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return readUtf8File(path);
}

QString withoutOneTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// Looks for the site in feeds kept in this repository, the enclosure address before the release
// notes link. Only the first match of each pattern is looked at: a placeholder there moves on to
// the next pattern, then to the next file.
std::optional<QString> siteFromCommittedFeeds(const QString &folder)
{
    static const QRegularExpression enclosure = caseless(QStringLiteral("url=\"(https?://[^\"]+)\""));
    static const QRegularExpression notes
        = caseless(QStringLiteral("<sparkle:releaseNotesLink>\\s*(https?://[^<\\s]+)\\s*</sparkle:releaseNotesLink>"));
    for (const QString &name : {QStringLiteral("downloads/appcast.xml"), QStringLiteral("appcast.xml")}) {
        const std::optional<QString> text = readText(QDir(folder).filePath(name));
        if (!text || text->isEmpty())
            continue;
        for (const QRegularExpression *pattern : {&enclosure, &notes}) {
            const std::optional<QString> link = firstCapture(*pattern, *text);
            if (!link || isPlaceholderAddress(*link))
                continue;
            if (const auto origin = SparkleAutoResolver::siteOrigin(*link))
                return origin;
            break; // a link without a site root ends the search in this file
        }
    }
    return std::nullopt;
}

std::optional<QString> siteFromCNAME(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("CNAME"));
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QString> text = decodeUtf8Strictly(file.readAll());
    if (!text)
        return std::nullopt;
    QString site = text->trimmed();
    if (site.isEmpty())
        return std::nullopt;
    // A CNAME file normally holds a bare host name, so a scheme is put in front; one that is
    // already there is kept.
    if (!site.startsWith(QLatin1String("http://")) && !site.startsWith(QLatin1String("https://")))
        site.prepend(QStringLiteral("https://"));
    return withoutOneTrailingSlash(site);
}

std::optional<QString> siteFromPackageJSON(const QString &folder)
{
    const std::optional<QString> text = readText(QDir(folder).filePath(QStringLiteral("package.json")));
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject() || document.object().isEmpty())
        return std::nullopt;
    const QJsonValue homepage = document.object().value(QStringLiteral("homepage"));
    if (!homepage.isString() || !homepage.toString().startsWith(QLatin1String("http")))
        return std::nullopt;
    // The path is kept, so a homepage ending in "/app/" still ends in "/app"; siteOrigin could cut
    // it off.
    return withoutOneTrailingSlash(homepage.toString());
}

// The git configuration file of the repository whose ".git" sits in `folder`.
std::optional<QString> gitConfigFile(const QString &folder)
{
    // ".git" is a folder in a plain clone, but in a submodule a text file such as "gitdir:
    // ../.git/modules/site". A relative path there counts from the folder that holds the file: in
    // "/w/site" this gives "/w/site/../.git/modules/site/config".
    const QString dotGit = QDir(folder).filePath(QStringLiteral(".git"));
    if (QFileInfo(dotGit).isDir())
        return QDir(dotGit).filePath(QStringLiteral("config"));
    const std::optional<QString> text = readUtf8File(dotGit);
    if (!text || !text->startsWith(QLatin1String("gitdir:")))
        return std::nullopt;
    const QString gitDirectory = QString(*text).remove(QStringLiteral("gitdir:")).trimmed();
    const QString resolved
        = gitDirectory.startsWith(QLatin1Char('/')) ? gitDirectory : QDir(folder).filePath(gitDirectory);
    return QDir(resolved).filePath(QStringLiteral("config"));
}

} // namespace

std::optional<QString> SparkleAutoResolver::siteOrigin(const QString &link)
{
    // The part before "/downloads/" is kept whole, as the site may live below a path:
    // "host/app/downloads/A.dmg" gives "host/app". Without that folder only scheme, host and port
    // remain, so "host:8443/feed/A.dmg" gives "host:8443", each with its scheme.
    const qsizetype downloads = link.indexOf(QLatin1String("/downloads/"));
    if (downloads >= 0)
        return link.left(downloads);
    const QUrl url(link);
    if (url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    // FullyEncoded gives an international host name in its ASCII form.
    QString origin = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    // port is -1 when the link names none.
    if (url.port() >= 0)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

std::optional<QString> SparkleAutoResolver::siteURLFromWranglerConfig(const QString &text)
{
    static const QRegularExpression patterns[] = {
        caseless(QStringLiteral("pattern\\s*=\\s*\"(https?://[^\"]+)\"")),
        caseless(QStringLiteral("route\\s*=\\s*\"(https?://[^\"]+)\"")),
        caseless(QStringLiteral("routes\\s*=\\s*\\[\\s*\"(https?://[^\"]+)\"")),
    };
    for (const QRegularExpression &pattern : patterns) {
        if (const auto link = firstCapture(pattern, text))
            return siteOrigin(*link);
    }
    return std::nullopt;
}

std::optional<QString> SparkleAutoResolver::siteURLFromIndexHTML(const QString &text)
{
    // The canonical link goes before og:url, and a placeholder in it leads on to og:url. The
    // patterns expect rel before href and property before content; tags in the other order do not
    // match.
    static const QRegularExpression patterns[] = {
        caseless(QStringLiteral("<link\\s+[^>]*rel=[\"']canonical[\"'][^>]*href=[\"'](https?://[^\"']+)[\"']")),
        caseless(QStringLiteral("<meta\\s+[^>]*property=[\"']og:url[\"'][^>]*content=[\"'](https?://[^\"']+)[\"']")),
    };
    for (const QRegularExpression &pattern : patterns) {
        const auto link = firstCapture(pattern, text);
        if (!link || isPlaceholderAddress(*link))
            continue;
        return siteOrigin(*link);
    }
    return std::nullopt;
}

// Tries the sources in a fixed order and returns the first answer: committed feeds, CNAME,
// wrangler.toml, package.json, index.html and last the GitHub Pages address. That last one is only
// built from the names in the git remote, so it must stay behind the sources that state an
// address.
std::optional<QString> SparkleAutoResolver::detectSiteURL(const QString &repositoryFolder, const QString &originFolder)
{
    if (auto site = siteFromCommittedFeeds(repositoryFolder))
        return site;
    if (auto site = siteFromCNAME(repositoryFolder))
        return site;
    if (const auto wrangler = readText(QDir(repositoryFolder).filePath(QStringLiteral("wrangler.toml")))) {
        if (auto site = siteURLFromWranglerConfig(*wrangler))
            return site;
    }
    if (auto site = siteFromPackageJSON(repositoryFolder))
        return site;
    if (const auto page = readText(QDir(repositoryFolder).filePath(QStringLiteral("index.html")))) {
        if (auto site = siteURLFromIndexHTML(*page))
            return site;
    }
    // originFolder lets the git remote come from another folder than the files read above; when
    // empty, both are the same.
    if (const auto pages = gitHubPagesURLForFolder(originFolder.isEmpty() ? repositoryFolder : originFolder))
        return withoutOneTrailingSlash(*pages);
    return std::nullopt;
}

std::optional<QString> SparkleAutoResolver::detectSiteURLAtPath(const QString &path) const
{
    if (path.isEmpty())
        return std::nullopt;
    return detectSiteURL(expandTildeInPath(path, m_homeDirectory));
}

std::optional<QString> SparkleAutoResolver::originRemoteURL(const QString &folder)
{
    // Absolute and clean, so that path() below steps up exactly one folder at a time.
    QString current = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    std::optional<QString> config;
    // Looks at the folder and up to three parents: from "/a/b/c/d/e" the last one is "/a/b".
    for (int level = 0; level < 4; ++level) {
        if (itemExists(QDir(current).filePath(QStringLiteral(".git")))) {
            config = gitConfigFile(current);
            // The nearest ".git" decides. If its configuration cannot be located the search ends,
            // rather than going on to an outer repository with a different remote.
            if (!config)
                return std::nullopt;
            break;
        }
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    if (!config)
        return std::nullopt;
    const std::optional<QString> text = readUtf8File(*config);
    if (!text)
        return std::nullopt;
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{0B}\\x{0C}\\x{85}]"));
    bool insideOrigin = false;
    for (const QString &rawLine : text->split(lineBreak)) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Each section header sets the flag anew, so a url under another remote is not taken.
            insideOrigin = line == QLatin1String("[remote \"origin\"]");
            continue;
        }
        if (!insideOrigin || !line.startsWith(QLatin1String("url")))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Cut at the first equals sign only, so one inside the address stays. A line with nothing
        // after the sign, or without one, leaves a single piece and the reading goes on.
        QStringList pieces = equals < 0 ? QStringList {line} : QStringList {line.left(equals), line.mid(equals + 1)};
        pieces.removeAll(QString());
        if (pieces.size() == 2)
            return pieces[1].trimmed();
    }
    return std::nullopt;
}

// Accepts three shapes, here with D for gitHubDomain: "git@D:owner/app.git", an address with "D/"
// in it, and one with "D:" such as "me@D:owner/app". Each leaves "owner/app" plus a possible
// ending.
std::optional<QString> SparkleAutoResolver::gitHubRepoSlug(const QString &remoteURL)
{
    QString address = remoteURL.trimmed();
    const QString sshForm = QStringLiteral("git@") + gitHubDomain + QLatin1Char(':');
    if (address.startsWith(sshForm)) {
        address.remove(sshForm);
    } else if (const qsizetype web = address.indexOf(gitHubDomain + QLatin1Char('/')); web >= 0) {
        address = address.mid(web + gitHubDomain.size() + 1);
    } else if (const qsizetype colon = address.indexOf(gitHubDomain + QLatin1Char(':')); colon >= 0) {
        address = address.mid(colon + gitHubDomain.size() + 1);
    } else {
        return std::nullopt;
    }
    // Slashes go first, so that "app.git/" also loses its ".git".
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    if (address.endsWith(QLatin1String(".git")))
        address.chop(4);
    const QStringList pieces = address.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Parts after the second are dropped: "owner/app/issues" gives "owner/app".
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces[0] + QLatin1Char('/') + pieces[1];
}

std::optional<QString> SparkleAutoResolver::gitHubPagesURL(const QString &remoteURL)
{
    const std::optional<QString> slug = gitHubRepoSlug(remoteURL);
    if (!slug)
        return std::nullopt;
    const QStringList pieces = slug->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    // The address form of a project site: the owner as subdomain, the repository as path. With D
    // for gitHubPagesDomain, "owner/app" gives "owner.D/app/" after the scheme.
    return QStringLiteral("https://") + pieces[0] + QLatin1Char('.') + gitHubPagesDomain + QLatin1Char('/') + pieces[1]
        + QLatin1Char('/');
}

std::optional<QString> SparkleAutoResolver::gitHubPagesURLForFolder(const QString &folder)
{
    const std::optional<QString> remote = originRemoteURL(folder);
    return remote ? gitHubPagesURL(*remote) : std::nullopt;
}

std::optional<QString> SparkleAutoResolver::gitHubRepoSlugForFolder(const QString &folder)
{
    const std::optional<QString> remote = originRemoteURL(folder);
    return remote ? gitHubRepoSlug(*remote) : std::nullopt;
}

std::optional<QString> SparkleAutoResolver::gitHubPagesURLForLocalPath(const QString &path) const
{
    if (path.isEmpty() || path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return std::nullopt;
    const QString folder = expandTildeInPath(path, m_homeDirectory);
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return gitHubPagesURLForFolder(folder);
}

std::optional<QString> SparkleAutoResolver::autoDetectGitHubRepo(const QString &projectPath) const
{
    if (projectPath.isEmpty())
        return std::nullopt;
    QString folder = expandTildeInPath(projectPath, m_homeDirectory);
    const QString extension = QFileInfo(folder).suffix();
    // A project or workspace is itself a folder, so the search starts at the one that holds it:
    // "/w/App.xcodeproj" gives "/w". This way none of the four levels in originRemoteURL is spent
    // on the bundle.
    if (extension == QLatin1String("xcodeproj") || extension == QLatin1String("xcworkspace"))
        folder = QFileInfo(QDir::cleanPath(folder)).path();
    return gitHubRepoSlugForFolder(folder);
}
