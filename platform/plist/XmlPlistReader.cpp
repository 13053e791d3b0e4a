// XML property lists through QXmlStreamReader. Entity declarations are refused outright and no DTD or other
// external resource is ever fetched, so a document cannot reach outside its own bytes or expand without bound.

#include "PlistReader.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>

namespace {

// Recursive descent over a pull parser. A reading method that fails stores its reason in m_error
// and returns false, and its callers pass the false straight up, so the stream still stands where
// the trouble was when read() asks for the offset. readValue() is entered on a start tag and, on
// success, leaves the stream on the matching end tag; the container loops depend on that.
class XmlReader
{
public:
    explicit XmlReader(const QByteArray &bytes)
        : m_bytes(bytes)
        , m_xml(bytes)
    {
    }

    PlistReadResult read()
    {
        PlistValue value;
        if (readDocument(value))
            return PlistReadResult::success(PlistFormat::Xml, std::move(value));
        return PlistReadResult::failure(PlistFormat::Xml, byteOffset(m_xml.characterOffset()), m_error);
    }

private:
    bool fail(const QString &reason)
    {
        m_error = reason;
        return false;
    }

    bool failXml()
    {
        // PlistReadResult::failure() ends the sentence itself, so a full stop from the stream's
        // message is dropped first.
        QString reason = m_xml.errorString();
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        return fail(reason.isEmpty() ? QStringLiteral("the document ends early") : reason);
    }

    // QXmlStreamReader counts decoded characters; turn that back into a byte position of the UTF-8 input.
    qint64 byteOffset(qint64 characters) const
    {
        // Units are UTF-16: a lead byte of 0xF0 or above begins a character that takes a surrogate
        // pair and counts as two, other lead bytes count as one, and continuation bytes as none.
        // For "aé<" and 2 characters, the loop stops after the lead byte of "é" with i at 2.
        qint64 units = 0;
        qint64 i = 0;
        for (; i < m_bytes.size() && units < characters; ++i) {
            const uchar byte = uchar(m_bytes[i]);
            if ((byte & 0xC0) == 0x80)
                continue;
            units += byte >= 0xF0 ? 2 : 1;
        }
        // Steps over the rest of a character whose lead byte was just counted, so the offset falls
        // on a character boundary; in the example above i moves from 2 to 3, the "<".
        while (i < m_bytes.size() && (uchar(m_bytes[i]) & 0xC0) == 0x80)
            ++i;
        return i;
    }

