/*
 * Turns the profile and the studio's state into the texts, tones, menu items and rows that the
 * cards draw. The functions keep no state between calls, so a result follows from the arguments
 * and the localized wording. Small rules feed larger ones: gitHubHeader decides whether
 * gitHubStatusColor may warn, and the tone of a publicationRow decides websiteStatusColor. An
 * empty tone is an answer too: cardHeader then colours the dot by whether the card is configured.
 * The toVariant methods flatten results into maps read by key, so a key renamed here must be
 * renamed where it is read.
 */
#include "InspectorRules.h"

#include "StudioColors.h"
#include "profiles/ProjectPaths.h"
#include "profiles/VellportLocalization.h"

#include <algorithm>

namespace InspectorRules {

namespace {

// The English text doubles as the look-up key, so rewording a literal changes its key. It is read
// as UTF-8 because some literals hold characters such as "·" and "…".
QString inspectorText(const char *key)
{
    return VellportLocalization::string(QString::fromUtf8(key));
}

// The space after the colon is part of both prefixes, so that removing one leaves no leading
// space.
const QString kInspectorDeveloperIDPrefix = QStringLiteral("Developer ID Application: ");
const QString kInspectorDevelopmentPrefix = QStringLiteral("Apple Development: ");

} // namespace

// MARK: Column

bool allSectionsExpanded(const OpenStates &states)
{
    return states.appSource && states.security && states.sparkle && states.web && states.gitHub;
}

OpenStates afterExpandAll(const OpenStates &states)
{
    // A mixed column opens first: from the fresh state, with only the app build source open, one
    // press opens all five and the next closes all five.
    const bool open = !allSectionsExpanded(states);
    return {open, open, open, open, open};
}

QString expandAllTitle(const OpenStates &states)
{
    return allSectionsExpanded(states) ? inspectorText("Collapse All") : inspectorText("Expand All");
}

QString expandAllAccessibilityLabel(const OpenStates &states)
{
    return allSectionsExpanded(states) ? inspectorText("Collapse all inspector sections")
                                       : inspectorText("Expand all inspector sections");
}

QString expansionAccessibilityValue(bool expanded)
{
    return expanded ? inspectorText("Expanded") : inspectorText("Collapsed");
}

QVariantMap Tone::toVariant() const
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("opacity"), opacity}};
}

Tone faintTone()
{
    return {StudioColor::secondary, 0.3};
}

QVariantMap CardHeader::toVariant() const
{
    return {
        {QStringLiteral("title"), title},
        {QStringLiteral("iconKind"), iconKind},
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("appIconSource"), appIconSource},
        {QStringLiteral("isConfigured"), isConfigured},
        {QStringLiteral("summary"), summary},
        {QStringLiteral("help"), help},
        {QStringLiteral("dot"), dot.toVariant()},
        {QStringLiteral("badgeTint"), badgeTint},
    };
}

CardHeader cardHeader(const QString &title, const QString &icon, const QString &appIconSource,
    const std::optional<Tone> &statusColor, bool isConfigured, const QString &summary)
{
    CardHeader header;
    header.title = title;
    // Only one of appIconSource and symbol is filled, and neither for the generic icon, so
    // iconKind has to be read first.
    if (!appIconSource.isEmpty()) {
        header.iconKind = QStringLiteral("appIcon");
        header.appIconSource = appIconSource;
    } else if (icon == QLatin1String("app")) {
        header.iconKind = QStringLiteral("genericApp");
    } else {
        header.iconKind = QStringLiteral("symbol");
        header.symbol = icon;
    }
    header.isConfigured = isConfigured;
    header.summary = summary;
    header.help = summary;
    // A given tone wins over the configuration, but only for the dot. The badge below follows
    // isConfigured alone, so a GitHub card that is set up but whose last release failed has an
    // orange dot beside an accent badge.
    if (statusColor)
        header.dot = *statusColor;
    else
        header.dot = isConfigured ? Tone {StudioColor::green} : faintTone();
    header.badgeTint = isConfigured ? QStringLiteral("accent") : QStringLiteral("neutral");
    return header;
}

