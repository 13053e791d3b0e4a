#pragma once

// The appcast feed and the update signature of a release: writing a new feed, reading a feed's items, adding
// a release's item after checking it, comparing minimum system versions, and signing a disk image with
// Sparkle's own sign_update tool when one is found or in process with the key file.

#include "tools/ProcessRunner.h"
#include "updates/SparkleFeedItem.h"
#include "updates/SparkleSignResult.h"
#include "updates/TextFileAccess.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class SparkleEngine
{
public:
    // `homeDirectory` empty: the user's home folder ("~" in key paths, Xcode's derived data). The publication
    // date of a new item is read from `clock`.
    explicit SparkleEngine(ProcessRunner runner = ProcessRunner(), QString homeDirectory = {},
        std::shared_ptr<Clock> clock = Clock::system());

    ProcessRunner runner;

    // Writes a new feed with no items to `feedPath`, creating missing folders; replaces any file there.
    // Throws VellportError when the folder cannot be created or the file written.
    static void createAppcast(const QString &feedPath, const QString &title, const QString &link);

    // The items of the feed file; an empty list when it is missing, unreadable or not a feed.
    static QList<SparkleFeedItem> loadFeedItems(const QString &feedPath);
    // The items of the feed text; an empty list when it is not a feed.
    static QList<SparkleFeedItem> feedItems(const QString &feedText);

    // Adds the release's item at the top of the local feed and writes the file only when the changed feed
    // reads back with exactly that item. Throws VellportError (code 404 for a missing feed, 400 for a bad build
    // or a feed without an anchor, the feed rules' errors otherwise); the file is unchanged on any failure.
    void insertAppcastItem(const QString &feedPath, const QString &appName, const QString &shortVersion,
        const QString &buildNumber, const QString &downloadURL, const QString &releaseNotesURL,
        const QString &signature, const QString &length, const QString &minimumSystemVersion,
        const UpdateLog &log = {}) const;

    // The trimmed first version when it orders numerically after the second; the second as given otherwise.
    static QString maxVersion(const QString &first, const QString &second);

    // "Sat, 12 Dec 2026 17:55:14 +0100": English names and the date's own offset from UTC.
    static QString publicationDate(const QDateTime &date);

    // Signs the disk image: with sign_update when `signUpdatePath` names an executable (or, when it is absent
    // or empty, when one is found), else in process with the key file at `privateKeyPath` ("~" allowed).
    // Throws VellportError (404 when neither a tool nor a usable key is available), or the runner's failure.
    QCoro::Task<SparkleSignResult> sign(QString dmgPath, QString privateKeyPath,
        std::optional<QString> signUpdatePath = {}, std::optional<QString> searchFolder = {}, UpdateLog log = {},
        CancellationToken cancel = {}) const;

    // An executable sign_update: the one "which" finds, then the usual install places, then the first in
    // `searchFolder` and in Xcode's derived data (never one in "old_dsa_scripts"). Throws CancellationError once
    // `cancel` ends the search.
    QCoro::Task<std::optional<QString>> findSignUpdate(
        std::optional<QString> searchFolder = {}, CancellationToken cancel = {}) const;

    // The places checked after "which"; a setting so that tests on a machine with Sparkle installed stay
    // independent of it.
    QStringList installedSignUpdatePaths = {QStringLiteral("/opt/homebrew/bin/sign_update"),
        QStringLiteral("/usr/local/bin/sign_update"), QStringLiteral("/opt/homebrew/opt/sparkle/bin/sign_update")};

private:
    QString m_homeDirectory;
    std::shared_ptr<Clock> m_clock;
};
