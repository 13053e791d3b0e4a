/*
 * Pins down the stored JSON form of a project profile and its parts: which keys are written, which
 * a read insists on, and which damaged values are dropped without losing the rest. Many tests
 * start from one richly filled profile, turn it into JSON, change a value with the path editor and
 * read the result back, so a failure points at a single key. Other tests check texts derived from
 * the stored state, such as release ids, status titles and the sentences shown for unfinished
 * releases. The table tests tie enum values to their stored text, where a changed spelling would
 * make saved files unreadable.
 */
#include "profiles/JsonDecoding.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProjectProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A malformed literal is reported by the EXPECT, yet the function still returns, with an empty
// object. It can't stop the test itself, since ASSERT doesn't work in a function that returns a
// value.
QJsonObject parseObject(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// Sorting makes the comparison independent of the order in which the object lists its keys.
// Expected lists must therefore be written in sorted order too.
QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// The smallest useful release: its optional fields stay unset, so tests can add just the ones they
// are about. Its version, build and date give the id "1.2.0-45-1700000000.5".
ReleaseManifest sampleRelease()
{
    ReleaseManifest release;
    release.appName = QStringLiteral("Notes");
    release.version = QStringLiteral("1.2.0");
    release.buildNumber = QStringLiteral("45");
    // Half a second is exact in binary, so a lost fraction shows up in the id and can't be blamed
    // on rounding.
    release.releaseDate = instantFromUnixSeconds(1700000000.5);
    // Larger than 4,294,967,295, so a size squeezed through 32 bits anywhere on the way would come
    // back changed.
    release.dmgFileSize = 5'000'000'123LL;
    release.releaseNotes = QStringLiteral("- Fixed things");
    return release;
}

// Leaves the state at its default, which the WrittenKeys test sees stored as "pending". The check
// time, proxy and push address fields stay unset.
WebsitePublication samplePublication()
{
    WebsitePublication publication;
    publication.feedURL = QUrl(QStringLiteral("https://notes.example.com/downloads/appcast.xml"));
    publication.downloadURL = QUrl(QStringLiteral("https://notes.example.com/downloads/Notes-1.2.0.dmg"));
    publication.expectedSignature = QStringLiteral("c2lnbmF0dXJl");
    publication.expectedSize = 5'000'000'123LL;
    publication.pushedAt = 721692800.25;
    return publication;
}

// The shared starting point for the edit tests. Release 0 carries the notarization, GitHub and
// monitoring values, release 1 the two push address lists; tests address them by these indexes, so
// swapping them would break those lookups.
ProjectProfile fullProfile()
{
    ProjectProfile profile = ProjectProfile::forNewApp(QStringLiteral("Notes"), QStringLiteral("com.example.notes"));
    profile.sourceProjectPath = QStringLiteral("~/Dev/Notes/Notes.xcodeproj");
    profile.selectedScheme = QStringLiteral("Notes");
    profile.customPostScript = QStringLiteral("echo done");
    profile.dmgDesign.backgroundPath = QStringLiteral("/tmp/bg.png");
    profile.dmgDesign.backgroundType = DMGBackgroundType::custom;
    profile.dmgDesign.backgroundColorHex = QStringLiteral("#112233");
    profile.webDeploy.websiteRepoRemoteURL = QStringLiteral("git@github.com:me/site.git");
    // Set to an empty text rather than left unset. The two differ in the file: an unset address
    // has no key, an empty one is written and must come back as empty.
    profile.webDeploy.deployHookURL = QStringLiteral("");
    profile.webDeploy.provider = WebHostingProvider::githubPages;
    // This copy is filled in before it goes into the list below. The list holds its own copy, so
    // changing this variable after that point would have no effect on the profile.
    ReleaseManifest release = sampleRelease();
    release.dmgURL = QUrl::fromLocalFile(QStringLiteral("/Users/me/Desktop/Notes 1.2.0.dmg"));
    release.notesURL = QUrl(QStringLiteral("https://notes.example.com/downloads/Notes.md"));
    release.sparkleSignature = QStringLiteral("sig==");
    release.websitePublication = samplePublication();
    release.websitePublication->lastCheckedAt = 721692900.125;
    release.websitePublication->lfsPointerServedAt = QStringLiteral("https://notes.example.com/downloads/Notes.dmg");
    release.monitoringReleaseID = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    release.wasNotarized = true;
    // An explicit false, not an unset value: the round trip has to keep "failed" apart from "not
    // recorded".
    release.githubPublicationSucceeded = false;
    release.githubReleaseAlreadyExisted = true;
    release.recordedBeforePush = true;
    profile.recentReleases = QList<ReleaseManifest> {release, sampleRelease()};
    profile.unfinishedGitHubRelease = UnfinishedGitHubRelease {QStringLiteral("1.3.0"), QStringLiteral("46"),
        GitHubReleaseHolding::draftWithoutDiskImage, UnfinishedGitHubRelease::RunEnd::stopped};
    profile.releaseNotOnWebsite = ReleaseNotOnWebsite {QStringLiteral("1.3.0"), QStringLiteral("46")};
    // last() is the plain sample release at index 1, so its publication has push address lists
    // while that of release 0 has none.
    profile.recentReleases->last().websitePublication = samplePublication();
    // The quotation marks inside the second address have to be escaped in JSON, so the round trip
    // covers escaping too.
    profile.recentReleases->last().websitePublication->pushAddressesNotReached
        = QStringList {QStringLiteral("/srv/b.git"), QStringLiteral("https://example.com/\"quoted\".git")};
    profile.recentReleases->last().websitePublication->pushAddressesNotConfirmed
        = QStringList {QStringLiteral("git@backup:site.git")};
    profile.hasCompletedInitialSetup = true;
    return profile;
}

// Replaces (or with an undefined value removes) the value at a dotted path of a JSON object.
QJsonObject edited(QJsonObject object, const QStringList &path, const QJsonValue &value)
{
    // The end of the path acts on the object itself. Undefined removes the key, while Null stores
    // an explicit null; the readers can treat these differently. The path must have at least one
    // part, since path[0] is read in either case.
    if (path.size() == 1) {
        if (value.isUndefined())
            object.remove(path[0]);
        else
            object[path[0]] = value;
        return object;
    }
    // The nested object is a copy, so the changed one has to be stored back in its parent. For
    // {"dmgDesign", "hideExtension"} the call first edits a copy of dmgDesign, then puts it under
    // the root. Arrays can't be stepped into: toObject() on an array gives an empty object, which
    // would replace the whole array. Callers edit an array element separately and pass the
    // complete array as the value.
    object[path[0]] = edited(object[path[0]].toObject(), path.mid(1), value);
    return object;
}

} // namespace

TEST(ProjectProfileRecord, FullProfileSurvivesWriteAndRead)
{
    const ProjectProfile profile = fullProfile();
    // Goes through the text form rather than comparing QJsonObject values, so number formatting
    // and string escaping are part of what is checked.
    const QByteArray bytes = QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact);
    const ProjectProfile read = ProjectProfile::fromJson(QJsonDocument::fromJson(bytes).object());
    EXPECT_EQ(read, profile);
    // The id isn't a stored key; it is put together from version, build number and date. An equal
    // id shows that the date came back to the same fraction of a second.
    EXPECT_EQ(read.recentReleases->at(0).id(), profile.recentReleases->at(0).id());
    EXPECT_EQ(read.recentReleases->at(0).id(), QStringLiteral("1.2.0-45-1700000000.5"));
}

