#include "AwaitTask.h"
#include "ToolTestSupport.h"
#include "tools/XcodeEnvironmentValidator.h"

#include <gtest/gtest.h>

namespace {

// Shared ending of the 412 and 500 messages. The 404 message does without it, because there is no
// point in selecting Xcode when the tools are missing.
const QString kInstructions = QStringLiteral(
    "Run this command in Terminal to point to Xcode:\nsudo xcode-select -s /Applications/Xcode.app/Contents/Developer\n"
    "(or select Xcode in Xcode \u2794 Settings \u2794 Locations \u2794 Command Line Tools).");

// A working xcodebuild settles the matter with a single -version call, so a second recorded call
// of either tool fails the test.
TEST(XcodeEnvironmentValidator, WorkingXcodeBuildPassesWithoutAskingXcodeSelect)
{
    MacToolsEnvironment tools;
    awaitTask(XcodeEnvironmentValidator().validate());
    ASSERT_EQ(tools.calls().size(), 1);
    EXPECT_EQ(tools.calls().first().tool, QStringLiteral("xcodebuild"));
    EXPECT_EQ(tools.calls().first().arguments, QStringList {QStringLiteral("-version")});
}

TEST(XcodeEnvironmentValidator, FailuresAreSortedIntoOneOfThreeErrors)
{
    // Code 412 is expected when either tool shows that the command line tools are selected, 404
    // when xcode-select reports nothing to select, and 500 when xcodebuild fails without a known
    // cause.
    const struct
    {
        const char *xcodebuild;
        const char *xcodeSelect;
        int code;
        QString message;
    } cases[] = {
        {"silent", "command-line-tools", 412,
            QStringLiteral("Xcode is not selected as the active developer directory.\n\n") + kInstructions},
        {"command-line-tools", "", 412,
            QStringLiteral("Xcode is not selected as the active developer directory.\n\n") + kInstructions},
        {"silent", "", 500,
            QStringLiteral("Xcode configuration issue: xcodebuild could not be executed.\n\n") + kInstructions},
        {"silent", "missing", 404,
            QStringLiteral("Xcode Command Line Tools are missing. Run 'xcode-select --install' in Terminal or install Xcode.")},
    };
    for (const auto &c : cases) {
        MacToolsEnvironment tools;
        tools.setFailure(QStringLiteral("xcodebuild"), QString::fromLatin1(c.xcodebuild));
        tools.setFailure(QStringLiteral("xcode-select"), QString::fromLatin1(c.xcodeSelect));
        const VellportError error = expectVellportError([] { awaitTask(XcodeEnvironmentValidator().validate()); });
        EXPECT_EQ(error.domain(), QStringLiteral("Vellport"));
        EXPECT_EQ(error.code(), c.code) << c.xcodebuild << "/" << c.xcodeSelect;
        EXPECT_EQ(error.message(), c.message);
        // xcode-select is asked exactly once per failure, including the second row, where the
        // output of xcodebuild would already have been enough to decide.
        ASSERT_EQ(tools.calls(QStringLiteral("xcode-select")).size(), 1);
        EXPECT_EQ(tools.calls(QStringLiteral("xcode-select")).first().arguments, QStringList {QStringLiteral("-p")});
    }
}

TEST(XcodeEnvironmentValidator, ConfigurationIssueQuotesTheToolsComplaint)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    // The complaint is written to standard error with two spaces on both sides. The expected
    // message has none, so the quoted text must be trimmed before it replaces the general
    // sentence.
    overrideTool(tools, folder, QStringLiteral("xcodebuild"),
        "echo '  xcodebuild: error: You have not agreed to the Xcode license agreements.  ' >&2; exit 69\n");
    const VellportError error = expectVellportError([] { awaitTask(XcodeEnvironmentValidator().validate()); });
    EXPECT_EQ(error.code(), 500);
    EXPECT_EQ(error.message(),
        QStringLiteral("Xcode configuration issue: xcodebuild: error: You have not agreed to the Xcode license agreements.\n\n")
            + kInstructions);
}

// Stands for a machine where neither program can be launched. It throws instead of returning a
// failed exit status, which is a different path through the validator.
class UnstartableReader : public XcodeEnvironmentReading
{
public:
    QCoro::Task<ProcessResult> run(QString command, QStringList, CancellationToken) const override
    {
        // Noted before the throw, so that the attempt is recorded even though it fails.
        started->append(command);
        throw makeVellportError(QStringLiteral("Could not start ") + command + QLatin1Char('.'));
        // Not reached, but its presence makes this function a coroutine. The exception is
        // therefore stored in the task and rethrown when the validator awaits it; without this
        // line it would leave run() directly at the call.
        co_return {};
    }
    // Held through a pointer because run() is const and could not append to a plain list member.
    std::shared_ptr<QStringList> started = std::make_shared<QStringList>();
};

