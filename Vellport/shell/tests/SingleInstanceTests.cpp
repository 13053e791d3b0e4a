// One running copy per profile folder, tried with real processes: each start is the test program
// single_instance_probe, which starts as the application does, with the same guard over a temporary home folder
// and runtime folder.

#include "ProgramStarts.h"
#include "SingleInstance.h"

#include <QDateTime>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Whether this process may give a child a mount namespace of its own (the superuser, where the system allows it).
bool canMountPrivately()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
    ASSERT_TRUE(stranger.waitForConnected(kHangGuardMs));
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
// killed at any moment leaves, a file nobody may open, or anything else) is taken over, and a link there never leads
// a write to its target. A copy of the program that holds the lock is asked to come forward: one still starting is
// waited for, one whose details a full disk kept out of the lock is found where it listens, and one that doesn't
// answer is named with its lock. Another program that holds the lock or the folder is named for what it holds.
TEST(SingleInstance, OnlyALockThatIsHeldKeepsALaterStartOut)
{
    enum class Outcome {
        runs,
        runsUnguarded,
        handsOver,
        waitsThenHandsOver,
        refused,
        refusedStillStarting,
        refusedForAnotherProgram,
    };
    // What a row set up: the copy that holds the lock, a file that must stay as it was, the start's own options,
    // and what its refusal names and must not name.
    struct Scene
    {
        Folders &folders;
        std::unique_ptr<Start> holder;
        QString untouchable;
        QStringList options;
        QString named;
        QString unnamed;
    };
    // Every start here is made as an ordinary user's is.
    const Conditions ordinary {.ordinaryUser = true};
    const auto copyThatHolds = [](Scene &scene, const QStringList &options, Conditions conditions) {
        scene.holder = std::make_unique<Start>(scene.folders.home, scene.folders.runtime, options, conditions);
        ASSERT_TRUE(scene.holder->says(options.contains(QStringLiteral("--paused")) ? "starting" : "first"))
            << scene.holder->errors().toStdString();
    };
    const auto programThatHolds = [](Scene &scene, const QString &path) {
        scene.holder = std::make_unique<Start>(
            QStringLiteral("/usr/bin/flock"), QStringList {path, QStringLiteral("cat")}, QHash<QString, QString> {});
        ASSERT_TRUE(waitUntil([&] { return isLocked(path); }));
        scene.options = QStringList {QStringLiteral("--answer-wait=300")};
    };
    const struct
    {
        const char *what;
        std::function<void(Scene &)> setUp;
        Outcome outcome;
        // What follows the start, once it has ended as it should.
        std::function<void(Scene &)> then;
    } rows[] = {
        {"an empty lock, as a copy killed while it started leaves",
            [](Scene &scene) { ASSERT_TRUE(write(scene.folders.names.lockPath(), {})); }, Outcome::runs, {}},
        {"garbage",
            [](Scene &scene) {
                ASSERT_TRUE(write(scene.folders.names.lockPath(), QByteArray("\x7f\x00zz\n\n\n\xff", 8)));
            },
            Outcome::runs, {}},
        {"the process id of an unrelated live process",
            [](Scene &scene) {
                ASSERT_TRUE(write(scene.folders.names.lockPath(),
                    QByteArray::number(qint64(::getpid())) + "\nVellport\n" + QSysInfo::machineHostName().toUtf8()
                        + '\n'));
            },
            Outcome::runs, {}},
        {"a killed copy's lock and socket",
            [](Scene &scene) {
                Start killed(scene.folders.home, scene.folders.runtime);
                ASSERT_TRUE(killed.says("first"));
                killed.kill();
                ASSERT_TRUE(QFileInfo::exists(scene.folders.names.socketPath()));
                ASSERT_FALSE(contentOf(scene.folders.names.lockPath()).isEmpty());
            },
            Outcome::runs, {}},
        {"a copy killed while it was starting",
            [](Scene &scene) {
                Start killed(scene.folders.home, scene.folders.runtime, {QStringLiteral("--paused")});
                ASSERT_TRUE(killed.says("starting"));
                const pid_t process = killed.pid();
                killed.kill();
                ASSERT_EQ(contentOf(scene.folders.names.lockPath()), QByteArray::number(process) + '\n');
            },
            Outcome::runs, {}},
        {"a lock file nobody may open, its mode taken away",
            [](Scene &scene) {
                ASSERT_TRUE(write(scene.folders.names.lockPath(), {}));
                ASSERT_TRUE(QFile::setPermissions(scene.folders.names.lockPath(), {}));
            },
            Outcome::runs,
            [](Scene &scene) {
                EXPECT_EQ(
                    QFileInfo(scene.folders.names.lockPath()).permissions() & (QFile::ReadOwner | QFile::WriteOwner),
                    QFile::ReadOwner | QFile::WriteOwner);
            }},
        {"a dangling link",
            [](Scene &scene) {
                ASSERT_TRUE(QFile::link(
                    scene.folders.temporary.filePath(QStringLiteral("nowhere")), scene.folders.names.lockPath()));
            },
            Outcome::runs, {}},
        {"a link to a file that must never be written",
            [](Scene &scene) {
                scene.untouchable = scene.folders.temporary.filePath(QStringLiteral("precious.txt"));
                ASSERT_TRUE(write(scene.untouchable, "precious"));
                ASSERT_TRUE(QFile::link(scene.untouchable, scene.folders.names.lockPath()));
            },
            Outcome::runs, {}},
        {"an empty folder", [](Scene &scene) { ASSERT_TRUE(QDir().mkdir(scene.folders.names.lockPath())); },
            Outcome::runs, {}},
        {"a folder with a file in it",
            [](Scene &scene) {
                ASSERT_TRUE(QDir().mkdir(scene.folders.names.lockPath()));
                scene.untouchable = scene.folders.names.lockPath() + QStringLiteral("/notes.txt");
                ASSERT_TRUE(write(scene.untouchable, "precious"));
            },
            Outcome::runsUnguarded, {}},
        {"a live copy that answers", [&](Scene &scene) { copyThatHolds(scene, {}, ordinary); }, Outcome::handsOver, {}},
        {"a live copy that does not answer",
            [&](Scene &scene) {
                copyThatHolds(scene, {}, ordinary);
                scene.holder->stop();
                scene.options = QStringList {QStringLiteral("--answer-wait=300")};
                scene.named = scene.folders.names.lockPath();
            },
            Outcome::refused, {}},
        // The disk was full when the copy took the lock: it could name neither itself nor its socket there.
        {"a live copy whose details the full disk kept out of the lock",
            [&](Scene &scene) {
                copyThatHolds(scene, {}, {.ordinaryUser = true, .fileSizeLimit = rlim_t(0)});
                ASSERT_EQ(contentOf(scene.folders.names.lockPath()), QByteArray());
            },
            Outcome::handsOver,
            [](Scene &scene) {
                const QString lock = scene.folders.names.lockPath();
                EXPECT_EQ(contentOf(lock), QByteArray());
                // Room is made: the copy names itself and its socket at the next request, so that starts that see
                // another runtime folder find it too.
                struct rlimit room = {};
                ASSERT_EQ(::prlimit(scene.holder->pid(), RLIMIT_FSIZE, nullptr, &room), 0);
                room.rlim_cur = room.rlim_max;
                ASSERT_EQ(::prlimit(scene.holder->pid(), RLIMIT_FSIZE, &room, nullptr), 0);
                Start again(scene.folders.home, scene.folders.runtime);
                EXPECT_TRUE(again.endsWith(0));
                EXPECT_EQ(contentOf(lock),
                    QByteArray::number(scene.holder->pid()) + '\n' + QFile::encodeName(scene.folders.names.socketPath())
                        + '\n');
                Start elsewhere(scene.folders.home, scene.folders.temporary.filePath(QStringLiteral("elsewhere")));
                EXPECT_TRUE(elsewhere.endsWith(0));
                EXPECT_TRUE(scene.holder->says("raised shown", 3));
            }},
        {"a copy that is still starting",
            [&](Scene &scene) { copyThatHolds(scene, {QStringLiteral("--paused")}, ordinary); },
            Outcome::waitsThenHandsOver, {}},
        {"a copy that is still starting when the start stops waiting",
            [&](Scene &scene) {
                copyThatHolds(scene, {QStringLiteral("--paused")}, ordinary);
                scene.options = QStringList {QStringLiteral("--starting-wait=300")};
                scene.named = scene.folders.names.lockPath();
            },
            Outcome::refusedStillStarting, {}},
        {"another program that holds the lock",
            [&](Scene &scene) {
                ASSERT_TRUE(write(scene.folders.names.lockPath(), {}));
                programThatHolds(scene, scene.folders.names.lockPath());
                scene.named = scene.folders.names.lockPath();
            },
            Outcome::refusedForAnotherProgram, {}},
        {"another program that holds the profile folder",
            [&](Scene &scene) {
                programThatHolds(scene, scene.folders.names.profileFolder());
                scene.named = QStringLiteral("profile folder ") + scene.folders.names.profileFolder();
                scene.unnamed = QStringLiteral("instance.lock");
            },
            Outcome::refusedForAnotherProgram, {}},
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Folders folders;
        ASSERT_TRUE(QDir().mkpath(folders.home + QStringLiteral("/.vellport")));
        ASSERT_TRUE(QDir().mkdir(folders.runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString lock = folders.names.lockPath();
        Scene scene {folders, nullptr, {}, {}, {}, {}};
        row.setUp(scene);
        if (::testing::Test::HasFatalFailure())
            return;
        const QByteArray untouched = scene.untouchable.isEmpty() ? QByteArray() : contentOf(scene.untouchable);

        Start start(folders.home, folders.runtime, scene.options, ordinary);
        switch (row.outcome) {
        case Outcome::runs: {
            ASSERT_TRUE(start.says("first")) << start.errors().toStdString();
            EXPECT_FALSE(start.errors().contains("Vellport")) << start.errors().toStdString();
            EXPECT_TRUE(isPlainFile(lock));
            // It holds the lock now: the next start comes to it.
            Start later(folders.home, folders.runtime, {}, ordinary);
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
        case Outcome::waitsThenHandsOver:
            // It says why it waits, and hands over once the running copy has loaded.
            ASSERT_TRUE(start.saysLineBeginning("Vellport is still starting")) << start.errors().toStdString();
            EXPECT_TRUE(start.runs());
            scene.holder->tell("loaded");
            EXPECT_TRUE(start.endsWith(0));
            EXPECT_TRUE(start.output().contains("already running"));
            EXPECT_TRUE(scene.holder->says("raised shown"));
            break;
        case Outcome::refused:
        case Outcome::refusedStillStarting:
        case Outcome::refusedForAnotherProgram: {
            EXPECT_TRUE(start.endsWith(1));
            const QByteArray said = start.errors();
            const char *says = row.outcome == Outcome::refused ? "already running, but it gave no answer"
                : row.outcome == Outcome::refusedStillStarting ? "still starting"
                                                               : "another program, flock (process ";
            EXPECT_TRUE(said.contains(says)) << said.toStdString();
            EXPECT_TRUE(said.contains(scene.named.toUtf8())) << said.toStdString();
            if (!scene.unnamed.isEmpty()) {
                EXPECT_FALSE(said.contains(scene.unnamed.toUtf8())) << said.toStdString();
            }
            if (row.outcome == Outcome::refusedForAnotherProgram) {
                EXPECT_FALSE(said.contains("already running")) << said.toStdString();
            }
            break;
        }
        }
        if (row.then)
            row.then(scene);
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
// socket lives in the runtime folder when that is a private folder of the user's own; elsewhere it lives beside the
// lock, puts nothing in the runtime folder, and a later start finds it through the lock.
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
        // Why it runs unguarded.
        QString problem;
        bool socketBesideLock = false;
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
            SingleInstance::Start::first, {}, true},
        {"a runtime folder the group can write", homeWith(QStringLiteral("h2"), [](const QString &) {}),
            folderWithMode(QStringLiteral("group"), owners | QFile::WriteGroup | QFile::ExeGroup),
            SingleInstance::Start::first, {}, true},
        {"a link as the runtime folder", homeWith(QStringLiteral("h3"), [](const QString &) {}),
            base.filePath(QStringLiteral("link")), SingleInstance::Start::first, {}, true},
        {"a file as the runtime folder", homeWith(QStringLiteral("h4"), [](const QString &) {}), file.fileName(),
            SingleInstance::Start::first, {}, true},
        {"no runtime folder", homeWith(QStringLiteral("h5"), [](const QString &) {}), QString(),
            SingleInstance::Start::first, {}, true},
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
        const QStringList runtimeBefore = QDir(c.runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_TRUE(instance.listen()) << instance.problem().toStdString();
        EXPECT_TRUE(ownerOnly(c.home + QStringLiteral("/.vellport")));
        EXPECT_TRUE(ownerOnly(instance.lockPath()));
        EXPECT_TRUE(ownerOnly(instance.socketPath()));
        if (!c.socketBesideLock) {
            EXPECT_EQ(QFileInfo(instance.socketPath()).path(), c.runtime);
            EXPECT_TRUE(ownerOnly(c.runtime));
            continue;
        }
        EXPECT_EQ(QFileInfo(instance.socketPath()).path(), c.home + QStringLiteral("/.vellport"));
        EXPECT_EQ(QDir(c.runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), runtimeBefore);
        // A later start that sees the same runtime folder finds this copy through the lock, and hands over.
        Start later(c.home, c.runtime);
        EXPECT_TRUE(later.endsWith(0));
        EXPECT_TRUE(later.output().contains("already running"));
    }
}

// The application itself, started twice over the same home folder: the second start ends, and the first runs on,
// also when the second start sees another runtime folder (started through su, cron or a launcher that sets none).
// The second start hands over before it makes an application object: it asks the desktop nothing, and needs no
// platform to draw on.
TEST(SingleInstance, TheProgramStartedTwiceRunsOnce)
{
    const struct
    {
        const char *what;
        bool secondHasRuntimeFolder;
        QString secondPlatform;
    } rows[] = {
        {"the same runtime folder", true, QStringLiteral("offscreen")},
        {"no runtime folder set for the second start", false, QStringLiteral("offscreen")},
        {"a second start that could make no application object", true, QStringLiteral("no-such-platform")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir home;
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkdir(runtime));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QHash<QString, QString> variables = programVariables(home.path(), runtime);
        const SingleInstance names(home.path(), runtime);

        Start running(QStringLiteral("Vellport/Vellport"), {}, variables);
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(names.socketPath()) || !running.runs(); }));
        ASSERT_TRUE(running.runs());
        if (!row.secondHasRuntimeFolder)
            variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), row.secondPlatform);
        Start again(QStringLiteral("Vellport/Vellport"), {}, variables);
        EXPECT_TRUE(again.endsWith(0));
        EXPECT_TRUE(again.output().contains("already running"));
        EXPECT_TRUE(running.runs());
    }
}

