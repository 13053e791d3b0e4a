/*
 * Runs a row's command as a coroutine and turns its exit status into the state the row displays.
 * Both check() and a return to the active application lead into runCheck(), whose answer goes
 * through setters that signal only on a real change. Those signals are forwarded to stateChanged,
 * so the derived state and install button follow. The installer runs on a separate path that
 * stores its failure text and starts no check itself.
 */
#include "ToolStatusViewModel.h"

#include "foundation/VellportError.h"

#include <QGuiApplication>
#include <QPointer>
#include <exception>

// A default-built row has no command, so its checks return at once until setCommand() supplies
// one.
ToolStatusViewModel::ToolStatusViewModel(QObject *parent)
    : ToolStatusViewModel(QString(), {}, false, ProcessRunner(), GitHubCLISetupActions::system(), parent)
{
}

ToolStatusViewModel::ToolStatusViewModel(QString command, QStringList arguments, bool isPreview,
    ProcessRunner runner, GitHubCLISetupActions installer, QObject *parent)
    : QObject(parent)
    , m_command(std::move(command))
    , m_arguments(std::move(arguments))
    , m_runner(std::move(runner))
    , m_installer(std::move(installer))
{
    // The setter, not the initialiser list, is used because a preview row must also become
    // installed.
    setIsPreview(isPreview);
    // state() and showsInstallButton() are computed from these values, so a change to one of them
    // must announce both.
    for (auto changed : {&ToolStatusViewModel::isInstalledChanged, &ToolStatusViewModel::isCheckingChanged,
             &ToolStatusViewModel::definitionChanged})
        connect(this, changed, this, &ToolStatusViewModel::stateChanged);
    // Back from an installer or a terminal: every activation checks again.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                check();
        });
    }
}

ToolStatusViewModel::~ToolStatusViewModel()
{
    // The coroutine's frame can outlive the row, so its tool is told to stop here.
    cancelCheck();
}

void ToolStatusViewModel::setCommand(const QString &command)
{
    if (m_command == command)
        return;
    m_command = command;
    Q_EMIT definitionChanged();
}

void ToolStatusViewModel::setArguments(const QStringList &arguments)
{
    if (m_arguments == arguments)
        return;
    m_arguments = arguments;
    Q_EMIT definitionChanged();
}

void ToolStatusViewModel::setIsPreview(bool preview)
{
    // Only an unknown answer is filled in: a row already known as missing stays missing in
    // preview.
    if (preview && !m_isInstalled)
        setIsInstalled(true);
    if (m_isPreview == preview)
        return;
    m_isPreview = preview;
    Q_EMIT definitionChanged();
}

bool ToolStatusViewModel::isGitHubCLI() const
{
    return m_command == QLatin1String("which") && !m_arguments.isEmpty() && m_arguments.first() == QLatin1String("gh");
}

QString ToolStatusViewModel::state() const
{
    // A running check hides the earlier answer, so an installed tool shows the spinner again
    // during a recheck.
    if (m_isChecking || !m_isInstalled)
        return QStringLiteral("spinner");
    return *m_isInstalled ? QStringLiteral("installed") : QStringLiteral("missing");
}

bool ToolStatusViewModel::showsInstallButton() const
{
    return isGitHubCLI() && !m_isPreview && state() == QLatin1String("missing");
}

void ToolStatusViewModel::check()
{
    runCheck();
}

QCoro::Task<void> ToolStatusViewModel::runCheck()
{
    if (m_isPreview || m_isChecking || m_command.isEmpty())
        co_return;
    QPointer<ToolStatusViewModel> self(this);
    // Set before the first suspension, so a second call made meanwhile stops at the guard above.
    setIsChecking(true);
    // Each run needs a new source, since one cancelled earlier would end this check too.
    m_checkCancel.emplace();
    const CancellationToken cancel = m_checkCancel->token();
    // The frame keeps its own runner: the row may go while its tool is stopped.
    const ProcessRunner runner = m_runner;
    std::optional<bool> answered;
    bool cancelled = false;
    try {
        auto running = runner.run(m_command, m_arguments, ProcessRunOptions(), cancel);
        const ProcessResult result = co_await running;
        answered = result.exitCode == 0;
    } catch (const CancellationError &) {
        cancelled = true;
    } catch (const std::exception &) {
        // A tool that can't be started is not there.
        answered = false;
    }
    // The row may have been destroyed during the await; past this point members are used again.
    if (!self)
        co_return;
    // A cancelled check keeps the earlier answer. The token is asked as well, for a cancel that
    // came after the tool had already finished.
    if (!cancelled && !cancel.isCancelled())
        setIsInstalled(answered);
    setIsChecking(false);
}

void ToolStatusViewModel::cancelCheck()
{
    if (m_checkCancel)
        m_checkCancel->cancel();
}

void ToolStatusViewModel::installGitHubCLI()
{
    if (m_isPreview || !m_installer.downloadAndOpenInstaller)
        return;
    setInstallError(std::nullopt);
    runInstall();
}

QCoro::Task<void> ToolStatusViewModel::runInstall()
{
    QPointer<ToolStatusViewModel> self(this);
    std::optional<QString> failure;
    try {
        auto installing = m_installer.downloadAndOpenInstaller();
        co_await installing;
    } catch (const std::exception &error) {
        // The installer's own sentence says why (on Linux: use the package manager).
        failure = QString::fromUtf8(error.what());
        if (failure->isEmpty())
            failure = QStringLiteral("Could not open the GitHub CLI installer. Try again.");
    }
    if (!self)
        co_return;
    if (failure)
        setInstallError(failure);
    // Sent after a success and a failure alike; installError tells them apart.
    Q_EMIT installFinished();
}

QVariant ToolStatusViewModel::isInstalledValue() const
{
    return m_isInstalled ? QVariant(*m_isInstalled) : QVariant();
}

QVariant ToolStatusViewModel::installErrorValue() const
{
    return m_installError ? QVariant(*m_installError) : QVariant();
}

void ToolStatusViewModel::setIsInstalled(const std::optional<bool> &value)
{
    if (m_isInstalled == value)
        return;
    m_isInstalled = value;
    Q_EMIT isInstalledChanged();
}

void ToolStatusViewModel::setIsChecking(bool value)
{
    if (m_isChecking == value)
        return;
    m_isChecking = value;
    Q_EMIT isCheckingChanged();
}

void ToolStatusViewModel::setInstallError(const std::optional<QString> &value)
{
    if (m_installError == value)
        return;
    m_installError = value;
    Q_EMIT installErrorChanged();
}
