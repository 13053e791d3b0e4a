// OpenStep text property lists: quoted or bare strings, <hex data>, ( arrays ) and { dictionaries; } with
// // and /* */ comments. Every leaf is a string, as the format has no other scalar types.

#include "PlistReader.h"

#include <QStringDecoder>

namespace {

// The slash is included, so /usr/lib needs no quotes. It also makes a//b one bare string, as
// comments are looked for between tokens and not inside them.
bool isBareCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
        || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

// Returns -1 for a character that is not a hexadecimal digit, since 0 is a valid result.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A recursive descent parser over m_pos. Each value-reading method starts with m_pos on the first
// character of its value and, on success, leaves it just past the last. Space and comments between
// tokens are skipped by the methods that read the document, arrays and dictionaries. After a
// failure m_pos is not restored; the false result travels up to read().
class OpenStepReader
{
public:
    explicit OpenStepReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        // Skips the byte order mark by moving the position instead of trimming the bytes, so error
        // offsets still count from the start of the input.
        if (m_bytes.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }

    PlistReadResult read()
    {
        PlistValue value;
        if (readDocument(value))
            return PlistReadResult::success(PlistFormat::OpenStep, std::move(value));
        return PlistReadResult::failure(PlistFormat::OpenStep, m_failedAt, m_error);
    }

private:
    bool fail(qint64 at, const QString &reason)
    {
        m_failedAt = at;
        m_error = reason;
        return false;
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    // The caller must have ruled out atEnd() first.
    char peek() const { return m_bytes[m_pos]; }

    // Succeeds when there is nothing to skip and also at the end of the input, so callers still
    // have to test atEnd(). Only an unclosed block comment makes it fail.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '/') {
                // The line break itself is left for the whitespace branch on the next round. The
                // end of the input closes such a comment too.
                while (!atEnd() && peek() != '\n' && peek() != '\r')
                    ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '*') {
                const qsizetype close = m_bytes.indexOf("*/", m_pos + 2);
                if (close < 0)
                    return fail(m_pos, QStringLiteral("a comment is never closed"));
                m_pos = close + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool readDocument(PlistValue &out)
    {
        if (!skipSpaceAndComments())
            return false;
        if (atEnd())
            return fail(m_pos, QStringLiteral("the document holds no value"));
        if (!readValue(0, out) || !skipSpaceAndComments())
            return false;
        // Exactly one value is allowed. For a = b; the reader takes a as the value and then fails
        // at the equals sign.
        if (!atEnd())
            return fail(m_pos, QStringLiteral("unexpected text follows the value"));
        return true;
    }

    // Must not be called at the end of the input, as it peeks at once. The top value has depth 0
    // and each array or dictionary passes depth + 1 to its contents, which bounds the recursion.
    bool readValue(int depth, PlistValue &out)
    {
        if (depth > PlistReader::maximumDepth)
            return fail(m_pos, QStringLiteral("values are nested more than %1 deep").arg(PlistReader::maximumDepth));
        const char c = peek();
        if (c == '{')
            return readDictionary(depth, out);
        if (c == '(')
            return readArray(depth, out);
        if (c == '<')
            return readData(out);
        QString text;
        if (!readString(text))
            return false;
        out = PlistValue(text);
        return true;
    }

    bool readString(QString &out)
    {
        if (atEnd())
            return fail(m_pos, QStringLiteral("a value is missing at the end"));
        const char c = peek();
        if (c == '"' || c == '\'')
            return readQuoted(out);
        const qsizetype start = m_pos;
        while (!atEnd() && isBareCharacter(peek()))
            ++m_pos;
        // No progress means the character is neither a quote nor a bare character, such as the
        // comma in (,). Without this check the result would be an empty string and the error would
        // be lost.
        if (m_pos == start)
            return fail(m_pos, QStringLiteral("the character '%1' cannot start a value").arg(QChar::fromLatin1(c)));
        // Latin-1 conversion is exact here, because isBareCharacter() admits only ASCII.
        out = QString::fromLatin1(m_bytes.constData() + start, m_pos - start);
        return true;
    }

    // Appends the UTF-8 bytes in [from, to) to `out`, refusing malformed UTF-8.
    bool appendUtf8(qsizetype from, qsizetype to, QString &out)
    {
        // Empty runs are normal, for instance between two escapes in a row.
        if (to <= from)
            return true;
        // With the Stateless flag, a character cut short at the end of the run counts as an error
        // instead of being held back for a later call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(QByteArrayView(m_bytes).sliced(from, to - from));
        if (decoder.hasError())
            return fail(from, QStringLiteral("a string is not valid UTF-8"));
        out += text;
        return true;
    }

    // Appends to `out`, so the caller passes an empty string. Plain bytes are gathered as a run
    // from runStart and decoded when a backslash or the closing quote ends it. Scanning single
    // bytes works because neither of those bytes can occur inside a multi-byte UTF-8 character.
    // For "x\ty" the parts are the run x, a tab and the run y.
    bool readQuoted(QString &out)
    {
        const char quote = peek();
        // Remembered so that a string without an end is reported where it opened and not at the
        // end of the input.
        const qsizetype open = m_pos++;
        qsizetype runStart = m_pos;
        while (true) {
            if (atEnd())
                return fail(open, QStringLiteral("a quoted string is never closed"));
            const char c = peek();
            if (c == quote) {
                if (!appendUtf8(runStart, m_pos, out))
                    return false;
                ++m_pos;
                return true;
            }
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            if (!appendUtf8(runStart, m_pos, out))
                return false;
            const qsizetype escapeAt = m_pos++;
            if (atEnd())
                return fail(open, QStringLiteral("a quoted string is never closed"));
            const char e = m_bytes[m_pos++];
            switch (e) {
            case 'a': out += QChar(0x07); break;
            case 'b': out += QChar(0x08); break;
            case 'f': out += QChar(0x0C); break;
            case 'n': out += QChar(0x0A); break;
            case 'r': out += QChar(0x0D); break;
            case 't': out += QChar(0x09); break;
            case 'v': out += QChar(0x0B); break;
            case 'U': {
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = atEnd() ? -1 : hexValue(peek());
                    if (digit < 0)
                        return fail(escapeAt, QStringLiteral("a \\U escape needs four hexadecimal digits"));
                    code = code * 16 + digit;
                    ++m_pos;
                }
                out += QChar(char16_t(code));
                break;
            }
            default:
                // Takes one to three octal digits. \101 is 64 + 1 = 65, the letter A, and \400 is
                // 256 and therefore refused. In \18 the loop stops at the 8, which then begins the
                // next run.
                if (e >= '0' && e <= '7') {
                    int code = e - '0';
                    for (int i = 0; i < 2 && !atEnd() && peek() >= '0' && peek() <= '7'; ++i)
                        code = code * 8 + (m_bytes[m_pos++] - '0');
                    if (code > 0xFF)
                        return fail(escapeAt, QStringLiteral("an octal escape is above \\377"));
                    out += QChar(char16_t(code));
                } else {
                    // \\, \", \' and any other character stand for themselves.
                    --m_pos;
                    // The run now starts at the escaped character itself, so the backslash is left
                    // out of the text.
                    runStart = m_pos;
                    ++m_pos;
                    // Keep multi-byte characters whole.
                    while (!atEnd() && (uchar(peek()) & 0xC0) == 0x80)
                        ++m_pos;
                    if (!appendUtf8(runStart, m_pos, out))
                        return false;
                }
                break;
            }
            // The next run begins after the escape; otherwise the source text of the escape would
            // be copied into the result as well.
            runStart = m_pos;
        }
    }

