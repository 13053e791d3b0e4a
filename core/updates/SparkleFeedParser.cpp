#include "SparkleFeedParser.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// What one reference to an entity declared outside the text (or inside another entity) may cost: the reader
// refuses any single entity that expands to more.
constexpr qint64 kUndeclaredEntityCost = 4096;
constexpr qint64 kOverBudget = SparkleFeedParser::maximumEntityExpansion + 1;
constexpr qsizetype kMaximumNesting = 64;

qint64 saturatingAdd(qint64 a, qint64 b)
{
    return std::min(a + b, kOverBudget);
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':');
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.') || c.isMark();
}

// Calls `visit(marker, name)` for each "&name;" and "%name;" in the text; character references are not names.
template<typename Visit> void forEachReference(const QString &text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar marker = text[i];
        if (marker != QLatin1Char('&') && marker != QLatin1Char('%'))
            continue;
        if (i + 1 >= size || !isNameStart(text[i + 1]))
            continue;
        qsizetype end = i + 2;
        while (end < size && isNameChar(text[end]))
            ++end;
        if (end < size && text[end] == QLatin1Char(';')) {
            if (!visit(marker, text.mid(i + 1, end - i - 1)))
                return;
            i = end;
        }
    }
}

// Numeric character references in a declared value are replaced when the declaration is read, so "&#38;x;"
// there becomes a reference when the entity is used.
QString withCharacterReferencesDecoded(const QString &value)
{
    static const QRegularExpression reference(QStringLiteral("&#(x[0-9A-Fa-f]{1,8}|[0-9]{1,10});"));
    QString result;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(value).mid(last, match.capturedStart() - last);
        const QString digits = match.captured(1);
        bool ok = false;
        const uint code = digits.startsWith(QLatin1Char('x')) ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF)
            result += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        last = match.capturedEnd();
    }
    result += QStringView(value).mid(last);
    return result;
}

class EntityBudget
{
public:
    explicit EntityBudget(const QString &text)
    {
        // Internal entities only: an external one is never loaded and costs nothing beyond its name.
        static const QRegularExpression declaration(
            QStringLiteral("<!ENTITY\\s+(?:%\\s+)?([^\\s%&;\"'<>]+)\\s+(?:\"([^\"]*)\"|'([^']*)')"));
        for (auto it = declaration.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString name = match.captured(1);
            if (!m_values.contains(name)) // the first declaration of a name binds
                m_values.insert(name, withCharacterReferencesDecoded(match.captured(2) + match.captured(3)));
        }
    }

    // Every reference in the text, each at the full size of what it expands to.
    qint64 total(const QString &text)
    {
        qint64 sum = 0;
        forEachReference(text, [&](QChar marker, const QString &name) {
            sum = saturatingAdd(sum, cost(marker, name));
            return sum < kOverBudget;
        });
        return sum;
    }

private:
    qint64 cost(QChar marker, const QString &name)
    {
        if (m_values.contains(name))
            return expanded(name);
        if (marker == QLatin1Char('%'))
            return 0; // outside a declaration "%" is plain text
        static const QSet<QString> predefined = {QStringLiteral("amp"), QStringLiteral("lt"), QStringLiteral("gt"),
            QStringLiteral("quot"), QStringLiteral("apos")};
        return predefined.contains(name) ? 1 : kUndeclaredEntityCost;
    }

    qint64 expanded(const QString &name)
    {
        if (const auto known = m_sizes.constFind(name); known != m_sizes.cend())
            return *known;
        // An entity that refers to itself is refused by the reader anyway; a chain this deep is no feed.
        if (m_visiting.contains(name) || m_visiting.size() >= kMaximumNesting)
            return kOverBudget;
        m_visiting.insert(name);
        const QString value = m_values.value(name);
        qint64 size = std::min<qint64>(value.size(), kOverBudget);
        forEachReference(value, [&](QChar marker, const QString &inner) {
            size = saturatingAdd(size, cost(marker, inner));
            return size < kOverBudget;
        });
        m_visiting.remove(name);
        m_sizes.insert(name, size);
        return size;
    }

    QHash<QString, QString> m_values;
    QHash<QString, qint64> m_sizes;
    QSet<QString> m_visiting;
};

} // namespace

qint64 SparkleFeedParser::entityExpansionSize(const QString &text)
{
    // Only a document type declaration can declare entities: without one, references are the predefined ones.
    if (!text.contains(QLatin1String("<!ENTITY")))
        return 0;
    EntityBudget budget(text);
    return budget.total(text);
}

