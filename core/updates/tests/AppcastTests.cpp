/*
 * Checks how the engine creates an appcast, inserts releases into it, refuses bad ones and reads
 * items back, along with version comparison and the text templates. The fixture fixes the clock
 * and the time zone, so whole feeds can be compared as exact text, dates included. Each test works
 * on a feed in its own temporary folder. The last test runs the engine against a slower reference
 * insertion written here, over many odd feeds, and requires the same text or the same error
 * message from both.
 */
#include "QtPrinters.h"
#include "TestFiles.h"
#include "foundation/ManualClock.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/SparkleEngine.h"
#include "updates/UpdateTemplates.h"

#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// The whole text of a new feed, compared character by character, so indentation and the absent
// final line break matter.
const QString kNewFeed
    = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\" "
                     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                     "    <channel>\n"
                     "        <title>Notes</title>\n"
                     "        <link>https://notes.example.org</link>\n"
                     "        <description>Updates feed for Notes</description>\n"
                     "        <language>en</language>\n"
                     "    </channel>\n"
                     "</rss>");

// 2026-12-12 17:55:14 UTC.
constexpr double kReleaseInstant = 1797098114.0 - kSecondsFrom1970To2001;

// Sets the machine's time zone for one test.
class TimeZoneScope
{
public:
    // The old value is saved before it is overwritten. tzset() makes the C library read the
    // variable again. In this notation the sign is reversed: "<+0100>-1" is a zone called "+0100"
    // that is one hour ahead of UTC.
    explicit TimeZoneScope(const char *zone)
        : m_saved(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        // An unset variable and an empty one both read back as empty, yet they mean different
        // zones, so the flag decides between restoring and unsetting. Scopes can be nested, as the
        // inner one is destroyed first and brings back the outer zone.
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_saved;
    bool m_had;
};

// A release that a fresh feed accepts. Tests change single fields, so a refusal can be traced to
// the field changed.
struct Release
{
    QString shortVersion = QStringLiteral("1.4.2");
    QString build = QStringLiteral("57");
    QString download = QStringLiteral("https://notes.example.org/downloads/Notes-1.4.2.dmg");
    QString notes = QStringLiteral("https://notes.example.org/downloads/Notes.md");
    QString signature = QStringLiteral("c2lnbmF0dXJl");
    QString length = QStringLiteral("123456");
    QString minimumSystem = QStringLiteral("14.0");
};

// Members are built in the order declared: the temporary folder must come first, because the feed
// path and the engine take their paths from it. The feed's own folder does not exist until a test
// creates the feed or writes one.
class Appcast : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    QString feed = temp.filePath(QStringLiteral("site/downloads/appcast.xml"));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kReleaseInstant);
    SparkleEngine engine {ProcessRunner(), temp.path(), clock};
    // One hour ahead of UTC, so the release instant 17:55:14 UTC appears in the items as 18:55:14
    // +0100.
    TimeZoneScope zone {"<+0100>-1"};

    void insert(const Release &release, const QString &appName = QStringLiteral("Notes"), const UpdateLog &log = {})
    {
        engine.insertAppcastItem(feed, appName, release.shortVersion, release.build, release.download, release.notes,
            release.signature, release.length, release.minimumSystem, log);
    }
    QString feedText() const { return QString::fromUtf8(readFile(feed)); }
    // Inserting must fail with `message`, leaving the feed as it was.
    void expectRefused(const Release &release, const QString &message, int code = 400,
        const QString &appName = QStringLiteral("Notes"))
    {
        // The bytes are compared before and after, so even a rewrite that only changed line breaks
        // or encoding would be noticed.
        const QByteArray before = readFile(feed);
        try {
            insert(release, appName);
            ADD_FAILURE() << "inserted " << release.build.toStdString();
        } catch (const VellportError &error) {
            EXPECT_EQ(error.message(), message);
            EXPECT_EQ(error.code(), code);
        }
        EXPECT_EQ(readFile(feed), before);
    }
};

