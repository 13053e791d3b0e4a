#pragma once

// Keeps the icons an AppIconResolving finds, as TIFF bytes, for a short lifetime, so the studio can refresh
// every app's icon often without walking each project; an app without icon is remembered as well.
// One caller at a time: requests queue, and the resolver runs on a worker thread, never the caller's.

#include "AppIconResolving.h"
#include "foundation/Clock.h"

#include <QByteArray>
#include <QCoroTask>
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
    QString key(const std::optional<QString> &projectPath, const QString &appName, const QString &outputDirectory) const;
    qsizetype entryCount() const;

private:
    struct State
    {
        std::mutex lock;
        QHash<QString, Entry> entries;
    };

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