// MARK: App build source

QString shortCommit(const QString &commit)
{
    return commit.left(7);
}

QString sourceSummary(const AppSourceState &source)
{
    // Tested first because the selection and the status may still hold values from before the
    // failed read.
    if (source.isUnread())
        return inspectorText("Source not read");
    // A committed selection names its own branch and commit and needs no status: "main" at
    // "0123456789" gives "main · 0123456".
    if (source.selection.kind == AppSourceSelection::Kind::committed)
        return source.selection.branch + QStringLiteral(" · ") + shortCommit(source.selection.commit);
    // The count is shown even at zero: "main · 0 local changes".
    if (source.status)
        return source.status->branch + QStringLiteral(" · ") + QString::number(source.status->changedFileCount())
            + QStringLiteral(" local changes");
    return inspectorText("Current files");
}

QString sourceSentence(const AppSourceState &source)
{
    if (source.isUnread())
        return source.unreadSentence();
    // Checked before the selection, unlike in sourceSummary: without a status even a committed
    // selection gets the no-branch sentence.
    if (!source.status)
        return inspectorText("No Git branch detected. Vellport builds the current project files.");
    if (source.selection.kind == AppSourceSelection::Kind::committed) {
        // Both values go into one arg() call, which fills the places in a single pass. With
        // chained calls, a branch name containing "%2" would itself be filled in.
        return inspectorText("Builds committed %1 at %2.")
            .arg(source.selection.branch, shortCommit(source.selection.commit));
    }
    return inspectorText("Builds current files on %1 at %2.").arg(source.status->branch, source.status->commit);
}

bool isSourceSentenceProblem(const AppSourceState &source)
{
    return source.isUnread();
}

std::optional<Tone> sourceTone(const AppSourceState &source)
{
    if (source.isUnread())
        return Tone {StudioColor::orange};
    return std::nullopt;
}

bool isAppSourceConfigured(const ProjectProfile &profile)
{
    return profile.sourceProjectPath.has_value();
}

QString missingProjectSummary()
{
    return inspectorText("Project missing");
}

QString missingProjectSentence(const QString &projectPath)
{
    return inspectorText("Vellport can't find the Xcode project at %1. Move it back or relink the app.")
        .arg(projectPath);
}

// MARK: Signing and notarization

SecurityHeader securityHeader(
    const NotarizationConfig &notarization, const NotaryVerdict &notary, KeychainVerdict keychain)
{
    SecurityHeader header;
    const QString &identity = notarization.signingIdentity;
    const bool developerID = isDeveloperIDIdentity(identity);
    // Only a Developer ID identity depends on the keychain's verdict. Any other one, the empty one
    // included, counts as held, so `lacks` or `checking` can't colour its dot.
    const KeychainVerdict certificate = developerID ? keychain : KeychainVerdict::holds;
    // The certificate is judged before the notary, so a verified notary can't turn the dot green
    // while the certificate is missing or still being looked for. With the certificate held and
    // notarization off, no tone is set.
    if (certificate == KeychainVerdict::lacks)
        header.statusColor = Tone {StudioColor::orange};
    else if (certificate == KeychainVerdict::checking)
        header.statusColor = faintTone();
    else if (notarization.enabled) {
        if (notary.isVerified())
            header.statusColor = Tone {StudioColor::green};
        else if (notary.isProblem())
            header.statusColor = Tone {StudioColor::orange};
        else
            header.statusColor = faintTone();
    }
    // Returns after the tone is chosen: with notarization on, the dot still reports the notary
    // check while isConfigured stays false.
    if (identity.isEmpty()) {
        header.summary = inspectorText("Setup required");
        return header;
    }
    // Notarization counts only when switched on. A held Developer ID with it off is configured;
    // with it on, it is configured only once the notary is verified, and the same goes for ad-hoc
    // and development identities.
    header.isConfigured = certificate == KeychainVerdict::holds && (!notarization.enabled || notary.isVerified());
    if (developerID) {
        QString state;
        // The certificate's state hides the notary's phrase until the keychain holds the
        // certificate.
        switch (certificate) {
        case KeychainVerdict::checking:
            state = inspectorText("Checking Keychain");
            break;
        case KeychainVerdict::lacks:
            state = inspectorText("Certificate not in Keychain");
            break;
        case KeychainVerdict::holds:
            state = notary.phrase();
            break;
        }
        header.summary = inspectorText("Developer ID · %1").arg(state);
    } else if (identity == QLatin1String("-")) {
        // "-" is the identity codesign takes for ad-hoc signing. Whatever is neither this nor a
        // Developer ID is summed up as development signing.
        header.summary = inspectorText("Ad-hoc signing");
    } else {
        header.summary = inspectorText("Development signing");
    }
    return header;
}

