#pragma once

// Informational alerts of the shell: the program comes forward and the alert is shown as a sheet on the key
// window (else the first visible one), or as an application-modal dialog when there is no window or that window
// already shows a sheet. The windows draw what alertRequested asks for and report the chosen button back.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ApplicationWindows;

class AlertPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are presented by the shell.")

public:
    struct Alert
    {
        QString title;
        QString text;
        QStringList buttons = {QStringLiteral("OK")};
        // Called once with the index of the chosen button.
        std::function<void(int)> onAnswer;
    };

    // How an alert was shown: on a window as a sheet, or on its own, application-modal.
    struct Presentation
    {
        int alertID = 0;
        QPointer<QWindow> sheetWindow; // null: application-modal
    };

    explicit AlertPresenter(ApplicationWindows *windows = nullptr, QObject *parent = nullptr);

    // The process's presenter, on the application's windows.
    static AlertPresenter &shared();

    Presentation present(Alert alert);
    // An alert with one "OK" button and no answer.
    Presentation showAlert(const QString &title, const QString &text);

    // The window reports the button chosen (index into the alert's buttons); unknown or answered ids do nothing.
    Q_INVOKABLE void answer(int alertID, int buttonIndex);
    int pendingCount() const { return int(m_answers.size()); }

Q_SIGNALS:
    // sheetWindow is the window to attach the alert to, or null for an application-modal dialog.
    void alertRequested(
        int alertID, const QString &title, const QString &text, const QStringList &buttons, QWindow *sheetWindow);

private:
    ApplicationWindows &windows() const;

    ApplicationWindows *m_windows = nullptr;
    int m_nextID = 1;
    QHash<int, std::function<void(int)>> m_answers;
};
