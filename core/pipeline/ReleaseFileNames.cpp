#include "ReleaseFileNames.h"

#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"

#include <QList>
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
    // Every file the run names after the app, each at the longest name its write takes: what is written whole
    // goes through a copy named longer still (longestReplacedFileName). In the output folder the disk image (made
    // by the disk-image tool itself) and the notes, both "-test" for a test build; for a release also the image
    // and the notes copied into the website's downloads folder.
    struct Written
    {
        QString ending;
        qsizetype longestName;
    };
    const QString base = runOutputBaseName(QString(), localTestBuild);
    QList<Written> written {
        {base + QStringLiteral(".dmg"), longestFileName}, {base + QStringLiteral(".md"), longestReplacedFileName}};
    if (!localTestBuild) {
        written.append(Written {QStringLiteral(".dmg"), longestReplacedFileName});
        written.append(Written {QStringLiteral(".md"), longestReplacedFileName});
    }
    qsizetype room = longestFileName;
    for (const Written &file : written)
        room = std::min(room, file.longestName - file.ending.toUtf8().size());
    const qsizetype name = releaseFileBaseName(appName).toUtf8().size();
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
