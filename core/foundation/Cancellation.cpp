/*
 * Flips one shared flag that tokens poll or hear of by signal.
 */
#include "Cancellation.h"
#include "VellportError.h"

void CancellationState::cancel()
{
    // exchange() returns the old value, so concurrent callers still emit once.
    if (!m_cancelled.exchange(true))
        Q_EMIT cancelled();
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancellationError();
}

CancellationSource::CancellationSource()
    : m_state(std::make_shared<CancellationState>())
{
}
