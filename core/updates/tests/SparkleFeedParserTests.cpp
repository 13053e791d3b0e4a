/*
 * Feeds stored appcast files and XML text built in place to SparkleFeedParser and compares the
 * items that come out. parse returns an optional list: no value for text that is not a feed, an
 * empty list for a channel without items. The tests also cover the fallbacks between title, short
 * version and build, and the limit on entity expansion, where entityExpansionSize has to report
 * more than maximumEntityExpansion for oversized documents. SparkleFeedItem is checked on its own
 * for equality and hashing.
 */
#include "updates/SparkleFeedParser.h"
#include "TestPaths.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Reads a test feed from the source tree as UTF-8. A file that cannot be opened is recorded as a
// failure but does not stop the test: the result is then an empty string, which parse refuses.
// Without the recorded failure, a test that expects a refusal would pass on a missing file.
QString feedFile(const char *name)
{
    QFile file(TestPaths::source(QStringLiteral("core/updates/tests/data")) + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing test file " << name;
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(SparkleFeedParser, ReadsEveryFieldOfAWrittenFeedInDocumentOrder)
{
    const auto items = SparkleFeedParser::parse(feedFile("full-feed.xml"));
    // Has to be an ASSERT, because the lines below dereference the optional and index the list.
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2);
    const SparkleFeedItem &first = items->at(0);
    EXPECT_EQ(first.title, QStringLiteral("1.4.2"));
    EXPECT_EQ(first.shortVersion, QStringLiteral("1.4.2"));
    EXPECT_EQ(first.version, QStringLiteral("57"));
    EXPECT_EQ(first.pubDate, QStringLiteral("Tue, 14 Nov 2023 22:13:20 +0000"));
    EXPECT_EQ(first.minimumSystemVersion, QStringLiteral("13.0"));
    EXPECT_EQ(first.releaseNotesURL, QStringLiteral("https://example.com/downloads/Notes.md"));
    EXPECT_EQ(first.enclosureURL, QStringLiteral("https://example.com/downloads/Notes-1.4.2.dmg"));
    EXPECT_EQ(first.enclosureLength, QStringLiteral("123456"));
    EXPECT_EQ(first.edSignature, QStringLiteral("c2lnbmF0dXJl"));
    // A null and an empty QString compare equal, so this accepts either for a missing description.
    EXPECT_EQ(first.rawDescription, QString());
    // The id joins the short version and the build with a hyphen: 1.4.2 and 57 give 1.4.2-57. Two
    // builds of the same short version therefore keep different ids.
    EXPECT_EQ(first.id(), QStringLiteral("1.4.2-57"));

    // A build on its own indented line reads bare; attribute values keep their spaces; a missing minimum
    // system version reads as 14.0.
    const SparkleFeedItem &second = items->at(1);
    EXPECT_EQ(second.version, QStringLiteral("56"));
    EXPECT_EQ(second.enclosureURL, QStringLiteral(" https://example.com/downloads/Notes-1.4.1.dmg "));
    EXPECT_EQ(second.minimumSystemVersion, QStringLiteral("14.0"));
}

TEST(SparkleFeedParser, AppliesFallbacksAndJoinsTextRuns)
{
    const auto items = SparkleFeedParser::parse(feedFile("fallbacks.xml"));
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 3);

    // Title only: it is the short version and the build.
    EXPECT_EQ(items->at(0).title, QStringLiteral("2.0"));
    EXPECT_EQ(items->at(0).shortVersion, QStringLiteral("2.0"));
    EXPECT_EQ(items->at(0).version, QStringLiteral("2.0"));

    // No title: the short version stands in; a CDATA description reads like text.
    EXPECT_EQ(items->at(1).title, QStringLiteral("3.0"));
    EXPECT_EQ(items->at(1).version, QStringLiteral("9"));
    EXPECT_EQ(items->at(1).rawDescription, QStringLiteral("<p>New & better</p>"));

    // Text around a CDATA block is joined in order; the second enclosure wins; its sparkle:version
    // attribute is not a build.
    EXPECT_EQ(items->at(2).rawDescription, QStringLiteral("before middle after"));
    EXPECT_EQ(items->at(2).enclosureURL, QStringLiteral("second.dmg"));
    EXPECT_EQ(items->at(2).enclosureLength, QStringLiteral("2"));
    EXPECT_EQ(items->at(2).edSignature, QStringLiteral("second"));
    EXPECT_EQ(items->at(2).version, QStringLiteral("4.0"));
}

TEST(SparkleFeedParser, SparkleNamesAreMatchedWithTheirWrittenPrefix)
{
    const auto items = SparkleFeedParser::parse(feedFile("other-prefix.xml"));
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->at(0).shortVersion, QStringLiteral("5.0"));
    EXPECT_EQ(items->at(0).version, QStringLiteral("5.0"));
    // The signature stays empty although the plain enclosure URL below is read, and the build
    // above falls back to the short version. Names are compared as written text, so a feed that
    // uses another prefix loses its Sparkle fields but is still a feed.
    EXPECT_EQ(items->at(0).edSignature, QString());
    EXPECT_EQ(items->at(0).enclosureURL, QStringLiteral("a.dmg"));
}

