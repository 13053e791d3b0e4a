#pragma once

// Keeps the icons an AppIconResolving finds, as TIFF bytes, for a short lifetime, so the studio can refresh
// every app's icon often without walking each project; an app without icon is remembered as well.
// One caller at a time: each request awaits its turn in its own event loop (no thread is held while it waits),
// then the resolver runs on a worker thread, never the caller's. Callers need a thread with an event loop.

#include "AppIconResolving.h"
#include "foundation/Clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class AppIconDataCache
{
public:
    struct Entry
    {
        std::optional<QByteArray> data;
        Instant expiresAt = 0;
    };

    static constexpr qsizetype maximumEntries = 50;
    static constexpr qint64 maximumBytes = 33554432;

    // `homeDirectory` empty: the user's home folder ("~" in project paths).
    AppIconDataCache(std::shared_ptr<const AppIconResolving> resolver, double lifetime,
        std::shared_ptr<Clock> clock = Clock::system(), QString homeDirectory = {});

    // The TIFF encoding of the app's icon, or nothing when it has none.
    QCoro::Task<std::optional<QByteArray>> iconData(
        std::optional<QString> projectPath, QString appName, QString outputDirectory);
    QCoro::Task<void> clear();

    // The cache key: normalised project path, "|", app name, "|", output folder.
    QString key(
        const std::optional<QString> &projectPath, const QString &appName, const QString &outputDirectory) const;
    qsizetype entryCount() const;

private:
    struct State
    {
        // Held only for a look-up or a store, never while the resolver runs.
        std::mutex lock;
        QHash<QString, Entry> entries;
        // Finishes when the caller before the newest one has had its turn.
        std::optional<QFuture<void>> lastTurn;
    };
    class Turn;

    // Queues the caller behind the one before; the returned turn ends when its holder finishes or drops it.
    std::shared_ptr<Turn> takeTurn(std::optional<QFuture<void>> &previous) const;
    std::optional<QByteArray> lookUpOrResolve(
        const std::optional<QString> &projectPath, const QString &appName, const QString &outputDirectory);
    QString normalisedProjectPath(const std::optional<QString> &projectPath) const;
    static std::optional<QByteArray> tiffData(const QImage &image);

    std::shared_ptr<const AppIconResolving> m_resolver;
    double m_lifetime;
    std::shared_ptr<Clock> m_clock;
    QString m_homeDirectory;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