QList<CertificateHint> noCertificateHints(bool listingKeychain)
{
    if (listingKeychain)
        return {{inspectorText("Checking Keychain for signing certificates…"), StudioColor::secondary}};
    return {
        {inspectorText("No signing certificates found."), StudioColor::orange},
        {inspectorText("Scan Keychain to refresh available certificates."), StudioColor::orange},
        {inspectorText("Add an Apple Development or Developer ID certificate in Keychain."), StudioColor::secondary},
    };
}

QString certificateDisplayName(const QString &identityName)
{
    // Removes the prefixes wherever they occur and returns a name without them unchanged. The
    // result is for display only: menu items keep the full name as their value.
    QString name = identityName;
    name.remove(kInspectorDeveloperIDPrefix);
    name.remove(kInspectorDevelopmentPrefix);
    return name;
}

bool isDeveloperIDIdentity(const QString &identityName)
{
    // Needs the full identity name, since certificateDisplayName strips the very text looked for
    // here: "Developer ID Application: Name" passes, "Name" does not. The case of the letters
    // counts.
    return identityName.contains(QLatin1String("Developer ID"));
}

QVariantMap CertificateMenuItem::toVariant() const
{
    return {
        {QStringLiteral("kind"), kind},
        {QStringLiteral("title"), title},
        {QStringLiteral("tag"), value},
        {QStringLiteral("isHeader"), kind == QLatin1String("header")},
        {QStringLiteral("help"), help},
    };
}

QList<CertificateMenuItem> certificateMenu(const QString &signingIdentity,
    const QList<SigningCertificate> &developerIDCerts, const QList<SigningCertificate> &otherSigningCerts)
{
    // Compares full names exactly, as selectedCertificateIndex does, so the two agree on whether
    // the stored identity is listed.
    const auto named = [&signingIdentity](const QList<SigningCertificate> &certificates) {
        return std::any_of(certificates.cbegin(), certificates.cend(),
            [&signingIdentity](const SigningCertificate &certificate) { return certificate.name == signingIdentity; });
    };
    QList<CertificateMenuItem> menu;
    // Gives the stored identity an item of its own when no certificate carries it, so the menu can
    // still show what is selected. An empty identity gets an item with an empty value.
    if (signingIdentity.isEmpty())
        menu.append({QStringLiteral("current"), inspectorText("Select Certificate..."), QString(), QString()});
    else if (!named(developerIDCerts) && !named(otherSigningCerts))
        menu.append(
            {QStringLiteral("current"), certificateDisplayName(signingIdentity), signingIdentity, signingIdentity});
    // Skips an empty section entirely, so no title stands without certificates below it.
    const auto section = [&menu](const QString &title, const QList<SigningCertificate> &certificates) {
        if (certificates.isEmpty())
            return;
        menu.append({QStringLiteral("header"), title, QString(), QString()});
        for (const SigningCertificate &certificate : certificates)
            menu.append({QStringLiteral("certificate"), certificateDisplayName(certificate.name), certificate.name,
                certificate.name});
    };
    section(inspectorText("Developer ID (Notarization)"), developerIDCerts);
    section(inspectorText("Development & Testing"), otherSigningCerts);
    return menu;
}

