/*
 * Writes and edits appcast feeds on disk and compares version texts. Adding an item takes the feed
 * as text and as bytes from one read, builds the item from a template and splices it in behind an
 * anchor. The changed bytes are parsed and checked against the feed rules before they replace the
 * file, so a check that throws leaves the feed as it was. The clock given to the constructor
 * supplies the new item's date. Reading a feed, creating one and comparing versions are static and
 * need no engine.
 */
#include "SparkleEngine.h"

#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/SparkleFeedParser.h"
#include "updates/UpdateTemplates.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

// ASCII digits only; QChar::isDigit would also accept digits of other scripts, which the length
// and character comparison of runs below does not expect.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Orders texts character by character, except that runs of digits compare by their numeric value.
int compareNumerically(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype endA = i;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            qsizetype endB = j;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            qsizetype startA = i;
            // Skips leading zeros but stops before the last digit, so "000" is compared as "0" and
            // not as an empty run.
            while (startA < endA - 1 && a[startA] == QLatin1Char('0'))
                ++startA;
            qsizetype startB = j;
            while (startB < endB - 1 && b[startB] == QLatin1Char('0'))
                ++startB;
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            // Without leading zeros, the longer run is the larger number; at equal length, plain
            // character order is also numeric order.
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            if (const int order = QStringView(a).mid(startA, lengthA).compare(QStringView(b).mid(startB, lengthB)))
                return order < 0 ? -1 : 1;
            // Equal runs may differ in length, as "007" and "7" do, so each index jumps to the end
            // of its own run.
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up and all before it tied, so the one with characters left orders later:
    // "14.0" comes after "14".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

SparkleEngine::SparkleEngine(ProcessRunner runner, QString homeDirectory, std::shared_ptr<Clock> clock)
    : runner(std::move(runner))
    , m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
    , m_clock(std::move(clock))
{
}

void SparkleEngine::createAppcast(const QString &feedPath, const QString &title, const QString &link)
{
    const QString folder = QFileInfo(feedPath).absolutePath();
    if (!QFileInfo(folder).isDir())
        createFolder(folder);
    writeTextFileAtomically(
        feedPath, UpdateTemplates::newFeed(title, link, QStringLiteral("Updates feed for ") + title));
}

QList<SparkleFeedItem> SparkleEngine::loadFeedItems(const QString &feedPath)
{
    if (!QFileInfo::exists(feedPath))
        return {};
    const std::optional<QString> text = readUtf8File(feedPath);
    return text ? feedItems(*text) : QList<SparkleFeedItem>();
}

QList<SparkleFeedItem> SparkleEngine::feedItems(const QString &feedText)
{
    return SparkleFeedParser::parse(feedText).value_or(QList<SparkleFeedItem>());
}

// The sign is written apart from the digits, which come from the absolute offset: -12600 seconds
// gives 210 minutes, then 3 and 30, so "-0330". The C locale keeps day and month names in English
// whatever the user's language.
QString SparkleEngine::publicationDate(const QDateTime &date)
{
    const QLocale english = QLocale::c();
    const int offset = date.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return english.toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void SparkleEngine::insertAppcastItem(const QString &feedPath, const QString &appName, const QString &shortVersion,
    const QString &buildNumber, const QString &downloadURL, const QString &releaseNotesURL, const QString &signature,
    const QString &length, const QString &minimumSystemVersion, const UpdateLog &log) const
{
    if (!QFileInfo::exists(feedPath))
        throw makeVellportError(QStringLiteral("appcast.xml not found at ") + feedPath, 404);
    // One read fills both forms: the text serves for searching and error checks, the bytes for the
    // file that is written.
    QByteArray bytes;
    const QString feed = readTextFile(feedPath, &bytes);

    // The number is used for the comparison with published builds, while the item itself carries
    // the build text as it was given.
    const std::optional<qint64> build = ReleaseFeedValidator::wholeNumber(buildNumber);
    if (!build)
        throw makeVellportError(QStringLiteral("Invalid release build number."));

    AppcastItemValues values;
    values.shortVersion = shortVersion;
    values.publicationDate = publicationDate(instantToDateTime(m_clock->now()).toLocalTime());
    values.build = buildNumber;
    values.minimumSystemVersion = minimumSystemVersion;
    values.releaseNotesURL = releaseNotesURL;
    values.downloadURL = downloadURL;
    values.length = length;
    values.signature = signature;
    const QString item = UpdateTemplates::feedItem(values);

    // Right after the channel's title when it names the app, else right after the channel tag: newest first.
    QString anchor = QStringLiteral("<title>") + UpdateTemplates::xmlEscaped(appName) + QStringLiteral("</title>");
    qsizetype insertAt = feed.indexOf(anchor);
    if (insertAt < 0) {
        anchor = QStringLiteral("<channel>");
        insertAt = feed.indexOf(anchor);
        if (insertAt < 0) {
            // The feed's own faults come first.
            ReleaseFeedValidator::requireUnpublishedBuild(*build, {feed});
            throw makeVellportError(QStringLiteral("Could not find insertion anchor in appcast.xml"));
        }
    }
    insertAt += anchor.size();

    // The changed feed as bytes, made from the file's own (the text's UTF-8 exactly): read and written as it is.
    const QByteArray anchorBytes = anchor.toUtf8();
    const QByteArray itemBytes = QByteArray("\n") + item.toUtf8();
    // Text and byte offsets differ once a non-ASCII character precedes the anchor, so the anchor
    // is searched for again in the bytes. Both searches take the first occurrence and therefore
    // mean the same place.
    const qsizetype byteAt = bytes.indexOf(anchorBytes) + anchorBytes.size();
    QByteArray changedBytes;
    changedBytes.reserve(bytes.size() + itemBytes.size());
    changedBytes.append(QByteArrayView(bytes).first(byteAt));
    changedBytes.append(itemBytes);
    changedBytes.append(QByteArrayView(bytes).sliced(byteAt));

    // One read of the changed feed answers for the feed as it was too, when the new item stands in it as a
    // whole element of its own among flat items: the rest of the text then reads exactly as before. Otherwise
    // (the anchor inside a comment, items in items, a text that no longer reads) each feed is read on its own.
    SparkleFeedParser::Layout layout;
    const std::optional<QList<SparkleFeedItem>> items = SparkleFeedParser::parseUtf8(changedBytes, layout);
    const QLatin1String startTag("<item>");
    const QLatin1String endTag("</item>");
    // Where the parser should report the new item, counted in characters of the changed text: from
    // just past its start tag to just past its end tag. The 1 is the line break put before the
    // item. With insertAt 120 and the six-character start tag at 4 in the item, the span starts at
    // 120 + 1 + 4 + 6 = 131.
    const SparkleFeedParser::Layout::Span inserted {insertAt + 1 + item.indexOf(startTag) + startTag.size(),
        insertAt + 1 + item.lastIndexOf(endTag) + endTag.size()};
    // Both ends of the span must match. The result is -1 when the feed did not parse, items are
    // nested or the span is not found, and the slower branch then decides.
    const qsizetype newItem = items && layout.flat ? layout.items.indexOf(inserted) : -1;
    if (newItem >= 0) {
        // Taking the new item out gives the list as it was before the change; left in, its own
        // build number would count as already published.
        QList<SparkleFeedItem> before = *items;
        before.remove(newItem);
        ReleaseFeedValidator::requireUnpublishedBuild(*build, before);
        ReleaseFeedValidator::requireMatchingItem(*items, shortVersion, buildNumber, downloadURL, signature, length);
    } else {
        // Repeats the byte edit on the text, then checks the old feed for the build before the
        // changed feed is validated and matched.
        QString changed = feed;
        changed.insert(insertAt, QLatin1Char('\n') + item);
        ReleaseFeedValidator::requireUnpublishedBuild(*build, {feed});
        ReleaseFeedValidator::validatedFeedItems(changed);
        ReleaseFeedValidator::requireMatchingItem(changed, shortVersion, buildNumber, downloadURL, signature, length);
    }
    // Reached only when no check above has thrown; the success message follows the write for the
    // same reason.
    writeFileAtomically(feedPath, changedBytes);
    sendLog(log,
        QStringLiteral("Success: Successfully updated appcast.xml with v") + shortVersion + QStringLiteral(" (build ")
            + buildNumber + QLatin1Char(')'));
}

QString SparkleEngine::maxVersion(const QString &first, const QString &second)
{
    // Only the first text is trimmed, and a tie returns the second: "14.10" wins over "14.9",
    // while "014" against "14" gives "14".
    const QString trimmed = first.trimmed();
    return compareNumerically(trimmed, second) > 0 ? trimmed : second;
}
