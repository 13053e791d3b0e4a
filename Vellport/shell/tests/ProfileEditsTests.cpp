/*
 * Checks the functions that take a project profile and some new facts and return an edited
 * profile. The tests start from a plain profile, set the few fields that matter, and compare what
 * comes back, above all which values the user had set survive and which are derived anew. They
 * cover setting up a new app, choosing or creating a website folder, and the build number that
 * follows a release. Expected addresses and paths are written out in full, so a change to a
 * derivation rule shows up here as a changed string.
 */
#include "ProfileEdits.h"
#include "QtPrinters.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace ProfileEdits;

namespace {

// The identifier is the placeholder prefix plus the lowercased name. Spaces are not removed here,
// unlike in the identifiers newAppFacts derives.
ProjectProfile newProfile(const QString &appName = QStringLiteral("Notes"))
{
    return ProjectProfile::forNewApp(appName, kPlaceholderBundleIdentifierPrefix + appName.toLower());
}

// The fingerprint is the same for each certificate, so tests can tell them apart only by name and
// by the list they are passed in.
SigningCertificate certificate(const QString &name)
{
    return SigningCertificate(QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567"), name);
}

// Leaves the optional facts unset for the tests to add. The order of the schemes matters: "Notes"
// comes first and is what a missing default scheme falls back to.
XcodeProjectInfo notesProjectInfo()
{
    XcodeProjectInfo info;
    info.name = QStringLiteral("Notes");
    info.schemes = {QStringLiteral("Notes"), QStringLiteral("Notes Beta")};
    return info;
}

} // namespace

TEST(NewAppProfile, FactsComeFromTheProjectOrItsFileName)
{
    XcodeProjectInfo info = notesProjectInfo();
    info.defaultScheme = QStringLiteral("Notes Beta");
    info.bundleIdentifier = QString(); // an empty identifier is kept as it is
    info.developmentTeam = QStringLiteral("TEAM123456");
    NewAppFacts facts = newAppFacts(info, QStringLiteral("/p/Notes.xcodeproj"));
    EXPECT_EQ(facts.appName, QStringLiteral("Notes"));
    EXPECT_EQ(facts.bundleIdentifier, QString());
    EXPECT_EQ(facts.scheme, QStringLiteral("Notes Beta"));
    EXPECT_EQ(facts.developerTeamID, QStringLiteral("TEAM123456"));

    // Unset is not the same as empty: the empty identifier above was kept, while a missing one is
    // derived from the app name as "com.example.notes". The missing default scheme gives way to
    // the first scheme in the list.
    info.defaultScheme.reset();
    info.bundleIdentifier.reset();
    facts = newAppFacts(info, QStringLiteral("/p/Notes.xcodeproj"));
    EXPECT_EQ(facts.scheme, QStringLiteral("Notes"));
    EXPECT_EQ(facts.bundleIdentifier, QStringLiteral("com.example.notes"));
    // With neither a default nor a list there is no scheme at all; the app name is not used in its
    // place.
    info.schemes.clear();
    EXPECT_EQ(newAppFacts(info, QStringLiteral("/p/Notes.xcodeproj")).scheme, std::nullopt);

    // Unreadable: named after the file, both words kept, joined lowercase in the identifier.
    facts = newAppFacts(std::nullopt, QStringLiteral("/p/My Notes.xcworkspace/"));
    // The path ends in a slash, as a folder's may, and the name must still come from "My
    // Notes.xcworkspace" rather than from the empty part after it.
    EXPECT_EQ(facts.appName, QStringLiteral("My Notes"));
    EXPECT_EQ(facts.bundleIdentifier, QStringLiteral("com.example.mynotes"));
    EXPECT_EQ(facts.scheme, std::nullopt);
    EXPECT_EQ(facts.developerTeamID, std::nullopt);
}

TEST(NewAppProfile, SigningFollowsTheFirstCertificateOfTheBestKind)
{
    // The team is left unset so that the certificate's own team can show through in the cases
    // below.
    const NewAppFacts facts {
        QStringLiteral("Notes"), QStringLiteral("org.notes"), QStringLiteral("Notes"), std::nullopt};
    const QString path = QStringLiteral("~/src/Notes/Notes.xcodeproj");

    // Without certificates the signing settings stay exactly as they were, while the facts and the
    // path are still stored. The path keeps its "~" unexpanded.
    ProjectProfile plain = withNewAppSettings(newProfile(), facts, path, {}, {});
    EXPECT_EQ(plain.notarization, newProfile().notarization);
    EXPECT_EQ(plain.sourceProjectPath, path);
    EXPECT_EQ(plain.bundleIdentifier, QStringLiteral("org.notes"));
    EXPECT_EQ(plain.selectedScheme, QStringLiteral("Notes"));

    // Only certificates of the other kind: the first one becomes the signing identity and its team
    // is the text in the closing parentheses, "QQ11", but notarization stays off and the stored
    // keychain profile name is left alone.
    ProjectProfile other = newProfile();
    other.notarization.keychainProfileName = QStringLiteral("mine");
    other = withNewAppSettings(other, facts, path, {},
        {certificate(QStringLiteral("Apple Development: Jo (QQ11)")), certificate(QStringLiteral("Other (ZZ)"))});
    EXPECT_FALSE(other.notarization.enabled);
    EXPECT_EQ(other.notarization.signingIdentity, QStringLiteral("Apple Development: Jo (QQ11)"));
    EXPECT_EQ(other.notarization.developerTeamID, QStringLiteral("QQ11"));
    EXPECT_EQ(other.notarization.keychainProfileName, QStringLiteral("mine"));

    // Both kinds are present. The Developer ID certificate decides, so the team is "AB12CD34EF"
    // and not "QQ11", notarization is turned on, and the keychain profile name "mine" is replaced.
    ProjectProfile developerID = newProfile();
    developerID.notarization.keychainProfileName = QStringLiteral("mine");
    developerID = withNewAppSettings(developerID, facts, path,
        {certificate(QStringLiteral("Developer ID Application: Jo Doe (AB12CD34EF)"))},
        {certificate(QStringLiteral("Apple Development: Jo (QQ11)"))});
    EXPECT_TRUE(developerID.notarization.enabled);
    EXPECT_EQ(developerID.notarization.keychainProfileName, QStringLiteral("JM_DBOFBHGY"));
    EXPECT_EQ(developerID.notarization.developerTeamID, QStringLiteral("AB12CD34EF"));

    // The project's team wins over the certificate's.
    NewAppFacts teamed = facts;
    teamed.developerTeamID = QStringLiteral("PROJECTTEAM");
    EXPECT_EQ(withNewAppSettings(newProfile(), teamed, path,
                  {certificate(QStringLiteral("Developer ID Application: Jo Doe (AB12CD34EF)"))}, {})
                  .notarization.developerTeamID,
        QStringLiteral("PROJECTTEAM"));
}

TEST(WebsiteFolder, TheMainWindowsPanelAlsoTakesTheHostingProviderFromTheFolder)
{
    struct Case
    {
        QStringList files;
        std::optional<WebHostingProvider> provider;
    };
    // The two-file rows pin the precedence: a Cloudflare file beats vercel.json, which beats
    // netlify.toml. A folder with none of the known files gives no provider.
    const QList<Case> cases {
        {{QStringLiteral("vercel.json"), QStringLiteral("netlify.toml")}, WebHostingProvider::vercel},
        {{QStringLiteral("_routes.json"), QStringLiteral("vercel.json")}, WebHostingProvider::cloudflarePages},
        {{QStringLiteral("wrangler.json")}, WebHostingProvider::cloudflarePages},
        {{QStringLiteral("netlify.toml")}, WebHostingProvider::netlify},
        {{QStringLiteral("index.html")}, std::nullopt},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so that no marker file of an earlier row is still there. The
        // files hold just "x", which is not valid JSON, so the names alone must decide.
        QTemporaryDir folder;
        for (const QString &file : c.files)
            writeFile(folder.filePath(file), "x");
        EXPECT_EQ(hostingProviderOfFolder(folder.path()), c.provider);
        ProjectProfile profile = newProfile();
        // GitHub Pages is not an expected result in any row, so finding it afterwards proves that
        // the provider was left unchanged, as for the folder with only index.html.
        profile.webDeploy.provider = WebHostingProvider::githubPages;
        EXPECT_EQ(withChosenWebsiteFolder(profile, folder.path(), std::nullopt).webDeploy.provider,
            c.provider.value_or(WebHostingProvider::githubPages));
    }
}

TEST(CreatedRepository, PatternsFollowTheDetectedAddressInTheDownloadsFolder)
{
    ProjectProfile profile = newProfile();
    // The stored address differs from the detected one, so each result below shows which of the
    // two it was built from.
    profile.webDeploy.siteURL = QStringLiteral("https://mine.dev");
    profile.sparkle.releaseNotesURLPattern = QStringLiteral("https://mine.dev/notes/{app}.md");
    const ProjectProfile edited
        = withCreatedRepository(profile, QStringLiteral("/w/site"), QStringLiteral("https://jo.github.io/notes"));
    EXPECT_EQ(edited.webDeploy.websiteRepoPath, QStringLiteral("/w/site"));
    EXPECT_TRUE(edited.webDeploy.gitCommitAndPush);
    EXPECT_EQ(edited.sparkle.appcastPath, QStringLiteral("/w/site/downloads/appcast.xml"));
    // The stored site address and a pattern the user set stay; an unset pattern follows the detected address.
    EXPECT_EQ(edited.webDeploy.siteURL, QStringLiteral("https://mine.dev"));
    EXPECT_EQ(edited.sparkle.downloadURLPattern, QStringLiteral("https://jo.github.io/notes/downloads/{dmg}"));
    EXPECT_EQ(edited.sparkle.releaseNotesURLPattern, QStringLiteral("https://mine.dev/notes/{app}.md"));

    // With no detected address there is nothing to build on: the patterns stay at their defaults
    // and the site address stays empty.
    const ProjectProfile undetected = withCreatedRepository(newProfile(), QStringLiteral("/w/site"), std::nullopt);
    EXPECT_EQ(undetected.sparkle.downloadURLPattern, kDefaultDownloadURLPattern);
    EXPECT_EQ(undetected.sparkle.releaseNotesURLPattern, kDefaultReleaseNotesURLPattern);
    EXPECT_EQ(undetected.webDeploy.siteURL, QString());
}

// A website created in place of another is reached at its own address: the old site's address and the feed
// addresses under it don't stay with the new folder; what the user set for no website in particular does.
TEST(CreatedRepository, ANewWebsiteLeavesTheAddressesOfTheOneBefore)
{
    // Passed in so that "~/old-site" means "/home/jo/old-site" whatever account runs the test.
    const QString home = QStringLiteral("/home/jo");
    ProjectProfile before = newProfile();
    before.webDeploy.websiteRepoPath = QStringLiteral("~/old-site");
    before.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    // This pattern lies under the old site's address and has to go with it; the notes pattern
    // below is on another host and has to stay.
    before.sparkle.downloadURLPattern = QStringLiteral("https://orbit.app/downloads/{dmg}");
    before.sparkle.releaseNotesURLPattern = QStringLiteral("https://notes.orbit.dev/{app}.md");
    struct Case
    {
        const char *name;
        QString path;
        std::optional<QString> detected;
        QString site;
        QString download;
    };
    // In the last row "/home/jo/old-site/" is the linked "~/old-site" once the "~" is expanded and
    // the final slash ignored, so the detected address is not taken over. The first two rows name
    // a different folder, and the old address goes even when no new one was detected.
    const Case cases[] = {
        {"the new site's address detected", QStringLiteral("/w/site"), QStringLiteral("https://jo.github.io/orbit"),
            QStringLiteral("https://jo.github.io/orbit"), QStringLiteral("https://jo.github.io/orbit/downloads/{dmg}")},
        {"no address detected", QStringLiteral("/w/site"), std::nullopt, QString(), kDefaultDownloadURLPattern},
        // The same folder made again keeps its own address.
        {"the folder linked before", QStringLiteral("/home/jo/old-site/"), QStringLiteral("https://jo.github.io/orbit"),
            QStringLiteral("https://orbit.app"), QStringLiteral("https://orbit.app/downloads/{dmg}")},
    };
    for (const Case &c : cases) {
        const ProjectProfile created = withCreatedRepository(before, c.path, c.detected, home);
        EXPECT_EQ(created.webDeploy.siteURL, c.site) << c.name;
        EXPECT_EQ(created.sparkle.downloadURLPattern, c.download) << c.name;
        // A notes address on another host was the user's own choice.
        EXPECT_EQ(created.sparkle.releaseNotesURLPattern, QStringLiteral("https://notes.orbit.dev/{app}.md")) << c.name;
        // The path is stored as it was given, with its final slash, even though the comparison
        // ignores that slash.
        EXPECT_EQ(created.webDeploy.websiteRepoPath, c.path) << c.name;
    }
}

// Installed copies look for updates where the releases are published: the feed and both address patterns lie in
// the one downloads folder of the setting, built by the rule a chosen website folder follows.
TEST(CreatedRepository, TheFeedAndBothPatternsLieInTheDownloadsFolderOfTheSetting)
{
    struct Case
    {
        QString downloads;
        QString site;
        QString feed;
        QString download;
        QString notes;
    };
    const QList<Case> cases {
        {QStringLiteral("downloads"), QStringLiteral("https://n.dev"), QStringLiteral("/w/site/downloads/appcast.xml"),
            QStringLiteral("https://n.dev/downloads/{dmg}"), QStringLiteral("https://n.dev/downloads/{app}.md")},
        {QStringLiteral("files"), QStringLiteral("https://n.dev/"), QStringLiteral("/w/site/files/appcast.xml"),
            QStringLiteral("https://n.dev/files/{dmg}"), QStringLiteral("https://n.dev/files/{app}.md")},
        {QStringLiteral("files/"), QStringLiteral("https://jo.github.io/notes"),
            QStringLiteral("/w/site/files/appcast.xml"), QStringLiteral("https://jo.github.io/notes/files/{dmg}"),
            QStringLiteral("https://jo.github.io/notes/files/{app}.md")},
        {QStringLiteral("public/releases/mac"), QStringLiteral("https://n.dev"),
            QStringLiteral("/w/site/public/releases/mac/appcast.xml"),
            QStringLiteral("https://n.dev/public/releases/mac/{dmg}"),
            QStringLiteral("https://n.dev/public/releases/mac/{app}.md")},
        // No setting: the default folder.
        {QString(), QStringLiteral("https://n.dev"), QStringLiteral("/w/site/downloads/appcast.xml"),
            QStringLiteral("https://n.dev/downloads/{dmg}"), QStringLiteral("https://n.dev/downloads/{app}.md")},
    };
    for (const Case &c : cases) {
        ProjectProfile profile = newProfile();
        profile.webDeploy.downloadsRelativePath = c.downloads;
        const ProjectProfile created = withCreatedRepository(profile, QStringLiteral("/w/site"), c.site);
        EXPECT_EQ(created.sparkle.appcastPath, c.feed) << c.downloads.toStdString();
        EXPECT_EQ(created.sparkle.downloadURLPattern, c.download) << c.downloads.toStdString();
        EXPECT_EQ(created.sparkle.releaseNotesURLPattern, c.notes) << c.downloads.toStdString();
        EXPECT_EQ(created.webDeploy.siteURL, c.site) << c.downloads.toStdString();
        // The same folder as a chosen website folder gets.
        const ProjectProfile chosen = withChosenWebsiteFolder(profile, QStringLiteral("/w/site"), c.site);
        // Comparing the two functions directly, beside the table, catches one of them changing its
        // rule without the other.
        EXPECT_EQ(created.sparkle.downloadURLPattern, chosen.sparkle.downloadURLPattern) << c.downloads.toStdString();
        EXPECT_EQ(created.sparkle.releaseNotesURLPattern, chosen.sparkle.releaseNotesURLPattern)
            << c.downloads.toStdString();
        EXPECT_EQ(created.sparkle.appcastPath, chosen.sparkle.appcastPath) << c.downloads.toStdString();
    }
}

TEST(CreatedRepository, TheInitialOwnerIsTheFirstNonEmptyPart)
{
    EXPECT_EQ(initialRepositoryOwner(QStringLiteral("jo/notes")), QStringLiteral("jo"));
    // Empty parts are skipped rather than taken as a missing owner, so "/notes" gives "notes".
    // Text made only of slashes has no part left and gives no owner, not an empty one.
    EXPECT_EQ(initialRepositoryOwner(QStringLiteral("/notes")), QStringLiteral("notes"));
    EXPECT_EQ(initialRepositoryOwner(QString()), std::nullopt);
    EXPECT_EQ(initialRepositoryOwner(QStringLiteral("//")), std::nullopt);
}

TEST(ReleaseCompleted, TheNextBuildIsOneMoreAndNeverOverflows)
{
    // A sign is accepted, so "-3" goes on to -2.
    EXPECT_EQ(buildAfterRelease(QStringLiteral("41")), 42);
    EXPECT_EQ(buildAfterRelease(QStringLiteral("+41")), 42);
    EXPECT_EQ(buildAfterRelease(QStringLiteral("-3")), -2);
    // Text that is not wholly a number starts again at 1. Parsing is strict: a trailing letter or
    // a leading space is enough, and so is a number too large for 64 bits.
    EXPECT_EQ(buildAfterRelease(QString()), 1);
    EXPECT_EQ(buildAfterRelease(QStringLiteral("41a")), 1);
    EXPECT_EQ(buildAfterRelease(QStringLiteral(" 41")), 1);
    EXPECT_EQ(buildAfterRelease(QStringLiteral("99999999999999999999")), 1);
    // The edge of the range: one below the largest 64-bit value can still be raised by one. The
    // largest value itself parses but has no successor, so the result is empty rather than 1 or a
    // wrapped negative number.
    EXPECT_EQ(
        buildAfterRelease(QString::number(std::numeric_limits<qint64>::max() - 1)), std::numeric_limits<qint64>::max());
    EXPECT_EQ(buildAfterRelease(QString::number(std::numeric_limits<qint64>::max())), std::nullopt);
}
