/*
 * Runs ProfileStore against a temporary home directory and compares the list in memory, the bytes
 * on disk and the number of writes waiting in a queue. A typical test seeds profiles.json through
 * the fixture, opens a store, which loads the file during construction, and then calls the store's
 * operations. The fixture's queue is manual, so a saved change reaches the file when the test
 * calls runAll, and the state before and after that flush can be checked apart. The groups cover
 * loading and repair, editing, project import, stores kept in memory, and saving around quit and
 * reload.
 */
#include "ProfileTestSupport.h"
#include "profiles/ProfileFile.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A store over a temporary home whose writes happen only when flushed.
struct StoreFixture
{
    // Members are destroyed in reverse order, so the home outlives the queue and the notification
    // center. A store opened by a test is a later local and goes before the whole fixture.
    TemporaryHome home;
    // Shared with the store through the environment: the store adds writes to it, while the test
    // counts them with queuedCount and performs them with runAll.
    std::shared_ptr<ManualSerialQueue> queue = std::make_shared<ManualSerialQueue>();
    AppNotificationCenter notifications;

    // Calls on one fixture return environments with the same home, queue and notification center.
    // The center is passed as a raw pointer, so the fixture has to outlive the stores built from
    // it.
    ProfileStoreEnvironment environment()
    {
        ProfileStoreEnvironment env;
        env.homeDirectory = home.path();
        env.notifications = &notifications;
        env.persistenceQueue = queue;
        return env;
    }
    // Passing nullptr gives a store that reads the profile file under the home before the
    // constructor returns. Passing a list of profiles instead gives an in-memory store, as
    // NeverTouchesTheDisk shows.
    std::unique_ptr<ProfileStore> open() { return std::make_unique<ProfileStore>(nullptr, environment()); }
    // Writes the file directly, past the store and its queue, so it has to run before open() for
    // the load to see it and it adds nothing to queuedCount.
    void store(const QList<ProjectProfile> &profiles)
    {
        home.write(QStringLiteral(".vellport/profiles.json"), encodeProfileFile(profiles));
    }
    // Decodes what is on disk now; a save that is still queued does not show here until runAll has
    // run.
    QList<ProjectProfile> stored() { return decodeProfileFile(home.read(QStringLiteral(".vellport/profiles.json"))); }
};

} // namespace

TEST(ProfileStoreLoading, FirstLaunchWritesAnEmptyListInAnOwnerOnlyFolder)
{
    StoreFixture fixture;
    // The home is still bare, so both the folder and the file checked below come from the store.
    auto store = fixture.open();
    EXPECT_TRUE(store->profiles().isEmpty());
    EXPECT_FALSE(store->selectedProfileID().has_value());
    EXPECT_FALSE(store->selectedProfile().has_value());
    // With no file to load, opening still queues a write. Loading a file that holds profiles does
    // not, as the next test checks.
    fixture.queue->runAll();
    EXPECT_EQ(fixture.home.read(QStringLiteral(".vellport/profiles.json")), QByteArray("[]"));
    EXPECT_EQ(modeOf(fixture.home.file(QStringLiteral(".vellport"))), 0700u);
    EXPECT_EQ(modeOf(fixture.home.profileFile()), 0600u);
}

// An older version left the folder 0755 and the file 0644: loading closes both, before any save.
TEST(ProfileStoreLoading, LoadingTightensAFolderAndFileOthersCanRead)
{
    StoreFixture fixture;
    fixture.store({makeProfile(QStringLiteral("Notes"))});
    const QString folder = fixture.home.file(QStringLiteral(".vellport"));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(fixture.home.profileFile()).constData(), 0644);

    auto store = fixture.open();
    EXPECT_EQ(store->profiles().size(), 1);
    // An empty queue shows that the modes below were set by the load itself; without this check, a
    // rewrite of the file could have been what changed them.
    EXPECT_EQ(fixture.queue->queuedCount(), 0u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(fixture.home.profileFile()), 0600u);
}

// The same for a file that can't be read: it is set aside owner-only.
TEST(ProfileStoreLoading, AnUnreadableFileOthersCouldReadIsSetAsideOwnerOnly)
{
    StoreFixture fixture;
    // The file has to exist before its mode can be changed, so the write comes before the chmod.
    fixture.home.write(QStringLiteral(".vellport/profiles.json"), "{not json");
    ::chmod(QFile::encodeName(fixture.home.profileFile()).constData(), 0664);
    // Setting a file aside prints a message to stderr. It is captured to keep it out of the test
    // output and dropped, because UnreadableFileIsMovedAsideBeforeAnySave checks its text.
    testing::internal::CaptureStderr();
    auto store = fixture.open();
    testing::internal::GetCapturedStderr();
    // Renaming a file keeps its mode, so 0664 would survive the move unless the store tightened it
    // as well.
    EXPECT_EQ(modeOf(fixture.home.file(QStringLiteral(".vellport/profiles.unreadable.json"))), 0600u);
}

