/*
 * Backs a sheet that creates a GitHub repository for a website or links an existing folder.
 * present() builds a fresh CreateWebsiteRepoViewModel, which holds the editable state; the methods
 * here derive what the view shows from it and forward presses to it once their rule allows.
 * Changes come back through rulesChanged, which makes QML read the derived properties again.
 * Before present() there is no model, so the other methods check for one first, directly or
 * through a rule that implies it. The coroutines hold the model weakly, because a later present()
 * can replace it while they wait.
 */
#include "CreateWebsiteRepoSheetModel.h"

#include "StudioPasteboard.h"
#include "profiles/VellportLocalization.h"
#include "publishing/GitHubCLIInstaller.h"
#include "publishing/GitHubService.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <exception>

CreateWebsiteRepoSheetModel::CreateWebsiteRepoSheetModel(QObject *parent)
    : CreateWebsiteRepoSheetModel(CreateWebsiteRepoSheetEnvironment(), parent)
{
}

CreateWebsiteRepoSheetModel::CreateWebsiteRepoSheetModel(CreateWebsiteRepoSheetEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // Filling the empty members here lets copyLoginCommand and resetCopyConfirmation use them
    // without a null check.
    if (!m_environment.pasteboard)
        m_environment.pasteboard = StudioPasteboard::system();
    if (!m_environment.clock)
        m_environment.clock = Clock::system();
    // A login finished in Terminal or the browser shows when the user comes back to a shown sheet.
    connect(this, &CreateWebsiteRepoSheetModel::dismissRequested, this, [this] { m_presented = false; });
    // Null when no QGuiApplication exists; the sheet then has no automatic re-check and relies on
    // checkStatus being called.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && m_presented)
                checkStatus();
        });
    }
}

CreateWebsiteRepoSheetModel::~CreateWebsiteRepoSheetModel() = default;

QString CreateWebsiteRepoSheetModel::copiedCommand()
{
    return QStringLiteral("gh auth login --web -h ") + GitHubService::host + QStringLiteral(" -p https");
}

void CreateWebsiteRepoSheetModel::setForReleases(bool forReleases)
{
    // Setting the same value emits nothing, so the three bound sentences are read again only on a
    // real change.
    if (m_forReleases == forReleases)
        return;
    m_forReleases = forReleases;
    Q_EMIT forReleasesChanged();
}

QString CreateWebsiteRepoSheetModel::installIntro() const
{
    return VellportLocalization::string(m_forReleases
            ? QStringLiteral("Vellport uses the official GitHub CLI to publish your releases on GitHub. Install the "
                             "official macOS package to continue:")
            : QStringLiteral("Vellport uses the official GitHub CLI to create repositories and configure GitHub "
                             "Pages. Install the official macOS package to continue:"));
}

QString CreateWebsiteRepoSheetModel::signInIntro() const
{
    return VellportLocalization::string(m_forReleases
            ? QStringLiteral("Log in to GitHub to allow Vellport to publish your releases:")
            : QStringLiteral("Log in to GitHub to allow Vellport to create your repository and configure Pages:"));
}

QString CreateWebsiteRepoSheetModel::signInFollowUp() const
{
    return VellportLocalization::string(m_forReleases
            ? QStringLiteral("Complete sign-in in Terminal and your browser, then return here and choose Check "
                             "Again. Vellport needs this connection to publish your releases on GitHub.")
            : QStringLiteral("Complete sign-in in Terminal and your browser, then return here and choose Check "
                             "Again. Vellport needs this connection to create the repository and enable GitHub "
                             "Pages."));
}

QUrl CreateWebsiteRepoSheetModel::tokenPageURL()
{
    QUrl page(GitHubService::webBase + QStringLiteral("/settings/tokens/new"));
    // The query prefills GitHub's new-token form with the scopes and the description, so the user
    // only has to generate the token.
    page.setQuery(QStringLiteral("scopes=repo,read:org,gist&description=Vellport"));
    return page;
}

QUrl CreateWebsiteRepoSheetModel::releasesPageURL()
{
    return GitHubCLIInstaller::officialReleasesURL();
}

