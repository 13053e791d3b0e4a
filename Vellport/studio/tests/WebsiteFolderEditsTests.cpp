#include "WebsiteFolderEdits.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace WebsiteFolderEdits;

namespace {

ProjectProfile newNotesProfile()
{
    return ProjectProfile::forNewApp(QStringLiteral("Notes"), QStringLiteral("com.example.notes"));
}

} // namespace

TEST(WebsiteFolderEdits, SetsPathsAndDerivesAddressesButLeavesTheProvider)
{
    QTemporaryDir folder;
    // Files that name a hosting provider: only the main window's own panel reads them.
    QFile marker(folder.filePath(QStringLiteral("vercel.json")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ProjectProfile profile = newNotesProfile();
    profile.webDeploy.siteURL = QStringLiteral("  https://notes.dev ");
    profile.webDeploy.downloadsRelativePath.clear();
    profile.sparkle.downloadURLPattern.clear();
    const ProjectProfile edited = withWebsiteFolder(profile, folder.path(), std::nullopt);
    EXPECT_EQ(edited.webDeploy.websiteRepoPath, folder.path());
    EXPECT_TRUE(edited.webDeploy.gitCommitAndPush);
    EXPECT_EQ(edited.sparkle.appcastPath, folder.path() + QStringLiteral("/downloads/appcast.xml"));
    EXPECT_EQ(edited.webDeploy.siteURL, QStringLiteral("  https://notes.dev ")); // stored as typed
    EXPECT_EQ(edited.sparkle.downloadURLPattern, QStringLiteral("https://notes.dev/downloads/{dmg}"));
    EXPECT_EQ(edited.sparkle.releaseNotesURLPattern, QStringLiteral("https://notes.dev/downloads/{app}.md"));
    EXPECT_EQ(edited.webDeploy.provider, profile.webDeploy.provider);
    EXPECT_EQ(edited.webDeploy.gitBranch, profile.webDeploy.gitBranch);
    EXPECT_EQ(edited.webDeploy.downloadsRelativePath, profile.webDeploy.downloadsRelativePath);
}

TEST(WebsiteFolderEdits, TheDetectedAddressReplacesOnlyEmptyPlaceholderOrGitHubPagesAddresses)
{
    QTemporaryDir folder;
    struct Case
    {
        QString current;
        QString expected;
    };
    const QString detected = QStringLiteral("https://notes.app");
    for (const Case &c : QList<Case> {{QString(), detected}, {QStringLiteral("https://example.com"), detected},
             {QStringLiteral("https://jo.github.io/notes"), detected},
             {QStringLiteral("https://mine.dev"), QStringLiteral("https://mine.dev")}}) {
        ProjectProfile profile = newNotesProfile();
        profile.webDeploy.siteURL = c.current;
        EXPECT_EQ(withWebsiteFolder(profile, folder.path(), detected).webDeploy.siteURL, c.expected);
    }
    // User patterns stay; a downloads setting gains its slash.
    ProjectProfile custom = newNotesProfile();
    custom.webDeploy.downloadsRelativePath = QStringLiteral("files");
    custom.sparkle.downloadURLPattern = QStringLiteral("https://cdn.mine.dev/{dmg}");
    const ProjectProfile edited = withWebsiteFolder(custom, folder.path() + QLatin1Char('/'), detected);
    EXPECT_EQ(edited.sparkle.downloadURLPattern, QStringLiteral("https://cdn.mine.dev/{dmg}"));
    EXPECT_EQ(edited.sparkle.releaseNotesURLPattern, QStringLiteral("https://notes.app/files/{app}.md"));
    // The local feed lies where the releases write it: in the downloads folder of the setting.
    EXPECT_EQ(edited.sparkle.appcastPath, folder.path() + QStringLiteral("/files/appcast.xml"));
    // No address at all: the patterns stay placeholders.
    EXPECT_EQ(withWebsiteFolder(newNotesProfile(), folder.path(), std::nullopt).sparkle.downloadURLPattern,
        kDefaultDownloadURLPattern);
}

TEST(WebsiteFolderEdits, SlashesAreNeverDoubled)
{
    struct Case
    {
        QString site;
        QString downloads;
        QString download;
        QString notes;
    };
    const QList<Case> cases {
        {QStringLiteral("https://notes.app/"), QString(), QStringLiteral("https://notes.app/downloads/{dmg}"),
            QStringLiteral("https://notes.app/downloads/{app}.md")},
        {QStringLiteral("https://notes.app"), QStringLiteral("files/"), QStringLiteral("https://notes.app/files/{dmg}"),
            QStringLiteral("https://notes.app/files/{app}.md")},
        // A leading slash of the folder is the user's and stays.
        {QStringLiteral(" https://notes.app "), QStringLiteral("/dl"), QStringLiteral("https://notes.app//dl/{dmg}"),
            QStringLiteral("https://notes.app//dl/{app}.md")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(downloadURLPattern(c.site, c.downloads), c.download);
        EXPECT_EQ(releaseNotesURLPattern(c.site, c.downloads), c.notes);
    }
}

TEST(WebsiteFolderEdits, ACustomSiteAndCustomPatternsAreLeftAlone)
{
    QTemporaryDir folder;
    ProjectProfile profile = newNotesProfile();
    profile.webDeploy.siteURL = QStringLiteral("https://mine.dev");
    profile.webDeploy.gitCommitAndPush = false;
    profile.sparkle.downloadURLPattern = QStringLiteral("https://cdn.mine.dev/{dmg}");
    profile.sparkle.releaseNotesURLPattern = QStringLiteral("https://cdn.mine.dev/{app}.md");
    ProjectProfile expected = profile;
    expected.webDeploy.websiteRepoPath = folder.path();
    expected.webDeploy.gitCommitAndPush = true;
    expected.sparkle.appcastPath = folder.path() + QStringLiteral("/downloads/appcast.xml");
    EXPECT_EQ(withWebsiteFolder(profile, folder.path(), QStringLiteral("https://detected.app")), expected);
}
