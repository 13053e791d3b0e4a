/*
 * Runs SparkleAutoResolver and the website path rules against real folders in temporary
 * directories, to pin where a release writes its feed and at which address that feed is published.
 * In most of the fixture's tests a profile and some folders are set up first, then resolve gives
 * the delivery configuration and collects its log, or releaseFeed and repositoryFolder answer the
 * same questions without a delivery. The path rules are tested in two stages, on the text of the
 * settings alone and then on what stands on disk. The remaining tests cover how a site address is
 * read from a link, from files in the repository and from its git origin.
 */
#include "AwaitTask.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"
#include "updates/SparkleAutoResolver.h"
#include "updates/UpdateTemplates.h"
#include "updates/WebsiteFeedPaths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Replaces the whole configuration of the repository. Several callers name a repository that isn't
// on disk yet, so they count on writeFile to make the folders above the file.
void writeGitConfig(const QString &repository, const QByteArray &config)
{
    writeFile(repository + QStringLiteral("/.git/config"), config);
}

// A new instance is made for each test, so the temporary home, the profile and the log start
// fresh. The tests change the profile's fields and the folders under home, then ask the resolver,
// which keeps reading from the same home.
class Delivery : public ::testing::Test
{
protected:
    // Has to stay declared before the resolver: members are initialized in this order, and the
    // resolver is given this folder's path. The folder and all the tests made in it are removed
    // with the fixture.
    QTemporaryDir home;
    // The temporary folder stands in for the user's home, so a setting such as "~/Sites/notes" is
    // expanded below it and the real home is left alone.
    SparkleAutoResolver resolver {ProcessRunner(), home.path()};
    // The third argument is the app's output folder. Folders made under Vellport/Notes in the
    // tests are therefore the places where a website repository is looked for when none is set or
    // the one set is gone.
    ProjectProfile profile = [] {
        ProjectProfile p = ProjectProfile::forNewApp(
            QStringLiteral("Notes"), QStringLiteral("org.example.notes"), QStringLiteral("~/Vellport/Notes"));
        return p;
    }();
    QStringList log;

    QString path(const QString &relative) const { return home.filePath(relative); }
    // Waits for the task to end, so the callback's use of this fixture is over before the call
    // returns. An error thrown in the task reaches the caller, which the test of paths outside the
    // repository needs.
    std::optional<ResolvedDeliveryConfig> resolve()
    {
        // Cleared for each run, so the log expectations after a second resolve count the lines of
        // that run and not those of both.
        log.clear();
        return awaitTask(resolver.resolve(profile, [this](const QString &line) { log.append(line); }));
    }
};

TEST_F(Delivery, AConfiguredRepositoryGetsADownloadsFolderAndAFeedStub)
{
    QDir().mkpath(path(QStringLiteral("Sites/notes")));
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/Sites/notes");
    // The spaces round the address are part of the case: they are trimmed, and the slash between
    // the site and the downloads folder is added, since the setting has none at its end.
    profile.webDeploy.siteURL = QStringLiteral("  https://notes.example.org ");
    // With no downloads setting the folder name "downloads" is used, both on disk and in the
    // public address.
    profile.webDeploy.downloadsRelativePath.clear();
    const auto config = resolve();
    ASSERT_TRUE(config.has_value());
    const QString feed = path(QStringLiteral("Sites/notes/downloads/appcast.xml"));
    EXPECT_EQ(config->websiteRepoURL, path(QStringLiteral("Sites/notes")));
    // The feed's place on disk and its public address end in the same relative path,
    // downloads/appcast.xml. The first is built on the repository folder, the second on the site.
    EXPECT_EQ(config->appcastURL, feed);
    EXPECT_EQ(config->downloadBaseURL, QStringLiteral("https://notes.example.org/downloads/"));
    EXPECT_EQ(config->publicAppcastURL, QUrl(QStringLiteral("https://notes.example.org/downloads/appcast.xml")));
    EXPECT_EQ(config->downloadURLPattern, QStringLiteral("https://notes.example.org/downloads/{dmg}"));
    // The patterns keep their markers in braces; they are filled in later for a given release and
    // not by the resolver.
    EXPECT_EQ(config->releaseNotesURLPattern, QStringLiteral("https://notes.example.org/downloads/{app}.md"));
    EXPECT_EQ(QString::fromUtf8(readFile(feed)), UpdateTemplates::feedStub(QStringLiteral("Notes")));
    // Pins the order as well as the words: the folder chosen, the stub made in it, then the
    // address derived. The text names the expanded path, not the "~" form of the setting.
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Success: Using configured website repo: ") + path(QStringLiteral("Sites/notes")),
            QStringLiteral("Success: Created appcast.xml stub at ") + feed,
            QStringLiteral(
                "Success: Derived download base URL from hosting site URL: https://notes.example.org/downloads/")}));

    // An existing feed is kept byte for byte and not announced again.
    writeFile(feed, "<rss><channel/></rss>");
    // Resolving again must be harmless, since a feed that already lists releases would be lost if
    // the stub were written over it.
    resolve();
    EXPECT_EQ(readFile(feed), QByteArray("<rss><channel/></rss>"));
    // Of the three lines of the first run the one about the stub is missing now; the folder and
    // the address are still reported.
    EXPECT_EQ(log.size(), 2);
}

// Three spellings of one folder, plain, with a slash at the end and with "./" in front, must be
// cleaned to the same relative path. Otherwise the address would carry a double slash or a dot
// segment that the path on disk doesn't show.
TEST_F(Delivery, TheDownloadsSettingPlacesTheLocalFeedAndThePublicAddressAlike)
{
    QDir().mkpath(path(QStringLiteral("Sites/notes")));
    profile.webDeploy.websiteRepoPath = path(QStringLiteral("Sites/notes"));
    profile.webDeploy.siteURL = QStringLiteral("https://notes.example.org/");
    for (const char *setting : {"public/dl", "public/dl/", "./public/dl"}) {
        profile.webDeploy.downloadsRelativePath = QString::fromLatin1(setting);
        const auto config = resolve();
        ASSERT_TRUE(config.has_value()) << setting;
        EXPECT_EQ(config->appcastURL, path(QStringLiteral("Sites/notes/public/dl/appcast.xml"))) << setting;
        EXPECT_TRUE(QFileInfo::exists(config->appcastURL)) << setting;
        EXPECT_EQ(config->downloadBaseURL, QStringLiteral("https://notes.example.org/public/dl/")) << setting;
    }
}

// A downloads folder set in one spelling of its accents and present in the other (a letter and its accent as one
// code point or two) is one folder on a Mac: the feed is the one already in it, kept as it is, and no second folder
// with a stub of its own is made beside it.
TEST_F(Delivery, TheFeedIsTheOneInTheDownloadsFolderAsItIsSpelledOnDisk)
{
    const QString composed = QStringLiteral("T\u00E9l\u00E9chargements");
    const QString decomposed = QStringLiteral("Te\u0301le\u0301chargements");
    // Both directions are tried, because a rule that merely normalized the setting to one form
    // would pass the first round and fail the second.
    for (const auto &[onDisk, set] : {std::pair {decomposed, composed}, std::pair {composed, decomposed}}) {
        const QString site = path(QStringLiteral("Sites/notes"));
        // The folder left by the round before has the other spelling. If it stayed, it would be a
        // second entry in the listing and a possible match for the setting.
        QDir(site).removeRecursively();
        const QString feed = site + QLatin1Char('/') + onDisk + QStringLiteral("/appcast.xml");
        writeFile(feed, "<rss><channel/></rss>");
        profile.webDeploy.websiteRepoPath = site;
        profile.webDeploy.siteURL = QStringLiteral("https://notes.example.org");
        profile.webDeploy.downloadsRelativePath = set;
        const auto config = resolve();
        ASSERT_TRUE(config.has_value());
        // The returned path uses the spelling found on disk, not the one in the setting. On a file
        // system that tells the two apart, the setting's spelling would name a folder that isn't
        // there.
        EXPECT_EQ(config->appcastURL, feed);
        EXPECT_EQ(readFile(feed), QByteArray("<rss><channel/></rss>"));
        // Exactly one entry in the site proves that no second folder was made; the comparison also
        // pins that the entry kept its own spelling.
        EXPECT_EQ(QDir(site).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {onDisk});
    }
}

