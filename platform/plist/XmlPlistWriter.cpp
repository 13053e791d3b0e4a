// XML output byte-for-byte in Apple's layout: the standard declaration and doctype, one tab per nesting level,
// empty containers as <array/> and <dict/>, base64 data on lines of 76 characters at the element's indentation.

#include "PlistWriter.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

// Appends the document to one buffer by recursion. Each value writes its own indentation and ends
// with a line feed, so containers can place their children one after another without adding
// separators. A failure stores a finished sentence in m_error and returns false through all
// levels.
class XmlWriter
{
public:
    PlistWriteResult write(const PlistValue &value)
    {
        PlistWriteResult result;
        m_out = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                  "<plist version=\"1.0\">\n");
        // On failure the bytes stay empty: the partial text, which may stop in the middle of an
        // element, remains in m_out and is not returned. The root has depth 0 because it is not
        // indented inside plist.
        if (!writeValue(value, 0)) {
            result.error = m_error;
            return result;
        }
        m_out += "</plist>\n";
        result.bytes = std::move(m_out);
        return result;
    }

private:
    bool fail(const QString &reason)
    {
        m_error = reason;
        return false;
    }

    // XML 1.0 cannot carry most control characters, U+FFFE/U+FFFF or unpaired surrogates.
    bool escape(const QString &text, QByteArray &out)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const bool lowControl = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
            // Each half of a pair checks its neighbour: a high surrogate needs a low one after it,
            // a low surrogate a high one before it. In high, high, low the first is refused and
            // the other two would form a valid pair.
            bool loneSurrogate = false;
            if (QChar::isHighSurrogate(c))
                loneSurrogate = i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
            else if (QChar::isLowSurrogate(c))
                loneSurrogate = i == 0 || !text[i - 1].isHighSurrogate();
            if (lowControl || loneSurrogate || c == 0xFFFE || c == 0xFFFF)
                return fail(QStringLiteral("The string \"%1\" holds the character U+%2, which an XML property list "
                                           "cannot carry.")
                                .arg(text.left(40))
                                .arg(int(c), 4, 16, QLatin1Char('0')));
        }
        // Escaping comes first. Literal "&quot;" in the text has by then become "&amp;quot;", so
        // the quote replacement cannot touch it, and the ampersand of "&#13;" is added too late to
        // be escaped again.
        QString escaped = text.toHtmlEscaped();
        // toHtmlEscaped also turns quotes into entities; Apple writes them plainly.
        escaped.replace(QLatin1String("&quot;"), QLatin1String("\""));
        // A raw carriage return would come back as a line feed.
        escaped.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
        out += escaped.toUtf8();
        return true;
    }

    bool writeValue(const PlistValue &value, int depth)
    {
        const QByteArray indent(depth, '\t');
        switch (value.type()) {
        case PlistValue::Type::Invalid:
            return fail(QStringLiteral("The property list holds an empty value, which cannot be written."));
        case PlistValue::Type::Boolean:
            m_out += indent + (value.toBoolean() ? "<true/>\n" : "<false/>\n");
            return true;
        case PlistValue::Type::Integer:
            m_out += indent + "<integer>" + QByteArray::number(value.toInteger()) + "</integer>\n";
            return true;
        case PlistValue::Type::Real:
            m_out += indent + "<real>" + realText(value.toReal()) + "</real>\n";
            return true;
        case PlistValue::Type::Date: {
            // The date form has no fractions, so seconds are rounded down, also before 2001: -0.5
            // becomes -1 and is written as 2000-12-31T23:59:59Z.
            const double seconds = std::floor(value.toDate().secondsSince2001);
            // Converting NaN, an infinity or a huge double to qint64 is undefined, so those are
            // kept out first. The bound of 1e12 seconds, over 31000 years, is far wider than the
            // year check below, which makes the real cut.
            const QDateTime when = std::isfinite(seconds) && std::abs(seconds) < 1e12
                ? QDateTime::fromSecsSinceEpoch(qint64(seconds + kPlistEpochSince1970), Qt::UTC)
                : QDateTime();
            if (!when.isValid() || when.date().year() < 1 || when.date().year() > 9999)
                return fail(QStringLiteral("A date outside the years 1 to 9999 cannot be written in an XML property "
                                           "list."));
            m_out += indent + "<date>" + when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1()
                + "</date>\n";
            return true;
        }
        case PlistValue::Type::Data: {
            const QByteArray base64 = value.toData().toBase64();
            m_out += indent + "<data>\n";
            // 200 bytes give 268 base64 characters, written as three lines of 76 and one of 40.
            // Empty data gives the two tags with no line between them.
            for (qsizetype at = 0; at < base64.size(); at += 76)
                m_out += indent + base64.mid(at, 76) + "\n";
            m_out += indent + "</data>\n";
            return true;
        }
        case PlistValue::Type::String:
            m_out += indent + "<string>";
            if (!escape(value.toString(), m_out))
                return false;
            m_out += "</string>\n";
            return true;
        case PlistValue::Type::Array: {
            const PlistArray &items = value.array();
            if (items.empty()) {
                m_out += indent + "<array/>\n";
                return true;
            }
            m_out += indent + "<array>\n";
            for (const PlistValue &item : items) {
                if (!writeValue(item, depth + 1))
                    return false;
            }
            m_out += indent + "</array>\n";
            return true;
        }
        case PlistValue::Type::Dictionary: {
            const PlistDictionary &dictionary = value.dictionary();
            if (dictionary.isEmpty()) {
                m_out += indent + "<dict/>\n";
                return true;
            }
            m_out += indent + "<dict>\n";
            for (qsizetype i = 0; i < dictionary.size(); ++i) {
                // The extra tab puts the key at the same level as its value, which is written at
                // depth + 1.
                m_out += indent + "\t<key>";
                if (!escape(dictionary.keyAt(i), m_out))
                    return false;
                m_out += "</key>\n";
                if (!writeValue(dictionary.valueAt(i), depth + 1))
                    return false;
            }
            m_out += indent + "</dict>\n";
            return true;
        }
        }
        return false;
    }

    static QByteArray realText(double value)
    {
        if (std::isnan(value))
            return "nan";
        if (std::isinf(value))
            return value > 0 ? "+infinity" : "-infinity";
        // Negative zero compares equal to zero, so only its sign bit can keep the two apart in the
        // output.
        if (value == 0)
            return std::signbit(value) ? "-0" : "0";
        // Gives the fewest digits that still read back as the same double, so 0.1 is written as
        // "0.1" and not with 17 digits.
        return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    }

    QByteArray m_out;
    QString m_error;
};

} // namespace

PlistWriteResult PlistWriter::toXml(const PlistValue &value)
{
    return XmlWriter().write(value);
}