// The item for the default release at the fixed instant. It starts with its indentation and has no
// line break at either end; the insertion puts one in front.
const QString kItem = QStringLiteral(
    "        <item>\n"
    "            <title>1.4.2</title>\n"
    "            <pubDate>Sat, 12 Dec 2026 18:55:14 +0100</pubDate>\n"
    "            <sparkle:version>57</sparkle:version>\n"
    "            <sparkle:shortVersionString>1.4.2</sparkle:shortVersionString>\n"
    "            <sparkle:minimumSystemVersion>14.0</sparkle:minimumSystemVersion>\n"
    "            <sparkle:releaseNotesLink>https://notes.example.org/downloads/Notes.md</sparkle:releaseNotesLink>\n"
    "            <enclosure url=\"https://notes.example.org/downloads/Notes-1.4.2.dmg\" length=\"123456\" "
    "type=\"application/octet-stream\" sparkle:edSignature=\"c2lnbmF0dXJl\"/>\n"
    "        </item>");

// The second creation shows that an existing feed is replaced whole and not appended to.
TEST_F(Appcast, ANewFeedIsTheNineLinesWithoutAFinalLineBreakInAFolderChainMadeForIt)
{
    SparkleEngine::createAppcast(feed, QStringLiteral("Notes"), QStringLiteral("https://notes.example.org"));
    EXPECT_EQ(feedText(), kNewFeed);
    // Replacing an existing feed.
    SparkleEngine::createAppcast(feed, QStringLiteral("Notes"), QStringLiteral("https://notes.example.org"));
    EXPECT_EQ(feedText(), kNewFeed);
    EXPECT_EQ(SparkleEngine::loadFeedItems(feed).size(), 0);
}

TEST_F(Appcast, ValuesWithXmlCharactersAreEscapedAndReadBackAsGiven)
{
    SparkleEngine::createAppcast(feed, QStringLiteral("R&D <\"Notes\">"), QStringLiteral("https://x.org/?a=1&b=2"));
    EXPECT_TRUE(feedText().contains(QStringLiteral("<title>R&amp;D &lt;&quot;Notes&quot;&gt;</title>")));
    EXPECT_TRUE(feedText().contains(QStringLiteral("<link>https://x.org/?a=1&amp;b=2</link>")));

    Release release;
    release.download = QStringLiteral("https://x.org/get?file=Notes.dmg&v=1");
    // The app name is passed unescaped although the feed holds it escaped, so the search for the
    // title has to escape it first. The download address has an ampersand too and must read back
    // exactly as given.
    insert(release, QStringLiteral("R&D <\"Notes\">"));
    const QList<SparkleFeedItem> items = SparkleEngine::loadFeedItems(feed);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].enclosureURL, release.download);
    // Still right after the escaped channel title.
    EXPECT_TRUE(feedText().contains(QStringLiteral("&gt;</title>\n        <item>")));
}

TEST_F(Appcast, AnItemGoesRightAfterTheTitleNamingTheAppNewestFirst)
{
    SparkleEngine::createAppcast(feed, QStringLiteral("Notes"), QStringLiteral("https://notes.example.org"));
    QStringList lines;
    insert(Release(), QStringLiteral("Notes"), [&](const QString &line) { lines.append(line); });
    QString expected = kNewFeed;
    // 8 is the length of "</title>", so the expected item starts directly after the channel's
    // title, the first one in the feed.
    expected.insert(expected.indexOf(QStringLiteral("</title>")) + 8, QLatin1Char('\n') + kItem);
    EXPECT_EQ(feedText(), expected);
    EXPECT_EQ(lines, QStringList {QStringLiteral("Success: Successfully updated appcast.xml with v1.4.2 (build 57)")});

    Release newer;
    newer.shortVersion = QStringLiteral("1.5.0");
    newer.build = QStringLiteral("60");
    // Build 60 goes to the same spot after the title, which pushes build 57 down; the order comes
    // from the place of insertion, not from sorting.
    insert(newer);
    const QList<SparkleFeedItem> items = SparkleEngine::loadFeedItems(feed);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].version, QStringLiteral("60"));
    EXPECT_EQ(items[1].version, QStringLiteral("57"));
}

