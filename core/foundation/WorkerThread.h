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

// The coroutine half lives in a namespace of its own and sees only types with linkage: the work's lambda and the
// outcome's type stay out of the coroutine frame, which a unity build would otherwise flag (-Wsubobject-linkage).
namespace WorkerThreadAwaiting {

template<typename T>
struct Outcome
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr failure;
};

template<typename T>
QCoro::Task<T> awaitOutcome(QFuture<void> done, std::shared_ptr<Outcome<T>> outcome)
{
    co_await done;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

} // namespace WorkerThreadAwaiting

template<typename T, typename Work>
QCoro::Task<T> onWorkerThread(Work work)
{
    auto outcome = std::make_shared<WorkerThreadAwaiting::Outcome<T>>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, outcome, work = std::optional<Work>(std::move(work))]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                (*work)();
                outcome->value = true;
            } else {
                outcome->value = (*work)();
            }
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        // What the work holds goes before the caller resumes: a caller that then lets go of something it shares
        // with the work (a folder that goes with its last holder) finds it gone, not still held here.
        work.reset();
        promise->finish();
    });
    return WorkerThreadAwaiting::awaitOutcome<T>(std::move(done), std::move(outcome));
}
