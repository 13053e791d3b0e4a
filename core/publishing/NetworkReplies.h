#pragma once

// Small helpers for the replies of the publishing code's HTTP requests.

#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <optional>

// The HTTP status of a reply; nothing when no HTTP response arrived.
inline std::optional<int> httpStatus(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional(status.toInt()) : std::nullopt;
}

// Owns a reply: stops it and hands it to the event loop for deletion, also when the awaiting coroutine is gone.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, ReplyDeleter>;
