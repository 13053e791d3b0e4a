/*
 * Converts the record of a pushed release to and from JSON, and words which push addresses lack
 * the release. Writing and reading go through a pair of templates, encodeRecord and decodeRecord,
 * so one list of keys serves more than one kind of writer or reader. Reading is strict about the
 * state but forgiving about the two address lists. Those lists also drive what the user sees: they
 * override the stored state and supply the sentence about addresses left behind.
 */
#include "WebsitePublication.h"

#include "JsonRecordCoding.h"

QString rawValue(WebsitePublicationState state)
{
    switch (state) {
    case WebsitePublicationState::pending:
        return QStringLiteral("pending");
    case WebsitePublicationState::live:
        return QStringLiteral("live");
    case WebsitePublicationState::needsAttention:
        return QStringLiteral("needsAttention");
    }
    // A null string for a value outside the enumerators; websitePublicationStateFromRawValue()
    // never returns such a value.
    return {};
}

std::optional<WebsitePublicationState> websitePublicationStateFromRawValue(const QString &text)
{
    // A state missing from this list would be written by rawValue() but refused by decodeRecord().
    for (auto state :
        {WebsitePublicationState::pending, WebsitePublicationState::live, WebsitePublicationState::needsAttention}) {
        if (rawValue(state) == text)
            return state;
    }
    return std::nullopt;
}

bool WebsitePublication::isPartial() const
{
    // A list that is present but empty counts the same as an absent one, so each is tested for
    // both.
    return (pushAddressesNotReached && !pushAddressesNotReached->isEmpty())
        || (pushAddressesNotConfirmed && !pushAddressesNotConfirmed->isEmpty());
}

WebsitePublicationState WebsitePublication::shownState() const
{
    // Computed on each call and not written back, so `state` keeps what was recorded, and toJson()
    // stores that one: a live release with one address not reached shows needsAttention but is
    // stored as "live".
    return isPartial() ? WebsitePublicationState::needsAttention : state;
}

// Builds up to two parts and joins them with "and". The second part depends on whether the first
// exists: alone it names `object` itself and may open the sentence, after the first it says "it"
// and stays in lower case. With both lists empty the result is empty.
QString WebsitePublication::holdingClause(
    const QStringList &notReached, const QStringList &notConfirmed, const QString &object, bool startsSentence)
{
    const QString and_ = QStringLiteral(" and ");
    QString clause;
    if (!notReached.isEmpty()) {
        // The verb follows the number of addresses: one gives "a does not hold", two give "a and b
        // do not hold".
        clause = notReached.join(and_)
            + (notReached.size() == 1 ? QStringLiteral(" does not hold ") : QStringLiteral(" do not hold ")) + object;
    }
    if (!notConfirmed.isEmpty()) {
        // Named after the others, the release is "it" by then.
        const QString whether
            = (clause.isEmpty() && startsSentence ? QStringLiteral("Whether ") : QStringLiteral("whether "))
            + notConfirmed.join(and_)
            + (notConfirmed.size() == 1 ? QStringLiteral(" holds ") : QStringLiteral(" hold "))
            + (clause.isEmpty() ? object : QStringLiteral("it")) + QStringLiteral(" is not confirmed");
        // With a not reached and b not confirmed, this gives "a does not hold this release and
        // whether b holds it is not confirmed".
        clause = clause.isEmpty() ? whether : clause + and_ + whether;
    }
    return clause;
}

QString WebsitePublication::notReachedSentence() const
{
    return notReachedSentence(
        pushAddressesNotReached.value_or(QStringList()), pushAddressesNotConfirmed.value_or(QStringList()));
}

QString WebsitePublication::notReachedSentence(const QStringList &notReached, const QStringList &notConfirmed)
{
    // Without this, two empty lists would leave only the ending, starting with a semicolon.
    if (notReached.isEmpty() && notConfirmed.isEmpty())
        return {};
    // The ending counts both lists together: one address in each makes two, hence "them", although
    // each verb in the clause is singular.
    return holdingClause(notReached, notConfirmed, QStringLiteral("this release"), true)
        + (notReached.size() + notConfirmed.size() == 1 ? QStringLiteral("; the next release brings it up to date.")
                                                        : QStringLiteral("; the next release brings them up to date."));
}

QJsonObject WebsitePublication::toJson() const
{
    return JsonObjectWriter::of(*this);
}

