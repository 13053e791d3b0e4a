#pragma once

// Ends an HTTP request that takes too long as a whole, or that nobody waits for any more: the reply is aborted
// once `limit` has passed on the clock since the deadline was set, or as soon as `cancel` is cancelled. A
// transfer time-out alone never fires against a server that sends a byte now and then; this one counts the
// whole request.

#include "Cancellation.h"
#include "Clock.h"

#include <QPointer>
#include <chrono>
#include <memory>

class QNetworkReply;

class RequestDeadline
{
public:
    RequestDeadline(QNetworkReply *reply, std::shared_ptr<Clock> clock, std::chrono::milliseconds limit,
        CancellationToken cancel = {});
    // Stops watching; the reply is left as it is.
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline &) = delete;
    RequestDeadline &operator=(const RequestDeadline &) = delete;

    // Whether the limit ended the request.
    bool hasPassed() const;
    // Whether the request was given up because of `cancel`.
    bool wasCancelled() const { return m_cancel.isCancelled(); }
    // Throws CancellationError when the request was given up.
    void throwIfCancelled() const { m_cancel.throwIfCancelled(); }

    struct State;

private:
    std::shared_ptr<State> m_state;
    CancellationToken m_cancel;
    QMetaObject::Connection m_onCancel;
};
