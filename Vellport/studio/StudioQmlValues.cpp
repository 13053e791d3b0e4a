/*
 * Turns value records into maps for QML and reads maps from QML back into records. The toVariant
 * overloads write required fields straight into the map and pass optional ones through
 * insertIfPresent, so a missing key stands for a missing value. On the way back,
 * sourceStatusFromVariant and branchesFromVariant unwrap script values with plainVariant, while
 * selectionFromVariant expects a plain map. The key strings tie both directions together: a key
 * renamed in a writer has to be renamed in its reader too.
 */
#include "StudioQmlValues.h"

#include <QJSValue>

namespace StudioQmlValues {

namespace {

// An unset optional leaves no key at all, so QML sees undefined and can tell "not known" from an
// empty string or a zero.
template<typename T> void insertIfPresent(QVariantMap &map, const QString &key, const std::optional<T> &value)
{
    if (value)
        map.insert(key, QVariant::fromValue(*value));
}

QString severityKey(VersionValidation::Severity severity)
{
    // There is no default case, so a compiler that checks switches can point at a severity added
    // later; until it is handled, such a value leaves the switch and reads as "none".
    switch (severity) {
    case VersionValidation::Severity::warning:
        return QStringLiteral("warning");
    case VersionValidation::Severity::blocker:
        return QStringLiteral("blocker");
    case VersionValidation::Severity::none:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

QVariant plainVariant(const QVariant &value)
{
    // Script objects and arrays can arrive wrapped in a QJSValue, which toVariant() turns into a
    // map or list. Values of another type pass through unchanged.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

QVariantMap toVariant(const VersionInfo &info)
{
    QVariantMap map {
        {QStringLiteral("currentVersion"), info.currentVersion},
        {QStringLiteral("currentBuild"), info.currentBuild},
        {QStringLiteral("nextSuggestedBuild"), info.nextSuggestedBuild},
    };
    insertIfPresent(map, QStringLiteral("lastPublishedVersion"), info.lastPublishedVersion);
    insertIfPresent(map, QStringLiteral("lastPublishedBuild"), info.lastPublishedBuild);
    return map;
}

QVariantMap toVariant(const VersionValidation &validation)
{
    QVariantMap map {{QStringLiteral("severity"), severityKey(validation.severity)}};
    insertIfPresent(map, QStringLiteral("title"), validation.title);
    insertIfPresent(map, QStringLiteral("message"), validation.message);
    insertIfPresent(map, QStringLiteral("recommendedBuild"), validation.recommendedBuild);
    insertIfPresent(map, QStringLiteral("recommendedVersion"), validation.recommendedVersion);
    return map;
}

QVariantMap toVariant(const AppSourceStatus &status)
{
    // The count and the flag come from the record's own methods; sourceStatusFromVariant does not
    // read them back but restores changedPaths.
    return {
        {QStringLiteral("branch"), status.branch},
        {QStringLiteral("commit"), status.commit},
        {QStringLiteral("fullCommit"), status.fullCommit},
        {QStringLiteral("changedPaths"), status.changedPaths},
        {QStringLiteral("changedFileCount"), status.changedFileCount()},
        {QStringLiteral("hasLocalChanges"), status.hasLocalChanges()},
    };
}

QVariantMap toVariant(const AppSourceBranch &branch)
{
    return {{QStringLiteral("name"), branch.name}, {QStringLiteral("commit"), branch.commit}};
}

QVariantMap toVariant(const AppSourceSelection &selection)
{
    // The working copy is written without branch and commit keys; whatever is not the working copy
    // is written as "committed".
    if (selection.kind == AppSourceSelection::Kind::workingCopy)
        return {{QStringLiteral("kind"), QStringLiteral("workingCopy")}};
    return {
        {QStringLiteral("kind"), QStringLiteral("committed")},
        {QStringLiteral("branch"), selection.branch},
        {QStringLiteral("commit"), selection.commit},
    };
}

QVariantMap toVariant(const SigningCertificate &certificate)
{
    QVariantMap map {
        {QStringLiteral("hash"), certificate.hash},
        {QStringLiteral("name"), certificate.name},
        {QStringLiteral("isDeveloperID"), certificate.isDeveloperID},
        {QStringLiteral("isDevelopment"), certificate.isDevelopment},
        {QStringLiteral("isAdHoc"), certificate.isAdHoc},
    };
    insertIfPresent(map, QStringLiteral("teamID"), certificate.teamID);
    insertIfPresent(map, QStringLiteral("accountName"), certificate.accountName);
    return map;
}

QVariantMap toVariant(const ProfileFileStatus &status)
{
    QVariantMap map {
        {QStringLiteral("projectExists"), status.projectExists},
        {QStringLiteral("websiteExists"), status.websiteExists},
    };
    insertIfPresent(map, QStringLiteral("updaterURL"), status.updaterURL);
    return map;
}

QVariantMap toVariant(const WebsiteRepositoryStatus &status)
{
    QVariantMap map {
        {QStringLiteral("publishingBranch"), status.publishingBranch},
        {QStringLiteral("changedFileCount"), status.changedFileCount},
    };
    insertIfPresent(map, QStringLiteral("currentBranch"), status.currentBranch);
    insertIfPresent(map, QStringLiteral("blocker"), status.blocker);
    insertIfPresent(map, QStringLiteral("excludedCommitCount"), status.excludedCommitCount);
    return map;
}

std::optional<AppSourceSelection> selectionFromVariant(const QVariantMap &value)
{
    const QString kind = value.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("workingCopy"))
        return AppSourceSelection::workingCopy();
    const QString branch = value.value(QStringLiteral("branch")).toString();
    const QString commit = value.value(QStringLiteral("commit")).toString();
    // Half a commit is refused: {"kind": "committed", "branch": "main"} has no commit and gives
    // nothing. A missing kind reads as an empty string and ends there too.
    if (kind == QLatin1String("committed") && !branch.isEmpty() && !commit.isEmpty())
        return AppSourceSelection::committed(branch, commit);
    return std::nullopt;
}

std::optional<AppSourceStatus> sourceStatusFromVariant(const QVariant &value)
{
    const QVariantMap map = plainVariant(value).toMap();
    // An empty map counts as no status. A map with at least one key gives a status, in which the
    // fields it lacks stay empty.
    if (map.isEmpty())
        return std::nullopt;
    AppSourceStatus status;
    status.branch = map.value(QStringLiteral("branch")).toString();
    status.commit = map.value(QStringLiteral("commit")).toString();
    status.fullCommit = map.value(QStringLiteral("fullCommit")).toString();
    status.changedPaths = map.value(QStringLiteral("changedPaths")).toStringList();
    return status;
}

QList<AppSourceBranch> branchesFromVariant(const QVariantList &values)
{
    QList<AppSourceBranch> branches;
    for (const QVariant &value : values) {
        const QVariantMap map = plainVariant(value).toMap();
        const QString name = map.value(QStringLiteral("name")).toString();
        // An entry that is no map becomes an empty one and drops out here, while a missing commit
        // is kept as an empty string. Of {"name": "main"}, {"commit": "a1"} and 5, only main
        // remains.
        if (!name.isEmpty())
            branches.append({name, map.value(QStringLiteral("commit")).toString()});
    }
    return branches;
}

} // namespace StudioQmlValues
