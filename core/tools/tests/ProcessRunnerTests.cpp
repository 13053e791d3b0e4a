#include "AwaitTask.h"
#include "GitSandbox.h"
#include "MacToolsEnvironment.h"
#include "ProcessExit.h"
#include "ToolTestSupport.h"
#include "WaitUntil.h"
#include "foundation/ManualClock.h"
#include "tools/ProcessExecution.h"
#include "tools/ProcessExecutionError.h"
#include "tools/ProcessRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kShell = QStringLiteral("/bin/sh");

ProcessResult runShell(const QString &script, ProcessRunOptions options = {})
{
    return awaitTask(ProcessRunner().run(kShell, {QStringLiteral("-c"), script}, std::move(options)));
}

// Collects streamed output and hands the first complete line to a reaction.
struct FirstLine
{
    QString seen;
    QString line;
    std::function<void(const QString &)> react;
    std::function<void(const QString &)> sink()
    {
        return [this](const QString &chunk) {
            seen += chunk;
            if (line.isEmpty() && seen.contains(QLatin1Char('\n'))) {
                line = seen.section(QLatin1Char('\n'), 0, 0);
                react(line);
            }
        };
    }
};

TEST(ProcessRunner, BareNamesRunThroughEnvAndPathsRunDirectly)
{
    MacToolsEnvironment tools;
    ProcessRunner runner;
    const ProcessResult byName = awaitTask(runner.run(QStringLiteral("xcode-select"), {QStringLiteral("-p")}));
    EXPECT_EQ(byName.exitCode, 0);
    EXPECT_EQ(byName.output, QStringLiteral("/Applications/Xcode.app/Contents/Developer\n"));

    const ProcessResult byPath = awaitTask(
        runner.run(MacToolsEnvironment::toolsDirectory() + QStringLiteral("/xcode-select"), {QStringLiteral("-p")}));
    EXPECT_EQ(byPath.exitCode, 0);
    const auto calls = tools.calls(QStringLiteral("xcode-select"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].arguments, QStringList {QStringLiteral("-p")});

    // A name found nowhere is env's own complaint, not a failure of the run.
    const ProcessResult missing = awaitTask(runner.run(QStringLiteral("vellport-no-such-tool"), {}));
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.errorOutput.contains(QStringLiteral("vellport-no-such-tool")))
        << missing.errorOutput.toStdString();
}

