/*
 * Checks the list of readiness items a release inspection reports: the Mac's own tools and keys
 * first, then an Xcode project, then a website repository. A test arranges tool failures, files or
 * git remotes through one fixture, runs an inspection to its end and compares the ids, texts and
 * flags of the report. The four machine items come first, so the tests reach the project or
 * website items from index 4 on. Changes to the sandbox stay in force for later inspections in the
 * same test, which makes the order of writing, inspecting and removing part of what is tested.
 */
#include "AwaitTask.h"
#include "GitSandbox.h"
#include "MacToolsEnvironment.h"
#include "foundation/ManualClock.h"
#include "tools/PreFlightInspector.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <plist/PlistWriter.h>

namespace {

// Holds the surroundings an inspection looks at: the recorded command line tools, a sandbox with
// its own home folder, and a clock that moves only when a test advances it. A test that builds a
// new fixture starts from fresh state, while loops that reuse one must reset what the previous
// round set.
struct PreFlightFixture
{
    MacToolsEnvironment tools;
    GitSandbox sandbox;
    // Shared with the runner made in inspect(), so a test can advance time while an inspection is
    // still waiting for a tool.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    // Builds a new inspector and runner for each call, so a second report reflects what the test
    // changed in between. Leaving out the project or the website leaves out their items as well.
    PreFlightReport inspect(std::optional<QString> project = std::nullopt, std::optional<QString> website = std::nullopt) const
    {
        return awaitTask(PreFlightInspector(ProcessRunner(clock), sandbox.home()).inspect(project, website));
    }
    // Replaces the whole list of signing identities, so an empty list means a Keychain without
    // any.
    void setIdentities(const QStringList &names) const
    {
        QJsonArray identities;
        // The hash is 2 x 20 = 40 hex digits and the same for each identity, so only the names can
        // change the outcome.
        for (const QString &name : names)
            identities.append(QJsonObject {{QStringLiteral("hash"), QStringLiteral("AB").repeated(20)}, {QStringLiteral("name"), name}});
        sandbox.writeFile(tools.stateDirectory() + QStringLiteral("/security/identities.json"), QJsonDocument(identities).toJson());
    }
    // Stores the profile by running the same notarytool that the inspection later asks, under the
    // profile name it asks for.
    void storeNotaryProfile() const
    {
        QProcess store;
        store.start(QStringLiteral("xcrun"), {QStringLiteral("notarytool"), QStringLiteral("store-credentials"), QStringLiteral("JM_DBOFBHGY"),
                                                 QStringLiteral("--apple-id"), QStringLiteral("dev@example.com"), QStringLiteral("--team-id"),
                                                 QStringLiteral("VPTEST1234"), QStringLiteral("--password"), QStringLiteral("abcd-efgh-ijkl-mnop")});
        store.waitForFinished(kHangGuardMs);
        // ASSERT works here because the function returns void. A failure leaves only this helper,
        // and the calling test goes on.
        ASSERT_EQ(store.exitCode(), 0) << store.readAllStandardError().toStdString();
    }
};

// A copy, so a report made for one look may go away.
std::optional<PreFlightCheckItem> item(const PreFlightReport &report, const QString &id)
{
    for (const PreFlightCheckItem &candidate : report.items) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

// Keeps the report's order, so a comparison catches a missing, extra or misplaced item. Callers
// use mid(4) to drop the four machine items.
QStringList ids(const PreFlightReport &report)
{
    QStringList result;
    for (const PreFlightCheckItem &candidate : report.items)
        result.append(candidate.id);
    return result;
}

// Inspects twice, before and after the notary profile and the Sparkle key exist, to show which
// items change and that a lack of either does not block a release.
TEST(PreFlightInspector, TheMachineChecksAlone)
{
    PreFlightFixture fixture;
    const PreFlightReport bare = fixture.inspect();
    EXPECT_EQ(ids(bare), QStringList({QStringLiteral("clt"), QStringLiteral("cert"), QStringLiteral("notary"), QStringLiteral("sparkle_keys")}));
    // The two flags after the description are isPassed and isOptional, and the last value is the
    // remediation guide, which is empty for this item when it passes.
    EXPECT_EQ(bare.items[0],
        (PreFlightCheckItem {QStringLiteral("clt"), QStringLiteral("Xcode Environment"), QStringLiteral("Xcode 15.4 active"), true, false, {}}));
    // The certificate passes without a call to setIdentities, so the fixture starts with a usable
    // identity. Its guide is filled in even on a pass, unlike that of the Xcode item.
    EXPECT_EQ(bare.items[1],
        (PreFlightCheckItem {QStringLiteral("cert"), QStringLiteral("Apple Developer Certificate"),
            QStringLiteral("Found code signing certificate in Keychain"), true, false,
            QStringLiteral("In Xcode ➔ Settings ➔ Accounts ➔ Manage Certificates ➔ click '+' and add 'Developer ID Application'.")}));
    EXPECT_EQ(bare.items[2],
        (PreFlightCheckItem {QStringLiteral("notary"), QStringLiteral("Apple Notarization Credentials"),
            QStringLiteral("Notary credentials not stored in Keychain or invalid"), false, true,
            QStringLiteral("Store your App-Specific Password using the in-app setup button or run 'xcrun notarytool store-credentials'.")}));
    EXPECT_EQ(bare.items[3],
        (PreFlightCheckItem {QStringLiteral("sparkle_keys"), QStringLiteral("Sparkle Ed25519 Keys"),
            QStringLiteral("No Ed25519 keypair found on this Mac"), false, true,
            QStringLiteral("Click '⚡ 1-Click Auto-Setup' in Vellport to generate cryptographic keys automatically.")}));
    // Two of the four items fail, yet the required ones pass, because notary and sparkle_keys are
    // marked optional. passedCount() still leaves them out, giving 2 of 4.
    EXPECT_TRUE(bare.allRequiredPassed());
    EXPECT_EQ(bare.passedCount(), 2);
    EXPECT_EQ(bare.totalCount(), 4);

    fixture.storeNotaryProfile();
    // The key file is empty: its presence is enough for the check to pass.
    fixture.sandbox.writeFile(fixture.sandbox.home() + QStringLiteral("/.sparkle/ed25519_priv"), "");
    const PreFlightReport ready = fixture.inspect();
    EXPECT_EQ(item(ready, QStringLiteral("notary"))->description, QStringLiteral("Found valid 'JM_DBOFBHGY' in macOS Keychain"));
    EXPECT_TRUE(item(ready, QStringLiteral("notary"))->isPassed);
    EXPECT_EQ(item(ready, QStringLiteral("sparkle_keys"))->description, QStringLiteral("Found private key at ~/.sparkle/ed25519_priv"));
    EXPECT_EQ(ready.passedCount(), 4);
    // last() picks the newest call, which belongs to the second inspection and not to the storing
    // of the profile. It pins the exact arguments, since a different profile name would look up
    // other credentials.
    const auto history = fixture.tools.calls(QStringLiteral("xcrun")).last();
    EXPECT_EQ(history.arguments,
        QStringList({QStringLiteral("notarytool"), QStringLiteral("history"), QStringLiteral("--keychain-profile"), QStringLiteral("JM_DBOFBHGY")}));
    EXPECT_EQ(fixture.tools.calls(QStringLiteral("xcode-select")).last().arguments, QStringList {QStringLiteral("-p")});
    EXPECT_EQ(fixture.tools.calls(QStringLiteral("xcodebuild")).last().arguments, QStringList {QStringLiteral("-version")});
    EXPECT_EQ(fixture.tools.calls(QStringLiteral("security")).last().arguments,
        QStringList({QStringLiteral("find-identity"), QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("codesigning")}));
}

// Sets the failures of xcode-select and xcodebuild together, since the title and description
// depend on the combination of both answers.
TEST(PreFlightInspector, XcodeProblemsAreToldApart)
{
    struct Case
    {
        const char *select;
        const char *xcodebuild;
        const char *title;
        const char *description;
        bool passed;
    };
    // In the first row xcodebuild answers, so the check passes in spite of what xcode-select says.
    // Rows two and three differ only in xcode-select and read the same, because xcodebuild's
    // complaint decides. In the last two rows xcodebuild is silent both times, and a missing
    // xcode-select turns the general failure into missing command line tools.
    const std::vector<Case> cases {
        {"command-line-tools", "", "Xcode Environment", "Xcode 15.4 active", true},
        {"command-line-tools", "command-line-tools", "Xcode Developer Directory",
            "Active directory is set to Command Line Tools instead of Xcode.app", false},
        {"", "command-line-tools", "Xcode Developer Directory", "Active directory is set to Command Line Tools instead of Xcode.app", false},
        {"", "silent", "Xcode (xcodebuild)", "xcodebuild failed: ", false},
        {"missing", "silent", "Xcode Command Line Tools", "Xcode command line tools not found", false},
    };
    PreFlightFixture fixture;
    for (const Case &c : cases) {
        // Both failures are set in every round because the fixture is shared; otherwise a mode
        // from the row before would stay in force.
        fixture.tools.setFailure(QStringLiteral("xcode-select"), QString::fromUtf8(c.select));
        fixture.tools.setFailure(QStringLiteral("xcodebuild"), QString::fromUtf8(c.xcodebuild));
        const PreFlightReport report = fixture.inspect();
        const PreFlightCheckItem &clt = report.items.first();
        EXPECT_EQ(clt.id, QStringLiteral("clt"));
        EXPECT_EQ(clt.title, QString::fromUtf8(c.title)) << c.select << "/" << c.xcodebuild;
        EXPECT_EQ(clt.description, QString::fromUtf8(c.description)) << c.select << "/" << c.xcodebuild;
        EXPECT_EQ(clt.isPassed, c.passed);
        // The certificate passes here and the notary and Sparkle items are optional, so the
        // overall verdict follows this one item.
        EXPECT_EQ(report.allRequiredPassed(), c.passed);
        // The guide is there exactly when the check fails.
        EXPECT_EQ(clt.remediationGuide.isEmpty(), c.passed);
    }
}

// Either a development or a Developer ID Application identity passes. A distribution identity
// alone fails just like an empty Keychain, with the same text.
TEST(PreFlightInspector, EitherKindOfCertificateIsEnough)
{
    PreFlightFixture fixture;
    const std::vector<std::pair<QStringList, bool>> cases {
        {{QStringLiteral("Apple Development: tester@example.com (VPDEV56789)")}, true},
        {{QStringLiteral("Developer ID Application: Team (VPTEST1234)")}, true},
        {{QStringLiteral("Apple Distribution: Team (VPTEST1234)")}, false},
        {{}, false},
    };
    for (const auto &[names, passed] : cases) {
        fixture.setIdentities(names);
        // The report is a temporary that ends with this statement, so the item has to be kept as a
        // copy.
        const std::optional<PreFlightCheckItem> cert = item(fixture.inspect(), QStringLiteral("cert"));
        EXPECT_EQ(cert->isPassed, passed) << names.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(cert->description,
            passed ? QStringLiteral("Found code signing certificate in Keychain") : QStringLiteral("No Developer ID certificate found"));
    }
}

// Each row pairs a project file with one Info.plist, to show that the hardened runtime and the
// Sparkle keys are judged separately and that the keys count only when the project uses them.
TEST(PreFlightInspector, ProjectSettingsComeFromTheProjectFileAndInfoPlists)
{
    PreFlightFixture fixture;
    const QString root = fixture.sandbox.path(QStringLiteral("Orbit"));
    const QString project = root + QStringLiteral("/Orbit.xcodeproj");
    // Only a fragment: the loop wraps it in a dict element without an XML header, so the keys are
    // found without a complete property list around them.
    const QByteArray keys = "<key>SUFeedURL</key><string>x</string><key>SUPublicEDKey</key><string>y</string>";
    struct Case
    {
        QByteArray pbxproj;
        QByteArray plist;
        QString plistFolder;
        bool hardened;
        bool sparklePassed;
        const char *description;
    };
    // Row two has both keys but no INFOPLIST_FILE, so it is told that the wiring is missing. Row
    // three needs no keys in a plist, because the INFOPLIST_KEY_ settings carry both. Row four is
    // wired but lacks SUPublicEDKey, and one key of two counts as not detected.
    const std::vector<Case> cases {
        {"ENABLE_HARDENED_RUNTIME = YES;\nINFOPLIST_FILE = Orbit/Info.plist;", keys, QStringLiteral("Orbit"), true, true,
            "SUFeedURL & SUPublicEDKey configured and wired"},
        {"ENABLE_HARDENED_RUNTIME = NO;", keys, QStringLiteral("Orbit"), false, false,
            "Info.plist has keys, but INFOPLIST_FILE is not wired in project.pbxproj"},
        {"INFOPLIST_KEY_SUFeedURL = x; INFOPLIST_KEY_SUPublicEDKey = y;", "", QStringLiteral("Orbit"), false, true,
            "SUFeedURL & SUPublicEDKey configured and wired"},
        {"INFOPLIST_FILE = Orbit/Info.plist;", "<key>SUFeedURL</key>", QStringLiteral("Orbit"), false, false,
            "Sparkle Info.plist keys not detected in Xcode project"},
        // Info.plists in build output are never read.
        {"ENABLE_HARDENED_RUNTIME = YES;", keys, QStringLiteral("build"), true, false, "Sparkle Info.plist keys not detected in Xcode project"},
    };
    for (const Case &c : cases) {
        // Clears the previous row's files first. The last row writes its Info.plist to another
        // folder, and the one left in Orbit would otherwise be inspected along with it.
        QDir(root).removeRecursively();
        fixture.sandbox.writeFile(project + QStringLiteral("/project.pbxproj"), c.pbxproj);
        fixture.sandbox.writeFile(root + QLatin1Char('/') + c.plistFolder + QStringLiteral("/Info.plist"), "<dict>" + c.plist + "</dict>");
        const PreFlightReport report = fixture.inspect(project);
        // Stops the test here if an item is missing, since items 4 and 5 are indexed below.
        ASSERT_EQ(ids(report).mid(4), QStringList({QStringLiteral("hardened"), QStringLiteral("sparkle_xcode")}));
        const PreFlightCheckItem &hardened = report.items[4];
        EXPECT_EQ(hardened.isPassed, c.hardened) << c.pbxproj.toStdString();
        EXPECT_EQ(hardened.description,
            c.hardened ? QStringLiteral("Enabled in Xcode project settings") : QStringLiteral("Hardened Runtime not detected in project.pbxproj"));
        EXPECT_FALSE(hardened.isOptional);
        // The Sparkle item is optional, so the verdict follows the hardened runtime alone: row
        // three fails although Sparkle passes, and the last row passes although Sparkle fails.
        EXPECT_EQ(report.allRequiredPassed(), c.hardened);
        const PreFlightCheckItem &sparkle = report.items[5];
        EXPECT_EQ(sparkle.isPassed, c.sparklePassed) << c.pbxproj.toStdString();
        EXPECT_EQ(sparkle.description, QString::fromUtf8(c.description)) << c.pbxproj.toStdString();
        EXPECT_TRUE(sparkle.isOptional);
        // This guide is the same whether the item passes or fails.
        EXPECT_EQ(sparkle.remediationGuide,
            QStringLiteral("Click '⚡ 1-Click Auto-Setup' in Vellport to wire INFOPLIST_FILE and SUFeedURL automatically."));
    }
}

// Writes files that contain the right words but are not valid UTF-8, and expects the inspection to
// behave as if the words were absent.
TEST(PreFlightInspector, FilesThatAreNotUtf8TextAreNotRead)
{
    PreFlightFixture fixture;
    const QString root = fixture.sandbox.path(QStringLiteral("Orbit"));
    const QString project = root + QStringLiteral("/Orbit.xcodeproj");
    PlistDictionary keys;
    keys.insert(QStringLiteral("SUFeedURL"), QStringLiteral("https://example.com/appcast.xml"));
    keys.insert(QStringLiteral("SUPublicEDKey"), QStringLiteral("key"));
    const QByteArray binary = PlistWriter::toBinary(keys).bytes;
    // The key name stands in the binary file as plain bytes, so a search of the raw bytes would
    // find it. This makes sure the failure below comes from the decoding and not from a missing
    // key.
    ASSERT_TRUE(binary.contains("SUFeedURL"));
    QStringDecoder check(QStringDecoder::Utf8);
    // decode() does its work when its result is turned into a QString, so the conversion must
    // happen before hasError() can tell anything.
    const QString decoded = check.decode(binary);
    ASSERT_TRUE(check.hasError());

    // A binary Info.plist is skipped; a wired project file alone does not pass.
    fixture.sandbox.writeFile(project + QStringLiteral("/project.pbxproj"), "ENABLE_HARDENED_RUNTIME = YES;\nINFOPLIST_FILE = Orbit/Info.plist;");
    fixture.sandbox.writeFile(root + QStringLiteral("/Orbit/Info.plist"), binary);
    const PreFlightReport binaryPlist = fixture.inspect(project);
    // The project file is valid text and passes, which leaves the binary Info.plist as the reason
    // for the Sparkle failure.
    EXPECT_TRUE(item(binaryPlist, QStringLiteral("hardened"))->isPassed);
    EXPECT_FALSE(item(binaryPlist, QStringLiteral("sparkle_xcode"))->isPassed);
    EXPECT_EQ(item(binaryPlist, QStringLiteral("sparkle_xcode"))->description, QStringLiteral("Sparkle Info.plist keys not detected in Xcode project"));

    // A project file that is not UTF-8 reads as empty.
    fixture.sandbox.writeFile(project + QStringLiteral("/project.pbxproj"), "ENABLE_HARDENED_RUNTIME = YES; /* \xff\xfe */");
    EXPECT_FALSE(item(fixture.inspect(project), QStringLiteral("hardened"))->isPassed);
}

// A configured folder that does not exist gives one required, failing item in place of the feed
// and remote items.
TEST(PreFlightInspector, AMissingWebsiteFolderEndsTheInspection)
{
    PreFlightFixture fixture;
    const QString website = fixture.sandbox.path(QStringLiteral("site"));
    const PreFlightReport report = fixture.inspect(std::nullopt, website);
    // Four machine items and one website item: neither the feed nor the remote is reported for a
    // folder that is not there.
    ASSERT_EQ(report.items.size(), 5);
    EXPECT_EQ(report.items[4],
        (PreFlightCheckItem {QStringLiteral("website_repo_missing"), QStringLiteral("Website Repository Missing"),
            QStringLiteral("Configured website directory was not found at ") + website + QStringLiteral(". It may have been moved or deleted."),
            false, false, QStringLiteral("Relocate or re-configure the website repository in Distribution settings.")}));
    EXPECT_FALSE(report.allRequiredPassed());

    // A link left behind by a moved folder is missing too, and so is a key file that links to nothing.
    const QString moved = fixture.sandbox.path(QStringLiteral("moved-site"));
    // The first argument is the target and the second the link. The target is never created, so
    // the link exists but leads nowhere.
    ASSERT_TRUE(QFile::link(fixture.sandbox.path(QStringLiteral("gone")), moved));
    // The folder has to exist before the link is made in it, since QFile::link does not create
    // parent folders.
    ASSERT_TRUE(QDir().mkpath(fixture.sandbox.home() + QStringLiteral("/.sparkle")));
    ASSERT_TRUE(QFile::link(fixture.sandbox.path(QStringLiteral("gone-key")), fixture.sandbox.home() + QStringLiteral("/.sparkle/ed25519_priv")));
    const PreFlightReport linked = fixture.inspect(std::nullopt, moved);
    EXPECT_EQ(ids(linked).mid(4), QStringList {QStringLiteral("website_repo_missing")});
    EXPECT_FALSE(item(linked, QStringLiteral("sparkle_keys"))->isPassed);
}

// Goes from a site without a remote to one with a feed and a reachable origin, then varies the
// downloads folder, the git commands and the origin's content. The sites stay on disk, so later
// steps build on earlier files.
TEST(PreFlightInspector, TheWebsiteFeedAndRemoteAreChecked)
{
    PreFlightFixture fixture;
    // Without an origin there is no remote item.
    const QString plain = fixture.sandbox.makeRepository(QStringLiteral("plain-site"));
    const PreFlightReport local = fixture.inspect(std::nullopt, plain);
    EXPECT_EQ(ids(local).mid(4), QStringList {QStringLiteral("website_appcast")});
    EXPECT_EQ(local.items[4].description, QStringLiteral("Missing downloads/appcast.xml in website repo"));
    EXPECT_FALSE(local.items[4].isPassed);
    EXPECT_TRUE(local.items[4].isOptional);

    const QString site = fixture.sandbox.makeRepositoryWithOrigin(QStringLiteral("site"));
    fixture.sandbox.writeFile(site + QStringLiteral("/downloads/appcast.xml"), "<rss/>");
    const PreFlightReport reachable = fixture.inspect(std::nullopt, site);
    ASSERT_EQ(ids(reachable).mid(4), QStringList({QStringLiteral("website_appcast"), QStringLiteral("website_git_credentials")}));
    EXPECT_EQ(reachable.items[4].description, QStringLiteral("Found downloads/appcast.xml"));
    // The feed is looked for in the profile's downloads folder, where releases write it.
    fixture.sandbox.writeFile(site + QStringLiteral("/public/dl/appcast.xml"), "<rss/>");
    // The fixture's helper takes no downloads folder, so the inspector is called directly. The
    // trailing slash of the setting is not doubled in the reported path.
    const PreFlightReport elsewhere = awaitTask(PreFlightInspector(ProcessRunner(fixture.clock), fixture.sandbox.home())
                                                    .inspect(std::nullopt, site, QStringLiteral("public/dl/")));
    EXPECT_EQ(elsewhere.items[4].description, QStringLiteral("Found public/dl/appcast.xml"));
    // An absolute setting names no folder of the repository: the release refuses it, and no feed is found.
    const PreFlightReport absolute = awaitTask(PreFlightInspector(ProcessRunner(fixture.clock), fixture.sandbox.home())
                                                   .inspect(std::nullopt, site, QStringLiteral("/public/dl/")));
    EXPECT_EQ(absolute.items[4].description, QStringLiteral("Missing /public/dl/appcast.xml in website repo"));
    EXPECT_FALSE(absolute.items[4].isPassed);
    // Removes the feed from the default folder while the one in public/dl stays, to show that an
    // inspection without a setting does not fall back to another folder.
    QFile::remove(site + QStringLiteral("/downloads/appcast.xml"));
    EXPECT_EQ(fixture.inspect(std::nullopt, site).items[4].description,
        QStringLiteral("Missing downloads/appcast.xml in website repo"));
    // This report was made while the origin was reachable and is not affected by the files added
    // and removed since.
    EXPECT_EQ(reachable.items[5],
        (PreFlightCheckItem {QStringLiteral("website_git_credentials"), QStringLiteral("Website Git Remote Access"),
            QStringLiteral("Git remote 'origin' verified"), true, true,
            QStringLiteral("Run 'gh auth setup-git' or 'gh auth login' in Terminal to authorize Git pushes.")}));

    // Only these two git commands run, both in the website folder.
    fixture.sandbox.logGitCalls();
    fixture.inspect(std::nullopt, site);
    const QString folder = QDir::cleanPath(site);
    // Each entry begins with the folder git ran in, followed by its arguments. The order matters:
    // the remotes are listed first, and origin is contacted after that.
    EXPECT_EQ(fixture.sandbox.gitCalls(),
        (QList<QStringList> {{folder, QStringLiteral("remote")},
            {folder, QStringLiteral("ls-remote"), QStringLiteral("--exit-code"), QStringLiteral("origin")}}));

    // An origin without any ref: ls-remote --exit-code fails.
    const QString empty = fixture.sandbox.makeRepository(QStringLiteral("empty-site"));
    // A bare repository without commits has no refs. The origin can be opened, but --exit-code
    // makes git report failure when there is nothing to list.
    fixture.sandbox.git(fixture.sandbox.path(QString()), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), QStringLiteral("empty.git")});
    fixture.sandbox.git(empty, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), fixture.sandbox.path(QStringLiteral("empty.git"))});
    EXPECT_EQ(fixture.inspect(std::nullopt, empty).items.last().description, QStringLiteral("Could not connect to git remote 'origin'"));
}

