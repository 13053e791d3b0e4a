/*
 * Checks the functions that link a website folder to a project profile and keep the addresses
 * derived from it in step. Each test builds a profile, passes it through withWebsiteFolder or
 * withTypedSiteURL and compares the returned profile, while the two pattern builders are also
 * called directly. Linking a folder sets the repository path, turns commit and push on and places
 * the local appcast under the downloads setting. The site address, typed or detected, then feeds
 * the download and release notes patterns, unless a pattern is the user's own. Temporary folders
 * stand in for the website checkout, and no git command runs here.
 */
#include "WebsiteFolderEdits.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace WebsiteFolderEdits;

namespace {

// A new profile for each use, so a test sets only the fields it is about. Its address patterns are
// still open to replacement: tests that leave them alone expect derived ones once a site address
// is known.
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
    // Opening for writing is enough to create the file. It stays empty, so its name is the only
    // hint of a provider.
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ProjectProfile profile = newNotesProfile();
    profile.webDeploy.siteURL = QStringLiteral("  https://notes.dev ");
    profile.webDeploy.downloadsRelativePath.clear();
    profile.sparkle.downloadURLPattern.clear();
    // No detected address is passed, so the patterns can only come from the site address in the
    // profile.
    const ProjectProfile edited = withWebsiteFolder(profile, folder.path(), std::nullopt);
    EXPECT_EQ(edited.webDeploy.websiteRepoPath, folder.path());
    EXPECT_TRUE(edited.webDeploy.gitCommitAndPush);
    EXPECT_EQ(edited.sparkle.appcastPath, folder.path() + QStringLiteral("/downloads/appcast.xml"));
    EXPECT_EQ(edited.webDeploy.siteURL, QStringLiteral("  https://notes.dev ")); // stored as typed
    EXPECT_EQ(edited.sparkle.downloadURLPattern, QStringLiteral("https://notes.dev/downloads/{dmg}"));
    EXPECT_EQ(edited.sparkle.releaseNotesURLPattern, QStringLiteral("https://notes.dev/downloads/{app}.md"));
    EXPECT_EQ(edited.webDeploy.provider, profile.webDeploy.provider);
    EXPECT_EQ(edited.webDeploy.gitBranch, profile.webDeploy.gitBranch);
    // The default folder name is used for deriving but not written back, so the setting is still
    // empty afterwards.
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
        // The same detected address is offered in every row, so the outcome depends on the current
        // address alone.
        EXPECT_EQ(withWebsiteFolder(profile, folder.path(), detected).webDeploy.siteURL, c.expected);
    }
    // User patterns stay; a downloads setting gains its slash.
    ProjectProfile custom = newNotesProfile();
    // Written without a slash to show that one is added when joining: "files" leads to
    // files/{app}.md and files/appcast.xml.
    custom.webDeploy.downloadsRelativePath = QStringLiteral("files");
    custom.sparkle.downloadURLPattern = QStringLiteral("https://cdn.mine.dev/{dmg}");
    // The extra slash at the end of the folder must not show up in the appcast path expected
    // below, which has a single one before "files".
    const ProjectProfile edited = withWebsiteFolder(custom, folder.path() + QLatin1Char('/'), detected);
    EXPECT_EQ(edited.sparkle.downloadURLPattern, QStringLiteral("https://cdn.mine.dev/{dmg}"));
    // Each pattern is judged by itself: the custom download pattern stays while the untouched
    // notes pattern is derived from the detected address.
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
    // Exactly one slash is put between site and folder, and one after the folder, whether or not
    // the input brings its own. In the last row the joining slash meets the one the setting starts
    // with, hence "//dl". The {dmg} and {app} parts stay in the result as literal text.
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
    // Starts off so that the test can see linking a folder turn it on.
    profile.webDeploy.gitCommitAndPush = false;
    profile.sparkle.downloadURLPattern = QStringLiteral("https://cdn.mine.dev/{dmg}");
    profile.sparkle.releaseNotesURLPattern = QStringLiteral("https://cdn.mine.dev/{app}.md");
    // A copy with just three fields changed, compared as a whole profile, so a change to another
    // compared field fails the test too.
    ProjectProfile expected = profile;
    expected.webDeploy.websiteRepoPath = folder.path();
    expected.webDeploy.gitCommitAndPush = true;
    expected.sparkle.appcastPath = folder.path() + QStringLiteral("/downloads/appcast.xml");
    EXPECT_EQ(withWebsiteFolder(profile, folder.path(), QStringLiteral("https://detected.app")), expected);
}