std::optional<QList<SparkleFeedItem>> SparkleFeedParser::parse(const QString &text)
{
    return read(text.toUtf8(), &text, nullptr);
}

std::optional<QList<SparkleFeedItem>> SparkleFeedParser::parseUtf8(const QByteArray &utf8, Layout &layout)
{
    layout = {};
    return read(utf8, nullptr, &layout);
}

std::optional<QList<SparkleFeedItem>> SparkleFeedParser::read(
    const QByteArray &utf8, const QString *text, Layout *layout)
{
    // Only a document type declaration can declare entities.
    if (utf8.contains("<!ENTITY")
        && entityExpansionSize(text ? *text : QString::fromUtf8(utf8)) > maximumEntityExpansion)
        return std::nullopt;
    SparkleFeedParser parser;
    QXmlStreamReader reader(utf8);
    // Names are compared as written, prefix included; a feed binding the Sparkle namespace to another
    // prefix therefore reads with empty Sparkle fields.
    reader.setNamespaceProcessing(false);
    // Without an entity resolver the reader never loads external entities; it reports them as
    // unresolved references, which are skipped below.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.qualifiedName().toString();
            if (layout && name == QLatin1String("item")) {
                layout->flat = layout->flat && !parser.m_insideItem;
                // Just past a tag the reader stands exactly at its end (before one it may have read ahead).
                const qsizetype startTagEnd = qsizetype(reader.characterOffset());
                layout->items.append({startTagEnd, startTagEnd});
            }
            parser.startElement(name, reader.attributes());
            break;
        }
        case QXmlStreamReader::Characters:
            parser.characters(reader.text().toString());
            break;
        case QXmlStreamReader::EndElement: {
            const QString name = reader.qualifiedName().toString();
            if (layout && name == QLatin1String("item")) {
                layout->flat = layout->flat && parser.m_insideItem;
                if (!layout->items.isEmpty())
                    layout->items.last().end = qsizetype(reader.characterOffset());
            }
            parser.endElement(name);
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError() || !parser.m_hasRSS || !parser.m_hasChannel)
        return std::nullopt;
    return parser.m_items;
}

void SparkleFeedParser::startElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    if (name == QLatin1String("rss"))
        m_hasRSS = true;
    if (name == QLatin1String("channel"))
        m_hasChannel = true;
    if (name == QLatin1String("item")) {
        m_insideItem = true;
        m_fields.clear();
        m_enclosure.clear();
    }
    if (!m_insideItem)
        return;
    m_element = name;
    if (name == QLatin1String("enclosure")) {
        m_enclosure.clear();
        for (const QXmlStreamAttribute &attribute : attributes)
            m_enclosure.insert(attribute.qualifiedName().toString(), attribute.value().toString());
    }
}

void SparkleFeedParser::characters(const QString &text)
{
    if (m_insideItem)
        m_fields[m_element] += text;
}

void SparkleFeedParser::endElement(const QString &name)
{
    if (name == QLatin1String("item")) {
        m_items.append(finishedItem());
        m_insideItem = false;
    }
    m_element.clear();
}

QString SparkleFeedParser::text(const QString &element) const
{
    return m_fields.value(element).trimmed();
}

SparkleFeedItem SparkleFeedParser::finishedItem() const
{
    SparkleFeedItem item;
    item.shortVersion = text(QStringLiteral("sparkle:shortVersionString"));
    if (item.shortVersion.isEmpty())
        item.shortVersion = text(QStringLiteral("title"));
    item.version = text(QStringLiteral("sparkle:version"));
    if (item.version.isEmpty())
        item.version = item.shortVersion;
    item.title = text(QStringLiteral("title"));
    if (item.title.isEmpty())
        item.title = item.shortVersion;
    item.pubDate = text(QStringLiteral("pubDate"));
    item.minimumSystemVersion = text(QStringLiteral("sparkle:minimumSystemVersion"));
    if (item.minimumSystemVersion.isEmpty())
        item.minimumSystemVersion = QStringLiteral("14.0");
    item.releaseNotesURL = text(QStringLiteral("sparkle:releaseNotesLink"));
    item.enclosureURL = m_enclosure.value(QStringLiteral("url"));
    item.enclosureLength = m_enclosure.value(QStringLiteral("length"));
    item.edSignature = m_enclosure.value(QStringLiteral("sparkle:edSignature"));
    item.rawDescription = text(QStringLiteral("description"));
    return item;
}