// Where no runtime folder is set, Qt takes "runtime-<user>" in the temporary folder, which any user can make first.
// Whatever another user left under that name, the program listens in a private folder of the user's own, puts
// nothing in theirs, and a second start hands over to it: beside the lock, or, where a socket's path there would be
// too long, in a folder made for it.
TEST(SingleInstance, ARuntimeFolderAnotherUserMadeFirstStillLetsASecondStartHandOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make another user's folder";
    constexpr uid_t otherUser = 65534;
    const struct passwd *user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const QString sharedName = QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name);
    // What another user made at `shared` (the name in the temporary folder), given a place `elsewhere` to use; it
    // returns the folder there that must stay as they left it, empty (none for a link to nowhere).
    using Make = std::function<QString(const QString &shared, const QString &elsewhere)>;
    const auto othersFolder = [&](const QString &path, QFile::Permissions permissions) {
        QDir().mkpath(path);
        QFile::setPermissions(path, permissions);
        ::chown(QFile::encodeName(path).constData(), otherUser, otherUser);
        return path;
    };
    const auto othersLink = [&](const QString &target, const QString &link) {
        QFile::link(target, link);
        ::lchown(QFile::encodeName(link).constData(), otherUser, otherUser);
    };
    const QFile::Permissions owners = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions everyone = owners | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const struct
    {
        const char *what;
        Make make;
        bool longHome = false;
    } rows[] = {
        {"their own private folder",
            [&](const QString &shared, const QString &) { return othersFolder(shared, owners); }},
        {"their own folder that anyone may write",
            [&](const QString &shared, const QString &) { return othersFolder(shared, everyone); }},
        {"a link to a folder of theirs",
            [&](const QString &shared, const QString &elsewhere) {
                othersLink(othersFolder(elsewhere, everyone), shared);
                return elsewhere;
            }},
        {"a link to a private folder of the user's",
            [&](const QString &shared, const QString &elsewhere) {
                QDir().mkpath(elsewhere);
                QFile::setPermissions(elsewhere, owners);
                othersLink(elsewhere, shared);
                return elsewhere;
            }},
        {"a link to nowhere",
            [&](const QString &shared, const QString &elsewhere) {
                othersLink(elsewhere, shared);
                return QString();
            }},
        {"their own private folder, and a home folder too deep for a socket beside the lock",
            [&](const QString &shared, const QString &) { return othersFolder(shared, owners); }, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir temporary;
        const QString home = row.longHome ? temporary.filePath(QStringLiteral("home/") + QString(80, QLatin1Char('h')))
                                          : temporary.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        QHash<QString, QString> variables = programVariables(home, QString());
        // Not in the home folder: a folder made for the socket there would be as deep.
        const QString shared = temporary.filePath(QStringLiteral("tmp/") + sharedName);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(shared).path()));
        variables.insert(QStringLiteral("TMPDIR"), QFileInfo(shared).path());
        const QString theirs = row.make(shared, temporary.filePath(QStringLiteral("elsewhere")));
        struct stat made = {};
        ASSERT_EQ(::lstat(QFile::encodeName(shared).constData(), &made), 0);
        ASSERT_EQ(made.st_uid, otherUser);
        const QString lock = SingleInstance(home, QString()).lockPath();

        Start running(QStringLiteral("Vellport/Vellport"), {}, variables);
        ASSERT_TRUE(waitUntil([&] { return contentOf(lock).count('\n') == 2 || !running.runs(); }));
        const QString socket = socketNamedIn(lock);
        EXPECT_FALSE(socket.isEmpty()) << running.errors().toStdString();
        if (socket.isEmpty())
            continue;
        // A folder only the user can enter holds it.
        struct stat folder = {};
        ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(socket).path()).constData(), &folder), 0);
        EXPECT_TRUE(S_ISDIR(folder.st_mode));
        EXPECT_EQ(folder.st_uid, ::geteuid());
        EXPECT_EQ(folder.st_mode & (S_IRWXG | S_IRWXO), 0u);
        EXPECT_EQ(QFileInfo(socket).path() == QFileInfo(lock).path(), !row.longHome) << socket.toStdString();

        Start again(QStringLiteral("Vellport/Vellport"), {}, variables);
        EXPECT_TRUE(again.endsWith(0));
        EXPECT_TRUE(again.output().contains("already running"));
        EXPECT_TRUE(running.runs());
        if (!theirs.isEmpty()) {
            EXPECT_EQ(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        }
    }
}