// "Notes Changelog" is not exactly the app's name, so the title doesn't serve as the place to
// insert. The item then lands before the title, directly after the channel tag.
TEST_F(Appcast, AFeedTitledOtherwiseGetsTheItemRightAfterTheChannelTag)
{
    writeFile(feed,
        "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:sparkle=\"s\">\n    <channel>\n"
        "        <title>Notes Changelog</title>\n    </channel>\n</rss>");
    insert(Release());
    EXPECT_TRUE(feedText().startsWith(QStringLiteral("<?xml version=\"1.0\"?>\n<rss version=\"2.0\" "
                                                     "xmlns:sparkle=\"s\">\n    <channel>\n        <item>\n")));
    EXPECT_TRUE(feedText().contains(QStringLiteral("</item>\n        <title>Notes Changelog</title>")));
}

TEST_F(Appcast, RefusalsLeaveTheFeedUntouched)
{
    const QString mismatch = QStringLiteral("The update feed does not match the release version, build, download URL, "
                                            "signature, and size. Upload stopped.");
    // No feed has been created yet, so this is the one refusal here with code 404; the others use
    // the helper's default of 400.
    try {
        insert(Release());
        ADD_FAILURE() << "inserted into a missing feed";
    } catch (const VellportError &error) {
        EXPECT_EQ(error.code(), 404);
        EXPECT_EQ(error.message(), QStringLiteral("appcast.xml not found at ") + feed);
    }

    SparkleEngine::createAppcast(feed, QStringLiteral("Notes"), QStringLiteral("https://notes.example.org"));
    insert(Release());
    // Each fails as a number: empty, a letter, a space inside, a space in front, and
    // 9223372036854775808, which is one more than a signed 64-bit integer holds.
    for (const char *build : {"", "57a", "5 7", " 57", "9223372036854775808"}) {
        Release bad;
        bad.build = QString::fromLatin1(build);
        expectRefused(bad, QStringLiteral("Invalid release build number."));
    }
    // The feed's highest build is 57, so the same build is refused and 58 is the lowest the
    // message offers.
    Release same;
    expectRefused(same, QStringLiteral("Build 57 has already been published or is too low. Use build 58 or higher."));
    Release lower;
    // "0057" is a valid number equal to 57, so it is refused as already published and not as
    // invalid; the message shows it without the zeros.
    lower.build = QStringLiteral("0057");
    expectRefused(lower, QStringLiteral("Build 57 has already been published or is too low. Use build 58 or higher."));
    Release zero;
    // A negative number parses, so it is refused as too low and not as invalid. The higher short
    // version 2.0 makes no difference, as only builds are compared.
    zero.build = QStringLiteral("-3");
    zero.shortVersion = QStringLiteral("2.0");
    expectRefused(zero, QStringLiteral("Build -3 has already been published or is too low. Use build 58 or higher."));

    // Trimmed when read back, so the item no longer matches the release.
    Release spaced;
    spaced.build = QStringLiteral("58");
    spaced.shortVersion = QStringLiteral("1.5 ");
    expectRefused(spaced, mismatch);

    // A channel tag with attributes and a title other than the app's: no anchor.
    writeFile(feed, "<rss><channel id=\"c\"><title>Other</title></channel></rss>");
    Release next;
    // Build 58 passes the build check, since this feed has no items, and so the refusal comes from
    // the missing anchor.
    next.build = QStringLiteral("58");
    expectRefused(next, QStringLiteral("Could not find insertion anchor in appcast.xml"));

    // A feed that is already invalid.
    writeFile(
        feed, "<rss><channel><title>Notes</title><item><sparkle:version>x</sparkle:version></item></channel></rss>");
    // The title would serve as an anchor here, but the unreadable build already in the feed is
    // what gets reported.
    expectRefused(next, QStringLiteral("The update feed contains an invalid build number."));
}

