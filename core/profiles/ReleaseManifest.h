#pragma once

// The record of one shipped release. Its id (version, build and release date) names the release in
// publication checks, notifications and the release history.

#include "UnfinishedGitHubRelease.h"
#include "WebsitePublication.h"
#include "foundation/Instant.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

struct ReleaseManifest
{
    QString appName;
    QString version;
    QString buildNumber;
    Instant releaseDate = 0;
    std::optional<QUrl> dmgURL;
    qint64 dmgFileSize = 0;
    QString sha256Checksum;
    std::optional<QString> sparkleSignature;
    QString releaseNotes;
    std::optional<QUrl> notesURL;
    std::optional<WebsitePublication> websitePublication;
    std::optional<QString> monitoringReleaseID;
    std::optional<bool> wasNotarized;
    std::optional<bool> githubPublicationSucceeded;
    // True when GitHub already had this version's release, from an earlier attempt or build. With a successful
    // publication this release's disk image was put into it; records of older versions carry it with a failed
    // one, when the release there was left as it was. Absent otherwise.
    std::optional<bool> githubReleaseAlreadyExisted;
    // True on the record a run saves as its website push begins, so that a release whose push landed is in the
    // history whatever happens to the run; the run's end replaces it with its own record or removes it. A record
    // that still carries it was left by a run that was closed (or crashed) during its push: the profile store asks
    // the website's publishing branch whether it holds the release. Absent otherwise.
    std::optional<bool> recordedBeforePush;
    // On a record saved before its push: how its run ended when it ended without learning whether the push landed
    // (stopped during the push, or failed with no address able to tell), so that what is said of it once the
    // publishing branch is read names what happened. Absent otherwise, also when the program was closed during the
    // push.
    std::optional<UnfinishedGitHubRelease::RunEnd> runEnd;

    // "<version>-<build>-<seconds since 1970>", e.g. "1.2.0-45-1700000000.0"; recomputed on every call.
    QString id() const;

    // Saved before its push and not settled since (a run's own while it runs): whether the website holds the
    // release is not confirmed, so it is neither publishing nor a version released before. A release seen live is
    // confirmed.
    bool isUnconfirmedPush() const
    {
        return recordedBeforePush == true
            && !(websitePublication && websitePublication->state == WebsitePublicationState::live);
    }

    QString publicationStatusTitle() const;
    QString publicationStatusMessage() const;

    QJsonObject toJson() const;
    // Throws JsonDecodingError.
    static ReleaseManifest fromJson(const QJsonValue &value, const QString &path = {});

    friend bool operator==(const ReleaseManifest &, const ReleaseManifest &);
};

// One record of one app's history: the profile that holds it and the record's id().
struct ReleaseRecordKey
{
    QUuid profileID;
    QString releaseID;

    friend bool operator==(const ReleaseRecordKey &, const ReleaseRecordKey &) = default;
};

Q_DECLARE_METATYPE(ReleaseManifest)
