#include "ReleaseFileNames.h"

#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"

#include <QUrl>
#include <algorithm>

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

void requireRunOutputNames(const QString &appName, bool localTestBuild)
{
    // The name, then "-test" for a test build, then ".dmg" or ".md"; the notes are written through a copy whose
    // name is longer still where the system makes no unnamed temporary files (a Mac).
    const qsizetype name = releaseFileBaseName(appName).toUtf8().size();
    const QString base = runOutputBaseName(QString(), localTestBuild);
    const qsizetype room = std::min(longestFileName - (base + QStringLiteral(".dmg")).toUtf8().size(),
        longestReplacedFileName - (base + QStringLiteral(".md")).toUtf8().size());
    if (name <= room)
        return;
    throw makeVellportError(QStringLiteral("The app name is too long to name its disk image and release notes files: "
                                           "it takes %1 bytes, and at most %2 fit. Shorten the app name.")
                                .arg(name)
                                .arg(room));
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
