// One running copy per profile folder, tried with real processes: each start is the test program
// single_instance_probe, which starts as the application does, with the same guard over a temporary home folder
// and runtime folder.

#include "SingleInstance.h"
#include "TestPaths.h"
#include "WaitUntil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One start of the program, and what it has said so far.
class Start
{
public:
    // The test program over these folders; `answerWait`: how long it waits for a running copy, in milliseconds.
    Start(const QString &home, const QString &runtime, int answerWait = 0)
        : Start(QStringLiteral("Vellport/shell/single_instance_probe"),
            answerWait > 0 ? QStringList {home, runtime, QString::number(answerWait)} : QStringList {home, runtime}, {})
    {
    }
    // A program of the build with these arguments and variables; a null value removes the variable.
    Start(const QString &program, const QStringList &arguments, const QHash<QString, QString> &variables)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto variable = variables.begin(); variable != variables.end(); ++variable) {
            if (variable.value().isNull())
                environment.remove(variable.key());
            else
                environment.insert(variable.key(), variable.value());
        }
        m_process.setProcessEnvironment(environment);
        m_process.start(TestPaths::build(program), arguments);
        m_process.waitForStarted();
    }
    ~Start()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Its output holds `line` `times` times.
    bool says(const QByteArray &line, int times = 1)
    {
        return waitUntil([&] {
            m_output += m_process.readAllStandardOutput();
            return m_output.count(line + '\n') >= times || m_process.state() == QProcess::NotRunning;
        }) && m_output.count(line + '\n') >= times;
    }
    // It ended by itself with that exit code.
    ::testing::AssertionResult endsWith(int code)
    {
        if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }))
            return ::testing::AssertionFailure() << "it runs on";
        m_output += m_process.readAllStandardOutput();
        m_errors += m_process.readAllStandardError();
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != code)
            return ::testing::AssertionFailure()
                << "it ended with " << m_process.exitCode() << ": " << m_errors.toStdString();
        return ::testing::AssertionSuccess();
    }
    bool runs() const { return m_process.state() == QProcess::Running; }
    // Ended the way a crash or a forced quit ends it, leaving its files behind.
    void kill()
    {
        m_process.kill();
        waitUntil([&] { return m_process.state() == QProcess::NotRunning; });
    }
    // Still there, holding what it holds, but it answers nothing: a hung copy.
    void stop() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    QByteArray output() const { return m_output; }
    QByteArray errors()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};

// The file or folder exists and nobody but its owner may read, write or enter it.
bool ownerOnly(const QString &path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    return QFileInfo::exists(path) && (QFileInfo(path).permissions() & others) == 0;
}

bool isPlainFile(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A home folder and a runtime folder of the test's own.
struct Folders
{
    QTemporaryDir temporary;
    QString home = temporary.filePath(QStringLiteral("home"));
    QString runtime = temporary.filePath(QStringLiteral("runtime"));
    SingleInstance names {home, runtime};
};

} // namespace

