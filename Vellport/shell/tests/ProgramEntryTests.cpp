// The program's entry, tried on the real program as real processes: how it ends on signals, on the display going
// away and on a file-size limit, and how a later start meets a copy that is still drawing its first window. The X11
// tests run the program on an X server of their own.

#include "ProcessExit.h"
#include "ProgramStarts.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "pipeline/PipelineLogArchive.h"
#include "profiles/ProfileFile.h"

#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// The entries of a folder, hidden ones too.
QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A home folder of the test's own for the program, with a private runtime folder in it; `names` says where the
// program keeps its lock and its profiles there.
struct ProgramHome
{
    ProgramHome() { QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }

    QString filePath(const QString &name) const { return folder.filePath(name); }
    QHash<QString, QString> variables() const { return programVariables(path, runtime); }

    QTemporaryDir folder;
    QString path = folder.path();
    QString runtime = folder.filePath(QStringLiteral("runtime"));
    SingleInstance names {path, runtime};
};

// The program over a test home whose first write of the file whose path holds `heldFile` stays in flight until
// the test lets it go (a line on its input).
QHash<QString, QString> programWithAWriteHeld(const ProgramHome &home, const QString &heldFile)
{
    QHash<QString, QString> variables = home.variables();
    variables.insert(
        QStringLiteral("LD_PRELOAD"), TestPaths::build(QStringLiteral("Vellport/shell/held_sync_preload.so")));
    variables.insert(QStringLiteral("HELD_SYNC_PATH"), heldFile);
    return variables;
}

// An X server of the test's own on a free display (Xvfb, no window manager), ended when the test is done with it.
class XServer
{
public:
    XServer()
    {
        // It names the display it took on its output.
        m_process.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        m_process.waitForStarted(kHangGuardMs);
        waitUntil([&] {
            m_number += m_process.readAllStandardOutput();
            return m_number.contains('\n') || m_process.state() == QProcess::NotRunning;
        });
    }
    ~XServer() { end(); }

    bool runs() const { return m_process.state() == QProcess::Running && m_number.endsWith('\n'); }
    QString display() const { return QLatin1Char(':') + QString::fromLatin1(m_number.trimmed()); }
    // Gone at once, with the windows still on it, as a logout may end it.
    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(kHangGuardMs);
    }

private:
    QProcess m_process;
    QByteArray m_number;
};

// `variables` for a program that draws on that X server.
QHash<QString, QString> onDisplay(QHash<QString, QString> variables, const XServer &server)
{
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    variables.insert(QStringLiteral("DISPLAY"), server.display());
    // The server asks for no authority; a session's own may not be there.
    variables.insert(QStringLiteral("XAUTHORITY"), QString());
    variables.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
    return variables;
}

// Adds the program that holds the first frame the program draws (until a byte on its standard input, or on
// `input` when given) to what `variables` preload.
QHash<QString, QString> withTheFirstFrameHeld(QHash<QString, QString> variables, std::optional<int> input = {})
{
    const QString held = TestPaths::build(QStringLiteral("Vellport/shell/held_frame_preload.so"));
    const QString preloaded = variables.value(QStringLiteral("LD_PRELOAD"));
    variables.insert(QStringLiteral("LD_PRELOAD"), preloaded.isEmpty() ? held : preloaded + QLatin1Char(':') + held);
    if (input)
        variables.insert(QStringLiteral("HELD_FRAME_FD"), QString::number(*input));
    return variables;
}

} // namespace

// A user's file-size limit (`ulimit -f`) leaves the signal a write past it sends at its default, which ends a process
// that doesn't ignore it. The program's writes fail instead, as on a full disk: asked for a picture of its window, it
// says it could not save one and ends by itself.
TEST(ProgramEntry, AFileSizeLimitFailsItsWritesInsteadOfEndingIt)
{
    const ProgramHome home;
    QHash<QString, QString> variables = home.variables();
    const QString picture = home.filePath(QStringLiteral("window.png"));
    variables.insert(QStringLiteral("VELLPORT_SCREENSHOT"), picture);

    Start program(QStringLiteral("Vellport/Vellport"), {}, variables,
        {.fileSizeLimit = rlim_t(0), .fileSizeSignalAtDefault = true});
    EXPECT_TRUE(program.endsWith(1));
    EXPECT_TRUE(program.errors().contains("Could not save a screenshot to " + QFile::encodeName(picture)))
        << program.errors().toStdString();
}

