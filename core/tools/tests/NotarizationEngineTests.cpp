/*
 * Drives NotarizationEngine through storing and verifying credentials, submitting and stapling,
 * and checks the tool arguments, log lines and errors that come out. Each engine test first
 * creates a MacToolsEnvironment, which records the tool calls and can be told to fail;
 * overrideTool() puts a shell script in place where a test needs special output. awaitTask() runs
 * a task to its end and passes its exception on, which expectVellportError() hands back for
 * inspection. The error codes tell the steps apart: 401 for storing, 502 for submitting and 503
 * for stapling.
 */
#include "AwaitTask.h"
#include "ToolTestSupport.h"
#include "tools/NotarizationEngine.h"
#include "tools/NotaryFailure.h"

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("abcd-efgh-ijkl-mnop");
// The expected log lines below spell this name out, so they must change with it.
const QString kProfile = QStringLiteral("JM_DBOFBHGY");

// "xcrun" is not in the list, because a recorded call keeps the program name apart from its
// arguments.
QStringList submitArguments(const QString &path, const QString &profile)
{
    return {QStringLiteral("notarytool"), QStringLiteral("submit"), path, QStringLiteral("--keychain-profile"), profile,
        QStringLiteral("--wait")};
}

// The engine object is gone after this call, but the profile stays known to the tools environment.
// Storing is a recorded call too, so tests that count calls clear them afterwards.
void storeProfile(const QString &profile = kProfile)
{
    awaitTask(NotarizationEngine().storeCredentials(
        profile, QStringLiteral("dev@example.com"), kPassword, QStringLiteral("VPTEST1234")));
}

TEST(NotarizationEngine, StoresCredentialsWithThePasswordOnStandardInputOnly)
{
    MacToolsEnvironment tools;
    LogSink log;
    awaitTask(NotarizationEngine().storeCredentials(
        kProfile, QStringLiteral("dev@example.com"), kPassword, QStringLiteral("VPTEST1234"), log.callback()));

    const auto calls = tools.calls(QStringLiteral("xcrun"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments,
        (QStringList {QStringLiteral("notarytool"), QStringLiteral("store-credentials"), kProfile,
            QStringLiteral("--apple-id"), QStringLiteral("dev@example.com"), QStringLiteral("--team-id"),
            QStringLiteral("VPTEST1234")}));
    EXPECT_EQ(calls[0].standardInput, kPassword.toUtf8() + '\n');
    // Other processes can read a command line in the process list, so the password must not appear
    // there, not even inside a longer argument.
    for (const QString &argument : calls[0].arguments)
        EXPECT_FALSE(argument.contains(kPassword));
    EXPECT_EQ(log.lines(),
        (QStringList {QStringLiteral("Storing notarization credentials in macOS Keychain..."),
            QStringLiteral("Success: Credentials stored under profile 'JM_DBOFBHGY'")}));

    // The stored profile now works; another does not.
    tools.clearCalls();
    EXPECT_TRUE(awaitTask(NotarizationEngine().verifyCredentials(kProfile)));
    // An unknown profile gives false, not an exception. The tool is still asked, hence the two
    // calls counted below.
    EXPECT_FALSE(awaitTask(NotarizationEngine().verifyCredentials(QStringLiteral("Other"))));
    ASSERT_EQ(tools.calls().size(), 2);
    EXPECT_EQ(tools.calls()[0].arguments,
        (QStringList {QStringLiteral("notarytool"), QStringLiteral("history"), QStringLiteral("--keychain-profile"),
            kProfile, QStringLiteral("--output-format"), QStringLiteral("json")}));
}

TEST(NotarizationEngine, RefusedCredentialsFailWithTheToolsMessage)
{
    MacToolsEnvironment tools;
    LogSink log;
    const VellportError error = expectVellportError([&] {
        awaitTask(NotarizationEngine().storeCredentials(
            kProfile, QStringLiteral("dev@example.com"), QStringLiteral("my-apple-id-password"), QStringLiteral("T"), log.callback()));
    });
    // The next test gets 401 as well, from a tool that exits with 3 and prints no HTTP status, so
    // the code stands for the failed step and is not read from the text.
    EXPECT_EQ(error.code(), 401);
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Error: HTTP status code: 401.")));
    EXPECT_TRUE(error.message().endsWith(QLatin1Char('\n'))) << "the tool's text is not trimmed";
    EXPECT_EQ(NotaryFailureClassifier::classify(error.message()), NotaryFailure::invalidCredentials);
    // The failure itself is not logged; only the exception carries it.
    EXPECT_EQ(log.lines(), QStringList {QStringLiteral("Storing notarization credentials in macOS Keychain...")});
    EXPECT_FALSE(awaitTask(NotarizationEngine().verifyCredentials(kProfile)));
}

TEST(NotarizationEngine, StoreFailureWithoutErrorOutputReportsStandardOutput)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    // Standard error stays empty here, so the message has to come from standard output, with its
    // line break kept.
    overrideTool(tools, folder, QStringLiteral("xcrun"), "printf 'Validation failed\\n'; exit 3\n");
    const VellportError error = expectVellportError(
        [] { awaitTask(NotarizationEngine().storeCredentials(kProfile, QStringLiteral("a"), kPassword, QStringLiteral("t"))); });
    EXPECT_EQ(error.code(), 401);
    EXPECT_EQ(error.message(), QStringLiteral("Validation failed\n"));
}

