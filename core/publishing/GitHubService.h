#pragma once

// The code-hosting service the publishing code talks to: its host, its web and REST addresses and the
// e-mail domain it gives users who keep their address private.

#include <QString>

struct GitHubService
{
    static inline const QString host = QStringLiteral("github.com");
    static inline const QString webBase = QStringLiteral("https://github.com");
    static inline const QString apiBase = QStringLiteral("https://api.github.com");
    static inline const QString noReplyEmailDomain = QStringLiteral("users.noreply.github.com");
};