// The keys stand in alphabetical order, the order QJsonObject keeps them in, so a writer that
// emits them as they come gives the same bytes as the object does. A new key must go in its sorted
// place: "pushAddressesNotReached" precedes "pushedAt" because a capital A sorts before a small e.
template<typename Writer> void encodeRecord(Writer &json, const WebsitePublication &record)
{
    json.string(QStringLiteral("downloadURL"), jsonURLText(record.downloadURL));
    json.string(QStringLiteral("expectedSignature"), record.expectedSignature);
    json.integer(QStringLiteral("expectedSize"), record.expectedSize);
    json.string(QStringLiteral("feedURL"), jsonURLText(record.feedURL));
    // An absent optional writes no key at all rather than a null, here and for the other optional
    // fields.
    if (record.lastCheckedAt)
        json.number(QStringLiteral("lastCheckedAt"), *record.lastCheckedAt);
    if (record.lfsPointerServedAt)
        json.string(QStringLiteral("lfsPointerServedAt"), *record.lfsPointerServedAt);
    if (record.proxyAsksForCredentials)
        json.boolean(QStringLiteral("proxyAsksForCredentials"), *record.proxyAsksForCredentials);
    if (record.pushAddressesNotConfirmed)
        json.strings(QStringLiteral("pushAddressesNotConfirmed"), *record.pushAddressesNotConfirmed);
    if (record.pushAddressesNotReached)
        json.strings(QStringLiteral("pushAddressesNotReached"), *record.pushAddressesNotReached);
    json.number(QStringLiteral("pushedAt"), record.pushedAt);
    json.string(QStringLiteral("state"), rawValue(record.state));
    if (record.unreachableProxy)
        json.string(QStringLiteral("unreachableProxy"), *record.unreachableProxy);
}

namespace {

// A list of push addresses; none when it is empty or of another version's form: the record stands without it.
template<typename Reader> std::optional<QStringList> storedPushAddresses(const Reader &reader, const QString &key)
{
    // The try spans the whole list, so a single element that is not a string drops all its
    // addresses, not just that one.
    try {
        if (const auto stored = reader.optionalList(key)) {
            QStringList addresses;
            for (qsizetype i = 0; i < stored->size(); ++i)
                addresses.append(stored->string(i));
            // An empty stored list becomes an absent one, which isPartial() treats alike.
            if (!addresses.isEmpty())
                return addresses;
        }
    } catch (const JsonDecodingError &) {
        // Left out, as an absent list.
    }
    return std::nullopt;
}

} // namespace

WebsitePublication WebsitePublication::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<WebsitePublication>(JsonRecordReader(value, path));
}

template<typename Reader> void decodeRecord(const Reader &reader, WebsitePublication &publication)
{
    const QString stateText = reader.string(QStringLiteral("state"));
    const auto state = websitePublicationStateFromRawValue(stateText);
    // The dereference below relies on corrupted() not returning.
    if (!state)
        reader.corrupted(QStringLiteral("state"), QStringLiteral("\"%1\" is not a publication state").arg(stateText));
    publication.state = *state;
    publication.feedURL = reader.url(QStringLiteral("feedURL"));
    publication.downloadURL = reader.url(QStringLiteral("downloadURL"));
    publication.expectedSignature = reader.string(QStringLiteral("expectedSignature"));
    publication.expectedSize = reader.integer(QStringLiteral("expectedSize"));
    publication.pushedAt = reader.number(QStringLiteral("pushedAt"));
    publication.lastCheckedAt = reader.optionalNumber(QStringLiteral("lastCheckedAt"));
    publication.unreachableProxy = reader.optionalString(QStringLiteral("unreachableProxy"));
    publication.proxyAsksForCredentials = reader.optionalBoolean(QStringLiteral("proxyAsksForCredentials"));
    // These two go through the forgiving helper; errors from the other fields pass on to the
    // caller and fail the record.
    publication.pushAddressesNotReached = storedPushAddresses(reader, QStringLiteral("pushAddressesNotReached"));
    publication.pushAddressesNotConfirmed = storedPushAddresses(reader, QStringLiteral("pushAddressesNotConfirmed"));
    publication.lfsPointerServedAt = reader.optionalString(QStringLiteral("lfsPointerServedAt"));
}

VELLPORT_JSON_RECORD(WebsitePublication)

bool operator==(const WebsitePublication &a, const WebsitePublication &b)
{
    // URLs are compared by the same text that encodeRecord() writes, so records that compare equal
    // also store equal addresses.
    return a.state == b.state && jsonURLText(a.feedURL) == jsonURLText(b.feedURL)
        && jsonURLText(a.downloadURL) == jsonURLText(b.downloadURL) && a.expectedSignature == b.expectedSignature
        && a.expectedSize == b.expectedSize && a.pushedAt == b.pushedAt && a.lastCheckedAt == b.lastCheckedAt
        && a.unreachableProxy == b.unreachableProxy && a.proxyAsksForCredentials == b.proxyAsksForCredentials
        && a.pushAddressesNotReached == b.pushAddressesNotReached
        && a.pushAddressesNotConfirmed == b.pushAddressesNotConfirmed && a.lfsPointerServedAt == b.lfsPointerServedAt;
}
