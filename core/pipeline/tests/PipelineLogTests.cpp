#include "PipelineTestSupport.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "WaitUntil.h"
#include "pipeline/PipelineLogArchive.h"
#include "pipeline/PipelineLogInbox.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Moves the manual clock on by steps and lets the timers it wakes run.
void advance(ManualClock &clock, double seconds)
{
    clock.advance(seconds);
    QCoreApplication::processEvents();
}

mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(PipelineLogArchive, WritesEachLineWithALineFeedIntoAPrivateFile)
{
    QTemporaryDir folder;
    auto archive = std::make_unique<PipelineLogArchive>(folder.path());
    const QString file = archive->url();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1String("vellport-logs-")));
    EXPECT_TRUE(file.endsWith(QLatin1String(".txt")));
    EXPECT_EQ(QFileInfo(file).completeBaseName().size(), QStringLiteral("vellport-logs-").size() + 36);
    // Nothing exists before the first request.
    EXPECT_FALSE(QFileInfo::exists(archive->folder()));
    EXPECT_TRUE(awaitTask(archive->contents()).isEmpty());

    archive->append(QStringLiteral("\n[1/6] Building Xcode Archive"));
    archive->append(QStringLiteral("   Success: caf\u00E9"));
    EXPECT_EQ(
        awaitTask(archive->contents()), QStringLiteral("\n[1/6] Building Xcode Archive\n   Success: caf\u00E9\n"));
    EXPECT_EQ(modeOf(archive->folder()), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);

    archive->reset();
    EXPECT_TRUE(awaitTask(archive->contents()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file));
    archive->append(QStringLiteral("again"));
    EXPECT_EQ(awaitTask(archive->contents()), QStringLiteral("again\n"));

    // Text that is not UTF-8 on disk reads as nothing.
    archive->waitForPendingWrites();
    writeFile(file, "\xff\xfe");
    EXPECT_TRUE(awaitTask(archive->contents()).isEmpty());

    const QString privateFolder = archive->folder();
    archive.reset();
    // The removal is queued on the archive's own queue, which finishes with it.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
}

// Work on the log's queue in the order a test chooses: here the newest first, so a write can come after the
// archive's clean-up.
class ReversedSerialQueue : public SerialQueue
{
public:
    void async(std::function<void()> work) override { m_queued.push_back(std::move(work)); }
    void sync(std::function<void()> work) override
    {
        runNewestFirst();
        work();
    }
    void runNewestFirst()
    {
        while (!m_queued.empty()) {
            auto work = std::move(m_queued.back());
            m_queued.pop_back();
            work();
        }
    }

private:
    std::vector<std::function<void()>> m_queued;
};