void CreateWebsiteRepoSheetModel::present(const QVariantMap &inputs)
{
    // Tells "not given" from "given but empty": a missing key or a null value becomes nullopt,
    // while an empty string stays a value.
    const auto optionalText = [&inputs](const char *key) -> std::optional<QString> {
        const QVariant value = inputs.value(QLatin1String(key));
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        return value.toString();
    };
    // Deletion is deferred because QML may still be bound to the old model until vmChanged below
    // hands it the new one.
    if (m_vm)
        m_vm->deleteLater();
    // The sheet model owns the new one as its QObject parent; m_vm is a QPointer and only observes
    // it.
    m_vm = new CreateWebsiteRepoViewModel(inputs.value(QStringLiteral("appName")).toString(),
        optionalText("sourceProjectPath"), inputs.value(QStringLiteral("outputDirectory")).toString(),
        optionalText("initialOwner"), optionalText("parentFolder"), optionalText("folderName"),
        m_environment.repository, this);
    if (const std::optional<QString> downloads = optionalText("downloadsFolder"))
        m_vm->setDownloadsFolder(*downloads);
    // The derived properties share rulesChanged as their notifier, so a field they depend on has
    // to be listed here, or QML keeps showing the old result. One loop variable fits all the
    // signals only because they have the same signature.
    for (auto changed : {&CreateWebsiteRepoViewModel::repoNameChanged, &CreateWebsiteRepoViewModel::ghStatusChanged,
             &CreateWebsiteRepoViewModel::selectedOwnerChanged, &CreateWebsiteRepoViewModel::customOrgNameChanged,
             &CreateWebsiteRepoViewModel::isCreatingChanged, &CreateWebsiteRepoViewModel::personalAccessTokenChanged,
             &CreateWebsiteRepoViewModel::isAuthenticatingTokenChanged,
             &CreateWebsiteRepoViewModel::selectedParentDirChanged, &CreateWebsiteRepoViewModel::localFolderNameChanged,
             &CreateWebsiteRepoViewModel::availableOrgsChanged})
        connect(m_vm, changed, this, &CreateWebsiteRepoSheetModel::rulesChanged);
    connect(m_vm, &CreateWebsiteRepoViewModel::repositoryCreated, this, &CreateWebsiteRepoSheetModel::created);
    // Forwarding to this class's own signal also runs the constructor's connection, which clears
    // m_presented and ends the re-checks on activation.
    connect(m_vm, &CreateWebsiteRepoViewModel::dismissRequested, this, &CreateWebsiteRepoSheetModel::dismissRequested);
    m_presented = true;
    Q_EMIT vmChanged();
    Q_EMIT rulesChanged();
    // Comes after the connections so that the change reaches QML, and goes through editRepoName so
    // that the default is cleaned like typed text. A slug of "my-app" is passed in as
    // "my-app-website".
    editRepoName(m_vm->defaultSlug() + QStringLiteral("-website"));
    checkStatus();
}

void CreateWebsiteRepoSheetModel::editRepoName(const QString &typed)
{
    if (!m_vm)
        return;
    // The stored name can differ from what was typed, so the field has to show the model's value
    // rather than its own text.
    m_vm->setRepoName(CreateWebsiteRepoViewModel::sanitizedRepoName(typed));
    m_vm->setErrorMessage(std::nullopt);
}

bool CreateWebsiteRepoSheetModel::isAuthenticated() const
{
    return m_vm && m_vm->isCLIReady();
}

QString CreateWebsiteRepoSheetModel::username() const
{
    // isAuthenticated() is false without a model, which makes the dereference valid.
    return isAuthenticated() ? m_vm->ghStatus().username() : QString();
}