TEST_F(Delivery, AMissingConfiguredFolderIsHealedFromTheOutputFolderForThisRunOnly)
{
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/Gone/site");
    // This folder comes first in the search but holds neither a page nor a ".git" entry, so it
    // isn't taken for a website. The search goes on to notes-website, which has ".git".
    QDir().mkpath(path(QStringLiteral("Vellport/Notes/website/assets")));
    QDir().mkpath(path(QStringLiteral("Vellport/Notes/notes-website/.git")));
    const auto config = resolve();
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->websiteRepoURL, path(QStringLiteral("Vellport/Notes/notes-website")));
    EXPECT_EQ(log.first(),
        QStringLiteral("Success: Auto-healed website repo location inside Vellport directory: ")
            + path(QStringLiteral("Vellport/Notes/notes-website")));
    // The healed folder goes into the configuration and the log, while the setting keeps the
    // missing path. If that folder comes back, the next run uses it again.
    EXPECT_EQ(profile.webDeploy.websiteRepoPath, QStringLiteral("~/Gone/site"));

    // With a page, the first candidate wins; without any candidate there is nothing.
    touch(path(QStringLiteral("Vellport/Notes/website/index.html")));
    // The page makes the website folder a candidate, and it is then preferred to notes-website
    // although that one has a ".git" entry and was chosen a moment ago.
    EXPECT_EQ(resolve()->websiteRepoURL, path(QStringLiteral("Vellport/Notes/website")));
    QDir(path(QStringLiteral("Vellport"))).removeRecursively();
    EXPECT_EQ(resolve(), std::nullopt);
    // A folder that was set but can't be found is a warning that names the expanded path, and it
    // is the sole line logged, as the steps are skipped.
    EXPECT_EQ(log,
        QStringList {QStringLiteral("Warning: Configured website repo path does not exist: ")
            + path(QStringLiteral("Gone/site")) + QStringLiteral(". Skipping Sparkle & web deploy steps.")});
    // Without a setting the same outcome is an information line, since the user asked for no
    // website.
    profile.webDeploy.websiteRepoPath.clear();
    EXPECT_EQ(resolve(), std::nullopt);
    EXPECT_EQ(log,
        QStringList {
            QStringLiteral("Info: No website repository configured. Skipping Sparkle signing & web deploy steps.")});
    // Again a folder in the output folder is found, but as no setting failed first the log says it
    // was detected rather than healed. That wording is the difference from the start of this test.
    QDir().mkpath(path(QStringLiteral("Vellport/Notes/website/.git")));
    ASSERT_TRUE(resolve().has_value());
    EXPECT_EQ(log.first(),
        QStringLiteral("Success: Detected website repo in Vellport directory: ")
            + path(QStringLiteral("Vellport/Notes/website")));
}

// A release that commits and pushes is written into a copy of the publishing branch of the folder the one rule chose:
// the log names the user's folder, with the line of how it was chosen (set, healed or found), and the copy on a line
// of its own; the delivery goes into the copy and nothing is made in the folder.
TEST_F(Delivery, ACopyOfThePublishingBranchIsNamedApartFromTheUsersFolder)
{
    const QString set = path(QStringLiteral("Sites/notes"));
    const QString found = path(QStringLiteral("Vellport/Notes/website"));
    const QString copy = path(QStringLiteral("tmp/Vellport-Website-1"));
    QDir().mkpath(set + QStringLiteral("/.git"));
    QDir().mkpath(found + QStringLiteral("/.git"));
    // The copy begins as a plain empty folder without ".git". The resolver takes the path it is
    // given and doesn't require the copy to look like a repository.
    QDir().mkpath(copy);
    profile.webDeploy.siteURL = QStringLiteral("https://notes.example.org");
    // The rows cover the three ways a folder is chosen. Each gives the setting, the folder it
    // leads to and the log line for that way, so a copy can't hide how the user's folder was
    // found.
    const struct
    {
        const char *name;
        QString setting;
        QString folder;
        QString line;
    } cases[] = {
        {"a folder set in Distribution", QStringLiteral("~/Sites/notes"), set,
            QStringLiteral("Success: Using configured website repo: ")},
        {"a folder set and gone, healed from the output folder", QStringLiteral("~/Gone/site"), found,
            QStringLiteral("Success: Auto-healed website repo location inside Vellport directory: ")},
        {"a folder found in the output folder", QString(), found,
            QStringLiteral("Success: Detected website repo in Vellport directory: ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one copy. Without this the stub of the row before would still be there,
        // and the third log line, which announces a new one, would be missing.
        QDir(copy + QStringLiteral("/downloads")).removeRecursively();
        profile.webDeploy.websiteRepoPath = c.setting;
        log.clear();
        // The fixture's resolve passes no copy, so the resolver is called directly here and the
        // log is cleared by hand. The pair holds the user's folder first and the copy second.
        const auto config = awaitTask(resolver.resolve(
            profile, [this](const QString &line) { log.append(line); },
            SparkleAutoResolver::PublishingCopy {c.folder, copy}));
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->websiteRepoURL, copy);
        EXPECT_EQ(config->appcastURL, copy + QStringLiteral("/downloads/appcast.xml"));
        // Just the first three lines are compared: the user's folder, the copy and the stub. What
        // is logged about the address afterwards is left to other tests.
        EXPECT_EQ(log.mid(0, 3),
            QStringList({c.line + c.folder,
                QStringLiteral("Info: Release files are written into a temporary copy of its publishing branch: ")
                    + copy,
                QStringLiteral("Success: Created appcast.xml stub at ") + copy
                    + QStringLiteral("/downloads/appcast.xml")}));
        // The folder the log names as chosen stays untouched; the downloads folder was made in the
        // copy alone.
        EXPECT_FALSE(QFileInfo::exists(c.folder + QStringLiteral("/downloads")));
    }

    // The copy's origin is a stand-in that names no address: the site a GitHub origin gives is read from the origin of
    // the user's folder, as the checks before the release read it.
    profile.webDeploy.siteURL.clear();
    // With the site setting empty the address has to come from the repository. The repository is
    // given a GitHub origin below, and the copy an origin that yields no site.
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/Sites/notes");
    // Clears what the rows above left in the copy, so the result rests on the two git
    // configurations written next.
    QDir(copy + QStringLiteral("/downloads")).removeRecursively();
    QDir().mkpath(copy + QStringLiteral("/.git"));
    writeGitConfig(copy, "[remote \"origin\"]\n\turl = vellport-website-1:\n");
    writeGitConfig(set, "[remote \"origin\"]\n\turl = git@github.com:Jane/notes-site.git\n");
    // An empty callback is passed for the log, as this part looks at the addresses alone; the
    // resolver must cope with having nobody to report to.
    const auto config
        = awaitTask(resolver.resolve(profile, {}, SparkleAutoResolver::PublishingCopy {set, copy}));
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->downloadBaseURL, QStringLiteral("https://Jane.github.io/notes-site/downloads/"));
    // Asks the static function with the user's folder and expects the same address as the run into
    // the copy, so a check made before the release and the release itself can't disagree.
    EXPECT_EQ(config->publicAppcastURL, SparkleAutoResolver::publicAppcastURL(set, profile));
}

