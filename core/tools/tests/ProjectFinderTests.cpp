/*
 * Builds throwaway folder trees and checks which Info.plist files and Xcode project folders
 * ProjectFinder picks from them. The plist search returns its list directly, while project
 * discovery gives a task that awaitTask resolves. The last test covers DiscoveredProject as a
 * plain value, without the file system.
 */
#include "AwaitTask.h"
#include "GitSandbox.h"
#include "TestFiles.h"
#include "tools/ProjectFinder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drops the temporary root, whose name changes from run to run, and sorts the rest so that search
// order does not affect the comparison.
QStringList relativeTo(const QString &root, const QList<QString> &paths)
{
    QStringList relative;
    for (const QString &path : paths)
        relative.append(QDir(root).relativeFilePath(path));
    relative.sort();
    return relative;
}

TEST(ProjectFinder, InfoPlistsOutsideBuildOutputDependenciesAndPackages)
{
    QTemporaryDir root;
    // Build/Info.plist is expected while build/Info.plist is not, so folder names are matched with
    // their case, as is the file name itself.
    for (const char *file : {"App/Info.plist", "App/Sources/Deep/Down/Here/Info.plist", "Widget/Info.plist",
             "build/Info.plist", "DerivedData/X/Info.plist", "Pods/Lib/Info.plist", "node_modules/m/Info.plist",
             "SourcePackages/p/Info.plist", ".build/Info.plist", ".hidden/Info.plist", "App.xcodeproj/Info.plist",
             "App.xcworkspace/Info.plist", "Lower/info.plist", "Build/Info.plist", "Other/Info.plist.bak"})
        touch(root.filePath(QString::fromUtf8(file)));

    EXPECT_EQ(relativeTo(root.path(), ProjectFinder::findInfoPlists(root.path())),
        QStringList({QStringLiteral("App/Info.plist"), QStringLiteral("App/Sources/Deep/Down/Here/Info.plist"),
            QStringLiteral("Build/Info.plist"), QStringLiteral("Widget/Info.plist")}));
    EXPECT_TRUE(ProjectFinder::findInfoPlists(root.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(ProjectFinder, DiscoversProjectsUpToThreeLevelsDownInDocuments)
{
    QTemporaryDir home;
    const QString documents = home.filePath(QStringLiteral("Documents"));
    // Deep.xcodeproj sits three levels below Documents and is found; TooDeep.xcodeproj, one level
    // further, is not. A folder is skipped even when DerivedData is only part of its name, and a
    // project inside another project is not listed.
    for (const char *folder : {"Top.xcodeproj", "A/Orbit.xcodeproj", "A/Orbit.xcworkspace", "A/B/Deep.xcodeproj",
             "A/B/C/TooDeep.xcodeproj", "MyDerivedDataCopy/Skipped.xcodeproj", "A/SourcePackages/Pkg.xcodeproj",
             ".hidden/Hidden.xcodeproj", "Top.xcodeproj/Inner.xcodeproj", "Notes/readme.txt"})
        QDir().mkpath(documents + QLatin1Char('/') + QString::fromUtf8(folder));

    const QList<DiscoveredProject> found = awaitTask(ProjectFinder::discoverProjects(home.path()));
    QSet<QString> names;
    for (const DiscoveredProject &project : found) {
        // Orbit is both a project and a workspace, so the suffix keeps the two apart in the set.
        names.insert(project.name + (project.isWorkspace ? QStringLiteral(" (workspace)") : QString()));
        EXPECT_EQ(QFileInfo(project.url).completeBaseName(), project.name);
        EXPECT_EQ(project.id(), project.url);
    }
    EXPECT_EQ(names,
        QSet<QString>({QStringLiteral("Top"), QStringLiteral("Orbit"), QStringLiteral("Orbit (workspace)"), QStringLiteral("Deep")}));
    EXPECT_TRUE(awaitTask(ProjectFinder::discoverProjects(home.filePath(QStringLiteral("nobody")))).isEmpty());
}

TEST(ProjectFinder, DiscoveryStopsAtTwelveProjects)
{
    QTemporaryDir home;
    for (int i = 0; i < 20; ++i)
        QDir().mkpath(home.filePath(QStringLiteral("Documents/Apps/App%1.xcodeproj").arg(i)));
    const QList<DiscoveredProject> found = awaitTask(ProjectFinder::discoverProjects(home.path()));
    ASSERT_EQ(found.size(), 12);
    // The finder is expected to keep the first twelve entries in directory order, hence Unsorted.
    // Sorted by name, App10 would come before App2.
    const QStringList listing = QDir(home.filePath(QStringLiteral("Documents/Apps"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (qsizetype i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i].name + QStringLiteral(".xcodeproj"), listing[i]);
}

TEST(DiscoveredProject, EqualityAndHashCoverAllFields)
{
    const DiscoveredProject a {QStringLiteral("Orbit"), QStringLiteral("/d/Orbit.xcodeproj"), false};
    DiscoveredProject b = a;
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or lookups in a QSet or QHash would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    b.isWorkspace = true;
    EXPECT_NE(a, b);
}

} // namespace