QList<OwnerChoice> CreateWebsiteRepoSheetModel::ownerChoices(
    const QString &username, const QStringList &organizations, const QString &selectedOwner)
{
    // The account comes first and the typed organisation last, whatever the organisations are, so
    // the list has at least two entries. personalOwner, customOwner and organizationOwners rely on
    // this order.
    QList<OwnerChoice> choices {{username + VellportLocalization::string(QStringLiteral(" (Personal)")), username}};
    for (const QString &organization : organizations)
        choices.append({organization + VellportLocalization::string(QStringLiteral(" (Organization)")), organization});
    choices.append({VellportLocalization::string(QStringLiteral("Custom Organization…")),
        CreateWebsiteRepoViewModel::customOwner});
    // Marks exactly one entry: the first match, or the account when nothing matches. With "ada",
    // {"acme"} and "acme", the second of three entries is chosen; with an owner not in the list,
    // "ada" is.
    const auto chosen = std::find_if(choices.begin(), choices.end(),
        [&selectedOwner](const OwnerChoice &choice) { return choice.value == selectedOwner; });
    (chosen != choices.end() ? *chosen : choices.first()).isSelected = true;
    return choices;
}

QList<OwnerChoice> CreateWebsiteRepoSheetModel::ownerChoices() const
{
    return m_vm ? ownerChoices(username(), m_vm->availableOrgs(), m_vm->selectedOwner())
                : ownerChoices(QString(), {}, QString());
}

QString CreateWebsiteRepoSheetModel::ownerTitle() const
{
    // One entry is always marked, so the empty return after the loop serves only as a fallback.
    for (const OwnerChoice &choice : ownerChoices()) {
        if (choice.isSelected)
            return choice.title;
    }
    return {};
}

QList<OwnerChoice> CreateWebsiteRepoSheetModel::organizationOwners() const
{
    const QList<OwnerChoice> choices = ownerChoices();
    // Drops the account and the typed organisation. Four entries give mid(1, 2), the two
    // organisations; the minimum of two gives mid(1, 0), an empty list. The length must not reach
    // -1, which mid() takes as "to the end".
    return choices.mid(1, choices.size() - 2);
}

QVariantList CreateWebsiteRepoSheetModel::organizationOwnerValues() const
{
    QVariantList values;
    for (const OwnerChoice &choice : organizationOwners())
        values.append(QVariant::fromValue(choice));
    return values;
}

void CreateWebsiteRepoSheetModel::chooseOwner(const QString &value)
{
    if (m_vm)
        m_vm->setSelectedOwner(value);
}

QString CreateWebsiteRepoSheetModel::ghState() const
{
    // Without a model the panel shows the same block as during a running check, not a claim that
    // the tool is missing.
    if (!m_vm)
        return QStringLiteral("checking");
    // There is no default case, so compiler warnings can point out a new Kind; until it is
    // handled, it would read as "notInstalled".
    switch (m_vm->ghStatus().kind()) {
    case GitHubCLIStatus::Kind::checking:
        return QStringLiteral("checking");
    case GitHubCLIStatus::Kind::authenticated:
        return QStringLiteral("authenticated");
    case GitHubCLIStatus::Kind::notAuthenticated:
        return QStringLiteral("notAuthenticated");
    case GitHubCLIStatus::Kind::notInstalled:
        break;
    }
    return QStringLiteral("notInstalled");
}

bool CreateWebsiteRepoSheetModel::canConfirm() const
{
    // The null test has to stay first, since the tests after it dereference the model.
    if (!m_vm || m_vm->isCreating() || !isAuthenticated() || m_vm->effectiveOwner().isEmpty())
        return false;
    // Spaces and tabs only: the name field never holds line breaks anyway.
    const QString name = m_vm->repoName();
    // An empty name fails too, because any_of over nothing is false. " \t" is refused, " a"
    // passes.
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c != QLatin1Char(' ') && c != QLatin1Char('\t'); });
}

QString CreateWebsiteRepoSheetModel::remoteURL() const
{
    if (!m_vm)
        return {};
    const QString owner = m_vm->effectiveOwner().isEmpty() ? QStringLiteral("owner") : m_vm->effectiveOwner();
    const QString name = m_vm->repoName().isEmpty() ? m_vm->defaultSlug() + QStringLiteral("-website") : m_vm->repoName();
    return GitHubService::webBase + QLatin1Char('/') + owner + QLatin1Char('/') + name;
}

bool CreateWebsiteRepoSheetModel::canSubmitToken() const
{
    // The running check keeps a second sign-in from starting over the first. Trimming is only for
    // the test; the stored token is not changed.
    return m_vm && !m_vm->isAuthenticatingToken() && !m_vm->personalAccessToken().trimmed().isEmpty();
}