// A logout, a shutdown, a closed terminal and Ctrl+C end the program as its Quit does: a write in flight when the
// signal comes (the settings the first start writes, the profile file's first list) lands whole, nothing of it is
// left beside the file, the lock is free and the socket gone, and it ends as a quit ends, with 0.
TEST(ProgramEntry, ATerminationSignalQuitsAsTheMenuDoesWithTheWriteInFlightLanded)
{
    const struct
    {
        int signal;
        QString heldFile;
        QString folder;
        QStringList entries;
        QByteArray landed;
    } rows[] = {
        {SIGTERM, QStringLiteral("Vellport.conf"), QStringLiteral("Vellport"), {QStringLiteral("Vellport.conf")},
            "vellport_onboarding_v1="},
        {SIGHUP, QStringLiteral("profiles.json"), QStringLiteral(".vellport"),
            {QStringLiteral("instance.lock"), QStringLiteral("profiles.json")}, "[]"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(TerminationSignals::name(row.signal));
        const ProgramHome home;
        const SingleInstance &names = home.names;
        Start program(QStringLiteral("Vellport/Vellport"), {}, programWithAWriteHeld(home, row.heldFile));
        ASSERT_TRUE(program.complainsWithLineBeginning("held sync of ")) << program.errors().toStdString();

        program.signal(row.signal);
        const QByteArray told
            = QByteArray("Vellport: ") + TerminationSignals::name(row.signal) + " received, quitting.";
        EXPECT_TRUE(program.complainsWithLineBeginning(told)) << program.errors().toStdString();
        program.tell("go on");
        EXPECT_TRUE(program.endsWith(0));
        const QString file = home.filePath(row.folder + QLatin1Char('/') + row.heldFile);
        EXPECT_TRUE(contentOf(file).contains(row.landed)) << contentOf(file).toStdString();
        EXPECT_EQ(entriesIn(home.filePath(row.folder)), row.entries);
        EXPECT_FALSE(isLocked(names.lockPath()));
        EXPECT_FALSE(QFileInfo::exists(names.socketPath()));
        EXPECT_EQ(entriesIn(home.filePath(QStringLiteral("tmp"))), QStringList()) << "the release log's folder";
    }
}

// A quit during a release, by a signal or by the menu's Quit, ends the program as a quit ends it, and what the run
// keeps in the app's history is settled on the way out, as its end would have: a record whose push never began goes
// (the release noted as not on the website, GitHub's note saying the website was not updated); one whose push was
// under way stays marked, for the next start to ask the website.
TEST(ProgramEntry, AQuitDuringAReleaseSettlesWhatItKeepsInTheHistory)
{
    const struct
    {
        int signal; // 0: the menu's Quit
        QByteArray point;
        bool recordStays;
    } rows[] = {
        {SIGTERM, "beforePush", false},
        {SIGHUP, "push", true},
        {0, "beforePush", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.signal ? TerminationSignals::name(row.signal) : "Quit");
        SCOPED_TRACE(row.point.constData());
        QTemporaryDir home;
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Start program(QStringLiteral("Vellport/shell/release_quit_probe"),
            {home.path(), QString::fromLatin1(row.point)}, programVariables(home.path(), runtime));
        ASSERT_TRUE(program.says("held " + row.point)) << program.errors().toStdString();
        if (row.signal)
            program.signal(row.signal);
        else
            program.tell("quit");
        EXPECT_TRUE(program.endsWith(0));

        const ProjectProfile orbit
            = decodeProfileFile(contentOf(home.filePath(QStringLiteral(".vellport/profiles.json")))).value(0);
        ASSERT_TRUE(orbit.unfinishedGitHubRelease);
        if (row.recordStays) {
            ASSERT_EQ(orbit.releases().size(), 1);
            EXPECT_EQ(orbit.releases().first().recordedBeforePush, true);
            EXPECT_EQ(orbit.releases().first().publicationStatusTitle(), QStringLiteral("Website Not Confirmed"));
            EXPECT_FALSE(orbit.releaseNotOnWebsite);
            EXPECT_FALSE(orbit.unfinishedGitHubRelease->runEnd);
        } else {
            EXPECT_TRUE(orbit.releases().isEmpty());
            EXPECT_EQ(orbit.releaseNotOnWebsite, (ReleaseNotOnWebsite {"1.2.0", "42"}));
            EXPECT_EQ(orbit.unfinishedGitHubRelease->runEnd, UnfinishedGitHubRelease::RunEnd::quit);
        }
    }
}

// A second signal of the same kind ends the program at once, its write still in flight. What that write left is the
// program's own, and the next start removes it; a user's file or folder of a similar name stays. That start, made
// as `nohup` makes it, keeps ignoring SIGHUP, and ends on one Ctrl+C as a quit ends.
TEST(ProgramEntry, ASecondSignalEndsItAtOnceAndTheNextStartRemovesWhatItLeft)
{
    const ProgramHome home;
    const SingleInstance &names = home.names;
    const QString settings = home.filePath(QStringLiteral("Vellport"));
    {
        Start program(
            QStringLiteral("Vellport/Vellport"), {}, programWithAWriteHeld(home, QStringLiteral("Vellport.conf")));
        ASSERT_TRUE(program.complainsWithLineBeginning("held sync of ")) << program.errors().toStdString();
        program.signal(SIGINT);
        ASSERT_TRUE(program.complainsWithLineBeginning("Vellport: SIGINT received, quitting."));
        program.signal(SIGINT);
        EXPECT_TRUE(program.endsBySignal(SIGINT));
    }
    const QStringList left = entriesIn(settings);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left.first().startsWith(QStringLiteral(".Vellport.conf.vellport-")));
    EXPECT_FALSE(QFileInfo::exists(QDir(settings).filePath(QStringLiteral("Vellport.conf"))));
    // The user's: what a plain atomic write would have left, and a folder named as the program's own.
    ASSERT_TRUE(write(QDir(settings).filePath(QStringLiteral("Vellport.conf.a1B2c3")), "mine"));
    ASSERT_TRUE(QDir(settings).mkdir(QStringLiteral(".Vellport.conf.vellport-Mine12")));
    ASSERT_TRUE(write(QDir(settings).filePath(QStringLiteral(".Vellport.conf.vellport-Mine12/Vellport.conf")), "mine"));

    Start again(QStringLiteral("Vellport/Vellport"), {}, home.variables(), {.hangUpIgnored = true});
    // Once it answers later starts (the killed copy's socket may still be there): its event loop runs.
    ASSERT_TRUE(waitUntil([&] {
        return !again.runs()
            || (contentOf(names.lockPath()).startsWith(QByteArray::number(again.pid()) + '\n')
                && !socketNamedIn(names.lockPath()).isEmpty());
    }));
    ASSERT_TRUE(again.runs());
    again.signal(SIGHUP);
    again.signal(SIGINT);
    EXPECT_TRUE(again.endsWith(0));
    EXPECT_TRUE(again.errors().contains("Vellport: SIGINT received, quitting.")) << again.errors().toStdString();
    EXPECT_FALSE(again.errors().contains("SIGHUP")) << again.errors().toStdString();
    EXPECT_EQ(entriesIn(settings),
        (QStringList {QStringLiteral(".Vellport.conf.vellport-Mine12"), QStringLiteral("Vellport.conf"),
            QStringLiteral("Vellport.conf.a1B2c3")}));
    EXPECT_EQ(
        contentOf(QDir(settings).filePath(QStringLiteral(".Vellport.conf.vellport-Mine12/Vellport.conf"))), "mine");
    EXPECT_TRUE(
        contentOf(QDir(settings).filePath(QStringLiteral("Vellport.conf"))).contains("vellport_onboarding_v1="));
    EXPECT_FALSE(isLocked(names.lockPath()));
    EXPECT_EQ(entriesIn(home.filePath(QStringLiteral("tmp"))), QStringList()) << "the release log's folders";
}