// The last write and the removal are one: whatever order the queue runs them in, once the archive is gone no
// write makes its folder again.
TEST(PipelineLogArchive, NoWriteOutlivesItsCleanUp)
{
    QTemporaryDir folder;
    auto queue = std::make_shared<ReversedSerialQueue>();
    auto archive = std::make_unique<PipelineLogArchive>(folder.path(), queue);
    const QString privateFolder = archive->folder();
    archive->append(QStringLiteral("first"));
    queue->runNewestFirst();
    ASSERT_TRUE(QFileInfo::exists(archive->url()));

    archive->append(QStringLiteral("late"));
    archive.reset();
    queue->runNewestFirst();
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// Whatever stands under the log folder's name when the log first writes (another user's folder in the shared temporary
// folder, a folder of the user's that others may enter, a link), the log goes under a new name, into a private folder
// of the user's own, and nothing is written into or through what stood there. A link in the file's place inside the
// log's own folder is not followed either.
TEST(PipelineLogArchive, ANameTakenInTheTemporaryFolderGivesTheLogAFolderOfItsOwn)
{
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const struct
    {
        const char *what;
        // Makes what stands at `path`, given a folder `elsewhere` of the user's.
        std::function<bool(const QString &path, const QString &elsewhere)> make;
        bool needsSuperuser = false;
    } rows[] = {
        {"another user's private folder",
            [&](const QString &path, const QString &) {
                return QDir().mkdir(path, owner) && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
            },
            true},
        {"a folder of the user's that others may enter",
            [&](const QString &path, const QString &) {
                return QDir().mkdir(path, owner | QFile::ReadOther | QFile::ExeOther);
            }},
        {"a link to a private folder of the user's",
            [&](const QString &path, const QString &elsewhere) { return QFile::link(elsewhere, path); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsSuperuser && ::geteuid() != 0) {
            std::cout << "Not run as root: no folder of another user's could be made.\n";
            continue;
        }
        QTemporaryDir folder;
        const QString elsewhere = folder.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkdir(elsewhere, owner));
        auto archive = std::make_unique<PipelineLogArchive>(folder.path());
        const QString taken = archive->folder();
        ASSERT_TRUE(row.make(taken, elsewhere));

        archive->append(QStringLiteral("secret"));
        EXPECT_EQ(awaitTask(archive->contents()), QStringLiteral("secret\n"));
        EXPECT_NE(archive->folder(), taken);
        EXPECT_EQ(QFileInfo(archive->url()).absolutePath(), archive->folder());
        EXPECT_TRUE(QFileInfo(archive->folder()).fileName().startsWith(PipelineLogArchive::folderPrefix()));
        struct stat made = {};
        ASSERT_EQ(::lstat(QFile::encodeName(archive->folder()).constData(), &made), 0);
        EXPECT_EQ(made.st_uid, ::geteuid());
        EXPECT_EQ(made.st_mode & 0777, 0700u);
        EXPECT_EQ(QDir(taken).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        const QString own = archive->folder();
        archive.reset();
        EXPECT_FALSE(QFileInfo::exists(own));
    }

    // A link in the file's place is not followed.
    QTemporaryDir folder;
    PipelineLogArchive archive(folder.path());
    const QString target = folder.filePath(QStringLiteral("elsewhere.txt"));
    writeFile(target, "keep\n");
    ASSERT_TRUE(QDir().mkdir(archive.folder(), owner));
    ASSERT_TRUE(QFile::link(target, archive.url()));
    archive.append(QStringLiteral("secret"));
    archive.reset();
    archive.waitForPendingWrites();
    EXPECT_EQ(readFile(target), QByteArray("keep\n"));
}

// A copy of the program killed with kill -9 leaves its log folder behind, and the next start (its archive) removes
// it. The folder of a copy still running stays, and so does whatever of the user's only bears the name: a folder
// with a file in it, an empty one, and what a link of that name leads to.
TEST(PipelineLogArchive, TheNextStartRemovesWhatAKilledCopyLeftAndNothingElse)
{
    QTemporaryDir temporary;
    const auto held = [&](QProcess &holder) {
        return startHolder(holder, QStringLiteral("core/pipeline/log_archive_holder"), {temporary.path()});
    };
    const auto ended = &killHolder;
    QProcess killed;
    QProcess running;
    const QString left = held(killed);
    const QString inUse = held(running);
    ASSERT_TRUE(ended(killed));
    ASSERT_FALSE(QDir(left).isEmpty());
    const QString prefix = PipelineLogArchive::folderPrefix();
    writeFile(temporary.filePath(prefix + QStringLiteral("mine/notes.txt")), "mine");
    QDir().mkpath(temporary.filePath(prefix + QStringLiteral("0F0E0D0C-0000-4000-8000-000000000000")));
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath(QStringLiteral("kept.txt")), "kept");
    ASSERT_TRUE(QFile::link(elsewhere.path(), temporary.filePath(prefix + QStringLiteral("link"))));
    const QStringList users {prefix + QStringLiteral("0F0E0D0C-0000-4000-8000-000000000000"),
        prefix + QStringLiteral("link"), prefix + QStringLiteral("mine")};

    PipelineLogArchive(temporary.path()).waitForPendingWrites();

    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QDir(inUse).isEmpty());
    EXPECT_EQ(readFile(temporary.filePath(prefix + QStringLiteral("mine/notes.txt"))), QByteArray("mine"));
    EXPECT_EQ(readFile(elsewhere.filePath(QStringLiteral("kept.txt"))), QByteArray("kept"));

    ASSERT_TRUE(ended(running));
    PipelineLogArchive(temporary.path()).waitForPendingWrites();
    EXPECT_FALSE(QFileInfo::exists(inUse));
    EXPECT_EQ(
        QDir(temporary.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), users);
}

