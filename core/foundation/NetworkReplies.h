#pragma once

// Small helpers for the replies of HTTP requests.

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <optional>

// The HTTP status of a reply; nothing when no HTTP response arrived.
inline std::optional<int> httpStatus(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional(status.toInt()) : std::nullopt;
}

// Owns a reply: stops it and hands it to the event loop for deletion, also when the awaiting coroutine is gone.
// The reply belongs to its session too: when the session goes first, so does the reply, and the handle is empty.
class ReplyHandle
{
public:
    explicit ReplyHandle(QNetworkReply *reply)
        : m_reply(reply)
    {
    }
    ~ReplyHandle()
    {
        if (m_reply) {
            m_reply->disconnect();
            m_reply->abort();
            m_reply->deleteLater();
        }
    }
    ReplyHandle(const ReplyHandle &) = delete;
    ReplyHandle &operator=(const ReplyHandle &) = delete;

    QNetworkReply *get() const { return m_reply; }
    QNetworkReply *operator->() const { return m_reply; }
    explicit operator bool() const { return !m_reply.isNull(); }

private:
    QPointer<QNetworkReply> m_reply;
};
