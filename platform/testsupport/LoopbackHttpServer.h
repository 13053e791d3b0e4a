#pragma once

// The one HTTP peer of the tests: a QHttpServer on 127.0.0.1 with canned replies per method and path,
// a record of every request, and replies that can be held back to stand for a server that never answers, or
// dripped to stand for one that answers a byte at a time.

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QMap>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class LoopbackHttpServer
{
public:
    struct Request
    {
        QByteArray method; // "GET", "HEAD", "POST", ...
        QString path;
        QString query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool hold = false; // never answer
        // Above zero: the status line and headers go at once (the length announced is the body's), then the
        // body one byte per interval, the first at once.
        int dripIntervalMs = 0;
    };

    using Handler = std::function<Reply(const Request &)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    // method empty = any method
    void setReply(const QByteArray &method, const QString &path, Reply reply);
    void setHandler(const QByteArray &method, const QString &path, Handler handler);
    // Address of a path on this server, e.g. url("/appcast.xml").
    QUrl url(const QString &path = QStringLiteral("/")) const;
    quint16 port() const { return m_port; }
    const std::vector<Request> &requests() const { return m_requests; }
    int requestCount(const QString &path) const;

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QMap<QString, Handler> m_handlers; // key: METHOD + " " + path
    std::vector<Request> m_requests;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
    std::vector<std::unique_ptr<QObject>> m_drips;
};