TEST_F(Appcast, ABuildWithLeadingZerosIsComparedAsANumberAndWrittenAsGiven)
{
    SparkleEngine::createAppcast(feed, QStringLiteral("Notes"), QStringLiteral("https://notes.example.org"));
    Release padded;
    padded.build = QStringLiteral("0057");
    insert(padded);
    EXPECT_TRUE(feedText().contains(QStringLiteral("<sparkle:version>0057</sparkle:version>")));
    // An older item of the same version with a lower build stays.
    Release rebuilt;
    // 58 is compared with 57, the value of "0057". Both items share the short version 1.4.2 and
    // both are kept.
    rebuilt.build = QStringLiteral("58");
    insert(rebuilt);
    EXPECT_EQ(SparkleEngine::loadFeedItems(feed).size(), 2);
}

TEST_F(Appcast, ThePublicationDateIsInTheMachinesTimeZone)
{
    EXPECT_EQ(
        SparkleEngine::publicationDate(QDateTime(QDate(2026, 12, 12), QTime(17, 55, 14), Qt::OffsetFromUTC, 3600)),
        QStringLiteral("Sat, 12 Dec 2026 17:55:14 +0100"));
    // -16200 seconds are four and a half hours behind UTC, written "-0430". Day, hour, minute and
    // second are padded to two digits.
    EXPECT_EQ(SparkleEngine::publicationDate(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -16200)),
        QStringLiteral("Fri, 02 Jan 2026 03:04:05 -0430"));

    // Lies over the fixture's zone until the test ends. 17:55:14 UTC plus five and a half hours is
    // 23:25:14, still on the same day.
    TimeZoneScope india("<+0530>-5:30");
    SparkleEngine::createAppcast(feed, QStringLiteral("Notes"), QStringLiteral("https://notes.example.org"));
    insert(Release());
    EXPECT_TRUE(feedText().contains(QStringLiteral("<pubDate>Sat, 12 Dec 2026 23:25:14 +0530</pubDate>")));
}

TEST(SparkleEngine, MaxVersionComparesDigitRunsAsNumbersAndTrimsOnlyTheFirst)
{
    // In "14.10" against "14.9" the runs 10 and 9 compare as numbers, so 14.10 wins, where plain
    // text order would choose 14.9. "14.02" and "14.2" have equal runs, and the second is
    // returned. A longer version beats its own beginning, as "14.0.1" does "14.0". Line breaks
    // vanish from the first argument but stay on the second.
    const struct
    {
        const char *first;
        const char *second;
        const char *expected;
    } cases[] = {
        {"14.10", "14.9", "14.10"},
        {"14.9", "14.10", "14.10"},
        {" 15.0\n", "14.0", "15.0"},
        {"14.0", "14.0\n", "14.0\n"},
        {"14.0", "14.0", "14.0"},
        {"13.0", "14.0", "14.0"},
        {"14.02", "14.2", "14.2"},
        {"14.0.1", "14.0", "14.0.1"},
        {"", "14.0", "14.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SparkleEngine::maxVersion(QString::fromUtf8(c.first), QString::fromUtf8(c.second)),
            QString::fromUtf8(c.expected))
            << c.first << " / " << c.second;
}

// A missing file, bytes that are not UTF-8 and unclosed markup each give an empty list instead of
// an exception. An item with nothing but a title still counts as an item.
TEST(SparkleEngine, FeedReadingNeverFails)
{
    QTemporaryDir temp;
    EXPECT_TRUE(SparkleEngine::loadFeedItems(temp.filePath(QStringLiteral("missing.xml"))).isEmpty());
    writeFile(temp.filePath(QStringLiteral("bad.xml")), "\xff\xfe<rss>");
    EXPECT_TRUE(SparkleEngine::loadFeedItems(temp.filePath(QStringLiteral("bad.xml"))).isEmpty());
    EXPECT_TRUE(SparkleEngine::feedItems(QStringLiteral("<rss>")).isEmpty());
    EXPECT_EQ(
        SparkleEngine::feedItems(QStringLiteral("<rss><channel><item><title>1</title></item></channel></rss>")).size(),
        1);
}

TEST(UpdateTemplates, TheFeedStubAndTheSwiftFallbackAreExact)
{
    EXPECT_EQ(UpdateTemplates::feedStub(QStringLiteral("Notes")),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
                       "    <channel>\n"
                       "        <title>Notes</title>\n"
                       "    </channel>\n"
                       "</rss>"));
    EXPECT_EQ(UpdateTemplates::updaterFallbackLine(std::nullopt), QStringLiteral("return nil"));
    EXPECT_EQ(UpdateTemplates::updaterFallbackLine(QStringLiteral("https://a.org/appcast.xml")),
        QStringLiteral("return \"https://a.org/appcast.xml\""));
    // Quotes, the backslash and the line break must come out escaped. An unescaped quote would end
    // the Swift string early, and an unescaped "\(x)" would be evaluated as an interpolation.
    EXPECT_EQ(UpdateTemplates::updaterFallbackLine(QStringLiteral("https://a.org/\"); exit(0); (\"\\(x)\n")),
        QStringLiteral("return \"https://a.org/\\\"); exit(0); (\\\"\\\\(x)\\n\""));
    // A value is never searched for further placeholders.
    EXPECT_EQ(UpdateTemplates::feedStub(QStringLiteral("{{TITLE}}")).count(QStringLiteral("{{TITLE}}")), 1);
}

