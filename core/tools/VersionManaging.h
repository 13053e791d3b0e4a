#pragma once

// Where an app's version and build numbers are read and written; the studio holds one through this
// interface so tests can stand another in.

#include "BumpType.h"
#include "VersionInfo.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class VersionManaging
{
public:
    virtual ~VersionManaging() = default;

    // Never fails: missing files give the defaults and no published history.
    virtual VersionInfo readVersionInfo(const QString &projectPath, const std::optional<QString> &appcastPath) const = 0;
    // The same, read on a worker thread.
    virtual QCoro::Task<VersionInfo> readVersionInfoAsync(
        QString projectPath, std::optional<QString> appcastPath) const = 0;
    virtual QString bumpedVersion(const QString &version, BumpType kind) const = 0;
    // Throws VellportError with a user-facing sentence.
    virtual QCoro::Task<void> writeVersion(QString projectPath, QString version, qint64 build) const = 0;
};