void CreateWebsiteRepoSheetModel::checkStatus()
{
    if (m_vm)
        m_vm->startGitHubCLICheck();
}

void CreateWebsiteRepoSheetModel::openTerminalLogin()
{
    // Calling an empty std::function throws, so an environment without this action makes the
    // button do nothing.
    if (m_environment.installer.openTerminalLogin)
        m_environment.installer.openTerminalLogin();
}

void CreateWebsiteRepoSheetModel::copyLoginCommand()
{
    if (!m_vm)
        return;
    m_environment.pasteboard->setPlainText(copiedCommand());
    m_vm->setCopyConfirmation(true);
    // Every press schedules its own reset; none is cancelled.
    resetCopyConfirmation(m_vm);
}

QCoro::Task<void> CreateWebsiteRepoSheetModel::resetCopyConfirmation(QPointer<CreateWebsiteRepoViewModel> vm)
{
    // The local copy keeps the clock alive if the sheet model is destroyed during the wait. After
    // the co_await only locals and the weak vm are touched, never a member.
    const std::shared_ptr<Clock> clock = m_environment.clock;
    auto waiting = clock->sleep(std::chrono::milliseconds(copyConfirmationMs));
    co_await waiting;
    if (vm)
        vm->setCopyConfirmation(false);
}

void CreateWebsiteRepoSheetModel::toggleTokenForm()
{
    if (m_vm)
        m_vm->setShowTokenAuth(!m_vm->showTokenAuth());
}

void CreateWebsiteRepoSheetModel::connectToken()
{
    if (canSubmitToken())
        m_vm->startTokenAuthentication();
}

void CreateWebsiteRepoSheetModel::downloadInstaller()
{
    // Guarantees what runDownload assumes at its start: a live model, no download already running
    // on it and an action that can be called.
    if (!m_vm || m_vm->isDownloadingPkg() || !m_environment.installer.downloadAndOpenInstaller)
        return;
    runDownload(m_vm);
}

QCoro::Task<void> CreateWebsiteRepoSheetModel::runDownload(QPointer<CreateWebsiteRepoViewModel> vm)
{
    // A QCoro task starts running at once, so this flag is set before downloadInstaller returns
    // and a second press is turned away.
    vm->setIsDownloadingPkg(true);
    vm->setPkgErrorMessage(std::nullopt);
    // Kept outside the try block so that success and failure share the clean-up below.
    std::optional<QString> failure;
    try {
        // The environment is read before the wait; after it the coroutine uses only its own locals
        // and vm. The returned package path is not needed.
        auto downloading = m_environment.installer.downloadAndOpenInstaller();
        co_await downloading;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The model that started the download may be gone by now. The outcome is then dropped, and a
    // newer model's flags stay as they are.
    if (!vm)
        co_return;
    vm->setIsDownloadingPkg(false);
    if (failure)
        vm->setPkgErrorMessage(failure);
}

void CreateWebsiteRepoSheetModel::confirm()
{
    // The rule is tested again here because Return can arrive without going through the button's
    // enabled state.
    if (canConfirm())
        m_vm->startRepositoryCreation();
}

bool CreateWebsiteRepoSheetModel::cancel()
{
    // A running creation keeps the sheet open: the caller gets false and no signal is sent.
    if (m_vm && m_vm->isCreating())
        return false;
    Q_EMIT dismissRequested();
    return true;
}

bool CreateWebsiteRepoSheetModel::isLinkEnabled() const
{
    return !m_vm || !m_vm->isCreating();
}

void CreateWebsiteRepoSheetModel::chooseParentFolder(const QUrl &folder)
{
    if (m_vm && folder.isLocalFile())
        m_vm->applyChosenLocalDirectory(folder.toLocalFile());
}

void CreateWebsiteRepoSheetModel::linkFolder(const QUrl &folder)
{
    if (!folder.isLocalFile() || !isLinkEnabled())
        return;
    // Sends the same signal as a finished creation, so receivers record a linked folder the same
    // way. It goes out before the dismissal, while the sheet is still presented.
    Q_EMIT created(folder.toLocalFile());
    Q_EMIT dismissRequested();
}