    bool readData(PlistValue &out)
    {
        const qsizetype open = m_pos++;
        QByteArray data;
        // Holds the first digit of a byte until the second arrives, with -1 for none. White space
        // does not reset it, so <4 8> is the single byte 0x48, and <> gives empty data.
        int pending = -1;
        while (true) {
            if (atEnd())
                return fail(open, QStringLiteral("a data value is never closed"));
            const char c = m_bytes[m_pos];
            if (c == '>') {
                if (pending >= 0)
                    return fail(m_pos, QStringLiteral("a data value has an odd number of hexadecimal digits"));
                ++m_pos;
                break;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_pos;
                continue;
            }
            const int digit = hexValue(c);
            if (digit < 0)
                return fail(m_pos, QStringLiteral("a data value holds the character '%1'").arg(QChar::fromLatin1(c)));
            if (pending < 0) {
                pending = digit;
            } else {
                data.append(char(pending * 16 + digit));
                pending = -1;
            }
            ++m_pos;
        }
        out = PlistValue(std::move(data));
        return true;
    }

    bool readArray(int depth, PlistValue &out)
    {
        ++m_pos;
        PlistArray items;
        while (true) {
            if (!skipSpaceAndComments())
                return false;
            if (atEnd())
                return fail(m_pos, QStringLiteral("an array is never closed"));
            if (peek() == ')') {
                ++m_pos;
                break;
            }
            PlistValue item;
            if (!readValue(depth + 1, item) || !skipSpaceAndComments())
                return false;
            items.push_back(std::move(item));
            if (atEnd())
                return fail(m_pos, QStringLiteral("an array is never closed"));
            // After a comma the loop goes back to the test for the closing parenthesis, so (a, b,)
            // is accepted and has two items. A closing parenthesis found here is left for that
            // same test to consume.
            if (peek() == ',') {
                ++m_pos;
            } else if (peek() != ')') {
                return fail(m_pos, QStringLiteral("array items must be separated by commas"));
            }
        }
        out = PlistValue(std::move(items));
        return true;
    }

    bool readDictionary(int depth, PlistValue &out)
    {
        ++m_pos;
        PlistDictionary dictionary;
        while (true) {
            if (!skipSpaceAndComments())
                return false;
            if (atEnd())
                return fail(m_pos, QStringLiteral("a dictionary is never closed"));
            if (peek() == '}') {
                ++m_pos;
                break;
            }
            QString key;
            // Keys go through readString() and not readValue(), so a key can be quoted or bare but
            // never a container or data.
            if (!readString(key) || !skipSpaceAndComments())
                return false;
            if (atEnd() || peek() != '=')
                return fail(m_pos, QStringLiteral("the key \"%1\" is not followed by '='").arg(key.left(40)));
            ++m_pos;
            if (!skipSpaceAndComments())
                return false;
            if (atEnd())
                return fail(m_pos, QStringLiteral("the key \"%1\" has no value").arg(key.left(40)));
            PlistValue value;
            if (!readValue(depth + 1, value) || !skipSpaceAndComments())
                return false;
            // The semicolon is required after the last entry too, and the entry is stored only
            // once it has been seen.
            if (atEnd() || peek() != ';')
                return fail(m_pos, QStringLiteral("the entry \"%1\" is not ended by ';'").arg(key.left(40)));
            ++m_pos;
            // When a key occurs twice the later value wins, in the place of the first.
            dictionary.insert(key, std::move(value));
        }
        out = PlistValue(std::move(dictionary));
        return true;
    }

    // Being const, it makes operator[] return plain characters and never detach the shared bytes.
    const QByteArray m_bytes;
    qsizetype m_pos = 0;
    QString m_error;
    qint64 m_failedAt = -1;
};

} // namespace

PlistReadResult PlistReader::readOpenStep(const QByteArray &bytes)
{
    return OpenStepReader(bytes).read();
}