// The placeholder domain of the default patterns however an address names it: in any case, with a trailing dot on its
// host, under a name of its own, without a scheme, as a pattern with its placeholders; a name that only looks like it
// is another site's.
TEST(PlaceholderAddress, IsTheReservedDomainHoweverTheAddressIsWritten)
{
    // The host decides, and it must be the reserved domain or end in a dot followed by it. So a
    // name that merely ends in the same letters is another site, as is one that continues after
    // the domain, and the domain's name inside a path doesn't count. User name, port and
    // surrounding spaces are ignored.
    const struct
    {
        const char *address;
        bool placeholder;
    } cases[] = {
        {"https://example.com/downloads/{dmg}", true},
        {"https://example.com./downloads/{dmg}", true},
        {"https://EXAMPLE.COM./downloads/appcast.xml", true},
        {"https://Downloads.Example.com/{app}/{dmg}", true},
        {"example.com/downloads/{dmg}", true},
        {"  example.com.  ", true},
        {"//example.com/downloads/", true},
        {"http://user@example.com:8080/downloads/", true},
        {"https://myexample.com/downloads/{dmg}", false},
        {"https://example.community/downloads/{dmg}", false},
        {"https://example.com.evil.org/downloads/", false},
        {"https://notes.example.org/downloads/", false},
        {"https://cdn.host.org/example.com/{dmg}", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPlaceholderAddress(QString::fromUtf8(c.address)), c.placeholder) << c.address;
}

// Whether a release publishes an update feed, into which folder and at which address, as the review, the command bar,
// the inspector and the run ask it: a feed goes into every website folder a release writes into, set or found in the
// app's output folder, with a feed path of the app's or without; an address on the placeholder domain is refused
// whichever setting it comes from, the one the app carries (with a feed path) first; and an app that carries another
// address than the one the feed is published at is refused too.
TEST_F(Delivery, TheReleaseFeedSaysWhetherWhereAndAtWhichAddressAFeedIsPublished)
{
    const QString set = path(QStringLiteral("Sites/notes"));
    const QString found = path(QStringLiteral("Vellport/Notes/website"));
    // The marker is filled with the address as the refused setting gives it. A trailing dot or a
    // missing scheme therefore stays visible in the sentence, where the user can recognize the
    // setting.
    const QString placeholderSentence
        = QStringLiteral("The update feed still has the placeholder address %1. Enter your site's address as the Live "
                         "Site URL under Publishing details in Distribution, then press the sync button beside it.");
    const QString placeholderFeed = QStringLiteral("https://example.com/downloads/appcast.xml");
    const QString site = QStringLiteral("https://notes.example.org");
    const QString siteFeed = QStringLiteral("https://notes.example.org/downloads/appcast.xml");
    const QString sitePattern = QStringLiteral("https://notes.example.org/downloads/{dmg}");
    // Says which folders a row makes and what the setting names. In setAndGoneFound the setting
    // points at a missing folder while one stands in the output folder, so the healing path is
    // taken.
    enum Folder { none, setFolder, foundFolder, setAndGoneFound };
    using Refusal = ReleaseFeed::Refusal;
    const struct
    {
        const char *name;
        Folder folder;
        // Stands for the feed path the app carries; empty means that it carries none. This decides
        // whether the app's own address is checked first or just the address of publication.
        QString appcastPath;
        QString siteURL;
        QString pattern;
        // Where the feed would be published, which can be set beside a refusal. For a real site
        // with the default pattern it is the site's feed, while the refusal is about the address
        // the app carries.
        std::optional<QString> address;
        // The last two fields have defaults, so a row that expects no refusal can end after its
        // address.
        std::optional<Refusal> refusal = std::nullopt;
        QString sentence = {};
    } cases[] = {
        {"no folder: no feed, whatever the settings", none, QStringLiteral("downloads/appcast.xml"), QString(),
            kDefaultDownloadURLPattern, std::nullopt},
        // Found, no feed path, no site, the default pattern.
        {"found, no feed path, the default pattern", foundFolder, QString(), QString(), kDefaultDownloadURLPattern,
            placeholderFeed, Refusal::placeholderAddress, placeholderSentence.arg(placeholderFeed)},
        {"set, no feed path, the default pattern", setFolder, QString(), QString(), kDefaultDownloadURLPattern,
            placeholderFeed, Refusal::placeholderAddress, placeholderSentence.arg(placeholderFeed)},
        {"set and gone, healed, the default pattern", setAndGoneFound, QString(), QString(), kDefaultDownloadURLPattern,
            placeholderFeed, Refusal::placeholderAddress, placeholderSentence.arg(placeholderFeed)},
        {"found, a feed path, a placeholder host with a trailing dot", foundFolder,
            QStringLiteral("downloads/appcast.xml"), QString(), QStringLiteral("https://example.com./downloads/{dmg}"),
            placeholderFeed, Refusal::placeholderAddress,
            placeholderSentence.arg(QStringLiteral("https://example.com./downloads/appcast.xml"))},
        {"found, a feed path, a placeholder pattern without a scheme", foundFolder,
            QStringLiteral("downloads/appcast.xml"), QString(), QStringLiteral("example.com/downloads/{dmg}"),
            placeholderFeed, Refusal::placeholderAddress,
            placeholderSentence.arg(QStringLiteral("example.com/downloads/appcast.xml"))},
        {"found, a site on the placeholder with a trailing dot", foundFolder, QString(),
            QStringLiteral("https://example.com."), kDefaultDownloadURLPattern, placeholderFeed,
            Refusal::placeholderAddress, placeholderSentence.arg(placeholderFeed)},
        {"found, a site without a scheme", foundFolder, QString(), QStringLiteral("notes.example.org"),
            kDefaultDownloadURLPattern, std::nullopt, Refusal::noPublicAddress,
            SparkleAutoResolver::noPublicAppcastSentence},
        // The app carries the pattern's address: with a feed path the site alone does not make it real.
        {"found, a feed path, a real site, the default pattern", foundFolder, QStringLiteral("downloads/appcast.xml"),
            site, kDefaultDownloadURLPattern, siteFeed, Refusal::placeholderAddress,
            placeholderSentence.arg(placeholderFeed)},
        {"found, no feed path, a real site", foundFolder, QString(), site, kDefaultDownloadURLPattern, siteFeed},
        {"found, a feed path, site and pattern synced", foundFolder, QStringLiteral("downloads/appcast.xml"), site,
            sitePattern, siteFeed},
        {"set, a feed path, a real pattern only", setFolder, QStringLiteral("downloads/appcast.xml"), QString(),
            sitePattern, siteFeed},
        {"set, a feed path, a site another than the pattern", setFolder, QStringLiteral("downloads/appcast.xml"),
            QStringLiteral("https://moved.example.org"), sitePattern,
            QStringLiteral("https://moved.example.org/downloads/appcast.xml"), Refusal::differsFromApp,
            SparkleAutoResolver::appFeedAddressDiffersSentence(
                siteFeed, QStringLiteral("https://moved.example.org/downloads/appcast.xml"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both trees are removed for each row, because a folder left by the row before would be
        // found and change the answer, above all in the row that expects no folder.
        QDir(path(QStringLiteral("Sites"))).removeRecursively();
        QDir(path(QStringLiteral("Vellport"))).removeRecursively();
        if (c.folder == setFolder)
            QDir().mkpath(set + QStringLiteral("/.git"));
        if (c.folder == foundFolder || c.folder == setAndGoneFound)
            QDir().mkpath(found + QStringLiteral("/.git"));
        profile.webDeploy.websiteRepoPath = c.folder == setFolder ? QStringLiteral("~/Sites/notes")
            : c.folder == setAndGoneFound                         ? QStringLiteral("~/Gone/site")
                                                                  : QString();
        profile.sparkle.appcastPath = c.appcastPath;
        profile.webDeploy.siteURL = c.siteURL;
        profile.sparkle.downloadURLPattern = c.pattern;

        // Asked before resolve below, so the answer is given from the folders alone, with no stub
        // or downloads folder made yet.
        const ReleaseFeed feed = resolver.releaseFeed(profile);
        EXPECT_EQ(feed.websiteFolder,
            c.folder == none            ? std::nullopt
                : c.folder == setFolder ? std::optional(set)
                                        : std::optional(found));
        // Publishing depends on the folder alone and the next check on the feed path alone. The
        // two can differ: a folder without a feed path is published but not configured.
        EXPECT_EQ(feed.isPublished(), c.folder != none);
        EXPECT_EQ(feed.isConfigured, !c.appcastPath.isEmpty());
        // Compared as a QUrl. In the row with the dotted placeholder host the address is the plain
        // default one, while the sentence still quotes the dotted form.
        EXPECT_EQ(feed.address, c.address ? std::optional(QUrl(*c.address)) : std::nullopt);
        EXPECT_EQ(feed.refusal, c.refusal);
        // The refusal's kind and its sentence are checked apart, so that a right sentence can't
        // cover a wrong kind.
        EXPECT_EQ(feed.refused(), c.refusal ? std::optional(c.sentence) : std::nullopt);
        // The release writes the feed's links at the address the answer names.
        if (c.folder != none && c.address) {
            // Resolving doesn't refuse a placeholder address: these rows get a delivery too, and
            // its public address must equal the one releaseFeed gave. The refusal is the business
            // of releaseFeed, which therefore has to be asked.
            const std::optional<ResolvedDeliveryConfig> delivery = resolve();
            ASSERT_TRUE(delivery.has_value());
            EXPECT_EQ(delivery->publicAppcastURL, QUrl(*c.address));
        }
    }

    // Publishing skipped for the release: no feed, nothing refused.
    QDir().mkpath(found + QStringLiteral("/.git"));
    // The last row has left a configured folder in place, and one in the output folder has just
    // been made as well. Both are available, so the missing feed can come from the flag alone.
    profile.webDeploy.publishingSkipped = true;
    const ReleaseFeed skipped = resolver.releaseFeed(profile);
    EXPECT_FALSE(skipped.isPublished());
    EXPECT_EQ(skipped.address, std::nullopt);
    EXPECT_EQ(skipped.refused(), std::nullopt);
}

// A release written into a copy of the publishing branch reads its site from the copy, as the resolver does: a branch
// whose CNAME names the placeholder domain is refused there though the user's folder names a real site.
TEST_F(Delivery, TheReleaseFeedOfACopyIsReadFromTheCopy)
{
    const QString found = path(QStringLiteral("Vellport/Notes/website"));
    const QString copy = path(QStringLiteral("tmp/Vellport-Website-1"));
    // Neither a folder nor a site is set in the profile here, so the folder is found in the output
    // folder and the address comes from the CNAME file in it.
    QDir().mkpath(found + QStringLiteral("/.git"));
    QDir().mkpath(copy + QStringLiteral("/.git"));
    writeFile(found + QStringLiteral("/CNAME"), "notes.example.org\n");
    // Capitals and a trailing dot make this the placeholder domain in disguise. The sentence
    // checked below shows the host in small letters with its dot kept.
    writeFile(copy + QStringLiteral("/CNAME"), "Example.COM.\n");
    EXPECT_EQ(
        resolver.releaseFeed(profile).address, QUrl(QStringLiteral("https://notes.example.org/downloads/appcast.xml")));
    EXPECT_EQ(resolver.releaseFeed(profile).refusal, std::nullopt);
    const ReleaseFeed fromCopy = resolver.releaseFeed(profile, SparkleAutoResolver::PublishingCopy {found, copy});
    // The answer still names the user's folder, though the address was read from the copy; the two
    // parts of the pair serve different purposes.
    EXPECT_EQ(fromCopy.websiteFolder, found);
    EXPECT_EQ(fromCopy.refusal, ReleaseFeed::Refusal::placeholderAddress);
    EXPECT_TRUE(fromCopy.refusalSentence.contains(QStringLiteral("https://example.com./downloads/appcast.xml")))
        << fromCopy.refusalSentence.toStdString();
}

// Website publishing skipped for a release: no folder at all, neither the one set nor one found in the output folder,
// and nothing is made in either.
TEST_F(Delivery, AReleaseThatSkipsWebsitePublishingHasNoFolder)
{
    const QString set = path(QStringLiteral("Sites/notes"));
    const QString found = path(QStringLiteral("Vellport/Notes/website"));
    QDir().mkpath(set + QStringLiteral("/.git"));
    QDir().mkpath(found + QStringLiteral("/.git"));
    profile.webDeploy.siteURL = QStringLiteral("https://notes.example.org");
    profile.webDeploy.publishingSkipped = true;
    // The two rounds cover both ways to a folder, the one set and, with an empty setting, the one
    // found. The flag has to stop each of them, not just the first.
    for (const QString &setting : {set, QString()}) {
        SCOPED_TRACE(setting.toStdString());
        profile.webDeploy.websiteRepoPath = setting;
        EXPECT_EQ(resolver.repositoryFolder(profile), std::nullopt);
        EXPECT_EQ(resolve(), std::nullopt);
        // One line in all: the folder choice isn't reported first, since the flag is looked at
        // before any folder is named.
        EXPECT_EQ(log,
            QStringList {QStringLiteral("Info: Website publishing is skipped for this release. Skipping Sparkle "
                                        "signing & web deploy steps.")});
    }
    EXPECT_FALSE(QFileInfo::exists(set + QStringLiteral("/downloads")));
    EXPECT_FALSE(QFileInfo::exists(found + QStringLiteral("/downloads")));
    // The flag is the release's alone: the profile file never holds it.
    EXPECT_FALSE(profile.webDeploy.toJson().contains(QStringLiteral("publishingSkipped")));
    EXPECT_FALSE(WebDeployConfig::fromJson(profile.webDeploy.toJson()).publishingSkipped);
}

// A website repository whose links or downloads setting lead out of it: nothing is made, and the sentence
// names the path.
TEST_F(Delivery, NothingIsMadeOutsideTheRepository)
{
    const QString repository = path(QStringLiteral("Sites/notes"));
    const QString outside = path(QStringLiteral("Elsewhere"));
    QDir().mkpath(repository);
    QDir().mkpath(outside);
    profile.webDeploy.websiteRepoPath = repository;
    profile.webDeploy.siteURL = QStringLiteral("https://notes.example.org");
    // Each row either sets a downloads path or plants a link, and expects the exact sentence. Rows
    // without a link fail on the text of the setting; the three with one have a harmless setting
    // and fail on what stands on disk.
    const struct
    {
        const char *what;
        QString downloads;
        // A link made inside the repository before the resolution, to a place relative to `outside`.
        QString link;
        QString target;
        QString message;
    } cases[] = {
        {"a feed linked out", QString(), QStringLiteral("downloads/appcast.xml"), QStringLiteral("/x.xml"),
            QStringLiteral("The website path 'downloads/appcast.xml' passes through the symbolic link "
                           "'downloads/appcast.xml', and release files are written only into real folders of the "
                           "website repository.")},
        {"a downloads folder linked out", QStringLiteral("pub"), QStringLiteral("pub"), QString(),
            QStringLiteral("The website path 'pub' passes through the symbolic link 'pub', and release files are "
                           "written only into real folders of the website repository.")},
        {"a link to a folder inside", QStringLiteral("dl"), QStringLiteral("dl"), QStringLiteral("@inside"),
            QStringLiteral("The website path 'dl' passes through the symbolic link 'dl', and release files are "
                           "written only into real folders of the website repository.")},
        {"a setting that climbs out", QStringLiteral("../Elsewhere"), QString(), QString(),
            QStringLiteral("The website path '../Elsewhere' must stay inside the website repository.")},
        {"an absolute setting", outside, QString(), QString(),
            QStringLiteral("The website path '") + outside
                + QStringLiteral("' must stay inside the website repository.")},
        {"a setting inside the repository's git folder", QStringLiteral(".git/refs/heads"), QString(), QString(),
            QStringLiteral(
                "The website path '.git/refs/heads' must stay out of the website repository's .git folder.")},
        // The address would read "/../", the folder is named "%2E%2E".
        {"a percent escape in the setting", QStringLiteral("%2E%2E"), QString(), QString(),
            QStringLiteral("The downloads folder '%2E%2E' would be published under another web address: name it "
                           "without '%', '#' or '?'.")},
        {"a name no folder can take", QStringLiteral("pub/") + QString(256, QLatin1Char('d')), QString(), QString(),
            QStringLiteral("The website path 'pub/") + QString(256, QLatin1Char('d'))
                + QStringLiteral("' has a name longer than 255 bytes, the most a folder or file name can take.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the links of the row before together with the repository. A link is deleted as
        // an entry and not followed, so the folder outside stays there for the next row.
        QDir(repository).removeRecursively();
        QDir().mkpath(repository + QStringLiteral("/real"));
        profile.webDeploy.downloadsRelativePath = c.downloads;
        if (!c.link.isEmpty()) {
            const QString link = repository + QLatin1Char('/') + c.link;
            // The link may lie below a folder that isn't there yet, as with downloads/appcast.xml,
            // and a link can't be made without its parent.
            QDir().mkpath(QFileInfo(link).path());
            // The marker leads to a real folder inside the repository, which shows that a link is
            // refused for being a link and not for where it ends. In the first row the target
            // doesn't exist, so even a dangling link has to be noticed.
            const QString target = c.target == QLatin1String("@inside") ? repository + QStringLiteral("/real")
                                                                        : outside + c.target;
            ASSERT_TRUE(QFile::link(target, link));
        }
        // Taken after the row's own setup, so the comparison at the end shows just what the
        // resolver made in the home folder.
        const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        try {
            resolve();
            // Reached when nothing was thrown. Without it a row that was wrongly accepted would
            // skip the catch block and could pass unnoticed.
            ADD_FAILURE() << "resolved";
        } catch (const VellportError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // A stub written through the first row's link would land in this folder, and so would one
        // placed by the climbing or the absolute setting.
        EXPECT_TRUE(QDir(outside).isEmpty());
        // Checks the target inside the repository as well, since a stub written through that link
        // would leave no trace outside.
        EXPECT_TRUE(QDir(repository + QStringLiteral("/real")).isEmpty());
        EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

// The one rule for what a release writes into the website repository, asked before the build and before each
// write: the app name must be one file name, and no path may leave the repository or enter its git folder under
// any name git takes for it on a Mac or on Windows (any case, trailing dots and spaces, the short name "GIT~1", a
// "\" or ":" after it, code points HFS+ ignores inside it). A refused setting is named as it was written.
TEST(WebsiteReleasePaths, NamesARefusedAppOrPathInItsSentence)
{
    // One template for each rule, with the marker filled by the setting as it was written,
    // including its dots, capitals and invisible characters. The sentence for an overlong app name
    // takes none.
    const QString outsideSentence = QStringLiteral("The website path '%1' must stay inside the website repository.");
    const QString gitSentence
        = QStringLiteral("The website path '%1' must stay out of the website repository's .git folder.");
    const QString nameSentence
        = QStringLiteral("The app name '%1' can't be used as a file name in the website repository.");
    const QString longSentence
        = QStringLiteral("The app name is too long to be used as a file name in the website repository.");
    const QString addressSentence = QStringLiteral(
        "The downloads folder '%1' would be published under another web address: name it without '%', '#' or '?'.");
    const QString tooLongSentence = QStringLiteral(
        "The website path '%1' has a name longer than 255 bytes, the most a folder or file name can take.");
    // A replaced file first gets a temporary name seven bytes longer, so of the 255 bytes an entry
    // can have 248 are left for the page's own name.
    const QString replacedSentence = QStringLiteral("The website path '%1' has a name longer than 248 bytes, the most "
                                                    "a file the release replaces through a temporary copy can take.");
    // Lengths are counted in UTF-8 bytes: 122 two-byte letters make 244 and pass, one more plain
    // letter makes 245 and fails. The order matters too: the app name is judged before the paths,
    // and its length before its characters, so 300 slashes are reported as too long. An app called
    // ".git" passes because its files carry an ending, such as ".git.dmg".
    const struct
    {
        const char *what;
        QString appName;
        QString downloads;
        QString page;
        std::optional<QString> refusal;
    } cases[] = {
        {"plain settings", QStringLiteral("Notes"), QStringLiteral("public/dl"), QStringLiteral("index.html"), {}},
        {"names that only begin like git's", QStringLiteral(".git"), QStringLiteral(".github/dl"),
            QStringLiteral("docs/.gitkeep"), {}},
        {"names that only look like git's", QStringLiteral("Notes"), QStringLiteral(".git.old/git~2"),
            QStringLiteral("git~1x/a\\b.html"), {}},
        // The image "<name>.dmg" and the notes "<name>.md" are written through copies named seven bytes longer
        // ("<name>.dmg.XXXXXX") where the system makes no unnamed temporary files (a Mac): 244 bytes is the longest
        // name both fit.
        {"the longest app name its files can be named after", QString(244, QLatin1Char('N')), QString(), QString(), {}},
        {"one byte more, for the image's temporary copy", QString(245, QLatin1Char('N')), QString(), QString(),
            longSentence},
        {"the longest app name, in two-byte letters", QString(122, QChar(0xE9)), QString(), QString(), {}},
        {"one byte more, in two-byte letters", QString(122, QChar(0xE9)) + QLatin1Char('N'), QString(), QString(),
            longSentence},
        {"an app name with a slash", QStringLiteral("AC/DC"), QString(), QString(), nameSentence.arg("AC/DC")},
        {"an app name that is the parent folder", QStringLiteral(".."), QString(), QString(), nameSentence.arg("..")},
        {"an empty app name", QString(), QString(), QString(), nameSentence.arg(QString())},
        {"the app name before the paths", QStringLiteral("AC/DC"), QStringLiteral(".git"), QString(),
            nameSentence.arg("AC/DC")},
        {"downloads in git's refs", QStringLiteral("Notes"), QStringLiteral(".git/refs/heads"), QString(),
            gitSentence.arg(".git/refs/heads")},
        {"downloads in git's hooks, in capitals", QStringLiteral("Notes"), QStringLiteral(".GIT/hooks"), QString(),
            gitSentence.arg(".GIT/hooks")},
        {"a git folder deeper down", QStringLiteral("Notes"), QStringLiteral("public/.Git"), QString(),
            gitSentence.arg("public/.Git")},
        {"a climb that ends in git's folder", QStringLiteral("Notes"), QStringLiteral("dl/../.git/info"), QString(),
            gitSentence.arg("dl/../.git/info")},
        {"git's folder with a trailing dot", QStringLiteral("Notes"), QStringLiteral(".git."), QString(),
            gitSentence.arg(".git.")},
        {"git's folder with a trailing space, deeper down", QStringLiteral("Notes"),
            QStringLiteral("downloads/.git /x"), QString(), gitSentence.arg("downloads/.git /x")},
        {"git's short name", QStringLiteral("Notes"), QStringLiteral("GIT~1"), QString(), gitSentence.arg("GIT~1")},
        {"git's folder before a backslash", QStringLiteral("Notes"), QStringLiteral(".git\\hooks"), QString(),
            gitSentence.arg(".git\\hooks")},
        {"git's folder behind a backslash", QStringLiteral("Notes"), QStringLiteral("dl\\.GIT"), QString(),
            gitSentence.arg("dl\\.GIT")},
        {"git's folder with a stream", QStringLiteral("Notes"), QStringLiteral(".git::$INDEX_ALLOCATION"), QString(),
            gitSentence.arg(".git::$INDEX_ALLOCATION")},
        {"git's folder with a zero-width joiner", QStringLiteral("Notes"), QStringLiteral(".g\u200Cit/hooks"),
            QString(), gitSentence.arg(QStringLiteral(".g\u200Cit/hooks"))},
        {"git's folder with a byte-order mark and capitals", QStringLiteral("Notes"), QStringLiteral("\uFEFF.GiT"),
            QString(), gitSentence.arg(QStringLiteral("\uFEFF.GiT"))},
        {"a download page in git's short-named folder", QStringLiteral("Notes"), QString(),
            QStringLiteral("./git~1./description"), gitSentence.arg("./git~1./description")},
        {"an app name that names a file git takes for its folder", QStringLiteral(".git\\x"), QString(), QString(),
            gitSentence.arg("downloads/.git\\x.dmg")},
        {"an app name too long for its disk image", QString(252, QLatin1Char('N')), QString(), QString(), longSentence},
        {"an app name too long in bytes, not in characters", QString(126, QChar(0xE9)), QString(), QString(),
            longSentence},
        {"an app name too long, with a slash", QString(300, QLatin1Char('/')), QString(), QString(), longSentence},
        {"a download page in git's folder", QStringLiteral("Notes"), QString(), QStringLiteral(".git/description"),
            gitSentence.arg(".git/description")},
        {"a climb out of the repository", QStringLiteral("Notes"), QStringLiteral("../dl"), QString(),
            outsideSentence.arg("../dl")},
        {"a percent escape in the downloads setting", QStringLiteral("Notes"), QStringLiteral("%2e"), QString(),
            addressSentence.arg("%2e")},
        {"escaped dots in capitals", QStringLiteral("Notes"), QStringLiteral("pub/%2E%2E"), QString(),
            addressSentence.arg("pub/%2E%2E")},
        {"a fragment in the downloads setting", QStringLiteral("Notes"), QStringLiteral("dl#1"), QString(),
            addressSentence.arg("dl#1")},
        {"a name of letters that read the same in an address", QStringLiteral("Notes"),
            QStringLiteral("Téléchargements"), QString(), {}},
        {"a downloads name longer than a folder entry takes", QStringLiteral("Notes"), QString(256, QLatin1Char('d')),
            QString(), tooLongSentence.arg(QString(256, QLatin1Char('d')))},
        {"a name 255 bytes long", QStringLiteral("Notes"), QString(255, QLatin1Char('d')), QString(), {}},
        {"a page name too long in bytes, not in characters", QStringLiteral("Notes"), QString(),
            QStringLiteral("site/") + QString(128, QChar(0xE9)),
            tooLongSentence.arg(QStringLiteral("site/") + QString(128, QChar(0xE9)))},
        // The page too is rewritten through a temporary copy beside it; the downloads folder is only made.
        {"the longest page name", QStringLiteral("Notes"), QString(),
            QStringLiteral("site/") + QString(248, QLatin1Char('p')), {}},
        {"a page name without room for its temporary copy", QStringLiteral("Notes"), QString(),
            QString(124, QChar(0xE9)) + QLatin1Char('p'),
            replacedSentence.arg(QString(124, QChar(0xE9)) + QLatin1Char('p'))},
    };
    // No folder is made or passed in: this check works on the settings' text alone. It can
    // therefore run before a build and gives the same answer whatever the disk holds.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new configuration for each row, with both paths set, so no value of an earlier row
        // carries over. An empty path stands for the default, as the sentence with "downloads/"
        // for an empty setting shows.
        WebDeployConfig config;
        config.downloadsRelativePath = c.downloads;
        config.indexHtmlRelativePath = c.page;
        // Stays empty when nothing is thrown, which makes an accepted row comparable with its
        // expectation in the same way as a refused one.
        std::optional<QString> refusal;
        try {
            requireWebsiteReleasePaths(config, c.appName);
        } catch (const VellportError &error) {
            refusal = error.message();
        }
        EXPECT_EQ(refusal, c.refusal);
    }
}

// The folder a release writes into in place is the one the feed stage resolves: the configured one when it is
// there, else one found in the output folder.
TEST_F(Delivery, TheRepositoryFolderIsTheOneResolved)
{
    // Neither a setting nor a folder exists yet, so there is nothing to choose, and asking doesn't
    // create one.
    EXPECT_EQ(resolver.repositoryFolder(profile), std::nullopt);
    QDir().mkpath(path(QStringLiteral("Vellport/Notes/website/.git")));
    EXPECT_EQ(resolver.repositoryFolder(profile), path(QStringLiteral("Vellport/Notes/website")));
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/Gone/site");
    // The setting names a missing folder, so the one in the output folder is still the answer.
    EXPECT_EQ(resolver.repositoryFolder(profile), path(QStringLiteral("Vellport/Notes/website")));
    QDir().mkpath(path(QStringLiteral("Gone/site")));
    // Once the configured folder exists it wins at once over the one found before. It needs no
    // ".git" or page, as the user named it; those signs matter just for folders that are searched
    // for.
    EXPECT_EQ(resolver.repositoryFolder(profile), path(QStringLiteral("Gone/site")));
    // The run itself must choose the same folder as the question asked beforehand, or checks would
    // be made on one folder and files written into another.
    EXPECT_EQ(resolve()->websiteRepoURL, path(QStringLiteral("Gone/site")));
}

// What stands on disk where a release is written in place (without commit and push), read as a Mac reads it: a name
// spelled with a letter and its accent as one code point or two is one name, and a folder holding ".git" is an
// ordinary folder. The download page is rewritten only where a file stands, so only a link refuses anything else
// there.
TEST(WebsiteEntries, WhatStandsOnAReleasePathIsReadAsTheMacReadsIt)
{
    const QString composed = QStringLiteral("T\u00E9l\u00E9chargements");
    const QString decomposed = QStringLiteral("Te\u0301le\u0301chargements");
    // What is placed at the row's path before the check. The last kind is a folder with a ".git"
    // entry of its own, which must be treated like a plain folder.
    enum class Disk { link, file, folder, repository };
    // The setting and the name on disk are separate fields because two rows spell them
    // differently. Their sentences then quote the setting in its own spelling, and the link one
    // also names the entry as it is on disk.
    const struct
    {
        const char *what;
        QString downloads;
        QString page;
        QString onDisk; // made as `disk`
        Disk disk;
        std::optional<QString> refusal;
    } cases[] = {
        {"a link in decomposed letters where the setting composes them", composed, {}, decomposed, Disk::link,
            QStringLiteral("The website path '") + composed + QStringLiteral("' passes through the symbolic link '")
                + decomposed
                + QStringLiteral("', and release files are written only into real folders of the website repository.")},
        {"a file in composed letters where the setting decomposes them", decomposed, {}, composed, Disk::file,
            QStringLiteral("The website path '") + decomposed
                + QStringLiteral("' is a file in the website repository where the release needs a folder.")},
        {"a folder holding .git", {}, {}, QStringLiteral("downloads"), Disk::repository, {}},
        {"a folder as the download page", {}, QStringLiteral("index.html"), QStringLiteral("index.html"), Disk::folder,
            {}},
        {"a link as the download page", {}, QStringLiteral("index.html"), QStringLiteral("index.html"), Disk::link,
            QStringLiteral("The website path 'index.html' passes through the symbolic link 'index.html', and release "
                           "files are written only into real folders of the website repository.")},
        {"a page in a checked-out submodule", {}, QStringLiteral("site/index.html"), QStringLiteral("site"),
            Disk::repository, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are new for each row, so no entry of an earlier one can answer for this
        // one. The second gives the links a target outside the first.
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString entry = folder.filePath(c.onDisk);
        switch (c.disk) {
        case Disk::link:
            ASSERT_TRUE(QFile::link(elsewhere.path(), entry));
            break;
        case Disk::file:
            writeFile(entry, "x");
            break;
        case Disk::folder:
            ASSERT_TRUE(QDir().mkpath(entry));
            break;
        case Disk::repository:
            // A checked-out submodule: ".git" is a file naming the repository's folder, and its files are there.
            writeFile(entry + QStringLiteral("/.git"), "gitdir: ../.git/modules/site\n");
            writeFile(entry + QStringLiteral("/index.html"), "<html></html>");
            break;
        }
        WebDeployConfig config;
        config.downloadsRelativePath = c.downloads;
        config.indexHtmlRelativePath = c.page;
        // The refusal is returned here rather than thrown. The page path is passed a second time
        // on its own because it has a milder rule: a folder in its place is let through, while a
        // file in place of the downloads folder is refused.
        const std::optional<VellportError> refusal = writtenEntryError(
            folder.path(), websiteReleasePaths(config, QStringLiteral("Notes")), websitePagePath(config));
        EXPECT_EQ(refusal ? std::optional(refusal->message()) : std::nullopt, c.refusal);
    }
}

// The function turns a relative path into the full one to write to, after checking the entries on
// the way. It accepts paths whose last part or whole branch doesn't exist yet.
TEST(WebsiteWritePath, APlainPathInsideIsAllowedAsItIs)
{
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("site/downloads")));
    const QString site = folder.filePath(QStringLiteral("site"));
    EXPECT_EQ(websiteWritePath(site, QStringLiteral("downloads/Notes.dmg")), site + QStringLiteral("/downloads/Notes.dmg"));
    // None of these folders is there, so there is no entry to check or respell and the path is
    // joined as given.
    EXPECT_EQ(websiteWritePath(site, QStringLiteral("new/deeper/icon.png")), site + QStringLiteral("/new/deeper/icon.png"));
    // The repository folder itself may be reached through a link.
    ASSERT_TRUE(QFile::link(site, folder.filePath(QStringLiteral("linked-site"))));
    // The link in the root is kept in the result and not resolved. The ban on links covers what
    // lies below the repository folder, not the way to it.
    EXPECT_EQ(websiteWritePath(folder.filePath(QStringLiteral("linked-site")), QStringLiteral("downloads/appcast.xml")),
        folder.filePath(QStringLiteral("linked-site/downloads/appcast.xml")));
    // The entries that are there, in the spelling of their accents on disk; what isn't there, as it was asked for.
    const QString decomposed = QStringLiteral("Te\u0301le\u0301chargements");
    QDir().mkpath(site + QLatin1Char('/') + decomposed + QStringLiteral("/Cafe\u0301"));
    // The first two parts exist and take their spelling from the disk. The image file doesn't
    // exist, so its name keeps the composed letter of the request, although the folder above it
    // has the other form.
    EXPECT_EQ(websiteWritePath(site, QStringLiteral("T\u00E9l\u00E9chargements/Caf\u00E9/Caf\u00E9.dmg")),
        site + QLatin1Char('/') + decomposed + QStringLiteral("/Cafe\u0301/Caf\u00E9.dmg"));
    // Gives the relative path instead of the full one. The search ends at "new", which isn't
    // there, so the last part stays as asked even though a folder of that name exists elsewhere in
    // the tree.
    EXPECT_EQ(websiteSpelledPath(site, QStringLiteral("T\u00E9l\u00E9chargements/new/Cafe\u0301")),
        decomposed + QStringLiteral("/new/Cafe\u0301"));
}

// The setting is tested for existence and not for being a folder, so an existing file is accepted.
// A stub that can't be written doesn't stop the resolution either: the addresses are still
// derived.
TEST_F(Delivery, AConfiguredFileIsTakenAsItIs)
{
    touch(path(QStringLiteral("Sites/site.txt")));
    profile.webDeploy.websiteRepoPath = path(QStringLiteral("Sites/site.txt"));
    profile.webDeploy.siteURL = QStringLiteral("https://notes.example.org");
    const auto config = resolve();
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->websiteRepoURL, path(QStringLiteral("Sites/site.txt")));
    EXPECT_EQ(log.size(), 2); // no stub could be written, and none is announced
}

// Goes down the sources of the base address one at a time: a real site setting first, then a real
// download pattern, then traces in the repository such as CNAME, then its GitHub origin, and the
// placeholder when all of these fail.
TEST_F(Delivery, TheDownloadBaseFallsBackThroughPatternTracesRemoteAndPlaceholder)
{
    const QString site = path(QStringLiteral("Sites/notes"));
    QDir().mkpath(site);
    profile.webDeploy.websiteRepoPath = site;
    // A site on the placeholder domain counts as not set, so the search moves on to the pattern.
    profile.webDeploy.siteURL = QStringLiteral("https://example.com");
    profile.sparkle.downloadURLPattern = QStringLiteral("https://cdn.host.org/downloads/{app}/{dmg}");
    // Both markers are replaced by nothing and the rest is kept as it is: "downloads/", an empty
    // name, "/" and another empty name leave two slashes at the end.
    EXPECT_EQ(resolve()->downloadBaseURL, QStringLiteral("https://cdn.host.org/downloads//"));
    profile.sparkle.downloadURLPattern = QStringLiteral("https://cdn.host.org/downloads/{dmg}");
    EXPECT_EQ(resolve()->downloadBaseURL, QStringLiteral("https://cdn.host.org/downloads/"));
    // The stub was made by the first resolve, and a base taken from the pattern isn't announced,
    // so the line about the folder is the whole log.
    EXPECT_EQ(log.size(), 1);

    // The default pattern is itself on the placeholder domain, so it can't serve as a source. With
    // nothing to read in the repository its address comes back as the last resort.
    profile.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
    EXPECT_EQ(resolve()->downloadBaseURL, QStringLiteral("https://example.com/downloads/"));
    // The origin is turned into the address of its GitHub Pages site, with the owner as the host's
    // first part and the repository's name as the folder. The owner's capital letter is kept.
    writeGitConfig(site, "[remote \"origin\"]\n\turl = git@github.com:Jane/notes-site.git\n");
    EXPECT_EQ(resolve()->downloadBaseURL, QStringLiteral("https://Jane.github.io/notes-site/downloads/"));
    EXPECT_EQ(log.last(),
        QStringLiteral(
            "Success: Auto-detected download base URL from website repository (https://Jane.github.io/notes-site): "
            "https://Jane.github.io/notes-site/downloads/"));
    // Added while the origin is still in place, so the changed result shows that CNAME is read
    // before it.
    writeFile(site + QStringLiteral("/CNAME"), "notes.example.org\n");
    EXPECT_EQ(resolve()->downloadBaseURL, QStringLiteral("https://notes.example.org/downloads/"));

    // A setting without a scheme isn't skipped like the placeholder. It is used and gives no valid
    // address, so the run ends with a warning although CNAME and the origin could both supply one.
    profile.webDeploy.siteURL = QStringLiteral("notes.example.org");
    EXPECT_EQ(resolve(), std::nullopt);
    EXPECT_EQ(log.last(),
        QStringLiteral("Warning: Could not derive a valid public appcast URL from the website configuration."));
}

// A site and downloads setting that give no valid public address: the resolver makes no folder and no stub for a
// feed nothing would publish, and the pre-flight's check refuses the same configurations with its sentence.
TEST_F(Delivery, AConfigurationWithoutAPublicAddressMakesNothing)
{
    const QString sentence
        = QStringLiteral("Could not derive a valid public appcast URL from the website configuration.");
    const QString site = path(QStringLiteral("Sites/notes"));
    QDir().mkpath(site);
    profile.webDeploy.websiteRepoPath = site;
    // The first three rows break the address through the setting or the site. The last has the
    // same space in its folder name as the first but takes its address from the pattern, where the
    // setting plays no part.
    const struct
    {
        const char *what;
        QString siteURL;
        QString downloads;
        QString pattern;
        bool derived;
    } cases[] = {
        {"a downloads folder with a space", QStringLiteral("https://notes.example.org"), QStringLiteral("my downloads"),
            QString(), false},
        {"a downloads folder with a backslash", QStringLiteral("https://notes.example.org"),
            QStringLiteral("dl\\files"), QString(), false},
        {"a site without a scheme", QStringLiteral("notes.example.org"), QString(), QString(), false},
        // The download pattern gives the address; the setting only places the files.
        {"a pattern and a downloads folder with a space", QString(), QStringLiteral("my downloads"),
            QStringLiteral("https://cdn.host.org/downloads/{dmg}"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        profile.webDeploy.siteURL = c.siteURL;
        profile.webDeploy.downloadsRelativePath = c.downloads;
        // An empty pattern in a row stands for the default one, which can't give a real address
        // and leaves the site setting to decide.
        profile.sparkle.downloadURLPattern = c.pattern.isEmpty() ? kDefaultDownloadURLPattern : c.pattern;
        // Asks for one kind of refusal, so an answer of another kind would come back empty here
        // and fail the rows that expect a sentence.
        const std::optional<QString> refusal
            = resolver.releaseFeed(profile).refused(ReleaseFeed::Refusal::noPublicAddress);
        const std::optional<ResolvedDeliveryConfig> config = resolve();
        EXPECT_EQ(config.has_value(), c.derived);
        if (c.derived) {
            EXPECT_EQ(refusal, std::nullopt);
            // The accepted row has made a downloads folder and a stub. The site is emptied again
            // so that a row added after it can still check for an empty folder.
            QDir(site).removeRecursively();
            QDir().mkpath(site);
            continue;
        }
        EXPECT_EQ(refusal, sentence);
        // The log uses the same sentence as the check before the release, with a prefix in front,
        // so the user meets one wording in both places.
        EXPECT_EQ(log.last(), QStringLiteral("Warning: ") + sentence);
        // The address is derived before anything is written; otherwise a downloads folder or a
        // stub would be left here for a feed that has no address.
        EXPECT_TRUE(QDir(site).isEmpty())
            << QDir(site).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    }
}

// The origin is what stands before the "/downloads/" part of a link, so a site in a subfolder
// keeps that folder. Without such a part it is the scheme, the host and a port if there is one.
TEST(SiteDetection, SiteOriginOfALink)
{
    const struct
    {
        const char *link;
        // No value and an empty text are different answers: a text that is no link has no origin,
        // while a path that starts with the downloads part has an empty one before it.
        std::optional<const char *> origin;
    } cases[] = {
        {"https://a.org/downloads/App.dmg", "https://a.org"},
        {"https://a.org/apps/notes/downloads/x/App.dmg", "https://a.org/apps/notes"},
        {"https://a.org:8443/files/App.dmg", "https://a.org:8443"},
        {"http://a.org", "http://a.org"},
        {"not a link", std::nullopt},
        {"/downloads/x", ""},
    };
    for (const auto &c : cases) {
        const auto origin = SparkleAutoResolver::siteOrigin(QString::fromUtf8(c.link));
        EXPECT_EQ(origin, c.origin ? std::optional<QString>(QString::fromUtf8(*c.origin)) : std::nullopt) << c.link;
    }
}

// Traces are added from the weakest to the strongest and none is removed. Each change of the
// result therefore shows that the new file is read before all those already there.
TEST(SiteDetection, TracesAreReadInTheirOrder)
{
    QTemporaryDir temp;
    const QString site = temp.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    auto detect = [&] { return SparkleAutoResolver::detectSiteURL(site); };
    EXPECT_EQ(detect(), std::nullopt);

    // The canonical link is on the placeholder domain and is passed over for the next tag. From a
    // page's address just the scheme and host are kept, so the "app" folder is dropped.
    writeFile(site + QStringLiteral("/index.html"),
        "<link rel=\"canonical\" href=\"https://example.com/x\"><meta property=\"og:url\" "
        "content=\"https://page.org/app/\">");
    EXPECT_EQ(detect(), QStringLiteral("https://page.org"));
    // A relative homepage is no address, so the search falls through to the page instead of ending
    // here.
    writeFile(site + QStringLiteral("/package.json"), R"({"homepage": "./relative"})");
    EXPECT_EQ(detect(), QStringLiteral("https://page.org"));
    // Unlike a page's link, the homepage keeps its folder and loses just the slash at its end.
    writeFile(site + QStringLiteral("/package.json"), R"({"homepage": "https://pkg.org/notes/"})");
    EXPECT_EQ(detect(), QStringLiteral("https://pkg.org/notes"));
    // A route covers a part of the site with a wildcard, so the path is cut off and the host
    // remains.
    writeFile(site + QStringLiteral("/wrangler.toml"), "routes = [ \"https://worker.org/api/*\" ]\n");
    EXPECT_EQ(detect(), QStringLiteral("https://worker.org"));
    // A CNAME entry that already has a scheme keeps it. One slash at the end is removed and no
    // more, so the second one is still there in the result.
    writeFile(site + QStringLiteral("/CNAME"), "http://cname.org//\n");
    EXPECT_EQ(detect(), QStringLiteral("http://cname.org/"));
    // The enclosure is on the placeholder domain and is skipped; the release notes link is taken
    // after its spaces are trimmed. Cutting it before "/downloads/" leaves the site with its
    // "apps" folder.
    writeFile(site + QStringLiteral("/appcast.xml"),
        "<enclosure url=\"https://example.com/downloads/a.dmg\"/><sparkle:releaseNotesLink> "
        "https://feed.org/apps/downloads/a.md "
        "</sparkle:releaseNotesLink>");
    EXPECT_EQ(detect(), QStringLiteral("https://feed.org/apps"));
    // A link whose root cannot be formed sends the search on to the next feed file.
    writeFile(site + QStringLiteral("/downloads/appcast.xml"), "<enclosure url=\"http:///nohost\"/>");
    EXPECT_EQ(detect(), QStringLiteral("https://feed.org/apps"));
    // Once the link in the downloads folder's feed is usable, that file wins over the feed in the
    // root, so the earlier result came from falling through and not from the order of the files.
    writeFile(site + QStringLiteral("/downloads/appcast.xml"), "<enclosure url=\"https://first.org/a.dmg\"/>");
    EXPECT_EQ(detect(), QStringLiteral("https://first.org"));
}

TEST(SiteDetection, HostingConfigurationAndPages)
{
    // The key is found in capitals too, and the wildcard path after the host is dropped as in the
    // route list above.
    EXPECT_EQ(SparkleAutoResolver::siteURLFromWranglerConfig(
                  QStringLiteral("PATTERN = \"https://a.org/*\"\nroute = \"https://b.org\"")),
        QStringLiteral("https://a.org"));
    EXPECT_EQ(SparkleAutoResolver::siteURLFromWranglerConfig(QStringLiteral("route=\"https://b.org/x\"")),
        QStringLiteral("https://b.org"));
    EXPECT_EQ(SparkleAutoResolver::siteURLFromWranglerConfig(QStringLiteral("name = \"worker\"")), std::nullopt);
    // Tag and attribute names may be in any case and the quotes single or double. The first href
    // holds no address, and the one after the rel attribute is taken.
    EXPECT_EQ(SparkleAutoResolver::siteURLFromIndexHTML(
                  QStringLiteral("<LINK href=\"x\" REL='canonical' href='https://c.org/p'>")),
        QStringLiteral("https://c.org"));
    EXPECT_EQ(SparkleAutoResolver::siteURLFromIndexHTML(QStringLiteral("<p>nothing</p>")), std::nullopt);
}

TEST(SiteDetection, OriginRemoteFromTheGitConfiguration)
{
    QTemporaryDir temp;
    const QString repository = temp.filePath(QStringLiteral("repo"));
    // The configuration sets several traps: a url before any section, one of another remote, a url
    // key without a value, and a second url of the origin. The first complete url inside the
    // origin section is the right one.
    writeGitConfig(repository,
        "url = https://github.com/outside/section.git\n[core]\n\tbare = false\n[remote \"upstream\"]\n\turl = "
        "https://github.com/up/x.git\n"
        "[remote \"origin\"]\n\tfetch = +refs/heads/*:refs/remotes/origin/*\n\turl\n\turl = "
        "https://github.com/Owner/Site.git\n"
        "\turl = https://github.com/second/x.git\n");
    EXPECT_EQ(SparkleAutoResolver::originRemoteURL(repository), QStringLiteral("https://github.com/Owner/Site.git"));
    // The search climbs from the given folder. From c it passes b and a and reaches the repository
    // as the fourth folder looked at.
    QDir().mkpath(repository + QStringLiteral("/a/b/c"));
    EXPECT_EQ(SparkleAutoResolver::originRemoteURL(repository + QStringLiteral("/a/b/c")),
        QStringLiteral("https://github.com/Owner/Site.git"));
    // One level deeper the repository would be the fifth folder, beyond the limit, and the answer
    // is empty. This keeps a repository far above from being taken for the site's own.
    QDir().mkpath(repository + QStringLiteral("/a/b/c/d"));
    EXPECT_EQ(SparkleAutoResolver::originRemoteURL(repository + QStringLiteral("/a/b/c/d")), std::nullopt);

    // A worktree's ".git" file points at the folder that holds the configuration.
    const QString worktree = temp.filePath(QStringLiteral("worktree"));
    // The pointer is relative to the folder that holds this file: one up from worktree, then
    // store/wt, where the configuration is written next.
    writeFile(worktree + QStringLiteral("/.git"), "gitdir: ../store/wt\n");
    writeFile(
        temp.filePath(QStringLiteral("store/wt/config")), "[remote \"origin\"]\n\turl=git@github.com:me/pages.git\n");
    EXPECT_EQ(SparkleAutoResolver::originRemoteURL(worktree), QStringLiteral("git@github.com:me/pages.git"));
    // A ".git" file without the pointer's prefix is no error; it simply leads to no configuration
    // and so to no origin.
    writeFile(worktree + QStringLiteral("/.git"), "not a pointer");
    EXPECT_EQ(SparkleAutoResolver::originRemoteURL(worktree), std::nullopt);
}

TEST(SiteDetection, GitHubRepositoriesAndPages)
{
    // Owner and name are taken from the SSH and the web form alike. An ending ".git", a slash,
    // further path parts and surrounding white space are dropped, while another host or a missing
    // name gives no value.
    const struct
    {
        const char *remote;
        std::optional<const char *> slug;
    } cases[] = {
        {"git@github.com:Owner/Name.git", "Owner/Name"},
        {"https://github.com/Owner/Name", "Owner/Name"},
        {"https://github.com/Owner/Name.git", "Owner/Name"},
        {"https://github.com/Owner/Name/", "Owner/Name"},
        {" https://github.com/Owner/Name/tree/main\n", "Owner/Name"},
        {"https://gitlab.com/Owner/Name", std::nullopt},
        {"https://github.com/Owner", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto slug = SparkleAutoResolver::gitHubRepoSlug(QString::fromUtf8(c.remote));
        EXPECT_EQ(slug, c.slug ? std::optional<QString>(QString::fromUtf8(*c.slug)) : std::nullopt) << c.remote;
    }
    EXPECT_EQ(SparkleAutoResolver::gitHubPagesURL(QStringLiteral("git@github.com:Owner/Owner.github.io.git")),
        QStringLiteral("https://Owner.github.io/Owner.github.io/"));

    QTemporaryDir temp;
    // This suite has no fixture, so the test makes its own resolver with the temporary folder as
    // home, for the "~" paths used below.
    SparkleAutoResolver resolver(ProcessRunner(), temp.path());
    writeGitConfig(
        temp.filePath(QStringLiteral("Apps/Notes")), "[remote \"origin\"]\n\turl = https://github.com/jane/notes\n");
    // The project file named here doesn't exist; the search starts from its path and climbs to the
    // Notes folder, where the configuration lies.
    EXPECT_EQ(
        resolver.autoDetectGitHubRepo(QStringLiteral("~/Apps/Notes/Notes.xcodeproj")), QStringLiteral("jane/notes"));
    EXPECT_EQ(resolver.autoDetectGitHubRepo(QString()), std::nullopt);
    // The origin has no ".git" ending here, and the owner and the name still come out the same.
    // The result ends in a slash.
    EXPECT_EQ(resolver.gitHubPagesURLForLocalPath(QStringLiteral("~/Apps/Notes")),
        QStringLiteral("https://jane.github.io/notes/"));
    touch(temp.filePath(QStringLiteral("Apps/Notes/file.txt")));
    // A path to a file gives no address although the folder round it is a repository: this
    // function wants the folder itself, unlike the search from a project path above.
    EXPECT_EQ(resolver.gitHubPagesURLForLocalPath(QStringLiteral("~/Apps/Notes/file.txt")), std::nullopt);
    // A web address in place of a local path is turned away, even though it names the same GitHub
    // repository that the folder has as its origin.
    EXPECT_EQ(resolver.gitHubPagesURLForLocalPath(QStringLiteral("https://github.com/jane/notes")), std::nullopt);
    // With no other trace in the folder the git origin gives the site. Here the slash at the end
    // is removed, as for the other detected sites, while the function above keeps it.
    EXPECT_EQ(
        resolver.detectSiteURLAtPath(QStringLiteral("~/Apps/Notes")), QStringLiteral("https://jane.github.io/notes"));
    EXPECT_EQ(resolver.detectSiteURLAtPath(QString()), std::nullopt);
}

} // namespace
