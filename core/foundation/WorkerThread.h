#pragma once

// Runs a piece of blocking work (file copying, scanning, drawing) on the shared thread pool; the caller co_awaits
// the returned task, so an event loop thread is never blocked. The work's exception reaches the awaiting caller.

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

template<typename T, typename Work>
QCoro::Task<T> onWorkerThread(Work work)
{
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, outcome, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                outcome->value = true;
            } else {
                outcome->value = work();
            }
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        promise->finish();
    });
    co_await done;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}
