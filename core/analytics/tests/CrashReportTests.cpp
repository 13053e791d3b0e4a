#include "TestFiles.h"
#include "TestPaths.h"
#include "analytics/CrashReport.h"
#include "analytics/CrashReportScrubber.h"
#include "analytics/CrashReporter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

TEST(CrashReportFormat, ReadsWhatTheHandlersWrite)
{
    // Each frame as backtrace_symbols_fd writes it, ended by a NUL: a module's folder may hold a line break
    // after what looks like a frame's end.
    const QByteArray written = CrashReport::firstLine()
        + "\nversion: 0.1.0 (1)\nkind: signal\nsignal: SIGSEGV\ntime: 1718400800\nframes:\n"
          "/opt/x(main+0x1)[0x2]\nbin/Vellport(+0x10)[0x1]\n"
        + QByteArray(1, '\0') + "/lib/libc.so.6(abort+0x2)[0x2]\n" + QByteArray(1, '\0') + "[0x3]\n"
        + QByteArray(1, '\0') + "end\n";
    const auto report = CrashReport::parse(written);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->kind, QStringLiteral("signal"));
    EXPECT_EQ(report->signal, QStringLiteral("SIGSEGV"));
    EXPECT_EQ(report->appVersion, QStringLiteral("0.1.0 (1)"));
    EXPECT_DOUBLE_EQ(report->crashedAt, instantFromUnixSeconds(1718400800));
    EXPECT_EQ(report->frames,
        QStringList({QStringLiteral("/opt/x(main+0x1)[0x2]\nbin/Vellport(+0x10)[0x1]"),
            QStringLiteral("/lib/libc.so.6(abort+0x2)[0x2]"), QStringLiteral("[0x3]")}));

    // An older file: a frame per line, with or without a space before the address.
    const QByteArray older = CrashReport::firstLine()
        + "\nversion: 0.1.0 (1)\nkind: signal\nsignal: SIGSEGV\ntime: 1718400800\nframes:\n"
          "/opt/Vellport(+0x10) [0x1]\n/lib/libc.so.6(abort+0x2) [0x2]\n/opt/Vell\nport(+0x10)[0x1]\n[0x3]\nend\n";
    const auto olderReport = CrashReport::parse(older);
    ASSERT_TRUE(olderReport.has_value());
    EXPECT_EQ(olderReport->frames,
        QStringList({QStringLiteral("/opt/Vellport(+0x10) [0x1]"), QStringLiteral("/lib/libc.so.6(abort+0x2) [0x2]"),
            QStringLiteral("/opt/Vell\nport(+0x10)[0x1]"), QStringLiteral("[0x3]")}));

    // Cut off while the frames were written: what is there still counts.
    const auto partial
        = CrashReport::parse(CrashReport::firstLine() + "\nkind: terminate\nreason: bad: thing\nframes:\n/opt/V");
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->reason, QStringLiteral("bad: thing"));
    EXPECT_EQ(partial->frames, QStringList {QStringLiteral("/opt/V")});
    const auto cut = CrashReport::parse(
        CrashReport::firstLine() + "\nkind: signal\nframes:\n/opt/V(+0x1)[0x2]\n" + QByteArray(1, '\0') + "/opt/Ve");
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->frames, QStringList({QStringLiteral("/opt/V(+0x1)[0x2]"), QStringLiteral("/opt/Ve")}));

    for (const QByteArray &bytes :
        {QByteArray(), QByteArray("kind: signal\n"), CrashReport::firstLine() + "\nkind: other\n"})
        EXPECT_FALSE(CrashReport::parse(bytes).has_value()) << bytes.constData();
}

