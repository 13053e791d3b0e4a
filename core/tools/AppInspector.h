#pragma once

// Reads a built app bundle without changing it: Info.plist values, its executable and icon files, what
// `codesign` says of its signature and team, and the executable's architectures from `lipo`.

#include "AppInfo.h"
#include "ProcessRunner.h"

#include <QCoroTask>

class AppInspector
{
public:
    explicit AppInspector(ProcessRunner processRunner = ProcessRunner())
        : processRunner(std::move(processRunner))
    {
    }

    // Fails only when nothing exists at `appURL` (code 404) or its Info.plist is not a dictionary (code 400).
    QCoro::Task<AppInfo> inspect(QString appURL, CancellationToken cancel = {}) const;

    ProcessRunner processRunner;
};
