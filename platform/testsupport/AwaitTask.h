#pragma once

// Drives a coroutine to completion from a test and hands back its result or rethrows its exception.
// (QCoro::waitFor loses exceptions and would then wait forever.) A generous guard turns a hang into a
// failure instead of a stuck test run; it never decides a test's outcome by waiting.

#include "HangGuard.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>

class TaskTimedOut : public std::runtime_error
{
public:
    TaskTimedOut()
        : std::runtime_error("the awaited task did not finish")
    {
    }
};

template<typename T>
T awaitTask(QCoro::Task<T> task, int guardMs = kHangGuardMs)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto driver = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = driver();
    if (!done) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(guardMs);
        loop.exec();
    }
    if (!done)
        throw TaskTimedOut();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
