/*
 * Keeps a callback for each alert from the moment it is requested until a window reports the
 * chosen button. The presenting call picks the window, files the callback under a fresh ID and
 * emits the request; the answer comes back with that ID, which leads to the callback.
 */
#include "AlertPresenter.h"

#include "ApplicationWindows.h"

AlertPresenter::AlertPresenter(ApplicationWindows *windows, QObject *parent)
    : QObject(parent)
    , m_windows(windows)
{
}

AlertPresenter &AlertPresenter::shared()
{
    static AlertPresenter presenter;
    return presenter;
}

ApplicationWindows &AlertPresenter::windows() const
{
    return m_windows ? *m_windows : ApplicationWindows::system();
}

AlertPresenter::Presentation AlertPresenter::present(Alert alert)
{
    windows().activate();
    QWindow *window = windows().alertWindow();
    Presentation presentation;
    presentation.alertID = m_nextID++;
    if (window && !windows().showsSheet(window))
        presentation.sheetWindow = window;
    // Filed before the signal, so a slot that answers during the emit finds its entry. The no-op
    // stands in for a missing callback, because calling an empty std::function throws.
    m_answers.insert(
        presentation.alertID, alert.onAnswer ? std::move(alert.onAnswer) : [](int) {});
    Q_EMIT alertRequested(presentation.alertID, alert.title, alert.text, alert.buttons, presentation.sheetWindow);
    return presentation;
}

AlertPresenter::Presentation AlertPresenter::showAlert(const QString &title, const QString &text)
{
    return present(Alert {title, text, {QStringLiteral("OK")}, {}});
}

void AlertPresenter::answer(int alertID, int buttonIndex)
{
    const auto found = m_answers.find(alertID);
    if (found == m_answers.end())
        return;
    // Copied out and erased before the call: the callback may present another alert, which changes
    // the hash, and a repeated answer finds nothing.
    const std::function<void(int)> onAnswer = found.value();
    m_answers.erase(found);
    onAnswer(buttonIndex);
}