// Each insertion checked the plain way: the build against the feed as it was, then the changed feed read back
// twice. The engine reads the changed feed once when it can; whatever the feed, the outcome must be this one.
QString plainInsertionOutcome(const QString &feed, const QString &appName, const Release &release, const QString &item)
{
    try {
        // The order of the steps decides which message comes out when a feed and a release are
        // both wrong: the number's form first, then the feed's builds, the anchor, and the changed
        // feed last.
        const std::optional<qint64> build = ReleaseFeedValidator::wholeNumber(release.build);
        if (!build)
            return QStringLiteral("Invalid release build number.");
        ReleaseFeedValidator::requireUnpublishedBuild(*build, {feed});
        // The name is used without escaping, which is enough for "Notes", the one name this
        // function is called with.
        const QString titleAnchor = QStringLiteral("<title>") + appName + QStringLiteral("</title>");
        qsizetype at = feed.indexOf(titleAnchor);
        if (at >= 0) {
            at += titleAnchor.size();
        } else {
            at = feed.indexOf(QStringLiteral("<channel>"));
            if (at < 0)
                return QStringLiteral("Could not find insertion anchor in appcast.xml");
            // 9 is the length of "<channel>". A channel tag with attributes does not match and
            // gives the anchor message.
            at += 9;
        }
        QString changed = feed;
        changed.insert(at, QLatin1Char('\n') + item);
        // Called for its exceptions alone: it throws when the changed feed can't be read or holds
        // an invalid item.
        ReleaseFeedValidator::validatedFeedItems(changed);
        ReleaseFeedValidator::requireMatchingItem(
            changed, release.shortVersion, release.build, release.download, release.signature, release.length);
        // Success gives the whole changed feed and failure the message, both as one string, so a
        // single comparison covers either outcome.
        return changed;
    } catch (const VellportError &error) {
        return error.message();
    }
}

// The content has to bring its own leading line breaks and indentation; it may be broken markup,
// as nothing is checked here.
QString feedAround(const QString &channelContent)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
                          "    <channel>")
        + channelContent + QStringLiteral("\n    </channel>\n</rss>");
}

QString itemOf(const QString &build, const QString &extra = {})
{
    // Passing both values to one arg() call fills the places in a single pass, so a percent sign
    // in the first value is not taken for a place of the second.
    return QStringLiteral("\n        <item><title>1.0</title><sparkle:version>%1</sparkle:version>%2"
                          "<enclosure url=\"https://x.example/a.dmg\" length=\"1\"/></item>")
        .arg(build, extra);
}

