/*
 * Turns the profile of the app shown and four inputs set from outside into the texts, flags and
 * addresses of the release hosting step, and writes the user's choices back. Getters that need the
 * profile ask profile() again on every call, so no copy of it is kept here that could go stale.
 * The input setters change only this model's own fields and emit inputsChanged, while the mirror,
 * repository, draft and website folder actions hand edit() a small function that alters the
 * profile it receives.
 */
#include "GitHubReleaseStepModel.h"

#include "OnboardingPrerequisitesViewModel.h"
#include "StudioCanvasRules.h"
#include "StudioWorkspace.h"
#include "WebsiteFolderEdits.h"
#include "profiles/VellportLocalization.h"
#include "updates/SparkleAutoResolver.h"

void GitHubReleaseStepModel::setWebDeployConfigured(bool configured)
{
    if (m_isWebDeployConfigured == configured)
        return;
    // The value is stored before the signal goes out, so a handler that reads the property back
    // sees the new one. The other input setters keep the same order.
    m_isWebDeployConfigured = configured;
    Q_EMIT inputsChanged();
}

void GitHubReleaseStepModel::setPipelineRunning(bool running)
{
    if (m_isPipelineRunning == running)
        return;
    m_isPipelineRunning = running;
    Q_EMIT inputsChanged();
}

void GitHubReleaseStepModel::setOnboardingPreview(bool preview)
{
    if (m_isOnboardingPreview == preview)
        return;
    m_isOnboardingPreview = preview;
    Q_EMIT inputsChanged();
}

void GitHubReleaseStepModel::setAppRepository(const std::optional<QString> &repository)
{
    if (m_appRepository == repository)
        return;
    m_appRepository = repository;
    Q_EMIT inputsChanged();
}

QVariant GitHubReleaseStepModel::appRepositoryValue() const
{
    return m_appRepository ? QVariant(*m_appRepository) : QVariant();
}

void GitHubReleaseStepModel::setAppRepositoryValue(const QVariant &value)
{
    // An undefined or null value from QML becomes nullopt, meaning no repository is known. An
    // empty string is different: it stays a set value and is compared like any other name.
    setAppRepository(value.isValid() && !value.isNull() ? std::optional(value.toString()) : std::nullopt);
}

QString GitHubReleaseStepModel::appName() const
{
    const auto shown = profile();
    return shown ? shown->appName : QString();
}

bool GitHubReleaseStepModel::mirrorEnabled() const
{
    const auto shown = profile();
    return shown && shown->githubRelease.enabled;
}

QString GitHubReleaseStepModel::repository() const
{
    const auto shown = profile();
    return shown ? shown->githubRelease.repoOwnerAndName : QString();
}

bool GitHubReleaseStepModel::createDraft() const
{
    const auto shown = profile();
    return shown && shown->githubRelease.createDraft;
}

QString GitHubReleaseStepModel::repositoryPlaceholder() const
{
    // An app named "Notes" gives "e.g. owner/notes" in English; with no app shown, nothing follows
    // the slash.
    return VellportLocalization::string(QStringLiteral("e.g. owner/%1")).arg(appName().toLower());
}

std::optional<QString> GitHubReleaseStepModel::websiteRepository() const
{
    const auto shown = profile();
    // Without a folder there is nothing to detect, and the nullopt keeps usesWebsiteRepository
    // false.
    if (!shown || shown->webDeploy.websiteRepoPath.isEmpty())
        return std::nullopt;
    return SparkleAutoResolver().autoDetectGitHubRepo(shown->webDeploy.websiteRepoPath);
}

bool GitHubReleaseStepModel::usesWebsiteRepository(const QString &repository,
    const std::optional<QString> &websiteRepository, const std::optional<QString> &appRepository)
{
    // With "me/site" set and "me/site" as the website's, an app repository of "me/app" or none
    // gives true. If the app's own is "me/site" too, one repository serves both and the result is
    // false. The comparison is exact, so a difference in letter case counts as another repository.
    return !repository.isEmpty() && websiteRepository && repository == *websiteRepository
        && (!appRepository || *appRepository != *websiteRepository);
}

bool GitHubReleaseStepModel::usesWebsiteRepository() const
{
    return usesWebsiteRepository(repository(), websiteRepository(), m_appRepository);
}

