#pragma once

// Reads an appcast feed text into its items. Element and attribute names are matched as written
// ("sparkle:version"), without namespace processing; external entities are never resolved, and the text that
// the document's own entities expand to is bounded.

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
    // element (an empty list when it has no items); nothing otherwise, and nothing when the document's entity
    // references would expand to more than `maximumEntityExpansion` characters.
    static std::optional<QList<SparkleFeedItem>> parse(const QString &text);

    // Where the items stand in the text, for a caller that changed one place of a feed it read before: where
    // each item element's start tag and the element itself end (the character just past them), in the order of
    // the items.
    struct Layout
    {
        struct Span
        {
            qsizetype startTagEnd = 0;
            qsizetype end = 0;
            friend bool operator==(const Span &, const Span &) = default;
        };
        QList<Span> items;
        // No item element stands inside another: everything outside the items then leaves no trace in them.
        bool flat = true;
    };
    // As parse, for the UTF-8 of a text, and the items' layout (in the text's UTF-16 positions).
    static std::optional<QList<SparkleFeedItem>> parseUtf8(const QByteArray &utf8, Layout &layout);

    // The most characters that all entity references of one document may expand to, together. Without it a
    // feed of half a megabyte that references one entity many times expands to gigabytes.
    static constexpr qint64 maximumEntityExpansion = 2 * 1024 * 1024;

    // The characters that the references to the document's own entities expand to, at least; a value above
    // `maximumEntityExpansion` when that bound is passed or an entity refers to itself.
    static qint64 entityExpansionSize(const QString &text);

private:
    SparkleFeedParser() = default;

    void startElement(const QString &name, const QXmlStreamAttributes &attributes);
    void characters(const QString &text);
    void endElement(const QString &name);
    SparkleFeedItem finishedItem() const;
    QString text(const QString &element) const;

    // `text` is the UTF-8's text when the caller has it.
    static std::optional<QList<SparkleFeedItem>> read(const QByteArray &utf8, const QString *text, Layout *layout);

    QList<SparkleFeedItem> m_items;
    QHash<QString, QString> m_fields;
    QHash<QString, QString> m_enclosure;
    QString m_element;
    bool m_insideItem = false;
    bool m_hasRSS = false;
    bool m_hasChannel = false;
};