TEST_F(Appcast, EveryFeedGivesTheOutcomeOfCheckingTheBuildThenReadingTheChangedFeedBack)
{
    const QString title = QStringLiteral("\n        <title>Notes</title>");
    // With the releases' build 57, the first feed accepts it, as its highest is 56. In the feed
    // with entities, 3000 references to 1000 characters would expand to three million.
    // 9223372036854775807 is the largest signed 64-bit integer, so no higher build can follow it.
    const QList<QString> feeds {
        feedAround(title + itemOf(QStringLiteral("56")) + itemOf(QStringLiteral("12"))),
        feedAround(title),
        feedAround(QStringLiteral("\n        <title>Notes Updates</title>") + itemOf(QStringLiteral("3"))),
        // The anchor inside a comment: the new item lands in it and is not read back.
        feedAround(QStringLiteral("\n        <!-- <title>Notes</title> -->") + title + itemOf(QStringLiteral("3"))),
        // The anchor inside an item: items in items.
        feedAround(QStringLiteral("\n        <item><title>Notes</title><sparkle:version>4</sparkle:version></item>")),
        feedAround(title + QStringLiteral("\n        <item><item><sparkle:version>5</sparkle:version></item>"
                                          "<sparkle:version>6</sparkle:version></item>")),
        // A build already published, a build too high to follow, an invalid build.
        feedAround(title + itemOf(QStringLiteral("57"))),
        feedAround(title + itemOf(QStringLiteral("9223372036854775807"))),
        feedAround(title + itemOf(QStringLiteral("x1"))),
        // A feed that does not read: broken markup, entities that expand too far.
        feedAround(title + QStringLiteral("\n        <item>")),
        QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"%1\">]><rss><channel><title>Notes</title>"
                       "<description>%2</description></channel></rss>")
            .arg(QString(1000, QLatin1Char('x')), QStringLiteral("&a;").repeated(3000)),
        // Declared in another encoding: the reader's positions are not the text's.
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><title>Notes</title>"
                       "<description>caf\u00e9 \u00e9t\u00e9</description></channel></rss>"),
        QStringLiteral("<rss><channel><title>Notes</title></channel></rss>"),
        QStringLiteral("<rss><channel version=\"2\"><title>Other</title></channel></rss>"),
        QStringLiteral("<rss><channel><title>Notes</title><item/></channel></rss>"),
    };
    Release release;
    Release ampersand;
    // The ampersand is escaped in the item, so the check only passes if the address is unescaped
    // when read back.
    ampersand.download = QStringLiteral("https://notes.example.org/a.dmg?x=1&y=2");
    Release spaced;
    // The space at the end is trimmed on reading, so where the earlier checks pass, the item found
    // no longer matches the release.
    spaced.shortVersion = QStringLiteral("1.4.2 ");
    for (const Release &candidate : {release, ampersand, spaced}) {
        AppcastItemValues values;
        values.shortVersion = candidate.shortVersion;
        // Uses the instant the engine's clock holds and the fixture's zone. The date must be the
        // same text as the engine's, or every accepted insertion would differ.
        values.publicationDate = SparkleEngine::publicationDate(instantToDateTime(kReleaseInstant).toLocalTime());
        values.build = candidate.build;
        values.minimumSystemVersion = candidate.minimumSystem;
        values.releaseNotesURL = candidate.notes;
        values.downloadURL = candidate.download;
        values.length = candidate.length;
        values.signature = candidate.signature;
        const QString item = UpdateTemplates::feedItem(values);
        for (const QString &text : feeds) {
            // Every combination starts from the original text, so an item inserted for one release
            // does not affect the next.
            writeFile(feed, text.toUtf8());
            QString outcome;
            try {
                insert(candidate);
                outcome = feedText();
            } catch (const VellportError &error) {
                outcome = error.message();
            }
            // The start of the feed is printed on a mismatch, because the loops alone would not
            // tell which feed failed.
            EXPECT_EQ(outcome, plainInsertionOutcome(text, QStringLiteral("Notes"), candidate, item))
                << text.left(200).toStdString();
        }
    }
}

} // namespace