TEST(PipelineLogInbox, KeepsTheNewest500AndTheFileKeepsEverything)
{
    QTemporaryDir folder;
    auto archive = std::make_shared<PipelineLogArchive>(folder.path());
    auto clock = std::make_shared<ManualClock>(100.0);
    auto inbox = std::make_shared<PipelineLogInbox>(archive, clock);
    for (int i = 0; i < 600; ++i)
        inbox->append(QString::number(i));
    const QList<ReleaseLogEntry> drained = inbox->drain();
    ASSERT_EQ(drained.size(), 500);
    EXPECT_EQ(drained.first().text, QStringLiteral("100"));
    EXPECT_EQ(drained.last().text, QStringLiteral("599"));
    EXPECT_FALSE(drained.first().isError);
    EXPECT_EQ(drained.first().timestamp, 100.0);
    EXPECT_NE(drained[0].id, drained[1].id);
    EXPECT_TRUE(inbox->drain().isEmpty());
    EXPECT_EQ(awaitTask(archive->contents()).count(QLatin1Char('\n')), 600);

    // A callback prefixes its lines and keeps working after its owner dropped the inbox.
    auto callback = inbox->callback(QStringLiteral("   "));
    const std::weak_ptr<PipelineLogInbox> weak = inbox;
    callback(QStringLiteral("line"));
    EXPECT_EQ(inbox->drain().first().text, QStringLiteral("   line"));
    inbox.reset();
    callback(QStringLiteral("late"));
    EXPECT_FALSE(weak.expired());
}

TEST(PipelineLogInbox, LinesFromManyThreadsAreNeitherLostNorDoubled)
{
    QTemporaryDir folder;
    auto archive = std::make_shared<PipelineLogArchive>(folder.path());
    auto inbox = std::make_shared<PipelineLogInbox>(archive, std::make_shared<ManualClock>());
    QList<QThread *> threads;
    QList<ReleaseLogEntry> collected;
    for (int t = 0; t < 4; ++t) {
        threads.append(QThread::create([inbox, t] {
            for (int i = 0; i < 100; ++i)
                inbox->append(QStringLiteral("%1-%2").arg(t).arg(i));
        }));
        threads.last()->start();
    }
    // Drains while the writers write, as the streaming tick does.
    while (std::any_of(threads.begin(), threads.end(), [](QThread *thread) { return !thread->isFinished(); }))
        collected += inbox->drain();
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    collected += inbox->drain();
    QSet<QString> texts;
    for (const ReleaseLogEntry &entry : collected)
        texts.insert(entry.text);
    EXPECT_EQ(collected.size(), 400);
    EXPECT_EQ(texts.size(), 400);
    EXPECT_EQ(awaitTask(archive->contents()).count(QLatin1Char('\n')), 400);
}

TEST(PipelineLog, RunLinesArePublishedInBatches)
{
    PipelineFixture f;
    QSignalSpy published(f.manager.get(), &PipelineManager::logsChanged);
    for (int i = 0; i < 250; ++i)
        f.manager->appendLog(QString::number(i));
    // The 200th line flushes at once, in one change.
    EXPECT_EQ(f.manager->logs().size(), 200);
    EXPECT_EQ(published.count(), 1);
    advance(*f.clock, 0.05);
    EXPECT_EQ(f.manager->logs().size(), 200);
    // The rest follow one interval after the burst's first line.
    advance(*f.clock, 0.06);
    EXPECT_EQ(f.manager->logs().size(), 250);
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(f.manager->logs().last().text, QStringLiteral("249"));
    EXPECT_EQ(f.manager->logs().first().timestamp, 700000000.0);

    // A line with its own line feed is one entry and two lines of the file.
    f.manager->appendLog(QStringLiteral("Error: two\nlines"), true);
    const QString text = awaitTask(f.manager->logText());
    EXPECT_TRUE(text.endsWith(QStringLiteral("249\nError: two\nlines\n")));
    advance(*f.clock, 0.1);
    EXPECT_TRUE(f.manager->logs().last().isError);
    EXPECT_FALSE(f.manager->logs().first().isError);
}

