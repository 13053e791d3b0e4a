#include "HangGuard.h"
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
        + "\nversion: 0.1.0 (1)\nprogram: vellport-nightly\nkind: signal\nsignal: SIGSEGV\ntime: 1718400800\n"
          "frames:\n/opt/x(main+0x1)[0x2]\nbin/Vellport(+0x10)[0x1]\n"
        + QByteArray(1, '\0') + "/lib/libc.so.6(abort+0x2)[0x2]\n" + QByteArray(1, '\0') + "[0x3]\n"
        + QByteArray(1, '\0') + "end\n";
    const auto report = CrashReport::parse(written);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->kind, QStringLiteral("signal"));
    EXPECT_EQ(report->signal, QStringLiteral("SIGSEGV"));
    EXPECT_EQ(report->appVersion, QStringLiteral("0.1.0 (1)"));
    EXPECT_EQ(report->program, QStringLiteral("vellport-nightly"));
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

// What leaves of a message or a frame: the message's known words one by one; of each path it quotes only its last
// name when that is a file name, and of a frame its symbol, offset and address and its module's name when that is
// a library's or the program's. No user, client or folder name is left, whatever it looks like: a known word, a
// number, a token, symbols, another script's numerals, letters spelled apart with zero-width spaces.
TEST(CrashReportFormat, MessagesKeepTheirKnownWordsAndPathsOnlyTheirFileNames)
{
    const struct
    {
        bool frame;
        const char *text;
        const char *sent;
    } cases[] = {
        {false, "Could not write /home/ada/ClientWork/AcmeSecret/release.dmg", "Could not write <path>/release.dmg"},
        {false, "Could not write ~/ClientWork/AcmeSecret/release.dmg", "Could not write <path>/release.dmg"},
        {false, "could not open /home/ada/data.json", "could not open <path>/data.json"},
        {false, "Could not read /Users/bob (Acme)/My Projects [v2]/Info.plist", "Could not read <path>/Info.plist"},
        {false, "Copying /srv/a b/x.dmg to /srv/c d/y.dmg failed", "Copying <path>/x.dmg to <path>/y.dmg failed"},
        {false, "Missing folder '/home/ada/Secret Client/'", "Missing folder '<path>/'"},
        {true, "/home/ada/Client (Acme)/bin/Vellport(_Z5crashv+0x12) [0x55d0]", "Vellport(_Z5crashv+0x12) [0x55d0]"},
        {true, "/lib/x86_64-linux-gnu/libc.so.6(+0x271ca) [0x7f01]", "libc.so.6(+0x271ca) [0x7f01]"},
        {true, "[0x7f02]", "[0x7f02]"},
        {false, "config=AcmeSecret/settings.json", "<path>/settings.json"},
        {false, "No such folder: /Users/ada", "No such folder: <path>"},
        {false, "Could not open /Users/ada/Applications/Xcode.app, retrying", "Could not open <path>/Xcode.app"},
        {false, "std::bad_alloc", "std::bad_alloc"},
        // As backtrace_symbols_fd writes them: no space before the address, or no symbol at all.
        {true, "/home/ada/Client (Acme)/bin/Vellport(_Z5crashv+0x12)[0x55d0]", "Vellport(_Z5crashv+0x12)[0x55d0]"},
        {true, "/usr/lib/libQt6Core.so.6(_ZN7QObject5eventEP6QEvent-0x2a)[0x7f03]",
            "libQt6Core.so.6(_ZN7QObject5eventEP6QEvent-0x2a)[0x7f03]"},
        // The program's own frames go under its own name, whatever it was started as.
        {true, "/home/ada/Client (Acme)/bin/vellport[0x401136]", "Vellport[0x401136]"},
        {true, "/home/ada/Acme Tools/acme-helper(+0x10)[0x1]", "<path>(+0x10)[0x1]"},
        // A library's file name is left as it is, even where a user's name ("so") could be read in it.
        {true, "/usr/lib/x86_64-linux-gnu/libssl.so.3(SSL_read+0x10)[0x7f05]", "libssl.so.3(SSL_read+0x10)[0x7f05]"},
        // A user's name is replaced where a path or a module stands, never inside the code's own symbols.
        {true, "/lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x80)[0x7f04]",
            "libc.so.6(__libc_start_main+0x80)[0x7f04]"},
        {false, "Could not read /home/grace/grace_notes.json", "Could not read <path>/<user>_notes.json"},
        // What the program and its runtime say stays when no path is quoted.
        {false, "vector::_M_range_check: __n (which is 5) >= this->size() (which is 3)",
            "vector::_M_range_check: __n (which is 5) >= this->size() (which is 3)"},
        {false, "The operation was cancelled.", "The operation was cancelled."},
        {false, "bad address 0x00007f3a2c1b9e80 at 7f3a2c", "bad address 0x00007f3a2c1b9e80 at 7f3a2c"},
        // std::filesystem's errors, as the C++ runtime writes them: each path in brackets, also without a folder.
        {false, "filesystem error: cannot copy file: File exists [/home/ada/Secret/a.dmg] [/home/ada/Secret/b.dmg]",
            "filesystem error: cannot copy file: File exists [<path>/a.dmg] [<path>/b.dmg]"},
        {false, "filesystem error: directory iterator cannot open directory: No such file or directory [20240517]",
            "filesystem error: directory iterator cannot open directory: No such file or directory [<path>]"},
        {false, "filesystem error: cannot remove: Permission denied [Secret] [b] [c.json]",
            "filesystem error: cannot remove: Permission denied [<path>] [c.json]"},
        // Names that look like nothing a word is made of, or like something the program says.
        {false, "No such project: \xF0\x9F\x9A\x80\xF0\x9F\x92\xBC", "No such project: <path>"},
        {false, "Could not open /home/ada/\xF0\x9F\x9A\x80\xF0\x9F\x92\xBC", "Could not open <path>"},
        {false, "No such project: \xE2\x85\xA7", "No such project: <path>"},
        {false,
            "No such user: a\xE2\x80\x8B"
            "d\xE2\x80\x8B"
            "a",
            "No such user: <path>"},
        {false, "Could not read /home/ada/Deadbeef7.json", "Could not read <path>.json"},
        {false, "Could not open /home/will/data.json", "Could not open <path>/data.json"},
        {false, "No such folder: ~will", "No such folder: ~<path>"},
        {false, "Bad credentials (a94a8fe5ccb19ba61c4c0873d391e987982fbbd3)", "Bad credentials (<path>)"},
        {false, "Bad credentials (ghp_0123456789abcdef0123456789abcdef0123)", "Bad credentials (<path>)"},
        {false, "could not load https://ada:release-build@example.com", "could not load <path>"},
        {false, "fatal: unable to access 'https://ada:build-release@example.com/site.git/': 403",
            "fatal: unable to access '<path>/': 403"},
        // Values that name a machine, an account or a person, and secrets, wherever they stand in a message.
        {false, "Could not connect to 203.0.113.77 port 443: Connection refused",
            "Could not connect to <path> port 443: Connection refused"},
        {false, "Unknown release id 123e4567-e89b-12d3-a456-426614174000.", "Unknown release id <path>."},
        {false, "Unknown release id 123E4567-E89B-12d3-a456-426614174000", "Unknown release id <path>"},
        {false, "Bad credentials a1B2c3D4e5F6g7H8i9J0 (401)", "Bad credentials <path> (401)"},
        {false, "git push failed: password=release", "git push failed: password=<path>"},
        {false, "git push failed: password\u202f=\u2009release", "git push failed: password\u202f=\u2009<path>"},
        {false, "Invalid pin: 4711, try again", "Invalid pin: <path>, try again"},
        {false, "Invalid pin:4711", "Invalid <path>"},
        {false, "could not load https://example.com/feed?token=1234&key=release", "could not load <path>"},
        {false, "Bad credentials for api_key: release and secret: 'the value'",
            "Bad credentials for api_key: <path> and <path>"},
        {false, "Bad credentials: {\"token\": \"release\"}", "Bad credentials: {\"token\": <path>}"},
        {false, "Could not send to +49 (30) 123 4567 now", "Could not send to <path> now"},
        {false, "Number 4111 1111 1111 1111 is not valid", "Number <path> is not valid"},
        {false, "Number 4111-1111-1111-1111 is not valid", "Number <path> is not valid"},
        {false, "Could not write\x1b[31m data\x07\r", "Could not write[31m data"},
        {false, "Could not write %1B[31m data%07", "Could not write [31m data"},
        // What stays of them: a version, a size, a short code, a word next to a number, an address in hex.
        {false, "Version 1.2.3 (45) is already published", "Version 1.2.3 (45) is already published"},
        {false, "HTTP 404 after 3 attempts in 2 seconds", "HTTP 404 after 3 attempts in 2 seconds"},
        {false, "Invalid token (ed25519 key x86 64)", "Invalid token (ed25519 key x86 64)"},
        // The words of ordinary system and network errors stay.
        {false, "filesystem error: cannot create directories: Permission denied [/home/ada/Secret/x]",
            "filesystem error: cannot create directories: Permission denied [<path>]"},
        {false, "Could not read profiles: Input/output error", "Could not read profiles: Input/output error"},
        {false, "Remote I/O error", "Remote I/O error"},
        {false, "Could not open /home/ada/Input/output", "Could not open <path>"},
        {false, "Input/output/data.json", "<path>/data.json"},
        {false, "Failed to connect to host port 443 after 30 seconds: Connection refused",
            "Failed to connect to host port 443 after 30 seconds: Connection refused"},
        {false, "login failed: invalid token", "login failed: invalid token"},
        {false, "Could not fetch origin: Connection timed out", "Could not fetch origin: Connection timed out"},
        {false, "Operation timed out after 30001 milliseconds with 0 out of 0 bytes received",
            "Operation timed out after 30001 milliseconds with 0 out of 0 bytes received"},
        {false, "Could not resolve host: Temporary failure in name resolution",
            "Could not resolve host: Temporary failure in name resolution"},
        {false, "The remote host closed the connection", "The remote host closed the connection"},
        {false, "Socket operation timed out; network unreachable; SSL handshake failed",
            "Socket operation timed out; network unreachable; SSL handshake failed"},
        {false, "fatal: the remote end hung up unexpectedly", "fatal: the remote end hung up unexpectedly"},
        {false, "error: failed to push some refs to 'origin' after 21019 ms",
            "error: failed to push some refs to 'origin' after 21019 ms"},
        {false, "No such file or directory", "No such file or directory"},
        // A user named like one of those words ("port") is no less a name in a path.
        {false, "Could not read /home/port/port.json", "Could not read <path>/<user>.json"},
        {false, "Missing folder ~port", "Missing folder ~<path>"},
        // The forms a sentence bends its words into stay; a plural's "s" does not make a folder's noun a word.
        {false, "Could not push after 3 retries; the upload was retried and is still retrying",
            "Could not push after 3 retries; the upload was retried and is still retrying"},
        {false, "Stopped while writing the image: signing failed", "Stopped while writing the image: signing failed"},
        {false, "No such folder: Projects", "No such folder: <path>"},
        {false, "No such folder: Reporting Secrets", "No such folder: Reporting <path>"},
        // The code's class and member names stay, outside paths and file names; a user's name or a token in one
        // does not.
        {false, "QFile::open: No such file or directory", "QFile::open: No such file or directory"},
        {false, "QIODevice::write (QFile::open()): device not open",
            "QIODevice::write (QFile::open()): device not open"},
        {false, "grace::open failed", "<user>::open failed"},
        {false, "a1B2c3D4e5::run failed", "<path>::run failed"},
        {false, "Could not open /home/ada/Acme::Secret/data.json", "Could not open <path>/data.json"},
        {false, "Could not open Acme::Secret/data.json", "Could not open <path>/data.json"},
        {false, "Could not open Acme::Secret::Work/data.json", "Could not open <path>/data.json"},
        {false, "Could not open Macintosh HD:Users:ada::Acme::Secret:data.json", "Could not open <path>:data.json"},
        {false, "Could not open Acme::Secret.json", "Could not open <path>.json"},
        // Digit groups joined by dots: a card's and a phone's go, a version's stays.
        {false, "Number 4111.1111.1111.1111 is not valid", "Number <path> is not valid"},
        {false, "Could not send to 555.123.4567.", "Could not send to <path>."},
        {false, "Version 2024.05.17 and 1.2.3 are already published",
            "Version 2024.05.17 and 1.2.3 are already published"},
    };
    // Users named like a network word and like a library's file name part.
    const CrashReportScrubber scrubber(
        {QStringLiteral("grace"), QStringLiteral("main"), QStringLiteral("so"), QStringLiteral("port")},
        {QStringLiteral("Vellport")});
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ((c.frame ? scrubber.frame(text) : scrubber.message(text)).toStdString(), std::string(c.sent))
            << c.text;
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

// A card's or a phone's number goes whatever joins its digit groups (spaces of any kind, dots, hyphens, other
// punctuation, a mix of them); a version, a decimal fraction and a short list of numbers stay.
TEST(CrashReportFormat, DigitGroupsGoWhateverSeparatesThem)
{
    const struct
    {
        const char *text;
        const char *sent;
    } cases[] = {
        {"Number 4111.1111 1111-1111 is not valid", "Number <path> is not valid"},
        {"Number 4111 1111.1111.1111 is not valid", "Number <path> is not valid"},
        {"Number 4111-1111.1111 1111 is not valid", "Number <path> is not valid"},
        {"Number 4111. 1111 .1111 - 1111 is not valid", "Number <path> is not valid"},
        {"Number 4111_1111_1111_1111 is not valid", "Number <path> is not valid"},
        {"Number 4111*1111*1111*1111 is not valid", "Number <path> is not valid"},
        {"Number 4111,1111,1111,1111 is not valid", "Number <path> is not valid"},
        {"Number 41111111 11111111 is not valid", "Number <path> is not valid"},
        {"Number 4111111111 1111.11 is not valid", "Number <path> is not valid"},
        {"Could not send to 555.123 4567.", "Could not send to <path>."},
        {"Could not send to 555-123.4567 now", "Could not send to <path> now"},
        // Any space joins groups as a space does: a no-break, a narrow no-break, a thin, an ideographic space, a
        // tab, and a mix of them with punctuation.
        {"Number 4111\u00a01111\u00a01111\u00a01111 is not valid", "Number <path> is not valid"},
        {"Number 4111\u202f1111\u202f1111\u202f1111 is not valid", "Number <path> is not valid"},
        {"Number 4111\u20091111\u20091111\u20091111 is not valid", "Number <path> is not valid"},
        {"Number 4111\u30001111\u30001111\u30001111 is not valid", "Number <path> is not valid"},
        {"Number 4111\t1111\t1111\t1111 is not valid", "Number <path> is not valid"},
        {"Number 4111\u00a0-\u202f1111.1111\u2009\u20091111 is not valid", "Number <path> is not valid"},
        {"Number 41111111\u202f11111111 is not valid", "Number <path> is not valid"},
        {"Could not send to +49\u00a0(30)\u00a0123\u00a04567 now", "Could not send to <path> now"},
        {"Could not send to 555\u2009123\u20094567.", "Could not send to <path>."},
        // What stays.
        {"Version 1.2.3 (45) is already published", "Version 1.2.3 (45) is already published"},
        {"Version 2024.05.17 and 1.2.3-4 are already published",
            "Version 2024.05.17 and 1.2.3-4 are already published"},
        {"Timed out after 0.123456789 seconds", "Timed out after 0.123456789 seconds"},
        {"Build 12, 34 or 56 was not found", "Build 12, 34 or 56 was not found"},
        {"HTTP 404 after 3 attempts in 2 seconds", "HTTP 404 after 3 attempts in 2 seconds"},
        {"Version 1.2.3\u00a0(45) is already published", "Version 1.2.3\u00a0(45) is already published"},
        {"Timed out after 0.123456789\u202fseconds", "Timed out after 0.123456789\u202fseconds"},
        {"Build 12,\u00a034 or\u200956 was not found", "Build 12,\u00a034 or\u200956 was not found"},
        {"HTTP\u00a0404 after\u20093 attempts", "HTTP\u00a0404 after\u20093 attempts"},
    };
    const CrashReportScrubber scrubber({QStringLiteral("grace")}, {QStringLiteral("Vellport")});
    for (const auto &c : cases)
        EXPECT_EQ(scrubber.message(QString::fromUtf8(c.text)).toStdString(), std::string(c.sent)) << c.text;
}

// Hostile folder names in every place a path can stand in a report file, absolute and relative, in the reason
// and in the frames, written as the handlers write them (each frame ended by a NUL) and as older files hold them
// (a line break in a name splits the line), and in every shape a reason may give a path or a name: no part of a
// folder or user name reaches the event, and the message's own words, the file and module names do.
TEST(CrashReportFormat, NoPartOfAHostileFolderNameLeaves)
{
    const struct
    {
        const char *what;
        QString folder;
        bool splitsAnOlderFrame = false; // looks like a frame's end before a line break
        // What of it must not leave besides the words every name here holds.
        QString secret = QString();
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
        {"symbols only", QString::fromUtf8("\xF0\x9F\x9A\x80\xF0\x9F\x92\xBC"), false,
            QString::fromUtf8("\xF0\x9F\x9A\x80")},
        {"another script's numerals", QString::fromUtf8("\xE2\x85\xA7"), false, QString::fromUtf8("\xE2\x85\xA7")},
        {"letters spelled apart",
            QString::fromUtf8("g\xE2\x80\x8Br\xE2\x80\x8B"
                              "ace"),
            false, QString::fromUtf8("\xE2\x80\x8B")},
        {"a word the program says", QStringLiteral("will"), false, QStringLiteral("will")},
        {"a number", QStringLiteral("20240517"), false, QStringLiteral("20240517")},
        {"a token", QStringLiteral("a94a8fe5ccb19ba61c4c0873d391e987982fbbd3"), false, QStringLiteral("a94a8fe5")},
        {"a file's name", QStringLiteral("Deadbeef7.json"), false, QStringLiteral("Deadbeef")},
        {"an address", QStringLiteral("203.0.113.77"), false, QStringLiteral("113")},
        {"an id as a file's name", QStringLiteral("123e4567-e89b-12d3-a456-426614174000.json"), false,
            QStringLiteral("e89b")},
        {"a card number as a file's name", QStringLiteral("4111 1111 1111 1111.pdf"), false, QStringLiteral("1111")},
        {"a word of network errors", QStringLiteral("connect"), false, QStringLiteral("connect")},
        {"an error's slash-joined words", QStringLiteral("Input/output"), false, QStringLiteral("Input")},
    };
    // The reason's shapes; the messages the event may send of it, or none where only the secrets' absence counts.
    // Where a relative folder starts the path, the words before its separator can't be told from the message's, so
    // only what stands before it and after the path's last separator is compared; where the folder's own name ends
    // the path, only what stands before it, since a name may go on past a space.
    const struct
    {
        const char *what;
        std::function<QString(const QString &)> reason;
        QStringList messages;
        bool placeStartsThePath = true;
        bool folderEndsThePath = false;
    } shapes[] = {
        {"a path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place + QStringLiteral("/data.json");
            },
            {QStringLiteral("filesystem error: cannot open: <path>/data.json")}},
        {"a backslash path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + QString(place).replace(u'/', u'\\')
                    + QStringLiteral("\\data.json");
            },
            {QStringLiteral("filesystem error: cannot open: <path>\\data.json")}},
        {"a percent-encoded path in an address",
            [](const QString &place) {
                return QStringLiteral("could not load https://example.com/open?file=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(place + QStringLiteral("/data.json")));
            },
            {QStringLiteral("could not load <path>/data.json")}, false},
        {"a folder path as the last item of a list",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot copy: ") + place + QStringLiteral("/data.json, ")
                    + place;
            },
            {QStringLiteral("filesystem error: cannot copy: <path>")}, true, true},
        {"a user name after a path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place
                    + QStringLiteral("/data.json (owner grace)");
            },
            {QStringLiteral("filesystem error: cannot open: <path>/data.json (owner <user>)")}},
        {"another user's name after a path",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place
                    + QStringLiteral("/data.json (owner ada)");
            },
            {QStringLiteral("filesystem error: cannot open: <path>/data.json (owner <path>)")}},
        {"another user's home as the last item of a list",
            [](const QString &) { return QStringLiteral("filesystem error: cannot copy: data.json, ~ada"); },
            {QStringLiteral("filesystem error: cannot copy: data.json, ~<path>")}},
        {"a file name holding the user's name",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place + QStringLiteral("/grace_notes.json");
            },
            {QStringLiteral("filesystem error: cannot open: <path>/<user>_notes.json")}},
        {"a repository",
            [](const QString &place) {
                return QStringLiteral("fatal: repository '") + place + QStringLiteral("/AcmeSecret.git' not found");
            },
            {QStringLiteral("fatal: repository '<path>.git' not found")}},
        {"a last folder with a dot",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot open: ") + place + QStringLiteral("/Acme.Secret");
            },
            {QStringLiteral("filesystem error: cannot open: <path>")}},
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
            {QStringLiteral("filesystem error: cannot open: <path>:data.json")}, false},
        {"a percent-encoded file name",
            [](const QString &place) {
                return QStringLiteral("could not load https://example.com/open?file=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(place + QStringLiteral("/Проекты_грейс.json")));
            },
            {QStringLiteral("could not load <path>.json")}, false},
        {"a path encoded twice, not after '='",
            [](const QString &place) {
                return QStringLiteral("could not load https://example.com/open?")
                    + QString::fromLatin1(QUrl::toPercentEncoding(
                        QString::fromLatin1(QUrl::toPercentEncoding(place + QStringLiteral("/data.json")))));
            },
            {QStringLiteral("could not load <path>/data.json")}, false},
        {"std::filesystem's bracketed paths",
            [](const QString &place) {
                return QStringLiteral("filesystem error: cannot copy file: File exists [") + place
                    + QStringLiteral("/a.dmg] [") + place + QLatin1Char(']');
            },
            {QStringLiteral("filesystem error: cannot copy file: File exists [<path>/a.dmg] [<path>")}, false, true},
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
    // The user who runs the program, under two names; one is also a part of a library's file name.
    const QStringList userNames {QStringLiteral("grace"), QStringLiteral("so")};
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
                for (const QString &frame :
                    {place + QStringLiteral("/Vellport(_Z5crashv+0x12)") + space + QStringLiteral("[0x55d0]"),
                        QStringLiteral("/lib/libc.so.6(abort+0x2)") + space + QStringLiteral("[0x2]"),
                        place + QStringLiteral("/libVellportCore.so(+0x10)") + space + QStringLiteral("[0x3]")})
                    frames += frame.toUtf8() + format.frameEnd;
                const bool relative = !place.startsWith(u'/') && !place.startsWith(u'~') && !place.startsWith(u'.');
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
                        if (!name.secret.isEmpty()) {
                            EXPECT_FALSE(value.contains(name.secret)) << value.toStdString();
                        }
                    }
                    const QString message = properties.value(QStringLiteral("$exception_message"));
                    if (!shape.messages.isEmpty()) {
                        EXPECT_TRUE(std::any_of(shape.messages.begin(), shape.messages.end(), [&](const QString &sent) {
                            const QString before = sent.left(sent.indexOf(QLatin1String("<path>")));
                            const QString after = sent.mid(sent.lastIndexOf(QLatin1String("<path>")) + 6);
                            if (relative && shape.placeStartsThePath)
                                return message.startsWith(before) && message.endsWith(after);
                            return shape.folderEndsThePath ? message.startsWith(sent) : message == sent;
                        })) << message.toStdString();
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

// The real handlers, in a child process that crashes, started through a link named like a person from folders whose
// names hold a line break after a frame's end, by a user named like a C library symbol: every frame of the report
// they write keeps its symbol, offset and address and loses the folders; a library's frames keep its file name and
// the program's own frames go under the program's own name, never the link's; the message keeps its words and the
// file's name.
TEST(CrashReportHandler, ARealCrashKeepsItsFramesAndLosesItsFolders)
{
    QTemporaryDir root;
    const QString folders = root.filePath(QStringLiteral("Secret Projects (Acme)/Secret(x+0x1)[0x2]\nProjects/bin"));
    ASSERT_TRUE(QDir().mkpath(folders));
    // The program as the desktop starts it: by a path, which the handler writes for its own frames, here a link
    // whose name the user chose.
    const QString child = folders + QStringLiteral("/Lena Kowalski launcher");
    ASSERT_TRUE(QFile::link(TestPaths::build(QStringLiteral("core/analytics/analytics_crashing_child")), child));
    const QString reportFolder = root.filePath(QStringLiteral("reports"));
    const QString reason = QStringLiteral("Could not read ") + folders + QStringLiteral("/zack_notes.json");
    // The scrubber of a later start, which may run under another name than the crashed one.
    const QString ownName = QStringLiteral("analytics_crashing_child");
    const CrashReportScrubber scrubber({QStringLiteral("zack"), QStringLiteral("main")}, {ownName});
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
        ASSERT_TRUE(process.waitForFinished(kHangGuardMs));
        ASSERT_EQ(process.exitStatus(), QProcess::CrashExit) << process.readAllStandardError().constData();
        const QList<CrashReport> reports = CrashReporter::collectPendingReports(reportFolder);
        ASSERT_EQ(reports.size(), 1);
        const CrashReport &report = reports.first();

        // The line break in the program's folder stays inside its frames.
        const QStringList raw = report.frames;
        EXPECT_TRUE(std::any_of(raw.begin(), raw.end(), [&](const QString &frame) {
            return frame.startsWith(child + QLatin1Char('('));
        })) << raw.join(QLatin1Char('|')).toStdString();

        const QMap<QString, QString> properties = report.eventProperties(scrubber);
        const QStringList trace = properties.value(QStringLiteral("$exception_stack_trace_raw")).split(u'\n');
        ASSERT_EQ(trace.size(), raw.size());
        qsizetype ownFrames = 0;
        for (qsizetype i = 0; i < trace.size(); ++i) {
            EXPECT_TRUE(frameShape.match(trace.at(i)).hasMatch()) << trace.at(i).toStdString();
            // Only folders went, and the link's name: the symbol, the offset and the address are as written.
            if (raw.at(i).startsWith(child + QLatin1Char('('))) {
                ++ownFrames;
                EXPECT_EQ(trace.at(i), ownName + raw.at(i).mid(child.size()));
            } else {
                EXPECT_TRUE(raw.at(i).endsWith(trace.at(i))) << raw.at(i).toStdString();
            }
        }
        EXPECT_GT(ownFrames, 0);
        // The user's name is no part of the C library's symbols.
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const QString &frame) {
            return frame.contains(QLatin1String("(__libc_start_main+0x"));
        })) << trace.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(std::any_of(
            trace.begin(), trace.end(), [](const QString &frame) { return namedSymbol.match(frame).hasMatch(); }));

        const QString everything = properties.values().join(QLatin1Char('\n'));
        for (const char *secret : {"Secret", "Projects", "Acme", "zack", "bin", "Lena", "Kowalski", "launcher"})
            EXPECT_FALSE(everything.contains(QLatin1String(secret))) << secret;
        if (QLatin1String(mode) == QLatin1String("terminate")) {
            EXPECT_EQ(properties.value(QStringLiteral("$exception_message")),
                QStringLiteral("Could not read <path>/<user>_notes.json"));
        }
    }
}