// Replaces the program that serves the origin with scripts that complain in different ways, and
// checks that the wording on the error stream, not the exit code, selects the description.
TEST(PreFlightInspector, RefusedCredentialsAreToldApartFromOtherFailures)
{
    PreFlightFixture fixture;
    // Allows prompts in the inherited environment, so the 0 read back below can only come from the
    // inspection overriding it. With prompts on, git could wait for a password nobody types.
    fixture.sandbox.setVariable("GIT_TERMINAL_PROMPT", "1");
    const QString seen = fixture.sandbox.path(QStringLiteral("prompt-setting"));
    // The script first records the prompt setting it was started with, then fails the way git does
    // when a login is refused.
    const QString refused = fixture.sandbox.writeScript(QStringLiteral("refuse.sh"),
        "echo \"$GIT_TERMINAL_PROMPT\" > '" + seen.toUtf8() + "'\necho 'fatal: Authentication failed for https://example.com/site.git' >&2\nexit 128");
    const QString site = fixture.sandbox.makeRepositoryWithOrigin(QStringLiteral("site"), refused);
    const std::optional<PreFlightCheckItem> failed = item(fixture.inspect(std::nullopt, site), QStringLiteral("website_git_credentials"));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->isPassed);
    // The address in this complaint has no quotes around it, and the GitHub wording is used. The
    // quoted address further down is reported by its host name.
    EXPECT_EQ(failed->description,
        QStringLiteral("GitHub authentication failed for remote 'origin'. Password authentication is disabled by GitHub."));
    QFile prompt(seen);
    ASSERT_TRUE(prompt.open(QIODevice::ReadOnly));
    EXPECT_EQ(prompt.readAll(), QByteArray("0\n"));

    // The complaint decides even when the listing itself succeeded.
    const QString complainer = fixture.sandbox.writeScript(QStringLiteral("complain.sh"),
        "echo 'remote: Invalid username or token.' >&2\nexec git-upload-pack \"$@\"");
    fixture.sandbox.git(site, {QStringLiteral("config"), QStringLiteral("remote.origin.uploadpack"), complainer});
    // Proves that the command exits with 0 under this script, so the failed check below can only
    // come from the words on the error stream.
    ASSERT_EQ(fixture.sandbox.gitStatus(site, {QStringLiteral("ls-remote"), QStringLiteral("--exit-code"), QStringLiteral("origin")}), 0);
    EXPECT_EQ(item(fixture.inspect(std::nullopt, site), QStringLiteral("website_git_credentials"))->description,
        QStringLiteral("GitHub authentication failed for remote 'origin'. Password authentication is disabled by GitHub."));

    // Another host git names is named, with advice that is not gh's.
    const QString elsewhere = fixture.sandbox.writeScript(QStringLiteral("elsewhere.sh"),
        "echo \"fatal: Authentication failed for 'https://git.example.com/site.git/'\" >&2\nexit 128");
    fixture.sandbox.git(site, {QStringLiteral("config"), QStringLiteral("remote.origin.uploadpack"), elsewhere});
    const std::optional<PreFlightCheckItem> other
        = item(fixture.inspect(std::nullopt, site), QStringLiteral("website_git_credentials"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->description, QStringLiteral("Authentication failed for remote 'origin' at git.example.com."));
    EXPECT_EQ(other->remediationGuide,
        QStringLiteral("Set up a credential helper or an access token for git.example.com that can push."));

    // The exit code is 128, as for the refused logins, but the words do not speak of
    // authentication, so the general connection failure is reported.
    const QString broken = fixture.sandbox.writeScript(QStringLiteral("broken.sh"), "echo 'fatal: the remote end hung up' >&2\nexit 128");
    fixture.sandbox.git(site, {QStringLiteral("config"), QStringLiteral("remote.origin.uploadpack"), broken});
    EXPECT_EQ(item(fixture.inspect(std::nullopt, site), QStringLiteral("website_git_credentials"))->description,
        QStringLiteral("Could not connect to git remote 'origin'"));
}

