/*
 * Builds small update feeds as strings and checks how ReleaseFeedValidator reads them: which build
 * texts count as numbers, when a release matches its feed item, and how the committed and live
 * feeds together decide the lowest build still allowed. The item helper makes one entry and
 * feedWithItems wraps a list of them, so a test states just the fields it varies. Refusals arrive
 * as thrown errors, which failureOf turns into their message, while a call that succeeds gives an
 * empty string. The tests share no state, and the feeds returned by combining go straight into the
 * rule for unpublished builds, as the last test does.
 */
#include "updates/ReleaseFeedValidator.h"

#include <gtest/gtest.h>

namespace {

// An empty list still gives a complete document, which counts as a valid feed without releases,
// unlike the unclosed "<rss>" that stands for a broken one. The sparkle prefix is never declared,
// so the reader has to accept it as it is.
QString feedWithItems(const QStringList &items)
{
    return QStringLiteral("<rss><channel>") + items.join(QString()) + QStringLiteral("</channel></rss>");
}

// The build comes first because it is the field most tests vary. The other defaults are the very
// values the matching test asks for, so a default item differs from that release in its build at
// most. Values go in unescaped: a quote or an ampersand would break the markup.
QString item(const QString &build, const QString &version = QStringLiteral("1.0"),
    const QString &url = QStringLiteral("https://example.com/d/App.dmg"),
    const QString &signature = QStringLiteral("sig"), const QString &length = QStringLiteral("10"))
{
    // The five values are filled in by a single arg call, which replaces all the markers in one
    // pass. Chained calls would search the inserted text again, and a percent sign with a digit in
    // an address could then be taken for a marker.
    return QStringLiteral("<item><sparkle:shortVersionString>%1</sparkle:shortVersionString>"
                          "<sparkle:version>%2</sparkle:version>"
                          "<enclosure url=\"%3\" length=\"%4\" sparkle:edSignature=\"%5\"/></item>")
        .arg(version, build, url, length, signature);
}

// Runs the operation and hands back the message of the error it threw, or a null string when it
// threw none, so a success is written as a comparison with QString(). An exception of another type
// isn't caught here and fails the test by itself.
QString failureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const VellportError &error) {
        // Checked for each caught error, so a test that compares just the message also pins the
        // domain and the code. EXPECT is needed because the ASSERT forms can't be used in a
        // function that returns a value.
        EXPECT_EQ(error.domain(), QStringLiteral("Vellport.ReleaseFeed"));
        EXPECT_EQ(error.code(), 400);
        return error.message();
    }
    return {};
}

} // namespace