TEST(ProjectProfileRecord, WrittenForm)
{
    ProjectProfile profile = ProjectProfile::forNewApp(QStringLiteral("Notes"), QStringLiteral("com.example.notes"));
    // Given in lower case; the file must hold it in upper case and without the braces that QUuid
    // adds by default.
    profile.id = QUuid(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
    QJsonObject json = profile.toJson();
    EXPECT_EQ(json[QStringLiteral("id")].toString(), QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
    // The complete key set is compared, so an optional value that is unset must leave no key
    // behind, not even a null. Here that concerns selectedScheme, recentReleases and the two
    // notes, among others.
    EXPECT_EQ(sortedKeys(json),
        QStringList({"appName", "bundleIdentifier", "dmgDesign", "githubRelease", "hasCompletedInitialSetup", "id",
            "name", "notarization", "outputDirectory", "sparkle", "webDeploy"}));
    EXPECT_EQ(sortedKeys(json[QStringLiteral("dmgDesign")].toObject()),
        QStringList({"appIconPosition", "compressionFormat", "dropLinkPosition", "hideExtension", "iconSize",
            "volumeName", "windowHeight", "windowWidth"}));
    // A point is stored as an array of two numbers, x first, not as an object.
    EXPECT_EQ(json[QStringLiteral("dmgDesign")][QStringLiteral("appIconPosition")].toArray(), QJsonArray({150, 260}));
    EXPECT_EQ(json[QStringLiteral("webDeploy")][QStringLiteral("provider")].toString(), QStringLiteral("cloudflare"));
    EXPECT_FALSE(json[QStringLiteral("webDeploy")].toObject().contains(QStringLiteral("websiteRepoRemoteURL")));
    EXPECT_FALSE(json[QStringLiteral("webDeploy")].toObject().contains(QStringLiteral("deployHookURL")));

    // An empty release list is a value of its own. It is written as [] and reads back as present,
    // whereas the new profile above had no list and no key.
    profile.setReleases({});
    json = profile.toJson();
    EXPECT_EQ(json[QStringLiteral("recentReleases")].toArray(), QJsonArray());
    EXPECT_TRUE(ProjectProfile::fromJson(json).recentReleases.has_value());
}

// What GitHub holds of an unfinished release is the profile's own note: written only when there is one, read by
// this program and ignored by one that doesn't know it; a note this program can't read (a state another version
// wrote) leaves the note out, never the profile. Each state reads back as it was written.
TEST(ProjectProfileRecord, TheUnfinishedGitHubReleaseNote)
{
    ProjectProfile profile = fullProfile();
    QJsonObject json = profile.toJson();
    // Objects are compared by content, so the order of keys in the literal doesn't matter.
    EXPECT_EQ(json[QStringLiteral("unfinishedGitHubRelease")].toObject(),
        parseObject(R"({"buildNumber": "46", "holding": "draftWithoutDiskImage", "runEnd": "stopped",
                        "version": "1.3.0"})"));
    EXPECT_TRUE(json[QStringLiteral("recentReleases")][0][QStringLiteral("recordedBeforePush")].toBool());
    // "later" is not a known text for either field. One unreadable field drops the whole note,
    // because a note with half its state would mislead; the releases next to it must come through
    // unchanged.
    for (const char *unknown : {"holding", "runEnd"}) {
        SCOPED_TRACE(unknown);
        const ProjectProfile read = ProjectProfile::fromJson(edited(
            json, {QStringLiteral("unfinishedGitHubRelease"), QString::fromLatin1(unknown)}, QStringLiteral("later")));
        EXPECT_FALSE(read.unfinishedGitHubRelease);
        EXPECT_EQ(read.recentReleases, profile.recentReleases);
    }
    // The stored spellings of what GitHub may hold. Each replaces "draftWithoutDiskImage" in the
    // same note, so a spelling the reader doesn't know would show as a dropped note.
    for (const QString &holding : {QStringLiteral("unknown"), QStringLiteral("public"),
             QStringLiteral("publicWithoutDiskImage"), QStringLiteral("publicUnchecked"), QStringLiteral("draft"),
             QStringLiteral("draftWithoutDiskImage"), QStringLiteral("draftUnchecked")}) {
        const ProjectProfile read = ProjectProfile::fromJson(
            edited(json, {QStringLiteral("unfinishedGitHubRelease"), QStringLiteral("holding")}, holding));
        // Has to stop the test on failure, since the next line reads through the optional.
        ASSERT_TRUE(read.unfinishedGitHubRelease) << holding.toStdString();
        EXPECT_EQ(rawValue(read.unfinishedGitHubRelease->holding), holding);
    }
    // Clearing the note must remove its key from the file entirely rather than write a null.
    profile.unfinishedGitHubRelease.reset();
    EXPECT_FALSE(profile.toJson().contains(QStringLiteral("unfinishedGitHubRelease")));
}

// What a run cut short by the program's end leaves, and what a push some addresses refused leaves: written only when
// there is something, read back by both readers of the profile file, and a form this version can't read leaves the
// note out, never the profile or its record.
TEST(ProjectProfileRecord, WhatARunLeftOffTheWebsite)
{
    const ProjectProfile profile = fullProfile();
    const QJsonObject json = profile.toJson();
    EXPECT_EQ(json[QStringLiteral("releaseNotOnWebsite")].toObject(),
        parseObject(R"({"buildNumber": "46", "version": "1.3.0"})"));
    // Index 1 is the release whose publication carries the push address lists. Their order is part
    // of the stored value.
    const QJsonValue notReached
        = json[QStringLiteral("recentReleases")][1][QStringLiteral("websitePublication")]["pushAddressesNotReached"];
    EXPECT_EQ(notReached.toArray(), QJsonArray({"/srv/b.git", "https://example.com/\"quoted\".git"}));
    EXPECT_EQ(
        json[QStringLiteral("recentReleases")][1][QStringLiteral("websitePublication")]["pushAddressesNotConfirmed"]
            .toArray(),
        QJsonArray({"git@backup:site.git"}));
    // The profile file has two decoding functions, and both must give the same profile for what
    // the encoder writes.
    EXPECT_EQ(decodeProfileFile(encodeProfileFile({profile})), QList<ProjectProfile> {profile});
    EXPECT_EQ(decodeProfileDocument(encodeProfileFile({profile})), QList<ProjectProfile> {profile});

    // Two forms the reader can't use: a plain text where an object belongs, and an object lacking
    // its build number. Both must read as no note.
    const struct
    {
        const char *name;
        QJsonObject stored;
    } laterForms[] = {
        {"a note of another form", edited(json, {QStringLiteral("releaseNotOnWebsite")}, QStringLiteral("1.3.0"))},
        {"a note without its build",
            edited(
                json, {QStringLiteral("releaseNotOnWebsite"), QStringLiteral("buildNumber")}, QJsonValue::Undefined)},
    };
    for (const auto &form : laterForms) {
        SCOPED_TRACE(form.name);
        // The file is an array of profiles, so the edited one is wrapped before it is decoded.
        const QByteArray file = QJsonDocument(QJsonArray {form.stored}).toJson(QJsonDocument::Compact);
        // value(0) returns a default profile if a reader gave back an empty list. The release
        // comparison then fails cleanly instead of indexing out of range.
        for (const ProjectProfile &read : {decodeProfileFile(file).value(0), decodeProfileDocument(file).value(0)}) {
            EXPECT_FALSE(read.releaseNotOnWebsite);
            EXPECT_EQ(read.recentReleases, profile.recentReleases);
        }
    }
    // A text instead of a list, a list of numbers, an empty list and a null all read as no
    // addresses. An empty list thus doesn't survive as an empty list, which matters to code that
    // sets these fields.
    for (const QJsonValue &stored : {QJsonValue(QStringLiteral("/srv/b.git")), QJsonValue(QJsonArray {1, 2}),
             QJsonValue(QJsonArray {}), QJsonValue(QJsonValue::Null)}) {
        // Taken out as a whole array because edited() can't step into array elements; the changed
        // array is put back when the file is built.
        QJsonArray releases = json[QStringLiteral("recentReleases")].toArray();
        for (const QString &key :
            {QStringLiteral("pushAddressesNotReached"), QStringLiteral("pushAddressesNotConfirmed")})
            releases[1] = edited(releases[1].toObject(), {QStringLiteral("websitePublication"), key}, stored);
        const QByteArray file = QJsonDocument(QJsonArray {edited(json, {QStringLiteral("recentReleases")}, releases)})
                                    .toJson(QJsonDocument::Compact);
        for (const ProjectProfile &profileRead :
            {decodeProfileFile(file).value(0), decodeProfileDocument(file).value(0)}) {
            const ReleaseManifest read = profileRead.releases().value(1);
            // Guards the reads through the optional below. The publication has to survive even
            // though two of its fields can't be read.
            ASSERT_TRUE(read.websitePublication) << file.toStdString();
            EXPECT_FALSE(read.websitePublication->pushAddressesNotReached) << file.toStdString();
            EXPECT_FALSE(read.websitePublication->pushAddressesNotConfirmed) << file.toStdString();
            // Checks a neighbouring field, to show that the rest of the publication was read and
            // not replaced by defaults.
            EXPECT_EQ(read.websitePublication->expectedSignature, samplePublication().expectedSignature);
        }
    }

    // How the run of a release not confirmed ended, on its record and on the note of a release found not on the
    // website: stored as GitHub's note stores it; another version's text leaves it out, never the record or the note.
    ProjectProfile ended = profile;
    // Two different endings are used, stopped on the note and failed on the record, so mixing up
    // the two places would be noticed.
    ended.releaseNotOnWebsite->runEnd = UnfinishedGitHubRelease::RunEnd::stopped;
    ended.recentReleases->first().runEnd = UnfinishedGitHubRelease::RunEnd::failed;
    const QJsonObject endedJson = ended.toJson();
    EXPECT_EQ(endedJson[QStringLiteral("releaseNotOnWebsite")][QStringLiteral("runEnd")], QStringLiteral("stopped"));
    EXPECT_EQ(endedJson[QStringLiteral("recentReleases")][0][QStringLiteral("runEnd")], QStringLiteral("failed"));
    EXPECT_EQ(decodeProfileFile(encodeProfileFile({ended})), QList<ProjectProfile> {ended});
    EXPECT_EQ(decodeProfileDocument(encodeProfileFile({ended})), QList<ProjectProfile> {ended});
    // An unknown text and a value of the wrong type are treated alike: just the ending is left
    // out.
    for (const QJsonValue &stored : {QJsonValue(QStringLiteral("later")), QJsonValue(1)}) {
        QJsonArray releases = endedJson[QStringLiteral("recentReleases")].toArray();
        releases[0] = edited(releases[0].toObject(), {QStringLiteral("runEnd")}, stored);
        // The inner call puts the changed releases back, the outer one then changes the note in
        // that result, so both places hold the unreadable value at once.
        const QJsonObject laterForm = edited(edited(endedJson, {QStringLiteral("recentReleases")}, releases),
            {QStringLiteral("releaseNotOnWebsite"), QStringLiteral("runEnd")}, stored);
        const QByteArray file = QJsonDocument(QJsonArray {laterForm}).toJson(QJsonDocument::Compact);
        for (const ProjectProfile &read : {decodeProfileFile(file).value(0), decodeProfileDocument(file).value(0)}) {
            // Compared with the profile from before the endings were set. Everything else in the
            // note and the record must be intact, with runEnd unset in both.
            EXPECT_EQ(read.releaseNotOnWebsite, profile.releaseNotOnWebsite) << file.toStdString();
            EXPECT_EQ(read.recentReleases, profile.recentReleases) << file.toStdString();
        }
    }

    // Takes away the note and one of the address lists; clearing either must also clear its key.
    ProjectProfile without = profile;
    without.releaseNotOnWebsite.reset();
    without.recentReleases->last().websitePublication->pushAddressesNotReached.reset();
    EXPECT_FALSE(without.toJson().contains(QStringLiteral("releaseNotOnWebsite")));
    EXPECT_FALSE(without.recentReleases->last().websitePublication->toJson().contains(
        QStringLiteral("pushAddressesNotReached")));
}

// A run cut short by the program's end before the website took the release says so, of GitHub's release and of the
// website; what to do follows from what GitHub holds.
TEST(ProjectProfileRecord, SentencesOfARunTheProgramsEndCutShort)
{
    // An ending of "quit" selects the wording about the program being closed; the holding selects
    // the "already public" part.
    const UnfinishedGitHubRelease gitHub {QStringLiteral("1.3.0"), QStringLiteral("46"),
        GitHubReleaseHolding::published, UnfinishedGitHubRelease::RunEnd::quit};
    EXPECT_EQ(gitHub.sentence(),
        QStringLiteral("The GitHub release v1.3.0 is already public, left by a release that was cut short when "
                       "Vellport was closed; the website was not updated."));
    // The note also has to round-trip on its own, outside a profile.
    EXPECT_EQ(UnfinishedGitHubRelease::fromJson(gitHub.toJson()), gitHub);
    EXPECT_EQ(gitHub.toJson()[QStringLiteral("runEnd")].toString(), QStringLiteral("quit"));

    // No ending is given here. An unset runEnd gives the sentence about the program being closed,
    // so notes stored without that key still read sensibly.
    const ReleaseNotOnWebsite missed {QStringLiteral("1.3.0"), QStringLiteral("46")};
    const QString sentence = QStringLiteral("v1.3.0 (build 46) did not reach the website: Vellport was closed before "
                                            "its website push landed, so the website was not updated.");
    EXPECT_EQ(missed.sentence(), sentence);
    // explanation() is the sentence followed by the next step. With no GitHub note, the step is
    // simply to ship the version again.
    EXPECT_EQ(missed.explanation(std::nullopt), sentence + QStringLiteral(" Ship v1.3.0 again to publish it."));
    // A GitHub note about another version must not influence the advice: with 1.2.0 against 1.3.0
    // the text is the same as with no note.
    UnfinishedGitHubRelease otherVersion = gitHub;
    otherVersion.version = QStringLiteral("1.2.0");
    EXPECT_EQ(missed.explanation(otherVersion), sentence + QStringLiteral(" Ship v1.3.0 again to publish it."));
    // With a matching version the advice also tells what GitHub already holds and what shipping
    // again will do with the disk image.
    EXPECT_EQ(missed.explanation(gitHub),
        sentence
            + QStringLiteral(" The GitHub release v1.3.0 is already public. Shipping v1.3.0 again publishes it on the "
                             "website and puts its disk image there, in place of the one GitHub has."));

    // A release stopped, or failed, during its push and found afterwards not on the website says so.
    ReleaseNotOnWebsite stopped = missed;
    // The ending changes the reason given inside the sentence, while the advice to ship again
    // stays the same.
    stopped.runEnd = UnfinishedGitHubRelease::RunEnd::stopped;
    EXPECT_EQ(stopped.explanation(std::nullopt),
        QStringLiteral("v1.3.0 (build 46) did not reach the website: its release was stopped during its website push, "
                       "so the website was not updated. Ship v1.3.0 again to publish it."));
    // Starts from the note without an ending rather than from the stopped one, so the failure
    // wording is tested independently.
    ReleaseNotOnWebsite failed = missed;
    failed.runEnd = UnfinishedGitHubRelease::RunEnd::failed;
    EXPECT_EQ(failed.sentence(),
        QStringLiteral("v1.3.0 (build 46) did not reach the website: its website push failed, so the website was not "
                       "updated."));
}

TEST(ProjectProfileRecord, NewAppProfile)
{
    // Fixes the defaults a new app starts with. The given name is used for the profile, the app,
    // the disk image volume and the last part of the output folder.
    const ProjectProfile notes = ProjectProfile::forNewApp(QStringLiteral("Notes"), QStringLiteral("com.x.notes"));
    EXPECT_FALSE(notes.id.isNull());
    EXPECT_EQ(notes.outputDirectory, QStringLiteral("~/Desktop/Vellport/Notes"));
    EXPECT_EQ(notes.name, QStringLiteral("Notes"));
    EXPECT_EQ(notes.appName, QStringLiteral("Notes"));
    EXPECT_EQ(notes.dmgDesign.volumeName, QStringLiteral("Notes"));
    EXPECT_EQ(notes.dmgDesign.appIconPosition, QPointF(150, 260));
    EXPECT_EQ(notes.dmgDesign.dropLinkPosition, QPointF(510, 260));
    EXPECT_EQ(notes.dmgDesign.compressionFormat, QStringLiteral("UDZO"));
    EXPECT_EQ(notes.notarization.keychainProfileName, QStringLiteral("JM_DBOFBHGY"));
    EXPECT_EQ(notes.sparkle.privateKeyPath, QStringLiteral("~/.sparkle/ed25519_priv"));
    // {app} and {dmg} are stored as they stand; creating the profile doesn't fill them in.
    EXPECT_TRUE(notes.sparkle.releaseNotesURLPattern.endsWith(QStringLiteral("/downloads/{app}.md")));
    EXPECT_TRUE(notes.sparkle.downloadURLPattern.endsWith(QStringLiteral("/downloads/{dmg}")));
    EXPECT_EQ(notes.sparkle.minimumSystemVersion, QStringLiteral("13.0"));
    EXPECT_TRUE(notes.githubRelease.generateNotesFromGit);
    EXPECT_EQ(notes.webDeploy, WebDeployConfig());
    EXPECT_FALSE(notes.hasCompletedInitialSetup);
    // No release list at all, as opposed to an empty one.
    EXPECT_FALSE(notes.recentReleases.has_value());
    // The same arguments must give a fresh id on each call, otherwise two profiles for one app
    // name couldn't be told apart.
    EXPECT_NE(notes.id, ProjectProfile::forNewApp(QStringLiteral("Notes"), QStringLiteral("com.x.notes")).id);

    // The third argument replaces the default folder, and an empty text is respected rather than
    // falling back to the folder derived from the name.
    EXPECT_EQ(ProjectProfile::forNewApp(QStringLiteral("Notes"), {}, QString()).outputDirectory, QString());
}

TEST(ProjectProfileRecord, DerivedSetUpState)
{
    ProjectProfile profile = ProjectProfile::forNewApp(QStringLiteral("A"), QStringLiteral("b"));
    EXPECT_FALSE(profile.isSetUp());
    // Having a release is enough for a profile to count as set up.
    profile.setReleases({sampleRelease()});
    EXPECT_TRUE(profile.isSetUp());

    // What a read derives when the stored profile has no hasCompletedInitialSetup key. A missing
    // list, an empty list and a null all mean not set up, but the empty list stays present while
    // null reads as absent.
    const struct
    {
        const char *releases; // JSON of "recentReleases", or nullptr for no key
        bool expected;
        bool releasesPresent;
    } cases[] = {
        {nullptr, false, false},
        {"[]", false, true},
        {"null", false, false},
    };
    for (const auto &c : cases) {
        // The key has to be removed, not set to null or false, for the read to work the value out
        // from the releases.
        QJsonObject json = edited(profile.toJson(), {"hasCompletedInitialSetup"}, QJsonValue::Undefined);
        // QJsonDocument expects an array or object at the top, so the literal is put in brackets
        // and taken out again: "null" becomes [null], whose element 0 is the null. A null pointer
        // becomes Undefined, which makes edited() remove the key.
        json = edited(json, {"recentReleases"},
            c.releases ? QJsonDocument::fromJson(QByteArray("[") + c.releases + "]").array()[0]
                       : QJsonValue(QJsonValue::Undefined));
        const ProjectProfile read = ProjectProfile::fromJson(json);
        EXPECT_EQ(read.hasCompletedInitialSetup, c.expected) << (c.releases ? c.releases : "missing");
        EXPECT_EQ(read.recentReleases.has_value(), c.releasesPresent);
    }
    // The opposite case: stored releases and no key make the flag read as true.
    QJsonArray two {sampleRelease().toJson(), sampleRelease().toJson()};
    QJsonObject json = edited(profile.toJson(), {"hasCompletedInitialSetup"}, QJsonValue::Undefined);
    EXPECT_TRUE(ProjectProfile::fromJson(edited(json, {"recentReleases"}, two)).hasCompletedInitialSetup);
}

TEST(ProjectProfileRecord, Equality)
{
    // Each change below is made on a fresh copy and sits deeper than the profile's own fields, so
    // equality has to look into the release list, the points and the publication.
    const ProjectProfile a = fullProfile();
    ProjectProfile b = a;
    EXPECT_EQ(a, b);
    (*b.recentReleases)[1].releaseNotes += QLatin1Char('!');
    EXPECT_NE(a, b);
    b = a;
    // One billionth on the y coordinate, 260 against 260.000000001, already counts as a
    // difference.
    b.dmgDesign.dropLinkPosition.setY(b.dmgDesign.dropLinkPosition.y() + 1e-9);
    EXPECT_NE(a, b);
    b = a;
    (*b.recentReleases)[0].websitePublication->lastCheckedAt = std::nullopt;
    EXPECT_NE(a, b);
}

// Each case changes one value of a valid stored profile and names the error the read must give.
TEST(ProjectProfileRecord, StrictReadFailures)
{
    const QJsonObject valid = fullProfile().toJson();
    using Kind = JsonDecodingError::Kind;
    // The rules behind the rows: a missing required key is keyNotFound and is reported at its
    // parent; a null there is valueNotFound; another JSON type is typeMismatch; the right type
    // with unusable content is dataCorrupted. So the point [150] is dataCorrupted because a number
    // is lacking, while [150, "x"] is a typeMismatch at index 1. The id in braces is refused too,
    // although QUuid itself would parse it.
    const struct
    {
        QStringList path;
        // Undefined removes the key and Null stores a null, which is what separates keyNotFound
        // from valueNotFound.
        QJsonValue value;
        Kind kind;
        // The full text is compared, so the location is checked along with the wording.
        const char *message;
    } cases[] = {
        {{"githubRelease"}, QJsonValue::Undefined, Kind::keyNotFound,
            "The required key \"githubRelease\" is missing at the top level."},
        {{"notarization", "signingIdentity"}, QJsonValue::Undefined, Kind::keyNotFound,
            "The required key \"signingIdentity\" is missing at notarization."},
        {{"name"}, QJsonValue::Null, Kind::valueNotFound, "The required value at name is null."},
        {{"selectedScheme"}, 5, Kind::typeMismatch, "Expected a string but found a number at selectedScheme."},
        {{"hasCompletedInitialSetup"}, QStringLiteral("yes"), Kind::typeMismatch,
            "Expected a boolean but found a string at hasCompletedInitialSetup."},
        {{"id"}, QStringLiteral("not-a-uuid"), Kind::dataCorrupted,
            "Invalid value at id: \"not-a-uuid\" is not a UUID."},
        {{"id"}, QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"), Kind::dataCorrupted,
            "Invalid value at id: \"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}\" is not a UUID."},
        {{"dmgDesign", "backgroundType"}, QStringLiteral("gradient"), Kind::dataCorrupted,
            "Invalid value at dmgDesign.backgroundType: \"gradient\" is not a background type."},
        {{"dmgDesign", "hideExtension"}, QJsonValue::Undefined, Kind::keyNotFound,
            "The required key \"hideExtension\" is missing at dmgDesign."},
        {{"dmgDesign", "appIconPosition"}, QJsonArray {150}, Kind::dataCorrupted,
            "Invalid value at dmgDesign.appIconPosition: a point needs two numbers."},
        {{"dmgDesign", "appIconPosition"}, QJsonArray {150, QStringLiteral("x")}, Kind::typeMismatch,
            "Expected a number but found a string at dmgDesign.appIconPosition[1]."},
        {{"webDeploy", "provider"}, QStringLiteral("GitHub Pages"), Kind::dataCorrupted,
            "Invalid value at webDeploy.provider: \"GitHub Pages\" is not a hosting provider."},
        {{"webDeploy", "gitBranch"}, 1, Kind::typeMismatch,
            "Expected a string but found a number at webDeploy.gitBranch."},
        {{"webDeploy"}, QJsonValue::Undefined, Kind::keyNotFound,
            "The required key \"webDeploy\" is missing at the top level."},
        {{"sparkle"}, QJsonArray(), Kind::typeMismatch, "Expected an object but found an array at sparkle."},
        {{"recentReleases"}, QJsonObject(), Kind::typeMismatch,
            "Expected an array but found an object at recentReleases."},
    };
    for (const auto &c : cases) {
        const QString where = c.path.join(QLatin1Char('.'));
        try {
            // edited() returns a changed copy and leaves the valid object alone, so each case
            // differs from it in one place.
            ProjectProfile::fromJson(edited(valid, c.path, c.value));
            ADD_FAILURE() << "read did not fail: " << where.toStdString();
        } catch (const JsonDecodingError &error) {
            EXPECT_EQ(error.kind(), c.kind) << where.toStdString();
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << where.toStdString();
        }
    }
    // Optional keys: null reads as absent; unknown keys are ignored.
    const ProjectProfile read = ProjectProfile::fromJson(
        edited(edited(valid, {"selectedScheme"}, QJsonValue::Null), {"somethingNew"}, QStringLiteral("x")));
    // The same null is an error for the required name in the table above; being optional makes the
    // difference.
    EXPECT_FALSE(read.selectedScheme.has_value());
}

TEST(ReleaseManifestRecord, FailuresInsideAReleaseNameTheirPath)
{
    QJsonObject json = fullProfile().toJson();
    // QJson containers are values, so what is taken out here is a copy. The changed release must
    // go back into the array and the array back into the profile, or the read would still see the
    // valid data.
    QJsonArray releases = json[QStringLiteral("recentReleases")].toArray();
    QJsonObject second = releases[1].toObject();
    second[QStringLiteral("buildNumber")] = 45;
    releases[1] = second;
    json[QStringLiteral("recentReleases")] = releases;
    try {
        // The second argument is the place of this profile in the file. The reader puts it in
        // front of its own path, so "[3]" plus "recentReleases[1].buildNumber" leads to the exact
        // entry.
        ProjectProfile::fromJson(json, QStringLiteral("[3]"));
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.codingPath(), QStringLiteral("[3].recentReleases[1].buildNumber"));
        EXPECT_EQ(error.message(),
            QStringLiteral("Expected a string but found a number at [3].recentReleases[1].buildNumber."));
    }
}

TEST(ReleaseManifestRecord, WrittenKeys)
{
    ReleaseManifest release = sampleRelease();
    // Unset optional values leave no key, but the checksum is required and is written even while
    // it is empty.
    EXPECT_EQ(sortedKeys(release.toJson()),
        QStringList(
            {"appName", "buildNumber", "dmgFileSize", "releaseDate", "releaseNotes", "sha256Checksum", "version"}));
    EXPECT_EQ(release.toJson()[QStringLiteral("sha256Checksum")].toString(), QString());
    // Read as a 64-bit integer; the size doesn't fit into 32 bits.
    EXPECT_EQ(release.toJson()[QStringLiteral("dmgFileSize")].toInteger(), 5'000'000'123LL);
    release.websitePublication = samplePublication();
    // The five values set by samplePublication() plus the state. Its unset optional fields add no
    // keys.
    EXPECT_EQ(release.toJson()[QStringLiteral("websitePublication")].toObject().size(), 6);
    EXPECT_EQ(release.toJson()[QStringLiteral("websitePublication")][QStringLiteral("state")].toString(),
        QStringLiteral("pending"));
}

TEST(ReleaseManifestRecord, ReadRules)
{
    const QJsonObject valid = fullProfile().recentReleases->at(0).toJson();
    // The rules shown by the rows: notesURL may be missing, but if present it must be a valid,
    // non-empty address; state names are matched by exact case; sizes must be whole numbers that
    // fit 64 bits, which rules out 1.5 and 1e30; and 0 is not accepted as a boolean.
    const struct
    {
        QStringList path;
        QJsonValue value;
        bool reads;
    } cases[] = {
        {{"releaseNotes"}, QJsonValue::Undefined, false},
        {{"notesURL"}, QJsonValue::Undefined, true},
        {{"notesURL"}, QStringLiteral(""), false},
        {{"notesURL"}, QStringLiteral("http://exa mple.com/"), false},
        {{"websitePublication", "state"}, QStringLiteral("Live"), false},
        {{"websitePublication", "state"}, QStringLiteral("needsAttention"), true},
        {{"websitePublication", "lastCheckedAt"}, QJsonValue::Null, true},
        {{"websitePublication", "expectedSize"}, 1.5, false},
        {{"dmgFileSize"}, 1e30, false},
        {{"dmgFileSize"}, QStringLiteral("12"), false},
        {{"wasNotarized"}, QJsonValue::Null, true},
        {{"githubPublicationSucceeded"}, 0, false},
    };
    for (const auto &c : cases) {
        const QString where = c.path.join(QLatin1Char('.'));
        bool reads = true;
        // Just the decoding error counts as a refused read; any other exception would still fail
        // the test.
        try {
            ReleaseManifest::fromJson(edited(valid, c.path, c.value));
        } catch (const JsonDecodingError &) {
            reads = false;
        }
        EXPECT_EQ(reads, c.reads) << where.toStdString();
    }
    // Takes away the website and GitHub results. What remains is a release that exists on this Mac
    // alone, and a read has to accept it without these keys.
    QJsonObject bare = valid;
    for (const char *key : {"websitePublication", "monitoringReleaseID", "wasNotarized", "githubPublicationSucceeded"})
        bare.remove(QLatin1String(key));
    const ReleaseManifest local = ReleaseManifest::fromJson(bare);
    // githubReleaseAlreadyExisted and recordedBeforePush are still set here, but without a GitHub
    // result or a publication they don't affect the title.
    EXPECT_EQ(local.publicationStatusTitle(), QStringLiteral("Local Release Ready"));
    EXPECT_FALSE(local.websitePublication.has_value());
}

TEST(ReleaseManifestRecord, IdUsesShortestSecondsSince1970)
{
    ReleaseManifest release = sampleRelease();
    // A whole second keeps its ".0". Without it the id would end in "-1700000000" and no longer
    // match ids made earlier.
    release.releaseDate = instantFromUnixSeconds(1700000000.0);
    EXPECT_EQ(release.id(), QStringLiteral("1.2.0-45-1700000000.0"));
    release.releaseDate = instantFromUnixSeconds(1700000000.5);
    EXPECT_EQ(release.id(), QStringLiteral("1.2.0-45-1700000000.5"));
    // An instant with a long fraction keeps its text through the file form.
    release.releaseDate = 721692800.123456789;
    // The literal has more digits than a double can hold, so it is rounded once on assignment. The
    // file must contain enough digits to restore exactly that double, or the id would change after
    // saving.
    const QByteArray bytes = QJsonDocument(release.toJson()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(ReleaseManifest::fromJson(QJsonDocument::fromJson(bytes).object()).id(), release.id());
}

TEST(ReleaseManifestRecord, StatusTitleAndMessage)
{
    // The expected messages are put together from these parts: a base text for the website's
    // state, followed by a tail when the GitHub step failed. The bases have no trailing space; the
    // tails bring their own leading one.
    const QString localBase
        = QStringLiteral("The DMG is ready on this Mac. Public website delivery has not been verified.");
    const QString liveBase = QStringLiteral("The public update feed and download match this release.");
    const QString githubTail
        = QStringLiteral(" GitHub publication failed. The local DMG is preserved; check the logs and GitHub settings.");
    const QString attention = QStringLiteral("The release was uploaded, but publication could not be confirmed. Check "
                                             "your hosting provider\u2019s deployment, then check publication again.");
    const QString pending = QStringLiteral("Upload complete. Your hosting provider is still publishing the website "
                                           "and update feed. This release is not confirmed live yet.");
    // Takes the place of the pending and needs-attention texts when some push addresses lack the
    // release. A live release keeps its own base text instead.
    const QString partial = QStringLiteral("This release reached only some of the addresses the website is pushed to.");
    // A release GitHub already had (an earlier attempt or build of the version) is named as such: nothing in the
    // settings would fix it.
    // Whether GitHub's release held a disk image at all is not known: only that this build's was not put there.
    const QString existedTail = QStringLiteral(" GitHub already had the release v1.2.0 from an earlier attempt or "
                                               "build, so this build's disk image was not put into it. The local DMG "
                                               "is preserved.");
    // A trace of one row: pending with /srv/b.git not reached gives the partial text, then that
    // address "does not hold this release" and "brings it up to date". With two addresses the
    // names are joined by "and" and the verb and pronoun turn plural. An address that couldn't be
    // asked gets "Whether ... is not confirmed" instead.
    const struct
    {
        // Unset means the release has no publication at all; the proxy, address and check fields
        // of such a row are then not applied.
        std::optional<WebsitePublicationState> state;
        // Unset and true add nothing to the message. False gives the title "Release Needs
        // Attention" in these rows, even when the website is live.
        std::optional<bool> github;
        QString title;
        QString message;
        // True exchanges the general GitHub failure tail for the one naming the existing release;
        // false keeps the general tail.
        std::optional<bool> existed = std::nullopt;
        // Saved as its push began, by a run that has not replaced it since.
        std::optional<bool> beforePush = std::nullopt;
        // The proxy the last check could not get past, and whether it asked for credentials.
        std::optional<QString> proxy = std::nullopt;
        // Matters together with a proxy: unset gives "could not be reached", true gives "asks for
        // credentials".
        std::optional<bool> asks = std::nullopt;
        // The push addresses that refused it while another took it.
        QStringList notReached = {};
        // The website was asked, without an answer.
        bool checked = false;
        // The push addresses that could not be asked after reporting the push as failed.
        QStringList notConfirmed = {};
    } cases[] = {
        {std::nullopt, std::nullopt, "Local Release Ready", localBase},
        {std::nullopt, false, "Release Needs Attention", localBase + githubTail},
        {std::nullopt, true, "Local Release Ready", localBase},
        {WebsitePublicationState::live, false, "Release Needs Attention", liveBase + githubTail},
        {WebsitePublicationState::live, true, "Website Live", liveBase},
        {WebsitePublicationState::pending, std::nullopt, "Website Publishing", pending},
        {WebsitePublicationState::needsAttention, std::nullopt, "Website Needs Attention", attention},
        {WebsitePublicationState::pending, false, "Release Needs Attention", pending + existedTail, true},
        {std::nullopt, false, "Release Needs Attention", localBase + githubTail, false},
        // Saved before its push, unsettled: neither publishing nor needing a hosting check until the website's
        // publishing branch says whether the push landed; once asked without an answer, it says so.
        {WebsitePublicationState::pending, true, "Website Not Confirmed",
            "This release's website push is not confirmed: whether the website's publishing branch holds it is not "
            "known yet. Check again.",
            std::nullopt, true},
        {WebsitePublicationState::needsAttention, true, "Website Not Confirmed",
            "This release's website push is not confirmed: whether the website's publishing branch holds it is not "
            "known yet. Check again.",
            std::nullopt, true},
        {WebsitePublicationState::pending, true, "Website Not Confirmed",
            "This release's website push is not confirmed: the website's publishing branch could not be read to tell "
            "whether it holds the release. Check again.",
            std::nullopt, true, std::nullopt, std::nullopt, {}, true},
        {WebsitePublicationState::live, true, "Website Live", liveBase, std::nullopt, true},
        // A push some of the website folder's addresses refused, or could not be asked about, while another took
        // it: it needs attention, however the public site looks, and each thing is said once, with one next step.
        // Until the site shows it, it is neither an upload complete nor a hosting provider's to publish: the site
        // may be served from an address without it.
        {WebsitePublicationState::pending, std::nullopt, "Website Needs Attention",
            partial + " /srv/b.git does not hold this release; the next release brings it up to date.", std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, {"/srv/b.git"}},
        {WebsitePublicationState::needsAttention, std::nullopt, "Website Needs Attention",
            partial + " /srv/b.git does not hold this release; the next release brings it up to date.", std::nullopt,
            std::nullopt, "http://proxy:3128", std::nullopt, {"/srv/b.git"}},
        {WebsitePublicationState::live, std::nullopt, "Website Needs Attention",
            liveBase
                + " /srv/b.git and git@backup:site.git do not hold this release; the next release brings them up to "
                  "date.",
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, {"/srv/b.git", "git@backup:site.git"}},
        {WebsitePublicationState::live, std::nullopt, "Website Needs Attention",
            liveBase
                + " Whether /srv/b.git holds this release is not confirmed; the next release brings it up to date.",
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, false, {"/srv/b.git"}},
        {WebsitePublicationState::pending, std::nullopt, "Website Needs Attention",
            partial
                + " /srv/b.git does not hold this release and whether /srv/c.git and /srv/d.git hold it is not "
                  "confirmed; the next release brings them up to date.",
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, {"/srv/b.git"}, false,
            {"/srv/c.git", "/srv/d.git"}},
        {WebsitePublicationState::pending, std::nullopt, "Website Publishing",
            "Upload complete. The website can't be checked: the proxy http://proxy:3128 could not be reached. This "
            "release is not confirmed live yet.",
            std::nullopt, std::nullopt, "http://proxy:3128"},
        {WebsitePublicationState::pending, std::nullopt, "Website Publishing",
            "Upload complete. The website can't be checked: the proxy http://proxy:3128 asks for credentials. This "
            "release is not confirmed live yet.",
            std::nullopt, std::nullopt, "http://proxy:3128", true},
        {WebsitePublicationState::needsAttention, std::nullopt, "Website Needs Attention",
            "The release was uploaded, but its publication could not be checked: the proxy http://proxy:3128 could "
            "not be reached. Check the proxy, then check publication again.",
            std::nullopt, std::nullopt, "http://proxy:3128"},
        {WebsitePublicationState::needsAttention, std::nullopt, "Website Needs Attention",
            "The release was uploaded, but its publication could not be checked: the proxy http://proxy:3128 asks for "
            "credentials. Check the proxy's user name and password, then check publication again.",
            std::nullopt, std::nullopt, "http://proxy:3128", true},
    };
    for (const auto &c : cases) {
        ReleaseManifest release = sampleRelease();
        // A publication is created just for rows with a state, since the fields below live inside
        // it.
        if (c.state) {
            release.websitePublication = samplePublication();
            release.websitePublication->state = *c.state;
            release.websitePublication->unreachableProxy = c.proxy;
            release.websitePublication->proxyAsksForCredentials = c.asks;
            // An empty list must stay unset rather than be stored as a list: the reader turns []
            // into no value, so the comparison at the end of the loop would fail.
            if (!c.notReached.isEmpty())
                release.websitePublication->pushAddressesNotReached = c.notReached;
            if (!c.notConfirmed.isEmpty())
                release.websitePublication->pushAddressesNotConfirmed = c.notConfirmed;
            // Any time will do, as the message depends on whether a check was made and not on
            // when.
            if (c.checked)
                release.websitePublication->lastCheckedAt = 760000000.0;
        }
        // These three flags belong to the release itself, so they apply with or without a
        // publication.
        release.githubPublicationSucceeded = c.github;
        release.githubReleaseAlreadyExisted = c.existed;
        release.recordedBeforePush = c.beforePush;
        EXPECT_EQ(release.publicationStatusTitle(), c.title);
        EXPECT_EQ(release.publicationStatusMessage(), c.message);
        // The file form keeps what the message is made of.
        EXPECT_EQ(ReleaseManifest::fromJson(release.toJson()), release);
    }
}

TEST(DMGDesignConfigRecord, BackgroundResolution)
{
    // A stored type wins over the path: "/a.png" with "plain" stays plain. Without a type, a
    // non-empty path means custom, and a missing or empty path means the default template.
    const struct
    {
        const char *json;
        DMGBackgroundType expected;
    } cases[] = {
        {R"({"backgroundPath":"/a.png"})", DMGBackgroundType::custom},
        {R"({"backgroundPath":""})", DMGBackgroundType::defaultTemplate},
        {R"({})", DMGBackgroundType::defaultTemplate},
        {R"({"backgroundPath":"/a.png","backgroundType":"plain"})", DMGBackgroundType::plain},
        {R"({"backgroundType":"default"})", DMGBackgroundType::defaultTemplate},
    };
    // The cases hold a few keys each, but the design reader insists on others such as
    // hideExtension. They are therefore laid over a complete design.
    const QJsonObject base = DMGDesignConfig::forNewApp(QStringLiteral("App")).toJson();
    for (const auto &c : cases) {
        QJsonObject json = base;
        const QJsonObject extra = parseObject(c.json);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            json[it.key()] = it.value();
        EXPECT_EQ(DMGDesignConfig::fromJson(json).resolvedBackgroundType(), c.expected) << c.json;
    }

    DMGDesignConfig design = DMGDesignConfig::forNewApp(QStringLiteral("App"));
    design.backgroundPath = QStringLiteral("/a.png");
    // Choosing a plain background doesn't throw the image path away, so going back to the custom
    // image needs no new choice of file. The explicit type also has to be stored, or the path
    // would make the design read as custom.
    design.setResolvedBackgroundType(DMGBackgroundType::plain);
    const DMGDesignConfig read = DMGDesignConfig::fromJson(design.toJson());
    EXPECT_EQ(read.backgroundPath, QStringLiteral("/a.png"));
    EXPECT_EQ(read.resolvedBackgroundType(), DMGBackgroundType::plain);
}

TEST(DMGDesignConfigRecord, PresetsAndNonFiniteNumbers)
{
    DMGDesignConfig design = DMGDesignConfig::forNewApp(QStringLiteral("App"));
    design.backgroundPath = QStringLiteral("/bg.png");
    // A preset replaces the window size, icon size and both icon positions. The volume name,
    // compression format, extension setting and background path checked below must stay as they
    // were.
    design.apply(DMGLayoutPreset::compact);
    EXPECT_EQ(design.windowWidth, 540);
    EXPECT_EQ(design.windowHeight, 360);
    EXPECT_EQ(design.iconSize, 100);
    EXPECT_TRUE(samePoint(design.appIconPosition, {135, 210}));
    EXPECT_TRUE(samePoint(design.dropLinkPosition, {405, 210}));
    EXPECT_EQ(design.volumeName, QStringLiteral("App"));
    EXPECT_EQ(design.compressionFormat, QStringLiteral("UDZO"));
    EXPECT_TRUE(design.hideExtension);
    EXPECT_EQ(design.backgroundPath, QStringLiteral("/bg.png"));

    // The stored name contains the multiplication sign; the letter x in its place is a different
    // text and isn't recognised.
    EXPECT_EQ(dmgLayoutPresetFromRawValue(QStringLiteral("Classic (660×400)")), DMGLayoutPreset::classic);
    EXPECT_EQ(dmgLayoutPresetFromRawValue(QStringLiteral("Classic (660x400)")), std::nullopt);
    EXPECT_EQ(allDMGLayoutPresets().size(), 3);
    for (DMGLayoutPreset preset : allDMGLayoutPresets()) {
        const DMGLayoutDimensions size = dimensions(preset);
        EXPECT_EQ(size.appPos.y(), size.linkPos.y());
        // Together with the equal heights this keeps the icons symmetrical: the app sits at a
        // quarter of the window width and the link at three quarters, for example 135 and 405 in a
        // window 540 wide.
        EXPECT_EQ(size.linkPos.x(), 3 * size.appPos.x());
    }

    // JSON can hold neither value, and Qt would write a null in their place. toJson() has to throw
    // before such a file is made.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        DMGDesignConfig broken = design;
        broken.dropLinkPosition.setX(bad);
        EXPECT_THROW(broken.toJson(), JsonEncodingError);
    }
}

TEST(DMGDesignConfigRecord, PresetAndBackgroundTables)
{
    // The row order matters: it is compared by index with the list of presets.
    const struct
    {
        DMGLayoutPreset preset;
        // The multiplication sign takes two bytes in UTF-8, which is why this column is decoded
        // with fromUtf8 and not as Latin-1.
        const char *raw;
        DMGLayoutDimensions size;
    } presets[] = {
        {DMGLayoutPreset::modernWide, "Modern Wide (720\u00d7440)", {720, 440, 128, {180, 255}, {540, 255}}},
        {DMGLayoutPreset::classic, "Classic (660\u00d7400)", {660, 400, 120, {165, 235}, {495, 235}}},
        {DMGLayoutPreset::compact, "Compact (540\u00d7360)", {540, 360, 100, {135, 210}, {405, 210}}},
    };
    // Stops the test when the counts differ, because the loop indexes both lists up to the size of
    // the table.
    ASSERT_EQ(allDMGLayoutPresets().size(), qsizetype(std::size(presets)));
    for (qsizetype i = 0; i < qsizetype(std::size(presets)); ++i) {
        const auto &c = presets[i];
        EXPECT_EQ(allDMGLayoutPresets()[i], c.preset);
        EXPECT_EQ(rawValue(c.preset), QString::fromUtf8(c.raw));
        // Checks the way back from text to value as well, so the two mappings can't drift apart.
        EXPECT_EQ(dmgLayoutPresetFromRawValue(QString::fromUtf8(c.raw)), c.preset);
        EXPECT_EQ(dimensions(c.preset), c.size) << c.raw;
    }
    // The lookup is exact about case: "classic" with a small c is unknown.
    EXPECT_EQ(dmgLayoutPresetFromRawValue(QStringLiteral("classic (660\u00d7400)")), std::nullopt);

    // The stored text of defaultTemplate is "default", not the enumerator's name, so renaming the
    // enumerator must not change the file.
    const struct
    {
        DMGBackgroundType type;
        const char *raw;
    } backgrounds[] = {
        {DMGBackgroundType::defaultTemplate, "default"},
        {DMGBackgroundType::custom, "custom"},
        {DMGBackgroundType::plain, "plain"},
    };
    ASSERT_EQ(allDMGBackgroundTypes().size(), qsizetype(std::size(backgrounds)));
    for (qsizetype i = 0; i < qsizetype(std::size(backgrounds)); ++i) {
        const auto &c = backgrounds[i];
        EXPECT_EQ(allDMGBackgroundTypes()[i], c.type);
        EXPECT_EQ(rawValue(c.type), QLatin1String(c.raw));
        EXPECT_EQ(dmgBackgroundTypeFromRawValue(QLatin1String(c.raw)), c.type);
    }
    // Another case, the enumerator's own name, an unknown word and an empty text all give no
    // value, leaving it to the caller to report an error.
    for (const char *unknown : {"Default", "defaultTemplate", "gradient", ""})
        EXPECT_EQ(dmgBackgroundTypeFromRawValue(QLatin1String(unknown)), std::nullopt) << unknown;

    // The new-app design keeps the classic sizes but places its icons on its own.
    const DMGDesignConfig fresh = DMGDesignConfig::forNewApp(QStringLiteral("App"));
    EXPECT_EQ(fresh.windowWidth, 660);
    EXPECT_EQ(fresh.windowHeight, 400);
    EXPECT_EQ(fresh.iconSize, 120);
    EXPECT_TRUE(samePoint(fresh.appIconPosition, {150, 260}));
    EXPECT_TRUE(samePoint(fresh.dropLinkPosition, {510, 260}));
    // Neither a type nor a path is stored for a new design, so its background resolves to the
    // default template.
    EXPECT_FALSE(fresh.backgroundType.has_value());
    EXPECT_FALSE(fresh.backgroundPath.has_value());
}

TEST(WebDeployConfigRecord, LenientRead)
{
    // Unlike the profile around it, this part has no required keys: an empty object reads as the
    // defaults.
    EXPECT_EQ(WebDeployConfig::fromJson(QJsonObject()), WebDeployConfig());
    const WebDeployConfig defaults;
    EXPECT_EQ(defaults.downloadsRelativePath, QStringLiteral("downloads"));
    EXPECT_EQ(defaults.indexHtmlRelativePath, QStringLiteral("index.html"));
    EXPECT_EQ(defaults.gitBranch, QStringLiteral("main"));
    EXPECT_EQ(defaults.provider, WebHostingProvider::cloudflarePages);

    const WebDeployConfig partial
        = WebDeployConfig::fromJson(parseObject(R"({"websiteRepoPath":"~/Site","gitCommitAndPush":true})"));
    // The expected value starts from the defaults and changes the two given keys, so this also
    // shows that missing keys keep their default.
    WebDeployConfig expected;
    expected.websiteRepoPath = QStringLiteral("~/Site");
    expected.gitCommitAndPush = true;
    EXPECT_EQ(partial, expected);

    EXPECT_EQ(WebDeployConfig::fromJson(parseObject(R"({"provider":"github_pages"})")).provider,
        WebHostingProvider::githubPages);
    // A null counts as a missing key here, even for settings that aren't optional.
    EXPECT_EQ(WebDeployConfig::fromJson(parseObject(R"({"provider":null,"gitBranch":null})")), WebDeployConfig());
    // An empty text is a value and is kept; it doesn't fall back to "downloads".
    EXPECT_EQ(
        WebDeployConfig::fromJson(parseObject(R"({"downloadsRelativePath":""})")).downloadsRelativePath, QString());
    // The leniency ends at missing and null values. A wrong type or an unknown provider name still
    // throws, and the name must match in case.
    for (const char *bad : {R"({"provider":"GitHub Pages"})", R"({"provider":"Github_pages"})",
             R"({"gitCommitAndPush":"yes"})", R"({"gitBranch":1})", R"({"deployHookURL":false})"})
        EXPECT_THROW(WebDeployConfig::fromJson(parseObject(bad)), JsonDecodingError) << bad;

    WebDeployConfig hook;
    // Assigning an empty QString still sets the optional, so the key is written and the address
    // reads back as set but empty.
    hook.deployHookURL = QString();
    const QJsonObject written = hook.toJson();
    EXPECT_TRUE(written.contains(QStringLiteral("deployHookURL")));
    EXPECT_EQ(WebDeployConfig::fromJson(written).deployHookURL, QString());
    EXPECT_EQ(WebDeployConfig::fromJson(WebDeployConfig().toJson()), WebDeployConfig());
}

TEST(WebHostingProviderTexts, Table)
{
    const QList<WebHostingProvider> all = allWebHostingProviders();
    // Must stop the test on a mismatch, as the loop below reads indexes 0 to 4.
    ASSERT_EQ(all.size(), 5);
    // These four arrays are read in parallel by index and follow the order of
    // allWebHostingProviders(). A new provider needs an entry at the same position in each of
    // them, and the count raised.
    const char *raws[] = {"cloudflare", "vercel", "netlify", "github_pages", "custom"};
    const char *displays[] = {"Cloudflare Pages", "Vercel", "Netlify", "GitHub Pages", "Custom / Other"};
    const char *shorts[] = {"Cloudflare", "Vercel", "Netlify", "GitHub Pages", "Custom"};
    const char *symbols[] = {"bolt.horizontal.fill", "triangle.fill", "diamond.fill", "globe", "server.rack"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rawValue(all[i]), QLatin1String(raws[i]));
        // The stored text has to lead back to the same provider, otherwise a saved profile would
        // open with another one or fail to read.
        EXPECT_EQ(webHostingProviderFromRawValue(QLatin1String(raws[i])), all[i]);
        EXPECT_EQ(displayName(all[i]), QLatin1String(displays[i]));
        EXPECT_EQ(shortName(all[i]), QLatin1String(shorts[i]));
        EXPECT_EQ(symbolName(all[i]), QLatin1String(symbols[i]));
        // Just the scheme is fixed here; the rest of the placeholder may differ between providers.
        EXPECT_TRUE(siteURLPlaceholder(all[i]).startsWith(QStringLiteral("https://")));
    }
}