TEST(ProcessRunner, CommandsBeginningWithDotSlashAreFilesRelativeToTheProgram)
{
    QTemporaryDir folder;
    QFile script(folder.filePath(QStringLiteral("hello")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"hello $1\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const ProcessResult result = awaitTask(ProcessRunner().run(QStringLiteral("./hello"), {QStringLiteral("a b")}));
    QDir::setCurrent(previous);
    EXPECT_EQ(result.output, QStringLiteral("hello a b\n"));
}

TEST(ProcessRunner, LaunchFailuresAreErrors)
{
    ProcessRunner runner;
    ProcessRunOptions inMissingFolder;
    inMissingFolder.currentDirectory = QStringLiteral("/nonexistent/folder");
    const struct
    {
        QString command;
        ProcessRunOptions options;
    } cases[] = {{QStringLiteral("/nonexistent/vellport-tool"), {}}, {kShell, inMissingFolder}};
    for (const auto &c : cases) {
        try {
            awaitTask(runner.run(c.command, {QStringLiteral("-c"), QStringLiteral("true")}, c.options));
            ADD_FAILURE() << "launched " << c.command.toStdString();
        } catch (const VellportError &error) {
            EXPECT_TRUE(
                error.message().startsWith(QStringLiteral("Could not start ") + c.command + QStringLiteral(": ")))
                << error.what();
        }
    }
}

TEST(ProcessRunner, SearchPathIsPrefixedAndCallerEntriesWin)
{
    MacToolsEnvironment environment; // restores what the test changes
    environment.setVariable("VELLPORT_TOOL_SEARCH_PATH", "");
    environment.setVariable("PATH", "/vellport/inherited");
    environment.setVariable("VELLPORT_RUNNER_PROBE", "inherited");
    const QString printPath = QStringLiteral("printf '%s|%s' \"$PATH\" \"$VELLPORT_RUNNER_PROBE\"");

    EXPECT_EQ(runShell(printPath).output,
        QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/vellport/inherited|inherited"));

    environment.setVariable("VELLPORT_TOOL_SEARCH_PATH", "/stand-ins:/usr/bin:/bin");
    EXPECT_EQ(runShell(printPath).output, QStringLiteral("/stand-ins:/usr/bin:/bin:/vellport/inherited|inherited"));

    ProcessRunOptions options;
    options.environment = {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
        {QStringLiteral("VELLPORT_RUNNER_PROBE"), QStringLiteral("caller")}};
    EXPECT_EQ(runShell(printPath, options).output, QStringLiteral("/usr/bin:/bin|caller"));
}

TEST(ProcessRunner, AnEmptyInheritedSearchPathAddsNoEmptyEntry)
{
    MacToolsEnvironment environment; // restores what the test changes
    environment.setVariable("VELLPORT_TOOL_SEARCH_PATH", "");
    const QString printPath = QStringLiteral("printf '%s' \"$PATH\"");
    const QString prefix = QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
    environment.setVariable("PATH", "");
    EXPECT_EQ(runShell(printPath).output, prefix);
    environment.setVariable("PATH", ":/vellport/inherited::");
    EXPECT_EQ(runShell(printPath).output, prefix + QStringLiteral(":/vellport/inherited"));

    // A file in the working folder named like a tool that is not installed is never what runs.
    environment.setVariable("PATH", "");
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("ran"));
    writeFile(folder.filePath(QStringLiteral("vellport-planted-tool")), "#!/bin/sh\ntouch ran\n");
    QFile::setPermissions(folder.filePath(QStringLiteral("vellport-planted-tool")), QFile::ReadOwner | QFile::ExeOwner);
    ProcessRunOptions inFolder;
    inFolder.currentDirectory = folder.path();
    const ProcessResult result = awaitTask(ProcessRunner().run(QStringLiteral("vellport-planted-tool"), {}, inFolder));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ProcessRunner, ProtectedInputIsDeliveredUpTo4096Bytes)
{
    ProcessRunner runner;
    ProcessRunOptions options;
    options.standardInput = QByteArray(4096, 'p');
    EXPECT_EQ(awaitTask(runner.run(QStringLiteral("/bin/cat"), {}, options)).output, QString(4096, QLatin1Char('p')));

    options.standardInput = QByteArray();
    const ProcessResult empty = awaitTask(runner.run(QStringLiteral("/bin/cat"), {}, options));
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_TRUE(empty.output.isEmpty());

    // Without input the child reads end of file at once instead of waiting on the program's own input.
    EXPECT_TRUE(awaitTask(runner.run(QStringLiteral("/bin/cat"), {})).output.isEmpty());

    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("started"));
    options.standardInput = QByteArray(4097, 'p');
    try {
        awaitTask(runner.run(QStringLiteral("/usr/bin/touch"), {marker}, options));
        FAIL() << "4097 bytes of input were accepted";
    } catch (const ProcessExecutionError &error) {
        EXPECT_EQ(error.kind(), ProcessExecutionError::Kind::inputTooLarge);
        EXPECT_STREQ(error.what(), "Protected command input must be at most 4096 bytes.");
    }
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ProcessRunner, CaptureLimitKeepsTheNewestBytes)
{
    const QString letters = QStringLiteral("printf abcdefghijklmnopqrstuvwxyz; printf ABCDEFGHIJKLMNOPQRSTUVWXYZ >&2");
    const struct
    {
        qint64 limit;
        const char *out;
        const char *err;
    } cases[] = {{10, "qrstuvwxyz", "QRSTUVWXYZ"}, {0, "", ""}, {-5, "", ""},
        {100, "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}};
    for (const auto &c : cases) {
        QString streamed;
        ProcessRunOptions options;
        options.captureLimit = c.limit;
        options.onOutput = [&streamed](const QString &chunk) { streamed += chunk; };
        const ProcessResult result = runShell(letters, options);
        EXPECT_EQ(result.output, QString::fromLatin1(c.out)) << c.limit;
        EXPECT_EQ(result.errorOutput, QString::fromLatin1(c.err)) << c.limit;
        // The callback sees every chunk whatever is kept.
        EXPECT_EQ(streamed.size(), 52) << c.limit;
    }
}

TEST(ProcessRunner, WithoutALimitAllIsKeptUnlessOutputIsStreamed)
{
    const QString big = QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x");
    EXPECT_EQ(runShell(big).output.size(), 3000000);

    qsizetype streamed = 0;
    ProcessRunOptions options;
    options.onOutput = [&streamed](const QString &chunk) { streamed += chunk.size(); };
    EXPECT_EQ(runShell(big, options).output.size(), 1048576);
    EXPECT_EQ(streamed, 3000000);
}

TEST(ProcessRunner, CallbackDecodesEachStreamAcrossReadsAndLosesNothing)
{
    QStringList chunks;
    ProcessRunOptions options;
    options.onOutput = [&chunks](const QString &chunk) { chunks.append(chunk); };

    // A byte that is not UTF-8 arrives as a replacement character, like in the kept text.
    const ProcessResult invalid = runShell(QStringLiteral("printf 'A\\377'"), options);
    EXPECT_EQ(chunks.join(QString()), QStringLiteral("A\uFFFD"));
    EXPECT_EQ(invalid.output, QStringLiteral("A\uFFFD"));

    // A character split between two writes (and so two reads) arrives whole.
    chunks.clear();
    runShell(QStringLiteral("printf 'caf\\303'; sleep 0.2; printf '\\251!'"), options);
    EXPECT_EQ(chunks.join(QString()), QStringLiteral("caf\u00E9!"));
    for (const QString &chunk : chunks)
        EXPECT_FALSE(chunk.contains(QChar::ReplacementCharacter)) << chunk.toStdString();

    // A character cut off for good at the end of the stream is reported, not dropped.
    chunks.clear();
    runShell(QStringLiteral("printf 'end\\342\\202'"), options);
    EXPECT_EQ(chunks.join(QString()), QStringLiteral("end") + QString::fromUtf8("\xE2\x82"));
    EXPECT_TRUE(chunks.join(QString()).endsWith(QChar::ReplacementCharacter));

    // Megabytes of accented text, read in chunks that cut characters anywhere: every character arrives, on
    // either stream (one stream per run: the callback cannot tell them apart).
    chunks.clear();
    runShell(QStringLiteral("yes '\u00E9\u00E8\u20AC\U0001F600' | head -c 4000000"), options);
    QString streamed = chunks.join(QString());
    EXPECT_EQ(streamed.count(QChar::ReplacementCharacter), 0);
    // A line takes 2 + 2 + 3 + 4 bytes and a line feed: 4,000,000 bytes are 333,333 lines, then "é" and "è".
    EXPECT_EQ(streamed.count(QStringLiteral("\u00E9\u00E8\u20AC\U0001F600\n")), 333333);
    EXPECT_TRUE(streamed.endsWith(QStringLiteral("\U0001F600\n\u00E9\u00E8")));

    chunks.clear();
    runShell(QStringLiteral("yes '\u00FC' | head -c 3000000 >&2"), options);
    streamed = chunks.join(QString());
    EXPECT_EQ(streamed.count(QChar::ReplacementCharacter), 0);
    EXPECT_EQ(streamed.count(QStringLiteral("\u00FC\n")), 1000000);
}

// A line reaches onLine once and whole, however the tool writes it and however it is read: an error cut in the
// middle of a character, a line written in 26 pieces, a carriage return before the line feed, a line on the
// other stream, and a last line without end. A line longer than the cap comes in pieces of the cap.
TEST(ProcessRunner, LinesAreAssembledAcrossReads)
{
    QStringList chunks;
    QStringList lines;
    ProcessRunOptions options;
    options.onOutput = [&chunks](const QString &chunk) { chunks.append(chunk); };
    options.onLine = [&lines](const QString &line) { lines.append(line); };
    runShell(QStringLiteral("printf 'error: Datei \\302\\253 \\303'; sleep 0.2; printf '\\234nbekannt \\302\\273\\n'; "
                            "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26; do "
                            "printf x; sleep 0.02; done; printf '\\r\\n'; printf 'on the other stream\\n' >&2; "
                            "printf 'no end'"),
        options);
    EXPECT_GT(chunks.size(), 3);
    EXPECT_EQ(lines.removeAll(QStringLiteral("on the other stream")), 1);
    EXPECT_EQ(lines,
        (QStringList {QStringLiteral("error: Datei \u00AB \u00DCnbekannt \u00BB"), QString(26, QLatin1Char('x')),
            QStringLiteral("no end")}));

    lines.clear();
    runShell(QStringLiteral("head -c 70000 /dev/zero | tr '\\0' y; printf '\\nshort\\n'"), options);
    EXPECT_EQ(lines,
        (QStringList {QString(ProcessRunner::maximumLineLength, QLatin1Char('y')),
            QString(70000 - ProcessRunner::maximumLineLength, QLatin1Char('y')), QStringLiteral("short")}));
}

// git must fail instead of asking for credentials: an askpass program named by the inherited environment, by
// configuration the environment passes to git, or by the user's git configuration never runs.
TEST(ProcessRunner, GitNeverRunsAnAskpassProgram)
{
    GitSandbox sandbox;
    const QString marker = sandbox.path(QStringLiteral("asked"));
    const QByteArray askpass = sandbox.writeScript(
        QStringLiteral("askpass"), "echo \"$*\" >> '" + marker.toUtf8() + "'; echo secret").toUtf8();
    const QByteArray config = readFile(qEnvironmentVariable("GIT_CONFIG_GLOBAL"));
    struct Case
    {
        const char *what;
        QList<QPair<QByteArray, QByteArray>> variables;
        bool inConfiguration;
    };
    const Case cases[] = {
        {"GIT_ASKPASS", {{"GIT_ASKPASS", askpass}}, false},
        {"SSH_ASKPASS", {{"SSH_ASKPASS", askpass}}, false},
        {"core.askPass", {}, true},
        {"GIT_CONFIG_PARAMETERS", {{"GIT_CONFIG_PARAMETERS", "'core.askpass'='" + askpass + "'"}}, false},
        {"GIT_CONFIG_COUNT",
            {{"GIT_CONFIG_COUNT", "1"}, {"GIT_CONFIG_KEY_0", "core.askPass"}, {"GIT_CONFIG_VALUE_0", askpass}}, false},
        {"GIT_CONFIG_COUNT past its own count",
            {{"GIT_CONFIG_COUNT", "2"}, {"GIT_CONFIG_KEY_0", "core.askPass"}, {"GIT_CONFIG_VALUE_0", askpass},
                {"GIT_CONFIG_KEY_1", "credential.helper"}, {"GIT_CONFIG_VALUE_1", ""}},
            false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GitSandbox scope;
        writeFile(qEnvironmentVariable("GIT_CONFIG_GLOBAL"),
            config + (c.inConfiguration ? "[core]\n\taskPass = " + askpass + "\n" : QByteArray()));
        for (const auto &[name, value] : c.variables)
            scope.setVariable(name, value);
        scope.setVariable("GIT_TERMINAL_PROMPT", "1");
        ProcessRunOptions options;
        options.standardInput = QByteArrayLiteral("protocol=https\nhost=example.invalid\n\n");
        const ProcessResult result
            = awaitTask(ProcessRunner().run(QStringLiteral("git"), {QStringLiteral("credential"), QStringLiteral("fill")},
                options));
        EXPECT_NE(result.exitCode, 0) << result.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(marker)) << readFile(marker).toStdString();
        QFile::remove(marker);
    }
}

// git takes no configuration from the inherited environment, but the rest of the environment reaches it as it is.
TEST(ProcessRunner, GitTakesNoConfigurationFromTheEnvironment)
{
    GitSandbox sandbox;
    sandbox.setVariable("GIT_CONFIG_PARAMETERS", "'vellport.parameters'='given'");
    sandbox.setVariable("GIT_CONFIG_COUNT", "1");
    sandbox.setVariable("GIT_CONFIG_KEY_0", "vellport.counted");
    sandbox.setVariable("GIT_CONFIG_VALUE_0", "given");
    sandbox.setVariable("VELLPORT_KEPT_FOR_GIT", "kept");
    const auto gitConfig = [](const QString &key) {
        return awaitTask(ProcessRunner().run(QStringLiteral("git"), {QStringLiteral("config"), QStringLiteral("--get"), key}));
    };
    EXPECT_NE(gitConfig(QStringLiteral("vellport.parameters")).exitCode, 0);
    EXPECT_NE(gitConfig(QStringLiteral("vellport.counted")).exitCode, 0);
    // The configuration files the environment names still count.
    EXPECT_EQ(gitConfig(QStringLiteral("user.name")).output, QStringLiteral("Vellport Test\n"));
    // Its own setting stays: an empty askpass program, above every configuration file.
    const ProcessResult askPass = gitConfig(QStringLiteral("core.askPass"));
    EXPECT_EQ(askPass.exitCode, 0);
    EXPECT_EQ(askPass.output, QStringLiteral("\n"));
    const ProcessResult environment = awaitTask(ProcessRunner().run(QStringLiteral("git"),
        {QStringLiteral("-c"), QStringLiteral("alias.env=!printenv VELLPORT_KEPT_FOR_GIT"), QStringLiteral("env")}));
    EXPECT_EQ(environment.output.trimmed(), QStringLiteral("kept"));

    // The run's own settings reach git exactly, above the files; the empty askpass program stays above them.
    ProcessRunOptions own;
    own.gitConfiguration = {{QStringLiteral("user.name"), QStringLiteral("Given \"name\"\n\tsecond line ; #")},
        {QStringLiteral("core.askPass"), QStringLiteral("/bin/false")}};
    const auto ownConfig = [&own](const QString &key) {
        return awaitTask(ProcessRunner().run(
            QStringLiteral("git"), {QStringLiteral("config"), QStringLiteral("--get"), key}, own));
    };
    EXPECT_EQ(ownConfig(QStringLiteral("user.name")).output, QStringLiteral("Given \"name\"\n\tsecond line ; #\n"));
    EXPECT_EQ(ownConfig(QStringLiteral("core.askPass")).output, QStringLiteral("\n"));
    EXPECT_NE(ownConfig(QStringLiteral("vellport.counted")).exitCode, 0);
}

TEST(ProcessRunner, BothStreamsReachTheCallback)
{
    QStringList chunks;
    ProcessRunOptions options;
    options.onOutput = [&chunks](const QString &chunk) { chunks.append(chunk); };
    const ProcessResult both = runShell(QStringLiteral("printf 'to out'; printf 'to err' >&2"), options);
    EXPECT_TRUE(chunks.join(QString()).contains(QStringLiteral("to out")));
    EXPECT_TRUE(chunks.join(QString()).contains(QStringLiteral("to err")));
    EXPECT_EQ(both.output, QStringLiteral("to out"));
    EXPECT_EQ(both.errorOutput, QStringLiteral("to err"));
}

TEST(ProcessRunner, NonZeroExitIsAResult)
{
    const ProcessResult result = runShell(QStringLiteral("echo out; echo err >&2; exit 3"));
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, QStringLiteral("out\n"));
    EXPECT_EQ(result.errorOutput, QStringLiteral("err\n"));
    EXPECT_FALSE(result.killedBySignal);
}

// A tool a signal ended is told from one that exited with the signal's number: its words stop where it was cut off.
TEST(ProcessRunner, AToolEndedByASignalIsToldFromAnExit)
{
    const ProcessResult killed = runShell(QStringLiteral("echo 'Everything up-to-date' >&2; kill -TERM $$"));
    EXPECT_TRUE(killed.killedBySignal);
    EXPECT_EQ(killed.errorOutput, QStringLiteral("Everything up-to-date\n"));
    const ProcessResult exited = runShell(QStringLiteral("exit 15"));
    EXPECT_EQ(exited.exitCode, 15);
    EXPECT_FALSE(exited.killedBySignal);
}

TEST(ProcessRunner, TimeOutKillsTheToolAndNamesWholeSeconds)
{
    auto clock = std::make_shared<ManualClock>();
    ProcessRunner runner(clock);
    FirstLine started;
    pid_t pid = 0;
    started.react = [&](const QString &line) {
        pid = line.toInt();
        clock->advance(2.9);
    };
    ProcessRunOptions options;
    options.timeout = 2.9;
    options.onOutput = started.sink();
    try {
        awaitTask(runner.run(kShell, {QStringLiteral("-c"), QStringLiteral("echo $$; exec sleep 60")}, options));
        FAIL() << "the run outlived its time-out";
    } catch (const ProcessExecutionError &error) {
        EXPECT_EQ(error.kind(), ProcessExecutionError::Kind::timedOut);
        EXPECT_EQ(error.seconds(), 2.9);
        EXPECT_STREQ(error.what(), "The command did not finish within 2 seconds. Check your connection and try again.");
    }
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(processEndsWithin(pid, 1000));
}

TEST(ProcessRunner, TimeOutAlsoEndsWhatTheToolStarted)
{
    auto clock = std::make_shared<ManualClock>();
    FirstLine started;
    pid_t grandchild = 0;
    started.react = [&](const QString &line) {
        grandchild = line.toInt();
        clock->advance(1);
    };
    ProcessRunOptions options;
    options.timeout = 1;
    options.onOutput = started.sink();
    EXPECT_THROW(awaitTask(ProcessRunner(clock).run(kShell, {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $!; wait")},
                               options)),
        ProcessExecutionError);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(processEndsWithin(grandchild, 1000));
}

// A silence limit counts from the start and from each write, on either stream: a tool that keeps writing within it goes
// on however long it runs, and one that writes nothing for that long is ended with all it started.
TEST(ProcessRunner, ASilenceLimitEndsOnlyAToolThatStoppedWriting)
{
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    auto clock = std::make_shared<ManualClock>();
    QString seen;
    ProcessRunOptions options;
    options.silenceLimit = 10;
    options.onOutput = [&seen](const QString &chunk) { seen += chunk; };
    // The tool writes its group's id, then once more when the test lets it, then nothing.
    const QString script = QStringLiteral("echo $$; while [ ! -e '%1' ]; do sleep 0.01; done; echo more >&2; "
                                          "exec sleep 60")
                               .arg(go);
    bool ended = false;
    std::exception_ptr failure;
    auto driver = [&]() -> QCoro::Task<void> {
        try {
            auto running = ProcessRunner(clock).run(kShell, {QStringLiteral("-c"), script}, options);
            co_await running;
        } catch (...) {
            failure = std::current_exception();
        }
        ended = true;
    };
    auto driving = driver();
    ASSERT_TRUE(waitUntil([&] { return seen.contains(QLatin1Char('\n')); }));
    const pid_t pid = seen.section(QLatin1Char('\n'), 0, 0).toInt();
    clock->advance(8);
    writeFile(go, "");
    ASSERT_TRUE(waitUntil([&] { return seen.contains(QLatin1String("more")); }));
    // Ten seconds since the start, eight since the last write.
    clock->advance(8);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    clock->advance(2);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    try {
        std::rethrow_exception(failure);
    } catch (const ProcessExecutionError &error) {
        EXPECT_EQ(error.kind(), ProcessExecutionError::Kind::fellSilent);
        EXPECT_EQ(error.seconds(), 10);
        EXPECT_STREQ(error.what(), "The command made no progress for 10 seconds. Check your connection and try again.");
    } catch (...) {
        FAIL() << "the run did not fall silent";
    }
    EXPECT_TRUE(processEndsWithin(pid, 1000));

    // A run that ends leaves no sleeper behind.
    const ProcessResult quick
        = awaitTask(ProcessRunner(clock).run(kShell, {QStringLiteral("-c"), QStringLiteral("echo done")}, options));
    EXPECT_EQ(quick.output, QStringLiteral("done\n"));
    EXPECT_EQ(clock->sleeperCount(), 0);
}

TEST(ProcessRunner, TimeOutOfZeroOrBelowLaunchesNothing)
{
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("started"));
    for (double timeout : {0.0, -1.0}) {
        ProcessRunOptions options;
        options.timeout = timeout;
        EXPECT_THROW(
            awaitTask(ProcessRunner().run(QStringLiteral("/usr/bin/touch"), {marker}, options)), ProcessExecutionError);
    }
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ProcessRunner, RunThatEndsInTimeIgnoresItsTimeOut)
{
    auto clock = std::make_shared<ManualClock>();
    ProcessRunOptions options;
    options.timeout = 5;
    const ProcessResult result
        = awaitTask(ProcessRunner(clock).run(kShell, {QStringLiteral("-c"), QStringLiteral("echo done")}, options));
    EXPECT_EQ(result.output, QStringLiteral("done\n"));
    EXPECT_EQ(clock->sleeperCount(), 0);
}

TEST(ProcessRunner, CancellingEndsTheToolAndEverythingItStartedWithinASecond)
{
    CancellationSource source;
    FirstLine started;
    pid_t child = 0;
    pid_t grandchild = 0;
    QElapsedTimer sinceCancel;
    started.react = [&](const QString &line) {
        child = line.section(QLatin1Char(' '), 0, 0).toInt();
        grandchild = line.section(QLatin1Char(' '), 1, 1).toInt();
        sinceCancel.start();
        source.cancel();
    };
    ProcessRunOptions options;
    options.onOutput = started.sink();
    EXPECT_THROW(
        awaitTask(ProcessRunner().run(kShell, {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $$ $!; wait")},
                      options, source.token())),
        CancellationError);
    const qint64 elapsed = sinceCancel.elapsed();
    EXPECT_LT(elapsed, 1000);
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(processEndsWithin(child, int(std::max<qint64>(0, 1000 - elapsed))));
    EXPECT_TRUE(processEndsWithin(grandchild, int(std::max<qint64>(0, 1000 - sinceCancel.elapsed()))));
}

// An end of the program that skips the runs' own ends (the display gone, the main thread held) ends every tool that
// runs and what each started, from another thread than the runs', and returns only once they have all ended; a tool
// that has finished is left alone, and nothing is waited for once nothing runs.
TEST(ProcessRunner, EndingEveryChildEndsTheToolsAndWhatTheyStartedBeforeItReturns)
{
    QTemporaryDir folder;
    const QString done = folder.filePath(QStringLiteral("done"));
    ProcessRunner runner;
    EXPECT_TRUE(ProcessExecution::endEveryChild(QDeadlineTimer(0)));
    // A tool that has run and ended is no longer the program's to end.
    EXPECT_EQ(runShell(QStringLiteral("exit 0")).exitCode, 0);

    FirstLine started;
    pid_t child = 0;
    pid_t grandchild = 0;
    bool ended = false;
    started.react = [&](const QString &line) {
        child = line.section(QLatin1Char(' '), 0, 0).toInt();
        grandchild = line.section(QLatin1Char(' '), 1, 1).toInt();
        // As the display's end does it: from another thread, while the run's own thread waits for it.
        std::thread([&] { ended = ProcessExecution::endEveryChild(QDeadlineTimer(10000)); }).join();
        EXPECT_TRUE(processEndsWithin(child, 0));
        EXPECT_TRUE(processEndsWithin(grandchild, 0));
    };
    ProcessRunOptions options;
    options.onOutput = started.sink();
    const ProcessResult result = awaitTask(runner.run(kShell,
        {QStringLiteral("-c"), QStringLiteral("(sleep 60; touch '%1') & echo $$ $!; wait; touch '%1'").arg(done)},
        options));
    EXPECT_TRUE(ended);
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(result.killedBySignal);
    EXPECT_FALSE(QFileInfo::exists(done));
    EXPECT_TRUE(ProcessExecution::endEveryChild(QDeadlineTimer(0)));
}

TEST(ProcessRunner, CancelledBeforeTheCallLaunchesNothing)
{
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("started"));
    CancellationSource source;
    source.cancel();
    EXPECT_THROW(awaitTask(ProcessRunner().run(QStringLiteral("/usr/bin/touch"), {marker}, {}, source.token())),
        CancellationError);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ProcessRunner, BackgroundProcessHoldingThePipesDoesNotHoldTheRun)
{
    const ProcessResult result = runShell(QStringLiteral("sleep 60 & echo $!"));
    const pid_t background = result.output.trimmed().toInt();
    ASSERT_GT(background, 0);
    // Not the runner's to stop: it still runs after a normal end.
    EXPECT_EQ(::kill(background, 0), 0);
    ::kill(background, SIGKILL);
}

TEST(ProcessRunner, RunsThroughOneRunnerProceedSideBySide)
{
    ProcessRunner runner;
    auto both = [&]() -> QCoro::Task<QStringList> {
        auto first = runner.run(kShell, {QStringLiteral("-c"), QStringLiteral("echo one")});
        auto second = runner.run(kShell, {QStringLiteral("-c"), QStringLiteral("echo two")});
        const ProcessResult a = co_await std::move(first);
        const ProcessResult b = co_await std::move(second);
        co_return QStringList {a.output, b.output};
    };
    EXPECT_EQ(awaitTask(both()), (QStringList {QStringLiteral("one\n"), QStringLiteral("two\n")}));
}

} // namespace
