#pragma once

// Runs a piece of blocking work on the shared thread pool; the caller co_awaits the returned future, so an event
// loop thread is never blocked by file reading or scanning.

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>

template<typename T, typename Work>
QFuture<T> onWorkerThread(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}