// A later start waiting for a copy that is still starting has taken no lock and written nothing: a signal ends it at
// once, as a quit ends it, with 0. Started as `nohup` starts it, it keeps ignoring SIGHUP. The copy it waited for
// runs on.
TEST(ProgramEntry, ASignalWhileTheStartWaitsForAnotherCopyEndsItAtOnce)
{
    const ProgramHome home;
    const SingleInstance &names = home.names;
    Start starting(home.path, home.runtime, {QStringLiteral("--paused")});
    ASSERT_TRUE(starting.says("starting"));

    Start later(QStringLiteral("Vellport/Vellport"), {}, home.variables(), {.hangUpIgnored = true});
    ASSERT_TRUE(later.saysLineBeginning("Vellport is still starting")) << later.errors().toStdString();
    later.signal(SIGHUP);
    later.signal(SIGINT);
    EXPECT_TRUE(later.endsWith(0));
    EXPECT_TRUE(later.errors().contains("Vellport: SIGINT received, quitting.\n")) << later.errors().toStdString();
    EXPECT_FALSE(later.errors().contains("SIGHUP")) << later.errors().toStdString();
    EXPECT_EQ(entriesIn(names.profileFolder()), QStringList {QStringLiteral("instance.lock")});
    EXPECT_TRUE(starting.runs());
    EXPECT_TRUE(isLocked(names.lockPath()));
}

