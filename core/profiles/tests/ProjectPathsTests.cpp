/*
 * Checks three path helpers on made-up absolute paths, where text alone decides the answer, and on
 * real folders in a temporary directory, where symbolic links have to be resolved. The expected
 * values on disk are built from the canonical temporary path, since the results come back with
 * links resolved.
 */
#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProjectPaths, ProjectRootDirectory)
{
    // A trailing project or workspace bundle, in either letter case, or a plain file name is
    // dropped, while a trailing slash marks a folder that is kept. Dot segments are cleaned even
    // though nothing exists at these paths.
    const struct
    {
        const char *path;
        const char *root;
    } cases[] = {
        {"/nonexistent-vp/u/App/App.xcodeproj", "/nonexistent-vp/u/App"},
        {"/nonexistent-vp/u/App/App.XCWorkspace", "/nonexistent-vp/u/App"},
        {"/nonexistent-vp/u/App/file.txt", "/nonexistent-vp/u/App"},
        {"/nonexistent-vp/u/New/", "/nonexistent-vp/u/New"},
        {"/nonexistent-vp/u/./App/../App/App.xcodeproj/", "/nonexistent-vp/u/App"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(projectRootDirectory(QString::fromUtf8(c.path)), QString::fromUtf8(c.root)) << c.path;

    QTemporaryDir temp;
    const QString folder = QFileInfo(temp.path()).canonicalFilePath() + QStringLiteral("/App");
    QDir().mkpath(folder);
    EXPECT_EQ(projectRootDirectory(folder), folder);
    // A link to the folder resolves to the folder.
    QFile::link(folder, temp.path() + QStringLiteral("/Link"));
    EXPECT_EQ(projectRootDirectory(temp.path() + QStringLiteral("/Link/App.xcodeproj")), folder);
}

TEST(ProjectPaths, RelativePathComparesWholeComponents)
{
    EXPECT_EQ(relativePath(QStringLiteral("/nonexistent-vp/b/c/d.txt"), QStringLiteral("/nonexistent-vp/b")),
        QStringLiteral("c/d.txt"));
    // The base itself has no relative path, so the answer is nullopt and not an empty string.
    EXPECT_EQ(relativePath(QStringLiteral("/nonexistent-vp/b"), QStringLiteral("/nonexistent-vp/b")), std::nullopt);
    // A plain prefix test would accept this one, because "/b" begins "/bc".
    EXPECT_EQ(relativePath(QStringLiteral("/nonexistent-vp/bc/d"), QStringLiteral("/nonexistent-vp/b")), std::nullopt);
    EXPECT_EQ(relativePath(QStringLiteral("/nonexistent-vp"), QStringLiteral("/nonexistent-vp/b")), std::nullopt);
    // The root base already ends in its slash, so nothing more may be cut from "x".
    EXPECT_EQ(relativePath(QStringLiteral("/x"), QStringLiteral("/")), QStringLiteral("x"));

    QTemporaryDir temp;
    const QString base = QFileInfo(temp.path()).canonicalFilePath() + QStringLiteral("/b");
    QDir().mkpath(base);
    QFile::link(base, temp.path() + QStringLiteral("/link"));
    EXPECT_EQ(relativePath(temp.path() + QStringLiteral("/link/c"), base), QStringLiteral("c"));
}

TEST(ProjectPaths, TildeExpansion)
{
    const QString home = QStringLiteral("/home/tester");
    EXPECT_EQ(expandTildeInPath(QStringLiteral("~"), home), home);
    EXPECT_EQ(expandTildeInPath(QStringLiteral("~/Dev/App"), home), QStringLiteral("/home/tester/Dev/App"));
    // A tilde counts only as the whole first component: in the middle of a path, or before a user
    // name, it stays as it is.
    EXPECT_EQ(expandTildeInPath(QStringLiteral("/abs/~/x"), home), QStringLiteral("/abs/~/x"));
    EXPECT_EQ(expandTildeInPath(QStringLiteral("~other/x"), home), QStringLiteral("~other/x"));
}
