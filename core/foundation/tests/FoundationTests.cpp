/*
 * Runs the foundation classes against small, known situations, from errors, clocks and
 * notifications to preferences, worker tasks, tool messages and folder watches. Work that finishes
 * later needs the calling thread to go on, so the tests turn the event loop with processEvents()
 * or wait through awaitTask() and waitUntil(). Where many inputs share one check, a table of cases
 * is walked and the case is printed with a failure. Files are made inside a QTemporaryDir, which
 * removes them when it goes out of scope.
 */
#include "foundation/AppNotificationCenter.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "foundation/FolderWatch.h"
#include "foundation/HeapOptional.h"
#include "foundation/Instant.h"
#include "foundation/ManualClock.h"
#include "foundation/OwnerOnlyTemporary.h"
#include "foundation/Sentences.h"
#include "foundation/SettingsUserDefaults.h"
#include "foundation/UserDefaults.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "foundation/WorkerThread.h"

#include "AwaitTask.h"
#include "WaitUntil.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

TEST(VellportError, StandardErrorCarriesDomainCodeAndSentence)
{
    // The curly quotes are there for what(): its bytes match the literal only if the message was
    // turned into UTF-8.
    const VellportError error = makeVellportError(QStringLiteral("Could not find the branch “main”."));
    EXPECT_EQ(error.domain(), QStringLiteral("Vellport"));
    EXPECT_EQ(error.code(), 400);
    EXPECT_EQ(error.message(), QStringLiteral("Could not find the branch “main”."));
    EXPECT_STREQ(error.what(), "Could not find the branch “main”.");
    EXPECT_EQ(makeVellportError(QStringLiteral("x"), 503).code(), 503);
}

TEST(Instant, ShortestPositionalText)
{
    // The texts have no exponent and at least one decimal, so 1e21 is written out with its zeros
    // and ".0". Near 1700000000 neighbouring doubles lie 2^-22 apart, about 0.00000024, so seven
    // decimals single out the last value and the further digits of its literal are gone.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {1700000000.0, "1700000000.0"}, {1700000000.5, "1700000000.5"}, {0.1, "0.1"},
        {1e21, "1000000000000000000000.0"}, {-2.25, "-2.25"}, {1700000000.123456789, "1700000000.1234567"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shortestPositionalText(c.value), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(shortestPositionalText(c.value).toDouble(), c.value) << c.text;
    }
}

TEST(Instant, ReferenceDateConversions)
{
    // Instant 0 is the start of 2001 in UTC. From 1970 that is 31 years with 8 leap days, 11323
    // days of 86400 seconds, which makes 978307200.
    EXPECT_EQ(instantToUnixSeconds(0.0), 978307200.0);
    EXPECT_EQ(instantToDateTime(0.0).toString(Qt::ISODate), QStringLiteral("2001-01-01T00:00:00Z"));
    EXPECT_EQ(instantFromDateTime(QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC)), 86400.0);
}

