#pragma once

// A project.pbxproj text and its tree, with the few edits the update set-up makes: set a dictionary value,
// add or remove an array element, and add an object in its section. Each edit splices the text where the
// change belongs, in the layout Xcode writes, so every object, comment and section it does not touch keeps
// its bytes; the tree is then read again from the new text.

#include "PBXNode.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct PBXLiteralEntry;

// A value to write: a string (with an optional reference comment), an array or a dictionary in key order.
struct PBXLiteral
{
    PBXNode::Kind kind = PBXNode::Kind::String;
    QString string;
    QString comment;
    std::vector<PBXLiteral> elements;
    std::vector<PBXLiteralEntry> entries;

    static PBXLiteral text(QString value, QString comment = {});
    static PBXLiteral array(std::vector<PBXLiteral> elements);
    static PBXLiteral dictionary(std::vector<PBXLiteralEntry> entries);
};

struct PBXLiteralEntry
{
    QString key;
    PBXLiteral value;
};

class PBXDocument
{
public:
    // Nothing when the text is not a project file, with the reason in `error`.
    static std::optional<PBXDocument> fromText(const QString &text, QString *error = nullptr);

    const QString &text() const { return m_text; }
    const PBXNode &root() const { return m_root; }

    // The value reached through dictionary keys from the top ({"objects", id, "buildSettings"}); null when a
    // key is missing or a value on the way is no dictionary.
    const PBXNode *node(const QStringList &path) const;
    // An entry of the "objects" dictionary, and its value.
    const PBXEntry *objectEntry(const QString &id) const;
    const PBXNode *object(const QString &id) const;

    // Sets `key` of the dictionary at `dictionaryPath`, replacing its value where it stands or adding the entry
    // in key order ("isa" first). False when there is no such dictionary.
    bool setValue(const QStringList &dictionaryPath, const QString &key, const PBXLiteral &value);
    // Appends to the array at `arrayPath`. False when there is no such array.
    bool appendElement(const QStringList &arrayPath, const PBXLiteral &element);
    // Removes one element with its line. False when there is no such array or element.
    bool removeElement(const QStringList &arrayPath, qsizetype index);
    // Adds an object (a dictionary with "isa") to "objects", in its isa's section, sorted by id; a new section
    // goes in alphabetical order. `singleLine` writes it on one line, as Xcode writes build files.
    bool insertObject(const QString &id, const QString &comment, const PBXLiteral &object, bool singleLine = false);

    // A fresh 24-digit hexadecimal id that occurs nowhere in the text; the same text and salt give the same id.
    QString newObjectID(const QString &salt) const;

    // The string as the file writes it: bare when it is made of letters, digits and "_$./", quoted otherwise.
    static QString quoted(const QString &string);
    static QString render(const PBXLiteral &value, const QString &indent, bool singleLine);

private:
    PBXDocument() = default;
    bool splice(qsizetype start, qsizetype length, const QString &replacement);
    qsizetype lineStart(qsizetype position) const;
    QString indentOf(qsizetype position) const;
    bool onlyWhitespaceBefore(qsizetype position) const;
    bool insertLines(qsizetype anchor, const QString &lines);

    QString m_text;
    PBXNode m_root;
};
