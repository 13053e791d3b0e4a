// One running copy per user, tried with real processes: each start is the test program single_instance_probe,
// which starts as the application does, with the same guard over a temporary folder.

#include "SingleInstance.h"
#include "TestPaths.h"
#include "WaitUntil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// One start of the program, and what it has said so far.
class Start
{
public:
    // The test program over `folder`.
    explicit Start(const QString &folder)
        : Start(QStringLiteral("Vellport/shell/single_instance_probe"), {folder}, {})
    {
    }
    // A program of the build with these arguments and variables.
    Start(const QString &program, const QStringList &arguments, const QHash<QString, QString> &variables)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto variable = variables.begin(); variable != variables.end(); ++variable)
            environment.insert(variable.key(), variable.value());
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
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != code)
            return ::testing::AssertionFailure()
                << "it ended with " << m_process.exitCode() << ": " << m_process.readAllStandardError().toStdString();
        return ::testing::AssertionSuccess();
    }
    bool runs() const { return m_process.state() == QProcess::Running; }
    // Ended the way a crash or a forced quit ends it, leaving its files behind.
    void kill()
    {
        m_process.kill();
        waitUntil([&] { return m_process.state() == QProcess::NotRunning; });
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The file or folder exists and nobody but its owner may read, write or enter it.
bool ownerOnly(const QString &path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    return QFileInfo::exists(path) && (QFileInfo(path).permissions() & others) == 0;
}

} // namespace

TEST(SingleInstance, ALaterStartBringsTheRunningWindowForwardAndEnds)
{
    QTemporaryDir temporary;
    // The folder is made, and only its user can enter it.
    const QString folder = temporary.filePath(QStringLiteral("runtime"));
    SingleInstance names(folder);

    Start first(folder);
    ASSERT_TRUE(first.says("first")) << first.output().toStdString();
    EXPECT_TRUE(ownerOnly(folder));
    EXPECT_TRUE(QFileInfo::exists(names.lockPath()));
    EXPECT_TRUE(QFileInfo(names.socketPath()).fileName().contains(QString::number(::geteuid())));
    EXPECT_TRUE(ownerOnly(names.socketPath()));

    // A second start asks the first to show its hidden window, and ends.
    Start second(folder);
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
    Start third(folder);
    EXPECT_TRUE(third.endsWith(0));
    EXPECT_TRUE(first.says("raised shown", 2));
    EXPECT_TRUE(first.runs());
}

TEST(SingleInstance, ACopyThatDiedLeavesNothingThatBlocksTheNextStart)
{
    QTemporaryDir temporary;
    const QString folder = temporary.filePath(QStringLiteral("runtime"));
    SingleInstance names(folder);
    {
        Start crashed(folder);
        ASSERT_TRUE(crashed.says("first"));
        crashed.kill();
    }
    // Its lock and its socket are still there.
    ASSERT_TRUE(QFileInfo::exists(names.lockPath()));
    ASSERT_TRUE(QFileInfo::exists(names.socketPath()));

    Start next(folder);
    ASSERT_TRUE(next.says("first")) << next.output().toStdString();
    Start later(folder);
    EXPECT_TRUE(later.endsWith(0));
    EXPECT_TRUE(next.says("raised shown"));
}

// The lock and the socket live only in a folder of the user's own that nobody else can enter, so another user
// can neither answer in the program's place nor take its names first; elsewhere the program runs unguarded and
// says why.
TEST(SingleInstance, OnlyAPrivateFolderOfTheUsersOwnGuardsTheStart)
{
    QTemporaryDir temporary;
    const QDir base(temporary.path());
    const auto folderWithMode = [&](const QString &name, QFile::Permissions permissions) {
        base.mkpath(name);
        QFile::setPermissions(base.filePath(name), permissions);
        return base.filePath(name);
    };
    const QFile::Permissions owners = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString own = folderWithMode(QStringLiteral("own"), owners);
    QFile::link(own, base.filePath(QStringLiteral("link")));
    QFile file(base.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case
    {
        QString folder;
        SingleInstance::Start start;
        QString problem;
    };
    QList<Case> cases {
        {own, SingleInstance::Start::first, {}},
        {base.filePath(QStringLiteral("missing")), SingleInstance::Start::first, {}},
        {folderWithMode(QStringLiteral("shared"), owners | QFile::ReadOther | QFile::ExeOther),
            SingleInstance::Start::unguarded, QStringLiteral("other users can enter")},
        {folderWithMode(QStringLiteral("group"), owners | QFile::WriteGroup | QFile::ExeGroup),
            SingleInstance::Start::unguarded, QStringLiteral("other users can enter")},
        {base.filePath(QStringLiteral("link")), SingleInstance::Start::unguarded, QStringLiteral("is no folder")},
        {base.filePath(QStringLiteral("file")), SingleInstance::Start::unguarded, QStringLiteral("is no folder")},
        {QString(), SingleInstance::Start::unguarded, QStringLiteral("no runtime folder")},
    };
    // Another user's folder can be made only by the superuser.
    const QString others = folderWithMode(QStringLiteral("others"), owners);
    if (::geteuid() == 0 && ::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0)
        cases.append({others, SingleInstance::Start::unguarded, QStringLiteral("belongs to another user")});

    for (const Case &c : cases) {
        SingleInstance instance(c.folder);
        EXPECT_EQ(instance.start(), c.start) << c.folder.toStdString();
        EXPECT_TRUE(c.problem.isEmpty() ? instance.problem().isEmpty() : instance.problem().contains(c.problem))
            << c.folder.toStdString() << ": " << instance.problem().toStdString();
        if (c.start == SingleInstance::Start::unguarded)
            EXPECT_FALSE(QFileInfo::exists(instance.lockPath())) << c.folder.toStdString();
        else
            EXPECT_TRUE(ownerOnly(c.folder)) << c.folder.toStdString();
    }
}

// The application itself, started twice from a fresh home folder: the second start ends, and the first runs on.
TEST(SingleInstance, TheProgramStartedTwiceRunsOnce)
{
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkdir(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QHash<QString, QString> variables {{QStringLiteral("XDG_RUNTIME_DIR"), runtime}};
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        variables.insert(QString::fromLatin1(variable), home.path());
    const SingleInstance names(runtime);

    Start running(QStringLiteral("Vellport/Vellport"), {}, variables);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(names.socketPath()) || !running.runs(); }));
    ASSERT_TRUE(running.runs());
    Start again(QStringLiteral("Vellport/Vellport"), {}, variables);
    EXPECT_TRUE(again.endsWith(0));
    EXPECT_TRUE(again.output().contains("already running"));
    EXPECT_TRUE(running.runs());
}
