// The studio's read-only rules: the status mark of each step, each app's readiness line, the scheme a release
// builds, and the review built at once from the app's settings.

#include "DMGBackgroundPicture.h"
#include "NotaryVerdict.h"
#include "ReleaseReviewBuilder.h"
#include "StudioViewModel.h"
#include "pipeline/ReleaseFileNames.h"
#include "publishing/WebsiteRepositoryInspector.h"
#include "tools/SigningCertificate.h"
#include "updates/SparkleAutoResolver.h"

#include <QFileInfo>

WizardStepStatus StudioViewModel::stepStatus(StudioStep step, const ProjectProfile &profile) const
{
    switch (step) {
    case StudioStep::xcodeScheme:
    case StudioStep::githubRelease:
        // The review blocks on an app name its files can't be named after, and on a website it can't publish to,
        // and leads to the step that shows the value.
        if (const std::optional<ReleasePreFlightItem> blocker = settingsBlocker(profile, step))
            return WizardStepStatus::warning(blocker->explanation);
        if (step == StudioStep::xcodeScheme)
            return m_selectedScheme.isEmpty() ? WizardStepStatus::incomplete() : WizardStepStatus::complete();
        if (websiteFolder(profile))
            return WizardStepStatus::complete();
        return !profile.githubRelease.enabled || profile.githubRelease.repoOwnerAndName.isEmpty()
            ? WizardStepStatus::incomplete()
            : WizardStepStatus::complete();
    case StudioStep::codeSigning: {
        const QString &identity = profile.notarization.signingIdentity;
        if (identity.isEmpty())
            return WizardStepStatus::incomplete();
        if (!identity.contains(QStringLiteral("Developer ID")))
            return WizardStepStatus::complete();
        // The review's signing row says the same of the certificate.
        switch (m_signingVM->keychainVerdict(identity)) {
        case KeychainVerdict::checking:
            return WizardStepStatus::warning(ReleaseReviewBuilder::keychainCheckingHeadline);
        case KeychainVerdict::lacks:
            return WizardStepStatus::warning(ReleaseReviewBuilder::certificateMissingHeadline);
        case KeychainVerdict::holds:
            break;
        }
        // Without notarization the credentials are not used, as the inspector's card says too.
        if (!profile.notarization.enabled)
            return WizardStepStatus::complete();
        const NotaryVerdict notary = m_signingVM->notaryVerdict(profile);
        return notary.isVerified() ? WizardStepStatus::complete() : WizardStepStatus::warning(notary.sentence());
    }
    case StudioStep::dmgPresentation:
        return WizardStepStatus::complete();
    case StudioStep::releaseNotes: {
        // The Notes step's callout and the review's version row say the same, by the same verdict.
        const ReleaseVersionVerdict verdict = versionVerdict(profile);
        if (verdict.validation.hasIssue())
            return WizardStepStatus::warning(verdict.validation.title.value_or(QString()));
        return m_releaseNotesVM->targetVersion().isEmpty() || m_releaseNotesVM->releaseNotesText().trimmed().isEmpty()
            ? WizardStepStatus::incomplete()
            : WizardStepStatus::complete();
    }
    case StudioStep::sparkle:
        return isSparkleConfigured(profile) ? WizardStepStatus::complete() : WizardStepStatus::incomplete();
    case StudioStep::distributionSuccess:
        return WizardStepStatus::complete();
    case StudioStep::fullOverview:
        break;
    }
    return WizardStepStatus::incomplete();
}

bool StudioViewModel::websiteRepositoryExists(const ProjectProfile &profile) const
{
    const QString &path = profile.webDeploy.websiteRepoPath;
    return !path.isEmpty() && QFileInfo(expandTilde(path)).isDir();
}

std::optional<QString> StudioViewModel::foundWebsiteFolder(const ProjectProfile &profile) const
{
    // The resolver takes the folder set whenever anything is there, else one in the output folder.
    const std::optional<QString> folder
        = SparkleAutoResolver(ProcessRunner(), m_environment.homeDirectory).repositoryFolder(profile);
    const QString &set = profile.webDeploy.websiteRepoPath;
    if (!folder || (!set.isEmpty() && *folder == expandTilde(set)))
        return std::nullopt;
    return folder;
}

std::optional<QString> StudioViewModel::websiteFolder(const ProjectProfile &profile) const
{
    if (websiteRepositoryExists(profile))
        return expandTilde(profile.webDeploy.websiteRepoPath);
    return foundWebsiteFolder(profile);
}

