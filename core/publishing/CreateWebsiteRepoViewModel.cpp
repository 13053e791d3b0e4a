/*
 * Drives the creation of a website repository on GitHub for an app, from the form's values through
 * local files, Git and the `gh` tool to GitHub Pages. The setters store a value and signal it, so
 * progress and errors reach a view as property changes. checkGitHubCLI() must have found a login
 * before executeRepositoryCreation() will go ahead, and a token login runs that check itself. The
 * coroutines wait on outside processes and may outlast the object, which is why they hold a
 * QPointer to it. The start methods launch them for callers that cannot await.
 */
#include "CreateWebsiteRepoViewModel.h"

#include "GitHubCLIInstaller.h"
#include "GitHubService.h"
#include "WebsiteTemplateGenerator.h"
#include "tools/AppIconResolver.h"
#include "tools/GitCredentialHelper.h"
#include "tools/GitInvocation.h"
#include "tools/ProcessAttempt.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <functional>

namespace {

// Lower-cased, spaces as "-", then only letters, numbers, "-" and (when allowed) "_".
QString slug(const QString &name, bool keepUnderscore)
{
    // "My App_2!" becomes "my-app_2" with underscores kept and "my-app2" without. Runs of spaces
    // are not collapsed, so two spaces give "--".
    const QString lowered = name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    QString kept;
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units. It is joined to one code
        // point before the test, as neither half counts as a letter alone and the character would
        // be lost.
        const char32_t c = lowered.at(i).isHighSurrogate() && i + 1 < lowered.size()
            ? QChar::surrogateToUcs4(lowered.at(i), lowered.at(i + 1))
            : lowered.at(i).unicode();
        const qsizetype width = c > 0xFFFF ? 2 : 1;
        if (QChar::isLetterOrNumber(c) || c == U'-' || (keepUnderscore && c == U'_'))
            kept += QStringView(lowered).mid(i, width);
        // Steps over the second half of a pair; the loop's own increment covers the first.
        i += width - 1;
    }
    return kept;
}

// An invalid or null variant means "no text". Together with toVariant(), which returns an invalid
// variant for a missing value, this lets optional strings pass through QVariant properties and
// back.
std::optional<QString> fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QVariant toVariant(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Without a folder the working directory stays unset, which suits the account queries; the
// repository commands pass the site folder.
ProcessRunOptions ghOptions(const QString &folder = {})
{
    ProcessRunOptions options;
    options.currentDirectory = folder;
    return options;
}

} // namespace

CreateWebsiteRepoViewModel::CreateWebsiteRepoViewModel(QString appName, std::optional<QString> sourceProjectPath,
    QString outputDirectory, std::optional<QString> initialOwner, std::optional<QString> suggestedParentDir,
    std::optional<QString> suggestedFolderName, CreateWebsiteRepoEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_localFolderName(QStringLiteral("website"))
    , m_appName(std::move(appName))
    , m_sourceProjectPath(std::move(sourceProjectPath))
    , m_outputDirectory(std::move(outputDirectory))
    , m_initialOwner(std::move(initialOwner))
    , m_environment(std::move(environment))
{
    // The home folder is settled first, because the default icon resolver and the fallback parent
    // folder below are both taken from it.
    if (m_environment.homeDirectory.isEmpty())
        m_environment.homeDirectory = QDir::homePath();
    if (!m_environment.iconResolver)
        m_environment.iconResolver = std::make_shared<AppIconResolver>(m_environment.homeDirectory);
    if (m_environment.serviceWebBase.isEmpty())
        m_environment.serviceWebBase = GitHubService::webBase;
    // An empty suggestion counts as none.
    m_selectedParentDir
        = suggestedParentDir && !suggestedParentDir->isEmpty() ? *suggestedParentDir : m_environment.homeDirectory;
    // An empty name is accepted here, since targetFullPath() replaces a blank one with "website".
    if (suggestedFolderName)
        m_localFolderName = *suggestedFolderName;
    // An owner chosen here survives the login check, which fills in an owner only when none is
    // selected.
    if (m_initialOwner && !m_initialOwner->isEmpty())
        m_selectedOwner = *m_initialOwner;
}

// --- setters: each notifies only a real change ---

#define VELLPORT_SETTER(Name, Type, member, signal)                                                                    \
    void CreateWebsiteRepoViewModel::Name(Type value)                                                                  \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        Q_EMIT signal();                                                                                               \
    }

