#include "SparkleFeedParser.h"

#include <QXmlStreamReader>

std::optional<QList<SparkleFeedItem>> SparkleFeedParser::parse(const QString &text)
{
    SparkleFeedParser parser;
    QXmlStreamReader reader(text.toUtf8());
    // Names are compared as written, prefix included; a feed binding the Sparkle namespace to another
    // prefix therefore reads with empty Sparkle fields.
    reader.setNamespaceProcessing(false);
    // Without an entity resolver the reader never loads external entities; it reports them as
    // unresolved references, which are skipped below.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            parser.startElement(reader.qualifiedName().toString(), reader.attributes());
            break;
        case QXmlStreamReader::Characters:
            parser.characters(reader.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            parser.endElement(reader.qualifiedName().toString());
            break;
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