TEST(ProfileStoreLoading, EmptyArrayIsWrittenAgain)
{
    StoreFixture fixture;
    // The spaces make this valid empty array differ from the bytes the store writes, so the change
    // from " [ ] " to "[]" proves that a write took place.
    fixture.home.write(QStringLiteral(".vellport/profiles.json"), " [ ] ");
    auto store = fixture.open();
    EXPECT_TRUE(store->profiles().isEmpty());
    fixture.queue->runAll();
    EXPECT_EQ(fixture.home.read(QStringLiteral(".vellport/profiles.json")), QByteArray("[]"));
}

TEST(ProfileStoreLoading, LoadSelectsTheFirstProfileAndRepairsWithoutSaving)
{
    StoreFixture fixture;
    ProjectProfile first = makeProfile(QStringLiteral("Notes"));
    // The bare Desktop with a slash is a value that loading replaces, which gives this test a
    // repair to observe.
    first.outputDirectory = QStringLiteral("~/Desktop/");
    ProjectProfile second = makeProfile(QStringLiteral("Photos"));
    fixture.store({first, second});
    // Kept to compare the file byte for byte after the load.
    const QByteArray before = fixture.home.read(QStringLiteral(".vellport/profiles.json"));
    auto store = fixture.open();
    ASSERT_EQ(store->profiles().size(), 2);
    EXPECT_EQ(store->selectedProfileID(), first.id);
    EXPECT_EQ(store->profiles()[0].outputDirectory, QStringLiteral("~/Desktop/Vellport/Notes"));
    // Runs whatever the load may have queued. The file must still be unchanged, which means the
    // repaired folder lives in memory until something saves.
    fixture.queue->runAll();
    EXPECT_EQ(fixture.home.read(QStringLiteral(".vellport/profiles.json")), before);
    // An explicit save is what carries the repaired folder to disk.
    store->saveProfiles();
    fixture.queue->runAll();
    EXPECT_EQ(fixture.stored()[0].outputDirectory, QStringLiteral("~/Desktop/Vellport/Notes"));
}

// The fault: one bad record used to leave an empty store whose next save overwrote every profile.
TEST(ProfileStoreLoading, UnreadableFileIsMovedAsideBeforeAnySave)
{
    StoreFixture fixture;
    QJsonArray stored {makeProfile(QStringLiteral("Notes")).toJson(), makeProfile(QStringLiteral("Photos")).toJson()};
    QJsonObject bad = stored[1].toObject();
    // One missing key in the second record makes the whole file unreadable: the intact first
    // record is not loaded either, and the list stays empty.
    bad.remove(QStringLiteral("githubRelease"));
    stored[1] = bad;
    // The exact bytes are kept, so the file set aside can be compared with what was there before
    // the load.
    const QByteArray original = QJsonDocument(stored).toJson(QJsonDocument::Compact);
    fixture.home.write(QStringLiteral(".vellport/profiles.json"), original);
    // Takes the first name used for a file set aside. The store has to move on to
    // profiles.unreadable-2.json rather than overwrite the earlier one.
    fixture.home.write(QStringLiteral(".vellport/profiles.unreadable.json"), "earlier");

    testing::internal::CaptureStderr();
    auto store = fixture.open();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(store->profiles().isEmpty());
    EXPECT_FALSE(store->selectedProfileID().has_value());
    const QString aside = fixture.home.file(QStringLiteral(".vellport/profiles.unreadable-2.json"));
    EXPECT_EQ(fixture.home.read(QStringLiteral(".vellport/profiles.unreadable-2.json")), original);
    EXPECT_EQ(fixture.home.read(QStringLiteral(".vellport/profiles.unreadable.json")), QByteArray("earlier"));
    // The message names the missing key and the place of the bad record, counted from zero, so the
    // second record appears as [1]. Passing both paths to one arg call fills the two markers
    // together, so a percent sign in the first path can't be taken for a marker.
    const QString expectedLine = QStringLiteral("Vellport: the profile file %1 could not be read (The required key "
                                                "\"githubRelease\" is missing at [1].); it was moved to %2 and the app "
                                                "starts with no profiles.\n")
                                     .arg(fixture.home.profileFile(), aside);
    // Compares the whole captured text, so a second line on stderr would fail the test too.
    EXPECT_EQ(QString::fromStdString(err), expectedLine);

    // The next save writes the in-memory list; the user's profiles stay beside it.
    store->addProfile(QStringLiteral("New"), QStringLiteral("New"));
    // After this flush profiles.json holds just the new profile, and the file set aside still has
    // its original bytes.
    fixture.queue->runAll();
    EXPECT_EQ(fixture.stored().size(), 1);
    EXPECT_EQ(fixture.home.read(QStringLiteral(".vellport/profiles.unreadable-2.json")), original);
}