// In each setter the value is stored before the signal goes out, so a slot already reads the new
// one. A slot that writes the same value back ends at the comparison instead of looping.
VELLPORT_SETTER(setRepoName, const QString &, m_repoName, repoNameChanged)
VELLPORT_SETTER(setLocalFolderName, const QString &, m_localFolderName, localFolderNameChanged)
VELLPORT_SETTER(setIsPrivate, bool, m_isPrivate, isPrivateChanged)
VELLPORT_SETTER(setSelectedParentDir, const QString &, m_selectedParentDir, selectedParentDirChanged)
VELLPORT_SETTER(setGhStatus, const GitHubCLIStatus &, m_ghStatus, ghStatusChanged)
VELLPORT_SETTER(setAvailableOrgs, const QStringList &, m_availableOrgs, availableOrgsChanged)
VELLPORT_SETTER(setSelectedOwner, const QString &, m_selectedOwner, selectedOwnerChanged)
VELLPORT_SETTER(setCustomOrgName, const QString &, m_customOrgName, customOrgNameChanged)
VELLPORT_SETTER(setIsCreating, bool, m_isCreating, isCreatingChanged)
VELLPORT_SETTER(setCreationStep, const QString &, m_creationStep, creationStepChanged)
VELLPORT_SETTER(setErrorMessage, const std::optional<QString> &, m_errorMessage, errorMessageChanged)
VELLPORT_SETTER(setErrorRecoveryHint, const std::optional<QString> &, m_errorRecoveryHint, errorRecoveryHintChanged)
VELLPORT_SETTER(setCopyConfirmation, bool, m_copyConfirmation, copyConfirmationChanged)
VELLPORT_SETTER(setIsDownloadingPkg, bool, m_isDownloadingPkg, isDownloadingPkgChanged)
VELLPORT_SETTER(setPkgErrorMessage, const std::optional<QString> &, m_pkgErrorMessage, pkgErrorMessageChanged)
VELLPORT_SETTER(setPersonalAccessToken, const QString &, m_personalAccessToken, personalAccessTokenChanged)
VELLPORT_SETTER(setIsAuthenticatingToken, bool, m_isAuthenticatingToken, isAuthenticatingTokenChanged)
VELLPORT_SETTER(setTokenAuthError, const std::optional<QString> &, m_tokenAuthError, tokenAuthErrorChanged)
VELLPORT_SETTER(setShowTokenAuth, bool, m_showTokenAuth, showTokenAuthChanged)

#undef VELLPORT_SETTER

QVariant CreateWebsiteRepoViewModel::errorMessageValue() const
{
    return toVariant(m_errorMessage);
}

void CreateWebsiteRepoViewModel::setErrorMessageValue(const QVariant &value)
{
    setErrorMessage(fromVariant(value));
}

QVariant CreateWebsiteRepoViewModel::errorRecoveryHintValue() const
{
    return toVariant(m_errorRecoveryHint);
}

QVariant CreateWebsiteRepoViewModel::pkgErrorMessageValue() const
{
    return toVariant(m_pkgErrorMessage);
}

void CreateWebsiteRepoViewModel::setPkgErrorMessageValue(const QVariant &value)
{
    setPkgErrorMessage(fromVariant(value));
}

QVariant CreateWebsiteRepoViewModel::tokenAuthErrorValue() const
{
    return toVariant(m_tokenAuthError);
}

// --- derived values ---

QString CreateWebsiteRepoViewModel::sanitizedRepoName(const QString &name)
{
    return slug(name, true);
}

