/*
 * Parses by recursive descent with a single position that only moves forward: each value reader
 * starts at its value's first character and, on success, leaves the position just past the last.
 * Failure travels up as false, while the message and its position are kept in the reader until the
 * end. Blanks and comments are skipped around values by the callers, so a value reader expects to
 * stand on the value itself. Each parse has its own reader, so nothing carries over from one text
 * to the next.
 */
#include "PBXParser.h"

namespace {

class Reader
{
public:
    explicit Reader(const QString &text)
        : m_text(text)
    {
    }

    PBXParseResult run()
    {
        PBXParseResult result;
        // This condition is also false after a successful read, because the position is then at
        // the end of the text. That is why the outcome is judged by m_error below.
        if (skipTrivia() && value(result.root, 0) && skipTrivia() && m_position < m_text.size())
            fail(m_position, QStringLiteral("unexpected text after the project"));
        if (!m_error.isEmpty()) {
            result.root = PBXNode();
            result.error
                = QStringLiteral("The project file cannot be read at character %1: %2.").arg(m_errorAt).arg(m_error);
            result.offset = m_errorAt;
        }
        return result;
    }

private:
    // A reference and not a copy, so the text must outlive the reader; parse creates and uses the
    // reader within one expression.
    const QString &m_text;
    qsizetype m_position = 0;
    QString m_error;
    qsizetype m_errorAt = -1;

    // Keeps the first problem, so a later call cannot replace the message nearest to the cause. It
    // returns false so that callers can report and leave in one statement.
    bool fail(qsizetype at, const QString &problem)
    {
        if (m_error.isEmpty()) {
            m_error = problem;
            m_errorAt = at;
        }
        return false;
    }

    bool atEnd() const { return m_position >= m_text.size(); }
    // Past the end this gives the null character, which equals none of the delimiters, so callers
    // can compare without a bounds check of their own.
    QChar peek(qsizetype ahead = 0) const
    {
        return m_position + ahead < m_text.size() ? m_text[m_position + ahead] : QChar();
    }
    bool startsComment() const
    {
        return peek() == QLatin1Char('/') && (peek(1) == QLatin1Char('*') || peek(1) == QLatin1Char('/'));
    }

    // White space and comments; the text of the first block comment goes to `comment` when asked for.
    bool skipTrivia(QString *comment = nullptr)
    {
        while (!atEnd()) {
            if (peek().isSpace()) {
                ++m_position;
            } else if (peek() == QLatin1Char('/') && peek(1) == QLatin1Char('*')) {
                const qsizetype close = m_text.indexOf(QLatin1String("*/"), m_position + 2);
                if (close < 0)
                    return fail(m_position, QStringLiteral("a comment is not closed"));
                if (comment && comment->isNull())
                    *comment = m_text.mid(m_position + 2, close - m_position - 2).trimmed();
                m_position = close + 2;
            } else if (peek() == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
                while (!atEnd() && peek() != QLatin1Char('\n') && peek() != QLatin1Char('\r'))
                    ++m_position;
            } else {
                break;
            }
        }
        return true;
    }

    // Moves to the next member of the dictionary or array opened at `node.start`: false on a failure;
    // `closed` set, and the node's end recorded, at its closing character.
    bool nextMember(PBXNode &node, QChar closing, bool &closed)
    {
        if (!skipTrivia())
            return false;
        // The position reported is that of the opening character, since the end of the text would
        // not tell which container was left open.
        if (atEnd())
            return fail(node.start,
                node.isDictionary() ? QStringLiteral("a dictionary is not closed")
                                    : QStringLiteral("an array is not closed"));
        if (peek() == closing) {
            ++m_position;
            node.end = m_position;
            closed = true;
        }
        return true;
    }

    // The top value has depth 0 and each container adds one, so a value at depth 256 is still read
    // and one at 257 is refused. Nested values come through here, which makes this one check
    // enough to bound the recursion.
    bool value(PBXNode &node, int depth)
    {
        if (depth > PBXParser::maximumDepth)
            return fail(m_position, QStringLiteral("values are nested too deeply"));
        if (atEnd())
            return fail(m_position, QStringLiteral("the file ends where a value should be"));
        const QChar c = peek();
        if (c == QLatin1Char('{'))
            return dictionary(node, depth);
        if (c == QLatin1Char('('))
            return array(node, depth);
        if (c == QLatin1Char('<'))
            return data(node);
        return string(node);
    }

    bool string(PBXNode &node)
    {
        node.kind = PBXNode::Kind::String;
        node.start = m_position;
        if (peek() == QLatin1Char('"'))
            return quoted(node);
        while (!atEnd() && PBXParser::isUnquotedCharacter(peek()) && !startsComment())
            ++m_position;
        // Refusing an empty run also means that a string member always consumes text, so the loops
        // over members cannot stand still.
        if (m_position == node.start)
            return fail(m_position, QStringLiteral("\"%1\" is not allowed here").arg(peek()));
        node.text = m_text.mid(node.start, m_position - node.start);
        node.end = m_position;
        return true;
    }

