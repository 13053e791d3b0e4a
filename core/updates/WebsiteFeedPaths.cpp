#include "WebsiteFeedPaths.h"

#include <QDir>

QString websiteDownloadsPath(const WebDeployConfig &config)
{
    QString path = QDir::cleanPath(config.downloadsRelativePath.trimmed());
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty() || path == QLatin1String("."))
        return QStringLiteral("downloads");
    return path;
}

QString websiteAppcastPath(const WebDeployConfig &config)
{
    return websiteDownloadsPath(config) + QStringLiteral("/appcast.xml");
}
