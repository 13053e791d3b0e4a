#include "TestFiles.h"
#include "analytics/CrashReport.h"
#include "analytics/CrashReporter.h"

#include <QTemporaryDir>
#include <QUrl>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

TEST(CrashReportFormat, ReadsWhatTheHandlersWrite)
{
    const QByteArray full = CrashReport::firstLine()
        + "\nversion: 0.1.0 (1)\nkind: signal\nsignal: SIGSEGV\ntime: 1718400800\nframes:\n"
          "/opt/Vellport(+0x10) [0x1]\n/lib/libc.so.6(abort+0x2) [0x2]\nend\n";
    const auto report = CrashReport::parse(full);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->kind, QStringLiteral("signal"));
    EXPECT_EQ(report->signal, QStringLiteral("SIGSEGV"));
    EXPECT_EQ(report->appVersion, QStringLiteral("0.1.0 (1)"));
    EXPECT_DOUBLE_EQ(report->crashedAt, instantFromUnixSeconds(1718400800));
    EXPECT_EQ(report->frames.size(), 2);

    // Cut off while the frames were written: what is there still counts.
    const auto partial
        = CrashReport::parse(CrashReport::firstLine() + "\nkind: terminate\nreason: bad: thing\nframes:\n/opt/V");
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->reason, QStringLiteral("bad: thing"));
    EXPECT_EQ(partial->frames, QStringList {QStringLiteral("/opt/V")});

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
// client or folder name is left.
TEST(CrashReportFormat, PathsKeepOnlyTheirLastComponent)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"Could not write /home/ada/ClientWork/AcmeSecret/release.dmg", "release.dmg"},
        {"Could not write ~/ClientWork/AcmeSecret/release.dmg", "release.dmg"},
        {"Could not read /Users/bob (Acme)/My Projects [v2]/Info.plist", "Info.plist"},
        {"Copying /srv/a b/x.dmg to /srv/c d/y.dmg failed", "y.dmg failed"},
        {"Missing folder '/home/ada/Secret Client/'", "<path>'"},
        {"/home/ada/Client (Acme)/bin/Vellport(_Z5crashv+0x12) [0x55d0]", "Vellport(_Z5crashv+0x12) [0x55d0]"},
        {"/lib/x86_64-linux-gnu/libc.so.6(+0x271ca) [0x7f01]", "libc.so.6(+0x271ca) [0x7f01]"},
        {"[0x7f02]", "[0x7f02]"},
        {"config=AcmeSecret/settings.json", "settings.json"},
        {"No such folder: /Users/ada", "<path>"},
        {"Could not open /Users/ada/Applications/Xcode.app, retrying", "Xcode.app"},
        {"std::bad_alloc", "std::bad_alloc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CrashReport::withoutFolders(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;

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
// and in the frames, written as the handlers write them (a line break in a name splits the line), and in every
// shape a reason may give a path: no part of a folder or user name reaches the event, and the file and module
// names do.
TEST(CrashReportFormat, NoPartOfAHostileFolderNameLeaves)
{
    const struct
    {
        const char *what;
        QString folder;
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
    };
    // The reason's shapes; what the event keeps of it, or nothing where only the secrets' absence counts.
    const struct
    {
        const char *what;
        std::function<QString(const QString &)> reason;
        std::optional<QString> message;
    } shapes[] = {
        {"a path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place + QStringLiteral("/data.json");
            },
            QStringLiteral("data.json")},
        {"a backslash path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + QString(place).replace(u'/', u'\\')
                    + QStringLiteral("\\data.json");
            },
            QStringLiteral("data.json")},
        {"a percent-encoded path in an address",
            [](const QString &place) {
                return QStringLiteral("could not load https://example.com/open?file=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(place + QStringLiteral("/data.json")));
            },
            QStringLiteral("data.json")},
        {"a folder path as the last item of a list",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot copy: ") + place + QStringLiteral("/data.json, ")
                    + place;
            },
            std::nullopt},
        {"a user name after a path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place
                    + QStringLiteral("/data.json (owner grace)");
            },
            QStringLiteral("data.json (owner <user>)")},
    };
    // The user who runs the program.
    const QStringList userNames {QStringLiteral("grace")};
    const QStringList secrets {QStringLiteral("Secret"), QStringLiteral("Acme"), QStringLiteral("Projects"),
        QStringLiteral("Проекты"), QStringLiteral("秘密"), QStringLiteral("Ünïcødé"), QStringLiteral("ada"),
        QStringLiteral("grace")};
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
            for (const auto &shape : shapes) {
                SCOPED_TRACE(shape.what);
                const QByteArray bytes = CrashReport::firstLine()
                    + "\nversion: 1.0 (1)\nkind: terminate\ntime: 1718400800\nreason: " + shape.reason(place).toUtf8()
                    + "\nframes:\n" + (place + QStringLiteral("/Vellport(_Z5crashv+0x12) [0x55d0]")).toUtf8()
                    + "\n/lib/libc.so.6(abort+0x2) [0x2]\n"
                    + (place + QStringLiteral("/libVellportCore.so(+0x10) [0x3]")).toUtf8() + "\nend\n";
                const auto report = CrashReport::parse(bytes);
                ASSERT_TRUE(report.has_value());
                const QMap<QString, QString> properties = report->eventProperties(userNames);
                for (const QString &value : properties) {
                    for (const QString &secret : secrets)
                        EXPECT_FALSE(value.contains(secret)) << value.toStdString();
                }
                const QString message = properties.value(QStringLiteral("$exception_message"));
                if (shape.message)
                    EXPECT_EQ(message, *shape.message);
                else
                    EXPECT_TRUE(message == QLatin1String("data.json") || message == QLatin1String("<path>"))
                        << message.toStdString();
                EXPECT_EQ(properties.value(QStringLiteral("$exception_stack_trace_raw")),
                    QStringLiteral("Vellport(_Z5crashv+0x12) [0x55d0]\nlibc.so.6(abort+0x2) [0x2]\n"
                                   "libVellportCore.so(+0x10) [0x3]"));
            }
        }
    }
}
