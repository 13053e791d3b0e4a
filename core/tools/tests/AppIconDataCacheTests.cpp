/*
 * Tests the icon cache for expiry, key building, queueing, lifetime and size limits. One fake
 * resolver counts its calls, so a test can tell a cached answer from a new resolution; another
 * holds each resolution at a gate, so a test can act while callers are waiting. Time comes from a
 * manual clock and moves when a test advances it. awaitTask brings a coroutine's result back into
 * the plain test body.
 */
#include "AwaitTask.h"
#include "foundation/ManualClock.h"
#include "tools/AppIconDataCache.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Answers with a picture of the requested side (the app name as a number), or none for "none"; counts its calls
// and remembers the last project path it was given.
class CountingResolver : public AppIconResolving
{
public:
    // Mutable because resolveIcon is const, and atomic because resolutions run on a pool thread.
    // The path below is a plain value, so tests read it after the answer has arrived.
    mutable std::atomic<int> calls {0};
    mutable std::optional<QString> lastProjectPath;
    QImage resolveIcon(
        const std::optional<QString> &projectPath, const QString &appName, const QString &) const override
    {
        ++calls;
        lastProjectPath = projectPath;
        // toInt() gives 0 for text that is no number, so "none" ends in a null picture, which the
        // cache has to treat as a miss.
        const int side = appName.toInt();
        if (side <= 0)
            return {};
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
};

// The cache is declared last because members are built in order and it needs the resolver, the
// clock and the home folder. Entries live 60 seconds, and the clock starts at 1000. The temporary
// folder serves as the home that "~" stands for.
struct CacheFixture
{
    std::shared_ptr<CountingResolver> resolver = std::make_shared<CountingResolver>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    QTemporaryDir home;
    AppIconDataCache cache {resolver, 60, clock, home.path()};

    std::optional<QByteArray> icon(
        const std::optional<QString> &project, const QString &app, const QString &output = {})
    {
        // Runs one request to its end, so requests made through this helper do not overlap.
        return awaitTask(cache.iconData(project, app, output));
    }
};

TEST(AppIconDataCache, AnswersFromTheCacheUntilTheEntryExpires)
{
    CacheFixture fixture;
    const std::optional<QByteArray> first = fixture.icon(QStringLiteral("/p/Orbit.xcodeproj"), QStringLiteral("16"));
    ASSERT_TRUE(first);
    // TIFF bytes that read back as the picture.
    QBuffer buffer(const_cast<QByteArray *>(&*first));
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), QByteArray("tiff"));
    EXPECT_EQ(reader.read().size(), QSize(16, 16));

    EXPECT_EQ(fixture.icon(QStringLiteral("/p/Orbit.xcodeproj"), QStringLiteral("16")), first);
    EXPECT_EQ(fixture.resolver->calls, 1);
    // Just short of the lifetime the entry still answers. The next 0.1 makes its age 60, and that
    // already counts as expired: the limit itself is outside the lifetime.
    fixture.clock->advance(59.9);
    fixture.icon(QStringLiteral("/p/Orbit.xcodeproj"), QStringLiteral("16"));
    EXPECT_EQ(fixture.resolver->calls, 1);
    fixture.clock->advance(0.1);
    fixture.icon(QStringLiteral("/p/Orbit.xcodeproj"), QStringLiteral("16"));
    EXPECT_EQ(fixture.resolver->calls, 2);
    // The new answer replaced the expired one under the same key.
    EXPECT_EQ(fixture.cache.entryCount(), 1);
}

TEST(AppIconDataCache, EquivalentPathsShareAnEntryAndOtherOutputFoldersDoNot)
{
    CacheFixture fixture;
    const QString real = fixture.home.filePath(QStringLiteral("Projects/Orbit"));
    QDir().mkpath(real);
    // A second way to the same folder, through a symbolic link. The real folder must exist first,
    // so that the paths can be resolved on disk.
    ASSERT_TRUE(QFile::link(real, fixture.home.filePath(QStringLiteral("linked"))));

    fixture.icon(real + QStringLiteral("/Orbit.xcodeproj"), QStringLiteral("8"));
    EXPECT_EQ(fixture.resolver->lastProjectPath, real + QStringLiteral("/Orbit.xcodeproj"));
    // Three spellings lead to one key: the plain path, one from "~", and one through the link with
    // a ".." in it. The call count staying at 1 shows that the last two were answered from the
    // cache.
    fixture.icon(QStringLiteral("~/Projects/Orbit/Orbit.xcodeproj"), QStringLiteral("8"));
    fixture.icon(fixture.home.filePath(QStringLiteral("linked/../linked/Orbit.xcodeproj")), QStringLiteral("8"));
    EXPECT_EQ(fixture.resolver->calls, 1);
    // The output folder is part of the key, because the resolver may find another icon there.
    fixture.icon(real + QStringLiteral("/Orbit.xcodeproj"), QStringLiteral("8"), QStringLiteral("~/Releases"));
    EXPECT_EQ(fixture.resolver->calls, 2);
    // The key joins project, app and output with "|". A missing project leaves the first part
    // empty.
    EXPECT_EQ(fixture.cache.key(std::nullopt, QStringLiteral("Orbit"), QStringLiteral("/out")),
        QStringLiteral("|Orbit|/out"));
    // No project must reach the resolver as no value, not as an empty path.
    fixture.icon(std::nullopt, QStringLiteral("8"));
    EXPECT_EQ(fixture.resolver->lastProjectPath, std::nullopt);
}

