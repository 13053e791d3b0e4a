#pragma once

// The model of the sheet that creates a website and feed repository for one app on GitHub, or links the app's
// website folder to a repository that already exists there: the sheet's inputs, the state of the GitHub
// command-line tool, token login, the parent folder choice, and the create flow with its progress and failure
// texts. Lives on the main thread; every tool runs through its `runner`.

#include "GitHubCLIStatus.h"
#include "tools/AppIconResolving.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// What the repository creation model works with; tests put stand-ins in.
struct CreateWebsiteRepoEnvironment
{
    // Shows a folder chooser opened at the start folder and later calls the completion with the chosen folder, or
    // with nothing when the user cancelled.
    using FolderChooser = std::function<void(
        const QString &startFolder, const QString &prompt, std::function<void(std::optional<QString>)> completion)>;

    ProcessRunner runner = ProcessRunner();
    // Null: the program's icon resolver.
    std::shared_ptr<const AppIconResolving> iconResolver;
    // Empty: the user's home folder.
    QString homeDirectory;
    FolderChooser chooseFolder;
    // Empty: the code-hosting service's web address (for the HTTPS address of an existing repository).
    QString serviceWebBase;
};

class CreateWebsiteRepoViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString repoName READ repoName WRITE setRepoName NOTIFY repoNameChanged)
    Q_PROPERTY(QString localFolderName READ localFolderName WRITE setLocalFolderName NOTIFY localFolderNameChanged)
    Q_PROPERTY(bool isPrivate READ isPrivate WRITE setIsPrivate NOTIFY isPrivateChanged)
    Q_PROPERTY(
        QString selectedParentDir READ selectedParentDir WRITE setSelectedParentDir NOTIFY selectedParentDirChanged)
    Q_PROPERTY(GitHubCLIStatus ghStatus READ ghStatus NOTIFY ghStatusChanged)
    Q_PROPERTY(QStringList availableOrgs READ availableOrgs NOTIFY availableOrgsChanged)
    Q_PROPERTY(QString selectedOwner READ selectedOwner WRITE setSelectedOwner NOTIFY selectedOwnerChanged)
    Q_PROPERTY(QString customOrgName READ customOrgName WRITE setCustomOrgName NOTIFY customOrgNameChanged)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY isCreatingChanged)
    Q_PROPERTY(QString creationStep READ creationStep NOTIFY creationStepChanged)
    // The optional texts reach QML as a string or undefined (none); writing null or undefined clears them.
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue WRITE setErrorMessageValue NOTIFY errorMessageChanged)
    Q_PROPERTY(QVariant errorRecoveryHint READ errorRecoveryHintValue NOTIFY errorRecoveryHintChanged)
    Q_PROPERTY(bool copyConfirmation READ copyConfirmation WRITE setCopyConfirmation NOTIFY copyConfirmationChanged)
    Q_PROPERTY(bool isDownloadingPkg READ isDownloadingPkg WRITE setIsDownloadingPkg NOTIFY isDownloadingPkgChanged)
    Q_PROPERTY(
        QVariant pkgErrorMessage READ pkgErrorMessageValue WRITE setPkgErrorMessageValue NOTIFY pkgErrorMessageChanged)
    Q_PROPERTY(QString personalAccessToken READ personalAccessToken WRITE setPersonalAccessToken NOTIFY
            personalAccessTokenChanged)
    Q_PROPERTY(bool isAuthenticatingToken READ isAuthenticatingToken NOTIFY isAuthenticatingTokenChanged)
    Q_PROPERTY(QVariant tokenAuthError READ tokenAuthErrorValue NOTIFY tokenAuthErrorChanged)
    Q_PROPERTY(bool showTokenAuth READ showTokenAuth WRITE setShowTokenAuth NOTIFY showTokenAuthChanged)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString outputDirectory READ outputDirectory CONSTANT)