bool StudioViewModel::websiteFolderLost(const ProjectProfile &profile) const
{
    if (websiteFolder(profile))
        return false;
    if (!profile.webDeploy.websiteRepoPath.isEmpty())
        return true;
    // A release whose push began had a folder too, whether or not it reached the website.
    if (profile.releaseNotOnWebsite)
        return true;
    const QList<ReleaseManifest> releases = profile.releases();
    return std::any_of(releases.cbegin(), releases.cend(), [](const ReleaseManifest &release) {
        return release.websitePublication.has_value() || release.recordedBeforePush == true;
    });
}

bool StudioViewModel::websiteFolderIsRepositoryRoot(const ProjectProfile &profile) const
{
    const std::optional<QString> folder = websiteFolder(profile);
    return folder && WebsiteRepositoryInspector::isRepositoryRoot(*folder);
}

bool StudioViewModel::pushesFromLinkedWebsite(const ProjectProfile &profile) const
{
    return profile.webDeploy.gitCommitAndPush && websiteFolderIsRepositoryRoot(profile);
}

std::optional<ReleaseManifest> StudioViewModel::linkedWebsiteRelease(const ProjectProfile &profile) const
{
    const std::optional<QString> folder = websiteFolder(profile);
    if (!folder)
        return std::nullopt;
    if (profile.webDeploy.gitCommitAndPush && !WebsiteRepositoryInspector::isRepositoryRoot(*folder))
        return std::nullopt;
    const std::optional<QUrl> feed = releaseFeed(profile).address;
    if (!feed)
        return std::nullopt;
    for (const ReleaseManifest &release : profile.releases()) {
        if (release.websitePublication && release.websitePublication->feedURL == *feed)
            return release;
    }
    return std::nullopt;
}

bool StudioViewModel::isSparkleConfigured(const ProjectProfile &profile) const
{
    return m_sparkleVM->hasSparklePrivKey() && m_sparkleVM->updaterFileURL(profile).has_value();
}

ReleaseFeed StudioViewModel::releaseFeed(const ProjectProfile &profile) const
{
    return SparkleAutoResolver(ProcessRunner(), m_environment.homeDirectory).releaseFeed(profile);
}

std::optional<ReleasePreFlightItem> StudioViewModel::settingsBlocker(
    const ProjectProfile &profile, std::optional<StudioStep> step) const
{
    ReleaseReviewInput input = reviewInput(profile, {});
    // The marks show the app's settings; skipping the website is a choice for one release.
    input.websitePublishingSkipped = false;
    const ReleasePreFlightCheck check = ReleaseReviewBuilder::releaseCheck(input);
    for (const ReleasePreFlightItem &item : check.items) {
        // Without findings, the update feed's row blocks only on its address.
        const bool fromSettings = item.id == ReleaseReviewBuilder::diskImageItem
            || item.id == ReleaseReviewBuilder::updatesItem || item.id == ReleaseReviewBuilder::websiteItem;
        if (fromSettings && item.status == ReleasePreFlightStatus::blocker && (!step || item.step == *step))
            return item;
    }
    return std::nullopt;
}

std::optional<QString> StudioViewModel::localReleaseRefusal(const ProjectProfile &profile) const
{
    const std::optional<ReleasePreFlightItem> blocker = settingsBlocker(profile);
    return blocker ? std::optional(blocker->explanation) : std::nullopt;
}

ProfileReadiness StudioViewModel::profileReadiness(const ProjectProfile &profile) const
{
    ProfileReadiness readiness = readinessLine(profile);
    readiness.websiteFolderLost = websiteFolderLost(profile);
    return readiness;
}

