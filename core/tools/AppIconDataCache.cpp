#include "AppIconDataCache.h"

#include "foundation/WorkerThread.h"
#include "profiles/ProjectPaths.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QImageWriter>

AppIconDataCache::AppIconDataCache(
    std::shared_ptr<const AppIconResolving> resolver, double lifetime, std::shared_ptr<Clock> clock, QString homeDirectory)
    : m_resolver(std::move(resolver))
    , m_lifetime(lifetime)
    , m_clock(std::move(clock))
    , m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
{
}

QString AppIconDataCache::normalisedProjectPath(const std::optional<QString> &projectPath) const
{
    if (!projectPath)
        return {};
    return standardizedResolvedPath(QDir::cleanPath(expandTildeInPath(*projectPath, m_homeDirectory)));
}

QString AppIconDataCache::key(
    const std::optional<QString> &projectPath, const QString &appName, const QString &outputDirectory) const
{
    return normalisedProjectPath(projectPath) + QLatin1Char('|') + appName + QLatin1Char('|') + outputDirectory;
}

qsizetype AppIconDataCache::entryCount() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->entries.size();
}

std::optional<QByteArray> AppIconDataCache::tiffData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> AppIconDataCache::lookUpOrResolve(
    const std::optional<QString> &projectPath, const QString &appName, const QString &outputDirectory)
{
    std::lock_guard guard(m_state->lock);
    const QString normalised = normalisedProjectPath(projectPath);
    const QString entryKey = normalised + QLatin1Char('|') + appName + QLatin1Char('|') + outputDirectory;
    const auto found = m_state->entries.constFind(entryKey);
    if (found != m_state->entries.cend() && found->expiresAt > m_clock->now())
        return found->data;

    const QImage image = m_resolver->resolveIcon(
        normalised.isEmpty() ? std::nullopt : std::optional<QString>(normalised), appName, outputDirectory);
    std::optional<QByteArray> data = tiffData(image);

    qint64 held = data ? data->size() : 0;
    for (const Entry &entry : std::as_const(m_state->entries))
        held += entry.data ? entry.data->size() : 0;
    if (m_state->entries.size() >= maximumEntries || held > maximumBytes)
        m_state->entries.clear();
    m_state->entries.insert(entryKey, Entry {data, m_clock->now() + m_lifetime});
    return data;
}

QCoro::Task<std::optional<QByteArray>> AppIconDataCache::iconData(
    std::optional<QString> projectPath, QString appName, QString outputDirectory)
{
    // The worker holds its own copy: state, resolver and clock are shared, so a cache dropped meanwhile stays sound.
    auto future = onWorkerThread<std::optional<QByteArray>>(
        [cache = *this, projectPath, appName, outputDirectory]() mutable {
            return cache.lookUpOrResolve(projectPath, appName, outputDirectory);
        });
    co_return co_await std::move(future);
}

QCoro::Task<void> AppIconDataCache::clear()
{
    auto future = onWorkerThread<void>([state = m_state] {
        std::lock_guard guard(state->lock);
        state->entries.clear();
    });
    co_await std::move(future);
}