TEST(NotarizationEngine, NotarizesAndStaplesAnAcceptedFile)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    storeProfile();
    // The space shows that the path travels as one argument. The tools get the full path, the log
    // only the file name.
    const QString image = folder.filePath(QStringLiteral("App 1.0.dmg"));
    writeFile(image, "image");
    tools.clearCalls();

    LogSink log;
    awaitTask(NotarizationEngine().notarize(image, kProfile, log.callback()));

    const auto calls = tools.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].arguments, submitArguments(image, kProfile));
    EXPECT_EQ(calls[1].arguments, (QStringList {QStringLiteral("stapler"), QStringLiteral("staple"), image}));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("   Submitting App 1.0.dmg to Apple Notary Service (profile: 'JM_DBOFBHGY')..."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("   Success: Submission ID: ")));
    // 36 is the length of a UUID as text: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(lines[1].size(), QStringLiteral("   Success: Submission ID: ").size() + 36);
    EXPECT_EQ(lines[2], QStringLiteral("   Waiting for Apple Notary processing..."));
    EXPECT_EQ(lines[3], QStringLiteral("   Success: Apple Notarization accepted"));
    EXPECT_EQ(lines[4], QStringLiteral("   Stapling Gatekeeper ticket to App 1.0.dmg..."));
    EXPECT_EQ(lines[5], QStringLiteral("   Success: Gatekeeper ticket successfully stapled to App 1.0.dmg"));
}

