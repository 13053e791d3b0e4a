#pragma once

// One row of the settings window's tool checks: runs the tool's command to see whether it answers (only the
// exit status counts), never two checks at once, and for the GitHub command-line tool offers its installer.
// Main thread only.

#include "GitHubCLISetupActions.h"
#include "foundation/Cancellation.h"
#include "foundation/ReadsInFlight.h"
#include "tools/ProcessRunner.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ToolStatusViewModel : public QObject, public ReadsInFlight
{
    Q_OBJECT
    QML_ELEMENT
    // true, false, or undefined while unknown.
    Q_PROPERTY(QVariant isInstalled READ isInstalledValue NOTIFY isInstalledChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    // A string, or undefined while there is none.
    Q_PROPERTY(QVariant installError READ installErrorValue NOTIFY installErrorChanged)
    Q_PROPERTY(QString command READ command WRITE setCommand NOTIFY definitionChanged)
    Q_PROPERTY(QStringList arguments READ arguments WRITE setArguments NOTIFY definitionChanged)
    Q_PROPERTY(bool isPreview READ isPreview WRITE setIsPreview NOTIFY definitionChanged)
    Q_PROPERTY(bool isGitHubCLI READ isGitHubCLI NOTIFY definitionChanged)
    // "spinner", "installed" or "missing": what the row shows.
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool showsInstallButton READ showsInstallButton NOTIFY stateChanged)

public:
    explicit ToolStatusViewModel(QObject *parent = nullptr);
    ToolStatusViewModel(QString command, QStringList arguments, bool isPreview, ProcessRunner runner = ProcessRunner(),
        GitHubCLISetupActions installer = GitHubCLISetupActions::system(), QObject *parent = nullptr);
    ~ToolStatusViewModel() override;

    const std::optional<bool> &isInstalled() const { return m_isInstalled; }
    bool isChecking() const { return m_isChecking; }
    // The tool's check, while it runs.
    QStringList readsInFlight() const override
    {
        return m_isChecking ? QStringList {QStringLiteral("tool check")} : QStringList {};
    }
    const std::optional<QString> &installError() const { return m_installError; }
    QString command() const { return m_command; }
    void setCommand(const QString &command);
    QStringList arguments() const { return m_arguments; }
    void setArguments(const QStringList &arguments);
    bool isPreview() const { return m_isPreview; }
    // Preview rows show "Installed" at once and run nothing.
    void setIsPreview(bool preview);
    // The "which" "gh" row.
    bool isGitHubCLI() const;
    QString state() const;
    bool showsInstallButton() const;

    // Runs the check unless one runs (or in preview); returns at once.
    Q_INVOKABLE void check();
    QCoro::Task<void> runCheck();
    // The row goes away: its running check ends and its tool is stopped.
    Q_INVOKABLE void cancelCheck();
    Q_INVOKABLE void installGitHubCLI();

Q_SIGNALS:
    void isInstalledChanged();
    void isCheckingChanged();
    void installErrorChanged();
    void definitionChanged();
    void stateChanged();
    void installFinished();

private:
    QVariant isInstalledValue() const;
    QVariant installErrorValue() const;
    void setIsInstalled(const std::optional<bool> &value);
    void setIsChecking(bool value);
    void setInstallError(const std::optional<QString> &value);
    QCoro::Task<void> runInstall();

    std::optional<bool> m_isInstalled;
    bool m_isChecking = false;
    std::optional<QString> m_installError;
    QString m_command;
    QStringList m_arguments;
    bool m_isPreview = false;
    ProcessRunner m_runner;
    GitHubCLISetupActions m_installer;
    std::optional<CancellationSource> m_checkCancel;
};