// A profile folder mounted read-only (as a sandbox may show the home folder): the lock can't be written, but it still
// locks. A later start that sees it so hands over to the running copy, whether that copy named itself in the lock or,
// seeing the folder read-only too, could not (over what a killed copy left there): where it listens in its runtime
// folder, or, when another user made that folder first, in a private folder it made in the temporary folder.
TEST(SingleInstance, ALockThatCannotBeWrittenStillHandsOverToTheRunningCopy)
{
    if (!canMountPrivately())
        GTEST_SKIP() << "no mount namespace of its own can be given to a start here";
    const struct
    {
        const char *what;
        bool runningSeesItReadOnly;
        bool runtimeFolderOfAnotherUser;
    } rows[] = {
        {"a running copy that named itself in the lock", false, false},
        {"a running copy that sees the profile folder read-only too", true, false},
        {"a running copy that sees it read-only too, whose runtime folder another user made", true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Folders folders;
        ASSERT_TRUE(QDir().mkpath(folders.names.profileFolder()));
        ASSERT_TRUE(QDir().mkdir(folders.runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString temporary = folders.temporary.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkdir(temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const auto start = [&](const Conditions &conditions) {
            return std::make_unique<Start>(QStringLiteral("Vellport/shell/single_instance_probe"),
                QStringList {folders.home, folders.runtime},
                QHash<QString, QString> {{QStringLiteral("TMPDIR"), temporary}}, conditions);
        };
        {
            const auto killed = start({});
            ASSERT_TRUE(killed->says("first"));
            killed->kill();
        }
        if (row.runtimeFolderOfAnotherUser) {
            ASSERT_EQ(::chown(QFile::encodeName(folders.runtime).constData(), 65534, 65534), 0);
        }
        const Conditions readOnly {.ordinaryUser = true, .readOnlyFolder = folders.names.profileFolder()};

        const auto running = start(row.runningSeesItReadOnly ? readOnly : Conditions {.ordinaryUser = true});
        ASSERT_TRUE(running->says("first")) << running->errors().toStdString();
        // The guard says nothing of its own (Qt may say where it found the runtime folder).
        const QByteArray said = '\n' + running->errors();
        EXPECT_FALSE(said.contains("\nVellport ")) << said.toStdString();
        const auto later = start(readOnly);
        EXPECT_TRUE(later->endsWith(0)) << later->errors().toStdString();
        EXPECT_TRUE(later->output().contains("already running"));
        EXPECT_TRUE(running->says("raised shown"));
    }
}

// A copy that sees the profile folder read-only can't mark its lock as starting. A later start that finds it silent
// while it still loads waits for it as for a copy that says so, and hands over once it answers; one that is still
// silent when the starting wait is over is named with its lock.
TEST(SingleInstance, ACopyThatCannotMarkItsLockIsWaitedForWhileItStarts)
{
    if (!canMountPrivately())
        GTEST_SKIP() << "no mount namespace of its own can be given to a start here";
    const struct
    {
        const char *what;
        bool loads;
    } rows[] = {
        {"a copy that loads meanwhile", true},
        {"a copy still loading when the start stops waiting", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Folders folders;
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        ASSERT_TRUE(QDir().mkpath(folders.home));
        ASSERT_TRUE(QDir().mkdir(folders.names.profileFolder(), ownerOnly));
        ASSERT_TRUE(QDir().mkdir(folders.runtime, ownerOnly));
        const QString temporary = folders.temporary.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkdir(temporary, ownerOnly));
        // As a copy of the program left it: the folder read-only, the lock can't be made there.
        ASSERT_TRUE(write(folders.names.lockPath(), {}));
        const Conditions readOnly {.ordinaryUser = true, .readOnlyFolder = folders.names.profileFolder()};
        const auto start = [&](const QStringList &options) {
            return std::make_unique<Start>(QStringLiteral("Vellport/shell/single_instance_probe"),
                QStringList {folders.home, folders.runtime} + options,
                QHash<QString, QString> {{QStringLiteral("TMPDIR"), temporary}}, readOnly);
        };
        const auto loading = start({QStringLiteral("--paused")});
        ASSERT_TRUE(loading->says("starting")) << loading->errors().toStdString();
        // It listens, but answers nothing until it has loaded.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(folders.names.socketPath()) || !loading->runs(); }));
        ASSERT_EQ(contentOf(folders.names.lockPath()), QByteArray());

        QStringList options {QStringLiteral("--answer-wait=300")};
        if (!row.loads)
            options.append(QStringLiteral("--starting-wait=300"));
        const auto later = start(options);
        ASSERT_TRUE(later->saysLineBeginning("Vellport is still starting")) << later->errors().toStdString();
        if (row.loads) {
            loading->tell("loaded");
            EXPECT_TRUE(later->endsWith(0)) << later->errors().toStdString();
            EXPECT_TRUE(later->output().contains("already running"));
            EXPECT_TRUE(loading->says("raised shown"));
        } else {
            EXPECT_TRUE(later->endsWith(1));
            const QByteArray said = later->errors();
            EXPECT_TRUE(said.contains("already running, but it gave no answer")) << said.toStdString();
            EXPECT_TRUE(said.contains(folders.names.lockPath().toUtf8())) << said.toStdString();
        }
        EXPECT_TRUE(loading->runs());
    }
}
