/*
 * Reads the token, host and version from a property list, decides whether they are enough to
 * upload, and builds the upload address from the host. A failed read returns the default value,
 * whose empty token makes isConfigured() false, so a caller needs no separate error path.
 */
#include "MonitoringConfiguration.h"

#include <plist/PlistReader.h>

bool MonitoringConfiguration::isConfigured() const
{
    const QString scheme = host.scheme();
    return !projectToken.trimmed().isEmpty() && host.isValid() && !host.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QUrl MonitoringConfiguration::batchURL() const
{
    QUrl url = host;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/batch/"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

MonitoringConfiguration MonitoringConfiguration::fromInfoPlist(const QString &path)
{
    MonitoringConfiguration configuration;
    const PlistReadResult read = PlistReader::readFile(path);
    if (!read.ok() || !read.value.isDictionary())
        return configuration;
    const PlistDictionary &info = read.value.dictionary();
    configuration.projectToken = info.value(QStringLiteral("PostHogProjectToken")).toString().trimmed();
    // Strict parsing leaves a malformed address invalid instead of repairing it, and
    // isConfigured() then refuses it.
    configuration.host = QUrl(info.value(QStringLiteral("PostHogHost")).toString().trimmed(), QUrl::StrictMode);
    const QString version = info.value(QStringLiteral("CFBundleShortVersionString")).toString();
    const QString build = info.value(QStringLiteral("CFBundleVersion")).toString();
    configuration.appVersion = build.isEmpty() ? version : version + QStringLiteral(" (") + build + QLatin1Char(')');
    return configuration;
}