// Loading adjusts several fields independently: an empty site URL is filled from the repository's
// CNAME file, some window widths reset the window layout, and some volume names become the app
// name. The rows mix these cases so that one repair can't hide another.
TEST(ProfileStoreLoading, Normalisation)
{
    StoreFixture fixture;
    fixture.home.write(QStringLiteral("Sites/bare/CNAME"), "notes.example.com\n");
    fixture.home.write(QStringLiteral("Sites/full/CNAME"), "http://photos.example.com");
    // A CNAME that is blank once trimmed gives no site URL.
    fixture.home.write(QStringLiteral("Sites/empty/CNAME"), "  \n");
    // The byte e9 is a letter in Latin-1, but in UTF-8 it opens a longer sequence that the
    // following dot breaks. The file is passed over and the URL stays empty.
    fixture.home.write(QStringLiteral("Sites/latin1/CNAME"), "caf\xe9.example.com");
    // Cut off inside a character: not UTF-8 either.
    fixture.home.write(QStringLiteral("Sites/truncated/CNAME"), "notes.example.com\xe2\x82");
    fixture.home.write(QStringLiteral("Sites/spaced/CNAME"), "\t https://spaced.example.com \r\n");
    const struct
    {
        const char *appName;
        const char *repo;
        const char *siteURL;
        // Widths 720 and 0 become 660, while 700 and 540 stay as they are.
        double width;
        // An empty name and the app name followed by " Installer" are replaced, so "Photos
        // Installer" becomes "Photos"; "Custom Volume" is left alone.
        const char *volume;
        const char *expectedSite;
        double expectedWidth;
        const char *expectedVolume;
    } cases[] = {
        {"Notes", "~/Sites/bare", "", 660, "Notes", "https://notes.example.com", 660, "Notes"},
        {"Photos", "~/Sites/full", "", 720, "Photos Installer", "http://photos.example.com", 660, "Photos"},
        {"Empty", "~/Sites/empty", "", 0, "", "", 660, "Empty"},
        {"Latin", "~/Sites/latin1", "", 700, "Custom Volume", "", 700, "Custom Volume"},
        {"Truncated", "~/Sites/truncated", "", 660, "Truncated", "", 660, "Truncated"},
        {"Spaced", "~/Sites/spaced", "", 660, "Spaced", "https://spaced.example.com", 660, "Spaced"},
        {"Missing", "~/Sites/none", "", 660, "Missing", "", 660, "Missing"},
        {"Kept", "~/Sites/bare", "https://mine.example.com", 540, "Kept", "https://mine.example.com", 540, "Kept"},
        {"Vellport", "", "", 660, "Vellport", "https://vellport.example.com", 660, "Vellport"},
    };
    QList<ProjectProfile> profiles;
    for (const auto &c : cases) {
        ProjectProfile profile = makeProfile(QString::fromUtf8(c.appName));
        profile.webDeploy.websiteRepoPath = QString::fromUtf8(c.repo);
        profile.webDeploy.siteURL = QString::fromUtf8(c.siteURL);
        // The same provider is stored for each row, so a provider changed by the load stands out
        // in the checks after the loop.
        profile.webDeploy.provider = WebHostingProvider::netlify;
        profile.dmgDesign.windowWidth = c.width;
        // A marker position: it survives unless the load resets the layout, in which case (150,
        // 260) takes its place.
        profile.dmgDesign.appIconPosition = {1, 2};
        profile.dmgDesign.volumeName = QString::fromUtf8(c.volume);
        profiles.append(profile);
    }
    fixture.store(profiles);
    auto store = fixture.open();
    // Stops the test on a wrong count, since the loop below indexes the list by row number.
    ASSERT_EQ(store->profiles().size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const ProjectProfile &loaded = store->profiles()[i];
        EXPECT_EQ(loaded.webDeploy.siteURL, QString::fromUtf8(c.expectedSite)) << c.appName;
        EXPECT_EQ(loaded.dmgDesign.windowWidth, c.expectedWidth) << c.appName;
        EXPECT_EQ(loaded.dmgDesign.volumeName, QString::fromUtf8(c.expectedVolume)) << c.appName;
        // The rows "Photos" and "Empty" have their layout reset as a whole, with height and icon
        // position as well as width. The other rows must keep the marker.
        if (c.width == 720 || c.width == 0) {
            EXPECT_EQ(loaded.dmgDesign.windowHeight, 400);
            EXPECT_TRUE(samePoint(loaded.dmgDesign.appIconPosition, {150, 260}));
        } else {
            EXPECT_TRUE(samePoint(loaded.dmgDesign.appIconPosition, {1, 2}));
        }
    }
    // Index 8 is the row named "Vellport". It receives its site URL and provider although it has
    // no repository path, while index 0 keeps the provider that was stored.
    EXPECT_EQ(store->profiles()[8].webDeploy.provider, WebHostingProvider::cloudflarePages);
    EXPECT_EQ(store->profiles()[0].webDeploy.provider, WebHostingProvider::netlify);
}