QString CreateWebsiteRepoViewModel::defaultSlug() const
{
    // A name made only of symbols, such as "!!!", leaves nothing after filtering, and the default
    // repository name is then built from "app".
    const QString result = slug(m_appName, false);
    return result.isEmpty() ? QStringLiteral("app") : result;
}

// Can return an empty string, which executeRepositoryCreation() refuses.
QString CreateWebsiteRepoViewModel::effectiveOwner() const
{
    // The custom choice is a marker and not an account name, so it is handled before the ordinary
    // selection. Typed text is reduced to allowed characters, while a picked owner is used as it
    // stands.
    if (m_selectedOwner == customOwner)
        return sanitizedRepoName(m_customOrgName);
    if (!m_selectedOwner.isEmpty())
        return m_selectedOwner;
    return m_ghStatus.isAuthenticated() ? m_ghStatus.username() : QString();
}

QString CreateWebsiteRepoViewModel::targetFullPath() const
{
    // With the parent "/Sites" and a folder name of only spaces the result is "/Sites/website". A
    // parent that already ends in a slash, such as "/", gets no second one.
    const QString trimmed = m_localFolderName.trimmed();
    const QString name = trimmed.isEmpty() ? QStringLiteral("website") : trimmed;
    return m_selectedParentDir.endsWith(QLatin1Char('/')) ? m_selectedParentDir + name
                                                          : m_selectedParentDir + QLatin1Char('/') + name;
}

// --- the tool's state ---

QCoro::Task<void> CreateWebsiteRepoViewModel::checkGitHubCLI()
{
    QPointer<CreateWebsiteRepoViewModel> self(this);
    const ProcessRunner runner = m_environment.runner;
    // Checks may overlap (a re-check on activation, "Check Again", a token login): only the newest may publish,
    // so a slow check started before a login cannot report the account as logged out after it.
    const quint64 generation = ++m_ghCheckGeneration;
    setGhStatus(GitHubCLIStatus::checking());

    auto versionQuery = attemptRun(runner, QStringLiteral("gh"), {QStringLiteral("--version")}, ghOptions());
    const std::optional<ProcessResult> version = co_await versionQuery;
    // The pointer is tested first because the generation is a member and can only be read while
    // the object exists.
    if (!self || m_ghCheckGeneration != generation)
        co_return;
    if (!version || version->exitCode != 0) {
        setGhStatus(GitHubCLIStatus::notInstalled());
        co_return;
    }

    // One request answers two questions: whether the stored login works, and which account it
    // belongs to.
    auto loginQuery = attemptRun(runner, QStringLiteral("gh"),
        {QStringLiteral("api"), QStringLiteral("user"), QStringLiteral("-q"), QStringLiteral(".login")}, ghOptions());
    const std::optional<ProcessResult> user = co_await loginQuery;
    if (!self || m_ghCheckGeneration != generation)
        co_return;
    // No result at all is reported as a missing tool, whereas a run that fails or prints no login
    // means that nobody is logged in.
    if (!user) {
        setGhStatus(GitHubCLIStatus::notInstalled());
        co_return;
    }
    const QString login = user->output.trimmed();
    if (user->exitCode != 0 || login.isEmpty()) {
        setGhStatus(GitHubCLIStatus::notAuthenticated());
        co_return;
    }
    // Published before the organizations are asked for, so a slow or failed list does not hold
    // back or undo the login.
    setGhStatus(GitHubCLIStatus::authenticated(login));

    auto orgsQuery = attemptRun(runner, QStringLiteral("gh"),
        {QStringLiteral("api"), QStringLiteral("user/orgs"), QStringLiteral("--jq"), QStringLiteral(".[].login")},
        ghOptions());
    const std::optional<ProcessResult> orgsResult = co_await orgsQuery;
    if (!self || m_ghCheckGeneration != generation)
        co_return;
    QStringList orgs;
    if (orgsResult) {
        // The output has one login per line; the blank entry after the last newline is skipped.
        for (const QString &line : orgsResult->output.split(QLatin1Char('\n'))) {
            const QString org = line.trimmed();
            if (!org.isEmpty())
                orgs.append(org);
        }
    }
    // Keeps the initial owner available as a choice even when GitHub does not list it. With login
    // "me", organizations "acme" and initial owner "studio", the list becomes "studio", "acme".
    if (m_initialOwner && !m_initialOwner->isEmpty() && *m_initialOwner != login && !orgs.contains(*m_initialOwner))
        orgs.prepend(*m_initialOwner);
    setAvailableOrgs(orgs);
    // Only an empty selection is filled, so a choice made while the queries were running is kept.
    if (m_selectedOwner.isEmpty())
        setSelectedOwner(m_initialOwner && !m_initialOwner->isEmpty() ? *m_initialOwner : login);
}