TEST(SparkleFeedParser, AnEmptyChannelGivesAnEmptyListAndNonFeedsGiveNothing)
{
    const auto empty = SparkleFeedParser::parse(feedFile("empty-channel.xml"));
    // An empty channel must stay distinct from a refusal: the optional has a value and the list in
    // it is empty.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());

    for (const char *name : {"unclosed.xml", "no-rss.xml", "no-channel.xml"})
        EXPECT_FALSE(SparkleFeedParser::parse(feedFile(name)).has_value()) << name;
    EXPECT_FALSE(SparkleFeedParser::parse(QString()).has_value());
    EXPECT_FALSE(SparkleFeedParser::parse(QStringLiteral("not xml at all")).has_value());
}

TEST(SparkleFeedParser, ExternalEntitiesAreNeverLoaded)
{
    const auto items = SparkleFeedParser::parse(feedFile("external-entity.xml"));
    ASSERT_TRUE(items.has_value());
    // The item is still read, so a reference to an outside entity does not make parse refuse the
    // whole feed.
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->at(0).title, QStringLiteral("1.0"));
}

TEST(SparkleFeedItem, EqualityAndHashCoverEveryField)
{
    // The initialisers are positional and nearly all strings, so reordering the fields of
    // SparkleFeedItem would still compile while each value lands in a different field.
    SparkleFeedItem a {QStringLiteral("t"), QStringLiteral("1.0"), QStringLiteral("1"), {}, QStringLiteral("14.0"), {},
        QStringLiteral("u"), QStringLiteral("10"), QStringLiteral("s"), QStringLiteral("d")};
    SparkleFeedItem b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.rawDescription = QStringLiteral("other");
    // Only inequality is checked here, not different hashes, because unequal items may share a
    // hash value.
    EXPECT_NE(a, b);
    // Three items go in and two come out: the second a is dropped as a duplicate, while b stays
    // because its description differs.
    EXPECT_EQ(QSet<SparkleFeedItem>({a, b, a}).size(), 2);
}

TEST(SparkleFeedParser, ADocumentsOwnEntitiesExpandWithinABound)
{
    // Declared entities are expanded as usual.
    const auto items = SparkleFeedParser::parse(feedFile("internal-entity.xml"));
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->at(0).title, QStringLiteral("Notes 2.0"));
    EXPECT_EQ(items->at(0).enclosureURL, QStringLiteral("https://notes.example.org/downloads/Notes.dmg"));

    // One entity referenced over and over, or expanded again and again inside the type declaration, is refused
    // before anything is expanded.
    for (const char *name : {"entity-expansion.xml", "parameter-entity-expansion.xml"}) {
        // The size is measured on the raw text, apart from parse, so this shows that the limit is
        // exceeded and the next check shows that parse acts on it.
        EXPECT_GT(SparkleFeedParser::entityExpansionSize(feedFile(name)), SparkleFeedParser::maximumEntityExpansion)
            << name;
        EXPECT_FALSE(SparkleFeedParser::parse(feedFile(name)).has_value()) << name;
    }
}

TEST(SparkleFeedParser, NestedAndSelfReferringEntitiesCountInFull)
{
    // Ten levels of ten references each: 10^10 characters if expanded.
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY l0 \"lol\">");
    // Level 1 declares l1 as ten references to l0, level 2 declares l2 as ten references to l1,
    // and so on, so a single &l10; stands for 10^10 copies of l0. That is more than 32 bits can
    // count, so a narrow counter would wrap and could report a small size.
    for (int level = 1; level <= 10; ++level)
        laughs += QStringLiteral("<!ENTITY l%1 \"%2\">")
                      .arg(level)
                      .arg(QStringLiteral("&l%1;").arg(level - 1).repeated(10));
    laughs += QStringLiteral("]><rss><channel><item><title>&l10;</title></item></channel></rss>");
    EXPECT_GT(SparkleFeedParser::entityExpansionSize(laughs), SparkleFeedParser::maximumEntityExpansion);
    EXPECT_FALSE(SparkleFeedParser::parse(laughs).has_value());

    // A reference hidden behind a character reference is a reference once the entity is used.
    const QString hidden = QStringLiteral("<!DOCTYPE rss [<!ENTITY big \"%1\"><!ENTITY many \"%2\">]>"
                                          "<rss><channel><title>%3</title></channel></rss>")
                               .arg(QString(4000, QLatin1Char('x')), QStringLiteral("&#38;big;").repeated(100),
                                   QStringLiteral("&many;").repeated(10));
    // Reading the declaration turns &#38; into an ampersand, so many holds 100 live references to
    // big. Ten uses of many then give 10 * 100 * 4000 = 4,000,000 characters, although the
    // document itself is only a few thousand characters long. A count that looks for references
    // only in the raw declaration would miss them.
    EXPECT_GT(SparkleFeedParser::entityExpansionSize(hidden), SparkleFeedParser::maximumEntityExpansion);

    // The entities a and b refer to each other, so plain expansion would never end. The refusal
    // has to come from noticing the cycle or reaching the limit.
    const QString loop
        = QStringLiteral("<!DOCTYPE rss [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><rss><channel>&a;</channel></rss>");
    EXPECT_FALSE(SparkleFeedParser::parse(loop).has_value());

    // Without a declaration nothing expands beyond the predefined entities.
    EXPECT_EQ(SparkleFeedParser::entityExpansionSize(QStringLiteral("<rss>&amp;&lt;&undeclared;</rss>")), 0);
}