TEST(ManualClock, SleepersWakeOnlyWhenTheirDeadlinePasses)
{
    ManualClock clock(100.0);
    bool woke = false;
    // The coroutine reaches the test's variables through the lambda's captures, so the lambda must
    // stay alive until the coroutine ends; a temporary one called in place would be gone by the
    // time the sleep is over.
    auto sleeper = [&]() -> QCoro::Task<void> {
        co_await clock.sleep(30s);
        woke = true;
    };
    auto task = sleeper();
    EXPECT_EQ(clock.sleeperCount(), 1);
    // The deadline is 100 + 30 = 130. At 129.9 the sleeper must still wait, and the event loop is
    // turned before the check so that a wake-up posted too early would show.
    clock.advance(29.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(woke);
    clock.advance(0.1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(woke);
    EXPECT_EQ(clock.sleeperCount(), 0);
    EXPECT_EQ(clock.now(), 130.0);
}

TEST(ManualClock, CancellationInterruptsASleep)
{
    ManualClock clock;
    CancellationSource source;
    bool cancelled = false;
    auto sleeper = [&]() -> QCoro::Task<void> {
        try {
            co_await clock.sleep(10s, source.token());
        } catch (const CancellationError &) {
            cancelled = true;
        }
    };
    auto task = sleeper();
    // The clock is never advanced, so only the cancel can end this sleep, and it reaches a
    // coroutine that is already suspended. The count of 0 afterwards shows that no entry stays
    // behind for the deadline.
    source.cancel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(clock.sleeperCount(), 0);
}

TEST(SystemClock, CancelledSleepEndsAtOnce)
{
    SystemClock clock;
    CancellationSource source;
    // The timer fires once the event loop runs, after sleep() has begun, so this cancels a sleep
    // under way and not one refused at its start. With an hour to go, an early end can only come
    // from the token.
    QTimer::singleShot(0, [&] { source.cancel(); });
    EXPECT_THROW(awaitTask(clock.sleep(std::chrono::hours(1), source.token())), CancellationError);
}

TEST(AppNotificationCenter, DeliversByNameLaterAndOnTheObserversThread)
{
    AppNotificationCenter center;
    QObject context;
    QList<QVariant> objects;
    QList<QThread *> threads;
    center.observe(QStringLiteral("VellportReleaseCompleted"), &context, [&](const AppNotification &n) {
        objects.append(n.object);
        threads.append(QThread::currentThread());
    });
    center.post(QStringLiteral("VellportToggleConsole"));
    center.post(QStringLiteral("VellportReleaseCompleted"), 1);
    // Never delivered inside post(): the observer runs in a later turn of the event loop.
    EXPECT_TRUE(objects.isEmpty());

    QThread worker;
    // Connected without a context object, the lambda runs on the thread that emits started(),
    // which is the worker. The second post therefore comes from outside the observer's thread.
    QObject::connect(&worker, &QThread::started, [&] {
        center.post(QStringLiteral("VellportReleaseCompleted"), 2);
        worker.quit();
    });
    worker.start();
    // wait() blocks this thread, so nothing is delivered before processEvents() below; the two
    // posts must then arrive in the order they were made.
    worker.wait();
    QCoreApplication::processEvents();

    EXPECT_EQ(objects, (QList<QVariant>{1, 2}));
    EXPECT_EQ(threads, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
}

TEST(UserDefaults, StoredValuesWinOverRegisteredDefaults)
{
    QTemporaryDir dir;
    InMemoryUserDefaults memory;
    SettingsUserDefaults file(dir.filePath(QStringLiteral("defaults.ini")));
    for (UserDefaults *defaults : {static_cast<UserDefaults *>(&memory), static_cast<UserDefaults *>(&file)}) {
        defaults->registerDefaults({{QStringLiteral("NSQuitAlwaysKeepsWindows"), false},
                                    {QStringLiteral("releaseNotificationsEnabled"), true}});
        // contains() looks at stored values alone while boolValue() falls back, so the same key is
        // absent and true at once.
        EXPECT_FALSE(defaults->contains(QStringLiteral("releaseNotificationsEnabled")));
        EXPECT_TRUE(defaults->boolValue(QStringLiteral("releaseNotificationsEnabled")));
        // A stored false is still a valid QVariant, so it hides the registered true until
        // removeValue() takes it away.
        defaults->setValue(QStringLiteral("releaseNotificationsEnabled"), false);
        EXPECT_FALSE(defaults->boolValue(QStringLiteral("releaseNotificationsEnabled")));
        defaults->setValue(QStringLiteral("monitoring.shareUsage"), true);
        defaults->setValue(QStringLiteral("deliveredReleaseNotifications"), QStringList{QStringLiteral("a")});
        EXPECT_TRUE(defaults->boolValue(QStringLiteral("monitoring.shareUsage")));
        EXPECT_EQ(defaults->stringListValue(QStringLiteral("deliveredReleaseNotifications")),
                  QStringList{QStringLiteral("a")});
        defaults->removeValue(QStringLiteral("releaseNotificationsEnabled"));
        EXPECT_TRUE(defaults->boolValue(QStringLiteral("releaseNotificationsEnabled")));
        EXPECT_FALSE(defaults->integerValue(QStringLiteral("missing")).has_value());
    }
    // The write runs on another thread; without this wait the second store could read the file
    // before it is there.
    file.sync();
    SettingsUserDefaults reopened(dir.filePath(QStringLiteral("defaults.ini")));
    // The second store gets the value from disk, where a boolean is the text "true", and
    // boolValue() turns that back.
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("monitoring.shareUsage")));
}

TEST(WorkerThread, RunsOffTheCallingThreadAndCarriesResultsAndFailuresBack)
{
    QThread *const caller = QThread::currentThread();
    auto value = onWorkerThread<QThread *>([] { return QThread::currentThread(); });
    EXPECT_NE(awaitTask(std::move(value)), caller);

    bool ran = false;
    auto nothing = onWorkerThread<void>([&ran] { ran = true; });
    awaitTask(std::move(nothing));
    EXPECT_TRUE(ran);

    // The exception crosses threads as an exception_ptr, so it must arrive with its own type and
    // message. Should none come out, ADD_FAILURE() keeps the test from passing in silence.
    auto failing = onWorkerThread<int>([]() -> int { throw makeVellportError(QStringLiteral("Disk full.")); });
    try {
        awaitTask(std::move(failing));
        ADD_FAILURE() << "the worker's failure was lost";
    } catch (const VellportError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Disk full."));
    }

    // What the work holds is let go of before the caller goes on: a folder that goes with its last holder is gone
    // once the caller lets go of its own hold, not later on the worker. The work's hold is held up as it goes; the
    // caller, told of that, must not have gone on yet.
    struct Probe
    {
        // Atomic because the deleter sets it on the worker while this thread polls it.
        std::atomic<bool> letGo = false;
        // Keeps the deleter from finishing until the test has looked at the task.
        QSemaphore mayFinish;
        // The work returns only once the caller has let go of its own hold, so the work's is the last.
        QSemaphore callerLetGo;
    };
    const auto probe = std::make_shared<Probe>();
    // The deleter plays a slow clean-up: it announces itself, then waits before it deletes. The
    // wait has a time limit, so a broken order fails a check instead of blocking for good.
    std::shared_ptr<int> held(new int(7), [probe](int *value) {
        probe->letGo = true;
        probe->mayFinish.tryAcquire(1, kHangGuardMs);
        delete value;
    });
    // The work holds its own copy of the pointer but returns the number by value, so the 7
    // outlives the deletion.
    auto holding = onWorkerThread<int>([held, probe] {
        probe->callerLetGo.tryAcquire(1, kHangGuardMs);
        return *held;
    });
    const std::weak_ptr<int> watched = held;
    // The caller's hold goes first and the work is let on afterwards. The other way round the
    // caller could be the last holder, and the deleter would then block this thread, waiting for a
    // release that comes only further down.
    held.reset();
    probe->callerLetGo.release();
    ASSERT_TRUE(waitUntil([&] { return probe->letGo.load(); }));
    // The deleter is now held up on the worker. Had the promise been finished before the work was
    // dropped, this turn of the loop could resume the task and isReady() would be true.
    QCoreApplication::processEvents();
    EXPECT_FALSE(holding.isReady());
    probe->mayFinish.release();
    EXPECT_EQ(awaitTask(std::move(holding)), 7);
    EXPECT_TRUE(watched.expired());
}

// A tool's last line ends as a sentence before ours follows; what ends a sentence already is left as it is.
TEST(Sentences, AToolsWordsEndAsASentenceBeforeOursFollow)
{
    const QString next = QStringLiteral("The GitHub release v1.0.0 is already public.");
    // A colon at the end gives way to the full stop instead of standing before it. Closing
    // brackets and quotes are looked through: "(the host went away.)" has ended already, while
    // "(HTTP 502)" has not and gets its stop after the bracket. Blank lines at the start and outer
    // spaces go, yet the indent of a later line stays, as before "hint:".
    const struct
    {
        const char *words;
        const char *ended;
    } cases[] = {
        {"! [rejected] main -> main (fetch first)", "! [rejected] main -> main (fetch first)."},
        {"Could not publish: rejected\n", "Could not publish: rejected."},
        {"error: failed to push some refs to 'origin'  \n\t", "error: failed to push some refs to 'origin'."},
        {"The push was refused.", "The push was refused."},
        {"Is it there?", "Is it there?"},
        {"Stop!", "Stop!"},
        {"Waiting\u2026", "Waiting\u2026"},
        {"(the host went away.)", "(the host went away.)"},
        {"gh said \u201Cno.\u201D", "gh said \u201Cno.\u201D"},
        {"Bad Gateway (HTTP 502)", "Bad Gateway (HTTP 502)."},
        {"the following files would be overwritten:", "the following files would be overwritten."},
        {"line one.\nline two", "line one.\nline two."},
        // git pads its remote's lines: the padding never stays inside the sentence.
        {"remote: pushes are frozen   \nerror: failed to push some refs  ",
            "remote: pushes are frozen\nerror: failed to push some refs."},
        {"\n  \n  ! [rejected] main -> main \t\n   hint: pull first ", "! [rejected] main -> main\n   hint: pull first."},
        {"", ""},
        {" \n ", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        const QString words = QString::fromUtf8(c.words);
        const QString ended = QString::fromUtf8(c.ended);
        EXPECT_EQ(endedAsSentence(words), ended);
        // The second part is passed with two leading spaces to show that they are trimmed: one
        // space joins the sentences, and none stands in front when the tool said nothing.
        EXPECT_EQ(joinedAsSentences(words, QStringLiteral("  ") + next),
            ended.isEmpty() ? next : ended + QLatin1Char(' ') + next);
        // With nothing to add, the words stay as the tool wrote them.
        EXPECT_EQ(joinedAsSentences(words, QStringLiteral(" ")), words);
    }
}

// A tool's words go whole into a sentence while they are short; a long run of them keeps its first lines and its last,
// where the tool says its verdict, within the bounds.
TEST(Sentences, AToolsLongWordsKeepTheirFirstLinesAndTheirLast)
{
    const auto numbered = [](int count, int width) {
        QStringList lines;
        for (int line = 1; line <= count; ++line)
            lines.append(QStringLiteral("line %1 ").arg(line).leftJustified(width, QLatin1Char('x')));
        return lines;
    };
    const QStringList twenty = numbered(20, 10);
    const QStringList wide = numbered(30, 200);
    const QString ellipsis(QChar(0x2026));
    // With too many lines, 10 first ones, the ellipsis and the last fill the 12. With too many
    // characters, 3 first lines, the ellipsis and the last take 4 * 200 + 1 + 4 line breaks = 805
    // of 1000, and one line more would make 1006. A single long line is cut to 599 characters and
    // an ellipsis, 600 in all, half of the 1200 allowed.
    const struct
    {
        const char *name;
        QString words;
        qsizetype maximumLines;
        qsizetype maximumCharacters;
        QString bounded;
    } cases[] = {
        {"short words, trimmed", QStringLiteral("  minify: bad markup  \nfatal: clean filter 'x' failed \n"), 12, 1200,
            QStringLiteral("minify: bad markup\nfatal: clean filter 'x' failed")},
        {"exactly as many lines as allowed", twenty.join(QLatin1Char('\n')), 20, 1200, twenty.join(QLatin1Char('\n'))},
        {"too many lines", twenty.join(QLatin1Char('\n')), 12, 1200,
            (twenty.mid(0, 10) + QStringList {ellipsis, twenty.last()}).join(QLatin1Char('\n'))},
        {"too many characters", wide.join(QLatin1Char('\n')), 12, 1000,
            (wide.mid(0, 3) + QStringList {ellipsis, wide.last()}).join(QLatin1Char('\n'))},
        {"one line too long", QString(3000, QLatin1Char('y')), 12, 1200, QString(599, QLatin1Char('y')) + ellipsis},
        {"a long last line after a short one", QStringLiteral("first\n") + QString(1300, QLatin1Char('z')), 12, 1200,
            QStringLiteral("first\n") + QString(599, QLatin1Char('z')) + ellipsis},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bounded = boundedToolWords(c.words, c.maximumLines, c.maximumCharacters);
        EXPECT_EQ(bounded, c.bounded);
        // An expected text could itself be written too long by mistake, so the bounds are checked
        // on their own.
        EXPECT_LE(bounded.split(QLatin1Char('\n')).size(), c.maximumLines);
        EXPECT_LE(bounded.size(), c.maximumCharacters);
    }
}

TEST(Utf8Text, OnlyWhollyValidUtf8IsText)
{
    struct Case
    {
        QByteArray bytes;
        bool keepByteOrderMark;
        std::optional<QString> expected;
    };
    const QString bom(QChar(0xFEFF));
    // The byte 0xd1 opens a two-byte character, but 0x01 cannot continue one. 0xc3 lacks its
    // second byte and 0xe2 0x82 the third, so those texts end too early. Empty input is valid and
    // gives empty text, which is not the same as nothing.
    const Case cases[] = {
        {"MARKETING_VERSION = 1.0;", false, QStringLiteral("MARKETING_VERSION = 1.0;")},
        {"caf\xc3\xa9", false, QStringLiteral("caf\u00e9")},
        {"", false, QString()},
        {"\xef\xbb\xbfname", false, QStringLiteral("name")},
        {"\xef\xbb\xbfname", true, bom + QStringLiteral("name")},
        {"bplist00\xd1\x01", false, std::nullopt},
        {"ends inside a character \xc3", false, std::nullopt},
        {"ends inside a character \xe2\x82", true, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QString> text = decodeUtf8Strictly(c.bytes, c.keepByteOrderMark);
        EXPECT_EQ(text.has_value(), c.expected.has_value()) << c.bytes.toHex().toStdString();
        // Reading an empty optional is undefined, so the texts are compared only when both sides
        // have one.
        if (text && c.expected) {
            EXPECT_EQ(*text, *c.expected) << c.bytes.toHex().toStdString();
        }
    }
}

TEST(Utf8Text, FileReadingSaysWhyItFailed)
{
    QTemporaryDir folder;
    const QString cut = folder.filePath(QStringLiteral("cut.txt"));
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("version \xe2\x82");
    file.close();

    QString error;
    EXPECT_FALSE(readUtf8File(cut, &error));
    EXPECT_EQ(error, QStringLiteral("it is not UTF-8 text"));
    // Cleared so that a non-empty reason below must come from the second call. Its wording depends
    // on the system and is not compared.
    error.clear();
    EXPECT_FALSE(readUtf8File(folder.filePath(QStringLiteral("missing.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

mode_t ownerOnlyTestMode(const QString &path)
{
    // lstat() looks at a link itself and not at its target. The structure starts zeroed, so a path
    // that cannot be examined gives 0, which none of the checks expects.
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

// Items in a temporary folder that other users share: each made new, for the user alone whatever the file-creation
// mask, and never by taking over what stands at its name already (a folder, a file, a link to either or to nothing,
// whose target stays as it was).
TEST(OwnerOnlyTemporary, MakesNewItemsForTheUserAloneAndTakesOverNothing)
{
    QTemporaryDir temporary;
    // A mask of 0 takes no permission away, so 0700 and 0600 below must come from the calls
    // themselves. The mask belongs to the whole process and is put back right after the two items
    // are made.
    const mode_t savedMask = ::umask(0);
    const QString folder = OwnerOnlyTemporary::makeFolder(QStringLiteral("Vellport-Test-"), temporary.path());
    const QString file
        = OwnerOnlyTemporary::makeFile(QStringLiteral("vellport_test_"), QStringLiteral(".png"), temporary.path());
    ::umask(savedMask);
    const QString uuid = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Vellport-Test-") + uuid + QLatin1Char('$'))
                    .match(QFileInfo(folder).fileName())
                    .hasMatch())
        << folder.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^vellport_test_") + uuid + QStringLiteral("\\.png$"))
                    .match(QFileInfo(file).fileName())
                    .hasMatch())
        << file.toStdString();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), temporary.path());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(ownerOnlyTestMode(folder), mode_t(0700));
    EXPECT_EQ(ownerOnlyTestMode(file), mode_t(0600));
    EXPECT_EQ(QFileInfo(file).size(), 0);

    const QString someonesFolder = temporary.filePath(QStringLiteral("someones-folder"));
    const QString someonesFile = temporary.filePath(QStringLiteral("someones-file"));
    // The modes of both items are set by hand after creation, since the mask has a say in them;
    // with known values a later change shows.
    ASSERT_TRUE(QDir().mkpath(someonesFolder));
    ::chmod(QFile::encodeName(someonesFolder).constData(), 0755);
    QFile written(someonesFile);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("theirs");
    written.close();
    ::chmod(QFile::encodeName(someonesFile).constData(), 0644);
    // Nothing is made here. Creating an item through the link "to-nowhere" would bring this path
    // into being, and the last check would catch it.
    const QString nowhere = temporary.filePath(QStringLiteral("nowhere"));
    const struct
    {
        const char *what;
        QString linkTo;
        QString path;
    } taken[] = {
        {"a folder", QString(), someonesFolder},
        {"a file", QString(), someonesFile},
        {"a link to a folder", someonesFolder, temporary.filePath(QStringLiteral("to-folder"))},
        {"a link to a file", someonesFile, temporary.filePath(QStringLiteral("to-file"))},
        {"a link to nothing", nowhere, temporary.filePath(QStringLiteral("to-nowhere"))},
    };
    for (const auto &t : taken) {
        SCOPED_TRACE(t.what);
        if (!t.linkTo.isEmpty()) {
            ASSERT_TRUE(QFile::link(t.linkTo, t.path));
        }
        EXPECT_FALSE(OwnerOnlyTemporary::createFolder(t.path));
        // errno is read before another call can change it. EEXIST shows that the name was taken,
        // and not that the call failed for some other reason.
        EXPECT_EQ(errno, EEXIST);
        EXPECT_FALSE(OwnerOnlyTemporary::createFile(t.path));
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(ownerOnlyTestMode(someonesFolder), mode_t(0755));
    EXPECT_TRUE(QDir(someonesFolder).isEmpty());
    EXPECT_EQ(ownerOnlyTestMode(someonesFile), mode_t(0644));
    QFile kept(someonesFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// The file system's watch sees a project folder moved away and back through the folder above it, and watches the
// folder again once it is back.
TEST(FolderWatch, TheSystemWatchSeesAFolderMovedAwayAndBack)
{
    QTemporaryDir root;
    const QString above = root.filePath(QStringLiteral("Projects"));
    const QString folder = above + QStringLiteral("/Orbit");
    ASSERT_TRUE(QDir().mkpath(folder));
    std::unique_ptr<FolderWatch> watch = FolderWatch::system();
    QStringList noticed;
    watch->setOnChange([&noticed](const QString &changed) { noticed.append(changed); });
    watch->watch({folder, above, root.filePath(QStringLiteral("gone"))});

    // The move takes an entry out of the folder above, so that is the path whose notice is
    // awaited.
    ASSERT_TRUE(QDir().rename(folder, root.filePath(QStringLiteral("Orbit moved"))));
    EXPECT_TRUE(waitUntil([&] { return noticed.contains(above); }));
    // Without this, the notice of the first move would satisfy the next wait at once. The watch is
    // then set again while the folder is still away.
    noticed.clear();
    watch->watch({folder, above});
    ASSERT_TRUE(QDir().rename(root.filePath(QStringLiteral("Orbit moved")), folder));
    EXPECT_TRUE(waitUntil([&] { return noticed.contains(above); }));

    // Back, the folder itself is watched again: a project renamed inside it is seen.
    watch->watch({folder, above});
    noticed.clear();
    // A new entry in the folder leaves the list of the one above unchanged, so this notice has to
    // come from the watch on the folder itself.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Orbit.xcodeproj")));
    EXPECT_TRUE(waitUntil([&] { return noticed.contains(folder); }));
}

// A folder moved away and another one made at its path: the watch follows the one now at the path, not the one
// that left (which the file system's watch would otherwise keep following to its new place).
TEST(FolderWatch, TheSystemWatchFollowsTheFolderNowAtAPath)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Orbit"));
    const QString moved = root.filePath(QStringLiteral("Orbit moved"));
    ASSERT_TRUE(QDir().mkpath(folder));
    std::unique_ptr<FolderWatch> watch = FolderWatch::system();
    QStringList noticed;
    watch->setOnChange([&noticed](const QString &changed) { noticed.append(changed); });
    watch->watch({folder, root.path()});

    // Both changes are made before the test waits for a notice, so the path exists again by then
    // and only the directory behind it is another.
    ASSERT_TRUE(QDir().rename(folder, moved));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(waitUntil([&] { return noticed.contains(root.path()); }));
    // The same paths as before: comparing names alone would find nothing to do and leave the watch
    // with the directory that moved away.
    watch->watch({folder, root.path()});
    noticed.clear();
    // This entry goes into the new directory. The moved one is untouched, so a watch left on it
    // would stay silent and the wait would fail.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Orbit.xcodeproj")));
    EXPECT_TRUE(waitUntil([&] { return noticed.contains(folder); }));
}

// Held apart, it reads as std::optional would, and a copy is a value of its own: changing one changes no other.
TEST(HeapOptional, ReadsAsAnOptionalAndCopiesItsValue)
{
    static_assert(sizeof(HeapOptional<QStringList>) == sizeof(void *));
    const QStringList addresses {QStringLiteral("/srv/b.git")};
    const struct
    {
        const char *what;
        HeapOptional<QStringList> held;
        std::optional<QStringList> expected;
    } cases[] = {
        {"nothing", {}, std::nullopt},
        {"nothing, said so", std::nullopt, std::nullopt},
        {"a value", addresses, addresses},
        {"an optional", std::optional(addresses), addresses},
        {"an empty value, which is a value", QStringList(), QStringList()},
    };
    for (const auto &c : cases) {
        // An empty list counts as held, so the answer must not follow the length of the list.
        EXPECT_EQ(c.held.has_value(), c.expected.has_value()) << c.what;
        EXPECT_EQ(bool(c.held), c.expected.has_value()) << c.what;
        EXPECT_TRUE(c.held == c.expected) << c.what;
        EXPECT_EQ(c.held.toOptional(), c.expected) << c.what;
        // Differs from the values in the table, so value_or() shows which side it took.
        const QStringList none {QStringLiteral("none")};
        EXPECT_EQ(c.held.value_or(none), c.expected.value_or(none)) << c.what;
        EXPECT_EQ(c.held == std::nullopt, !c.expected) << c.what;
        HeapOptional<QStringList> copy = c.held;
        EXPECT_TRUE(copy == c.held) << c.what;
        if (copy) {
            // Changed through the copy: if both shared one list, c.held would have grown as well
            // and the two would still be equal.
            copy->append(QStringLiteral("/srv/c.git"));
            EXPECT_FALSE(copy == c.held) << c.what;
            EXPECT_TRUE(c.held == c.expected) << c.what;
        }
        HeapOptional<QStringList> assigned;
        assigned = c.held;
        EXPECT_TRUE(assigned == c.held) << c.what;
        assigned.reset();
        EXPECT_FALSE(assigned) << c.what;
    }
}