TEST(CrashReportFiles, CollectsOnlyFilesWhoseProcessIsGone)
{
    QTemporaryDir folder;
    const QString ended = folder.filePath(QStringLiteral("crash-101.report"));
    const QString clean = folder.filePath(QStringLiteral("crash-102.report"));
    const QString running = folder.filePath(QStringLiteral("crash-103.report"));
    const QString other = folder.filePath(QStringLiteral("notes.txt"));
    writeFile(ended, CrashReport::firstLine() + "\nkind: signal\nsignal: SIGBUS\nframes:\nend\n");
    writeFile(clean);
    writeFile(running, CrashReport::firstLine() + "\nkind: signal\nsignal: SIGILL\n");
    writeFile(other, "keep");
    // A live process holds the lock on its own file.
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const QList<CrashReport> reports = CrashReporter::collectPendingReports(folder.path());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().signal, QStringLiteral("SIGBUS"));
    EXPECT_FALSE(QFile::exists(ended));
    EXPECT_FALSE(QFile::exists(clean));
    EXPECT_TRUE(QFile::exists(running));
    EXPECT_TRUE(QFile::exists(other));
    ::close(held);

    const QList<CrashReport> later = CrashReporter::collectPendingReports(folder.path());
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later.first().signal, QStringLiteral("SIGILL"));
    EXPECT_TRUE(CrashReporter::collectPendingReports(folder.filePath(QStringLiteral("missing"))).isEmpty());
}

// Every path of a crash report's text keeps its last component only, whatever the folder names hold; no user,
// client or folder name is left. A frame keeps its symbol, offset and address, and its module's name when that is
// a library's or the program's.
TEST(CrashReportFormat, PathsKeepOnlyTheirLastComponent)
{
    const struct
    {
        bool frame;
        const char *text;
        const char *expected;
    } cases[] = {
        {false, "Could not write /home/ada/ClientWork/AcmeSecret/release.dmg", "release.dmg"},
        {false, "Could not write ~/ClientWork/AcmeSecret/release.dmg", "release.dmg"},
        {false, "Could not read /Users/bob (Acme)/My Projects [v2]/Info.plist", "Info.plist"},
        {false, "Copying /srv/a b/x.dmg to /srv/c d/y.dmg failed", "y.dmg failed"},
        {false, "Missing folder '/home/ada/Secret Client/'", "<path>'"},
        {true, "/home/ada/Client (Acme)/bin/Vellport(_Z5crashv+0x12) [0x55d0]", "Vellport(_Z5crashv+0x12) [0x55d0]"},
        {true, "/lib/x86_64-linux-gnu/libc.so.6(+0x271ca) [0x7f01]", "libc.so.6(+0x271ca) [0x7f01]"},
        {true, "[0x7f02]", "[0x7f02]"},
        {false, "config=AcmeSecret/settings.json", "settings.json"},
        {false, "No such folder: /Users/ada", "<path>"},
        {false, "Could not open /Users/ada/Applications/Xcode.app, retrying", "Xcode.app"},
        {false, "std::bad_alloc", "std::bad_alloc"},
        // As backtrace_symbols_fd writes them: no space before the address, or no symbol at all.
        {true, "/home/ada/Client (Acme)/bin/Vellport(_Z5crashv+0x12)[0x55d0]", "Vellport(_Z5crashv+0x12)[0x55d0]"},
        {true, "/usr/lib/libQt6Core.so.6(_ZN7QObject5eventEP6QEvent-0x2a)[0x7f03]",
            "libQt6Core.so.6(_ZN7QObject5eventEP6QEvent-0x2a)[0x7f03]"},
        {true, "/home/ada/Client (Acme)/bin/vellport[0x401136]", "vellport[0x401136]"},
        {true, "/home/ada/Acme Tools/acme-helper(+0x10)[0x1]", "<path>(+0x10)[0x1]"},
        // What the program and its runtime say stays when no path is quoted.
        {false, "vector::_M_range_check: __n (which is 5) >= this->size() (which is 3)",
            "vector::_M_range_check: __n (which is 5) >= this->size() (which is 3)"},
        {false, "The operation was cancelled.", "The operation was cancelled."},
    };
    const CrashReportScrubber scrubber({}, {QStringLiteral("Vellport")});
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(c.frame ? scrubber.frame(text) : scrubber.message(text), QString::fromUtf8(c.expected)) << c.text;
    }

    CrashReport report;
    report.kind = QStringLiteral("terminate");
    report.reason = QStringLiteral("Could not write /home/ada/ClientWork/AcmeSecret/release.dmg");
    report.frames = {QStringLiteral("/home/ada/Client (Acme)/bin/Vellport(_Z5crashv+0x12) [0x55d0]")};
    const QMap<QString, QString> properties = report.eventProperties();
    for (const QString &value : properties) {
        for (const char *name : {"ada", "ClientWork", "AcmeSecret", "Acme", "bin"})
            EXPECT_FALSE(value.contains(QString::fromLatin1(name))) << value.toStdString();
    }
}

