#pragma once

// Which proxy carries a request: the one a session sends a request for an address through, as the user set it (the
// proxy variables of the environment, the system's settings, or the session's own proxy), so that a failure to
// reach it can name it rather than the site. Qt sends requests for the loopback interface straight there.

#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

// The proxy as "http://host:port" ("socks5://host:port" for a SOCKS proxy), never with the credentials its setting
// may hold; none when the request goes straight to its host.
std::optional<QString> requestProxy(QNetworkAccessManager *session, const QUrl &url);