ProfileReadiness StudioViewModel::readinessLine(const ProjectProfile &profile) const
{
    if (!projectFound(profile)) {
        return {StudioColor::red, QStringLiteral("Project Missing"),
            QStringLiteral("Vellport can't find this app's Xcode project. Relink it before shipping a release.")};
    }
    // The review blocks on it, asking the same rule.
    if (const std::optional<QString> refusal = localReleaseRefusal(profile)) {
        return {StudioColor::red, QStringLiteral("Publishing Blocked"), *refusal};
    }
    // And on what the last read of the folder a release publishes from, set or found, found there (refused
    // credentials, an unreachable origin), as the review's website row does. A read whose git outlived its time
    // limit found nothing: the line says so further down, never that publishing is blocked.
    std::optional<WebsiteRepositoryStatus> website;
    if (profile.webDeploy.gitCommitAndPush) {
        website = websiteStatus(profile);
        if (website && website->publishingBranch != publishingBranch(profile))
            website.reset();
        if (website && website->blocker && !website->timedOut)
            return {StudioColor::red, QStringLiteral("Publishing Blocked"), *website->blocker};
    }
    // So it does on the version and build the release would take.
    const ReleaseVersionVerdict verdict = versionVerdict(profile);
    if (verdict.isBlocking()) {
        return {StudioColor::red, QStringLiteral("Version Blocked"), verdict.validation.message.value_or(QString())};
    }
    // The latest read of the app's source got no answer: the build source card says so and the review builds
    // nothing until one reads it, whatever an earlier read found.
    if (const AppSourceState source = appSourceState(profile.id); source.isUnread())
        return {StudioColor::orange, QStringLiteral("Source Not Read"), source.unreadSentence()};
    const QString &identity = profile.notarization.signingIdentity;
    if (identity.isEmpty()) {
        return {StudioColor::orange, QStringLiteral("Choose Signing"),
            QStringLiteral("No signing certificate is chosen. Pick one in Signing & Notarization.")};
    }
    if (!identity.contains(kDeveloperIDApplication)) {
        return {StudioColor::accent, QStringLiteral("Local Testing"),
            QStringLiteral("Signed for this Mac only. Choose a Developer ID Application certificate to ship to other "
                           "Macs.")};
    }
    switch (m_signingVM->keychainVerdict(identity)) {
    case KeychainVerdict::checking:
        return {StudioColor::secondary, QStringLiteral("Checking Keychain"),
            QStringLiteral("Vellport is looking for “") + identity + QStringLiteral("” in your keychain.")};
    case KeychainVerdict::lacks:
        return {StudioColor::orange, QStringLiteral("Choose Signing"),
            QStringLiteral("“") + identity
                + QStringLiteral("” is no longer in your keychain. Choose a certificate in Signing & Notarization.")};
    case KeychainVerdict::holds:
        break;
    }
    // The notary credentials read as every other mark reads them.
    if (profile.notarization.enabled) {
        const NotaryVerdict notary = m_signingVM->notaryVerdict(profile);
        switch (notary.kind) {
        case NotaryVerdict::Kind::verified:
            break;
        case NotaryVerdict::Kind::unchecked:
            return {StudioColor::secondary, QStringLiteral("Notary Not Verified"), notary.sentence()};
        case NotaryVerdict::Kind::checking:
            return {StudioColor::secondary, QStringLiteral("Checking Notary"), notary.sentence()};
        case NotaryVerdict::Kind::notSetUp:
            return {StudioColor::orange, QStringLiteral("Notary Not Set Up"), notary.sentence()};
        case NotaryVerdict::Kind::refused:
            return {StudioColor::orange, QStringLiteral("Notary Refused"), notary.sentence()};
        case NotaryVerdict::Kind::unreachable:
            return {StudioColor::orange, QStringLiteral("Notary Unreachable"), notary.sentence()};
        case NotaryVerdict::Kind::failed:
            return {StudioColor::orange, QStringLiteral("Notary Failed"), notary.sentence()};
        }
    }
    // A version the Notes step warns of ships, as the review says; the line says so before it calls the app ready.
    if (verdict.isWarning()) {
        return {StudioColor::orange, QStringLiteral("Check Version"), verdict.validation.message.value_or(QString())};
    }
    // Its releases were published from a website folder found in its output folder, which is there no more: shipping
    // again publishes nothing to the website, so the folder comes before what its last release needs and before the
    // advice to link one, as the website card says. (A folder set that is gone blocks the release further up.)
    if (websiteFolderLost(profile))
        return {StudioColor::orange, QStringLiteral("Website Folder Not Found"),
            ReleaseReviewBuilder::websiteFolderLeftOutputFolder};
    // The app's last release did not reach the website, or its push is not confirmed there: the app is not ready and
    // green while the window says so.
    if (profile.releaseNotOnWebsite) {
        return {StudioColor::orange, QStringLiteral("Not on the Website"),
            profile.releaseNotOnWebsite->explanation(profile.unfinishedGitHubRelease)};
    }
    // A run's own record, saved as its push began, is the run's to settle.
    if (const QList<ReleaseManifest> releases = profile.releases(); !releases.isEmpty()
        && releases.first().isUnconfirmedPush()
        && !(m_profileStore && m_profileStore->isHeldByRun(profile.id, releases.first().id()))) {
        return {
            StudioColor::orange, QStringLiteral("Website Not Confirmed"), releases.first().publicationStatusMessage()};
    }
    // Its newest release on the website reached only some of the folder's addresses, as the history and the website
    // card say: the others don't hold it until the next release.
    if (const std::optional<ReleaseManifest> partial = partlyPushedRelease(profile)) {
        return {StudioColor::orange, QStringLiteral("Website Needs Attention"), partial->publicationStatusMessage()};
    }
    // A release publishes to a website folder found in the output folder as to a linked one.
    if (!websiteFolder(profile) || !profile.webDeploy.gitCommitAndPush) {
        return {StudioColor::accent, QStringLiteral("Signing Set"),
            QStringLiteral("Signed with Developer ID. Link a website repository in Distribution to publish releases.")};
    }
    if (website && website->blocker && website->timedOut)
        return {StudioColor::secondary, QStringLiteral("Website Not Checked"), *website->blocker};
    if (!isSparkleConfigured(profile)) {
        return {StudioColor::accent, QStringLiteral("Website Linked"),
            QStringLiteral("Releases are published to the website. Set up Sparkle so installed copies find them.")};
    }
    return {StudioColor::green, QStringLiteral("Ready to Ship"),
        QStringLiteral("Developer ID signing, website publishing and Sparkle updates are set up.")};
}

