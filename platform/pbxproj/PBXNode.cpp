/*
 * Looks up dictionary entries with a linear scan that stops at the first match; the other lookups
 * build on that scan and turn a missing key or a value of the wrong kind into null or an empty
 * result.
 */
#include "PBXNode.h"

const PBXEntry *PBXNode::entry(const QString &key) const
{
    for (const PBXEntry &candidate : entries) {
        if (candidate.key == key)
            return &candidate;
    }
    return nullptr;
}

const PBXNode *PBXNode::value(const QString &key) const
{
    const PBXEntry *found = entry(key);
    return found ? &found->value : nullptr;
}

QString PBXNode::string(const QString &key) const
{
    const PBXNode *found = value(key);
    return found && found->isString() ? found->text : QString();
}

std::vector<QString> PBXNode::strings(const QString &key) const
{
    std::vector<QString> result;
    if (const PBXNode *found = value(key); found && found->isArray()) {
        for (const PBXElement &element : found->elements) {
            if (element.value.isString())
                result.push_back(element.value.text);
        }
    }
    return result;
}
