#pragma once

// Reads the text of a project.pbxproj file (the old-style property-list syntax with comments) into a PBXNode
// tree that remembers where each value stands. Damaged or hostile input gives a result with one sentence and
// the position where reading stopped; nothing throws and nothing reads out of bounds.

#include "PBXNode.h"

#include <QString>

struct PBXParseResult
{
    PBXNode root;
    QString error; // empty on success
    qsizetype offset = -1; // character position of the failure, -1 on success

    bool ok() const { return error.isEmpty(); }
};

class PBXParser
{
public:
    static PBXParseResult parse(const QString &text);

    // Deeper nesting is refused rather than risking the stack.
    static constexpr int maximumDepth = 256;

    // Characters a string may hold without quotes in an old-style property list.
    static bool isUnquotedCharacter(QChar c);
};
