#pragma once

// The delete-app confirmation sheet's rules: the name the user must type (trimmed, exact, canonically equivalent
// Unicode forms equal), the warning text with the app name escaped so it is shown and not read as Markdown, the
// copy feedback that ends 1.8 seconds after each copy, and one confirmation only: the sheet is asked to close
// first, then the removal is requested once, whatever else triggers Confirm meanwhile.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

class DeleteAppConfirmation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appName READ appName WRITE setAppName NOTIFY appNameChanged)
    Q_PROPERTY(
        QString confirmationInput READ confirmationInput WRITE setConfirmationInput NOTIFY confirmationInputChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY canDeleteChanged)
    Q_PROPERTY(bool hasCopied READ hasCopied NOTIFY hasCopiedChanged)
    Q_PROPERTY(QString title READ title NOTIFY appNameChanged)
    Q_PROPERTY(QString consequencesMarkdown READ consequencesMarkdown NOTIFY appNameChanged)
    Q_PROPERTY(QString copyHelp READ copyHelp NOTIFY appNameChanged)

public:
    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    static constexpr std::chrono::milliseconds copyFeedbackDuration {1800};

    explicit DeleteAppConfirmation(QObject *parent = nullptr);
    // Tests hand in the pasteboard and the timer.
    DeleteAppConfirmation(
        std::function<void(const QString &)> copyToPasteboard, Scheduler schedule, QObject *parent = nullptr);

    const QString &appName() const { return m_appName; }
    void setAppName(const QString &name);
    const QString &confirmationInput() const { return m_confirmationInput; }
    void setConfirmationInput(const QString &input);
    bool canDelete() const { return nameMatches(m_confirmationInput, m_appName); }
    bool hasCopied() const { return m_hasCopied; }

    QString title() const;
    QString consequencesMarkdown() const;
    QString copyHelp() const;

    // Return in the field: confirms when the name matches.
    Q_INVOKABLE bool submit();
    // The delete button: when the name matches and nothing was confirmed yet, asks the sheet to close and then
    // requests the removal. True when it did.
    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void copyName();
    // A new presentation: an empty field, no copy feedback, nothing confirmed yet.
    Q_INVOKABLE void reset();

    static bool nameMatches(const QString &input, const QString &appName);
    // The text as literal Markdown: every ASCII punctuation mark escaped, line breaks made spaces.
    static QString escapedMarkdown(const QString &text);

Q_SIGNALS:
    void appNameChanged();
    void confirmationInputChanged();
    void canDeleteChanged();
    void hasCopiedChanged();
    // In this order, once: close the sheet, then remove the app.
    void dismissRequested();
    void confirmed();
    // The field should take the keyboard focus again (after a copy).
    void focusRequested();

private:
    void setHasCopied(bool copied);

    std::function<void(const QString &)> m_copyToPasteboard;
    Scheduler m_schedule;
    QString m_appName;
    QString m_confirmationInput;
    bool m_hasCopied = false;
    bool m_confirmed = false;
};
