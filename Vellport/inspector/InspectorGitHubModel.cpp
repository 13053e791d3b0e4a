/*
 * Answers the GitHub card's questions from the current profile and writes its changes back. The
 * getters call profile() afresh and fall back to a neutral value when there is none, so the card
 * can be read without an app; wording, tone and comparisons come from InspectorRules. Setters go
 * through edit() with a lambda that touches only githubRelease. Detected repositories are not
 * stored here, so each question about them looks again.
 */
#include "InspectorGitHubModel.h"

#include "StudioCanvasRules.h"
#include "StudioWorkspace.h"
#include "updates/SparkleAutoResolver.h"

InspectorGitHubModel::InspectorGitHubModel(QObject *parent)
    : InspectorCardModel(parent)
{
}

void InspectorGitHubModel::followViewModel(StudioViewModel *viewModel)
{
    // The readiness belongs to the view model, not the profile, and QML reads the header again on
    // `changed`. Without this signal-to-signal link the dot could keep its old colour after GitHub
    // CLI becomes ready.
    connect(viewModel, &StudioViewModel::gitHubCLIReadinessChanged, this, &InspectorCardModel::changed);
}

std::optional<QString> InspectorGitHubModel::detectRepository(const QString &path) const
{
    // Reads the repository's configuration files only; no process is started.
    const SparkleAutoResolver resolver(ProcessRunner(), viewModel() ? viewModel()->homeDirectory() : QString());
    return resolver.autoDetectGitHubRepo(path);
}

std::optional<QString> InspectorGitHubModel::appRepository() const
{
    const auto shown = profile();
    if (!shown)
        return std::nullopt;
    return detectRepository(shown->sourceProjectPath.value_or(QString()));
}

std::optional<QString> InspectorGitHubModel::websiteRepository() const
{
    const auto shown = profile();
    // An empty path means no website folder is set, so detection is skipped.
    if (!shown || shown->webDeploy.websiteRepoPath.isEmpty())
        return std::nullopt;
    return detectRepository(shown->webDeploy.websiteRepoPath);
}

InspectorRules::CardHeader InspectorGitHubModel::header() const
{
    const auto shown = profile();
    const InspectorRules::GitHubHeader gitHub
        = InspectorRules::gitHubHeader(shown ? shown->githubRelease : GitHubReleaseConfig());
    // Left empty without a profile or view model; cardHeader then picks the dot from isConfigured.
    const std::optional<InspectorRules::Tone> dot = shown && viewModel()
        ? InspectorRules::gitHubStatusColor(*shown, viewModel()->gitHubCLIReadiness())
        : std::nullopt;
    return InspectorRules::cardHeader(QStringLiteral("GitHub Releases"), QStringLiteral("arrow.triangle.branch"),
        QString(), dot, gitHub.isConfigured, gitHub.summary);
}

bool InspectorGitHubModel::publishesReleases() const
{
    const auto shown = profile();
    return shown && shown->githubRelease.enabled;
}

QString InspectorGitHubModel::repoOwnerAndName() const
{
    const auto shown = profile();
    return shown ? shown->githubRelease.repoOwnerAndName : QString();
}

bool InspectorGitHubModel::createDraft() const
{
    const auto shown = profile();
    return shown && shown->githubRelease.createDraft;
}

QString InspectorGitHubModel::repositoryPlaceholder() const
{
    const auto shown = profile();
    return InspectorRules::repositoryPlaceholder(shown ? shown->appName : QString());
}

bool InspectorGitHubModel::offersAppRepository() const
{
    return InspectorRules::offersAppRepository(repoOwnerAndName(), appRepository());
}

bool InspectorGitHubModel::showsReleasesLink() const
{
    return StudioCanvasRules::gitHubReleasesURL(repoOwnerAndName()).has_value();
}

bool InspectorGitHubModel::pointsAtWebsiteRepository() const
{
    return InspectorRules::pointsAtWebsiteRepository(repoOwnerAndName(), appRepository(), websiteRepository());
}

void InspectorGitHubModel::setPublishesReleases(bool publishes)
{
    // Looked up before the edit, and only when switching on with an empty field: a stored
    // "owner/app" is never replaced, and switching off changes the flag alone.
    const std::optional<QString> detected
        = publishes && repoOwnerAndName().isEmpty() ? appRepository() : std::optional<QString>();
    edit([publishes, &detected](ProjectProfile &profile) {
        profile.githubRelease.enabled = publishes;
        if (detected)
            profile.githubRelease.repoOwnerAndName = *detected;
    });
}

void InspectorGitHubModel::setRepoOwnerAndName(const QString &text)
{
    // Text of white space only becomes empty, which the header shows as "Repo Required" while
    // publishing is on.
    const QString stored = storedRepository(text);
    edit([&stored](ProjectProfile &profile) { profile.githubRelease.repoOwnerAndName = stored; });
}

void InspectorGitHubModel::useAppRepository()
{
    // Detected again at the click rather than remembered from the offer; if nothing is found by
    // then, the stored repository stays.
    const std::optional<QString> detected = appRepository();
    if (!detected)
        return;
    edit([&detected](ProjectProfile &profile) { profile.githubRelease.repoOwnerAndName = *detected; });
}

void InspectorGitHubModel::clearRepository()
{
    edit([](ProjectProfile &profile) { profile.githubRelease.repoOwnerAndName.clear(); });
}

void InspectorGitHubModel::setCreateDraft(bool draft)
{
    edit([draft](ProjectProfile &profile) { profile.githubRelease.createDraft = draft; });
}

void InspectorGitHubModel::openReleasesPage()
{
    // The same test as showsReleasesLink(), so without a URL the call does nothing.
    if (const auto url = StudioCanvasRules::gitHubReleasesURL(repoOwnerAndName()))
        StudioWorkspace::shared()->openURL(*url);
}
