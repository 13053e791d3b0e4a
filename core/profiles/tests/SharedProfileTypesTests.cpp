/*
 * Checks the small value types and rules that surround a project profile: the numbered steps,
 * notification identity and timing, the local-only copy of a profile, text lookup, size wording
 * and the file checks. Where there are many cases they sit in a table or a counting loop, and the
 * failure message names the input that broke. Only the last test builds a folder tree on disk; it
 * gives the inspector a temporary home and awaits one inspection per row.
 */
#include "ProfileTestSupport.h"
#include "profiles/ByteCountText.h"
#include "profiles/ProfileFileInspector.h"
#include "profiles/ReleaseNotificationEvent.h"
#include "profiles/ReleaseNotificationPolicy.h"
#include "profiles/ReleasePublishingPlan.h"
#include "profiles/StudioStep.h"
#include "profiles/VellportLocalization.h"

#include <AwaitTask.h>
#include <gtest/gtest.h>

TEST(StudioStepTable, RawValuesTitlesAndSymbols)
{
    // Valid raw values run from 1 to 8, so both neighbours and a negative number must give no step
    // instead of being clamped to the nearest one.
    EXPECT_EQ(studioStepFromRawValue(0), std::nullopt);
    EXPECT_EQ(studioStepFromRawValue(9), std::nullopt);
    EXPECT_EQ(studioStepFromRawValue(-1), std::nullopt);
    EXPECT_EQ(studioStepFromRawValue(1), StudioStep::xcodeScheme);
    EXPECT_EQ(studioStepFromRawValue(8), StudioStep::fullOverview);
    const QList<StudioStep> steps = allStudioSteps();
    // This has to stop the test on failure, because the loop below indexes the list up to 7 and
    // would read past the end of a shorter one.
    ASSERT_EQ(steps.size(), 8);
    // The three arrays run parallel to the step list, so a new step needs an entry at the same
    // index in each. Index 2, for instance, is raw value 3 with "DMG Installer", "DMG" and
    // "photo.artframe".
    const char *titles[] = {"Scheme & Target", "Signing & Notary", "DMG Installer", "Release & Notes",
        "Sparkle Updates", "Distribution", "Release Complete", "Full Overview"};
    const char *shorts[] = {"Scheme", "Signing", "DMG", "Notes", "Sparkle", "Distribute", "Success", "Overview"};
    const char *symbols[] = {"hammer.fill", "lock.shield.fill", "photo.artframe", "square.and.pencil", "sparkles",
        "globe", "checkmark.seal.fill", "rectangle.split.1x2"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rawValue(steps[i]), i + 1);
        EXPECT_EQ(title(steps[i]), QString::fromUtf8(titles[i]));
        EXPECT_EQ(shortTitle(steps[i]), QString::fromUtf8(shorts[i]));
        EXPECT_EQ(symbolName(steps[i]), QString::fromUtf8(symbols[i]));
    }
}