// The site address typed for a folder found in the output folder: the patterns that are empty, on the placeholder or
// derived from the address they followed as it was typed move on with it; patterns of the user's own, and ones
// derived from an address they no longer follow (synced before), stay.
TEST(WebsiteFolderEdits, TheTypedSiteAddressCarriesThePatternsThatFollowIt)
{
    const QString placeholder = kDefaultDownloadURLPattern;
    const struct
    {
        const char *name;
        QString pattern;
        std::optional<QString> followed;
        QString typed;
        QString downloads;
        QString expected;
    } cases[] = {
        {"on the placeholder", placeholder, std::nullopt, QStringLiteral("h"), QString(),
            QStringLiteral("h/downloads/{dmg}")},
        {"empty", QString(), std::nullopt, QStringLiteral("https://notes.dev "), QString(),
            QStringLiteral("https://notes.dev/downloads/{dmg}")},
        {"following the last keystroke", QStringLiteral("https://notes.de/downloads/{dmg}"),
            QStringLiteral("https://notes.de"), QStringLiteral("https://notes.dev"), QString(),
            QStringLiteral("https://notes.dev/downloads/{dmg}")},
        {"under a downloads folder of the setting", placeholder, std::nullopt, QStringLiteral("https://notes.dev/"),
            QStringLiteral("files"), QStringLiteral("https://notes.dev/files/{dmg}")},
        {"cleared: back on the placeholder", QStringLiteral("https://notes.dev/downloads/{dmg}"),
            QStringLiteral("https://notes.dev"), QString(), QString(), placeholder},
        {"the user's own", QStringLiteral("https://cdn.notes.dev/{dmg}"), QStringLiteral("https://notes.de"),
            QStringLiteral("https://notes.dev"), QString(), QStringLiteral("https://cdn.notes.dev/{dmg}")},
        {"synced before, not followed now", QStringLiteral("https://old.dev/downloads/{dmg}"), std::nullopt,
            QStringLiteral("https://notes.dev"), QString(), QStringLiteral("https://old.dev/downloads/{dmg}")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectProfile profile = newNotesProfile();
        profile.sparkle.downloadURLPattern = c.pattern;
        profile.webDeploy.downloadsRelativePath = c.downloads;
        const ProjectProfile edited = withTypedSiteURL(profile, c.typed, c.followed);
        // The address is stored exactly as typed, even with the blank at the end of the "empty"
        // row, although the pattern is built without it.
        EXPECT_EQ(edited.webDeploy.siteURL, c.typed);
        EXPECT_EQ(edited.sparkle.downloadURLPattern, c.expected);
        // True for the first five rows, where the pattern moved, including the cleared one that
        // ends on the placeholder. False for the last two, even though the notes pattern of the
        // old.dev row does move to the new address, so a following notes pattern alone is not
        // enough.
        EXPECT_EQ(followsSiteURL(edited), c.expected != c.pattern || c.expected == placeholder);
    }
    // The notes pattern follows by the same rule.
    ProjectProfile profile = newNotesProfile();
    EXPECT_EQ(
        withTypedSiteURL(profile, QStringLiteral("https://notes.dev"), std::nullopt).sparkle.releaseNotesURLPattern,
        QStringLiteral("https://notes.dev/downloads/{app}.md"));
}