TEST(SingleInstance, ALaterStartBringsTheRunningWindowForwardAndEnds)
{
    Folders folders;
    const QString &home = folders.home;
    const QString &runtime = folders.runtime;
    const SingleInstance &names = folders.names;

    Start first(home, runtime);
    ASSERT_TRUE(first.says("first")) << first.output().toStdString();
    // The folders are made, and only their user can enter them; the lock lies beside the profiles.
    EXPECT_TRUE(ownerOnly(runtime));
    EXPECT_TRUE(ownerOnly(home + QStringLiteral("/.vellport")));
    EXPECT_EQ(QFileInfo(names.lockPath()).dir().path(), home + QStringLiteral("/.vellport"));
    EXPECT_TRUE(ownerOnly(names.lockPath()));
    EXPECT_TRUE(QFileInfo(names.socketPath()).fileName().contains(QString::number(::geteuid())));
    EXPECT_TRUE(ownerOnly(names.socketPath()));

    // A second start asks the first to show its hidden window, and ends.
    Start second(home, runtime);
    EXPECT_TRUE(second.endsWith(0));
    EXPECT_TRUE(second.output().contains("already running"));
    EXPECT_TRUE(first.says("raised shown"));
    EXPECT_TRUE(first.runs());

    // Something that connects and says nothing the program says is let go, and blocks no later start.
    QLocalSocket stranger;
    stranger.connectToServer(names.socketPath());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write("raise the window, please, and then some more");
    EXPECT_TRUE(waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(stranger.readAll(), QByteArray());

    // The running copy's lock never grows too old to count, however long it has run.
    QFile lock(names.lockPath());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    lock.close();
    Start third(home, runtime);
    EXPECT_TRUE(third.endsWith(0));
    EXPECT_TRUE(first.says("raised shown", 2));
    EXPECT_TRUE(first.runs());
}

// Only the lock's own file lock tells whether a copy runs. Whatever else lies at the lock's place (what a copy
// killed at any moment leaves, or anything else) is taken over, and a link there never leads a write to its
// target; a live copy that holds the lock is asked to come forward, and when it doesn't answer, the start ends
// naming the lock.
TEST(SingleInstance, OnlyALockThatIsHeldKeepsALaterStartOut)
{
    enum class Outcome { runs, runsUnguarded, handsOver, refused };
    // What a row set up: the copy that holds the lock, and a file that must stay as it was.
    struct Scene
    {
        Folders &folders;
        std::unique_ptr<Start> holder;
        QString untouchable;
    };
    const struct
    {
        const char *what;
        std::function<void(Scene &)> setUp;
        Outcome outcome;
    } rows[] = {
        {"an empty lock, as a copy killed while it started leaves",
            [](Scene &scene) { ASSERT_TRUE(write(scene.folders.names.lockPath(), {})); }, Outcome::runs},
        {"garbage",
            [](Scene &scene) {
                ASSERT_TRUE(write(scene.folders.names.lockPath(), QByteArray("\x7f\x00zz\n\n\n\xff", 8)));
            },
            Outcome::runs},
        {"the process id of an unrelated live process",
            [](Scene &scene) {
                ASSERT_TRUE(write(scene.folders.names.lockPath(),
                    QByteArray::number(qint64(::getpid())) + "\nVellport\n" + QSysInfo::machineHostName().toUtf8()
                        + '\n'));
            },
            Outcome::runs},
        {"a killed copy's lock and socket",
            [](Scene &scene) {
                Start killed(scene.folders.home, scene.folders.runtime);
                ASSERT_TRUE(killed.says("first"));
                killed.kill();
                ASSERT_TRUE(QFileInfo::exists(scene.folders.names.socketPath()));
                ASSERT_FALSE(contentOf(scene.folders.names.lockPath()).isEmpty());
            },
            Outcome::runs},
        {"a dangling link",
            [](Scene &scene) {
                ASSERT_TRUE(QFile::link(
                    scene.folders.temporary.filePath(QStringLiteral("nowhere")), scene.folders.names.lockPath()));
            },
            Outcome::runs},
        {"a link to a file that must never be written",
            [](Scene &scene) {
                scene.untouchable = scene.folders.temporary.filePath(QStringLiteral("precious.txt"));
                ASSERT_TRUE(write(scene.untouchable, "precious"));
                ASSERT_TRUE(QFile::link(scene.untouchable, scene.folders.names.lockPath()));
            },
            Outcome::runs},
        {"an empty folder", [](Scene &scene) { ASSERT_TRUE(QDir().mkdir(scene.folders.names.lockPath())); },
            Outcome::runs},
        {"a folder with a file in it",
            [](Scene &scene) {
                ASSERT_TRUE(QDir().mkdir(scene.folders.names.lockPath()));
                scene.untouchable = scene.folders.names.lockPath() + QStringLiteral("/notes.txt");
                ASSERT_TRUE(write(scene.untouchable, "precious"));
            },
            Outcome::runsUnguarded},
        {"a live copy that answers",
            [](Scene &scene) {
                scene.holder = std::make_unique<Start>(scene.folders.home, scene.folders.runtime);
                ASSERT_TRUE(scene.holder->says("first"));
            },
            Outcome::handsOver},
        {"a live copy that does not answer",
            [](Scene &scene) {
                scene.holder = std::make_unique<Start>(scene.folders.home, scene.folders.runtime);
                ASSERT_TRUE(scene.holder->says("first"));
                scene.holder->stop();
            },
            Outcome::refused},
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Folders folders;
        ASSERT_TRUE(QDir().mkpath(folders.home + QStringLiteral("/.vellport")));
        ASSERT_TRUE(QDir().mkdir(folders.runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString lock = folders.names.lockPath();
        Scene scene {folders, nullptr, {}};
        row.setUp(scene);
        if (::testing::Test::HasFatalFailure())
            return;
        const QByteArray untouched = scene.untouchable.isEmpty() ? QByteArray() : contentOf(scene.untouchable);

        // Only the row whose copy hangs waits for an answer to the end; it needn't wait long.
        Start start(folders.home, folders.runtime, row.outcome == Outcome::refused ? 300 : 0);
        switch (row.outcome) {
        case Outcome::runs: {
            ASSERT_TRUE(start.says("first")) << start.errors().toStdString();
            EXPECT_FALSE(start.errors().contains("Vellport")) << start.errors().toStdString();
            EXPECT_TRUE(isPlainFile(lock));
            // It holds the lock now: the next start comes to it.
            Start later(folders.home, folders.runtime);
            EXPECT_TRUE(later.endsWith(0));
            EXPECT_TRUE(start.says("raised shown"));
            break;
        }
        case Outcome::runsUnguarded:
            ASSERT_TRUE(start.says("first"));
            EXPECT_TRUE(start.errors().contains("cannot make sure it runs only once")) << start.errors().toStdString();
            EXPECT_TRUE(start.errors().contains(lock.toUtf8())) << start.errors().toStdString();
            break;
        case Outcome::handsOver:
            EXPECT_TRUE(start.endsWith(0));
            EXPECT_TRUE(start.output().contains("already running"));
            EXPECT_TRUE(scene.holder->says("raised shown"));
            break;
        case Outcome::refused:
            EXPECT_TRUE(start.endsWith(1));
            EXPECT_TRUE(start.errors().contains("already running")) << start.errors().toStdString();
            EXPECT_TRUE(start.errors().contains(lock.toUtf8())) << start.errors().toStdString();
            break;
        }
        if (scene.holder) {
            EXPECT_TRUE(scene.holder->runs());
        }
        if (!scene.untouchable.isEmpty()) {
            EXPECT_TRUE(isPlainFile(scene.untouchable));
            EXPECT_EQ(contentOf(scene.untouchable), untouched);
        }
    }
}

// The guard holds the lock in the profile folder only when that is a private folder of the user's own, so another
// user can't hold it or answer in the program's place; elsewhere the program runs unguarded and says why. The
// socket lives in the runtime folder: where that isn't private, the copy runs guarded, and a later start is told at
// once that it can't be reached.
TEST(SingleInstance, OnlyPrivateFoldersOfTheUsersOwnHoldTheLockAndTheSocket)
{
    QTemporaryDir temporary;
    const QDir base(temporary.path());
    const QFile::Permissions owners = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const auto folderWithMode = [&](const QString &name, QFile::Permissions permissions) {
        base.mkpath(name);
        QFile::setPermissions(base.filePath(name), permissions);
        return base.filePath(name);
    };
    // A home folder whose profile folder is made by `make`, given its path.
    const auto homeWith = [&](const QString &name, const std::function<void(const QString &)> &make) {
        base.mkpath(name);
        make(base.filePath(name) + QStringLiteral("/.vellport"));
        return base.filePath(name);
    };
    const QString runtime = folderWithMode(QStringLiteral("runtime"), owners);
    const QString elsewhere = folderWithMode(QStringLiteral("elsewhere"), owners);
    QFile file(base.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile::link(runtime, base.filePath(QStringLiteral("link")));

    struct Case
    {
        const char *what;
        QString home;
        QString runtime;
        SingleInstance::Start start;
        QString problem;
    };
    QList<Case> cases {
        {"its own profile folder",
            homeWith(QStringLiteral("own"), [&](const QString &folder) { QDir().mkdir(folder, owners); }), runtime,
            SingleInstance::Start::first, {}},
        {"no profile folder yet", homeWith(QStringLiteral("fresh"), [](const QString &) {}), runtime,
            SingleInstance::Start::first, {}},
        // As the profile store does: an older version left it readable by others.
        {"a profile folder others can enter",
            homeWith(QStringLiteral("older"),
                [&](const QString &folder) { QDir().mkdir(folder, owners | QFile::ReadOther | QFile::ExeOther); }),
            runtime, SingleInstance::Start::first, {}},
        // As the profile store does: the profiles are read through it.
        {"a link to a private folder",
            homeWith(QStringLiteral("linked"), [&](const QString &folder) { QFile::link(elsewhere, folder); }), runtime,
            SingleInstance::Start::first, {}},
        {"a file in the profile folder's place",
            homeWith(QStringLiteral("filed"), [&](const QString &folder) { QFile::copy(file.fileName(), folder); }),
            runtime, SingleInstance::Start::unguarded, QStringLiteral("is no folder")},
        {"no home folder", QString(), runtime, SingleInstance::Start::unguarded, QStringLiteral("no home folder")},
        {"a runtime folder others can enter", homeWith(QStringLiteral("h1"), [](const QString &) {}),
            folderWithMode(QStringLiteral("shared"), owners | QFile::ReadOther | QFile::ExeOther),
            SingleInstance::Start::first, QStringLiteral("other users can enter")},
        {"a runtime folder the group can write", homeWith(QStringLiteral("h2"), [](const QString &) {}),
            folderWithMode(QStringLiteral("group"), owners | QFile::WriteGroup | QFile::ExeGroup),
            SingleInstance::Start::first, QStringLiteral("other users can enter")},
        {"a link as the runtime folder", homeWith(QStringLiteral("h3"), [](const QString &) {}),
            base.filePath(QStringLiteral("link")), SingleInstance::Start::first, QStringLiteral("is no folder")},
        {"a file as the runtime folder", homeWith(QStringLiteral("h4"), [](const QString &) {}), file.fileName(),
            SingleInstance::Start::first, QStringLiteral("is no folder")},
        {"no runtime folder", homeWith(QStringLiteral("h5"), [](const QString &) {}), QString(),
            SingleInstance::Start::first, QStringLiteral("no runtime folder")},
    };
    // Another user's folder can be made only by the superuser.
    if (::geteuid() == 0) {
        const QString others
            = homeWith(QStringLiteral("others"), [&](const QString &folder) { QDir().mkdir(folder, owners); });
        if (::chown(QFile::encodeName(others + QStringLiteral("/.vellport")).constData(), 65534, 65534) == 0)
            cases.append({"another user's profile folder", others, runtime, SingleInstance::Start::unguarded,
                QStringLiteral("belongs to another user")});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SingleInstance instance(c.home, c.runtime);
        EXPECT_EQ(instance.start(), c.start);
        EXPECT_TRUE(c.problem.isEmpty() ? instance.problem().isEmpty() : instance.problem().contains(c.problem))
            << instance.problem().toStdString();
        if (c.start == SingleInstance::Start::unguarded) {
            EXPECT_FALSE(QFileInfo::exists(instance.lockPath()));
            continue;
        }
        EXPECT_TRUE(ownerOnly(c.home + QStringLiteral("/.vellport")));
        EXPECT_TRUE(ownerOnly(instance.lockPath()));
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(ownerOnly(c.runtime));
            continue;
        }
        // A later start meets the lock, and hears at once that the running copy can't be reached.
        SingleInstance later(c.home, c.runtime);
        EXPECT_EQ(later.start(), SingleInstance::Start::unanswered);
        EXPECT_TRUE(later.problem().contains(QStringLiteral("listens for no later start")))
            << later.problem().toStdString();
        EXPECT_TRUE(later.problem().contains(instance.lockPath())) << later.problem().toStdString();
    }
}

// The application itself, started twice over the same home folder: the second start ends, and the first runs on,
// also when the second start sees another runtime folder (started through su, cron or a launcher that sets none).
TEST(SingleInstance, TheProgramStartedTwiceRunsOnce)
{
    const struct
    {
        const char *what;
        bool secondHasRuntimeFolder;
    } rows[] = {
        {"the same runtime folder", true},
        {"no runtime folder set for the second start", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir home;
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkdir(runtime));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QDir().mkdir(home.filePath(QStringLiteral("tmp"))));
        QHash<QString, QString> variables {{QStringLiteral("XDG_RUNTIME_DIR"), runtime},
            {QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp"))}};
        for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            variables.insert(QString::fromLatin1(variable), home.path());
        const SingleInstance names(home.path(), runtime);

        Start running(QStringLiteral("Vellport/Vellport"), {}, variables);
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(names.socketPath()) || !running.runs(); }));
        ASSERT_TRUE(running.runs());
        if (!row.secondHasRuntimeFolder)
            variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        Start again(QStringLiteral("Vellport/Vellport"), {}, variables);
        EXPECT_TRUE(again.endsWith(0));
        EXPECT_TRUE(again.output().contains("already running"));
        EXPECT_TRUE(running.runs());
    }
}
