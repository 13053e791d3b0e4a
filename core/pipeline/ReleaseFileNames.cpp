#include "ReleaseFileNames.h"

#include <QUrl>

namespace {

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString releaseFileBaseName(const QString &appName)
{
    QString name = appName;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.remove(QChar(u'\0'));
    return name;
}

QString runOutputBaseName(const QString &appName, bool localTestBuild)
{
    return releaseFileBaseName(appName) + (localTestBuild ? QStringLiteral("-test") : QString());
}

QString releaseDownloadAddress(const QString &pattern, const QString &appName)
{
    QString address = pattern;
    address.replace(QLatin1String("{app}"), percentEncoded(releaseFileBaseName(appName)));
    address.replace(QLatin1String("{dmg}"), percentEncoded(releaseFileBaseName(appName) + QStringLiteral(".dmg")));
    return address;
}

QString releaseNotesAddress(const QString &pattern, const QString &appName)
{
    QString address = pattern;
    address.replace(QLatin1String("{app}"), percentEncoded(releaseFileBaseName(appName)));
    return address;
}
