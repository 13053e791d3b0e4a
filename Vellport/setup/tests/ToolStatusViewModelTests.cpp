/*
 * Checks the row that tells whether a command-line tool is present and that offers to install the
 * GitHub CLI. A check runs the row's command and judges it by its exit status; the state is
 * "spinner" before the first answer and during later checks, and otherwise "installed" or
 * "missing". The fixture puts small shell scripts ahead of the system's tools through an
 * environment variable and replaces the installer with a coroutine that counts its calls, so
 * nothing is downloaded. Checks and installs run asynchronously, so the tests start them and then
 * wait with settle.
 */
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"
#include "ToolStatusViewModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A folder of tiny tools first on the search path: each named tool runs its shell body.
class ToolRowFixture
{
public:
    // Removed together with its scripts and markers, after the destructor body has put the search
    // path back.
    QTemporaryDir bin;
    // The variable belongs to the whole process, so its earlier value is kept. Unset and empty are
    // different cases: the destructor removes the variable in the first and restores the empty
    // text in the second.
    std::optional<QByteArray> savedSearchPath = qEnvironmentVariableIsSet("VELLPORT_TOOL_SEARCH_PATH")
        ? std::optional(qgetenv("VELLPORT_TOOL_SEARCH_PATH"))
        : std::nullopt;
    int installs = 0;
    // Read at the moment an install starts, so a test can change the outcome between two installs
    // of the same row.
    std::optional<QString> installFailure;

