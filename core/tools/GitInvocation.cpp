#include "GitInvocation.h"

ProcessRunOptions GitInvocation::options(const QString &folder)
{
    ProcessRunOptions options;
    options.currentDirectory = folder;
    options.environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    return options;
}
