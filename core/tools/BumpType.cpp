/*
 * Turns each version raise into its fixed text and back. The reverse lookup compares against
 * rawValue for the kinds in allBumpTypes, so a kind left out there has a text but can't be found
 * again.
 */
#include "BumpType.h"

QString rawValue(BumpType kind)
{
    switch (kind) {
    case BumpType::patch:
        return QStringLiteral("Patch (+0.0.1)");
    case BumpType::minor:
        return QStringLiteral("Minor (+0.1.0)");
    case BumpType::major:
        return QStringLiteral("Major (+1.0.0)");
    }
    return {};
}

std::optional<BumpType> bumpTypeFromRawValue(const QString &text)
{
    for (BumpType kind : allBumpTypes()) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QList<BumpType> allBumpTypes()
{
    return {BumpType::patch, BumpType::minor, BumpType::major};
}