qsizetype selectedCertificateIndex(const QList<CertificateMenuItem> &menu, const QString &signingIdentity)
{
    for (qsizetype index = 0; index < menu.size(); ++index) {
        // Headers are skipped by kind because their value is empty, just like an identity not yet
        // chosen.
        if (menu[index].kind != QLatin1String("header") && menu[index].value == signingIdentity)
            return index;
    }
    // A menu that certificateMenu built for the same identity holds a match, so this is reached
    // only with another menu or identity.
    return -1;
}

// MARK: Update framework

QString sparkleSummary(bool keyPresent, bool updaterFound, const QString &appcastPath)
{
    // The order of the tests matters. With both parts present the appcast path is not looked at;
    // otherwise an empty path hides which part is missing. With a path set, a key without the
    // updater gives "Xcode Injection Required", and no key gives "Keys Missing" even if the
    // updater was found.
    if (keyPresent && updaterFound)
        return inspectorText("Signing key active · Updater integrated");
    if (appcastPath.isEmpty())
        return inspectorText("Setup Required");
    if (keyPresent)
        return inspectorText("Xcode Injection Required");
    return inspectorText("Keys Missing");
}

QString sparkleWarningTitle(bool keyPresent)
{
    return keyPresent ? inspectorText("Xcode Integration Required") : inspectorText("Signing Keys Missing");
}

QString sparkleProjectMissingTitle()
{
    return inspectorText("Xcode Project Can't Be Read");
}

QString sparkleProjectMissingSentence(const QString &projectPath)
{
    return inspectorText("Vellport can't find the Xcode project at %1, so it can't tell whether the updater is "
                         "integrated. Move it back or relink the app.")
        .arg(projectPath);
}

QString sparkleSetUpTitle(bool injecting)
{
    return injecting ? inspectorText("Configuring...") : inspectorText("Automated 1-Click Setup");
}

QString sparkleReinjectTitle(bool injecting)
{
    return injecting ? inspectorText("Updating…") : inspectorText("Re-inject");
}

bool canRevealAppcast(const QString &appcastPath)
{
    // A relative path such as "site/appcast.xml", an empty one or "~" alone is refused;
    // "~/site/appcast.xml" passes.
    return appcastPath.startsWith(QLatin1Char('/')) || appcastPath.startsWith(QLatin1String("~/"));
}

// MARK: Website hosting

QString websiteFolderName(const QString &websiteRepoPath)
{
    QString path = websiteRepoPath;
    // Stops at one character, so a path of slashes only ends as "/" rather than empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Returned as it is, because taking what follows the last slash would leave an empty name.
    if (path == QLatin1String("/"))
        return path;
    // "~/Sites/blog//" has become "~/Sites/blog" and gives "blog". Without a slash lastIndexOf
    // returns -1, so mid(0) keeps the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<ReleaseManifest> latestPublishedRelease(const std::optional<ProjectProfile> &storedProfile)
{
    if (!storedProfile)
        return std::nullopt;
    // Takes the first match, so the result is the newest only as long as releases() lists the
    // newest first. Releases without a website publication are passed over.
    for (const ReleaseManifest &release : storedProfile->releases()) {
        if (release.websitePublication)
            return release;
    }
    return std::nullopt;
}

namespace {

QString websiteStateWord(WebsitePublicationState state)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a state is added. Needing attention leaves the switch for the cautious wording at the
    // end.
    switch (state) {
    case WebsitePublicationState::pending:
        return inspectorText("publishing");
    case WebsitePublicationState::live:
        return inspectorText("live");
    case WebsitePublicationState::needsAttention:
        break;
    }
    return inspectorText("needs checking");
}

} // namespace

