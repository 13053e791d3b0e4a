/*
 * Runs ReleaseNotesGenerator on real git repositories made by GitSandbox and checks the notes, the
 * log lines and the git commands behind them. The generator asks git for the latest tag, reads the
 * commit subjects after it, or the newest ten if there is no tag, and turns them into labelled
 * lines, newest first. When no line is left, a generic one takes their place. The generate helper
 * fixes the app name and version, which is why the expected texts share one heading; the rules for
 * a single subject are tested through noteLine, without a repository.
 */
#include "AwaitTask.h"
#include "GitSandbox.h"
#include "tools/ReleaseNotesGenerator.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Generated
{
    QString notes;
    QStringList log;
};

Generated generate(const QString &folder, std::optional<QString> path = std::nullopt)
{
    Generated result;
    // The callback refers to the local result, so the task has to finish before this function
    // returns; awaitTask sees to that by handing back the finished notes.
    result.notes = awaitTask(ReleaseNotesGenerator().generate(folder, QStringLiteral("Orbit"), QStringLiteral("2.1"), path,
        [&result](const QString &line) { result.log.append(line); }));
    return result;
}

TEST(ReleaseNotesGenerator, SubjectsSinceTheTagBecomeLabelledLines)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("app"));
    sandbox.commit(repo, QStringLiteral("feat: before the tag"));
    sandbox.git(repo, {QStringLiteral("tag"), QStringLiteral("v1.0")});
    // Committed oldest first, so the notes list them in reverse. The chore and merge subjects give
    // no line, which leaves three of the five.
    for (const char *subject : {"tweak spacing", "chore: deps", "Merge branch main", "fix: crash on launch", "feat(ui): add dark mode"})
        sandbox.commit(repo, QString::fromUtf8(subject));

    const Generated generated = generate(repo);
    EXPECT_EQ(generated.notes,
        QStringLiteral("# What's New in Orbit 2.1\n\n"
                       "- **New**: add dark mode\n"
                       "- **Fix**: crash on launch\n"
                       "- **Update**: Tweak spacing\n"));
    EXPECT_EQ(generated.log,
        QStringList({QStringLiteral("Generating release notes from git history for Orbit..."),
            QStringLiteral("Success: Release notes generated (3 items)")}));
}

TEST(ReleaseNotesGenerator, EachSubjectIsSortedByTheFirstMatchingRule)
{
    // An expected nullopt means the subject is dropped. Labels need the lower-case prefix, so
    // "Feat: x" becomes an Update, while the dropping rules ignore case, as "RELEASE 2.0" shows.
    // Only Update lines get a capital first letter. That letter may take two UTF-16 units, as in
    // the "ngl" row, or grow into two letters, as ß becomes SS, so changing a single QChar is not
    // enough. The split literals before "ber" are needed because b and e are hex digits and would
    // otherwise extend the \x88 escape.
    const std::vector<std::pair<const char *, std::optional<QString>>> cases {
        {"feat(ui): add dark mode", QStringLiteral("- **New**: add dark mode")},
        {"feat:no space", QStringLiteral("- **New**: no space")},
        {"feature: x", QStringLiteral("- **New**: feature: x")},
        {"Feat: x", QStringLiteral("- **Update**: Feat: x")},
        {"fix(core):   trimmed", QStringLiteral("- **Fix**: trimmed")},
        {"perf: faster load", QStringLiteral("- **Performance**: faster load")},
        {"refactor: split engine", QStringLiteral("- **Improvement**: split engine")},
        {"docs(readme): typo", QStringLiteral("- **Polish**: typo")},
        {"style: lint", QStringLiteral("- **Polish**: lint")},
        {"  tweak spacing  ", QStringLiteral("- **Update**: Tweak spacing")},
        {"ünicode first", QStringLiteral("- **Update**: Ünicode first")},
        {"\xF0\x90\x90\xA8ngl outside the basic plane", QString::fromUtf8("- **Update**: \xF0\x90\x90\x80ngl outside the basic plane")},
        {"u\xCC\x88" "ber decomposed", QString::fromUtf8("- **Update**: U\xCC\x88" "ber decomposed")},
        {"\xC3\x9Fig", QString::fromUtf8("- **Update**: SSig")},
        {"Release 2.0", std::nullopt},
        {"RELEASE 2.0", std::nullopt},
        {"Releases are nice", QStringLiteral("- **Update**: Releases are nice")},
        {"Bump Version to 1.3", std::nullopt},
        {"merge branch 'x'", std::nullopt},
        {"Merged it", QStringLiteral("- **Update**: Merged it")},
        {"Chores", std::nullopt},
        {"   ", std::nullopt},
    };
    // The rows share one check, so the subject is printed to tell which of them failed.
    for (const auto &[subject, expected] : cases)
        EXPECT_EQ(ReleaseNotesGenerator::noteLine(QString::fromUtf8(subject)), expected) << subject;
}

TEST(ReleaseNotesGenerator, WithoutTagsTheLatestTenCommitsAreUsed)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("app"));
    for (int i = 1; i <= 12; ++i)
        sandbox.commit(repo, QStringLiteral("change %1").arg(i));
    const Generated generated = generate(repo);
    QStringList expected;
    // Of twelve commits the newest ten remain, so the list runs from change 12 down to change 3.
    for (int i = 12; i >= 3; --i)
        expected.append(QStringLiteral("- **Update**: Change %1").arg(i));
    EXPECT_EQ(generated.notes, QStringLiteral("# What's New in Orbit 2.1\n\n") + expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_EQ(generated.log.last(), QStringLiteral("Success: Release notes generated (10 items)"));
}

