/*
 * Parses JSON text in one pass into a flat list of nodes, then converts values when a reader asks
 * for them. A container's node comes before its children, and its end is the index just past its
 * last descendant, so member and elements can step over whole subtrees. Nodes hold positions in
 * m_text rather than copies, so the bytes given to read must stay alive and unchanged. The record
 * and list readers point to the tape and must not outlive it. Whatever the tape doesn't take ends
 * in refuse, which gives neither path nor reason.
 */
#include "JsonTape.h"

#include <QHash>
#include <QStringDecoder>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Deeper than any record nests; a document reader can take over from there.
constexpr int kTapeDepthLimit = 64;

// The one way out for text or values that this reader won't handle. Being noreturn, it lets
// functions end in a call to it without a return value.
[[noreturn]] void refuse()
{
    throw JsonTapeRefused();
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no hex digit. scanString tests for that, so string() can add up
// the digits without testing again.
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

// Eight bytes at once: whether any is a quote, a backslash, a control character or not ASCII.
bool wordNeedsCare(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    // Subtracting 1 from a zero byte borrows and sets its high bit; "& ~x" drops bytes whose high
    // bit was set before. Comparing with a character is done by XOR, which turns a matching byte
    // into zero.
    const auto hasZero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    // The same trick for bytes below 0x20: 0x1F - 0x20 wraps to 0xFF and is flagged, while a space
    // gives 0 and is not. A borrow can spill into the next byte, but only from a byte that is
    // itself a hit, so the yes or no stays right.
    const std::uint64_t control = (word - ones * 0x20) & ~word & highs;
    return (word & highs) || control || hasZero(word ^ (ones * '"')) || hasZero(word ^ (ones * '\\'));
}

// The length of the well-formed UTF-8 sequence at `at` (its lead byte not ASCII), or 0.
qsizetype utf8SequenceLength(const unsigned char *at, qsizetype available)
{
    const unsigned char lead = at[0];
    // Tests the bound before it reads the byte. The narrower ranges passed for some second bytes
    // shut out overlong forms, surrogates and values above U+10FFFF: E0 80 80 fails because E0
    // needs at least A0 next.
    const auto continuation = [&](qsizetype i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < available && at[i] >= low && at[i] <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead == 0xE0)
        return continuation(1, 0xA0) && continuation(2) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return continuation(1) && continuation(2) ? 3 : 0;
    if (lead == 0xED) // no surrogates
        return continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
    if (lead == 0xF0)
        return continuation(1, 0x90) && continuation(2) && continuation(3) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
    if (lead == 0xF4)
        return continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
    // Stray continuation bytes and the leads C0, C1 and F5 to FF end here.
    return 0;
}

} // namespace

qsizetype JsonTape::skipSpace(QByteArrayView text, qsizetype position)
{
    while (position < text.size() && isJsonSpace(text[position]))
        ++position;
    return position;
}

// The value's root becomes node 0, and position is left just past the value. What follows it is
// not examined, so the caller decides whether more text may come. Clearing the nodes makes indexes
// from an earlier read meaningless.
void JsonTape::read(QByteArrayView text, qsizetype &position)
{
    m_text = text;
    m_nodes.clear();
    position = skipSpace(text, position);
    value(position, 0);
}

