/*
 * Copies a text through the pasteboard and raises a copied flag, which a coroutine lowers after a
 * wait on the injected clock.
 */
#include "CopyFeedback.h"

CopyFeedback::CopyFeedback(QObject *parent)
    : CopyFeedback(StudioPasteboard::system(), Clock::system(), parent)
{
}

CopyFeedback::CopyFeedback(std::shared_ptr<StudioPasteboard> pasteboard, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_pasteboard(std::move(pasteboard))
    , m_clock(std::move(clock))
{
}

void CopyFeedback::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void CopyFeedback::copy()
{
    m_pasteboard->setPlainText(m_text);
    setCopied(true);
    resetLater(QPointer<CopyFeedback>(this), m_clock);
}

// Static, with its arguments taken by value, so the suspended coroutine holds its own clock and a
// guarded pointer and can resume after the object is destroyed.
QCoro::Task<void> CopyFeedback::resetLater(QPointer<CopyFeedback> feedback, std::shared_ptr<Clock> clock)
{
    auto wait = clock->sleep(feedbackDuration);
    co_await wait;
    if (feedback)
        feedback->setCopied(false);
}

void CopyFeedback::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged();
}
