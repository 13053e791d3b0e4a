/*
 * Runs one copy of the release log at a time as a coroutine that reads the text, hands it to the
 * pasteboard and publishes the outcome through three properties. A successful copy starts a second
 * coroutine that takes the success mark away after a delay. That one can be cancelled, by a new
 * copy or by the destructor.
 */
#include "StudioConsoleViewModel.h"

#include "foundation/VellportError.h"
#include "pipeline/PipelineManager.h"
#include "profiles/VellportLocalization.h"

#include <QPointer>

StudioConsoleViewModel::StudioConsoleViewModel(QObject *parent)
    : StudioConsoleViewModel(StudioPasteboard::system(), Clock::system(), parent)
{
}

StudioConsoleViewModel::StudioConsoleViewModel(
    std::shared_ptr<StudioPasteboard> pasteboard, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_pasteboard(std::move(pasteboard))
    , m_clock(std::move(clock))
{
}

StudioConsoleViewModel::~StudioConsoleViewModel()
{
    if (m_feedbackTask)
        m_feedbackTask->cancel();
}

QCoro::Task<void> StudioConsoleViewModel::copyOutput(PipelineManager *pipelineManager)
{
    if (m_isCopying)
        co_return;
    // Without this, the timer of an earlier copy could take away the success mark of this one too
    // soon.
    if (m_feedbackTask) {
        m_feedbackTask->cancel();
        m_feedbackTask.reset();
    }
    setDidCopy(false);
    setIsCopying(true);
    setCopyStatus(QString());

    // The view model may be destroyed while the log is being read, so no member may be touched
    // after the wait before this pointer is checked.
    const QPointer<StudioConsoleViewModel> self(this);
    QString text;
    // Without a pipeline the text stays empty and ends in the "nothing to copy" message.
    if (pipelineManager) {
        auto read = pipelineManager->logText();
        text = co_await read;
    }
    if (!self)
        co_return;

    if (text.isEmpty()) {
        setCopyStatus(VellportLocalization::string(QStringLiteral("No release output to copy.")));
        setIsCopying(false);
        co_return;
    }
    const bool copied = m_pasteboard->setPlainText(text);
    setDidCopy(copied);
    setCopyStatus(
        copied ? QString() : VellportLocalization::string(QStringLiteral("Could not copy release output. Try again.")));
    if (copied)
        startFeedback();
    setIsCopying(false);
}

void StudioConsoleViewModel::copy(PipelineManager *pipelineManager)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    copyOutput(pipelineManager);
}

void StudioConsoleViewModel::startFeedback()
{
    m_feedbackTask.emplace();
    endFeedbackLater(QPointer(this), m_clock, m_feedbackTask->token());
}

// Static, with its arguments by value, so the coroutine keeps the clock and token alive itself and
// never needs the view model during the sleep.
QCoro::Task<void> StudioConsoleViewModel::endFeedbackLater(
    QPointer<StudioConsoleViewModel> viewModel, std::shared_ptr<Clock> clock, CancellationToken cancel)
{
    try {
        auto sleep = clock->sleep(feedbackDuration, cancel);
        co_await sleep;
    } catch (const CancellationError &) {
        co_return;
    }
    if (viewModel)
        viewModel->setDidCopy(false);
}

void StudioConsoleViewModel::setCopyStatus(const QString &status)
{
    if (m_copyStatus == status)
        return;
    m_copyStatus = status;
    Q_EMIT copyStatusChanged();
}

void StudioConsoleViewModel::setIsCopying(bool copying)
{
    if (m_isCopying == copying)
        return;
    m_isCopying = copying;
    Q_EMIT isCopyingChanged();
}

void StudioConsoleViewModel::setDidCopy(bool copied)
{
    if (m_didCopy == copied)
        return;
    m_didCopy = copied;
    Q_EMIT didCopyChanged();
}