// The busy flag stays up through both the login and the status check that follows, so the new
// account state is in place by the time it drops.
QCoro::Task<void> CreateWebsiteRepoViewModel::authenticateWithToken()
{
    QPointer<CreateWebsiteRepoViewModel> self(this);
    setIsAuthenticatingToken(true);
    setTokenAuthError(std::nullopt);
    // The handler only stores the text. The object may have gone during the login, so nothing is
    // published until the pointer has been tested.
    std::optional<QString> failure;
    try {
        auto logging = GitHubCLIInstaller::login(m_personalAccessToken, m_environment.runner);
        co_await logging;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure) {
        setTokenAuthError(failure);
        setIsAuthenticatingToken(false);
        co_return;
    }
    // The token is dropped as soon as the login has succeeded. After a failure it stays, so it can
    // be corrected or tried again.
    setPersonalAccessToken(QString());
    auto checking = checkGitHubCLI();
    co_await checking;
    if (self)
        setIsAuthenticatingToken(false);
}

// --- the parent folder ---

void CreateWebsiteRepoViewModel::chooseLocalDirectory()
{
    if (!m_environment.chooseFolder)
        return;
    // The stored parent may not exist on disk, in which case the dialog opens at the home folder.
    const QString start = QFileInfo::exists(m_selectedParentDir) ? m_selectedParentDir : m_environment.homeDirectory;
    QPointer<CreateWebsiteRepoViewModel> self(this);
    // The answer may arrive after the view model is gone, so the callback holds the guarded
    // pointer. No chosen folder leaves the current one in place.
    m_environment.chooseFolder(start, QStringLiteral("Choose Parent Folder"), [self](std::optional<QString> chosen) {
        if (self && chosen)
            self->applyChosenLocalDirectory(*chosen);
    });
}

// Tells a pick of the site folder itself from a pick of its parent. "/Sites/website" is split into
// "/Sites" and "website", as targetFullPath() would otherwise give "/Sites/website/website".
// "/Sites" only changes the parent and leaves the folder name alone.
void CreateWebsiteRepoViewModel::applyChosenLocalDirectory(const QString &folder)
{
    // Cleaning removes a trailing slash, which would make the file name below come out empty.
    const QString path = QDir::cleanPath(folder);
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString repoSlug = sanitizedRepoName(m_repoName);
    // The slug must not be empty here, because the root folder has an empty file name too and
    // would match it.
    if (name == QLatin1String("website") || (!repoSlug.isEmpty() && name == repoSlug)) {
        setSelectedParentDir(info.path());
        setLocalFolderName(name);
    } else {
        setSelectedParentDir(path);
    }
}

// --- the create flow ---

std::pair<QString, QString> CreateWebsiteRepoViewModel::pushFailureTexts(
    const QString &owner, const QString &repo, const QString &pushText)
{
    const QString full = owner + QLatin1Char('/') + repo;
    // An authentication failure gets a fixed sentence in place of Git's own output, and a hint
    // about credentials. Other failures quote the output.
    if (GitCredentialHelper::isAuthenticationFailure(pushText)) {
        return {QStringLiteral("Remote repository '") + full + QStringLiteral("' exists, but authentication failed: ")
                + GitCredentialHelper::authenticationSentence,
            QStringLiteral("Run 'gh auth setup-git' or check write permissions for ") + owner + QLatin1Char('.')};
    }
    return {QStringLiteral("Remote repository '") + full
            + QStringLiteral("' already exists, but pushing initial commit failed: ") + pushText,
        QStringLiteral("Ensure you have write/push access to ") + owner
            + QStringLiteral(" or choose a different repository name.")};
}

