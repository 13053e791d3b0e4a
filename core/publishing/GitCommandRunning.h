#pragma once

// How git runs: an argument list (without the word "git") in a folder, giving back the tool's result.
// A non-zero exit status is a result; only a run that cannot start or does not finish raises.

#include "tools/ProcessResult.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class GitCommandRunning
{
public:
    virtual ~GitCommandRunning() = default;
    virtual QCoro::Task<ProcessResult> run(QStringList arguments, QString directory) const = 0;
};