QString websiteSummary(bool linked, const QString &folderName, const std::optional<ReleaseManifest> &latest,
    const std::optional<ReleaseNotOnWebsite> &notOnWebsite, bool folderLost)
{
    // The link comes first: without a folder there is no name to put before a version, so release
    // details are left out.
    if (!linked)
        return folderLost ? inspectorText("Folder not found") : inspectorText("Setup required");
    // Outranks the latest published release, which is older: with 1.4 missing and 1.3 live, the
    // line reads "blog · v1.4 not published".
    if (notOnWebsite)
        return folderName + QStringLiteral(" · v") + notOnWebsite->version + QLatin1Char(' ')
            + inspectorText("not published");
    if (!latest || !latest->websitePublication)
        return folderName;
    // An unconfirmed push replaces the word for the shown state, so the summary agrees with
    // publicationRow, which tests it first too.
    return folderName + QStringLiteral(" · v") + latest->version + QLatin1Char(' ')
        + (latest->isUnconfirmedPush() ? inspectorText("not confirmed")
                                       : websiteStateWord(latest->websitePublication->shownState()));
}

QVariantMap PublicationRow::toVariant() const
{
    return {
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("text"), text},
        {QStringLiteral("tone"), tone.toVariant()},
        {QStringLiteral("offersCheck"), offersCheck},
        {QStringLiteral("detail"), detail},
    };
}

PublicationRow publicationRow(const ReleaseManifest &release)
{
    // Worked out before the cases because each row carries it, even the live one.
    const QString detail = release.websitePublication ? release.websitePublication->notReachedSentence() : QString();
    if (release.isUnconfirmedPush()) {
        return {QStringLiteral("exclamationmark.triangle.fill"),
            inspectorText("v%1 is not confirmed on the website; check again").arg(release.version),
            Tone {StudioColor::orange}, true, detail};
    }
    // A push that reached only some of the website folder's addresses needs a check, however the public site looks.
    const WebsitePublicationState state
        = release.websitePublication ? release.websitePublication->shownState() : WebsitePublicationState::pending;
    // Without a publication record the state has fallen back to pending. Live is the only case
    // here that offers no check; needing attention leaves the switch for the warning row at the
    // end.
    switch (state) {
    case WebsitePublicationState::pending:
        return {QStringLiteral("globe"),
            inspectorText("v%1 is publishing — usually a few minutes").arg(release.version), Tone {StudioColor::accent},
            true, detail};
    case WebsitePublicationState::live:
        return {QStringLiteral("checkmark.circle.fill"), inspectorText("v%1 is live").arg(release.version),
            Tone {StudioColor::green}, false, detail};
    case WebsitePublicationState::needsAttention:
        break;
    }
    return {QStringLiteral("exclamationmark.triangle.fill"),
        inspectorText("v%1 needs a website check").arg(release.version), Tone {StudioColor::orange}, true, detail};
}

// Neither row offers a check, as the release never reached the website. When GitHub has the
// version, the advice to ship again is left out of the text and nextStep supplies the line below.
PublicationRow publicationRow(
    const ReleaseNotOnWebsite &notOnWebsite, const std::optional<UnfinishedGitHubRelease> &gitHub)
{
    // With GitHub's release of the version, the line below says what GitHub holds and what shipping again does.
    if (notOnWebsite.isOnGitHub(gitHub)) {
        return {QStringLiteral("exclamationmark.triangle.fill"),
            inspectorText("v%1 did not reach the website").arg(notOnWebsite.version), Tone {StudioColor::orange}, false,
            notOnWebsite.nextStep(gitHub)};
    }
    return {QStringLiteral("exclamationmark.triangle.fill"),
        inspectorText("v%1 did not reach the website; ship it again").arg(notOnWebsite.version),
        Tone {StudioColor::orange}, false, {}};
}

std::optional<Tone> websiteStatusColor(bool refused, const std::optional<PublicationRow> &row, bool folderLost)
{
    // Only the row's colour role is compared, so a new warning row must use orange to reach the
    // dot. Pending (accent) and live (green) rows leave the tone empty.
    if (refused || folderLost || (row && row->tone.role == StudioColor::orange))
        return Tone {StudioColor::orange};
    return std::nullopt;
}

