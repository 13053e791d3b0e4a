/*
 * Edits a project text by character position. Each change looks up nodes in the parsed tree, works
 * out a range and a replacement, and hands both to splice, which parses the outcome before
 * adopting it. Text and tree are replaced together, so the offsets in the tree match the text
 * between edits. A successful edit rebuilds the tree, which leaves earlier pointers to nodes below
 * the root dangling, so they have to be looked up again. New values arrive as literals and are
 * rendered to suit the indentation around the insertion point.
 */
#include "PBXDocument.h"

#include "PBXParser.h"

#include <QCryptographicHash>
#include <QRegularExpression>

PBXLiteral PBXLiteral::text(QString value, QString comment)
{
    PBXLiteral literal;
    literal.string = std::move(value);
    literal.comment = std::move(comment);
    return literal;
}

PBXLiteral PBXLiteral::array(std::vector<PBXLiteral> elements)
{
    PBXLiteral literal;
    literal.kind = PBXNode::Kind::Array;
    literal.elements = std::move(elements);
    return literal;
}

PBXLiteral PBXLiteral::dictionary(std::vector<PBXLiteralEntry> entries)
{
    PBXLiteral literal;
    literal.kind = PBXNode::Kind::Dictionary;
    literal.entries = std::move(entries);
    return literal;
}

std::optional<PBXDocument> PBXDocument::fromText(const QString &text, QString *error)
{
    PBXParseResult parsed = PBXParser::parse(text);
    if (!parsed.ok()) {
        if (error)
            *error = parsed.error;
        return std::nullopt;
    }
    // A text can parse and still have a string or an array at the top, so the kind of the root is
    // checked apart from the parser's own result.
    if (!parsed.root.isDictionary()) {
        if (error)
            *error = QStringLiteral("The project file does not hold a dictionary.");
        return std::nullopt;
    }
    PBXDocument document;
    document.m_text = text;
    document.m_root = std::move(parsed.root);
    return document;
}

// An empty path gives the root itself. Where a key is repeated, the walk follows its first entry.
const PBXNode *PBXDocument::node(const QStringList &path) const
{
    const PBXNode *current = &m_root;
    for (const QString &key : path) {
        if (!current->isDictionary())
            return nullptr;
        current = current->value(key);
        if (!current)
            return nullptr;
    }
    return current;
}

const PBXEntry *PBXDocument::objectEntry(const QString &id) const
{
    const PBXNode *objects = node({QStringLiteral("objects")});
    return objects && objects->isDictionary() ? objects->entry(id) : nullptr;
}

const PBXNode *PBXDocument::object(const QString &id) const
{
    const PBXEntry *entry = objectEntry(id);
    return entry ? &entry->value : nullptr;
}

QString PBXDocument::quoted(const QString &string)
{
    bool bare = !string.isEmpty() && !string.contains(QLatin1String("//")) && !string.contains(QLatin1String("/*"));
    for (const QChar c : string) {
        if (!bare)
            break;
        bare = (c.unicode() < 128 && c.isLetterOrNumber()) || QStringLiteral("_$./").contains(c);
    }
    if (bare)
        return string;
    QString result = QStringLiteral("\"");
    // These escapes are ones the parser's quoted-string reader decodes, so the value comes back
    // unchanged when splice parses the new text.
    for (const QChar c : string) {
        switch (c.unicode()) {
        case '"':
            result += QLatin1String("\\\"");
            break;
        case '\\':
            result += QLatin1String("\\\\");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\t':
            result += QLatin1String("\\t");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        default:
            result += c;
        }
    }
    return result + QLatin1Char('"');
}

