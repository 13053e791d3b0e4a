/*
 * Checks where findSparkleUpdaterFile looks for SparkleUpdater.swift: first in a fixed list of
 * usual places, then by walking the folder around the project. The fixture builds a small project
 * tree in a temporary folder, and the tests add files to it and compare the path that is found.
 * Nothing found is an empty optional, not an error.
 */
#include "TestFiles.h"
#include "updates/XcodeProjectConfigurator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FindSparkleUpdaterFile : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    QString root;
    QString project;

    void SetUp() override
    {
        // Links resolved, as the finder resolves them.
        root = QFileInfo(temp.path()).canonicalFilePath() + QStringLiteral("/App");
        project = root + QStringLiteral("/App.xcodeproj");
        // Creates root as well, since mkpath makes the missing parents.
        QDir().mkpath(project);
    }
    std::optional<QString> find()
    {
        return XcodeProjectConfigurator::findSparkleUpdaterFile(project, QStringLiteral("App"));
    }
};

TEST_F(FindSparkleUpdaterFile, UsualPlacesComeFirstInTheirOrder)
{
    // Files are added from the lowest rank to the highest and none is removed, so each new one has
    // to win over all earlier ones. The order that results is Sources/App, Sources/AppApp, App,
    // Sources, and then root.
    touch(root + QStringLiteral("/SparkleUpdater.swift"));
    touch(root + QStringLiteral("/Sources/SparkleUpdater.swift"));
    EXPECT_EQ(find(), root + QStringLiteral("/Sources/SparkleUpdater.swift"));
    touch(root + QStringLiteral("/App/SparkleUpdater.swift"));
    EXPECT_EQ(find(), root + QStringLiteral("/App/SparkleUpdater.swift"));
    touch(root + QStringLiteral("/Sources/AppApp/SparkleUpdater.swift"));
    EXPECT_EQ(find(), root + QStringLiteral("/Sources/AppApp/SparkleUpdater.swift"));
    touch(root + QStringLiteral("/Sources/App/SparkleUpdater.swift"));
    EXPECT_EQ(find(), root + QStringLiteral("/Sources/App/SparkleUpdater.swift"));
}

TEST_F(FindSparkleUpdaterFile, TheWalkSkipsHiddenEntriesPackagesAndBuildFolders)
{
    for (const char *skipped :
        {"/.hidden/SparkleUpdater.swift", "/Pods/X/SparkleUpdater.swift", "/DerivedData/SparkleUpdater.swift",
            "/node_modules/SparkleUpdater.swift", "/SourcePackages/SparkleUpdater.swift",
            "/Helper.app/SparkleUpdater.swift", "/App.xcodeproj/SparkleUpdater.swift"})
        touch(root + QLatin1String(skipped));
    EXPECT_EQ(find(), std::nullopt);

    touch(root + QStringLiteral("/Modules/Updates/SparkleUpdater.swift"));
    // Neither file is in a usual place, so the walk decides. It returns the one under Modules
    // although the one under Zeta is less deeply nested, so depth does not decide.
    touch(root + QStringLiteral("/Zeta/SparkleUpdater.swift"));
    EXPECT_EQ(find(), root + QStringLiteral("/Modules/Updates/SparkleUpdater.swift"));
}

TEST_F(FindSparkleUpdaterFile, AMissingOrUnlistableFolderGivesNothing)
{
    EXPECT_EQ(XcodeProjectConfigurator::findSparkleUpdaterFile(
                  root + QStringLiteral("/Gone/App.xcodeproj"), QStringLiteral("App")),
        std::nullopt);
    EXPECT_EQ(find(), std::nullopt);
    EXPECT_EQ(XcodeProjectConfigurator::findSparkleUpdaterFile(QString(), QStringLiteral("App")), std::nullopt);
}

TEST_F(FindSparkleUpdaterFile, AWorkspaceOrAFolderStartsFromTheRightPlace)
{
    touch(root + QStringLiteral("/Sources/SparkleUpdater.swift"));
    // The workspace is never created on disk; the search starts from the folder that would contain
    // it.
    EXPECT_EQ(XcodeProjectConfigurator::findSparkleUpdaterFile(
                  root + QStringLiteral("/App.xcworkspace"), QStringLiteral("App")),
        root + QStringLiteral("/Sources/SparkleUpdater.swift"));
    // A plain folder is searched itself, rather than its parent.
    EXPECT_EQ(XcodeProjectConfigurator::findSparkleUpdaterFile(root, QStringLiteral("App")),
        root + QStringLiteral("/Sources/SparkleUpdater.swift"));
}

} // namespace