TEST(XcodeEnvironmentValidator, NeitherToolStartingMeansTheToolsAreMissing)
{
    auto reader = std::make_shared<UnstartableReader>();
    const VellportError error = expectVellportError([&] { awaitTask(XcodeEnvironmentValidator(reader).validate()); });
    EXPECT_EQ(error.code(), 404);
    // The failure to start xcodebuild must not end the check: xcode-select is still tried, and
    // only then are the tools reported as missing.
    EXPECT_EQ(*reader->started, (QStringList {QStringLiteral("xcodebuild"), QStringLiteral("xcode-select")}));
}

TEST(XcodeEnvironmentValidator, ArchiveFailureMessages)
{
    const QString repeated = QStringLiteral("/src/App/View.swift:3:1: error: cannot find 'x' in scope");
    QStringList five;
    // arg() fills in both places marked %1, so the five lines differ in file name and in text.
    // None of them is a repeat, which leaves the limit on listed errors as the only reason to drop
    // any.
    for (int i = 0; i < 5; ++i)
        five << QStringLiteral("/src/F%1.swift:1:1: error: problem %1").arg(i);
    // Seven characters of prefix and 1993 more make 2000. The message is expected to keep the
    // first 500, that is the prefix and 493 times x.
    const QString longLine = QStringLiteral("error: ") + QString(1993, QLatin1Char('x'));
    // Lines with a compiler-style error are listed, without repeats and at most three. In the
    // second row five copies of one line, one of them indented, shrink to one and leave room for
    // two others; in the third, five distinct errors are cut to three. Without such lines, a
    // single telling line is quoted after the heading, and if there is none the user is sent to
    // the build log.
    const struct
    {
        QString output;
        QString message;
    } cases[] = {
        {QStringLiteral("xcode-select: error: tool 'xcodebuild' requires Xcode, but active developer directory "
                        "'/Library/Developer/CommandLineTools' is a command line tools instance\n"),
            QStringLiteral("Active developer directory is set to Command Line Tools instead of Xcode.app. Run in "
                           "Terminal: sudo xcode-select -s /Applications/Xcode.app/Contents/Developer (or select "
                           "Xcode in Xcode Settings \u2794 Locations).")},
        {QStringList {repeated, repeated, QStringLiteral("  ") + repeated, repeated, repeated,
             QStringLiteral("/src/A.swift:1:1: fatal error: module 'Sparkle' not found"),
             QStringLiteral("/src/B.swift:2:2: error: other")}
                .join(QLatin1Char('\n')),
            QStringLiteral("Xcode archive failed:\n") + repeated
                + QStringLiteral("\n/src/A.swift:1:1: fatal error: module 'Sparkle' not found\n/src/B.swift:2:2: error: other")},
        {five.join(QStringLiteral("\r\n")), QStringLiteral("Xcode archive failed:\n") + five.mid(0, 3).join(QLatin1Char('\n'))},
        {QStringLiteral("note: x\n** ARCHIVE FAILED **\n"),
            QStringLiteral("Xcode archive failed. Open the build log for diagnostic details.")},
        {QString(), QStringLiteral("Xcode archive failed. Open the build log for diagnostic details.")},
        {QStringLiteral("warning: a\n   ") + longLine + QStringLiteral("\n"),
            QStringLiteral("Xcode archive failed. ") + longLine.left(500)},
        {QStringLiteral("Signing...\nCodeSign failed with a nonzero exit code\n"),
            QStringLiteral("Xcode archive failed. CodeSign failed with a nonzero exit code")},
        {QStringLiteral("xcodebuild: error: Unable to find a destination matching the provided destination specifier\n"),
            // It holds ": error:", so it is listed like a compiler error.
            QStringLiteral("Xcode archive failed:\nxcodebuild: error: Unable to find a destination matching the provided "
                           "destination specifier")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XcodeEnvironmentValidator::archiveFailureMessage(c.output), c.message);
}

// The limit of 500 counts whole visible characters. The prefix uses 7, which leaves 493 flags of 4
// units each, so 7 + 493 * 4 = 1979 units remain. Cutting at 500 units instead would keep 123
// flags and then split the next one.
TEST(XcodeEnvironmentValidator, LongLinesAreCutByCharactersNotCodeUnits)
{
    // Each flag is one character of four UTF-16 units.
    QString flags;
    for (int i = 0; i < 600; ++i)
        flags += QStringLiteral("\U0001F1E9\U0001F1EA");
    const QString message = XcodeEnvironmentValidator::archiveFailureMessage(QStringLiteral("error: ") + flags);
    // Removes the heading by its length, so that the comparison covers just the shortened line.
    const QString kept = message.mid(QStringLiteral("Xcode archive failed. ").size());
    EXPECT_EQ(kept, (QStringLiteral("error: ") + flags).left(7 + 493 * 4));
}

} // namespace