// `indent` belongs to the line the value starts on, and the caller writes it there itself. Members
// go one tab deeper and the closing bracket returns to `indent`: with one tab, array elements get
// two and ")" gets one. On a single line `indent` has no effect, and each member still ends with
// its separator, as in "(A, B, )".
QString PBXDocument::render(const PBXLiteral &value, const QString &indent, bool singleLine)
{
    switch (value.kind) {
    case PBXNode::Kind::String:
    case PBXNode::Kind::Data:
        return quoted(value.string)
            + (value.comment.isEmpty() ? QString() : QStringLiteral(" /* ") + value.comment + QStringLiteral(" */"));
    case PBXNode::Kind::Array: {
        if (singleLine) {
            QString text = QStringLiteral("(");
            for (const PBXLiteral &element : value.elements)
                text += render(element, indent, true) + QStringLiteral(", ");
            return text + QLatin1Char(')');
        }
        const QString inner = indent + QLatin1Char('\t');
        QString text = QStringLiteral("(\n");
        for (const PBXLiteral &element : value.elements)
            text += inner + render(element, inner, false) + QStringLiteral(",\n");
        return text + indent + QLatin1Char(')');
    }
    case PBXNode::Kind::Dictionary: {
        if (singleLine) {
            QString text = QStringLiteral("{");
            for (const auto &[key, entry] : value.entries)
                text += quoted(key) + QStringLiteral(" = ") + render(entry, indent, true) + QStringLiteral("; ");
            return text + QLatin1Char('}');
        }
        const QString inner = indent + QLatin1Char('\t');
        QString text = QStringLiteral("{\n");
        for (const auto &[key, entry] : value.entries)
            text += inner + quoted(key) + QStringLiteral(" = ") + render(entry, inner, false) + QStringLiteral(";\n");
        return text + indent + QLatin1Char('}');
    }
    }
    return {};
}

// Works on a copy, so a replacement that breaks the syntax leaves text and tree as they were and
// gives false. The whole text is parsed again on each call, so the cost follows the size of the
// file, not of the change.
bool PBXDocument::splice(qsizetype start, qsizetype length, const QString &replacement)
{
    QString text = m_text;
    text.replace(start, length, replacement);
    PBXParseResult parsed = PBXParser::parse(text);
    if (!parsed.ok() || !parsed.root.isDictionary())
        return false; // never leave a text that cannot be read back
    m_text = std::move(text);
    m_root = std::move(parsed.root);
    return true;
}

// The search starts one character back, so a line feed belongs to the line it ends. Position 0 is
// kept apart because lastIndexOf takes -1 for the last character. In "ab\ncd", position 4 finds
// the line feed at 2 and gives 3.
qsizetype PBXDocument::lineStart(qsizetype position) const
{
    const qsizetype newline = position > 0 ? m_text.lastIndexOf(QLatin1Char('\n'), position - 1) : -1;
    return newline + 1;
}

QString PBXDocument::indentOf(qsizetype position) const
{
    const qsizetype start = lineStart(position);
    qsizetype end = start;
    while (end < m_text.size() && (m_text[end] == QLatin1Char('\t') || m_text[end] == QLatin1Char(' ')))
        ++end;
    return m_text.mid(start, end - start);
}

bool PBXDocument::onlyWhitespaceBefore(qsizetype position) const
{
    for (qsizetype i = lineStart(position); i < position; ++i) {
        if (m_text[i] != QLatin1Char('\t') && m_text[i] != QLatin1Char(' '))
            return false;
    }
    return true;
}

// Puts whole lines (each ending in a line feed) before the line of `anchor`, or breaks the line when
// something stands before the anchor on it.
bool PBXDocument::insertLines(qsizetype anchor, const QString &lines)
{
    if (onlyWhitespaceBefore(anchor))
        return splice(lineStart(anchor), 0, lines);
    // `lines` ends with a line feed, so the anchor would land in the first column; the old line's
    // indentation is repeated in front of it.
    return splice(anchor, 0, QLatin1Char('\n') + lines + indentOf(anchor));
}

