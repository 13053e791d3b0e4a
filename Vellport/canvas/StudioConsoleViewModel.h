#pragma once

// The copy state of one release-log console: copying the whole release output (the log file, also the lines the
// console no longer holds) to the pasteboard, with two seconds of success feedback or a one-line message when
// there was nothing to copy or the pasteboard refused. Main thread; each console owns one.

#include "StudioPasteboard.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "pipeline/PipelineManager.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class StudioConsoleViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString copyStatus READ copyStatus NOTIFY copyStatusChanged)
    Q_PROPERTY(bool isCopying READ isCopying NOTIFY isCopyingChanged)
    Q_PROPERTY(bool didCopy READ didCopy NOTIFY didCopyChanged)

public:
    static constexpr std::chrono::seconds feedbackDuration {2};

    // The system pasteboard and clock.
    explicit StudioConsoleViewModel(QObject *parent = nullptr);
    StudioConsoleViewModel(
        std::shared_ptr<StudioPasteboard> pasteboard, std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~StudioConsoleViewModel() override;

    const QString &copyStatus() const { return m_copyStatus; }
    bool isCopying() const { return m_isCopying; }
    bool didCopy() const { return m_didCopy; }

    // Copies the pipeline's whole log; ignored while a copy is under way. Never fails.
    QCoro::Task<void> copyOutput(PipelineManager *pipelineManager);
    // QML: starts copyOutput.
    Q_INVOKABLE void copy(PipelineManager *pipelineManager);

Q_SIGNALS:
    void copyStatusChanged();
    void isCopyingChanged();
    void didCopyChanged();

private:
    void setCopyStatus(const QString &status);
    void setIsCopying(bool copying);
    void setDidCopy(bool copied);
    void startFeedback();
    // Ends the success feedback after its time unless cancelled first; holds the view model weakly.
    static QCoro::Task<void> endFeedbackLater(
        QPointer<StudioConsoleViewModel> viewModel, std::shared_ptr<Clock> clock, CancellationToken cancel);

    std::shared_ptr<StudioPasteboard> m_pasteboard;
    std::shared_ptr<Clock> m_clock;
    QString m_copyStatus;
    bool m_isCopying = false;
    bool m_didCopy = false;
    std::optional<CancellationSource> m_feedbackTask;
};