// The message is the same for both kinds of owner and only the hint differs: the repository name
// is suspected on a personal account, missing permission in an organization.
std::pair<QString, QString> CreateWebsiteRepoViewModel::creationFailureTexts(
    const QString &owner, const QString &repo, const QString &creationText, bool personal)
{
    const QString hint = personal
        ? QStringLiteral("Check if repository name '") + repo
            + QStringLiteral("' is valid and available on your GitHub account.")
        : QStringLiteral("Ensure your GitHub account has permission to create repositories in organization '") + owner
            + QStringLiteral("'.");
    return {QStringLiteral("GitHub repository creation failed: ") + creationText, hint};
}

// Ends a run that had raised the busy flag. The hint is replaced even when there is none, so one
// from an earlier failure cannot remain beside the new message.
void CreateWebsiteRepoViewModel::fail(const QString &message, const std::optional<QString> &hint)
{
    setIsCreating(false);
    setErrorMessage(message);
    setErrorRecoveryHint(hint);
}

// Returns nothing both when no icon was found and when it could not be encoded; the caller then
// uses the generic icon.
std::optional<QByteArray> CreateWebsiteRepoViewModel::appIconPNG() const
{
    const QImage icon = m_environment.iconResolver->resolveIcon(m_sourceProjectPath, m_appName, m_outputDirectory);
    if (icon.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !icon.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Validates the input, scaffolds the files, commits them locally, links or creates the remote and,
// for a public repository, turns on Pages. The callbacks run only after success; a failure is
// reported through the error properties instead.
QCoro::Task<void> CreateWebsiteRepoViewModel::executeRepositoryCreation(
    std::function<void(QString)> onCreated, std::function<void()> dismiss)
{
    QPointer<CreateWebsiteRepoViewModel> self(this);
    const ProcessRunner runner = m_environment.runner;
    // Path, repository and owner are fixed here, so editing those fields while processes run
    // cannot split one run between two targets.
    const QString path = targetFullPath();
    QString repo = sanitizedRepoName(m_repoName);
    // A blank or fully filtered name falls back to the app's: "My App" gives "my-app-website".
    if (repo.isEmpty())
        repo = defaultSlug() + QStringLiteral("-website");
    const QString owner = effectiveOwner();

    if (owner.isEmpty()) {
        setErrorMessage(
            QStringLiteral("Please select or specify a repository owner (personal profile or organization)."));
        co_return;
    }
    // A name beginning with "-" would reach `gh` as an option.
    if (owner.startsWith(QLatin1Char('-'))) {
        setErrorMessage(QStringLiteral("The repository owner '") + owner
            + QStringLiteral("' is not a valid GitHub account or organization name."));
        co_return;
    }
    // Relies on the status left by the last checkGitHubCLI(); the account is not queried again
    // here.
    if (!m_ghStatus.isAuthenticated()) {
        setErrorMessage(QStringLiteral("GitHub CLI is not authenticated."));
        setErrorRecoveryHint(QStringLiteral("Run 'gh auth login' in Terminal and try again."));
        co_return;
    }
    const QString login = m_ghStatus.username();

    // From here on, every exit while the object exists has to lower this flag again, or the form
    // would stay busy.
    setIsCreating(true);
    setErrorMessage(std::nullopt);
    setErrorRecoveryHint(std::nullopt);

    setCreationStep(QStringLiteral("Scaffolding local website structure…"));
    // Nothing has been awaited yet, so members can be used here without testing the pointer.
    try {
        // An app without an icon of its own gets the page's generic one: the page and its tab link to "icon.png".
        WebsiteTemplateGenerator::scaffoldWebsite(
            path, m_appName, appIconPNG().value_or(WebsiteTemplateGenerator::fallbackIconPNG()), m_downloadsFolder);
    } catch (const std::exception &error) {
        setIsCreating(false);
        setErrorMessage(QStringLiteral("Failed to create local files: ") + QString::fromUtf8(error.what()));
        co_return;
    }

    const ProcessRunOptions git = GitInvocation::options(path);
    // Named function types, not lambda types: both live in this coroutine's frame.
    using Attempt = std::function<QCoro::Task<std::optional<ProcessResult>>(QStringList)>;
    // Both helpers capture copies and not the view model, so they do not depend on it while a
    // process runs.
    const Attempt gitRun
        = [runner, git](QStringList arguments) { return attemptRun(runner, GitInvocation::command, arguments, git); };
    const Attempt ghRun = [runner, path](QStringList arguments) {
        return attemptRun(runner, QStringLiteral("gh"), arguments, ghOptions(path));
    };

    setCreationStep(QStringLiteral("Initializing Git repository…"));
    // An existing repository keeps its history and branch, so the current branch need not be
    // "main" later on.
    if (!QFileInfo::exists(QDir(path).filePath(QStringLiteral(".git")))) {
        auto initializing = gitRun({QStringLiteral("init"), QStringLiteral("-b"), QStringLiteral("main")});
        co_await initializing;
        if (!self)
            co_return;
    }

    // Git needs an identity to commit. This reads the effective value, so a name set globally is
    // enough to skip the step below.
    auto readingName = gitRun({QStringLiteral("config"), QStringLiteral("user.name")});
    const std::optional<ProcessResult> configuredName = co_await readingName;
    if (!self)
        co_return;
    if (!configuredName || configuredName->output.trimmed().isEmpty()) {
        // Without a global option this is written to the new repository's own configuration,
        // leaving the user's other repositories alone.
        auto settingName = gitRun({QStringLiteral("config"), QStringLiteral("user.name"), login});
        co_await settingName;
        auto settingEmail = gitRun({QStringLiteral("config"), QStringLiteral("user.email"),
            login + QLatin1Char('@') + GitHubService::noReplyEmailDomain});
        co_await settingEmail;
        if (!self)
            co_return;
    }

    auto adding = gitRun({QStringLiteral("add"), QStringLiteral(".")});
    co_await adding;
    // The result is not examined. A second run with nothing new makes Git report a failure here,
    // and the flow still goes on to the remote.
    auto committing = gitRun(
        {QStringLiteral("commit"), QStringLiteral("-m"), QStringLiteral("Initial commit — generated by Vellport")});
    co_await committing;
    if (!self)
        co_return;

    // GitHub names ignore case, so owner "Acme" and login "acme" are the same account.
    const bool personal = owner.toLower() == login.toLower();
    setCreationStep(QStringLiteral("Creating remote repository on GitHub in ") + owner + QStringLiteral(" (")
        + (m_isPrivate ? QStringLiteral("Private") : QStringLiteral("Public")) + QStringLiteral(")…"));
    const QString full = owner + QLatin1Char('/') + repo;

    // Decides between linking and creating. Any failure, including no result, leads to the create
    // branch, whose own error is then the one shown.
    auto viewing = ghRun({QStringLiteral("repo"), QStringLiteral("view"), full});
    const std::optional<ProcessResult> existing = co_await viewing;
    if (!self)
        co_return;
    if (existing && existing->exitCode == 0) {
        setCreationStep(QStringLiteral("Linking to existing remote repository…"));
        // Adding "origin" fails if it already exists, so an old one is removed first. The result
        // is ignored because there may be none to remove.
        auto removing = gitRun({QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("origin")});
        co_await removing;
        const QString address = m_environment.serviceWebBase + QLatin1Char('/') + owner + QLatin1Char('/') + repo
            + QStringLiteral(".git");
        auto linking = gitRun({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), address});
        co_await linking;
        // Comes before the push, which may need these credentials.
        auto configuring = GitCredentialHelper::ensureGitHubCredentialsConfigured(path, runner);
        co_await configuring;
        // HEAD pushes whatever branch is checked out under its own name, and "-u" makes it the
        // upstream.
        auto pushing
            = gitRun({QStringLiteral("push"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("HEAD")});
        const std::optional<ProcessResult> pushed = co_await pushing;
        if (!self)
            co_return;
        if (!pushed || pushed->exitCode != 0) {
            const auto [message, hint]
                = pushFailureTexts(owner, repo, pushed ? pushed->errorOutput : QStringLiteral("Unknown push error"));
            fail(message, hint);
            co_return;
        }
    } else {
        // One command creates the repository, adds "origin" and pushes. The "." source depends on
        // ghRun working in the site folder, and the push depends on the commit made above.
        auto creating = ghRun({QStringLiteral("repo"), QStringLiteral("create"), full,
            m_isPrivate ? QStringLiteral("--private") : QStringLiteral("--public"), QStringLiteral("--source"),
            QStringLiteral("."), QStringLiteral("--remote"), QStringLiteral("origin"), QStringLiteral("--push")});
        const std::optional<ProcessResult> created = co_await creating;
        if (!self)
            co_return;
        if (!created || created->exitCode != 0) {
            const auto [message, hint] = creationFailureTexts(
                owner, repo, created ? created->errorOutput.trimmed() : QStringLiteral("Unknown CLI error"), personal);
            fail(message, hint);
            co_return;
        }
    }

    // A private repository skips this step and finishes right after its push.
    if (!m_isPrivate) {
        setCreationStep(QStringLiteral("Configuring GitHub Pages…"));
        auto showingBranch = gitRun({QStringLiteral("branch"), QStringLiteral("--show-current")});
        const std::optional<ProcessResult> current = co_await showingBranch;
        if (!self)
            co_return;
        QString branch = current ? current->output.trimmed() : QString();
        // Falls back to the same name that the initialization above uses.
        if (branch.isEmpty())
            branch = QStringLiteral("main");
        // The bracketed fields form a nested object: branch "main" is sent as {"source":
        // {"branch": "main", "path": "/"}}. The result is not examined, so a refusal, for example
        // because Pages is already on, does not turn a finished repository into a failed run.
        auto enabling = ghRun({QStringLiteral("api"), QStringLiteral("--method"), QStringLiteral("POST"),
            QStringLiteral("-H"), QStringLiteral("Accept: application/vnd.github+json"), QStringLiteral("-H"),
            QStringLiteral("X-GitHub-Api-Version: 2022-11-28"),
            QStringLiteral("/repos/") + owner + QLatin1Char('/') + repo + QStringLiteral("/pages"),
            QStringLiteral("-F"), QStringLiteral("source[branch]=") + branch, QStringLiteral("-F"),
            QStringLiteral("source[path]=/")});
        co_await enabling;
        if (!self)
            co_return;
    }

    // No member is used after this line, so either callback may lead to the object's destruction.
    setIsCreating(false);
    if (onCreated)
        onCreated(path);
    if (dismiss)
        dismiss();
}

// The empty callback is enough, because the outcome shows in the status properties.
void CreateWebsiteRepoViewModel::startGitHubCLICheck()
{
    QCoro::connect(checkGitHubCLI(), this, [] {});
}

void CreateWebsiteRepoViewModel::startTokenAuthentication()
{
    QCoro::connect(authenticateWithToken(), this, [] {});
}

void CreateWebsiteRepoViewModel::startRepositoryCreation()
{
    // The callbacks live in the coroutine, which may outlast this object, so they test the pointer
    // before emitting. On success repositoryCreated comes before dismissRequested; on failure
    // neither is sent.
    QPointer<CreateWebsiteRepoViewModel> self(this);
    QCoro::connect(executeRepositoryCreation(
                       [self](QString path) {
                           if (self)
                               Q_EMIT self->repositoryCreated(path);
                       },
                       [self] {
                           if (self)
                               Q_EMIT self->dismissRequested();
                       }),
        this, [] {});
}
