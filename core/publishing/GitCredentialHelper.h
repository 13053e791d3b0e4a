#pragma once

// Reading git's complaints: whether a command failed because the remote refused the credentials.

#include <QString>

class GitCredentialHelper
{
public:
    // True when git's output says the remote rejected or never got the credentials.
    static bool isAuthenticationFailure(const QString &text);
};