TEST(NotarizationEngine, RejectedSubmissionsFailAndAreNotStapled)
{
    const struct
    {
        const char *mode;
        std::optional<NotaryFailure> kind; // of the message, when the tool's output tells
        bool invalidLine;
    } cases[] = {
        {"invalid", std::nullopt, true},
        {"invalid-exit", std::nullopt, true},
        {"missing-profile", NotaryFailure::missingProfile, false},
        {"connection", NotaryFailure::connection, false},
        {"invalid-credentials", NotaryFailure::invalidCredentials, false},
    };
    for (const auto &c : cases) {
        // A new environment for each case keeps the failure mode and the recorded calls of one
        // case out of the next.
        MacToolsEnvironment tools;
        QTemporaryDir folder;
        storeProfile();
        const QString image = folder.filePath(QStringLiteral("App.dmg"));
        writeFile(image, "image");
        // Set after storeProfile(), which runs notarytool itself and has to succeed.
        tools.setFailure(QStringLiteral("notarytool"), QString::fromLatin1(c.mode));
        tools.clearCalls();
        LogSink log;
        const VellportError error
            = expectVellportError([&] { awaitTask(NotarizationEngine().notarize(image, kProfile, log.callback())); });
        EXPECT_EQ(error.code(), 502) << c.mode;
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Notarization failed or was marked Invalid:\n"))) << c.mode;
        // Unlike the messages of a failed store or staple, this one is trimmed at both ends.
        EXPECT_EQ(error.message(), error.message().trimmed());
        if (c.kind) {
            EXPECT_EQ(NotaryFailureClassifier::classify(error.message()), *c.kind) << c.mode;
        }
        // Checked both ways: where the flag is false the line must be absent, so that a lost
        // connection is not logged as a verdict from Apple.
        EXPECT_EQ(log.lines().contains(QStringLiteral("   Error: Apple Notarization marked as Invalid")), c.invalidLine);
        EXPECT_EQ(tools.calls().size(), 1) << "nothing is stapled";
    }
}

TEST(NotarizationEngine, StaplingFailureKeepsTheStaplersMessageAsItIs)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    storeProfile();
    const QString image = folder.filePath(QStringLiteral("App.dmg"));
    writeFile(image, "image");
    // Only the stapler fails, so the submission before it is accepted, and 503 instead of 502
    // tells the caller which of the two steps went wrong.
    tools.setFailure(QStringLiteral("stapler"), QStringLiteral("fail"));
    const VellportError error = expectVellportError([&] { awaitTask(NotarizationEngine().notarize(image, kProfile)); });
    EXPECT_EQ(error.code(), 503);
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Stapling failed: CloudKit query for App.dmg")));
    EXPECT_TRUE(error.message().endsWith(QStringLiteral("The staple and validate action failed! Error 65.\n")));
}

TEST(NotarizationEngine, ProgressLinesAreLoggedOncePerStage)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    // What each group of lines leads to: "id: short" logs nothing, the padded ID is logged
    // trimmed, and the second full ID is ignored because one was already reported. The three
    // progress lines give one "Waiting" line, and the two accepted lines, which differ in case and
    // indent, give one success. "Invalid" is not merged: it comes once on each output stream and
    // is logged twice.
    overrideTool(tools, folder, QStringLiteral("xcrun"),
        "if [ \"$1\" = stapler ]; then exit 0; fi\n"
        "echo 'id: short'\n"
        "echo '  id: 0123456789abcdef  '\n"
        "echo 'id: fedcba9876543210'\n"
        "echo 'Current status: In Progress...'; echo 'Waiting for processing to complete.'; echo 'In Progress'\n"
        "echo '  status: accepted'; echo 'status: Accepted'\n"
        "echo 'status: Invalid'; echo 'status: Invalid' >&2\n");
    LogSink log;
    // The script ends with exit code 0, so the 502 comes from the "Invalid" in its output, which
    // outweighs the earlier "Accepted". a.zip is never created; the path alone is enough to get as
    // far as the tool.
    const VellportError error = expectVellportError(
        [&] { awaitTask(NotarizationEngine().notarize(folder.filePath(QStringLiteral("a.zip")), QString(), log.callback())); });
    EXPECT_EQ(error.code(), 502);
    EXPECT_EQ(log.lines(),
        (QStringList {QStringLiteral("   Submitting a.zip to Apple Notary Service (profile: '')..."),
            QStringLiteral("   Success: Submission ID: 0123456789abcdef"),
            QStringLiteral("   Waiting for Apple Notary processing..."),
            QStringLiteral("   Success: Apple Notarization accepted"),
            QStringLiteral("   Error: Apple Notarization marked as Invalid"),
            QStringLiteral("   Error: Apple Notarization marked as Invalid")}));
}