TEST(ReleaseNotesGenerator, NothingWorthNotingGivesTheGenericLine)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("app"));
    sandbox.commit(repo, QStringLiteral("feat: shipped"));
    sandbox.git(repo, {QStringLiteral("tag"), QStringLiteral("v1")});
    const QString generic = QStringLiteral("# What's New in Orbit 2.1\n\n"
                                           "- **General Improvements**: Performance optimizations and stability refinements.\n");

    // No commit since the tag.
    EXPECT_EQ(generate(repo).notes, generic);
    // Only housekeeping since the tag.
    sandbox.commit(repo, QStringLiteral("chore: deps"));
    sandbox.commit(repo, QStringLiteral("Bump version to 1.3"));
    const Generated housekeeping = generate(repo);
    EXPECT_EQ(housekeeping.notes, generic);
    // Both commits since the tag are dropped, so the count of 1 matches the single generic line
    // and not the commits read.
    EXPECT_EQ(housekeeping.log.last(), QStringLiteral("Success: Release notes generated (1 items)"));
    // Not a repository at all.
    GitSandbox other;
    EXPECT_EQ(generate(other.path(QString())).notes, generic);
}

// Read as an option, --all would bring back both commits; as a path it matches no file, and the
// generic line results.
TEST(ReleaseNotesGenerator, APathLimitsTheCommitsAndAnEmptyPathDoesNot)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("app"));
    sandbox.commit(repo, QStringLiteral("feat: app change"), QStringLiteral("App/main.swift"));
    sandbox.commit(repo, QStringLiteral("fix: site change"), QStringLiteral("Site/index.html"));

    EXPECT_EQ(generate(repo, QStringLiteral("App")).notes, QStringLiteral("# What's New in Orbit 2.1\n\n- **New**: app change\n"));
    // The optional does hold a value here, an empty string, so testing only whether it is set
    // would send git an empty path.
    EXPECT_EQ(generate(repo, QString()).notes,
        QStringLiteral("# What's New in Orbit 2.1\n\n- **Fix**: site change\n- **New**: app change\n"));
    // A path that looks like an option is still a path.
    EXPECT_EQ(generate(repo, QStringLiteral("--all")).notes,
        QStringLiteral("# What's New in Orbit 2.1\n\n- **General Improvements**: Performance optimizations and stability refinements.\n"));
}

TEST(ReleaseNotesGenerator, RunsExactlyTheseGitCommands)
{
    GitSandbox sandbox;
    // The folder is compared as text with the first item of each recorded call, so it has to be in
    // its cleaned form.
    const QString repo = QDir::cleanPath(sandbox.makeRepository(QStringLiteral("app")));
    sandbox.commit(repo, QStringLiteral("feat: first"));
    // Recording starts after the setup commit. The tag command below is not among the expected
    // calls either, so only the generator's own calls may appear.
    sandbox.logGitCalls();
    generate(repo);
    sandbox.git(repo, {QStringLiteral("tag"), QStringLiteral("v1.0")});
    generate(repo, QStringLiteral("App"));

    const QStringList describe {repo, QStringLiteral("describe"), QStringLiteral("--tags"), QStringLiteral("--abbrev=0")};
    // The first run finds no tag and limits the log to ten commits; the second uses the range
    // v1.0..HEAD without a limit. Revisions follow --end-of-options and paths follow --, so
    // neither can be read as an option.
    const QList<QStringList> expected {
        describe,
        {repo, QStringLiteral("log"), QStringLiteral("-n"), QStringLiteral("10"), QStringLiteral("--pretty=format:%s"),
            QStringLiteral("--end-of-options")},
        describe,
        {repo, QStringLiteral("log"), QStringLiteral("--pretty=format:%s"), QStringLiteral("--end-of-options"),
            QStringLiteral("v1.0..HEAD"), QStringLiteral("--"), QStringLiteral("App")},
    };
    EXPECT_EQ(sandbox.gitCalls(), expected);
}

TEST(ReleaseNotesGenerator, ATagNamedLikeAnOptionStaysAName)
{
    GitSandbox sandbox;
    const QString repo = sandbox.makeRepository(QStringLiteral("app"));
    sandbox.commit(repo, QStringLiteral("feat: first"));
    // git's own tag command refuses such names; a fetched or hand-made ref does not.
    const QString target = sandbox.path(QStringLiteral("written-by-git"));
    // The tag has to point at the first commit, before the fix is added, so that the range after
    // it holds the fix alone.
    sandbox.git(repo, {QStringLiteral("update-ref"), QStringLiteral("refs/tags/--output=") + target, QStringLiteral("HEAD")});
    sandbox.commit(repo, QStringLiteral("fix: after the odd tag"));

    const Generated generated = generate(repo);
    EXPECT_EQ(generated.notes, QStringLiteral("# What's New in Orbit 2.1\n\n- **Fix**: after the odd tag\n"));
    // If git took the range as an option, --output= would make it write a file whose name is the
    // target plus "..HEAD".
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("..HEAD")));
    // The wildcard also catches a file written under the target's name with some other ending, or
    // with none.
    EXPECT_TRUE(QDir(sandbox.path(QString())).entryList({QStringLiteral("written-by-git*")}).isEmpty());
}

} // namespace