// A build is an optional plus sign and ASCII digits whose value lies from 1 to the largest signed
// 64-bit number. "007" is read as 7, while zero, a minus sign, a leading space, trailing letters
// and one past the maximum give no value. The digit from another script is a digit to Unicode but
// not to this rule.
TEST(ReleaseFeedValidator, BuildNumbers)
{
    const struct
    {
        const char *text;
        std::optional<qint64> value;
    } cases[] = {
        {"7", 7},
        {"+7", 7},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"0", {}},
        {"-3", {}},
        {" 7", {}},
        {"7a", {}},
        {"", {}},
        {"+", {}},
        {"9223372036854775808", {}},
        {"٣", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReleaseFeedValidator::buildValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(ReleaseFeedValidator, ValidatedItemsRejectInvalidFeedsAndBuilds)
{
    EXPECT_EQ(ReleaseFeedValidator::validatedFeedItems(feedWithItems({})).size(), 0);
    // A build written with a plus sign is as good as a plain one, so both items are counted.
    EXPECT_EQ(ReleaseFeedValidator::validatedFeedItems(feedWithItems({item("+7"), item("41")})).size(), 2);
    EXPECT_EQ(failureOf([] { ReleaseFeedValidator::validatedFeedItems(QStringLiteral("<rss>")); }),
        QStringLiteral("The update feed is invalid. Repair it before releasing."));
    // One bad build refuses the whole feed, even though the item before it is valid; no shortened
    // list is returned.
    EXPECT_EQ(failureOf([] {
        ReleaseFeedValidator::validatedFeedItems(feedWithItems({item("41"), item("7a")}));
    }),
        QStringLiteral("The update feed contains an invalid build number."));
}

TEST(ReleaseFeedValidator, MatchingItemNeedsExactlyOneIdenticalItem)
{
    const QString mismatch = QStringLiteral("The update feed does not match the release version, build, download URL, "
                                            "signature, and size. Upload stopped.");
    const QString url = QStringLiteral("https://example.com/d/App.dmg");
    // The release asked for stays fixed at version 1.0 and build 5, and the feed alone changes. In
    // the last four checks the build fits and exactly one other field differs, so each shows that
    // its field is really compared.
    auto check = [&](const QString &feed) {
        return failureOf([&] {
            ReleaseFeedValidator::requireMatchingItem(
                feed, QStringLiteral("1.0"), QStringLiteral("5"), url, QStringLiteral("sig"), QStringLiteral("10"));
        });
    };
    // Items of other builds beside the matching one don't disturb the match.
    EXPECT_EQ(check(feedWithItems({item("4"), item("5")})), QString());
    // Two identical items are refused like none at all: the rule is exactly one match, not at
    // least one.
    EXPECT_EQ(check(feedWithItems({item("5"), item("5")})), mismatch);
    EXPECT_EQ(check(feedWithItems({item("4")})), mismatch);
    EXPECT_EQ(check(feedWithItems({item("5", "1.1")})), mismatch);
    // Addresses are compared as text, so one added slash at the end is already a mismatch.
    EXPECT_EQ(check(feedWithItems({item("5", "1.0", url + "/")})), mismatch);
    EXPECT_EQ(check(feedWithItems({item("5", "1.0", url, "other")})), mismatch);
    EXPECT_EQ(check(feedWithItems({item("5", "1.0", url, "sig", "11")})), mismatch);
}

TEST(ReleaseFeedValidator, NextAllowedBuildAndTheUnpublishedRule)
{
    EXPECT_EQ(ReleaseFeedValidator::nextAllowedBuild({}), 1);
    EXPECT_EQ(ReleaseFeedValidator::nextAllowedBuild({feedWithItems({})}), 1);
    // The highest build over all feeds counts, whatever its position: of 7, 41 and 12 it is 41, so
    // 42 is next.
    EXPECT_EQ(
        ReleaseFeedValidator::nextAllowedBuild({feedWithItems({item("7"), item("41")}), feedWithItems({item("+12")})}),
        42);
    // The highest build plus one would not fit into 64 bits, so the feed is refused rather than
    // the number wrapping round.
    EXPECT_EQ(failureOf([] { ReleaseFeedValidator::nextAllowedBuild({feedWithItems({item("9223372036854775807")})}); }),
        QStringLiteral("The feed build number is too large."));
    EXPECT_EQ(failureOf([] { ReleaseFeedValidator::requireUnpublishedBuild(41, {feedWithItems({item("41")})}); }),
        QStringLiteral("Build 41 has already been published or is too low. Use build 42 or higher."));
    EXPECT_EQ(
        failureOf([] { ReleaseFeedValidator::requireUnpublishedBuild(42, {feedWithItems({item("41")})}); }), QString());
    // The feed is validated before the numbers are compared: 5 is above 0, yet 0 is no valid build
    // and the feed is refused.
    EXPECT_EQ(failureOf([] { ReleaseFeedValidator::requireUnpublishedBuild(5, {feedWithItems({item("0")})}); }),
        QStringLiteral("The update feed contains an invalid build number."));
}

// The committed feed is the first argument and the live one the second. A feed missing on one side
// is harmless while the other holds no items; once the other side holds a release, the absence
// means a loss and the sentence names the side to restore.
TEST(ReleaseFeedValidator, CombiningTheCommittedAndTheLiveFeed)
{
    const QString empty = feedWithItems({});
    const QString published = feedWithItems({item("41")});
    EXPECT_EQ(ReleaseFeedValidator::combinePublishedFeeds(std::nullopt, std::nullopt), QStringList());
    EXPECT_EQ(ReleaseFeedValidator::combinePublishedFeeds(empty, std::nullopt), QStringList {empty});
    EXPECT_EQ(ReleaseFeedValidator::combinePublishedFeeds(std::nullopt, empty), QStringList {empty});
    // Both feeds are kept, the committed one first, even when one has no items; the caller gets
    // them as they were passed.
    EXPECT_EQ(ReleaseFeedValidator::combinePublishedFeeds(published, empty), QStringList({published, empty}));
    EXPECT_EQ(failureOf([&] { ReleaseFeedValidator::combinePublishedFeeds(std::nullopt, published); }),
        QStringLiteral("The publishing branch is missing the existing live update feed. Restore it before releasing."));
    EXPECT_EQ(failureOf([&] { ReleaseFeedValidator::combinePublishedFeeds(published, std::nullopt); }),
        QStringLiteral("The published update feed is unavailable (404). Restore it before releasing."));
    // Combining also checks that a next build exists above the feeds, so the largest possible
    // number is refused here and not just when a build is chosen.
    EXPECT_EQ(failureOf([&] {
        ReleaseFeedValidator::combinePublishedFeeds(empty, feedWithItems({item("9223372036854775807")}));
    }),
        QStringLiteral("The feed build number is too large."));
    EXPECT_EQ(failureOf([&] { ReleaseFeedValidator::combinePublishedFeeds(QStringLiteral("<rss>"), empty); }),
        QStringLiteral("The update feed is invalid. Repair it before releasing."));
}

// The site serves no feed (404) while the publishing branch holds one: the feed went missing, unless every item the
// branch holds is a release the app's history keeps as not at every push address (the first releases only a mirror
// took, say, while the site is served from the origin that refused them). Then the branch's feed still counts, so the
// next build stays above it; a feed that also holds a release every address took, or an item the history knows by
// another signature, went missing from the site.
TEST(ReleaseFeedValidator, ALiveFeedMissingBesideReleasesOnlySomeAddressesTookIsNoLoss)
{
    // Makes one history record for a build of version 1.0, the version the item helper uses by
    // default. The signature goes into the publication, where it is compared with the signature in
    // the feed.
    const auto record = [](const QString &build, const QString &signature, const QStringList &notReached,
                            const QStringList &notConfirmed, bool recordedBeforePush) {
        ReleaseManifest release;
        release.appName = QStringLiteral("Orbit");
        release.version = QStringLiteral("1.0");
        release.buildNumber = build;
        WebsitePublication publication;
        publication.expectedSignature = signature;
        // An empty argument leaves the field unset instead of storing an empty list, so a record
        // made with two empty lists and no flag is one that every address took.
        if (!notReached.isEmpty())
            publication.pushAddressesNotReached = notReached;
        if (!notConfirmed.isEmpty())
            publication.pushAddressesNotConfirmed = notConfirmed;
        release.websitePublication = publication;
        if (recordedBeforePush)
            release.recordedBeforePush = true;
        return release;
    };
    const QStringList origin {QStringLiteral("/srv/origin.git")};
    const QString refused
        = QStringLiteral("The published update feed is unavailable (404). Restore it before releasing.");
    const struct
    {
        const char *name;
        QStringList items;
        QList<ReleaseManifest> records;
        QString failure;
    } cases[] = {
        {"a release the origin did not take", {item("4")}, {record("4", "sig", origin, {}, false)}, {}},
        {"a release whether the origin took is not confirmed", {item("4")}, {record("4", "sig", {}, origin, false)},
            {}},
        {"a release whose push is not confirmed anywhere", {item("4")}, {record("4", "sig", {}, {}, true)}, {}},
        {"two releases only the mirror took", {item("4"), item("5")},
            {record("5", "sig", origin, {}, false), record("4", "sig", origin, {}, false)}, {}},
        {"a release every address took", {item("4")}, {record("4", "sig", {}, {}, false)}, refused},
        {"no record of it", {item("4")}, {}, refused},
        {"a record of the build with another signature", {item("4")}, {record("4", "other", origin, {}, false)},
            refused},
        {"an earlier release every address took beside one the origin lacks", {item("3"), item("4")},
            {record("4", "sig", origin, {}, false), record("3", "sig", {}, {}, false)}, refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString committed = feedWithItems(c.items);
        // Declared outside the lambda because failureOf returns the message alone; the combined
        // feeds would otherwise be lost. A refusal leaves the list empty.
        QStringList feeds;
        EXPECT_EQ(
            failureOf([&] { feeds = ReleaseFeedValidator::combinePublishedFeeds(committed, std::nullopt, c.records); }),
            c.failure);
        // A refused row has no feeds to go on with, and the build checks below would then measure
        // against nothing.
        if (!c.failure.isEmpty())
            continue;
        EXPECT_EQ(feeds, QStringList {committed});
        // Shipping the same build again is refused as published; the next one is taken.
        const qint64 highest = c.items.size() == 2 ? 5 : 4;
        EXPECT_EQ(failureOf([&] { ReleaseFeedValidator::requireUnpublishedBuild(highest, feeds); }),
            QStringLiteral("Build %1 has already been published or is too low. Use build %2 or higher.")
                .arg(highest)
                .arg(highest + 1));
        EXPECT_EQ(failureOf([&] { ReleaseFeedValidator::requireUnpublishedBuild(highest + 1, feeds); }), QString());
    }
}