TEST(ProfileStoreLoading, OutputFolderOnTheBareDesktopMovesIntoTheAppsFolder)
{
    StoreFixture fixture;
    const struct
    {
        // The match is on the exact text. "~/Desktop" with or without one trailing slash is moved,
        // but a double slash, a lower-case "desktop", a subfolder and an empty path are kept as
        // stored.
        const char *stored;
        const char *loaded;
    } cases[] = {
        {"~/Desktop", "~/Desktop/Vellport/Notes"},
        {"~/Desktop/", "~/Desktop/Vellport/Notes"},
        {"~/Desktop//", "~/Desktop//"},
        {"~/desktop", "~/desktop"},
        {"~/Desktop/Builds", "~/Desktop/Builds"},
        {"", ""},
    };
    QList<ProjectProfile> profiles;
    for (const auto &c : cases) {
        // The app name supplies the last part of the new path, hence "~/Desktop/Vellport/Notes".
        ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
        profile.outputDirectory = QString::fromUtf8(c.stored);
        profiles.append(profile);
    }
    fixture.store(profiles);
    auto store = fixture.open();
    ASSERT_EQ(store->profiles().size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(store->profiles()[i].outputDirectory, QString::fromUtf8(cases[i].loaded)) << cases[i].stored;
}

TEST(ProfileStoreLoading, ReleasesOfOtherAppsAreDropped)
{
    StoreFixture fixture;
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    ReleaseManifest own, other, unnamed;
    // Differs from the profile's "Notes" in letter case alone and must still count as its own
    // release.
    own.appName = QStringLiteral("NOTES");
    own.version = QStringLiteral("1");
    other.appName = QStringLiteral("Photos");
    // No app name is set here; a release without one can't be told to belong to another app and is
    // kept.
    unnamed.version = QStringLiteral("2");
    profile.setReleases({own, other, unnamed});
    fixture.store({profile});
    auto store = fixture.open();
    const QList<ReleaseManifest> kept = store->profiles()[0].releases();
    // Of the three releases the one named "Photos" is gone, and the other two keep their order,
    // which the versions "1" and "2" show.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].version, QStringLiteral("1"));
    EXPECT_EQ(kept[1].version, QStringLiteral("2"));
}

TEST(ProfileStoreEditing, AddSelectDeleteAndReset)
{
    StoreFixture fixture;
    auto store = fixture.open();
    // Attached after the store was opened, so signals from the load are not counted.
    QSignalSpy profilesChanged(store.get(), &ProfileStore::profilesChanged);
    // The first argument becomes the profile's name. The second is the app name, from which come
    // the bundle identifier, in lower case, and the output folder.
    const ProjectProfile a = store->addProfile(QStringLiteral("My Notes"), QStringLiteral("Notes"));
    // A second profile for the same app is allowed: it gets its own id and becomes the selected
    // one.
    const ProjectProfile b = store->addProfile(QStringLiteral("Other"), QStringLiteral("Notes"));
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.name, QStringLiteral("My Notes"));
    EXPECT_EQ(a.bundleIdentifier, QStringLiteral("com.example.notes"));
    EXPECT_EQ(a.outputDirectory, QStringLiteral("~/Desktop/Vellport/Notes"));
    EXPECT_EQ(store->selectedProfileID(), b.id);
    // A lower bound, because an add may signal more than once.
    EXPECT_GE(profilesChanged.count(), 2);

    // This is a copy; the edits below reach the store when setSelectedProfile is called with it.
    ProjectProfile edited = *store->selectedProfile();
    edited.selectedScheme = QStringLiteral("Notes");
    edited.notarization.enabled = true;
    edited.notarization.signingIdentity = QStringLiteral("Developer ID Application: Me");
    store->setSelectedProfile(edited);
    EXPECT_EQ(store->profiles()[1], edited);
    // Unknown profiles are not added.
    store->setSelectedProfile(makeProfile(QStringLiteral("Stranger")));
    EXPECT_EQ(store->profiles().size(), 2);

    // Puts the notarization settings back to a default NotarizationConfig and clears the selected
    // scheme, undoing the edits made above.
    store->resetSigningSettings(b.id);
    EXPECT_EQ(store->profiles()[1].notarization, NotarizationConfig());
    EXPECT_FALSE(store->profiles()[1].selectedScheme.has_value());

    // The deleted profile was the selected one, so the selection has to pass to the one that
    // remains.
    store->deleteProfile(b.id);
    EXPECT_EQ(store->selectedProfileID(), a.id);
    // An id that matches no profile is accepted here, and selectedProfile then falls back to the
    // remaining profile instead of returning nothing.
    store->setSelectedProfileID(QUuid::createUuid());
    EXPECT_EQ(store->selectedProfile()->id, a.id);
    fixture.queue->runAll();
    ASSERT_EQ(fixture.stored().size(), 1);
    EXPECT_EQ(fixture.stored()[0], store->profiles()[0]);

    // Removing everything leaves a file that holds an empty list; the file itself is not deleted.
    store->removeAllProfiles();
    EXPECT_FALSE(store->selectedProfile().has_value());
    fixture.queue->runAll();
    EXPECT_EQ(fixture.home.read(QStringLiteral(".vellport/profiles.json")), QByteArray("[]"));
}