    // The recorded range includes both quotes while the text is the decoded value, so the length
    // of one says nothing about the other.
    bool quoted(PBXNode &node)
    {
        ++m_position;
        QString text;
        while (true) {
            if (atEnd())
                return fail(node.start, QStringLiteral("a quoted string is not closed"));
            const QChar c = peek();
            ++m_position;
            if (c == QLatin1Char('"'))
                break;
            if (c != QLatin1Char('\\')) {
                text += c;
                continue;
            }
            if (atEnd())
                return fail(node.start, QStringLiteral("a quoted string is not closed"));
            const QChar escaped = peek();
            ++m_position;
            switch (escaped.unicode()) {
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 'a':
                text += QChar(0x07);
                break;
            case 'b':
                text += QChar(0x08);
                break;
            case 'f':
                text += QChar(0x0C);
                break;
            case 'v':
                text += QChar(0x0B);
                break;
            // Up to four hexadecimal digits make one UTF-16 unit: "\U00e9" gives 14 * 16 + 9 =
            // 233. A character beyond that range takes two such escapes, and without a digit the
            // "U" stands for itself.
            case 'U': {
                uint code = 0;
                int digits = 0;
                while (digits < 4 && !atEnd() && isHexDigit(peek())) {
                    code = code * 16 + uint(QString(peek()).toUInt(nullptr, 16));
                    ++m_position;
                    ++digits;
                }
                text += digits ? QChar(char16_t(code)) : QLatin1Char('U');
                break;
            }
            default:
                if (escaped >= QLatin1Char('0') && escaped <= QLatin1Char('7')) {
                    uint code = escaped.unicode() - '0';
                    // The first digit is already in `code`, so at most two more follow. "\101"
                    // runs through 1 and 8 to 65, the letter A; "\777" comes to 511, and the mask
                    // leaves 255.
                    for (int digits = 1; digits < 3 && peek() >= QLatin1Char('0') && peek() <= QLatin1Char('7');
                         ++digits) {
                        code = code * 8 + (peek().unicode() - '0');
                        ++m_position;
                    }
                    text += QChar(char16_t(code & 0xFF));
                } else {
                    text += escaped; // \" \\ \' and anything unknown stand for themselves
                }
            }
        }
        node.text = text;
        node.end = m_position;
        return true;
    }

    static bool isHexDigit(QChar c)
    {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    }

    // Blanks between the digits are dropped, so "<0f bd>" gives "0fbd". Comments are not
    // recognised inside data.
    bool data(PBXNode &node)
    {
        node.kind = PBXNode::Kind::Data;
        node.start = m_position;
        ++m_position;
        while (!atEnd() && peek() != QLatin1Char('>')) {
            if (isHexDigit(peek()))
                node.text += peek();
            else if (!peek().isSpace())
                return fail(m_position, QStringLiteral("data holds a character that is not hexadecimal"));
            ++m_position;
        }
        if (atEnd())
            return fail(node.start, QStringLiteral("data is not closed"));
        ++m_position;
        node.end = m_position;
        return true;
    }

    bool dictionary(PBXNode &node, int depth)
    {
        node.kind = PBXNode::Kind::Dictionary;
        node.start = m_position++;
        bool closed = false;
        while (nextMember(node, QLatin1Char('}'), closed) && !closed) {
            PBXEntry entry;
            entry.keyStart = m_position;
            PBXNode key;
            // The string reader would refuse these characters as well; testing them first gives a
            // message that names the real problem.
            if (peek() == QLatin1Char('{') || peek() == QLatin1Char('(') || peek() == QLatin1Char('<'))
                return fail(m_position, QStringLiteral("a dictionary key must be a string"));
            if (!string(key) || !skipTrivia(&entry.keyComment))
                return false;
            entry.key = key.text;
            if (peek() != QLatin1Char('='))
                return fail(m_position, QStringLiteral("\"=\" is missing after the key \"%1\"").arg(entry.key));
            ++m_position;
            if (!skipTrivia() || !value(entry.value, depth + 1) || !skipTrivia())
                return false;
            if (peek() != QLatin1Char(';'))
                return fail(m_position, QStringLiteral("\";\" is missing after the value of \"%1\"").arg(entry.key));
            // The ";" is required after the last entry too. A comment between the value and the
            // ";" is not stored, but it lies between the two recorded positions, and setValue
            // relies on that to replace it.
            entry.terminator = m_position++;
            node.entries.push_back(std::move(entry));
        }
        // `closed` is still false when nextMember failed, so it is the right result for both ways
        // out of the loop.
        return closed;
    }

    bool array(PBXNode &node, int depth)
    {
        node.kind = PBXNode::Kind::Array;
        node.start = m_position++;
        bool closed = false;
        while (nextMember(node, QLatin1Char(')'), closed) && !closed) {
            PBXElement element;
            if (!value(element.value, depth + 1) || !skipTrivia())
                return false;
            // Only the last element may go without a comma. "(A, B, )" and "(A, B)" both give two
            // elements, and in the second B keeps the separator -1 that appendElement looks for.
            const bool separated = peek() == QLatin1Char(',');
            if (separated)
                element.separator = m_position++;
            node.elements.push_back(std::move(element));
            if (!separated && peek() != QLatin1Char(')'))
                return fail(m_position, QStringLiteral("\",\" is missing between array elements"));
        }
        return closed;
    }
};

} // namespace

// Accepts more than PBXDocument::quoted leaves bare, such as "-", ":" and letters beyond ASCII. A
// slash passes as well, so telling it from the start of a comment is up to the reader.
bool PBXParser::isUnquotedCharacter(QChar c)
{
    if (c.isSpace() || c.isNull())
        return false;
    return !QStringLiteral("{}()=;,\"<>").contains(c);
}

PBXParseResult PBXParser::parse(const QString &text)
{
    return Reader(text).run();
}