// A signal once the start holds its lock, while it makes its application object (here it waits to read its X
// authority), is honoured as soon as a quit can end the program: it quits as its Quit does, with what its first start
// writes on the disk and its lock let go.
TEST(ProgramEntry, ASignalWhileTheStartLoadsQuitsOnceItCan)
{
    XServer server;
    ASSERT_TRUE(server.runs());
    const ProgramHome home;
    const SingleInstance &names = home.names;
    const QString authority = home.filePath(QStringLiteral("authority"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(authority).constData(), 0600), 0);
    QHash<QString, QString> variables = onDisplay(home.variables(), server);
    variables.insert(QStringLiteral("XAUTHORITY"), authority);

    Start program(QStringLiteral("Vellport/Vellport"), {}, variables);
    // A writer can open the pipe once the program has it open to read.
    int writer = -1;
    ASSERT_TRUE(waitUntil([&] {
        writer = ::open(QFile::encodeName(authority).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return writer >= 0 || !program.runs();
    }));
    ASSERT_GE(writer, 0) << program.errors().toStdString();
    EXPECT_TRUE(isLocked(names.lockPath()));
    program.signal(SIGTERM);
    // An empty authority, now and for any later read: the server asks for none.
    const QString empty = home.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(write(empty, {}));
    ASSERT_EQ(::rename(QFile::encodeName(empty).constData(), QFile::encodeName(authority).constData()), 0);
    ::close(writer);

    EXPECT_TRUE(program.complainsWithLineBeginning("Vellport: SIGTERM received, quitting. Another SIGTERM"))
        << program.errors().toStdString();
    EXPECT_TRUE(program.endsWith(0));
    EXPECT_EQ(contentOf(QDir(names.profileFolder()).filePath(QStringLiteral("profiles.json"))), "[]");
    EXPECT_FALSE(isLocked(names.lockPath()));
}

// A copy whose first window is still being drawn (its event loop waits for the frame, on a loaded machine for many
// seconds) tells a later start that it is still starting, so that the start waits for it rather than give up after
// the few seconds it waits for an answer; once the window is drawn, the later start hands over.
TEST(ProgramEntry, ALaterStartWaitsForACopyStillDrawingItsFirstWindow)
{
    XServer server;
    ASSERT_TRUE(server.runs());
    const ProgramHome home;
    Start drawing(QStringLiteral("Vellport/Vellport"), {}, withTheFirstFrameHeld(onDisplay(home.variables(), server)));
    ASSERT_TRUE(drawing.complainsWithLineBeginning("held frame")) << drawing.errors().toStdString();

    Start later(QStringLiteral("Vellport/Vellport"), {}, home.variables());
    ASSERT_TRUE(later.saysLineBeginning("Vellport is still starting")) << later.errors().toStdString();
    drawing.tell("drawn");
    EXPECT_TRUE(later.endsWith(0));
    EXPECT_TRUE(later.output().contains("Vellport is already running")) << later.output().toStdString();
    EXPECT_TRUE(drawing.runs());
}

// Some logouts end the display before they send any signal. The program then ends as its Quit does: the profile
// file's write in flight lands whole over the old file, nothing of it is left beside the file, the lock is free,
// and it ends with 0, neither crashed nor cut short by the platform's own exit. Whichever thread meets the broken
// connection first: the main thread, its window drawn, or the render thread in its first frame, which the main
// thread waits for.
TEST(ProgramEntry, TheDisplayGoingAwayQuitsAsTheMenuDoesWithTheWriteInFlightLanded)
{
    const struct
    {
        const char *what;
        bool inTheFirstFrame;
    } rows[] = {
        {"its window drawn", false},
        {"drawing its first frame", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        XServer server;
        ASSERT_TRUE(server.runs());
        const ProgramHome home;
        const SingleInstance &names = home.names;
        const QString profiles = QDir(names.profileFolder()).filePath(QStringLiteral("profiles.json"));
        ASSERT_TRUE(QDir().mkdir(names.profileFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // No profiles, written as no program writes them: the start writes them anew.
        ASSERT_TRUE(write(profiles, "[ ]"));
        QHash<QString, QString> variables
            = onDisplay(programWithAWriteHeld(home, QStringLiteral("profiles.json")), server);
        // The frame is let go through a pipe of its own; the write through the standard input.
        int frame[2] = {-1, -1};
        ASSERT_EQ(::pipe2(frame, O_CLOEXEC), 0);
        if (row.inTheFirstFrame)
            variables = withTheFirstFrameHeld(variables, 3);

        Start program(QStringLiteral("Vellport/Vellport"), {}, variables, {.thirdDescriptor = frame[0]});
        ::close(frame[0]);
        ASSERT_TRUE(program.complainsWithLineBeginning("held sync of ")) << program.errors().toStdString();
        if (row.inTheFirstFrame) {
            ASSERT_TRUE(program.complainsWithLineBeginning("held frame")) << program.errors().toStdString();
        } else {
            // It answers later starts: its window is drawn and its event loop waits.
            ASSERT_TRUE(waitUntil([&] { return !socketNamedIn(names.lockPath()).isEmpty() || !program.runs(); }));
        }
        server.end();
        ::close(frame[1]);
        EXPECT_TRUE(program.complainsWithLineBeginning("Vellport: the display went away, quitting."))
            << program.errors().toStdString();
        program.tell("go on");
        EXPECT_TRUE(program.endsWith(0));
        EXPECT_EQ(contentOf(profiles), "[]");
        EXPECT_EQ(entriesIn(names.profileFolder()),
            (QStringList {QStringLiteral("instance.lock"), QStringLiteral("profiles.json")}));
        EXPECT_FALSE(isLocked(names.lockPath()));
    }
}

// The display going away during a release ends the release as the menu's Quit does. The tool at work (gh making the
// GitHub release, git pushing the website) ends, with what it started, before the program does, so none of the
// release's work is done after the end; what the run keeps in the history is settled as at a quit (a GitHub release
// made before the website was reached is noted so, a push under way stays for the next start to ask the website),
// the release log's folder goes, and it ends with 0. Whichever thread meets the broken connection first: the main
// thread, the window drawn, or the render thread in its first frame, which the main thread waits for.
TEST(ProgramEntry, TheDisplayGoingAwayDuringAReleaseEndsItsToolsAsTheQuitDoes)
{
    const struct
    {
        QByteArray point;
        bool inTheFirstFrame;
    } rows[] = {
        {"gh", false},
        {"gh", true},
        {"pushing", false},
        {"pushing", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.point.constData());
        SCOPED_TRACE(row.inTheFirstFrame ? "drawing its first frame" : "its window drawn");
        XServer server;
        ASSERT_TRUE(server.runs());
        const ProgramHome home;
        // gh and git: asked about a release, there is none; anything else runs until it is ended, with a process of
        // its own that would finish the work later.
        const QString tools = home.filePath(QStringLiteral("tools"));
        const QString started = home.filePath(QStringLiteral("started"));
        const QString done = home.filePath(QStringLiteral("done"));
        ASSERT_TRUE(QDir().mkdir(tools));
        for (const char *tool : {"gh", "git"}) {
            const QString path = QDir(tools).filePath(QString::fromLatin1(tool));
            ASSERT_TRUE(write(path,
                "#!/bin/sh\n"
                "if [ \"$1 $2\" = 'release view' ]; then echo 'release not found' >&2; exit 1; fi\n"
                "(sleep 600; echo late > '"
                    + QFile::encodeName(done)
                    + "') &\n"
                      "echo $$ $! > '"
                    + QFile::encodeName(started)
                    + "'\n"
                      "echo 'standing in'\n"
                      "wait\n"
                      "echo late > '"
                    + QFile::encodeName(done) + "'\n"));
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QHash<QString, QString> variables = onDisplay(home.variables(), server);
        variables.insert(QStringLiteral("VELLPORT_TOOL_SEARCH_PATH"), tools + QStringLiteral(":/usr/bin:/bin"));
        int frame[2] = {-1, -1};
        ASSERT_EQ(::pipe2(frame, O_CLOEXEC), 0);
        if (row.inTheFirstFrame)
            variables = withTheFirstFrameHeld(variables, 3);

        Start program(QStringLiteral("Vellport/shell/release_quit_probe"), {home.path, QString::fromLatin1(row.point)},
            variables, {.thirdDescriptor = frame[0]});
        ::close(frame[0]);
        ASSERT_TRUE(program.says("held " + row.point)) << program.errors().toStdString();
        const QList<QByteArray> processes = contentOf(started).trimmed().split(' ');
        ASSERT_EQ(processes.size(), 2) << contentOf(started).toStdString();
        const pid_t tool = pid_t(processes.at(0).toInt());
        const pid_t toolsOwn = pid_t(processes.at(1).toInt());
        ASSERT_GT(tool, 0);
        ASSERT_GT(toolsOwn, 0);
        if (row.inTheFirstFrame) {
            ASSERT_TRUE(program.complainsWithLineBeginning("held frame")) << program.errors().toStdString();
        } else {
            ASSERT_TRUE(program.says("drawn")) << program.errors().toStdString();
        }
        server.end();
        ::close(frame[1]);
        EXPECT_TRUE(program.complainsWithLineBeginning("Vellport: the display went away, quitting."))
            << program.errors().toStdString();
        EXPECT_TRUE(program.endsWith(0));
        // Ended before the program was: asked once, without waiting.
        EXPECT_TRUE(processEndsWithin(tool, 0));
        EXPECT_TRUE(processEndsWithin(toolsOwn, 0));
        EXPECT_FALSE(QFileInfo::exists(done));

        const ProjectProfile orbit
            = decodeProfileFile(contentOf(home.filePath(QStringLiteral(".vellport/profiles.json")))).value(0);
        ASSERT_TRUE(orbit.unfinishedGitHubRelease);
        if (row.point == "gh") {
            EXPECT_TRUE(orbit.releases().isEmpty());
            EXPECT_EQ(orbit.unfinishedGitHubRelease->version, QStringLiteral("1.2.0"));
            EXPECT_EQ(orbit.unfinishedGitHubRelease->runEnd, UnfinishedGitHubRelease::RunEnd::quit);
        } else {
            ASSERT_EQ(orbit.releases().size(), 1);
            EXPECT_EQ(orbit.releases().first().recordedBeforePush, true);
            EXPECT_FALSE(orbit.unfinishedGitHubRelease->runEnd);
        }
        const QStringList logFolders = QDir(home.filePath(QStringLiteral("tmp")))
                                           .entryList({PipelineLogArchive::folderPrefix() + QLatin1Char('*')},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(logFolders, QStringList());
    }
}
