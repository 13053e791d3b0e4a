#include "AppIconDataCache.h"

#include "foundation/WorkerThread.h"
#include "profiles/ProjectPaths.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QImageWriter>
#include <QPromise>
#include <atomic>

// One place in the queue of callers. Finishing it lets the next caller in; dropping it finishes it, so a caller
// that goes away while it waits never blocks the ones behind it.
class AppIconDataCache::Turn
{
public:
    Turn() { m_promise.start(); }
    ~Turn() { finish(); }
    QFuture<void> future() { return m_promise.future(); }
    void finish()
    {
        if (!m_finished.exchange(true))
            m_promise.finish();
    }

private:
    QPromise<void> m_promise;
    std::atomic<bool> m_finished {false};
};

AppIconDataCache::AppIconDataCache(std::shared_ptr<const AppIconResolving> resolver, double lifetime,
    std::shared_ptr<Clock> clock, QString homeDirectory)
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

std::shared_ptr<AppIconDataCache::Turn> AppIconDataCache::takeTurn(std::optional<QFuture<void>> &previous) const
{
    auto turn = std::make_shared<Turn>();
    std::lock_guard guard(m_state->lock);
    previous = m_state->lastTurn;
    m_state->lastTurn = turn->future();
    return turn;
}

std::optional<QByteArray> AppIconDataCache::lookUpOrResolve(
    const std::optional<QString> &projectPath, const QString &appName, const QString &outputDirectory)
{
    const QString normalised = normalisedProjectPath(projectPath);
    const QString entryKey = normalised + QLatin1Char('|') + appName + QLatin1Char('|') + outputDirectory;
    {
        std::lock_guard guard(m_state->lock);
        const auto found = m_state->entries.constFind(entryKey);
        if (found != m_state->entries.cend() && found->expiresAt > m_clock->now())
            return found->data;
    }

    // Only the caller whose turn it is gets here, so no other resolution or store runs meanwhile.
    const QImage image = m_resolver->resolveIcon(
        normalised.isEmpty() ? std::nullopt : std::optional<QString>(normalised), appName, outputDirectory);
    std::optional<QByteArray> data = tiffData(image);

    std::lock_guard guard(m_state->lock);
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
    // Copied before the first suspension: the cache that started this may be gone when the wait ends. State,
    // resolver and clock are shared, so the copy stays sound, and the turn makes the next caller wait for this
    // resolution even if this caller is gone.
    AppIconDataCache cache = *this;
    std::optional<QFuture<void>> previous;
    std::shared_ptr<Turn> turn = cache.takeTurn(previous);
    if (previous)
        co_await *previous;
    auto future = onWorkerThread<std::optional<QByteArray>>(
        [cache = std::move(cache), turn, projectPath, appName, outputDirectory]() mutable {
            std::optional<QByteArray> data = cache.lookUpOrResolve(projectPath, appName, outputDirectory);
            turn->finish();
            return data;
        });
    turn.reset();
    co_return co_await std::move(future);
}

QCoro::Task<void> AppIconDataCache::clear()
{
    // Held before the wait, for the same reason as in iconData.
    const std::shared_ptr<State> state = m_state;
    std::optional<QFuture<void>> previous;
    std::shared_ptr<Turn> turn = takeTurn(previous);
    if (previous)
        co_await *previous;
    std::lock_guard guard(state->lock);
    state->entries.clear();
}
