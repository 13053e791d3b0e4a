#include "RequestDeadline.h"

#include "VellportError.h"

#include <QNetworkReply>

struct RequestDeadline::State
{
    bool passed = false;
    // Cancelled when the request is over, so the wait for the limit ends with it.
    CancellationSource over;
};

namespace RequestDeadlineDetail {

QCoro::Task<void> abortWhenLate(std::shared_ptr<Clock> clock, std::chrono::milliseconds limit,
    std::shared_ptr<RequestDeadline::State> state, QPointer<QNetworkReply> reply)
{
    try {
        auto waiting = clock->sleep(limit, state->over.token());
        co_await waiting;
    } catch (const CancellationError &) {
        co_return;
    }
    state->passed = true;
    if (reply)
        reply->abort();
}

} // namespace RequestDeadlineDetail

RequestDeadline::RequestDeadline(
    QNetworkReply *reply, std::shared_ptr<Clock> clock, std::chrono::milliseconds limit, CancellationToken cancel)
    : m_state(std::make_shared<State>())
    , m_cancel(std::move(cancel))
{
    const QPointer<QNetworkReply> guarded(reply);
    if (CancellationState *notifier = m_cancel.notifier()) {
        m_onCancel = QObject::connect(notifier, &CancellationState::cancelled, reply, [guarded] {
            if (guarded)
                guarded->abort();
        });
    }
    auto watching = RequestDeadlineDetail::abortWhenLate(clock ? std::move(clock) : Clock::system(), limit, m_state, guarded);
    Q_UNUSED(watching) // runs on by itself until the limit or the end of the request
    // A cancellation from another thread may have come before the connection was made.
    if (m_cancel.isCancelled() && guarded)
        guarded->abort();
}

RequestDeadline::~RequestDeadline()
{
    QObject::disconnect(m_onCancel);
    m_state->over.cancel();
}

bool RequestDeadline::hasPassed() const
{
    return m_state->passed;
}
