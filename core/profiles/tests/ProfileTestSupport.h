#pragma once

// Helpers shared by the profile tests: a serial queue that runs only when told (ManualSerialQueue), a temporary
// home folder and small profile builders.

#include "foundation/ManualSerialQueue.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <sys/stat.h>

// A fresh home folder, so nothing touches the real one.
struct TemporaryHome
{
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString file(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString profileFile() const { return file(QStringLiteral(".vellport/profiles.json")); }

    void write(const QString &relative, const QByteArray &bytes) const
    {
        const QString target = file(relative);
        QDir().mkpath(QFileInfo(target).path());
        QFile out(target);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile in(file(relative));
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
    void makeFolder(const QString &relative) const { QDir().mkpath(file(relative)); }
};

// The permission bits of a file or folder.
inline unsigned modeOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

inline ProjectProfile makeProfile(const QString &appName)
{
    return ProjectProfile::forNewApp(appName, QStringLiteral("com.example.") + appName.toLower());
}

// A release of `appName` pushed to its website at `pushedAt`, its publication pending, followed under the
// monitoring id "attempt-" and its build.
inline ReleaseManifest pushedRelease(
    const QString &appName, const QString &version, const QString &build, Instant pushedAt)
{
    ReleaseManifest manifest;
    manifest.appName = appName;
    manifest.version = version;
    manifest.buildNumber = build;
    manifest.releaseDate = pushedAt + 0.25;
    manifest.releaseNotes = QStringLiteral("Notes");
    manifest.dmgFileSize = 1234;
    manifest.monitoringReleaseID = QStringLiteral("attempt-") + build;
    WebsitePublication publication;
    publication.feedURL = QUrl(QStringLiteral("https://example.com/downloads/appcast.xml"));
    publication.downloadURL = QUrl(QStringLiteral("https://example.com/downloads/App.dmg"));
    publication.expectedSignature = QStringLiteral("sig");
    publication.expectedSize = 1234;
    publication.pushedAt = pushedAt;
    manifest.websitePublication = publication;
    return manifest;
}

// "version-build" of each record of the profile, newest first, with "*" after one saved before its push.
inline QStringList historyOf(const ProjectProfile &profile)
{
    QStringList history;
    for (const ReleaseManifest &release : profile.releases())
        history.append(release.version + QLatin1Char('-') + release.buildNumber
            + (release.recordedBeforePush == true ? QStringLiteral("*") : QString()));
    return history;
}