// The time-out runs on the fixture's manual clock, so the test need not wait five real seconds.
TEST(PreFlightInspector, AHangingRemoteIsCutAfterFiveSeconds)
{
    PreFlightFixture fixture;
    const QString marker = fixture.sandbox.path(QStringLiteral("remote-started"));
    // The marker tells the test that the remote is running. exec puts sleep in the shell's place,
    // so no shell is left waiting for it.
    const QString hang = fixture.sandbox.writeScript(QStringLiteral("hang.sh"), "touch '" + marker.toUtf8() + "'\nexec sleep 60");
    const QString site = fixture.sandbox.makeRepositoryWithOrigin(QStringLiteral("site"), hang);
    // Has to be set up before the inspection, because inspect() returns only when the run is over.
    // It moves the clock by five seconds once the marker appears.
    AdvanceWhenStarted advance(*fixture.clock, marker, 5);
    const PreFlightReport report = fixture.inspect(std::nullopt, site);
    // Without this, a remote that failed before it ever started would give the same description
    // and the test would pass for the wrong reason.
    EXPECT_TRUE(advance.fired());
    EXPECT_EQ(report.items.last().id, QStringLiteral("website_git_credentials"));
    EXPECT_EQ(report.items.last().description, QStringLiteral("Could not connect to git remote 'origin'"));
    EXPECT_FALSE(report.items.last().isPassed);
}

} // namespace