bool PBXDocument::setValue(const QStringList &dictionaryPath, const QString &key, const PBXLiteral &value)
{
    const PBXNode *dictionary = node(dictionaryPath);
    if (!dictionary || !dictionary->isDictionary())
        return false;
    // The dictionary counts as one-line when its own text holds no line feed, and the value is
    // then rendered without line breaks too.
    const bool singleLine
        = !m_text.mid(dictionary->start, dictionary->end - dictionary->start).contains(QLatin1Char('\n'));
    if (const PBXEntry *existing = dictionary->entry(key)) {
        const QString text = render(value, indentOf(existing->keyStart), singleLine);
        return splice(existing->value.start, existing->terminator - existing->value.start, text);
    }

    // The new entry goes before the first key that sorts after it. "isa" is passed over, or
    // "files" would land in front of it. With no later key `before` stays null and the closing
    // brace is the anchor.
    const PBXEntry *before = nullptr;
    for (const PBXEntry &entry : dictionary->entries) {
        if (entry.key != QLatin1String("isa") && entry.key.compare(key) > 0) {
            before = &entry;
            break;
        }
    }
    const qsizetype closing = dictionary->end - 1;
    if (singleLine) {
        const QString text
            = quoted(key) + QStringLiteral(" = ") + render(value, QString(), true) + QStringLiteral("; ");
        return splice(before ? before->keyStart : closing, 0, text);
    }
    const QString indent = !dictionary->entries.empty() ? indentOf(dictionary->entries.front().keyStart)
                                                        : indentOf(closing) + QLatin1Char('\t');
    const QString line
        = indent + quoted(key) + QStringLiteral(" = ") + render(value, indent, false) + QStringLiteral(";\n");
    // The neighbour shares its line with earlier text, so the entry joins that line, rendered
    // without breaks, instead of splitting it.
    if (before && !onlyWhitespaceBefore(before->keyStart))
        return splice(before->keyStart, 0,
            quoted(key) + QStringLiteral(" = ") + render(value, indent, true) + QStringLiteral("; "));
    return insertLines(before ? before->keyStart : closing, line);
}

bool PBXDocument::appendElement(const QStringList &arrayPath, const PBXLiteral &element)
{
    const PBXNode *array = node(arrayPath);
    if (!array || !array->isArray())
        return false;
    if (!array->elements.empty() && array->elements.back().separator < 0) {
        // The last element gets the comma the new one needs in front of it.
        if (!splice(array->elements.back().value.end, 0, QStringLiteral(",")))
            return false;
        // The splice has replaced the tree, so `array` must not be used any more. The second call
        // looks it up again, finds the comma in place and does the append.
        return appendElement(arrayPath, element);
    }
    const qsizetype closing = array->end - 1;
    const bool singleLine = !m_text.mid(array->start, array->end - array->start).contains(QLatin1Char('\n'));
    if (singleLine) {
        // "(A,)" becomes "(A, B, )" with the added space, while "(A, )" already has one and "()"
        // needs none.
        const bool needsSpace = !array->elements.empty() && closing > 0 && !m_text[closing - 1].isSpace();
        return splice(closing, 0,
            (needsSpace ? QStringLiteral(" ") : QString()) + render(element, QString(), true) + QStringLiteral(", "));
    }
    const QString indent = !array->elements.empty() ? indentOf(array->elements.front().value.start)
                                                    : indentOf(closing) + QLatin1Char('\t');
    return insertLines(closing, indent + render(element, indent, false) + QStringLiteral(",\n"));
}

bool PBXDocument::removeElement(const QStringList &arrayPath, qsizetype index)
{
    const PBXNode *array = node(arrayPath);
    if (!array || !array->isArray() || index < 0 || index >= qsizetype(array->elements.size()))
        return false;
    const PBXElement &element = array->elements[size_t(index)];
    const qsizetype start = element.value.start;
    // The range includes the comma and a reference comment standing before it. Blanks behind the
    // comma go too, so taking A out of "(A, B, )" leaves "(B, )".
    qsizetype end = element.separator >= 0 ? element.separator + 1 : element.value.end;
    qsizetype after = end;
    while (after < m_text.size() && (m_text[after] == QLatin1Char(' ') || m_text[after] == QLatin1Char('\t')))
        ++after;
    // An element alone on its line takes the indentation and the line feed with it, or a blank
    // line would remain.
    if (onlyWhitespaceBefore(start) && after < m_text.size() && m_text[after] == QLatin1Char('\n'))
        return splice(lineStart(start), after + 1 - lineStart(start), QString());
    return splice(start, after - start, QString());
}

