#pragma once

// One value of a project.pbxproj file as read, with where it stands in the text: a string, data, an array or
// a dictionary whose entries keep the order of the file. The positions let an edit change just the characters
// it must and leave every other byte, comment and blank line where it was.

#include <QString>
#include <vector>

struct PBXEntry;
struct PBXElement;

struct PBXNode
{
    enum class Kind { String, Data, Array, Dictionary };

    Kind kind = Kind::String;
    // A string's decoded value; the hexadecimal digits of data.
    QString text;
    // The value's first character and one past its last ('"', '{', '(' and '<' included).
    qsizetype start = 0;
    qsizetype end = 0;
    std::vector<PBXEntry> entries; // a dictionary's
    std::vector<PBXElement> elements; // an array's

    bool isString() const { return kind == Kind::String; }
    bool isArray() const { return kind == Kind::Array; }
    bool isDictionary() const { return kind == Kind::Dictionary; }

    // A dictionary's value for `key` (the first, should a file repeat one); null when absent or not a dictionary.
    const PBXNode *value(const QString &key) const;
    // The entry of `key`; null when absent.
    const PBXEntry *entry(const QString &key) const;
    // The text of a string value for `key`; empty when absent or not a string.
    QString string(const QString &key) const;
    // The strings of an array value for `key` (other elements skipped); empty when absent.
    std::vector<QString> strings(const QString &key) const;
};

struct PBXEntry
{
    QString key;
    qsizetype keyStart = 0;
    // The first comment between the key and "=" ("Project object" in "ABC /* Project object */ = {").
    QString keyComment;
    // The ";" that ends the entry.
    qsizetype terminator = 0;
    PBXNode value;
};

struct PBXElement
{
    PBXNode value;
    // The "," after the element; -1 when the array ends without one.
    qsizetype separator = -1;
};