std::optional<QString> localCheckoutLine(
    const std::optional<WebsiteRepositoryStatus> &status, const QString &publishingBranch)
{
    if (!status)
        return std::nullopt;
    // An unknown branch never counts as the publishing branch, so it always produces a line.
    const bool onPublishingBranch = status->currentBranch && *status->currentBranch == publishingBranch;
    // With "main" as the publishing branch, a clean "main" gives nothing, "main" with 2 changed
    // files gives "Local checkout: main", and a clean "draft" gives "Local checkout: draft".
    if (onPublishingBranch && status->changedFileCount <= 0)
        return std::nullopt;
    return inspectorText("Local checkout: %1").arg(status->currentBranch.value_or(inspectorText("unknown branch")));
}

QString websiteStatusTaskKey(const ProjectProfile &profile)
{
    // The id keeps two apps apart even when they share a folder and a branch.
    return profile.id.toString(QUuid::WithoutBraces) + QLatin1Char('-') + profile.webDeploy.websiteRepoPath
        + QLatin1Char('-') + profile.webDeploy.gitBranch;
}

QString abbreviatedHomePath(const QString &path, const QString &homeDirectory)
{
    QString home = homeDirectory;
    while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    // An empty home would make the prefix below a bare "/", and each absolute path would gain a
    // "~". A home of "/" would turn the root itself into "~".
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The slash is part of the test so that home "/Users/me" does not match "/Users/media". The
    // cut is made before that slash, so "/Users/me/Sites" becomes "~/Sites".
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// MARK: GitHub releases

GitHubHeader gitHubHeader(const GitHubReleaseConfig &release)
{
    // Being switched off outranks the repository, so a stored name is not shown until publishing
    // is on again.
    if (!release.enabled)
        return {inspectorText("Optional"), false};
    if (release.repoOwnerAndName.isEmpty())
        return {inspectorText("Repo Required"), false};
    return {release.repoOwnerAndName, true};
}

std::optional<Tone> gitHubStatusColor(
    const ProjectProfile &profile, const std::optional<GitHubReleaseEngine::Readiness> &gitHubCLI)
{
    // A card that is off or has no repository gets no warning, even if an earlier release failed.
    if (!gitHubHeader(profile.githubRelease).isConfigured)
        return std::nullopt;
    const QList<ReleaseManifest> releases = profile.releases();
    // Only the first release counts, so an older failure no longer colours the dot once a newer
    // release is listed. The empty test must come first, as first() needs a non-empty list.
    const bool lastFailed = !releases.isEmpty() && releases.first().githubPublicationSucceeded == false;
    // A readiness not yet known is no fault: the dot warns only after a check gave something other
    // than ready.
    const bool toolUnready = gitHubCLI && *gitHubCLI != GitHubReleaseEngine::Readiness::ready;
    if (lastFailed || toolUnready)
        return Tone {StudioColor::orange};
    return std::nullopt;
}

bool pointsAtWebsiteRepository(const QString &repoOwnerAndName, const std::optional<QString> &appRepository,
    const std::optional<QString> &websiteRepository)
{
    // With "me/site" stored and detected for the website, an app repository of "me/app" or none
    // gives true. If the app's own is "me/site" as well, one repository holds both and there is
    // nothing to warn about.
    return !repoOwnerAndName.isEmpty() && websiteRepository && repoOwnerAndName == *websiteRepository
        && (!appRepository || *appRepository != *websiteRepository);
}

bool offersAppRepository(const QString &repoOwnerAndName, const std::optional<QString> &appRepository)
{
    // An empty stored name differs from any detected one, so the offer appears then too; it goes
    // once both match.
    return appRepository && *appRepository != repoOwnerAndName;
}

QString repositoryPlaceholder(const QString &appName)
{
    // An empty app name leaves just "owner/".
    return QStringLiteral("owner/") + appName.toLower();
}

} // namespace InspectorRules