// Which operations hand the list to the writer: a queued flush shows that a save was made.
TEST(ProfileStoreEditing, OperationsThatSave)
{
    // Two of the lambdas below capture this by reference, so it is declared before the table and
    // outlives it.
    const ProjectProfile known = makeProfile(QStringLiteral("Notes"));
    const struct
    {
        const char *operation;
        std::function<void(ProfileStore &)> run;
        // Two rows are easy to get wrong. Replacing the list with setProfiles queues nothing, so
        // its caller has to save, while deleting an unknown id queues a write although no profile
        // matches.
        bool saves;
    } cases[] = {
        {"saveProfiles", [](ProfileStore &s) { s.saveProfiles(); }, true},
        {"write profiles", [](ProfileStore &s) { s.setProfiles({}); }, false},
        {"write selection", [](ProfileStore &s) { s.setSelectedProfileID(QUuid::createUuid()); }, false},
        {"selected profile, known", [&](ProfileStore &s) { s.setSelectedProfile(known); }, true},
        {"selected profile, unknown",
            [](ProfileStore &s) { s.setSelectedProfile(makeProfile(QStringLiteral("Other"))); }, false},
        {"selected profile, none", [](ProfileStore &s) { s.setSelectedProfile(std::nullopt); }, false},
        {"reset signing, known", [&](ProfileStore &s) { s.resetSigningSettings(known.id); }, true},
        {"reset signing, unknown", [](ProfileStore &s) { s.resetSigningSettings(QUuid::createUuid()); }, false},
        {"delete, unknown", [](ProfileStore &s) { s.deleteProfile(QUuid::createUuid()); }, true},
        {"remove all", [](ProfileStore &s) { s.removeAllProfiles(); }, true},
    };
    for (const auto &c : cases) {
        // A fresh fixture for each row, so that neither a queued write nor a changed list carries
        // over to the next operation.
        StoreFixture fixture;
        fixture.store({known});
        auto store = fixture.open();
        // Empties the queue after the load, so the count below belongs to the operation alone.
        fixture.queue->runAll();
        c.run(*store);
        // Expects exactly one write for an operation that saves, so an operation that queued the
        // list twice would fail as well.
        EXPECT_EQ(fixture.queue->queuedCount(), c.saves ? 1u : 0u) << c.operation;
    }
}

TEST(ProfileStoreEditing, ProfileForProjectPathStandardisesBothSides)
{
    StoreFixture fixture;
    ProjectProfile withPath = makeProfile(QStringLiteral("Notes"));
    // Stored as an absolute path while the lookups below use "~", so both have to be brought to
    // the same form before they are compared.
    withPath.sourceProjectPath = fixture.home.file(QStringLiteral("Dev/Notes/Notes.xcodeproj"));
    ProjectProfile noPath = makeProfile(QStringLiteral("Other"));
    // The profile without a path comes first, so the search has to pass over it to reach the
    // match.
    ProfileStore store({noPath, withPath}, fixture.environment());
    EXPECT_EQ(store.profileForProjectPath(QStringLiteral("~/Dev/Notes/./Notes.xcodeproj/"))->id, withPath.id);
    // Neither Dev/X nor the project exists on disk, so the ".." has to be resolved from the text
    // of the path.
    EXPECT_EQ(store.profileForProjectPath(QStringLiteral("~/Dev/X/../Notes/Notes.xcodeproj"))->id, withPath.id);
    // The folder that holds the project is not a match; the whole path has to agree.
    EXPECT_FALSE(store.profileForProjectPath(QStringLiteral("~/Dev/Notes")).has_value());
}

// The fault: stored paths were tested without expanding "~", so existing projects were pruned.
TEST(ProfileStoreEditing, PruningExpandsTheHomeFolder)
{
    StoreFixture fixture;
    fixture.home.makeFolder(QStringLiteral("Dev/Notes/Notes.xcodeproj"));
    ProjectProfile tilde = makeProfile(QStringLiteral("Notes"));
    tilde.sourceProjectPath = QStringLiteral("~/Dev/Notes/Notes.xcodeproj");
    ProjectProfile gone = makeProfile(QStringLiteral("Gone"));
    gone.sourceProjectPath = QStringLiteral("~/Dev/Gone/Gone.xcodeproj");
    ProjectProfile empty = makeProfile(QStringLiteral("Empty"));
    // A path that is set but empty, unlike the next profile, whose path is left as makeProfile
    // gives it. Both are pruned.
    empty.sourceProjectPath = QString();
    ProjectProfile none = makeProfile(QStringLiteral("None"));
    // The missing project comes first and is therefore selected by the load, so pruning also has
    // to move the selection to the profile that stays.
    fixture.store({gone, tilde, empty, none});
    auto store = fixture.open();
    store->removeProfilesWithMissingProjects();
    ASSERT_EQ(store->profiles().size(), 1);
    EXPECT_EQ(store->profiles()[0].id, tilde.id);
    EXPECT_EQ(store->selectedProfileID(), tilde.id);
    fixture.queue->runAll();
    EXPECT_EQ(fixture.stored().size(), 1);
}

