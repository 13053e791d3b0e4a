#include "GitCredentialHelper.h"

#include <array>

bool GitCredentialHelper::isAuthenticationFailure(const QString &text)
{
    const QString lowered = text.toLower();
    static const std::array<QLatin1StringView, 6> markers {
        QLatin1StringView("invalid username or token"),
        QLatin1StringView("password authentication is not supported"),
        QLatin1StringView("authentication failed"),
        QLatin1StringView("terminal prompts disabled"),
        QLatin1StringView("could not read username"),
        QLatin1StringView("403"),
    };
    for (const QLatin1StringView marker : markers) {
        if (lowered.contains(marker))
            return true;
    }
    return lowered.contains(QLatin1StringView("permission to")) && lowered.contains(QLatin1StringView("denied"));
}
