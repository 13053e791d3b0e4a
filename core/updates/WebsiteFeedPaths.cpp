#include "WebsiteFeedPaths.h"

#include "foundation/VellportError.h"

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

void requireRepositoryRelativePath(const QString &relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QChar(0)) || parts.contains(QStringLiteral(".."))) {
        throw makeVellportError(
            QStringLiteral("The website path '") + relative + QStringLiteral("' must stay inside the website repository."));
    }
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
        if (info.isSymLink()) {
            throw makeVellportError(QStringLiteral("The website path '") + relative
                + QStringLiteral("' passes through the symbolic link '") + walked.mid(root.size() + 1)
                + QStringLiteral("', and release files are written only into real folders of the website repository."));
        }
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