// Each stored project path either keeps its profile or has it pruned; links count by what they lead to.
TEST(ProfileStoreEditing, PruningKeepsOnlyProjectsThatExist)
{
    StoreFixture fixture;
    fixture.home.makeFolder(QStringLiteral("Dev/Folder/Folder.xcodeproj"));
    fixture.home.write(QStringLiteral("Dev/File/File.txt"), "x");
    // QFile::link takes the target first and the link second; this link leads to an existing
    // project folder.
    QFile::link(fixture.home.file(QStringLiteral("Dev/Folder/Folder.xcodeproj")),
        fixture.home.file(QStringLiteral("Dev/Linked.xcodeproj")));
    // The target is not created, so the link itself exists but leads nowhere, and its profile has
    // to go.
    QFile::link(fixture.home.file(QStringLiteral("Dev/Nowhere.xcodeproj")),
        fixture.home.file(QStringLiteral("Dev/Dangling.xcodeproj")));
    // Three rows are kept, so the list does not become empty.
    // PruningEveryProfileReloadsTheLastSavedList covers that case, which ends differently.
    const struct
    {
        const char *appName;
        const char *project;
        bool kept;
    } cases[] = {
        {"Folder", "~/Dev/Folder/Folder.xcodeproj", true},
        {"File", "~/Dev/File/File.txt", true},
        {"Linked", "~/Dev/Linked.xcodeproj", true},
        {"Dangling", "~/Dev/Dangling.xcodeproj", false},
        {"Missing", "~/Dev/Missing.xcodeproj", false},
    };
    QList<ProjectProfile> profiles;
    for (const auto &c : cases) {
        ProjectProfile profile = makeProfile(QString::fromUtf8(c.appName));
        profile.sourceProjectPath = QString::fromUtf8(c.project);
        profiles.append(profile);
    }
    fixture.store(profiles);
    auto store = fixture.open();
    store->removeProfilesWithMissingProjects();
    // Comparing names in order catches a wrongly pruned profile and a changed order alike.
    QStringList kept;
    for (const ProjectProfile &profile : store->profiles())
        kept.append(profile.appName);
    QStringList expected;
    for (const auto &c : cases) {
        if (c.kept)
            expected.append(QString::fromUtf8(c.appName));
    }
    EXPECT_EQ(kept, expected);
}

TEST(ProfileStoreEditing, PruningEveryProfileReloadsTheLastSavedList)
{
    StoreFixture fixture;
    ProjectProfile gone = makeProfile(QStringLiteral("Gone"));
    gone.sourceProjectPath = QStringLiteral("~/nowhere/Gone.xcodeproj");
    fixture.store({gone});
    auto store = fixture.open();
    // Pruning would leave no profiles, so the store goes back to the list on disk: the single
    // profile is dropped, then returns with its selection.
    store->removeProfilesWithMissingProjects();
    ASSERT_EQ(store->profiles().size(), 1);
    EXPECT_EQ(store->selectedProfileID(), gone.id);
    fixture.queue->runAll();
    // The flush must not have written an empty list over the saved profile.
    EXPECT_EQ(fixture.stored().size(), 1);
}

TEST(ProfileStoreImport, MatchesExistingOrCreatesWithTheWebsiteFolder)
{
    StoreFixture fixture;
    // Project at ~/Dev/Notes/Notes.xcodeproj with a sibling website repository ~/Dev/notes-website.
    fixture.home.makeFolder(QStringLiteral("Dev/Notes/Notes.xcodeproj"));
    // The ".git" entry is what makes a folder count as a website repository.
    fixture.home.makeFolder(QStringLiteral("Dev/notes-website/.git"));
    fixture.home.write(QStringLiteral("Dev/notes-website/downloads/appcast.xml"), "<rss/>");
    auto store = fixture.open();

    // The project's folder is ~/Dev/Notes, so the search also looks beside it in ~/Dev, where the
    // app name in lower case plus "-website" gives notes-website.
    const ProjectProfile created = store->importProject(QStringLiteral("Notes"), QStringLiteral("com.me.notes"),
        fixture.home.file(QStringLiteral("Dev/Notes/Notes.xcodeproj")));
    EXPECT_EQ(created.bundleIdentifier, QStringLiteral("com.me.notes"));
    EXPECT_EQ(created.webDeploy.websiteRepoPath, fixture.home.file(QStringLiteral("Dev/notes-website")));
    EXPECT_TRUE(created.webDeploy.gitCommitAndPush);
    EXPECT_EQ(
        created.sparkle.appcastPath, fixture.home.file(QStringLiteral("Dev/notes-website/downloads/appcast.xml")));
    // The project path passed to the import guides the search but is not stored in the profile.
    EXPECT_FALSE(created.sourceProjectPath.has_value());
    EXPECT_EQ(store->selectedProfileID(), created.id);

    // Another letter case matches by name and creates nothing.
    store->addProfile(QStringLiteral("Other"), QStringLiteral("Other"));
    // For a match the bundle identifier passed in is ignored: "x.y" does not replace
    // "com.me.notes".
    const ProjectProfile matched = store->importProject(QStringLiteral("NOTES"), QStringLiteral("x.y"), std::nullopt);
    EXPECT_EQ(matched.id, created.id);
    EXPECT_EQ(matched.bundleIdentifier, QStringLiteral("com.me.notes"));
    EXPECT_EQ(store->profiles().size(), 2);
    EXPECT_EQ(store->selectedProfileID(), created.id);

    // A sibling without ".git" is passed over; with no folder found the push switch is on all the same.
    fixture.home.makeFolder(QStringLiteral("Dev/Photos/Photos.xcodeproj"));
    fixture.home.makeFolder(QStringLiteral("Dev/photos-website"));
    const ProjectProfile photos = store->importProject(QStringLiteral("Photos"), QStringLiteral("com.me.photos"),
        fixture.home.file(QStringLiteral("Dev/Photos/Photos.xcodeproj")));
    EXPECT_EQ(photos.webDeploy.websiteRepoPath, QString());
    EXPECT_TRUE(photos.webDeploy.gitCommitAndPush);
    // With no website folder there is nowhere to look for a feed, so its path stays empty.
    EXPECT_EQ(photos.sparkle.appcastPath, QString());
}

