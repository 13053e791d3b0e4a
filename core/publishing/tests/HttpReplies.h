#pragma once

// Canned answers of the loopback server for the publishing tests.

#include <LoopbackHttpServer.h>

inline LoopbackHttpServer::Reply reply(
    int status, QByteArray body = {}, QList<QPair<QByteArray, QByteArray>> headers = {})
{
    LoopbackHttpServer::Reply result;
    result.status = status;
    result.body = std::move(body);
    result.headers = std::move(headers);
    return result;
}