void JsonTape::value(qsizetype &position, int depth)
{
    // The depth bounds the recursion: the root is at depth 0, a value at depth 64 is still taken,
    // and one at 65 is refused.
    if (depth > kTapeDepthLimit || position >= m_text.size())
        refuse();
    // Kept as an index, not a reference, because nested calls append nodes and may move the whole
    // list.
    const std::uint32_t index = std::uint32_t(m_nodes.size());
    m_nodes.push_back(Node {position, 0, 0, Kind::null, false});
    const char first = m_text[position];
    switch (first) {
    case '{':
    case '[': {
        const bool object = first == '{';
        const char close = object ? '}' : ']';
        m_nodes[index].kind = object ? Kind::object : Kind::array;
        position = skipSpace(m_text, position + 1);
        // An empty container is settled here, so the loop below can demand a member or element on
        // each pass, also after a comma.
        if (position < m_text.size() && m_text[position] == close) {
            ++position;
            break;
        }
        for (;;) {
            if (object) {
                if (position >= m_text.size() || m_text[position] != '"')
                    refuse();
                Node key {position, 0, 0, Kind::string, false};
                scanString(position, key);
                // A key's end is the index after its own, which is where its value goes. For
                // {"a":1} the object is node 0 with end 3, the key is node 1 with end 2, and the
                // number is node 2 with end 3.
                key.end = std::uint32_t(m_nodes.size() + 1);
                m_nodes.push_back(key);
                position = skipSpace(m_text, position);
                if (position >= m_text.size() || m_text[position] != ':')
                    refuse();
                position = skipSpace(m_text, position + 1);
            }
            value(position, depth + 1);
            position = skipSpace(m_text, position);
            if (position >= m_text.size())
                refuse();
            if (m_text[position] == ',') {
                // Going round again makes a trailing comma fail: in [1,] the bracket is taken for
                // the start of a number and refused.
                position = skipSpace(m_text, position + 1);
                continue;
            }
            if (m_text[position] != close)
                refuse();
            ++position;
            break;
        }
        break;
    }
    case '"':
        m_nodes[index].kind = Kind::string;
        // Passing a reference into the list is fine here because scanString adds no nodes.
        scanString(position, m_nodes[index]);
        break;
    case 't':
        m_nodes[index].kind = Kind::boolean;
        m_nodes[index].flag = true;
        expectWord(position, "true");
        break;
    case 'f':
        m_nodes[index].kind = Kind::boolean;
        expectWord(position, "false");
        break;
    case 'n':
        expectWord(position, "null");
        break;
    default:
        m_nodes[index].kind = Kind::number;
        scanNumber(position, m_nodes[index]);
        break;
    }
    // Looked up again after the children were added. A string's length was already set by
    // scanString, without its quotes; other kinds span from their first character to the current
    // position.
    Node &node = m_nodes[index];
    if (node.kind != Kind::string)
        node.length = position - node.begin;
    node.end = std::uint32_t(m_nodes.size());
}

// Doesn't look at what follows the word. In a container, [truex] fails on the x, because a comma
// or the closing bracket must come next.
void JsonTape::expectWord(qsizetype &position, const char *word)
{
    const qsizetype length = qsizetype(std::strlen(word));
    if (m_text.size() - position < length || std::memcmp(m_text.data() + position, word, size_t(length)) != 0)
        refuse();
    position += length;
}

// Starts at the opening quote and ends just past the closing one. It checks the content without
// converting it, and sets flag when there is an escape, so that string() knows whether a plain
// conversion will do.
void JsonTape::scanString(qsizetype &position, Node &node)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_text.data());
    const qsizetype size = m_text.size();
    qsizetype at = position + 1;
    node.begin = at;
    for (;;) {
        // Plain text goes eight bytes at a time.
        while (size - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            // Drops to single steps as soon as one of the eight bytes needs a closer look; once
            // that byte is dealt with, the outer loop tries whole words again.
            if (wordNeedsCare(word))
                break;
            at += 8;
        }
        if (at >= size)
            refuse();
        const unsigned char c = bytes[at];
        if (c == '"')
            break;
        if (c == '\\') {
            node.flag = true;
            if (at + 1 >= size)
                refuse();
            // strchr also finds the terminating zero of its list, so an escaped zero byte needs
            // its own test below.
            const char escaped = char(bytes[at + 1]);
            if (escaped == 'u') {
                // The escape takes six bytes, the backslash and the u included.
                if (size - at < 6)
                    refuse();
                int unit = 0;
                for (int i = 2; i < 6; ++i) {
                    const int digit = hexValue(char(bytes[at + i]));
                    if (digit < 0)
                        refuse();
                    unit = unit * 16 + digit;
                }
                // Surrogates, paired or not, are the document reader's.
                if (unit >= 0xD800 && unit <= 0xDFFF)
                    refuse();
                at += 6;
            } else if (std::strchr("\"\\/bfnrt", escaped) && escaped != '\0') {
                at += 2;
            } else {
                refuse();
            }
        } else if (c < 0x20) {
            refuse();
        } else if (c < 0x80) {
            ++at;
        } else {
            // Validated here so that the later conversion has no broken sequences to replace.
            const qsizetype length = utf8SequenceLength(bytes + at, size - at);
            if (length == 0)
                refuse();
            at += length;
        }
    }
    node.length = at - node.begin;
    position = at + 1;
}