TEST(ReleaseNotificationEventIdentity, IdentifierJoinsProfileReleaseAndOutcome)
{
    ReleaseNotificationEvent event {QUuid(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")),
        QStringLiteral("1.2.0-45-1700000000.0"), QStringLiteral("Notes"), QStringLiteral("1.2.0"),
        ReleaseNotificationEvent::Outcome::live};
    // The UUID is expected in upper case and without braces. The release part contains hyphens
    // itself, so the identifier cannot be split back into its parts at "-".
    EXPECT_EQ(event.identifier(), QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D-1.2.0-45-1700000000.0-live"));
    // Only the outcome differs between the two events, which shows that it takes part in the
    // identity.
    ReleaseNotificationEvent attention = event;
    attention.outcome = ReleaseNotificationEvent::Outcome::needsAttention;
    EXPECT_NE(attention.identifier(), event.identifier());
    EXPECT_EQ(ReleaseNotificationEvent::notificationName(), QStringLiteral("VellportReleaseNotificationEvent"));
    EXPECT_EQ(
        releaseNotificationOutcomeFromRawValue(QStringLiteral("failed")), ReleaseNotificationEvent::Outcome::failed);
    // The lookup is case-sensitive: a capital letter is enough to make the value unknown.
    EXPECT_EQ(releaseNotificationOutcomeFromRawValue(QStringLiteral("Live")), std::nullopt);
}

TEST(ReleaseNotificationPolicyRule, OnlyEnabledInactiveAndNew)
{
    // The three low bits walk through all eight combinations. Only 1 (enabled, not active, not yet
    // notified) expects true; 3 adds the active bit and expects false.
    for (int bits = 0; bits < 8; ++bits) {
        const bool enabled = bits & 1, active = bits & 2, notified = bits & 4;
        EXPECT_EQ(ReleaseNotificationPolicy::shouldNotify(enabled, active, notified), enabled && !active && !notified)
            << bits;
    }
}

TEST(ReleasePublishingPlanRule, LocalOnlyChangesThreeFields)
{
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    // Fields that must survive are filled in as well, since an empty one would look the same
    // whether it was kept or cleared.
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/Sites/notes");
    profile.webDeploy.gitCommitAndPush = true;
    profile.webDeploy.downloadsRelativePath = QStringLiteral("dl");
    profile.webDeploy.websiteRepoRemoteURL = QStringLiteral("git@github.com:me/notes.git");
    profile.webDeploy.siteURL = QStringLiteral("https://notes.example.com");
    profile.webDeploy.deployHookURL = QStringLiteral("https://hooks.example.com/x");
    profile.sparkle.appcastPath = QStringLiteral("~/Sites/notes/dl/appcast.xml");
    const ProjectProfile local = ReleasePublishingPlan::localOnlyProfile(profile);
    // Comparing against a full copy catches a field changed by mistake as well as one that was
    // left uncleared.
    ProjectProfile expected = profile;
    expected.webDeploy.websiteRepoPath.clear();
    expected.webDeploy.gitCommitAndPush = false;
    expected.sparkle.appcastPath.clear();
    EXPECT_EQ(local, expected);
    // Applying the rule to its own result must change nothing more.
    EXPECT_EQ(ReleasePublishingPlan::localOnlyProfile(local), local);
}

TEST(VellportLocalizationLookup, MissingKeyIsItsOwnText)
{
    EXPECT_EQ(VellportLocalization::string(QStringLiteral("No such key here")), QStringLiteral("No such key here"));
}

// Sizes read as the file manager states them: one formatter serves the run's disk-image step and the summary.
TEST(ByteCountTextFileStyle, UnitsDecimalsAndRounding)
{
    // A row that names no locale is formatted as US English; the German rows override it to check
    // the decimal comma.
    struct Case
    {
        qint64 bytes;
        QString text;
        QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates);
    };
    // Units step by 1000, with no decimals for KB, at most one for MB and two for GB, and trailing
    // zeros dropped. Rounding can carry into the next unit: 999'600 rounds to 1000 KB and so reads
    // "1 MB", while 999'499 stays at "999 KB".
    const QList<Case> sizes {
        {0, QStringLiteral("Zero KB")},
        {1, QStringLiteral("1 byte")},
        {999, QStringLiteral("999 bytes")},
        {1000, QStringLiteral("1 KB")},
        {1500, QStringLiteral("2 KB")},
        {2048, QStringLiteral("2 KB")},
        {12'345, QStringLiteral("12 KB")},
        {999'499, QStringLiteral("999 KB")},
        {999'600, QStringLiteral("1 MB")},
        {1'500'000, QStringLiteral("1.5 MB")},
        {2'000'000, QStringLiteral("2 MB")},
        {48'213'000, QStringLiteral("48.2 MB")},
        {999'960'000, QStringLiteral("1 GB")},
        {1'234'567'890, QStringLiteral("1.23 GB")},
        {1'500'000'000, QStringLiteral("1.5 GB")},
        {5'000'000'000'000, QStringLiteral("5 TB")},
        {1'500'000, QStringLiteral("1,5 MB"), QLocale(QLocale::German, QLocale::Germany)},
        {12'345, QStringLiteral("12 KB"), QLocale(QLocale::German, QLocale::Germany)},
    };
    for (const Case &c : sizes)
        EXPECT_EQ(ByteCountText::file(c.bytes, c.locale), c.text) << c.bytes << " " << c.locale.name().toStdString();
}

TEST(ProfileFileInspection, ProjectWebsiteAndUpdaterFile)
{
    TemporaryHome home;
    home.makeFolder(QStringLiteral("Dev/App/App.xcodeproj"));
    home.write(QStringLiteral("Dev/App/Sources/App/SparkleUpdater.swift"), "// updater");
    home.makeFolder(QStringLiteral("Sites/app"));
    // A plain file at the website path must not count as a website, which has to be a folder.
    home.write(QStringLiteral("Sites/plain-file"), "x");
    home.write(QStringLiteral("Gone/Sources/App/SparkleUpdater.swift"), "// updater");
    home.makeFolder(QStringLiteral("Dangling"));
    // The first argument is the target and the second the link. "Nowhere" is never created, so
    // this link dangles.
    QFile::link(
        home.file(QStringLiteral("Nowhere/App.xcodeproj")), home.file(QStringLiteral("Dangling/App.xcodeproj")));
    // This link lies directly in the home folder with no "Sources" beside it, so the updater file
    // can only be found by following the link to the real project's folder.
    QFile::link(home.file(QStringLiteral("Dev/App/App.xcodeproj")), home.file(QStringLiteral("Linked.xcodeproj")));
    // The inspector gets the temporary home, and the "~" paths in the rows are expected to resolve
    // against it.
    const ProfileFileInspector inspector(home.path());
    const QString updater = home.file(QStringLiteral("Dev/App/Sources/App/SparkleUpdater.swift"));

    const struct
    {
        // No value means no project was set, while an empty string is a set but blank path.
        // Neither may be reported as an existing project.
        std::optional<QString> project;
        QString website;
        ProfileFileStatus expected;
    } cases[] = {
        {std::nullopt, QStringLiteral("~/Sites/app"), {false, true, std::nullopt}},
        {QStringLiteral("~/Dev/App/App.xcodeproj"), QStringLiteral("~/Sites/plain-file"), {true, false, updater}},
        {QStringLiteral("~/Missing/App.xcodeproj"), QString(), {false, false, std::nullopt}},
        {QString(), QString(), {false, false, std::nullopt}},
        // The project file is gone but its folder still holds the updater file.
        {QStringLiteral("~/Gone/App.xcodeproj"), QString(),
            {false, false, home.file(QStringLiteral("Gone/Sources/App/SparkleUpdater.swift"))}},
        // A link that leads nowhere is a project that is gone; one that leads to the project is the project.
        {QStringLiteral("~/Dangling/App.xcodeproj"), QString(), {false, false, std::nullopt}},
        {QStringLiteral("~/Linked.xcodeproj"), QString(), {true, false, updater}},
    };
    for (const auto &c : cases) {
        ProjectProfile profile = makeProfile(QStringLiteral("App"));
        profile.sourceProjectPath = c.project;
        profile.webDeploy.websiteRepoPath = c.website;
        const ProfileFileStatus status = awaitTask(inspector.inspect(profile));
        EXPECT_EQ(status.projectExists, c.expected.projectExists) << c.project.value_or("none").toStdString();
        EXPECT_EQ(status.websiteExists, c.expected.websiteExists) << c.website.toStdString();
        EXPECT_EQ(status.updaterURL, c.expected.updaterURL) << c.project.value_or("none").toStdString();
    }
}
