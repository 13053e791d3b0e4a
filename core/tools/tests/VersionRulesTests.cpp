/*
 * Checks the rules for comparing, raising and validating version numbers and for merging recorded
 * releases, using values held in memory. Each test runs a table of named or self-describing cases
 * through one rule and compares the outcome with a complete expected value. The helpers info and
 * release build the inputs for validation and merging. The validation and merge tables also fix
 * which rule wins when several apply, so a changed order of checks shows up as a failed case.
 */
#include "tools/VersionManager.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(VersionRules, ComparesNumericPieces)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // Pieces compare as numbers, so 1.10 is above 1.9, and missing pieces count as 0. A piece that
    // is not a plain number or does not fit adds nothing: v2.0 ranks below 1.0, and 2.0-beta
    // equals 2. Empty pieces are dropped, which makes ..1..2. equal to 1.2. A sign is accepted, so
    // 1.-1 is below 1, but a space inside a piece is not.
    const Case cases[] = {
        {"1.2", "1.2.0", 0},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"2.0-beta", "2", 0},
        {"1.0", "v2.0", 1},
        {"", "", 0},
        {"", "0.0", 0},
        {"..1..2.", "1.2", 0},
        {"1.-1", "1", -1},
        {"1.+2", "1.2", 0},
        {"1. 2", "1", 0},
        {"1.99999999999999999999", "1", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionManager::compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(VersionRules, BumpsTheThreeLeadingComponents)
{
    struct Case
    {
        const char *version;
        BumpType kind;
        const char *expected;
    };
    const Case cases[] = {
        {"1.2", BumpType::patch, "1.2.1"},
        {"1", BumpType::minor, "1.1.0"},
        {"", BumpType::major, "1.0.0"},
        {"1.2.3.4", BumpType::patch, "1.2.4.4"},
        {"1.2.3.4", BumpType::major, "2.0.0.4"},
        {"1.2.beta", BumpType::patch, "1.2.1"},
        {"1.9.9", BumpType::minor, "1.10.0"},
        {"9223372036854775807.0.0", BumpType::major, "9223372036854775807.0.0"},
    };
    const VersionManager manager;
    for (const Case &c : cases)
        EXPECT_EQ(manager.bumpedVersion(c.version, c.kind), QString::fromLatin1(c.expected)) << c.version;
}

TEST(VersionRules, BumpTypeRawValuesAreExact)
{
    EXPECT_EQ(allBumpTypes(), (QList<BumpType> {BumpType::patch, BumpType::minor, BumpType::major}));
    EXPECT_EQ(rawValue(BumpType::patch), QStringLiteral("Patch (+0.0.1)"));
    EXPECT_EQ(rawValue(BumpType::minor), QStringLiteral("Minor (+0.1.0)"));
    EXPECT_EQ(rawValue(BumpType::major), QStringLiteral("Major (+1.0.0)"));
    // Every text has to lead back to its own type. The lookup takes the full text only, so the
    // bare word fails in either case.
    for (BumpType kind : allBumpTypes())
        EXPECT_EQ(bumpTypeFromRawValue(rawValue(kind)), kind);
    EXPECT_FALSE(bumpTypeFromRawValue(QStringLiteral("patch")));
    EXPECT_FALSE(bumpTypeFromRawValue(QStringLiteral("Patch")));
}

// The build comes before the version here, the reverse of the order in VersionInfo. The next build
// ignores the published one: info(10, 12, ...) holds 11, yet validation has to advise 13, so the
// advice cannot simply come from that field.
VersionInfo info(qint64 current, std::optional<qint64> published, std::optional<QString> publishedVersion)
{
    return {QStringLiteral("1.0.0"), current, publishedVersion, published, current + 1};
}

TEST(VersionRules, ValidatesAgainstPublishedAndProjectBuilds)
{
    using Severity = VersionValidation::Severity;
    struct Case
    {
        const char *name;
        VersionInfo info;
        const char *targetVersion;
        qint64 targetBuild;
        VersionValidation expected;
    };
    // A build at or below the published one blocks, and that outranks a decrease against the
    // project: 13 with 20 published and 14 in the project advises 21. A decrease alone advises the
    // project build, but at least 1. A lower version only warns and suggests a version instead of
    // a build. An empty target version raises no issue. Texts such as 1.%2 must not be treated as
    // placeholders when the message is put together, and the advice after the largest build stays
    // at that build instead of overflowing.
    const Case cases[] = {
        {"published build not exceeded", info(10, 12, QStringLiteral("1.4.0")), "1.5", 12,
            {Severity::blocker, QStringLiteral("Sparkle Update Will Be Ignored"),
                QStringLiteral("Build 12 is \u2264 highest known published build (12 (v1.4.0)). Sparkle clients "
                               "already on build 12 will ignore this release. Set build to at least 13."),
                13, std::nullopt}},
        {"no published version", info(10, 12, std::nullopt), "1.5", 11,
            {Severity::blocker, QStringLiteral("Sparkle Update Will Be Ignored"),
                QStringLiteral("Build 11 is \u2264 highest known published build (12). Sparkle clients already on "
                               "build 12 will ignore this release. Set build to at least 13."),
                13, std::nullopt}},
        {"build decreased", info(14, 12, std::nullopt), "1.5", 13,
            {Severity::warning, QStringLiteral("Build Number Decreased"),
                QStringLiteral("Build 13 is lower than current Xcode project build (14). Recommended build: 14."), 14,
                std::nullopt}},
        {"blocker wins over decrease", info(14, 20, std::nullopt), "1.5", 13,
            {Severity::blocker, QStringLiteral("Sparkle Update Will Be Ignored"),
                QStringLiteral("Build 13 is \u2264 highest known published build (20). Sparkle clients already on "
                               "build 20 will ignore this release. Set build to at least 21."),
                21, std::nullopt}},
        {"version regression", info(13, 12, QStringLiteral("1.4.0")), "1.3.9", 13,
            {Severity::warning, QStringLiteral("Marketing Version Regression"),
                QStringLiteral("Target version v1.3.9 is lower than published v1.4.0. Sparkle will deliver it via "
                               "Build 13, but users will see an older version string."),
                std::nullopt, QStringLiteral("1.4.0")}},
        {"equal version 1.4", info(13, 12, QStringLiteral("1.4.0")), "1.4", 13, {}},
        {"equal version 1.4.0", info(13, 12, QStringLiteral("1.4.0")), "1.4.0", 13, {}},
        {"empty target version", info(13, 12, QStringLiteral("1.4.0")), "", 13, {}},
        {"nothing published, decrease", info(5, std::nullopt, std::nullopt), "1.0", 3,
            {Severity::warning, QStringLiteral("Build Number Decreased"),
                QStringLiteral("Build 3 is lower than current Xcode project build (5). Recommended build: 5."), 5,
                std::nullopt}},
        {"nothing published, project build 0", info(0, std::nullopt, std::nullopt), "1.0", -1,
            {Severity::warning, QStringLiteral("Build Number Decreased"),
                QStringLiteral("Build -1 is lower than current Xcode project build (0). Recommended build: 1."), 1,
                std::nullopt}},
        {"percent signs stay literal", info(13, 12, QStringLiteral("9.%3")), "1.%2", 13,
            {Severity::warning, QStringLiteral("Marketing Version Regression"),
                QStringLiteral("Target version v1.%2 is lower than published v9.%3. Sparkle will deliver it via "
                               "Build 13, but users will see an older version string."),
                std::nullopt, QStringLiteral("9.%3")}},
        {"largest published build", info(1, std::numeric_limits<qint64>::max(), std::nullopt), "1", 5,
            {Severity::blocker, QStringLiteral("Sparkle Update Will Be Ignored"),
                QStringLiteral("Build 5 is \u2264 highest known published build (9223372036854775807). Sparkle "
                               "clients already on build 9223372036854775807 will ignore this release. Set build to "
                               "at least 9223372036854775807."),
                std::numeric_limits<qint64>::max(), std::nullopt}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VersionValidation result = VersionManager::validate(c.info, QString::fromLatin1(c.targetVersion), c.targetBuild);
        // The separate checks show which field differs. The message check treats a missing message
        // like an empty one; the full comparison below tells them apart and covers the suggested
        // build and version.
        EXPECT_EQ(result.severity, c.expected.severity);
        EXPECT_EQ(result.title, c.expected.title);
        EXPECT_EQ(result.message.value_or(QString()).toStdString(), c.expected.message.value_or(QString()).toStdString());
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(result.hasIssue(), c.expected.severity != Severity::none);
        EXPECT_EQ(result.isBlocking(), c.expected.severity == Severity::blocker);
    }
}

// Without a website state the manifest has no website publication at all, which differs from a
// pending one. The GitHub result likewise has three states: succeeded, failed and unknown.
ReleaseManifest release(const QString &appName, const QString &version, const QString &build,
    std::optional<WebsitePublicationState> website, std::optional<bool> github)
{
    ReleaseManifest manifest;
    manifest.appName = appName;
    manifest.version = version;
    manifest.buildNumber = build;
    if (website) {
        WebsitePublication publication;
        publication.state = *website;
        manifest.websitePublication = publication;
    }
    manifest.githubPublicationSucceeded = github;
    return manifest;
}

TEST(VersionRules, MergesPublishedRecordedReleases)
{
    const auto live = WebsitePublicationState::live;
    const auto pending = WebsitePublicationState::pending;
    const VersionInfo fromFeed {QStringLiteral("1.3"), 12, QStringLiteral("1.2"), 12, 13};
    const VersionInfo noFeed {QStringLiteral("1.3"), 4, std::nullopt, std::nullopt, 5};
    struct Case
    {
        const char *name;
        VersionInfo info;
        QList<ReleaseManifest> releases;
        VersionInfo expected;
    };
    // A release counts if its website is live or its GitHub publication succeeded, and if its app
    // name matches regardless of case or is empty. It has to exceed the feed's build: 15 replaces
    // 12, but an equal 12 keeps the feed's version 1.2. Among equal builds the first in the list
    // stays. Builds such as abc, -2 and 0 are not taken. The next build follows the larger of
    // project and published build, so 40 in the project gives 41 even with 15 published.
    const Case cases[] = {
        {"live release above the feed", fromFeed, {release("App", "1.5", "15", live, std::nullopt)},
            {QStringLiteral("1.3"), 12, QStringLiteral("1.5"), 15, 16}},
        {"equal build keeps the feed's version", fromFeed, {release("App", "1.2.0", "12", live, std::nullopt)},
            fromFeed},
        {"pending website, failed GitHub", fromFeed, {release("App", "1.5", "15", pending, false)}, fromFeed},
        {"pending website, unknown GitHub", fromFeed, {release("App", "1.5", "15", pending, std::nullopt)},
            fromFeed},
        {"GitHub publication counts", fromFeed, {release("App", "1.6", "16", std::nullopt, true)},
            {QStringLiteral("1.3"), 12, QStringLiteral("1.6"), 16, 17}},
        {"another app", fromFeed, {release("Other", "1.5", "15", live, std::nullopt)}, fromFeed},
        {"name ignoring case", fromFeed, {release("aPP", "1.5", "15", live, std::nullopt)},
            {QStringLiteral("1.3"), 12, QStringLiteral("1.5"), 15, 16}},
        {"empty app name", fromFeed, {release("", "1.5", "15", live, std::nullopt)},
            {QStringLiteral("1.3"), 12, QStringLiteral("1.5"), 15, 16}},
        {"equal builds keep the newer", noFeed,
            {release("App", "2.0-new", "9", live, std::nullopt), release("App", "2.0-old", "9", live, std::nullopt),
                release("App", "1.0", "3", live, std::nullopt)},
            {QStringLiteral("1.3"), 4, QStringLiteral("2.0-new"), 9, 10}},
        {"unparsable build picked is never taken", noFeed,
            {release("App", "x", "abc", live, std::nullopt), release("App", "y", "-2", live, std::nullopt)}, noFeed},
        {"build 0 without a feed", noFeed, {release("App", "0.1", "0", live, std::nullopt)}, noFeed},
        {"project build above everything", {QStringLiteral("1.3"), 40, std::nullopt, std::nullopt, 41},
            {release("App", "1.5", "15", live, std::nullopt)},
            {QStringLiteral("1.3"), 40, QStringLiteral("1.5"), 15, 41}},
        {"nothing recorded", noFeed, {}, noFeed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VersionInfo merged = VersionManager::mergeReleaseHistory(c.info, c.releases, QStringLiteral("App"));
        EXPECT_EQ(merged.lastPublishedVersion, c.expected.lastPublishedVersion);
        EXPECT_EQ(merged.lastPublishedBuild, c.expected.lastPublishedBuild);
        EXPECT_EQ(merged, c.expected);
    }
}

} // namespace