TEST(ProfileStoreImport, ExistingProfileGetsAFolderBesideItsOutputs)
{
    StoreFixture fixture;
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    profile.outputDirectory = QStringLiteral("~/Out");
    // A path is set, but its folder does not exist, so the import treats it as missing and
    // searches again.
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/Missing");
    fixture.home.makeFolder(QStringLiteral("Out/notes-website/.git"));
    fixture.store({profile});
    auto store = fixture.open();
    // No project path is given, so the profile's output folder is the place that leads to the
    // website. Its "~" is expanded, and the result is an absolute path.
    const ProjectProfile matched = store->importProject(QStringLiteral("notes"), QString());
    EXPECT_EQ(matched.webDeploy.websiteRepoPath, fixture.home.file(QStringLiteral("Out/notes-website")));
    EXPECT_TRUE(matched.webDeploy.gitCommitAndPush);
    // The repository was found but holds no appcast.xml, so no feed path is set.
    EXPECT_EQ(matched.sparkle.appcastPath, QString());
    // The repaired profile must be in the store's list too, not just in the returned copy.
    EXPECT_EQ(store->profiles()[0], matched);
}

// The feed of a found website is looked for in the profile's own downloads folder, where releases write it.
TEST(ProfileStoreImport, AFoundWebsiteGivesTheFeedOfTheProfilesDownloadsFolder)
{
    StoreFixture fixture;
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    profile.outputDirectory = QStringLiteral("~/Out");
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/Missing");
    profile.webDeploy.downloadsRelativePath = QStringLiteral("public/dl");
    fixture.home.makeFolder(QStringLiteral("Out/notes-website/.git"));
    fixture.home.write(QStringLiteral("Out/notes-website/public/dl/appcast.xml"), "<rss/>");
    // A decoy in the folder used for a new profile's feed. It must lose to public/dl, which this
    // profile names as its downloads folder.
    fixture.home.write(QStringLiteral("Out/notes-website/downloads/appcast.xml"), "<rss/>");
    fixture.store({profile});
    auto store = fixture.open();
    const ProjectProfile matched = store->importProject(QStringLiteral("Notes"), QString());
    EXPECT_EQ(
        matched.sparkle.appcastPath, fixture.home.file(QStringLiteral("Out/notes-website/public/dl/appcast.xml")));
}

// The candidates in their order: filled from the last to the first, each new one wins over those after it.
TEST(ProfileStoreImport, WebsiteFolderCandidatesInOrder)
{
    // Highest priority first: the output folder, then the folder that holds the project's folder,
    // then the project's folder itself.
    const char *candidates[] = {"Out/website", "Out/notes-website", "Dev/notes-website", "Dev/vellport-website",
        "Dev/website", "Dev/web", "Dev/Notes/website"};
    // The three forms of project path must lead to the same candidates, so a project or workspace
    // inside Dev/Notes counts like the folder Dev/Notes.
    for (const char *project : {"Dev/Notes/Notes.xcodeproj", "Dev/Notes/Notes.xcworkspace", "Dev/Notes"}) {
        StoreFixture fixture;
        auto store = fixture.open();
        const QString projectPath = fixture.home.file(QString::fromUtf8(project));
        // Nothing exists yet, so a result here would be a path that was not checked against the
        // disk.
        EXPECT_EQ(
            store->discoverWebsiteFolder(QStringLiteral("~/Out"), QStringLiteral("Notes"), projectPath), std::nullopt);
        for (int i = int(std::size(candidates)) - 1; i >= 0; --i) {
            const QString folder = QString::fromUtf8(candidates[i]);
            // Without ".git" a folder is passed over.
            fixture.home.makeFolder(folder);
            // The new folder has no ".git" yet, so the answer must still be the candidate added in
            // the round before. With Dev/web just made, that is Dev/Notes/website.
            const auto before
                = store->discoverWebsiteFolder(QStringLiteral("~/Out"), QStringLiteral("Notes"), projectPath);
            // The loop starts at the last candidate, which has none after it, so nothing is
            // expected in that first round.
            const std::optional<QString> previous = i + 1 < int(std::size(candidates))
                ? std::optional(fixture.home.file(QString::fromUtf8(candidates[i + 1])))
                : std::nullopt;
            EXPECT_EQ(before, previous) << project << " " << candidates[i];
            // With ".git" added the folder becomes valid and must win at once, although the
            // candidates of lower priority are still there.
            fixture.home.makeFolder(folder + QStringLiteral("/.git"));
            EXPECT_EQ(store->discoverWebsiteFolder(QStringLiteral("~/Out"), QStringLiteral("Notes"), projectPath),
                fixture.home.file(folder))
                << project << " " << candidates[i];
        }
    }
}