    // The system folders stay on the path because scripts call touch and sleep. A command that has
    // no script here may therefore resolve to a real tool.
    ToolRowFixture() { qputenv("VELLPORT_TOOL_SEARCH_PATH", bin.path().toUtf8() + ":/usr/bin:/bin"); }
    ~ToolRowFixture()
    {
        if (savedSearchPath)
            qputenv("VELLPORT_TOOL_SEARCH_PATH", *savedSearchPath);
        else
            qunsetenv("VELLPORT_TOOL_SEARCH_PATH");
    }
    void tool(const QString &name, const QString &body) const
    {
        const QString path = bin.filePath(name);
        writeFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
        // The script cannot be started without the execute permission. Calling this again with the
        // same name replaces the body, which is how a missing tool later turns up.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString marker(const QString &name) const { return bin.filePath(name); }
    std::unique_ptr<ToolStatusViewModel> row(const QString &command, const QStringList &arguments, bool preview = false)
    {
        GitHubCLISetupActions installer;
        // The lambda keeps a pointer to the fixture, so the fixture must outlive the row; tests
        // declare it first for that reason.
        installer.downloadAndOpenInstaller = [this]() -> QCoro::Task<QString> {
            ++installs;
            return installOutcome(installFailure);
        };
        return std::make_unique<ToolStatusViewModel>(command, arguments, preview, ProcessRunner(), installer);
    }
    // Being static and taking the failure by value, the coroutine relies neither on the lambda's
    // capture nor on installFailure staying unchanged.
    static QCoro::Task<QString> installOutcome(std::optional<QString> failure)
    {
        // The co_return below makes this a coroutine, so the exception is held in the task and
        // reaches the row where it awaits the result, not where it makes the call.
        if (failure)
            throw VellportError(QStringLiteral("GitHubCLIInstaller"), 501, *failure);
        co_return QStringLiteral("/tmp/gh_macOS_universal.pkg");
    }
};

TEST(ToolStatusViewModel, OnlyTheExitStatusCounts)
{
    struct Case
    {
        const char *body;
        const char *state;
    };
    // Output must not count either way: error text with exit 0 is still installed, and a printed
    // path with exit 1 is still missing. A shell returns 127 for a command it cannot find.
    const Case cases[] = {
        {"exit 0", "installed"},
        {"echo 'Xcode 15.0'; exit 0", "installed"},
        {"echo 'error' >&2; exit 0", "installed"},
        {"echo '/usr/bin/gh'; exit 1", "missing"},
        {"exit 127", "missing"},
    };
    for (const Case &c : cases) {
        ToolRowFixture fixture;
        fixture.tool(QStringLiteral("probe"), QLatin1String(c.body));
        const auto row = fixture.row(QStringLiteral("probe"), {QStringLiteral("-version")});
        EXPECT_EQ(row->state(), QStringLiteral("spinner"));
        row->check();
        ASSERT_TRUE(settle([&] { return !row->isChecking(); }));
        EXPECT_EQ(row->state(), QLatin1String(c.state)) << c.body;
    }
    ToolRowFixture fixture;
    // No script of this name exists. That must give a definite false, not an optional without a
    // value.
    const auto absent = fixture.row(QStringLiteral("no-such-tool-here"), {});
    absent->check();
    ASSERT_TRUE(settle([&] { return !absent->isChecking(); }));
    EXPECT_EQ(absent->isInstalled(), std::optional(false));
}

TEST(ToolStatusViewModel, TheInstallButtonBelongsOnlyToAMissingGitHubCLIRow)
{
    struct Case
    {
        const char *command;
        QStringList arguments;
        bool preview;
        bool gitHubCLI;
        bool button;
    };
    // Both command and argument decide: `which gh` is a GitHub CLI row, `which git` is not. The
    // scripts exit with 1, so a row lacks the button because of its kind or the preview, not
    // because its tool was found.
    const Case cases[] = {
        {"which", {QStringLiteral("gh")}, false, true, true},
        {"which", {QStringLiteral("gh")}, true, true, false},
        {"which", {QStringLiteral("git")}, false, false, false},
        {"xcodebuild", {QStringLiteral("-version")}, false, false, false},
        {"xcrun", {QStringLiteral("notarytool"), QStringLiteral("--version")}, false, false, false},
    };
    for (const Case &c : cases) {
        ToolRowFixture fixture;
        fixture.tool(QLatin1String(c.command), QStringLiteral("exit 1"));
        const auto row = fixture.row(QLatin1String(c.command), c.arguments, c.preview);
        EXPECT_EQ(row->isGitHubCLI(), c.gitHubCLI) << c.command;
        row->check();
        if (c.preview) {
            // Preview rows read "Installed" at once and run nothing.
            EXPECT_FALSE(row->isChecking());
            EXPECT_EQ(row->state(), QStringLiteral("installed"));
            // Calls the install directly, since a hidden button alone would not prove that a
            // preview row starts nothing.
            row->installGitHubCLI();
            EXPECT_EQ(fixture.installs, 0);
        }
        ASSERT_TRUE(settle([&] { return !row->isChecking(); }));
        EXPECT_EQ(row->showsInstallButton(), c.button) << c.command << " " << c.preview;
    }
}

TEST(ToolStatusViewModel, ARowNeverRunsTwoChecksAndShowsTheSpinnerWhileChecking)
{
    ToolRowFixture fixture;
    // Each run adds a line to "runs", reports through "started" and then waits for "go", so the
    // test decides how long a check lasts and needs no guesses about timing.
    fixture.tool(QStringLiteral("probe"),
        QStringLiteral("echo run >> '%1'; touch '%2'; while [ ! -e '%3' ]; do sleep 0.02; done; exit 0")
            .arg(fixture.marker(QStringLiteral("runs")), fixture.marker(QStringLiteral("started")),
                fixture.marker(QStringLiteral("go"))));
    const auto row = fixture.row(QStringLiteral("probe"), {});
    row->check();
    ASSERT_TRUE(settle([&] { return QFile::exists(fixture.marker(QStringLiteral("started"))); }));
    // An activation while the check runs starts nothing more.
    row->check();
    touch(fixture.marker(QStringLiteral("go")));
    ASSERT_TRUE(settle([&] { return !row->isChecking(); }));
    // A second run would have added a second line.
    EXPECT_EQ(readFile(fixture.marker(QStringLiteral("runs"))), QByteArray("run\n"));
    EXPECT_EQ(row->state(), QStringLiteral("installed"));

    // A known answer still shows the spinner while the next check runs.
    QFile::remove(fixture.marker(QStringLiteral("go")));
    // Both markers must be gone before the next check: a leftover "go" would let the script end at
    // once, and a leftover "started" would end the wait below too early.
    QFile::remove(fixture.marker(QStringLiteral("started")));
    row->check();
    EXPECT_EQ(row->state(), QStringLiteral("spinner"));
    ASSERT_TRUE(settle([&] { return QFile::exists(fixture.marker(QStringLiteral("started"))); }));
    // The row goes away: the check ends and keeps the earlier answer.
    row->cancelCheck();
    ASSERT_TRUE(settle([&] { return !row->isChecking(); }));
    // "go" was not created again, so the second run had no answer to give; this one comes from the
    // first check.
    EXPECT_EQ(row->isInstalled(), std::optional(true));
}

TEST(ToolStatusViewModel, AFailedInstallShowsTheInstallersOwnSentenceUntilTheNextInstall)
{
    ToolRowFixture fixture;
    fixture.tool(QStringLiteral("which"), QStringLiteral("exit 1"));
    const auto row = fixture.row(QStringLiteral("which"), {QStringLiteral("gh")});
    row->check();
    ASSERT_TRUE(settle([&] { return !row->isChecking(); }));
    ASSERT_TRUE(row->showsInstallButton());

    fixture.installFailure = QStringLiteral(
        "Install the GitHub CLI from your system's package manager (on Debian: sudo apt install gh), then check again.");
    // Counts failed installs as well as successful ones, so it marks the end of both installs
    // below.
    QSignalSpy finished(row.get(), &ToolStatusViewModel::installFinished);
    row->installGitHubCLI();
    ASSERT_TRUE(settle([&] { return finished.count() == 1; }));
    EXPECT_EQ(row->installError(), fixture.installFailure);

    // Installed by hand: the next check finds it, and the old message stays until a new install starts.
    fixture.tool(QStringLiteral("which"), QStringLiteral("exit 0"));
    row->check();
    ASSERT_TRUE(settle([&] { return !row->isChecking(); }));
    EXPECT_EQ(row->state(), QStringLiteral("installed"));
    EXPECT_EQ(row->installError(), fixture.installFailure);

    fixture.installFailure.reset();
    row->installGitHubCLI();
    // Looked at right after the call and again at the end: the message goes without waiting and
    // does not come back after a success.
    EXPECT_FALSE(row->installError().has_value());
    ASSERT_TRUE(settle([&] { return finished.count() == 2; }));
    EXPECT_FALSE(row->installError().has_value());
    EXPECT_EQ(fixture.installs, 2);
}

} // namespace