bool PBXDocument::insertObject(const QString &id, const QString &comment, const PBXLiteral &object, bool singleLine)
{
    const PBXNode *objects = node({QStringLiteral("objects")});
    if (!objects || !objects->isDictionary() || object.kind != PBXNode::Kind::Dictionary)
        return false;
    QString isa;
    for (const auto &[key, value] : object.entries) {
        if (key == QLatin1String("isa"))
            isa = value.string;
    }
    if (isa.isEmpty())
        return false;

    const qsizetype closing = objects->end - 1;
    const QString indent = !objects->entries.empty() ? indentOf(objects->entries.front().keyStart)
                                                     : indentOf(closing) + QLatin1Char('\t');
    // `id` is written without quoting, so it must consist of bare characters, as the ids from
    // newObjectID do.
    const QString key = id + (comment.isEmpty() ? QString() : QStringLiteral(" /* ") + comment + QStringLiteral(" */"));
    const QString lines
        = indent + key + QStringLiteral(" = ") + render(object, indent, singleLine) + QStringLiteral(";\n");
    const QString begin = QStringLiteral("/* Begin ") + isa + QStringLiteral(" section */");
    const QString end = QStringLiteral("/* End ") + isa + QStringLiteral(" section */");
    const QString objectsText = m_text.mid(objects->start, objects->end - objects->start);

    // These offsets count from the start of "objects", so objects->start is added before they
    // address m_text. A section counts as found only when its End marker follows the Begin marker.
    const qsizetype beginAt = objectsText.indexOf(begin);
    const qsizetype endAt = beginAt < 0 ? -1 : objectsText.indexOf(end, beginAt);
    if (beginAt >= 0 && endAt >= 0) {
        const qsizetype sectionStart = objects->start + beginAt;
        const qsizetype sectionEnd = objects->start + endAt;
        // The bounds limit the comparison to this section, since ids are sorted per section. With
        // A1 and C3 present, B2 goes before C3, and D4 falls through to the End marker.
        for (const PBXEntry &entry : objects->entries) {
            if (entry.keyStart > sectionStart && entry.keyStart < sectionEnd && entry.key.compare(id) > 0)
                return insertLines(entry.keyStart, lines);
        }
        return insertLines(sectionEnd, lines);
    }

    const QString section = begin + QLatin1Char('\n') + lines + end + QLatin1Char('\n');
    static const QRegularExpression marker(QStringLiteral("/\\* (Begin|End) (\\S+) section \\*/"));
    // Walks the markers in text order. The first Begin marker whose name sorts after `isa` is the
    // place for the new section, so PBXBuildFile goes before PBXFileReference. Until then each End
    // marker moves lastEndLine to the line below it, for a section that sorts after the others.
    qsizetype lastEndLine = -1;
    for (auto it = marker.globalMatch(objectsText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype at = objects->start + match.capturedStart();
        if (match.captured(1) == QLatin1String("Begin") && match.captured(2).compare(isa) > 0)
            return insertLines(at, section + QLatin1Char('\n'));
        if (match.captured(1) == QLatin1String("End")) {
            const qsizetype newline = m_text.indexOf(QLatin1Char('\n'), at);
            lastEndLine = newline < 0 ? -1 : newline + 1;
        }
    }
    // If the last End marker shares its line with the closing brace, the next line lies outside
    // "objects"; the bound sends that case to the brace instead.
    if (lastEndLine >= 0 && lastEndLine <= closing)
        return splice(lastEndLine, 0, QLatin1Char('\n') + section);
    return insertLines(closing, QLatin1Char('\n') + section);
}

// The text is part of the hash, so an insertion changes the id that the same salt gives. Twelve
// digest bytes make the 24 digits, and an id already in the text just raises `attempt` for another
// try. Nothing is reserved: the id counts as taken once it has been written into the text.
QString PBXDocument::newObjectID(const QString &salt) const
{
    for (quint64 attempt = 0;; ++attempt) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(m_text.toUtf8());
        hash.addData(salt.toUtf8());
        hash.addData(QByteArray::number(attempt));
        const QString id = QString::fromLatin1(hash.result().left(12).toHex().toUpper());
        // Anywhere in the text, in any letter case: not even a comment or a string may hold it already.
        if (!m_text.contains(id, Qt::CaseInsensitive))
            return id;
    }
}