// Hostile folder names in every place a path can stand in a report file, absolute and relative, in the reason
// and in the frames, written as the handlers write them (each frame ended by a NUL) and as older files hold them
// (a line break in a name splits the line), and in every shape a reason may give a path or a name: no part of a
// folder or user name reaches the event, and the file and module names do.
TEST(CrashReportFormat, NoPartOfAHostileFolderNameLeaves)
{
    const struct
    {
        const char *what;
        QString folder;
        bool splitsAnOlderFrame = false; // looks like a frame's end before a line break
    } names[] = {
        {"spaces", QStringLiteral("Secret Projects")},
        {"parentheses", QStringLiteral("Secret Projects (Acme)")},
        {"an opening parenthesis at the end", QStringLiteral("Secret Projects (")},
        {"brackets and braces", QStringLiteral("Secret [v2] {Acme}")},
        {"quotes", QStringLiteral("Secret's \"Acme\" `Projects`")},
        {"a line break", QStringLiteral("Secret\nProjects")},
        {"a line break at the end", QStringLiteral("Secret Projects\n")},
        {"a carriage return", QStringLiteral("Secret\r\nProjects")},
        {"non-ASCII", QStringLiteral("Secret Проекты Ünïcødé 秘密")},
        {"punctuation", QStringLiteral("Secret=Acme,Projects;x: y")},
        {"a trailing space", QStringLiteral("Secret ")},
        {"a frame's own shape", QStringLiteral("Secret(x+0x1) [0x2] Projects")},
        {"a stack-frame address before a line break", QStringLiteral("Secret [0x2]\nProjects")},
        {"a frame's ending and a line break", QStringLiteral("Secret(x+0x1)[0x2]\nProjects"), true},
        {"a frame as the handler writes it", QStringLiteral("Secret(main+0x1)[0x2]")},
        {"a dot", QStringLiteral("Secret.Projects")},
        {"a colon", QStringLiteral("Secret:Projects")},
        {"a percent-encoded slash", QStringLiteral("Secret%2FProjects")},
        {"the user's name", QStringLiteral("grace Secret")},
        {"a repository's name", QStringLiteral("AcmeSecret.git")},
    };
    // The reason's shapes; the messages the event may keep of it, or none where only the secrets' absence counts.
    const struct
    {
        const char *what;
        std::function<QString(const QString &)> reason;
        QStringList messages;
        // Or the folder's name with its words withheld, where it reads as a file name or a frame.
        bool orTheFolderWithheld = false;
    } shapes[] = {
        {"a path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place + QStringLiteral("/data.json");
            },
            {QStringLiteral("data.json")}},
        {"a backslash path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + QString(place).replace(u'/', u'\\')
                    + QStringLiteral("\\data.json");
            },
            {QStringLiteral("data.json")}},
        {"a percent-encoded path in an address",
            [](const QString &place) {
                return QStringLiteral("could not load https://example.com/open?file=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(place + QStringLiteral("/data.json")));
            },
            {QStringLiteral("data.json")}},
        {"a folder path as the last item of a list",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot copy: ") + place + QStringLiteral("/data.json, ")
                    + place;
            },
            {QStringLiteral("data.json"), QStringLiteral("<path>")}, true},
        {"a user name after a path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place
                    + QStringLiteral("/data.json (owner grace)");
            },
            {QStringLiteral("data.json (owner <user>)")}},
        {"another user's name after a path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place
                    + QStringLiteral("/data.json (owner ada)");
            },
            {QStringLiteral("data.json (owner <path>)")}},
        {"another user's home as the last item of a list",
            [](const QString &) { return QStringLiteral("filesystem error: cannot copy: data.json, ~ada"); },
            {QStringLiteral("filesystem error: cannot copy: data.json, ~<path>")}},
        {"a file name holding the user's name",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place + QStringLiteral("/grace_notes.json");
            },
            {QStringLiteral("<user>_notes.json")}},
        {"a repository",
            [](const QString &place) {
                return QStringLiteral("fatal: repository '") + place + QStringLiteral("/AcmeSecret.git' not found");
            },
            {QStringLiteral("<path>.git' not found")}},
        {"a last folder with a dot",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place + QStringLiteral("/Acme.Secret");
            },
            {QStringLiteral("<path>")}},
        {"a frame-shaped last folder",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place
                    + QStringLiteral("/Acme(_Z5crashv+0x12)[0x55d0]");
            },
            {}},
        {"a colon-separated Mac path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: Macintosh HD:Users:ada:")
                    + QString(place).replace(u'/', u':') + QStringLiteral(":data.json");
            },
            {QStringLiteral("data.json")}},
        {"a percent-encoded file name",
            [](const QString &place) {
                return QStringLiteral("could not load https://example.com/open?file=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(place + QStringLiteral("/Проекты_грейс.json")));
            },
            {QStringLiteral("<path>.json")}},
        {"a path encoded twice, not after '='",
            [](const QString &place) {
                return QStringLiteral("could not load https://example.com/open?")
                    + QString::fromLatin1(QUrl::toPercentEncoding(
                        QString::fromLatin1(QUrl::toPercentEncoding(place + QStringLiteral("/data.json")))));
            },
            {QStringLiteral("data.json")}},
    };
    // How the frames stand in the file: as the handler writes them, and as older files (and other tools) have
    // them, a frame per line with a space before the address.
    const struct
    {
        const char *what;
        bool older;
        QByteArray frameEnd;
        QString addressBefore;
    } formats[] = {
        {"the handler's frames", false, QByteArray("\n", 1) + QByteArray(1, '\0'), QString()},
        {"an older file's frames", true, QByteArray("\n"), QStringLiteral(" ")},
    };
    // The user who runs the program.
    const QStringList userNames {QStringLiteral("grace")};
    const CrashReportScrubber scrubber(userNames, {QStringLiteral("Vellport")});
    const QStringList secrets {QStringLiteral("Secret"), QStringLiteral("Acme"), QStringLiteral("Projects"),
        QStringLiteral("Проекты"), QStringLiteral("秘密"), QStringLiteral("Ünïcødé"), QStringLiteral("ada"),
        QStringLiteral("grace")};
    for (const auto &format : formats) {
        SCOPED_TRACE(format.what);
        const QString &space = format.addressBefore;
        for (const auto &name : names) {
            SCOPED_TRACE(name.what);
            const QStringList places {
                QStringLiteral("/home/ada/") + name.folder + QStringLiteral("/work"),
                QStringLiteral("~/") + name.folder,
                name.folder,
                name.folder + QStringLiteral("/work"),
                QStringLiteral("./") + name.folder,
            };
            for (const QString &place : places) {
                SCOPED_TRACE(place.toStdString());
                QByteArray frames;
                for (const QString &frame : {place + QStringLiteral("/Vellport(_Z5crashv+0x12)") + space
                             + QStringLiteral("[0x55d0]"),
                         QStringLiteral("/lib/libc.so.6(abort+0x2)") + space + QStringLiteral("[0x2]"),
                         place + QStringLiteral("/libVellportCore.so(+0x10)") + space + QStringLiteral("[0x3]")})
                    frames += frame.toUtf8() + format.frameEnd;
                for (const auto &shape : shapes) {
                    SCOPED_TRACE(shape.what);
                    const QByteArray bytes = CrashReport::firstLine()
                        + "\nversion: 1.0 (1)\nkind: terminate\ntime: 1718400800\nreason: "
                        + shape.reason(place).toUtf8() + "\nframes:\n" + frames + "end\n";
                    const auto report = CrashReport::parse(bytes);
                    ASSERT_TRUE(report.has_value());
                    const QMap<QString, QString> properties = report->eventProperties(scrubber);
                    for (const QString &value : properties) {
                        for (const QString &secret : secrets)
                            EXPECT_FALSE(value.contains(secret)) << value.toStdString();
                    }
                    const QString message = properties.value(QStringLiteral("$exception_message"));
                    if (!shape.messages.isEmpty()) {
                        EXPECT_TRUE(shape.messages.contains(message)
                            || (shape.orTheFolderWithheld && message.startsWith(QLatin1String("<path>"))))
                            << message.toStdString();
                    }
                    // An older file can't tell a folder that copies a frame's end from that frame.
                    if (!(format.older && name.splitsAnOlderFrame)) {
                        EXPECT_EQ(properties.value(QStringLiteral("$exception_stack_trace_raw")),
                            QStringLiteral("Vellport(_Z5crashv+0x12)") + space + QStringLiteral("[0x55d0]\n")
                                + QStringLiteral("libc.so.6(abort+0x2)") + space + QStringLiteral("[0x2]\n")
                                + QStringLiteral("libVellportCore.so(+0x10)") + space + QStringLiteral("[0x3]"));
                    }
                }
            }
        }
    }
}

