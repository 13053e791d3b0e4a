#pragma once

// Reads an appcast feed text into its items. Element and attribute names are matched as written
// ("sparkle:version"), without namespace processing; external entities are never resolved.

#include "updates/SparkleFeedItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>
#include <optional>

class SparkleFeedParser
{
public:
    // The items in document order when the text is a well-formed document with an "rss" and a "channel"
    // element (an empty list when it has no items); nothing otherwise.
    static std::optional<QList<SparkleFeedItem>> parse(const QString &text);

private:
    SparkleFeedParser() = default;

    void startElement(const QString &name, const QXmlStreamAttributes &attributes);
    void characters(const QString &text);
    void endElement(const QString &name);
    SparkleFeedItem finishedItem() const;
    QString text(const QString &element) const;

    QList<SparkleFeedItem> m_items;
    QHash<QString, QString> m_fields;
    QHash<QString, QString> m_enclosure;
    QString m_element;
    bool m_insideItem = false;
    bool m_hasRSS = false;
    bool m_hasChannel = false;
};
