/*
 * Resolves paths and URLs against real temporary folders and checks both the answer and the error
 * state that a failed search leaves.
 */
#include "ProjectImportViewModel.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(ProjectImportViewModel, FindsTheProjectOrWorkspaceOrShowsTheError)
{
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("Orbit/Orbit.xcodeproj"));
    const QString workspace = folder.filePath(QStringLiteral("Orbit/Orbit.xcworkspace"));
    QDir().mkpath(project);

    ProjectImportViewModel model;
    EXPECT_FALSE(model.showingError());
    EXPECT_TRUE(model.errorMessage().isEmpty());
    EXPECT_EQ(model.resolveProjectURL(project), project);
    EXPECT_EQ(model.resolveProjectURL(folder.filePath(QStringLiteral("Orbit"))), project);
    // Made only now, so that the lookup before it met a folder with a project alone.
    QDir().mkpath(workspace);
    // A folder with both gives its workspace.
    EXPECT_EQ(model.resolveProjectURL(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Orbit")))), workspace);
    EXPECT_FALSE(model.showingError());

    for (const QString &nothing : {folder.path(), QString(), folder.filePath(QStringLiteral("missing"))}) {
        // Cleared in each pass, so that every failed search has to raise the error by itself.
        model.setShowingError(false);
        EXPECT_EQ(model.resolveProjectURL(nothing), std::nullopt);
        EXPECT_TRUE(model.showingError());
        EXPECT_EQ(model.errorMessage(),
            QStringLiteral("Choose an .xcodeproj or .xcworkspace, or a folder that contains one."));
    }
    // The result holds an empty string here, which is not the same as the std::nullopt of a failed
    // search.
    EXPECT_EQ(model.resolveProjectURL(QUrl(QStringLiteral("https://example.com/Orbit.xcodeproj"))), QString());
}

} // namespace