TEST(AppIconDataCache, RequestsRunOneAtATimeSoTheSameKeyResolvesOnce)
{
    CacheFixture fixture;
    // Both requests are made before either is awaited, so the second arrives while the first is
    // unfinished. The lambda stays a named local because its capture lives in the lambda object,
    // which has to outlast the coroutine.
    auto both = [&fixture]() -> QCoro::Task<int> {
        QCoro::Task<std::optional<QByteArray>> first
            = fixture.cache.iconData(QStringLiteral("/p/A.xcodeproj"), QStringLiteral("64"), {});
        QCoro::Task<std::optional<QByteArray>> second
            = fixture.cache.iconData(QStringLiteral("/p/A.xcodeproj"), QStringLiteral("64"), {});
        const std::optional<QByteArray> a = co_await std::move(first);
        const std::optional<QByteArray> b = co_await std::move(second);
        // Yields 1 when the first answer has a value and the second equals it, so two misses would
        // not pass.
        co_return a &&a == b ? 1 : 0;
    };
    EXPECT_EQ(awaitTask(both()), 1);
    EXPECT_EQ(fixture.resolver->calls, 1);
}

// Blocks each resolution until the test lets it go, and tells when one has begun.
class GatedResolver : public AppIconResolving
{
public:
    // Both semaphores start at zero. Permits released ahead of time are kept, so a test can open
    // the gate for several resolutions at once.
    mutable QSemaphore started;
    mutable QSemaphore release;
    mutable std::atomic<int> running {0};
    mutable std::atomic<int> mostAtOnce {0};
    QImage resolveIcon(const std::optional<QString> &, const QString &, const QString &) const override
    {
        // The count drops after the gate, so two resolutions that overlap would push it above 1
        // and leave that in mostAtOnce.
        const int now = ++running;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        // Signalled before the gate is tried: a test returning from started.acquire() knows that a
        // resolution is under way and held.
        started.release();
        release.acquire();
        --running;
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        return image;
    }
};

TEST(AppIconDataCache, WaitingCallersHoldNoWorkerThread)
{
    auto resolver = std::make_shared<GatedResolver>();
    AppIconDataCache cache(resolver, 60, std::make_shared<ManualClock>(0));
    QThreadPool *pool = QThreadPool::globalInstance();
    // Work left on the shared pool by earlier tests would spoil the thread count below.
    pool->waitForDone();

    // The six paths differ, so no caller can be served from another's entry: six resolutions, six
    // permits and six entries are expected.
    constexpr int callers = 6;
    std::vector<QCoro::Task<std::optional<QByteArray>>> tasks;
    for (int i = 0; i < callers; ++i)
        tasks.push_back(cache.iconData(QStringLiteral("/p/App%1.xcodeproj").arg(i), QStringLiteral("App"), {}));
    // This blocks the test thread without running its event loop, so the first resolution has to
    // start as soon as the request is made.
    resolver->started.acquire();
    // One resolution runs; the five callers behind it wait in the event loop, not on pool threads.
    EXPECT_EQ(pool->activeThreadCount(), 1);

    // Opens the gate for all six in advance. They still pass it one by one, as mostAtOnce shows at
    // the end.
    resolver->release.release(callers);
    auto all = [&tasks]() -> QCoro::Task<int> {
        int found = 0;
        for (auto &task : tasks)
            found += (co_await std::move(task)).has_value() ? 1 : 0;
        co_return found;
    };
    EXPECT_EQ(awaitTask(all()), callers);
    EXPECT_EQ(resolver->mostAtOnce, 1);
    EXPECT_EQ(cache.entryCount(), callers);
}

TEST(AppIconDataCache, ACallerThatGoesAwayWhileWaitingDoesNotStopTheQueue)
{
    auto resolver = std::make_shared<GatedResolver>();
    AppIconDataCache cache(resolver, 60, std::make_shared<ManualClock>(0));
    auto first = cache.iconData(QStringLiteral("/p/A.xcodeproj"), QStringLiteral("A"), {});
    // The first resolution is now held at the gate, so the requests that follow have to queue.
    resolver->started.acquire();
    {
        // Dropped while it waits for its turn.
        auto abandoned = cache.iconData(QStringLiteral("/p/B.xcodeproj"), QStringLiteral("B"), {});
    }
    auto third = cache.iconData(QStringLiteral("/p/C.xcodeproj"), QStringLiteral("C"), {});
    // One permit for each request, the dropped one included, so the third cannot hang at the gate
    // should the second still resolve.
    resolver->release.release(3);
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_TRUE(awaitTask(std::move(third)));
}

