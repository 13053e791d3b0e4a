#pragma once

// A copy button's action and feedback: puts its text on the pasteboard exactly as given (plain text) and reads
// "Copied" until 2 seconds after the earliest press whose reset is still pending. Every press schedules its own
// reset and none is cancelled, so a second press a second later changes nothing visible. Each button has its own.

#include "StudioPasteboard.h"
#include "foundation/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class CopyFeedback : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The text the button copies.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)

public:
    static constexpr std::chrono::seconds feedbackDuration {2};

    // The system pasteboard and clock.
    explicit CopyFeedback(QObject *parent = nullptr);
    CopyFeedback(std::shared_ptr<StudioPasteboard> pasteboard, std::shared_ptr<Clock> clock, QObject *parent = nullptr);

    bool copied() const { return m_copied; }
    const QString &text() const { return m_text; }
    void setText(const QString &text);

    Q_INVOKABLE void copy();

Q_SIGNALS:
    void textChanged();
    void copiedChanged();

private:
    void setCopied(bool copied);
    static QCoro::Task<void> resetLater(QPointer<CopyFeedback> feedback, std::shared_ptr<Clock> clock);

    std::shared_ptr<StudioPasteboard> m_pasteboard;
    std::shared_ptr<Clock> m_clock;
    QString m_text;
    bool m_copied = false;
};
