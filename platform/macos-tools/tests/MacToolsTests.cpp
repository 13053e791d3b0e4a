#include "MacToolsEnvironment.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct ToolRun
{
    int exitCode;
    QString out;
    QString err;
};

ToolRun runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/env"), QStringList{tool} + arguments);
    process.waitForFinished(20000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(MacToolsEnvironment, StandInsComeFirstAndLogTheirArguments)
{
    MacToolsEnvironment tools;
    const ToolRun run = runTool(QStringLiteral("xcode-select"), {QStringLiteral("-p")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("/Applications/Xcode.app/Contents/Developer\n"));

    const auto calls = tools.calls(QStringLiteral("xcode-select"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().arguments, QStringList{QStringLiteral("-p")});
    EXPECT_TRUE(tools.calls(QStringLiteral("codesign")).isEmpty());
}

TEST(MacToolsEnvironment, FailureSwitchesReachTheToolAndAreRestored)
{
    {
        MacToolsEnvironment tools;
        tools.setFailure(QStringLiteral("xcode-select"), QStringLiteral("command-line-tools"));
        EXPECT_EQ(runTool(QStringLiteral("xcode-select"), {QStringLiteral("-p")}).out,
                  QStringLiteral("/Library/Developer/CommandLineTools\n"));
        tools.setFailure(QStringLiteral("xcode-select"), QStringLiteral("missing"));
        EXPECT_EQ(runTool(QStringLiteral("xcode-select"), {QStringLiteral("-p")}).exitCode, 2);
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet("VELLPORT_FAIL_XCODE_SELECT"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("VELLPORT_TOOLS_STATE"));
}

TEST(MacToolsEnvironment, FailureVariableNames)
{
    EXPECT_EQ(macToolFailureVariable(QStringLiteral("notarytool")), QByteArray("VELLPORT_FAIL_NOTARYTOOL"));
    EXPECT_EQ(macToolFailureVariable(QStringLiteral("xcode-select")), QByteArray("VELLPORT_FAIL_XCODE_SELECT"));
}

} // namespace