TEST(AppIconDataCache, TheCacheItselfMayGoAwayWhileCallersWait)
{
    auto resolver = std::make_shared<GatedResolver>();
    // Declared outside the block and filled inside it, so the tasks outlive the cache. The
    // optionals allow them to start empty.
    std::optional<QCoro::Task<std::optional<QByteArray>>> first;
    std::optional<QCoro::Task<std::optional<QByteArray>>> waiting;
    std::optional<QCoro::Task<void>> clearing;
    {
        AppIconDataCache cache(resolver, 60, std::make_shared<ManualClock>(0));
        first = cache.iconData(QStringLiteral("/p/A.xcodeproj"), QStringLiteral("A"), {});
        resolver->started.acquire();
        waiting = cache.iconData(QStringLiteral("/p/B.xcodeproj"), QStringLiteral("B"), {});
        // Clearing queues behind the two requests and must finish without its cache as well. It
        // takes no permit, which is why two are enough.
        clearing = cache.clear();
    }
    // The waiting callers resume after the cache that started them is gone.
    resolver->release.release(2);
    // Both requests must still deliver a picture, not merely end.
    EXPECT_TRUE(awaitTask(std::move(*first)));
    EXPECT_TRUE(awaitTask(std::move(*waiting)));
    awaitTask(std::move(*clearing));
}

TEST(AppIconDataCache, AMissRemainsAMissWithinTheLifetime)
{
    CacheFixture fixture;
    EXPECT_FALSE(fixture.icon(QStringLiteral("/p/A.xcodeproj"), QStringLiteral("none")));
    // The second request must be answered from the stored miss. Without that, an app with no icon
    // would be searched for again on each request.
    EXPECT_FALSE(fixture.icon(QStringLiteral("/p/A.xcodeproj"), QStringLiteral("none")));
    EXPECT_EQ(fixture.resolver->calls, 1);
    // Clearing is itself a task, so it has to finish before the entries are counted.
    awaitTask(fixture.cache.clear());
    EXPECT_EQ(fixture.cache.entryCount(), 0);
    fixture.icon(QStringLiteral("/p/A.xcodeproj"), QStringLiteral("none"));
    EXPECT_EQ(fixture.resolver->calls, 2);
}

// Misses count as entries, so 50 cheap ones fill the cache. The limit acts when something has to
// be resolved, not when a stored answer is read.
TEST(AppIconDataCache, FiftyEntriesAreEmptiedBeforeTheNextResolution)
{
    CacheFixture fixture;
    for (int i = 0; i < 50; ++i)
        fixture.icon(QStringLiteral("/p/App%1.xcodeproj").arg(i), QStringLiteral("none"));
    EXPECT_EQ(fixture.cache.entryCount(), 50);
    // A fresh entry changes nothing.
    fixture.icon(QStringLiteral("/p/App7.xcodeproj"), QStringLiteral("none"));
    EXPECT_EQ(fixture.cache.entryCount(), 50);
    // An expired one must resolve, and so empties the cache first.
    fixture.clock->advance(61);
    fixture.icon(QStringLiteral("/p/App7.xcodeproj"), QStringLiteral("none"));
    // Replacing the expired entry alone would have left 50. A count of 1 shows that the others
    // were dropped before the new answer was stored.
    EXPECT_EQ(fixture.cache.entryCount(), 1);
}

TEST(AppIconDataCache, PicturesBeyondThirtyTwoMebibytesEmptyTheCache)
{
    CacheFixture fixture;
    // About 17.6 MB of TIFF each: two together pass the limit.
    const std::optional<QByteArray> first = fixture.icon(QStringLiteral("/p/A.xcodeproj"), QStringLiteral("2100"));
    ASSERT_TRUE(first);
    // The rest of the test depends on this: two such pictures must pass the limit together. At 4
    // bytes a pixel, 2100 x 2100 makes 17,640,000 bytes, and twice that is 35,280,000.
    ASSERT_GT(first->size(), AppIconDataCache::maximumBytes / 2);
    // A tiny picture still fits next to the large one, so both stay.
    fixture.icon(QStringLiteral("/p/small.xcodeproj"), QStringLiteral("4"));
    EXPECT_EQ(fixture.cache.entryCount(), 2);
    fixture.icon(QStringLiteral("/p/B.xcodeproj"), QStringLiteral("2100"));
    // The second large picture pushes out the first and the small one, and is then stored itself.
    EXPECT_EQ(fixture.cache.entryCount(), 1);
    // One entry alone above the limit is still kept.
    const std::optional<QByteArray> huge = fixture.icon(QStringLiteral("/p/C.xcodeproj"), QStringLiteral("3000"));
    ASSERT_TRUE(huge);
    // 3000 x 3000 pixels at 4 bytes make 36,000,000 bytes, which is over the limit for a single
    // entry.
    EXPECT_GT(huge->size(), AppIconDataCache::maximumBytes);
    EXPECT_EQ(fixture.cache.entryCount(), 1);
    EXPECT_EQ(fixture.icon(QStringLiteral("/p/C.xcodeproj"), QStringLiteral("3000")), huge);
    // Four resolutions for A, small, B and C. The repeated request for C added none, so the
    // oversized entry really was served from the cache.
    EXPECT_EQ(fixture.resolver->calls, 4);
}

} // namespace
