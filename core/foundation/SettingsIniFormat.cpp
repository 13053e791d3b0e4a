#include "SettingsIniFormat.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QStringList>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isHexDigit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// Letters, digits and "_-." stand as they are, '/' becomes '\', anything else %XX or %UXXXX.
void appendEscapedKey(const QString &key, QByteArray &out)
{
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_'
            || ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHexDigits[ch >> 4];
            out += kHexDigits[ch & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(ch >> shift) & 0xF];
        }
    }
}

// C-style escapes, in double quotes when the text holds a list or line separator or outer spaces. The text of a
// byte array or a streamed value is Latin-1 and keeps every byte above 0x7E escaped; any other text is UTF-8.
void appendEscapedText(const QString &text, QByteArray &out)
{
    const bool latin1 = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("))
        || text.startsWith(QLatin1String("@DateTime("));
    QString escaped;
    escaped.reserve(text.size() + text.size() / 2);
    bool needsQuotes = false;
    // A numeric escape takes every hex digit after it, so a digit that follows one is escaped too.
    bool escapeHexDigit = false;
    for (const QChar c : text) {
        const char16_t ch = c.unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        if (escapeHexDigit && isHexDigit(ch)) {
            escaped += QLatin1String("\\x") + QString::number(ch, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (ch) {
        case u'\0':
            escaped += QLatin1String("\\0");
            escapeHexDigit = true;
            break;
        case u'\a':
            escaped += QLatin1String("\\a");
            break;
        case u'\b':
            escaped += QLatin1String("\\b");
            break;
        case u'\f':
            escaped += QLatin1String("\\f");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\v':
            escaped += QLatin1String("\\v");
            break;
        case u'"':
        case u'\\':
            escaped += QLatin1Char('\\');
            escaped += c;
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && latin1)) {
                escaped += QLatin1String("\\x") + QString::number(ch, 16);
                escapeHexDigit = true;
            } else {
                escaped += c;
            }
        }
    }
    if (needsQuotes || escaped.startsWith(QLatin1Char(' ')) || escaped.endsWith(QLatin1Char(' ')))
        escaped = QLatin1Char('"') + escaped + QLatin1Char('"');
    out += escaped.toUtf8();
}

// One value as QSettings spells it before escaping.
QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + QLatin1Char(')');
        // A leading '@' would read as one of the forms above.
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    default: {
        // Any other type travels in its streamed form.
        const bool dateTime = value.typeId() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
        }
        return (dateTime ? QLatin1String("@DateTime(") : QLatin1String("@Variant("))
            + QLatin1String(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    }
}

void appendValue(const QVariant &value, QByteArray &out)
{
    // A list of one variant is streamed whole: written as a list it would read back as that one item's text.
    const bool list = value.typeId() == QMetaType::QStringList
        || (value.typeId() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        appendEscapedText(textOf(value), out);
        return;
    }
    const QVariantList items = value.toList();
    // No items reads back as no value, which the list getters answer with an empty list.
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendEscapedText(textOf(items.at(i)), out);
    }
}

} // namespace

QByteArray SettingsIniFormat::encode(const QVariantMap &values)
{
    // The first key level names the section; keys without one stand in [General].
    QMap<QString, QVariantMap> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }

    QByteArray out;
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray name;
        appendEscapedKey(section.key(), name);
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%" + name + ']'; // a group of that name, not the keys without a group
        else
            out += '[' + name + ']';
        out += '\n';
        for (auto it = section->constBegin(); it != section->constEnd(); ++it) {
            appendEscapedKey(it.key(), out);
            out += '=';
            appendValue(it.value(), out);
            out += '\n';
        }
    }
    return out;
}