    // Moves to the next start or end element, allowing only white space, comments and processing instructions.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Characters:
                // Indentation and line breaks between tags also arrive as Characters tokens, so
                // only text with something visible in it is refused.
                if (!m_xml.isWhitespace())
                    return fail(QStringLiteral("text \"%1\" stands outside any value").arg(m_xml.text().trimmed().left(40)));
                break;
            case QXmlStreamReader::DTD:
                // Either sign is enough to refuse the document: a declaration the stream has
                // parsed, or the keyword in the raw DTD text. A plain doctype without declarations
                // passes.
                if (!m_xml.entityDeclarations().isEmpty() || m_xml.text().contains(QLatin1String("<!ENTITY")))
                    return fail(QStringLiteral("the document declares entities, which property lists never need"));
                break;
            case QXmlStreamReader::EntityReference:
                return fail(QStringLiteral("the entity \"%1\" is not allowed").arg(m_xml.name()));
            case QXmlStreamReader::Invalid:
                return failXml();
            default:
                break;
            }
        }
        // atEnd() is true after an error as well as at the real end, so the two have to be told
        // apart here.
        return m_xml.hasError() ? failXml() : fail(QStringLiteral("the document ends early"));
    }

    bool readDocument(PlistValue &out)
    {
        if (!nextElement())
            return false;
        if (!m_xml.isStartElement())
            return fail(QStringLiteral("the document has no root element"));
        // The plist wrapper is optional: a document whose root is directly a dict, or another
        // value element, is read as that value.
        if (m_xml.name() == QLatin1String("plist")) {
            if (!nextElement())
                return false;
            if (m_xml.isEndElement())
                return fail(QStringLiteral("the plist element holds no value"));
            // After the value, the next tag has to be the end of plist; a start tag there means a
            // second value.
            if (!readValue(0, out) || !nextElement())
                return false;
            if (m_xml.isStartElement())
                return fail(QStringLiteral("the plist element holds more than one value"));
        } else if (!readValue(0, out)) {
            return false;
        }
        // Whatever follows the root must still be well-formed.
        while (!m_xml.atEnd()) {
            // The stream reports a problem only when it gets to it, so without reading to the end,
            // damage after the root would go unnoticed.
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::Invalid)
                return failXml();
            if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace())
                return fail(QStringLiteral("text follows the root element"));
        }
        return !m_xml.hasError() || failXml();
    }

    // Text of the current element, which may hold no element of its own.
    bool elementText(QString &text)
    {
        // A child element makes the stream raise an error, which is reported like any other XML
        // error. On success the stream stands on this element's end tag.
        text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            return failXml();
        return true;
    }

    bool readValue(int depth, PlistValue &out)
    {
        // Depth grows by one with each dict or array, starting from 0 at the root, and bounds the
        // recursion between this method and the two container readers. Depth 512 is still read and
        // 513 is refused.
        if (depth > PlistReader::maximumDepth)
            return fail(QStringLiteral("values are nested more than %1 deep").arg(PlistReader::maximumDepth));
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("dict"))
            return readDictionary(depth, out);
        if (name == QLatin1String("array"))
            return readArray(depth, out);
        // Containers are dealt with above because reading them as text would fail on their first
        // child. What remains may hold text only, so the text is fetched before the name is
        // checked.
        QString text;
        if (!elementText(text))
            return false;
        // String text is kept exactly as it stands, white space included, while the numbers and
        // dates below are trimmed.
        if (name == QLatin1String("string")) {
            out = PlistValue(text);
            return true;
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            if (!text.trimmed().isEmpty())
                return fail(QStringLiteral("the %1 element holds text").arg(name));
            out = PlistValue(name == QLatin1String("true"));
            return true;
        }
        if (name == QLatin1String("integer"))
            return readInteger(text.trimmed(), out);
        if (name == QLatin1String("real"))
            return readReal(text.trimmed(), out);
        if (name == QLatin1String("date"))
            return readDate(text.trimmed(), out);
        if (name == QLatin1String("data")) {
            // Data is normally wrapped and indented, but the strict decoding below stops at any
            // character outside the base64 alphabet, so white space has to go first.
            QByteArray base64 = text.toLatin1();
            base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
            auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("the data element does not hold valid base64"));
            out = PlistValue(std::move(decoded.decoded));
            return true;
        }
        return fail(QStringLiteral("\"%1\" is not a property-list element").arg(name));
    }

    bool readDictionary(int depth, PlistValue &out)
    {
        PlistDictionary dictionary;
        while (true) {
            if (!nextElement())
                return false;
            // Each value read below ends on its own end tag, so an end tag seen here can only be
            // the dictionary's.
            if (m_xml.isEndElement())
                break;
            if (m_xml.name() != QLatin1String("key"))
                return fail(QStringLiteral("a dictionary holds \"%1\" where a key belongs").arg(m_xml.name()));
            QString key;
            if (!elementText(key) || !nextElement())
                return false;
            // This end tag closes the dictionary right after a key, as in
            // <dict><key>a</key></dict>.
            if (m_xml.isEndElement())
                return fail(QStringLiteral("the key \"%1\" has no value").arg(key));
            PlistValue value;
            if (!readValue(depth + 1, value))
                return false;
            // A repeated key takes the later value but keeps the position of its first appearance.
            dictionary.insert(key, std::move(value));
        }
        out = PlistValue(std::move(dictionary));
        return true;
    }

    bool readArray(int depth, PlistValue &out)
    {
        PlistArray items;
        while (true) {
            if (!nextElement())
                return false;
            if (m_xml.isEndElement())
                break;
            PlistValue item;
            if (!readValue(depth + 1, item))
                return false;
            items.push_back(std::move(item));
        }
        // The caller's value is set only once the closing tag has been seen, so a half-read array
        // is never handed out.
        out = PlistValue(std::move(items));
        return true;
    }

    bool readInteger(const QString &text, PlistValue &out)
    {
        // The sign is taken off first so that it works with both bases: "-0x10" becomes the digits
        // "10" in base 16 and ends as -16. Requiring a digit up front for decimals refuses an
        // empty string and a second sign, as in "+-5".
        QStringView digits(text);
        const bool negative = digits.startsWith(QLatin1Char('-'));
        if (negative || digits.startsWith(QLatin1Char('+')))
            digits = digits.mid(1);
        bool ok = false;
        quint64 magnitude = 0;
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            magnitude = digits.mid(2).toULongLong(&ok, 16);
        else if (!digits.isEmpty() && digits.front().isDigit())
            magnitude = digits.toULongLong(&ok, 10);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is not an integer").arg(text.left(40)));
        // The negative range reaches one further than the positive one: 9223372036854775808 is
        // accepted only with a minus sign.
        const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        if (magnitude > limit)
            return fail(QStringLiteral("the integer %1 does not fit in 64 bits").arg(text.left(40)));
        // Negating as unsigned wraps instead of overflowing. For the smallest integer the
        // magnitude 2^63 maps to itself and converts to the minimum, where negating a signed value
        // could not represent the step in between.
        out = PlistValue(negative ? qint64(0 - magnitude) : qint64(magnitude));
        return true;
    }

    bool readReal(const QString &text, PlistValue &out)
    {
        // The special values are matched by name in any letter case, and cover the spellings
        // XmlWriter produces; only other text goes to the number parser.
        const QString lower = text.toLower();
        double value = 0;
        if (lower == QLatin1String("nan")) {
            value = std::numeric_limits<double>::quiet_NaN();
        } else if (lower == QLatin1String("inf") || lower == QLatin1String("+inf") || lower == QLatin1String("infinity")
            || lower == QLatin1String("+infinity")) {
            value = std::numeric_limits<double>::infinity();
        } else if (lower == QLatin1String("-inf") || lower == QLatin1String("-infinity")) {
            value = -std::numeric_limits<double>::infinity();
        } else {
            bool ok = false;
            value = text.toDouble(&ok);
            if (!ok)
                return fail(QStringLiteral("\"%1\" is not a real number").arg(text.left(40)));
        }
        out = PlistValue(value);
        return true;
    }

    bool readDate(const QString &text, PlistValue &out)
    {
        // The groups are nested, so parts can be left off only from the right: "2001-02Z" matches
        // and means midnight on 1 February 2001, but a time without a day does not.
        static const QRegularExpression pattern(QStringLiteral(
            "^(\\d{4})(?:-(\\d{2})(?:-(\\d{2})(?:T(\\d{2})(?::(\\d{2})(?::(\\d{2}))?)?)?)?)?Z$"));
        const auto match = pattern.match(text);
        auto part = [&](int index, int fallback) {
            return match.capturedLength(index) > 0 ? match.captured(index).toInt() : fallback;
        };
        const QDate date(part(1, 0), part(2, 1), part(3, 1));
        const QTime time(part(4, 0), part(5, 0), part(6, 0));
        // The pattern checks only the shape; QDate and QTime turn down values such as 30 February
        // or hour 25.
        if (!match.hasMatch() || !date.isValid() || !time.isValid())
            return fail(QStringLiteral("\"%1\" is not a date of the form 2001-01-01T00:00:00Z").arg(text.left(40)));
        // 2001-01-02T00:00:00Z is 978393600 in Unix time, and taking off the epoch difference
        // leaves 86400.
        const qint64 unixSeconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
        out = PlistValue(PlistDate {double(unixSeconds - kPlistEpochSince1970)});
        return true;
    }

    // Kept beside the stream because the stream knows its position only in characters, and
    // byteOffset() has to rescan the bytes.
    QByteArray m_bytes;
    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

PlistReadResult PlistReader::readXml(const QByteArray &bytes)
{
    return XmlReader(bytes).read();
}