// A website path whose link leads nowhere is a missing folder: the import looks for one again.
TEST(ProfileStoreImport, WebsiteLinkThatLeadsNowhereIsLookedForAgain)
{
    StoreFixture fixture;
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    profile.outputDirectory = QStringLiteral("~/Out");
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/Site");
    // The target "Gone" is not created, so "~/Site" exists as a link but has no folder behind it.
    QFile::link(fixture.home.file(QStringLiteral("Gone")), fixture.home.file(QStringLiteral("Site")));
    fixture.home.makeFolder(QStringLiteral("Out/website/.git"));
    fixture.store({profile});
    auto store = fixture.open();
    const ProjectProfile matched = store->importProject(QStringLiteral("Notes"), QString());
    EXPECT_EQ(matched.webDeploy.websiteRepoPath, fixture.home.file(QStringLiteral("Out/website")));
}

// With no output folder and no project path there is nowhere to look: neither the file system's root nor the
// working folder is searched.
TEST(ProfileStoreImport, EmptyFoldersGiveNoWebsiteCandidates)
{
    StoreFixture fixture;
    // Bait: real repositories with names the search looks for, placed where a relative path would
    // find them once this home is the working folder.
    for (const char *folder : {"website/.git", "notes-website/.git", "web/.git"})
        fixture.home.makeFolder(QString::fromUtf8(folder));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(fixture.home.path());
    auto store = fixture.open();
    const struct
    {
        const char *output;
        // No project path and an empty one must behave alike, so both are tried.
        std::optional<QString> project;
    } cases[] = {
        {"", std::nullopt},
        {"", QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            store->discoverWebsiteFolder(QString::fromUtf8(c.output), QStringLiteral("Notes"), c.project), std::nullopt)
            << c.project.value_or(QStringLiteral("none")).toStdString();
    }
    // The working folder belongs to the whole process; left unchanged, it would carry over to
    // later tests.
    QDir::setCurrent(previous);
}

TEST(ProfileStoreInMemory, NeverTouchesTheDisk)
{
    StoreFixture fixture;
    const ProjectProfile a = makeProfile(QStringLiteral("A"));
    {
        // The store gets the same home and queue as one that saves, so a stray write would show in
        // either place.
        ProfileStore store({a, makeProfile(QStringLiteral("B"))}, fixture.environment());
        EXPECT_TRUE(store.isInMemory());
        EXPECT_EQ(store.selectedProfileID(), a.id);
        store.addProfile(QStringLiteral("C"), QStringLiteral("C"));
        store.deleteProfile(a.id);
        store.removeAllProfiles();
        // Adding, deleting and removing everything queue a write in a store loaded from disk; here
        // the queue has to stay empty.
        EXPECT_EQ(fixture.queue->queuedCount(), 0u);
    }
    // Checked after the store above is destroyed, so a write made on destruction would show too.
    // The hidden filter matters because ".vellport" starts with a dot.
    EXPECT_TRUE(QDir(fixture.home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Naming the list type picks the constructor that takes profiles, and an empty list leaves
    // nothing selected.
    ProfileStore empty(QList<ProjectProfile> {}, fixture.environment());
    EXPECT_FALSE(empty.selectedProfileID().has_value());
}

TEST(ProfileStoreLifecycle, QueuedSavesAreOnDiskAfterQuitAndBeforeALoad)
{
    TemporaryHome home;
    // No persistence queue is set, unlike in the fixture, so saving runs on whatever the store
    // uses by default and the test can't flush it by hand.
    ProfileStoreEnvironment env;
    env.homeDirectory = home.path();
    AppNotificationCenter notifications;
    env.notifications = &notifications;
    ProfileStore store(nullptr, env);
    store.addProfile(QStringLiteral("Notes"), QStringLiteral("Notes"));
    // Raises the quit signal by name without ending the application. With a direct connection the
    // handlers run before the call returns, so the save has to be on disk by the next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(decodeProfileFile(home.read(QStringLiteral(".vellport/profiles.json"))).size(), 1);

    store.addProfile(QStringLiteral("Photos"), QStringLiteral("Photos"));
    // Loads straight after an add, with no wait between. The queued save has to finish first, or
    // the load would read the file with one profile and lose "Photos".
    store.loadProfiles();
    EXPECT_EQ(store.profiles().size(), 2);
}