bool GitHubReleaseStepModel::showsUseAppRepository() const
{
    // An empty repository also differs from a known one, so the offer appears before anything is
    // set.
    return m_appRepository && *m_appRepository != repository();
}

QString GitHubReleaseStepModel::useAppRepositoryTitle() const
{
    return VellportLocalization::string(QStringLiteral("Use App Repo: %1")).arg(m_appRepository.value_or(QString()));
}

QString GitHubReleaseStepModel::releasesURL() const
{
    const std::optional<QUrl> url = StudioCanvasRules::gitHubReleasesURL(repository());
    return url ? url->toString() : QString();
}

QString GitHubReleaseStepModel::repositoryNote() const
{
    if (usesWebsiteRepository())
        return VellportLocalization::string(QStringLiteral(
            "Currently set to your website repository. For GitHub Releases, specify your app's code repository."));
    return VellportLocalization::string(
        QStringLiteral("Your app's GitHub source code repository (where version tags and DMG assets are published)."));
}

bool GitHubReleaseStepModel::showsWebsiteHint() const
{
    return !mirrorEnabled() && !m_isWebDeployConfigured;
}

bool GitHubReleaseStepModel::showsGitHubCLIPanel() const
{
    const auto shown = profile();
    return !m_isOnboardingPreview && shown && OnboardingPrerequisitesViewModel::publishesThroughGitHub(*shown);
}

bool GitHubReleaseStepModel::canReviewRelease() const
{
    // One target is enough, the website or the mirror, but a running pipeline rules out both.
    return !m_isPipelineRunning && (m_isWebDeployConfigured || mirrorEnabled());
}

QString GitHubReleaseStepModel::reviewAccessibilityLabel() const
{
    return VellportLocalization::string(QStringLiteral("Review release for %1")).arg(appName());
}

void GitHubReleaseStepModel::setMirrorEnabled(bool enabled)
{
    const std::optional<QString> detected = m_appRepository;
    edit([enabled, detected](ProjectProfile &profile) {
        profile.githubRelease.enabled = enabled;
        // Only an empty repository is filled: "" becomes "me/app", while a chosen "me/other"
        // stays.
        if (enabled && profile.githubRelease.repoOwnerAndName.isEmpty() && detected)
            profile.githubRelease.repoOwnerAndName = *detected;
    });
}

void GitHubReleaseStepModel::setRepository(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The function holds a reference to a local string, so edit() must run it before returning and
    // must not keep it for later.
    edit([&trimmed](ProjectProfile &profile) { profile.githubRelease.repoOwnerAndName = trimmed; });
    // The field shows the stored value: spaces typed at the ends disappear even when the store saw no change.
    if (trimmed != text)
        Q_EMIT changed();
}

void GitHubReleaseStepModel::useAppRepository()
{
    if (!m_appRepository)
        return;
    const QString detected = *m_appRepository;
    edit([&detected](ProjectProfile &profile) { profile.githubRelease.repoOwnerAndName = detected; });
}

void GitHubReleaseStepModel::clearRepository()
{
    edit([](ProjectProfile &profile) { profile.githubRelease.repoOwnerAndName.clear(); });
}

void GitHubReleaseStepModel::setCreateDraft(bool draft)
{
    edit([draft](ProjectProfile &profile) { profile.githubRelease.createDraft = draft; });
}

void GitHubReleaseStepModel::openReleasesPage()
{
    // The address comes from the same rule as releasesURL(), so a repository that shows no address
    // opens nothing.
    if (const std::optional<QUrl> url = StudioCanvasRules::gitHubReleasesURL(repository()))
        StudioWorkspace::shared()->openURL(*url);
}

void GitHubReleaseStepModel::applyWebsiteFolder(const QUrl &folder)
{
    if (!folder.isValid() || !folder.isLocalFile())
        return;
    const QString path = folder.toLocalFile();
    const std::optional<QString> detected = SparkleAutoResolver::detectSiteURL(path);
    edit([&path, &detected](ProjectProfile &profile) {
        // The old profile is moved into the call, so the result has to be assigned back or the
        // profile could be left without its contents.
        profile = WebsiteFolderEdits::withWebsiteFolder(std::move(profile), path, detected);
    });
}