public:
    CreateWebsiteRepoViewModel(QString appName, std::optional<QString> sourceProjectPath, QString outputDirectory,
        std::optional<QString> initialOwner = std::nullopt, std::optional<QString> suggestedParentDir = std::nullopt,
        std::optional<QString> suggestedFolderName = std::nullopt, CreateWebsiteRepoEnvironment environment = {},
        QObject *parent = nullptr);

    static inline const QString customOwner = QStringLiteral("__custom__");

    // --- published fields ---
    QString repoName() const { return m_repoName; }
    void setRepoName(const QString &value);
    QString localFolderName() const { return m_localFolderName; }
    void setLocalFolderName(const QString &value);
    bool isPrivate() const { return m_isPrivate; }
    void setIsPrivate(bool value);
    QString selectedParentDir() const { return m_selectedParentDir; }
    void setSelectedParentDir(const QString &value);
    GitHubCLIStatus ghStatus() const { return m_ghStatus; }
    QStringList availableOrgs() const { return m_availableOrgs; }
    QString selectedOwner() const { return m_selectedOwner; }
    void setSelectedOwner(const QString &value);
    QString customOrgName() const { return m_customOrgName; }
    void setCustomOrgName(const QString &value);
    bool isCreating() const { return m_isCreating; }
    QString creationStep() const { return m_creationStep; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString> &value);
    std::optional<QString> errorRecoveryHint() const { return m_errorRecoveryHint; }
    bool copyConfirmation() const { return m_copyConfirmation; }
    void setCopyConfirmation(bool value);
    bool isDownloadingPkg() const { return m_isDownloadingPkg; }
    void setIsDownloadingPkg(bool value);
    std::optional<QString> pkgErrorMessage() const { return m_pkgErrorMessage; }
    void setPkgErrorMessage(const std::optional<QString> &value);
    QString personalAccessToken() const { return m_personalAccessToken; }
    void setPersonalAccessToken(const QString &value);
    bool isAuthenticatingToken() const { return m_isAuthenticatingToken; }
    std::optional<QString> tokenAuthError() const { return m_tokenAuthError; }
    bool showTokenAuth() const { return m_showTokenAuth; }
    void setShowTokenAuth(bool value);

    // --- stored values ---
    QString appName() const { return m_appName; }
    std::optional<QString> sourceProjectPath() const { return m_sourceProjectPath; }
    QString outputDirectory() const { return m_outputDirectory; }
    std::optional<QString> initialOwner() const { return m_initialOwner; }
    const ProcessRunner &runner() const { return m_environment.runner; }
    // The app's downloads folder relative to the website ("downloads" unless its settings name another): the
    // scaffolded site's icon goes there and its page links there, where the releases will be.
    QString downloadsFolder() const { return m_downloadsFolder; }
    void setDownloadsFolder(const QString &value) { m_downloadsFolder = value; }

    // --- derived values ---
    // The owner the repository is created under; empty when there is none.
    Q_INVOKABLE QString effectiveOwner() const;
    // The app name lower-cased, spaces as "-", only letters, numbers and "-" kept; "app" when nothing is left.
    Q_INVOKABLE QString defaultSlug() const;
    // The local repository folder: the folder name (or "website") inside the parent folder.
    Q_INVOKABLE QString targetFullPath() const;
    Q_INVOKABLE bool isCLIReady() const { return m_ghStatus.isAuthenticated(); }
    // Lower-cased, spaces as "-", only letters, numbers, "-" and "_" kept; may be empty.
    Q_INVOKABLE static QString sanitizedRepoName(const QString &name);

    // --- operations ---
    // Whether `gh` runs and who is logged in, with the account's organisations. A newer check supersedes a
    // running one: only the newest publishes its outcome.
    QCoro::Task<void> checkGitHubCLI();
    // Logs in with `personalAccessToken`, then checks the tool again.
    QCoro::Task<void> authenticateWithToken();
    // Shows the folder chooser; the choice is applied when it comes back.
    Q_INVOKABLE void chooseLocalDirectory();
    // Applies a chosen folder: a folder named "website" or like the repository is the repository folder itself.
    Q_INVOKABLE void applyChosenLocalDirectory(const QString &folder);
    // The create flow; `onCreated` gets the local repository path, then `dismiss` runs; neither after a failure.
    QCoro::Task<void> executeRepositoryCreation(std::function<void(QString)> onCreated, std::function<void()> dismiss);

    // The same operations started from QML; the flow's success ends with repositoryCreated, then dismissRequested.
    Q_INVOKABLE void startGitHubCLICheck();
    Q_INVOKABLE void startTokenAuthentication();
    Q_INVOKABLE void startRepositoryCreation();

    // The failure texts of the create flow: message first, recovery hint second.
    static std::pair<QString, QString> pushFailureTexts(
        const QString &owner, const QString &repo, const QString &pushText);
    static std::pair<QString, QString> creationFailureTexts(
        const QString &owner, const QString &repo, const QString &creationText, bool personal);

Q_SIGNALS:
    void repoNameChanged();
    void localFolderNameChanged();
    void isPrivateChanged();
    void selectedParentDirChanged();
    void ghStatusChanged();
    void availableOrgsChanged();
    void selectedOwnerChanged();
    void customOrgNameChanged();
    void isCreatingChanged();
    void creationStepChanged();
    void errorMessageChanged();
    void errorRecoveryHintChanged();
    void copyConfirmationChanged();
    void isDownloadingPkgChanged();
    void pkgErrorMessageChanged();
    void personalAccessTokenChanged();
    void isAuthenticatingTokenChanged();
    void tokenAuthErrorChanged();
    void showTokenAuthChanged();
    void repositoryCreated(const QString &path);
    void dismissRequested();

private:
    QVariant errorMessageValue() const;
    void setErrorMessageValue(const QVariant &value);
    QVariant errorRecoveryHintValue() const;
    QVariant pkgErrorMessageValue() const;
    void setPkgErrorMessageValue(const QVariant &value);
    QVariant tokenAuthErrorValue() const;

    void setGhStatus(const GitHubCLIStatus &value);
    void setAvailableOrgs(const QStringList &value);
    void setIsCreating(bool value);
    void setCreationStep(const QString &value);
    void setErrorRecoveryHint(const std::optional<QString> &value);
    void setIsAuthenticatingToken(bool value);
    void setTokenAuthError(const std::optional<QString> &value);
    void fail(const QString &message, const std::optional<QString> &hint);
    std::optional<QByteArray> appIconPNG() const;

    QString m_repoName;
    QString m_localFolderName;
    bool m_isPrivate = false;
    QString m_selectedParentDir;
    GitHubCLIStatus m_ghStatus = GitHubCLIStatus::checking();
    QStringList m_availableOrgs;
    QString m_selectedOwner;
    QString m_customOrgName;
    bool m_isCreating = false;
    QString m_creationStep;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_errorRecoveryHint;
    bool m_copyConfirmation = false;
    bool m_isDownloadingPkg = false;
    std::optional<QString> m_pkgErrorMessage;
    QString m_personalAccessToken;
    bool m_isAuthenticatingToken = false;
    std::optional<QString> m_tokenAuthError;
    bool m_showTokenAuth = false;

    QString m_appName;
    std::optional<QString> m_sourceProjectPath;
    QString m_outputDirectory;
    std::optional<QString> m_initialOwner;
    QString m_downloadsFolder = QStringLiteral("downloads");
    CreateWebsiteRepoEnvironment m_environment;
    // Renewed by every status check; a check whose generation is no longer current publishes nothing.
    quint64 m_ghCheckGeneration = 0;
};
