#include "ReleaseFeedValidator.h"

#include "updates/SparkleFeedParser.h"

VellportError releaseFeedError(const QString &message)
{
    return VellportError(kReleaseFeedErrorDomain, 400, message);
}

std::optional<qint64> ReleaseFeedValidator::buildValue(const QString &text)
{
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

QList<SparkleFeedItem> ReleaseFeedValidator::validatedFeedItems(const QString &feedText)
{
    const auto items = SparkleFeedParser::parse(feedText);
    if (!items)
        throw releaseFeedError(QStringLiteral("The update feed is invalid. Repair it before releasing."));
    for (const SparkleFeedItem &item : *items) {
        if (!buildValue(item.version))
            throw releaseFeedError(QStringLiteral("The update feed contains an invalid build number."));
    }
    return *items;
}

void ReleaseFeedValidator::requireMatchingItem(const QString &feedText, const QString &shortVersion,
    const QString &build, const QString &downloadURL, const QString &signature, const QString &length)
{
    QList<SparkleFeedItem> matching;
    for (const SparkleFeedItem &item : validatedFeedItems(feedText)) {
        if (item.version == build)
            matching.append(item);
    }
    if (matching.size() != 1 || matching[0].shortVersion != shortVersion || matching[0].enclosureURL != downloadURL
        || matching[0].edSignature != signature || matching[0].enclosureLength != length)
        throw releaseFeedError(QStringLiteral("The update feed does not match the release version, build, download "
                                              "URL, signature, and size. Upload stopped."));
}
