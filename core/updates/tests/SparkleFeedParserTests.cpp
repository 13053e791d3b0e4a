#include "updates/SparkleFeedParser.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString feedFile(const char *name)
{
    QFile file(QStringLiteral(UPDATES_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing test file " << name;
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(SparkleFeedParser, ReadsEveryFieldOfAWrittenFeedInDocumentOrder)
{
    const auto items = SparkleFeedParser::parse(feedFile("full-feed.xml"));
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
    EXPECT_EQ(first.rawDescription, QString());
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
    EXPECT_EQ(items->at(0).edSignature, QString());
    EXPECT_EQ(items->at(0).enclosureURL, QStringLiteral("a.dmg"));
}

TEST(SparkleFeedParser, AnEmptyChannelGivesAnEmptyListAndNonFeedsGiveNothing)
{
    const auto empty = SparkleFeedParser::parse(feedFile("empty-channel.xml"));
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
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->at(0).title, QStringLiteral("1.0"));
}

TEST(SparkleFeedItem, EqualityAndHashCoverEveryField)
{
    SparkleFeedItem a {QStringLiteral("t"), QStringLiteral("1.0"), QStringLiteral("1"), {}, QStringLiteral("14.0"), {},
        QStringLiteral("u"), QStringLiteral("10"), QStringLiteral("s"), QStringLiteral("d")};
    SparkleFeedItem b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.rawDescription = QStringLiteral("other");
    EXPECT_NE(a, b);
    EXPECT_EQ(QSet<SparkleFeedItem>({a, b, a}).size(), 2);
}