QString StudioViewModel::releaseScheme(const ProjectProfile &profile) const
{
    // Another app's scheme list is not known here; its draft keeps the scheme chosen for it.
    const bool active = m_activeProfileID == profile.id;
    const QString studioScheme = active ? m_selectedScheme : m_drafts.value(profile.id).selectedScheme;
    const QStringList listed = active ? m_availableSchemes : QStringList();
    if (!studioScheme.isEmpty() && (listed.isEmpty() || listed.contains(studioScheme)))
        return studioScheme;
    if (profile.selectedScheme && !profile.selectedScheme->isEmpty())
        return *profile.selectedScheme;
    return profile.appName;
}

ReleasePreFlightCheck StudioViewModel::buildReleasePreFlightCheck(const ProjectProfile &profile) const
{
    return ReleaseReviewBuilder::releaseCheck(reviewInput(profile, {}));
}

ReleaseReviewInput StudioViewModel::reviewInput(
    const ProjectProfile &profile, const ReleaseReviewFindings &findings) const
{
    ReleaseReviewInput input;
    input.profile = profile;
    input.projectPath = projectPath(profile);
    input.projectExists = projectFound(profile);
    input.scheme = releaseScheme(profile);
    input.availableSchemes = m_activeProfileID == profile.id ? m_availableSchemes : QStringList();

    const Draft values = editorValues(profile);
    input.targetVersion = values.targetVersion;
    input.targetBuild = values.targetBuild;
    input.releaseNotesText = values.releaseNotesText;
    input.versionVerdict = versionVerdict(profile);

    input.notary = findings.notary.value_or(m_signingVM->notaryTestStatus(profile));
    input.signingIdentityKeychain = m_signingVM->keychainVerdict(profile.notarization.signingIdentity);
    input.isSparkleConfigured = isSparkleConfigured(profile);
    input.websiteFolderExists = websiteRepositoryExists(profile);
    input.foundWebsiteFolder = foundWebsiteFolder(profile);
    input.websiteFolderIsRepositoryRoot = websiteFolderIsRepositoryRoot(profile);
    input.websiteFolderLost = websiteFolderLost(profile);
    input.feed = releaseFeed(profile);
    const DMGDesignConfig &design = profile.dmgDesign;
    if (design.resolvedBackgroundType() == DMGBackgroundType::custom) {
        const QString picture = design.backgroundPath ? expandTilde(*design.backgroundPath) : QString();
        input.customBackgroundExists = !picture.isEmpty() && QFileInfo::exists(picture);
        input.customBackgroundReadable = input.customBackgroundExists && DMGBackgroundPicture::readsAsPicture(picture);
    }
    input.websitePublishingSkipped = m_skippedWebsiteProfileID == profile.id;
    input.findings = findings;
    return input;
}

StudioViewModel::Draft StudioViewModel::editorValues(const ProjectProfile &profile) const
{
    if (m_activeProfileID == profile.id) {
        return {m_releaseNotesVM->targetVersion(), m_releaseNotesVM->targetBuild(),
            m_releaseNotesVM->releaseNotesText(), m_selectedScheme};
    }
    const auto stored = m_drafts.constFind(profile.id);
    return stored != m_drafts.cend() ? *stored : proposedEditorValues(profile);
}

ReleaseVersionVerdict StudioViewModel::versionVerdict(const ProjectProfile &profile) const
{
    if (m_activeProfileID == profile.id)
        return m_releaseNotesVM->versionVerdict();
    const Draft values = editorValues(profile);
    return ReleaseVersionVerdict::of(
        knownVersionInfo(profile.id), recordedReleases(profile), values.targetVersion, values.targetBuild);
}
