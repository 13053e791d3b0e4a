#pragma once

// The core's value records as QML reads them: maps keyed by the records' field names (absent optionals are
// absent keys), lists of such maps, and the way back for the values QML hands in.

#include "profiles/ProfileFileInspector.h"
#include "publishing/WebsiteRepositoryStatus.h"
#include "tools/AppSourceBranch.h"
#include "tools/AppSourceSelection.h"
#include "tools/AppSourceStatus.h"
#include "tools/SigningCertificate.h"
#include "tools/VersionInfo.h"
#include "tools/VersionValidation.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace StudioQmlValues {

// A value handed in from QML as the plain value it stands for (a script object as a map, an array as a list).
QVariant plainVariant(const QVariant &value);

QVariantMap toVariant(const VersionInfo &info);
// "severity" is "none", "warning" or "blocker".
QVariantMap toVariant(const VersionValidation &validation);
QVariantMap toVariant(const AppSourceStatus &status);
QVariantMap toVariant(const AppSourceBranch &branch);
// "kind" is "workingCopy" or "committed".
QVariantMap toVariant(const AppSourceSelection &selection);
QVariantMap toVariant(const SigningCertificate &certificate);
QVariantMap toVariant(const ProfileFileStatus &status);
QVariantMap toVariant(const WebsiteRepositoryStatus &status);

template<typename T> QVariantList toVariantList(const QList<T> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const T &value : values)
        list.append(toVariant(value));
    return list;
}

template<typename T> QVariant toVariant(const std::optional<T> &value)
{
    return value ? QVariant(toVariant(*value)) : QVariant();
}

// A selection from QML: {"kind": "workingCopy"} or {"kind": "committed", "branch", "commit"}; nothing else.
std::optional<AppSourceSelection> selectionFromVariant(const QVariantMap &value);
// A source status from QML ({"branch", "commit", "fullCommit", "changedPaths"}); nothing for a value that is no map.
std::optional<AppSourceStatus> sourceStatusFromVariant(const QVariant &value);
// Branches from QML, each {"name", "commit"}; entries without a name are left out.
QList<AppSourceBranch> branchesFromVariant(const QVariantList &values);

} // namespace StudioQmlValues