// The real handlers, in a child process that crashes, started from folders whose names hold a line break after a
// frame's end: every frame of the report they write keeps its module's file name, symbol, offset and address,
// and loses the folders.
TEST(CrashReportHandler, ARealCrashKeepsItsFramesAndLosesItsFolders)
{
    QTemporaryDir root;
    const QString folders = root.filePath(QStringLiteral("Secret Projects (Acme)/Secret(x+0x1)[0x2]\nProjects/bin"));
    ASSERT_TRUE(QDir().mkpath(folders));
    // The program as the desktop starts it: by a path, which the handler writes for its own frames.
    const QString child = folders + QStringLiteral("/analytics_crashing_child");
    ASSERT_TRUE(QFile::link(TestPaths::build(QStringLiteral("core/analytics/analytics_crashing_child")), child));
    const QString reportFolder = root.filePath(QStringLiteral("reports"));
    const QString reason = QStringLiteral("Could not read ") + folders + QStringLiteral("/zack_notes.json");
    const CrashReportScrubber scrubber({QStringLiteral("zack")}, {QStringLiteral("analytics_crashing_child")});
    // A frame as the scrubber hands it on: a module's file name at most, no folder.
    static const QRegularExpression frameShape(QStringLiteral(
        "^(analytics_crashing_child|[\\w.+-]+\\.so(\\.[0-9]+)*)?(\\([\\w.@]*[+-]0x[0-9a-f]+\\))?\\[0x[0-9a-f]+\\]$"));
    static const QRegularExpression namedSymbol(QStringLiteral("\\([A-Za-z_][\\w.@]*[+-]0x"));

    for (const char *mode : {"segv", "terminate"}) {
        SCOPED_TRACE(mode);
        QProcess process;
        // No core file for a crash the test asks for.
        process.setChildProcessModifier([] {
            const rlimit none {0, 0};
            setrlimit(RLIMIT_CORE, &none);
        });
        process.start(child, {QString::fromLatin1(mode), reportFolder, reason});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitStatus(), QProcess::CrashExit) << process.readAllStandardError().constData();
        const QList<CrashReport> reports = CrashReporter::collectPendingReports(reportFolder);
        ASSERT_EQ(reports.size(), 1);
        const CrashReport &report = reports.first();

        // The line break in the program's folder stays inside its frames.
        const QStringList raw = report.frames;
        EXPECT_TRUE(std::any_of(raw.begin(), raw.end(),
            [&](const QString &frame) { return frame.startsWith(child + QLatin1Char('(')); }))
            << raw.join(QLatin1Char('|')).toStdString();

        const QMap<QString, QString> properties = report.eventProperties(scrubber);
        const QStringList trace = properties.value(QStringLiteral("$exception_stack_trace_raw")).split(u'\n');
        ASSERT_EQ(trace.size(), raw.size());
        for (qsizetype i = 0; i < trace.size(); ++i) {
            EXPECT_TRUE(frameShape.match(trace.at(i)).hasMatch()) << trace.at(i).toStdString();
            // Only folders went: the module's name, the symbol, the offset and the address are as written.
            EXPECT_TRUE(raw.at(i).endsWith(trace.at(i))) << raw.at(i).toStdString();
        }
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
            [](const QString &frame) { return frame.startsWith(QLatin1String("analytics_crashing_child(+0x")); }));
        EXPECT_TRUE(std::any_of(
            trace.begin(), trace.end(), [](const QString &frame) { return namedSymbol.match(frame).hasMatch(); }));

        const QString everything = properties.values().join(QLatin1Char('\n'));
        for (const char *secret : {"Secret", "Projects", "Acme", "zack", "bin"})
            EXPECT_FALSE(everything.contains(QLatin1String(secret))) << secret;
        if (QLatin1String(mode) == QLatin1String("terminate")) {
            EXPECT_EQ(properties.value(QStringLiteral("$exception_message")), QStringLiteral("<user>_notes.json"));
        }
    }
}