TEST(PipelineLog, KeepsTheLast2000LinesWhileTheFileHasThemAll)
{
    PipelineFixture f;
    for (int i = 0; i < 2500; ++i)
        f.manager->appendLog(QString::number(i));
    advance(*f.clock, 0.1);
    ASSERT_EQ(f.manager->logs().size(), 2000);
    EXPECT_EQ(f.manager->logs().first().text, QStringLiteral("500"));
    EXPECT_EQ(f.manager->logs().last().text, QStringLiteral("2499"));
    const QString text = awaitTask(f.manager->logText());
    EXPECT_EQ(text.count(QLatin1Char('\n')), 2500);
    EXPECT_TRUE(text.startsWith(QStringLiteral("0\n1\n")));
}

TEST(PipelineLog, ClearingCancelsTheScheduledFlushAndEmptiesTheFile)
{
    PipelineFixture f;
    f.manager->appendLog(QStringLiteral("before"));
    f.manager->clearLogs();
    advance(*f.clock, 0.2);
    EXPECT_TRUE(f.manager->logs().isEmpty());
    f.manager->appendLog(QStringLiteral("after"));
    EXPECT_EQ(awaitTask(f.manager->logText()), QStringLiteral("after\n"));
    advance(*f.clock, 0.1);
    ASSERT_EQ(f.manager->logs().size(), 1);
    EXPECT_EQ(f.manager->logs().first().text, QStringLiteral("after"));
}

TEST(PipelineLog, StreamingDrainsTheInboxEveryIntervalAndStoppingTakesTheRest)
{
    PipelineFixture f;
    const std::shared_ptr<PipelineLogInbox> inbox = f.manager->logInbox();
    inbox->append(QStringLiteral("waiting"));
    f.manager->startLogStreaming();
    // The first drain is at once.
    EXPECT_EQ(f.manager->logs().size(), 1);
    inbox->append(QStringLiteral("tool 1"));
    advance(*f.clock, 0.05);
    EXPECT_EQ(f.manager->logs().size(), 1);
    advance(*f.clock, 0.06);
    EXPECT_EQ(f.manager->logs().size(), 2);

    // Lines posted after the last tick arrive with the stop; later ones wait for the next run.
    for (int i = 0; i < 600; ++i)
        inbox->append(QStringLiteral("burst %1").arg(i));
    f.manager->stopLogStreaming();
    ASSERT_EQ(f.manager->logs().size(), 502);
    EXPECT_EQ(f.manager->logs()[2].text, QStringLiteral("burst 100"));
    inbox->append(QStringLiteral("idle"));
    advance(*f.clock, 1);
    EXPECT_EQ(f.manager->logs().size(), 502);
    EXPECT_EQ(awaitTask(f.manager->logText()).count(QLatin1Char('\n')), 603);
}

// A line the run writes comes after every line the engines wrote before it, in the visible log as in the file,
// whenever the inbox would be drained next.
TEST(PipelineLog, ALineOfTheRunFollowsTheEnginesLinesBeforeIt)
{
    PipelineFixture f;
    const std::shared_ptr<PipelineLogInbox> inbox = f.manager->logInbox();
    f.manager->startLogStreaming();
    inbox->append(QStringLiteral("   Release pushed"));
    inbox->append(QStringLiteral("   Release uploaded"));
    f.manager->appendLog(QStringLiteral("Orbit uploaded in 4.0s."));
    advance(*f.clock, 0.1);
    EXPECT_EQ(
        logTexts(*f.manager), (QStringList {"   Release pushed", "   Release uploaded", "Orbit uploaded in 4.0s."}));
    EXPECT_EQ(awaitTask(f.manager->logText()),
        QStringLiteral("   Release pushed\n   Release uploaded\nOrbit uploaded in 4.0s.\n"));
    f.manager->stopLogStreaming();
    EXPECT_EQ(logTexts(*f.manager).size(), 3);
}
