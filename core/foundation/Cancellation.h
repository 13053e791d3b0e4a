#pragma once

// Cooperative cancellation for coroutines and child processes. A default token is never cancelled;
// a CancellationSource hands out tokens that all observe one flag.

#include <QObject>
#include <atomic>
#include <memory>

class CancellationState : public QObject
{
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled.load(); }
    void cancel();

Q_SIGNALS:
    // Emitted once, in the thread that cancels; connect with a context object to hop threads.
    void cancelled();

private:
    std::atomic<bool> m_cancelled{false};
};

class CancellationToken
{
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<CancellationState> state)
        : m_state(std::move(state))
    {
    }

    bool isCancelled() const { return m_state && m_state->isCancelled(); }
    bool canBeCancelled() const { return static_cast<bool>(m_state); }
    // Throws CancellationError when cancelled.
    void throwIfCancelled() const;
    // The object whose cancelled() signal fires; null for a token that can't be cancelled.
    CancellationState *notifier() const { return m_state.get(); }

private:
    std::shared_ptr<CancellationState> m_state;
};

class CancellationSource
{
public:
    CancellationSource();
    CancellationToken token() const { return CancellationToken(m_state); }
    void cancel() { m_state->cancel(); }
    bool isCancelled() const { return m_state->isCancelled(); }

private:
    std::shared_ptr<CancellationState> m_state;
};