// Accepts the JSON number grammar and no more: no plus sign in front, no bare point, and at least
// one digit after a point or an exponent mark.
void JsonTape::scanNumber(qsizetype &position, Node &node)
{
    const qsizetype size = m_text.size();
    qsizetype at = position;
    bool negative = false;
    if (at < size && m_text[at] == '-') {
        negative = true;
        ++at;
    }
    if (at >= size || !isDigit(m_text[at]))
        refuse();
    bool allZero = true;
    // A leading zero stands alone. For 01 the scan stops after the 0, and within a container the 1
    // is then refused as neither comma nor close.
    if (m_text[at] == '0') {
        ++at;
    } else {
        // The first digit here is not 0, so one pass is enough to know that the number isn't zero.
        while (at < size && isDigit(m_text[at])) {
            allZero = false;
            ++at;
        }
    }
    bool integer = true;
    if (at < size && m_text[at] == '.') {
        integer = false;
        ++at;
        if (at >= size || !isDigit(m_text[at]))
            refuse();
        while (at < size && isDigit(m_text[at])) {
            // Catches -0.0 and -0.00 as zeros, while -0.5 clears allZero and goes through. The
            // exponent plays no part: -0e5 is still a zero.
            allZero = allZero && m_text[at] == '0';
            ++at;
        }
    }
    if (at < size && (m_text[at] == 'e' || m_text[at] == 'E')) {
        integer = false;
        ++at;
        if (at < size && (m_text[at] == '+' || m_text[at] == '-'))
            ++at;
        if (at >= size || !isDigit(m_text[at]))
            refuse();
        while (at < size && isDigit(m_text[at]))
            ++at;
    }
    // Whether a negative zero keeps its sign is the document reader's business.
    if (negative && allZero)
        refuse();
    // Records how the number is written, not its value: 1.0 and 1e3 are not flagged as integers.
    node.flag = integer;
    position = at;
}

QString JsonTape::string(std::uint32_t index) const
{
    const Node &node = m_nodes[index];
    if (node.kind != Kind::string)
        refuse();
    const char *begin = m_text.data() + node.begin;
    if (!node.flag)
        return QString::fromUtf8(begin, node.length);
    // A leading byte-order mark: QString::fromUtf8 drops it, and whether the document reader does too when the
    // string also holds escapes is its own business.
    if (node.length >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0)
        refuse();
    // Escapes: the text between them is converted in runs straight into the result.
    QString text(node.length, Qt::Uninitialized);
    QChar *out = text.data();
    // Stateless suits runs that are converted one by one, since scanString has made sure that no
    // sequence is cut at a backslash. ConvertInitialBom keeps a byte-order mark at the start of a
    // run, such as right after an escape, where it is ordinary text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const char *at = begin;
    const char *end = begin + node.length;
    while (at < end) {
        const char *escape = static_cast<const char *>(std::memchr(at, '\\', size_t(end - at)));
        const char *runEnd = escape ? escape : end;
        if (runEnd > at)
            out = utf8.appendToBuffer(out, QByteArrayView(at, runEnd - at));
        if (!escape)
            break;
        // The byte after the backslash exists and is a known escape, because scanString has
        // checked it.
        const char kind = escape[1];
        switch (kind) {
        case 'b':
            *out++ = QChar(u'\b');
            break;
        case 'f':
            *out++ = QChar(u'\f');
            break;
        case 'n':
            *out++ = QChar(u'\n');
            break;
        case 'r':
            *out++ = QChar(u'\r');
            break;
        case 't':
            *out++ = QChar(u'\t');
            break;
        case 'u': {
            int unit = 0;
            // Surrogates were refused during the scan, so one unit is a whole character.
            for (int i = 2; i < 6; ++i)
                unit = unit * 16 + hexValue(escape[i]);
            *out++ = QChar(char16_t(unit));
            at = escape + 6;
            continue;
        }
        default: // '"', '\\' and '/'
            *out++ = QChar(char16_t(kind));
            break;
        }
        at = escape + 2;
    }
    text.truncate(out - text.constData());
    return text;
}

double JsonTape::number(std::uint32_t index) const
{
    const Node &node = m_nodes[index];
    if (node.kind != Kind::number)
        refuse();
    const char *begin = m_text.data() + node.begin;
    const char *end = begin + node.length;
    // A number such as 18446744073709551616 is too large for qint64, so it falls through to the
    // double conversion below.
    if (node.flag) {
        // A whole number that fits is kept as one, as the document reader does; larger ones become doubles.
        qint64 whole = 0;
        const auto [rest, error] = std::from_chars(begin, end, whole);
        if (error == std::errc() && rest == end)
            return double(whole);
    }
    double value = 0;
    const auto [rest, error] = std::from_chars(begin, end, value);
    // Refuses what a double can't hold, such as 1e999, instead of answering infinity.
    if (error != std::errc() || rest != end || !std::isfinite(value))
        refuse();
    return value;
}

