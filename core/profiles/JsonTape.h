#pragma once

// A fast, strict reader of JSON text for the profile file: one value at a time becomes a flat list of nodes that
// point into the text, and strings and numbers are decoded only when a record reads them. It takes the JSON
// that the program writes and a little more; anything it is not sure to read exactly as QJsonDocument does
// (a byte-order mark, raw control characters, a lone surrogate, a number like "1." or "-0", a key given twice, a
// nesting deeper than records need, any syntax error) it refuses with JsonTapeRefused, and the caller reads the
// text with QJsonDocument instead, which then also words any error.
//
// JsonTapeRecordReader and JsonTapeListReader read records from it with the same operations as JsonRecordReader
// and JsonListReader, so each record's decoding is written once for both (see ProjectProfile::decode).

#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

// The tape cannot vouch for the text: read it the ordinary way.
struct JsonTapeRefused : std::exception
{
    const char *what() const noexcept override { return "JSON text left to the document reader"; }
};

class JsonTape
{
public:
    enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

    struct Node
    {
        qsizetype begin = 0; // the value's first byte; a string's first byte after the quote
        qsizetype length = 0; // bytes; a string's between the quotes
        std::uint32_t end = 0; // the index just past the node's subtree
        Kind kind = Kind::null;
        bool flag = false; // a boolean's value; a string holds escapes; a number is a plain integer
    };

    // Reads the value that starts at `position` (after any white space) into the tape, replacing what it held;
    // afterwards `position` is just past the value. Throws JsonTapeRefused.
    void read(QByteArrayView text, qsizetype &position);

    static constexpr std::uint32_t root = 0;
    const Node &node(std::uint32_t index) const { return m_nodes[index]; }

    // A string node's text; throws JsonTapeRefused for anything else.
    QString string(std::uint32_t index) const;
    // A number node's value as QJsonValue::toDouble gives it; throws JsonTapeRefused.
    double number(std::uint32_t index) const;
    // A number node written as a plain integer that fits 64 bits; throws JsonTapeRefused.
    qint64 integer(std::uint32_t index) const;
    // The value of the object's member with that key; none when absent. Throws JsonTapeRefused when the key
    // appears twice.
    std::optional<std::uint32_t> member(std::uint32_t object, QStringView key) const;
    // The array's elements.
    std::vector<std::uint32_t> elements(std::uint32_t array) const;

    // White space as JSON knows it.
    static qsizetype skipSpace(QByteArrayView text, qsizetype position);

private:
    void value(qsizetype &position, int depth);
    void scanString(qsizetype &position, Node &node);
    void scanNumber(qsizetype &position, Node &node);
    void expectWord(qsizetype &position, const char *word);

    QByteArrayView m_text;
    std::vector<Node> m_nodes;
};

// The program's stored texts that a record reads the same way from either reader.
namespace StoredText {
// The plain 36-character form of a UUID, or the nil UUID; none otherwise.
std::optional<QUuid> uuid(const QString &text);
// A non-empty, valid address in strict mode; none otherwise.
std::optional<QUrl> url(const QString &text);
} // namespace StoredText

class JsonTapeListReader;

// JsonRecordReader's operations over an object of the tape; every failure is a JsonTapeRefused.
class JsonTapeRecordReader
{
public:
    JsonTapeRecordReader(const JsonTape &tape, std::uint32_t object);

    QString string(const QString &key) const;
    std::optional<QString> optionalString(const QString &key) const;
    bool boolean(const QString &key) const;
    std::optional<bool> optionalBoolean(const QString &key) const;
    double number(const QString &key) const;
    std::optional<double> optionalNumber(const QString &key) const;
    qint64 integer(const QString &key) const;
    QUuid uuid(const QString &key) const;
    QUrl url(const QString &key) const;
    std::optional<QUrl> optionalURL(const QString &key) const;
    JsonTapeRecordReader record(const QString &key) const;
    std::optional<JsonTapeRecordReader> optionalRecord(const QString &key) const;
    JsonTapeListReader list(const QString &key) const;
    std::optional<JsonTapeListReader> optionalList(const QString &key) const;
    [[noreturn]] void corrupted(const QString &key, const QString &detail) const;

private:
    // The member's value; none when it is absent or null.
    std::optional<std::uint32_t> present(const QString &key) const;
    std::uint32_t required(const QString &key) const;
    bool booleanAt(std::uint32_t index) const;

    const JsonTape *m_tape;
    std::uint32_t m_object;
};

class JsonTapeListReader
{
public:
    JsonTapeListReader(const JsonTape &tape, std::uint32_t array);

    qsizetype size() const { return qsizetype(m_elements.size()); }
    JsonTapeRecordReader record(qsizetype index) const;
    double number(qsizetype index) const;
    QString string(qsizetype index) const;

private:
    const JsonTape *m_tape;
    std::vector<std::uint32_t> m_elements;
};