TEST(NotarizationEngine, CancellingStopsTheSubmissionAndStaplesNothing)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    // The submission waits for a verdict that never comes; its first line tells the test it is running.
    overrideTool(tools, folder, QStringLiteral("xcrun"),
        "if [ \"$1\" = stapler ]; then touch \"$0.stapled\"; exit 0; fi\n"
        "echo 'id: 0123456789abcdef'; exec sleep 60\n");
    CancellationSource source;
    // Cancelling from inside the log callback makes sure that the tool is still running at that
    // moment. `exec` lets sleep take the shell's place, so stopping that one process leaves no
    // sleeping child behind.
    ToolLog log = [&source](const QString &line) {
        if (line.contains(QLatin1String("Submission ID")))
            source.cancel();
    };
    EXPECT_THROW(awaitTask(NotarizationEngine().notarize(
                               folder.filePath(QStringLiteral("a.dmg")), kProfile, log, source.token())),
        CancellationError);
    // The script would create this marker beside itself ("$0.stapled") if it were called as the
    // stapler, so its absence shows that stapling never began.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("bin/xcrun.stapled"))));
}

TEST(NotarizationEngine, AnAlreadyCancelledCallerRunsNoTool)
{
    MacToolsEnvironment tools;
    storeProfile();
    tools.clearCalls();
    CancellationSource source;
    source.cancel();
    EXPECT_THROW(awaitTask(NotarizationEngine().notarize(QStringLiteral("/tmp/a.dmg"), kProfile, {}, source.token())),
        CancellationError);
    // The profile was stored above, so this false comes from the cancellation alone. Verifying
    // answers false where notarizing and storing throw.
    EXPECT_FALSE(awaitTask(NotarizationEngine().verifyCredentials(kProfile, source.token())));
    EXPECT_THROW(awaitTask(NotarizationEngine().storeCredentials(kProfile, QStringLiteral("dev@example.com"), kPassword,
                     QStringLiteral("VPTEST1234"), {}, source.token())),
        CancellationError);
    EXPECT_TRUE(tools.calls().isEmpty());
}

TEST(NotaryFailure, ClassifiesTheToolsMessages)
{
    // The rows fix three rules. Case does not matter: "not found" and "Not Found" both count.
    // Credentials come before connection, so "401 after a network error" is invalidCredentials.
    // The word "profile" is not enough by itself: "the profile is damaged" stays unknown, as does
    // an empty message.
    const struct
    {
        QString message;
        NotaryFailure kind;
    } cases[] = {
        {QString(), NotaryFailure::unknown},
        {QStringLiteral("HTTP status code: 401"), NotaryFailure::invalidCredentials},
        {QStringLiteral("Error: Invalid Credentials"), NotaryFailure::invalidCredentials},
        {QStringLiteral("Your username or password is incorrect."), NotaryFailure::invalidCredentials},
        {QStringLiteral("Error: No Keychain Password Item found for profile: X"), NotaryFailure::missingProfile},
        {QStringLiteral("credentials not found in keychain"), NotaryFailure::missingProfile},
        {QStringLiteral("Profile 'x' could not find a match"), NotaryFailure::missingProfile},
        {QStringLiteral("The profile was Not Found"), NotaryFailure::missingProfile},
        {QStringLiteral("The command did not finish within 20 seconds. Check your connection and try again."),
            NotaryFailure::connection},
        {QStringLiteral("request timed out"), NotaryFailure::connection},
        {QStringLiteral("Timeout"), NotaryFailure::connection},
        {QStringLiteral("network is down"), NotaryFailure::connection},
        {QStringLiteral("You are offline"), NotaryFailure::connection},
        {QStringLiteral("Could not resolve host: notary"), NotaryFailure::connection},
        {QStringLiteral("No Internet"), NotaryFailure::connection},
        {QStringLiteral("401 after a network error"), NotaryFailure::invalidCredentials},
        {QStringLiteral("the profile is damaged"), NotaryFailure::unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NotaryFailureClassifier::classify(c.message), c.kind) << c.message.toStdString();
}

} // namespace