// Takes plain digits with an optional minus sign that fit in 64 bits. A value written as 1.0 or
// 1e3 is refused although it is whole, because its node isn't flagged as an integer.
qint64 JsonTape::integer(std::uint32_t index) const
{
    const Node &node = m_nodes[index];
    if (node.kind != Kind::number || !node.flag)
        refuse();
    const char *begin = m_text.data() + node.begin;
    const char *end = begin + node.length;
    qint64 whole = 0;
    const auto [rest, error] = std::from_chars(begin, end, whole);
    if (error != std::errc() || rest != end)
        refuse();
    return whole;
}

// The node must be an object, which the record reader's constructor makes sure of. From a key at
// index at, its value is at + 1, and that value's end is the next key. The search goes on after a
// match so that a second equal key is noticed.
std::optional<std::uint32_t> JsonTape::member(std::uint32_t object, QStringView key) const
{
    std::optional<std::uint32_t> found;
    const std::uint32_t end = m_nodes[object].end;
    for (std::uint32_t at = object + 1; at < end; at = m_nodes[at + 1].end) {
        const Node &name = m_nodes[at];
        if (name.flag)
            refuse(); // an escaped key: no record of ours writes one
        // Compares bytes with UTF-16 units, which agree for ASCII; a key sought here therefore has
        // to be ASCII to be found.
        if (name.length != key.size())
            continue;
        const char *bytes = m_text.data() + name.begin;
        bool same = true;
        for (qsizetype i = 0; same && i < key.size(); ++i)
            same = key[i].unicode() == char16_t(static_cast<unsigned char>(bytes[i]));
        if (!same)
            continue;
        if (found)
            refuse(); // which of two equal keys counts is the document reader's rule
        found = at + 1;
    }
    return found;
}

// An element's end is the index of the next one. [1,[2,3],4] has the array at 0 and gives 1, 2 and
// 5, because the inner array at 2 ends at 5.
std::vector<std::uint32_t> JsonTape::elements(std::uint32_t array) const
{
    std::vector<std::uint32_t> list;
    const std::uint32_t end = m_nodes[array].end;
    for (std::uint32_t at = array + 1; at < end; at = m_nodes[at].end)
        list.push_back(at);
    return list;
}

std::optional<QUuid> StoredText::uuid(const QString &text)
{
    // Only the plain 36-character form, as written; braces or other forms are not ours.
    const QUuid uuid = text.size() == 36 ? QUuid::fromString(text) : QUuid();
    // A failed parse also gives a null UUID, so a null result counts as valid just when the text
    // spells that UUID out.
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

std::optional<QUrl> StoredText::url(const QString &text)
{
    // A profile file names the same addresses again and again (every release of an app its feed, each release
    // its download twice): each thread keeps the last valid address of each of a few slots, so a repeated one
    // is not parsed again and shares one address. A miss costs a hash and a compare.
    struct RecentAddress
    {
        QString text;
        QUrl url;
    };
    thread_local std::array<RecentAddress, 64> recent;
    // Texts that hash to the same slot replace each other, so the full text is compared before the
    // stored address is used.
    RecentAddress &slot = recent[qHash(text) % recent.size()];
    // An unused slot has an empty text, which an empty input would match; the first test prevents
    // that.
    if (!text.isEmpty() && slot.text == text)
        return slot.url;
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    // Reached with valid addresses alone, so a bad text neither takes a slot nor pushes out a good
    // one.
    slot = {text, url};
    return url;
}

JsonTapeRecordReader::JsonTapeRecordReader(const JsonTape &tape, std::uint32_t object)
    : m_tape(&tape)
    , m_object(object)
{
    // Checked once here, so that later lookups can walk the node's children as key and value
    // pairs.
    if (tape.node(object).kind != JsonTape::Kind::object)
        refuse();
}

// Treats a missing key and a null alike. It can still refuse, when member meets an escaped or a
// repeated key in the object.
std::optional<std::uint32_t> JsonTapeRecordReader::present(const QString &key) const
{
    const std::optional<std::uint32_t> value = m_tape->member(m_object, key);
    if (!value || m_tape->node(*value).kind == JsonTape::Kind::null)
        return std::nullopt;
    return value;
}

// Unlike JsonRecordReader::required, it doesn't tell a missing key from a null.
std::uint32_t JsonTapeRecordReader::required(const QString &key) const
{
    const std::optional<std::uint32_t> value = present(key);
    if (!value)
        refuse();
    return *value;
}

// For a boolean node flag is the value itself, whereas for strings and numbers it describes how
// they are written.
bool JsonTapeRecordReader::booleanAt(std::uint32_t index) const
{
    if (m_tape->node(index).kind != JsonTape::Kind::boolean)
        refuse();
    return m_tape->node(index).flag;
}

QString JsonTapeRecordReader::string(const QString &key) const
{
    return m_tape->string(required(key));
}

std::optional<QString> JsonTapeRecordReader::optionalString(const QString &key) const
{
    if (const auto value = present(key))
        return m_tape->string(*value);
    return std::nullopt;
}

bool JsonTapeRecordReader::boolean(const QString &key) const
{
    return booleanAt(required(key));
}

std::optional<bool> JsonTapeRecordReader::optionalBoolean(const QString &key) const
{
    if (const auto value = present(key))
        return booleanAt(*value);
    return std::nullopt;
}

double JsonTapeRecordReader::number(const QString &key) const
{
    return m_tape->number(required(key));
}

std::optional<double> JsonTapeRecordReader::optionalNumber(const QString &key) const
{
    if (const auto value = present(key))
        return m_tape->number(*value);
    return std::nullopt;
}

qint64 JsonTapeRecordReader::integer(const QString &key) const
{
    return m_tape->integer(required(key));
}

QUuid JsonTapeRecordReader::uuid(const QString &key) const
{
    if (const std::optional<QUuid> uuid = StoredText::uuid(string(key)))
        return *uuid;
    refuse();
}

QUrl JsonTapeRecordReader::url(const QString &key) const
{
    if (const std::optional<QUrl> url = StoredText::url(string(key)))
        return *url;
    refuse();
}

// Looks the key up once for its presence and again in url(); a value that is present but not a
// valid address is refused, not treated as absent.
std::optional<QUrl> JsonTapeRecordReader::optionalURL(const QString &key) const
{
    if (!present(key))
        return std::nullopt;
    return url(key);
}

// The nested reader shares this tape and differs just in its object index, so no text or nodes are
// copied.
JsonTapeRecordReader JsonTapeRecordReader::record(const QString &key) const
{
    return JsonTapeRecordReader(*m_tape, required(key));
}

std::optional<JsonTapeRecordReader> JsonTapeRecordReader::optionalRecord(const QString &key) const
{
    if (const auto value = present(key))
        return JsonTapeRecordReader(*m_tape, *value);
    return std::nullopt;
}

JsonTapeListReader JsonTapeRecordReader::list(const QString &key) const
{
    return JsonTapeListReader(*m_tape, required(key));
}

std::optional<JsonTapeListReader> JsonTapeRecordReader::optionalList(const QString &key) const
{
    if (const auto value = present(key))
        return JsonTapeListReader(*m_tape, *value);
    return std::nullopt;
}

// Satisfies the call that decodeRecord makes on either reader, but drops the key and the detail,
// as refuse carries no message.
void JsonTapeRecordReader::corrupted(const QString &, const QString &) const
{
    refuse();
}

JsonTapeListReader::JsonTapeListReader(const JsonTape &tape, std::uint32_t array)
    : m_tape(&tape)
{
    if (tape.node(array).kind != JsonTape::Kind::array)
        refuse();
    // Collected once, so that reading by index doesn't walk the siblings each time.
    m_elements = tape.elements(array);
}

// The index must lie within the list, because it goes straight into m_elements; the same holds for
// number and string below. Callers test the size first, as readDesignPoint does.
JsonTapeRecordReader JsonTapeListReader::record(qsizetype index) const
{
    return JsonTapeRecordReader(*m_tape, m_elements[size_t(index)]);
}

double JsonTapeListReader::number(qsizetype index) const
{
    return m_tape->number(m_elements[size_t(index)]);
}

QString JsonTapeListReader::string(qsizetype index) const
{
    return m_tape->string(m_elements[size_t(index)]);
}
