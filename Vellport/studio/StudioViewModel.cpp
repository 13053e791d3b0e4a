/*
 * Holds what the studio shows for the active app and keeps it in step with the profile store and
 * the child view models for release notes, signing and Sparkle. Loading a profile is the central
 * path: it saves the old app's draft, raises the generation, restores the new app's editor values
 * and starts its reads. Signals from the parts meet in bumpStepStatuses, which tells QML to ask
 * for the statuses again. The methods taking an id as text serve QML: most look the profile up in
 * the store and pass it to a typed counterpart, with an empty or neutral answer for an unknown
 * app.
 */
#include "StudioViewModel.h"

#include "StudioProfileLookup.h"
#include "StudioQmlValues.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProjectPaths.h"
#include "tools/AppIconDataCache.h"
#include "tools/SigningCertificate.h"
#include "tools/VersionNumbers.h"

#include <QImageReader>
#include <limits>

namespace {

// A null id gives the bare kind, such as "activeIcon"; a profile's id gives "icon/" followed by
// the id without braces.
QString imageName(const QString &kind, const QUuid &id = {})
{
    return id.isNull() ? kind : kind + QLatin1Char('/') + id.toString(QUuid::WithoutBraces);
}

// QML caches pictures by their URL, so the revision in the query makes a replaced picture load
// again: "activeIcon?r=3" and "activeIcon?r=4" name the same image but count as different sources.
QString imageSource(const QString &name, int revision)
{
    return QStringLiteral("image://") + StudioImageStore::providerID + QLatin1Char('/') + name + QStringLiteral("?r=")
        + QString::number(revision);
}

// The active icon's and the background's names serve both as keys in m_images and as part of the
// source given to QML. Both uses have to agree, or QML asks for a picture under a name nobody
// stored.
const QString kIconImage = QStringLiteral("icon");
const QString kActiveIconImage = QStringLiteral("activeIcon");
const QString kDmgBackgroundImage = QStringLiteral("dmgBackground");

} // namespace

// Members are initialised in the order the header declares them, not in the order of this list.
// m_network has to come before m_environment, which is completed with it, and m_environment before
// the child view models, which take their tools from it.
StudioViewModel::StudioViewModel(StudioEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_environment(environment.completed(m_network))
    , m_releaseNotesVM(new ReleaseNotesViewModel(m_environment.versionManager, m_environment.tips, this))
    , m_signingVM(new SigningViewModel(m_environment.runner, m_environment.certScanner, m_environment.guides, this))
    , m_sparkleVM(new SparkleViewModel(m_environment.homeDirectory, m_environment.sparkleIntegration, this))
    , m_websiteChangeReview(new WebsiteChangeReviewViewModel(m_environment.git, m_environment.homeDirectory, this))
{
    // Values the user typed are the active app's draft; those a profile load or a version read put there are not.
    const auto userEdited = [this] {
        // The editor sends the same signals for a value set by code as for one typed. Code that
        // fills the editor therefore has to hold m_isSyncingProfile meanwhile, or a mere proposal
        // would be taken for the user's draft.
        if (!m_isSyncingProfile)
            m_editorHoldsDraft = true;
    };
    connect(m_releaseNotesVM, &ReleaseNotesViewModel::targetVersionChanged, this, userEdited);
    connect(m_releaseNotesVM, &ReleaseNotesViewModel::targetBuildChanged, this, userEdited);
    connect(m_releaseNotesVM, &ReleaseNotesViewModel::releaseNotesTextChanged, this, userEdited);
    // A version or build the user set stays; one the program proposed gives way to the proposal of a later read.
    connect(m_releaseNotesVM, &ReleaseNotesViewModel::targetVersionChanged, this, [this] {
        // Version and build have a flag each, so typing one leaves the other open to a later
        // proposal. Both flags travel with the draft: saveDraft stores them and
        // restoreEditorValues brings them back.
        if (!m_isSyncingProfile)
            m_editorVersionTyped = true;
    });
    connect(m_releaseNotesVM, &ReleaseNotesViewModel::targetBuildChanged, this, [this] {
        if (!m_isSyncingProfile)
            m_editorBuildTyped = true;
    });

    // What the step statuses read: the scheme, the editor's version and notes and its verdict on the version and
    // build, the notary check, the update key and helper, the folder statuses (read again with the website's status
    // too, which is refreshed once the user has put the website folder right), and (through the store, see
    // setProfileStore) the profiles themselves.
    for (auto changed : {&StudioViewModel::selectedSchemeChanged, &StudioViewModel::profileFileStatusesChanged,
             &StudioViewModel::websiteStatusesChanged, &StudioViewModel::profileStoreChanged})
        connect(this, changed, this, &StudioViewModel::bumpStepStatuses);
    // The target build has no connection of its own in this list; it reaches the statuses through
    // the editor's verdict, currentValidationChanged.
    for (auto changed : {&ReleaseNotesViewModel::targetVersionChanged, &ReleaseNotesViewModel::releaseNotesTextChanged,
             &ReleaseNotesViewModel::currentValidationChanged})
        connect(m_releaseNotesVM, changed, this, &StudioViewModel::bumpStepStatuses);
    connect(m_signingVM, &SigningViewModel::notaryTestStatusChanged, this, &StudioViewModel::bumpStepStatuses);
    // The signing node and a review open during the keychain's listing follow it once it is in.
    connect(m_signingVM, &SigningViewModel::keychainListed, this, &StudioViewModel::bumpStepStatuses);
    connect(m_signingVM, &SigningViewModel::keychainListed, this, &StudioViewModel::rebuildShownReviews);
    for (auto changed : {&SparkleViewModel::hasSparklePrivKeyChanged,
             &SparkleViewModel::isSparkleFullyConfiguredChanged, &SparkleViewModel::sparkleInjectionStatusChanged})
        connect(m_sparkleVM, changed, this, &StudioViewModel::bumpStepStatuses);
    m_projectWatch = m_environment.folderWatch();
    // The changed folder's path is dropped, so checkProjectFolders has to find out for itself
    // which app is concerned.
    m_projectWatch->setOnChange([this](const QString &) { checkProjectFolders(); });
}

StudioViewModel::~StudioViewModel()
{
    // The destructor's body runs before members and child objects are destroyed, so work tied to
    // m_lifetime is told to stop while this object is still whole.
    m_lifetime.cancel();
}

StudioViewModel::ActiveToken StudioViewModel::activeToken() const
{
    // Without an active app the token carries a null id; isCurrent rejects it as long as no app is
    // active.
    return {m_activeProfileID.value_or(QUuid()), m_activeGeneration};
}

// Tells whether a result still belongs to what is shown. The id alone would not do: a token for
// app A at generation 4 fails once B is loaded at 5, and still fails after going back to A at 6,
// whose own reads have been started anew.
bool StudioViewModel::isCurrent(const ActiveToken &token) const
{
    return m_activeProfileID && *m_activeProfileID == token.profileID && m_activeGeneration == token.generation;
}

QString StudioViewModel::expandTilde(const QString &path) const
{
    return expandTildeInPath(path, m_environment.homeDirectory);
}

std::optional<QString> StudioViewModel::projectPath(const ProjectProfile &profile) const
{
    // An empty path would make the tools work in the program's own folder.
    if (!profile.sourceProjectPath || profile.sourceProjectPath->isEmpty())
        return std::nullopt;
    return expandTilde(*profile.sourceProjectPath);
}

AppIconDataCache &StudioViewModel::iconCache()
{
    // Made on the first call and reused by later ones, so callers share the same entries.
    if (!m_iconCache) {
        m_iconCache = std::make_unique<AppIconDataCache>(
            m_environment.iconResolver, iconCacheLifetime, m_environment.clock, m_environment.homeDirectory);
    }
    return *m_iconCache;
}

std::optional<ProjectProfile> StudioViewModel::storedProfile(const QUuid &profileID) const
{
    return StudioProfileLookup::find(m_profileStore, profileID);
}

std::optional<ProjectProfile> StudioViewModel::storedProfile(const QString &profileID) const
{
    // Text that is no UUID becomes a null id, for which the lookup finds nothing. The QML methods
    // that come through here need no parsing check of their own.
    return storedProfile(QUuid::fromString(profileID));
}

void StudioViewModel::setProfileStore(ProfileStore *store)
{
    // loadProfile calls this on each load; without the early return the same store would be
    // connected again and its handlers would run several times per change.
    if (m_profileStore == store)
        return;
    // Cuts all connections from the old store to this object, the lambda's included, because it
    // was connected with this as its context. Otherwise a replaced store would go on changing the
    // active app's state.
    if (m_profileStore)
        disconnect(m_profileStore, nullptr, this, nullptr);
    m_profileStore = store;
    if (store) {
        // A stale answer is dropped first, so that followNotaryCredentials looks at the verdict
        // after the reset and can ask anew for the changed credentials.
        connect(store, &ProfileStore::profilesChanged, this, [this] {
            forgetStaleNotaryCheck();
            if (m_activeProfileID) {
                if (const std::optional<ProjectProfile> active = storedProfile(*m_activeProfileID)) {
                    followNotaryCredentials(*active);
                    // A release recorded (or its publication followed) meanwhile is part of the editor's verdict.
                    m_releaseNotesVM->updateRecordedReleases(recordedReleases(*active));
                }
            }
        });
        // Qt calls slots in the order they were connected. Coming after the handler above, the
        // statuses are announced once the notary check and the recorded releases have been brought
        // up to date.
        connect(store, &ProfileStore::profilesChanged, this, &StudioViewModel::bumpStepStatuses);
        // An app added, removed or relinked changes the folders to watch.
        connect(store, &ProfileStore::profilesChanged, this, &StudioViewModel::watchProjectFolders);
    }
    // Called for a null store too, so the watched folders follow the change of store without
    // waiting for its next profilesChanged.
    watchProjectFolders();
    m_sparkleVM->setProfileStore(store);
    m_signingVM->setProfileStore(store);
    Q_EMIT profileStoreChanged();
}

void StudioViewModel::bumpStepStatuses()
{
    // Nothing is computed here: the new revision and the signal only say that stepStatus may now
    // answer differently.
    ++m_stepStatusesRevision;
    Q_EMIT stepStatusesChanged();
}

void StudioViewModel::forgetStaleNotaryCheck()
{
    // A check made for another app, keychain profile or identity than the active app has now must not be shown
    // as this app's: the credentials sheet and the pickers change the profile without resetting the check.
    const std::optional<SigningViewModel::NotarySubject> &subject = m_signingVM->notaryTestSubject();
    if (!subject || !m_activeProfileID)
        return;
    const std::optional<ProjectProfile> active = storedProfile(*m_activeProfileID);
    // A profile that has left the store leaves the check as it is; the reset needs a stored
    // profile whose subject differs from the one checked.
    if (active && !(*subject == SigningViewModel::subjectOf(*active)))
        m_signingVM->resetNotaryTest();
}

void StudioViewModel::followNotaryCredentials(const ProjectProfile &active)
{
    // Only an app that notarizes needs its credentials; the check asks for the keychain profile, and its answer
    // counts for the identity it was made with.
    const NotarizationConfig &notarization = active.notarization;
    const bool notarizes = notarization.enabled && notarization.signingIdentity.contains(kDeveloperIDApplication);
    const std::optional<SigningViewModel::NotarySubject> wanted
        = notarizes ? std::optional(SigningViewModel::subjectOf(active)) : std::nullopt;
    // profilesChanged also fires for edits that have nothing to do with credentials; comparing
    // with the last subject keeps those from starting a check. Nullopt is remembered as well, so
    // switching notarization off and on again counts as a change.
    if (wanted == m_followedNotarySubject)
        return;
    // Noted before the conditions below are tested, so a subject whose check is skipped is not
    // tried again until the subject changes or another app is loaded.
    m_followedNotarySubject = wanted;
    if (wanted && m_checksNotaryCredentials
        && m_signingVM->notaryVerdict(active).kind == NotaryVerdict::Kind::unchecked)
        m_signingVM->testNotaryCredentials(active);
}

void StudioViewModel::setWorkspaceSidebarWidth(double width)
{
    // qFuzzyCompare is relative: 240.0 and 240.0000000000001 count as the same width, while a
    // stored 0 equals nothing but an exact 0.
    if (qFuzzyCompare(m_workspaceSidebarWidth, width))
        return;
    m_workspaceSidebarWidth = width;
    Q_EMIT workspaceSidebarWidthChanged();
}

// Changes what is shown, not the profile; selectScheme and storeSchemeChoice are the ones that
// write the choice to the store.
void StudioViewModel::setSelectedScheme(const QString &scheme)
{
    // An equal value ends without a signal, here and in the similar setters, so a QML control
    // bound to the property does not answer its own write.
    if (m_selectedScheme == scheme)
        return;
    m_selectedScheme = scheme;
    Q_EMIT selectedSchemeChanged();
}

void StudioViewModel::setAvailableSchemes(const QStringList &schemes)
{
    if (m_availableSchemes == schemes)
        return;
    m_availableSchemes = schemes;
    Q_EMIT availableSchemesChanged();
}

void StudioViewModel::setLoadingSchemes(bool loading)
{
    if (m_isLoadingSchemes == loading)
        return;
    m_isLoadingSchemes = loading;
    Q_EMIT isLoadingSchemesChanged();
}

void StudioViewModel::setConsoleExpanded(bool expanded)
{
    if (m_isConsoleExpanded == expanded)
        return;
    m_isConsoleExpanded = expanded;
    Q_EMIT isConsoleExpandedChanged();
}

// A plain flag, not a counter: if two syncing sections were nested, the end of the inner one would
// lift the guard of the outer one.
void StudioViewModel::setSyncingProfile(bool syncing)
{
    if (m_isSyncingProfile == syncing)
        return;
    m_isSyncingProfile = syncing;
    Q_EMIT isSyncingProfileChanged();
}

void StudioViewModel::setActiveProfileID(const std::optional<QUuid> &id)
{
    if (m_activeProfileID == id)
        return;
    m_activeProfileID = id;
    Q_EMIT activeProfileIDChanged();
}

void StudioViewModel::setCachedAppIcon(const std::optional<QImage> &icon)
{
    // Images are not compared, so setting an icon counts as a change even if it is the same one;
    // no icon after no icon is the one case skipped.
    if (!icon && !m_cachedAppIcon)
        return;
    m_cachedAppIcon = icon;
    // The image store is updated before the revision and the signal, because QML may fetch the new
    // source as soon as it hears of it.
    if (icon)
        m_images->insert(kActiveIconImage, *icon);
    else
        m_images->remove(kActiveIconImage);
    ++m_cachedAppIconRevision;
    Q_EMIT cachedAppIconChanged();
}

void StudioViewModel::setReleaseReviewPhase(const QString &phase)
{
    if (m_releaseReviewPhase == phase)
        return;
    m_releaseReviewPhase = phase;
    Q_EMIT releaseReviewPhaseChanged();
}

void StudioViewModel::setWebsiteRecoveryRunning(bool running)
{
    if (m_isWebsiteRecoveryRunning == running)
        return;
    m_isWebsiteRecoveryRunning = running;
    Q_EMIT isWebsiteRecoveryRunningChanged();
}

// Together with the two methods below this keeps three states apart: not read, read, and read with
// a failure. A success clears the failure text and a failure clears status and branches, so the
// two do not stand side by side. The signal comes once, after all fields agree.
void StudioViewModel::setPreFlightSource(const std::optional<AppSourceStatus> &status,
    const QList<AppSourceBranch> &branches, const AppSourceSelection &selection)
{
    m_preFlightSourceStatus = status;
    m_preFlightSourceBranches = branches;
    m_preFlightSourceSelection = selection;
    m_isPreFlightSourceRead = true;
    m_preFlightSourceFailure.clear();
    Q_EMIT preFlightSourceChanged();
}

void StudioViewModel::setPreFlightSourceFailure(const QString &failure)
{
    m_preFlightSourceStatus.reset();
    m_preFlightSourceBranches.clear();
    // Back to the working copy, as a commit picked from the branches just cleared would no longer
    // match anything on offer.
    m_preFlightSourceSelection = AppSourceSelection::workingCopy();
    // A failed read still counts as read, which tells "could not be read" from "not read yet".
    m_isPreFlightSourceRead = true;
    m_preFlightSourceFailure = failure;
    Q_EMIT preFlightSourceChanged();
}

void StudioViewModel::forgetPreFlightSource()
{
    m_preFlightSourceStatus.reset();
    m_preFlightSourceBranches.clear();
    m_preFlightSourceSelection = AppSourceSelection::workingCopy();
    // Unlike a failure, this returns to "not read yet". It also clears m_preFlightMissingProject,
    // which the two methods above leave alone.
    m_isPreFlightSourceRead = false;
    m_preFlightMissingProject.clear();
    m_preFlightSourceFailure.clear();
    Q_EMIT preFlightSourceChanged();
}

void StudioViewModel::setPreFlightCheck(const std::optional<ReleasePreFlightCheck> &check)
{
    m_preFlightCheck = check;
    // A check set this way brings no findings. Keeping the old ones would let selectAppSource or
    // rebuildShownReviews work the source of an earlier review into this check.
    m_preFlightFindings = {};
    Q_EMIT preFlightCheckChanged();
}

// Stores the check together with the findings it was made from, which selectAppSource and
// rebuildShownReviews need to make it again without reading everything anew.
void StudioViewModel::publishReviewedCheck(const ReviewedCheck &reviewed)
{
    m_preFlightCheck = reviewed.check;
    m_preFlightFindings = reviewed.findings;
    Q_EMIT preFlightCheckChanged();
}

void StudioViewModel::rebuildShownReviews()
{
    const auto storedFor = [this](const std::optional<ReleasePreFlightCheck> &check) {
        // A check without a profile, or for one no longer in the store, stays as it is shown. A
        // profile returned from here also proves that the check is set, on which the dereferences
        // below rely.
        return check && check->profileID ? storedProfile(*check->profileID) : std::nullopt;
    };
    if (const std::optional<ProjectProfile> reviewed = storedFor(m_preFlightCheck)) {
        // Made again as the keychain's listing ends: the source the review showed stays, which only a pick in the
        // sheet changes.
        const std::optional<AppSourceSelection> shownSource = m_preFlightCheck->appSource;
        m_preFlightCheck = ReleaseReviewBuilder::releaseCheck(reviewInput(*reviewed, m_preFlightFindings));
        m_preFlightCheck->appSource = shownSource;
        Q_EMIT preFlightCheckChanged();
    }
    const std::optional<ProjectProfile> tested = storedFor(m_localTestCheck);
    // The Xcode problem is kept with the id of the app it was found for. Without a match the check
    // is left alone, so one app's problem does not end up in another app's check.
    if (tested && m_localTestXcodeProblem && m_localTestXcodeProblem->first == tested->id) {
        m_localTestCheck = ReleaseReviewBuilder::localTestCheck(reviewInput(*tested, {}), m_localTestXcodeProblem->second);
        Q_EMIT localTestCheckChanged();
    }
}

void StudioViewModel::setSkippedWebsiteProfileID(const std::optional<QUuid> &id)
{
    if (m_skippedWebsiteProfileID == id)
        return;
    m_skippedWebsiteProfileID = id;
    Q_EMIT skippedWebsiteProfileIDChanged();
}

void StudioViewModel::setGitHubCLIReadiness(const std::optional<GitHubReleaseEngine::Readiness> &readiness)
{
    if (m_gitHubCLIReadiness == readiness)
        return;
    m_gitHubCLIReadiness = readiness;
    Q_EMIT gitHubCLIReadinessChanged();
}

void StudioViewModel::setLocalTestCheck(const std::optional<ReleasePreFlightCheck> &check)
{
    m_localTestCheck = check;
    Q_EMIT localTestCheckChanged();
}

void StudioViewModel::setShowingLocalTestSheet(bool showing)
{
    if (m_showingLocalTestSheet == showing)
        return;
    m_showingLocalTestSheet = showing;
    Q_EMIT showingLocalTestSheetChanged();
}

void StudioViewModel::setProfileVersionInfo(const QUuid &profileID, const std::optional<VersionInfo> &info)
{
    // Setting info emits even when it equals the old; removing emits only if there was an entry to
    // remove.
    if (info)
        m_profileVersionInfos.insert(profileID, *info);
    else if (!m_profileVersionInfos.remove(profileID))
        return;
    ++m_profileVersionInfosRevision;
    Q_EMIT profileVersionInfosChanged();
}

void StudioViewModel::setAppSourceSelection(const QUuid &profileID, const AppSourceSelection &selection)
{
    storeAppSourceSelection(profileID, selection, true);
}

// A selection stored with chosen false also withdraws the mark of an earlier pick, so
// m_chosenAppSources speaks for the selection now stored and not for some previous one.
void StudioViewModel::storeAppSourceSelection(const QUuid &profileID, const AppSourceSelection &selection, bool chosen)
{
    m_appSourceSelections.insert(profileID, selection);
    if (chosen)
        m_chosenAppSources.insert(profileID);
    else
        m_chosenAppSources.remove(profileID);
    ++m_appSourcesRevision;
    Q_EMIT appSourcesChanged();
}

void StudioViewModel::setAppSourceFailure(const QUuid &profileID, const std::optional<QString> &failure)
{
    const auto known = m_appSourceFailures.constFind(profileID);
    // Returns when nothing would change: the same text is stored already, or there is none to
    // remove. With "no repository" stored, setting it again returns here, while another text or
    // nullopt goes on.
    if (failure ? known != m_appSourceFailures.cend() && *known == *failure : known == m_appSourceFailures.cend())
        return;
    if (failure)
        m_appSourceFailures.insert(profileID, *failure);
    else
        m_appSourceFailures.remove(profileID);
    ++m_appSourcesRevision;
    Q_EMIT appSourcesChanged();
    // The readiness line of the sidebar and the command bar says it too.
    bumpStepStatuses();
}

AppSourceState StudioViewModel::appSourceState(const QUuid &profileID) const
{
    AppSourceState state;
    state.selection = m_appSourceSelections.value(profileID, AppSourceSelection::workingCopy());
    state.failure = m_appSourceFailures.value(profileID);
    // Reads are counted, not flagged: with two under way and one finished the count is 1, and the
    // state still says it is reading.
    state.isReading = m_appSourceReads.value(profileID) > 0;
    // While the state counts itself as unread, status and branches that may still be stored are
    // withheld.
    if (state.isUnread())
        return state;
    if (const auto status = m_appSourceStatuses.constFind(profileID); status != m_appSourceStatuses.cend())
        state.status = *status;
    state.branches = m_appSourceBranches.value(profileID);
    return state;
}

// MARK: Switching apps and drafts

void StudioViewModel::loadProfile(const ProjectProfile &profile, ProfileStore &store)
{
    // Held to the end of the method, so that the values written to the editor count neither as a
    // draft nor as typed. A return added further down would have to lift it, or later typing would
    // go unnoticed.
    setSyncingProfile(true);
    setProfileStore(&store);
    // The editor may still hold the defaults of an app whose version facts are being read (an app added a moment
    // ago is loaded twice): those must not become its draft, or they would hide the project's version for good.
    if (m_activeProfileID && m_editorHoldsDraft)
        saveDraft(*m_activeProfileID);
    // Has to be compared before setActiveProfileID replaces the old id. The generation rises even
    // if the same app is loaded again, so tokens handed out earlier expire in both cases.
    const bool switching = m_activeProfileID != profile.id;
    ++m_activeGeneration;
    setActiveProfileID(profile.id);
    if (switching) {
        // The app left keeps what its check answered; only a check still running for it is void.
        m_signingVM->abandonNotaryCheck();
        // Forgotten so that followNotaryCredentials at the end of this method considers the new
        // app afresh, instead of comparing it with the one left.
        m_followedNotarySubject.reset();
        // Notes being drafted belong to the app left behind.
        m_releaseNotesVM->setGeneratingNotes(false);
    }
    // Overwrites the editor, so it has to come after saveDraft, which takes the old app's values
    // from there.
    restoreEditorValues(profile);

    // An icon already known is shown at once; an unknown one clears the picture, so the previous
    // app's icon does not stand next to this app's name.
    const auto icon = m_profileIcons.constFind(profile.id);
    setCachedAppIcon(icon == m_profileIcons.cend() ? std::nullopt : std::optional<QImage>(*icon));
    const DMGDesignConfig &design = profile.dmgDesign;
    // Only a custom background has a picture file to show; another type passes nullopt, which
    // removes the previous app's picture.
    updateDmgBackground(
        design.resolvedBackgroundType() == DMGBackgroundType::custom ? design.backgroundPath : std::nullopt);

    // The token is taken after the generation was raised. One taken at the top of the method would
    // be outdated before the read began.
    refreshVersionInfo(profile, activeToken());
    // The keychain may have changed since the last app was shown; the lists feed the identity pickers.
    m_signingVM->loadCertificates();
    refreshProfileFileStatuses({profile}, false);
    // Emptied before the scan starts, so the previous app's schemes are not on offer while this
    // app's are being looked up.
    setAvailableSchemes({});
    startSchemeScan(profile);
    followNotaryCredentials(profile);
    setSyncingProfile(false);
}

void StudioViewModel::restoreEditorValues(const ProjectProfile &profile)
{
    // Facts go in before values: the editor judges the target version and build by the recorded
    // releases and the version info, which must already be this app's when the targets are set.
    m_releaseNotesVM->updateRecordedReleases(recordedReleases(profile));
    m_releaseNotesVM->updateVersionInfo(knownVersionInfo(profile.id));

    const auto stored = m_drafts.constFind(profile.id);
    // A saved draft wins as a whole, also over the scheme stored in the profile. Without one the
    // editor shows a proposal and the flag stays false, so the next switch does not save that
    // proposal as a draft.
    m_editorHoldsDraft = stored != m_drafts.cend();
    const Draft draft = m_editorHoldsDraft ? *stored : proposedEditorValues(profile);
    m_editorVersionTyped = draft.versionTyped;
    m_editorBuildTyped = draft.buildTyped;
    m_releaseNotesVM->setTargetVersion(draft.targetVersion);
    m_releaseNotesVM->setTargetBuild(draft.targetBuild);
    m_releaseNotesVM->setReleaseNotesText(draft.releaseNotesText);
    setSelectedScheme(draft.selectedScheme);
}

QList<ReleaseManifest> StudioViewModel::recordedReleases(const ProjectProfile &profile) const
{
    // The run's record is in the history from its push on so that a kill keeps it; until what stays of it is
    // settled, the version it names is the one being released, not one released before.
    return ReleaseVersionVerdict::recordedReleases(profile);
}

VersionInfo StudioViewModel::knownVersionInfo(const QUuid &profileID) const
{
    // An app whose project has not been read yet gets an info with the initial version, so callers
    // need no case for missing facts.
    VersionInfo info;
    info.currentVersion = ReleaseNotesViewModel::initialVersion;
    return m_profileVersionInfos.value(profileID, info);
}

StudioViewModel::Draft StudioViewModel::proposedEditorValues(const ProjectProfile &profile) const
{
    Draft draft {ReleaseNotesViewModel::initialVersion, ReleaseNotesViewModel::initialBuild,
        ReleaseNotesViewModel::initialNotes, profile.selectedScheme.value_or(QString())};
    const QList<ReleaseManifest> recorded = recordedReleases(profile);
    // Either source is enough for a proposal: with releases but no version facts, knownVersionInfo
    // fills in the initial version. With neither there is nothing to start above, and the initial
    // values stand.
    if (!m_profileVersionInfos.contains(profile.id) && recorded.isEmpty())
        return draft;
    // The project keeps the numbers it had before a release built from a snapshot of it: start above what was
    // released, as the editor does after a completed release.
    const ReleaseVersionVerdict::Proposal proposal
        = ReleaseVersionVerdict::proposal(knownVersionInfo(profile.id), recorded, *m_environment.versionManager);
    draft.targetVersion = proposal.version;
    draft.targetBuild = proposal.build;
    return draft;
}

void StudioViewModel::saveDraft(const QUuid &profileID)
{
    // Saving for the active app makes what the editor holds its draft even if nothing was typed,
    // so the next switch saves it again.
    if (m_activeProfileID == profileID)
        m_editorHoldsDraft = true;
    // The values come from the editor whichever id is given. The id therefore has to be that of
    // the app the editor shows, or this app's numbers and notes would be stored as another's
    // draft.
    m_drafts.insert(profileID,
        Draft {m_releaseNotesVM->targetVersion(), m_releaseNotesVM->targetBuild(), m_releaseNotesVM->releaseNotesText(),
            m_selectedScheme, m_editorVersionTyped, m_editorBuildTyped});
}

void StudioViewModel::proposeAboveRelease(const ReleaseManifest &manifest)
{
    if (!m_profileStore)
        return;
    for (const ProjectProfile &profile : m_profileStore->profiles()) {
        const auto draft = m_drafts.find(profile.id);
        // Apps are matched by name, regardless of case. The active app is passed over because its
        // values live in the editor, and an app without a draft because restoreEditorValues will
        // work out a proposal for it anyway.
        if (profile.id == m_activeProfileID || draft == m_drafts.end()
            || profile.appName.compare(manifest.appName, Qt::CaseInsensitive) != 0)
            continue;
        draft->targetVersion = m_environment.versionManager->bumpedVersion(manifest.version, BumpType::patch);
        // Nothing is above the largest build; the draft keeps its own.
        const qint64 released = parseDecimalInt64(manifest.buildNumber).value_or(0);
        // A released build 57 makes the draft's build 58; a build number that does not parse
        // counts as 0 and gives 1. The comparison keeps released + 1 from overflowing a signed
        // 64-bit number, which is undefined behaviour.
        if (released < std::numeric_limits<qint64>::max())
            draft->targetBuild = released + 1;
    }
    bumpStepStatuses();
}

void StudioViewModel::storeSchemeChoice(const QUuid &profileID, const QString &scheme)
{
    if (m_profileStore) {
        if (std::optional<ProjectProfile> stored = storedProfile(profileID)) {
            stored->selectedScheme = scheme;
            m_profileStore->setSelectedProfile(*stored);
        }
    }
    // The draft is saved as well because restoreEditorValues prefers its scheme to the profile's.
    // saveDraft takes the scheme from m_selectedScheme, not from the parameter, so the caller has
    // to have set it already.
    saveDraft(profileID);
}

void StudioViewModel::updateDmgBackground(const std::optional<QString> &path)
{
    m_cachedDmgBackgroundPath = path;
    // The old picture goes first, so an empty path or a file that cannot be read ends without a
    // picture, while m_cachedDmgBackgroundPath still keeps the path.
    m_cachedDmgBackground.reset();
    if (path && !path->isEmpty()) {
        QImageReader reader(expandTilde(*path));
        // QImageReader ignores the orientation stored in a file unless asked, and a photo taken
        // upright could appear lying on its side.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull())
            m_cachedDmgBackground = image;
    }
    if (m_cachedDmgBackground)
        m_images->insert(kDmgBackgroundImage, *m_cachedDmgBackground);
    else
        m_images->remove(kDmgBackgroundImage);
    // Raised even for an unchanged path, since the file behind it may have been replaced; with the
    // same source QML would go on showing its cached picture.
    ++m_cachedDmgBackgroundRevision;
    Q_EMIT cachedDmgBackgroundChanged();
}

void StudioViewModel::selectAppSource(
    const AppSourceSelection &selection, const ProjectProfile &profile, bool forReview)
{
    // Choosing the working copy retires the tip about including local changes; the tips are
    // touched only once they are configured.
    if (selection.kind == AppSourceSelection::Kind::workingCopy && m_environment.tips->isConfigured())
        m_environment.tips->invalidate(FeatureTip::includeLocalChanges);
    setAppSourceSelection(profile.id, selection);
    if (!forReview)
        return;
    // The app's own selection was stored above in either case; the one shown in the review is
    // separate and follows only a pick made for the review.
    m_preFlightSourceSelection = selection;
    Q_EMIT preFlightSourceChanged();
    // The shown review says what the release builds, and hands that on.
    if (m_preFlightCheck && m_preFlightCheck->profileID == profile.id && m_preFlightFindings.source
        && !m_preFlightFindings.source->failure) {
        // The pick goes into the findings as well as the check, so a check made again from
        // m_preFlightFindings starts from the same source. A review of another app, or one whose
        // source could not be read, is left as it is.
        m_preFlightFindings.source->selection = selection;
        m_preFlightCheck = ReleaseReviewBuilder::withAppSource(*m_preFlightCheck, *m_preFlightFindings.source);
        Q_EMIT preFlightCheckChanged();
    }
}

void StudioViewModel::refreshSparkleKeyState()
{
    m_sparkleVM->refreshKeyState();
}

std::optional<QImage> StudioViewModel::profileIcon(const ProjectProfile &profile) const
{
    const auto found = m_profileIcons.constFind(profile.id);
    return found == m_profileIcons.cend() ? std::nullopt : std::optional<QImage>(*found);
}

// MARK: QML

QString StudioViewModel::activeProfileIDText() const
{
    return m_activeProfileID ? m_activeProfileID->toString(QUuid::WithoutBraces) : QString();
}

QString StudioViewModel::cachedAppIconSource() const
{
    // Without an icon the source is empty, so QML does not ask the provider for a picture that is
    // not there.
    return m_cachedAppIcon ? imageSource(kActiveIconImage, m_cachedAppIconRevision) : QString();
}

QString StudioViewModel::cachedDmgBackgroundSource() const
{
    return m_cachedDmgBackground ? imageSource(kDmgBackgroundImage, m_cachedDmgBackgroundRevision) : QString();
}

QVariant StudioViewModel::preFlightCheckValue() const
{
    // No check gives an invalid QVariant, which QML sees as undefined; the setter below turns that
    // back into no check.
    return m_preFlightCheck ? QVariant::fromValue(*m_preFlightCheck) : QVariant();
}

void StudioViewModel::setPreFlightCheckValue(const QVariant &value)
{
    // A value that is not a check, such as null from QML, clears the check. Since this goes
    // through setPreFlightCheck, even a check read from the property and written back unchanged
    // loses its findings.
    setPreFlightCheck(value.canConvert<ReleasePreFlightCheck>() && !value.isNull()
            ? std::optional<ReleasePreFlightCheck>(value.value<ReleasePreFlightCheck>())
            : std::nullopt);
}

QVariant StudioViewModel::preFlightSourceStatusValue() const
{
    return StudioQmlValues::toVariant(m_preFlightSourceStatus);
}

QVariantList StudioViewModel::preFlightSourceBranchValues() const
{
    return StudioQmlValues::toVariantList(m_preFlightSourceBranches);
}

QVariantMap StudioViewModel::preFlightSourceSelectionValue() const
{
    return StudioQmlValues::toVariant(m_preFlightSourceSelection);
}

QString StudioViewModel::skippedWebsiteProfileIDText() const
{
    return m_skippedWebsiteProfileID ? m_skippedWebsiteProfileID->toString(QUuid::WithoutBraces) : QString();
}

void StudioViewModel::setSkippedWebsiteProfileIDText(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    // An empty string or text that is no UUID withdraws the skip, which matches the getter's empty
    // string for "none skipped".
    setSkippedWebsiteProfileID(uuid.isNull() ? std::nullopt : std::optional<QUuid>(uuid));
}

QVariant StudioViewModel::localTestCheckValue() const
{
    return m_localTestCheck ? QVariant::fromValue(*m_localTestCheck) : QVariant();
}

void StudioViewModel::setLocalTestCheckValue(const QVariant &value)
{
    setLocalTestCheck(value.canConvert<ReleasePreFlightCheck>() && !value.isNull()
            ? std::optional<ReleasePreFlightCheck>(value.value<ReleasePreFlightCheck>())
            : std::nullopt);
}

void StudioViewModel::loadProfile(const QString &profileID)
{
    // A profile found proves that there is a store, as storedProfile finds nothing without one;
    // the dereference of m_profileStore relies on it.
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID))
        loadProfile(*profile, *m_profileStore);
}

void StudioViewModel::saveDraft(const QString &profileID)
{
    const QUuid id = QUuid::fromString(profileID);
    // Text that is no UUID would otherwise store the editor's values under the null id, which
    // belongs to no app.
    if (!id.isNull())
        saveDraft(id);
}

void StudioViewModel::selectScheme(const QString &profileID, const QString &scheme)
{
    std::optional<ProjectProfile> shown = storedProfile(profileID);
    // The app has to be both the store's selection and the active one, so that a call for an app
    // just left, or not loaded yet, changes neither the scheme shown nor the profile.
    if (!shown || m_profileStore->selectedProfileID() != shown->id || m_activeProfileID != shown->id)
        return;
    // Shown before it is stored, so whatever reacts to the change of the store already finds the
    // new scheme here.
    setSelectedScheme(scheme);
    shown->selectedScheme = scheme;
    m_profileStore->setSelectedProfile(*shown);
}

void StudioViewModel::rescanProject(const QString &profileID)
{
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID))
        rescanProject(*profile, *m_profileStore);
}

void StudioViewModel::refreshProfileFileStatuses(bool reloadIcons)
{
    if (m_profileStore)
        refreshProfileFileStatuses(m_profileStore->profiles(), reloadIcons);
}

void StudioViewModel::refreshAppSource(const QString &profileID)
{
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID))
        refreshAppSource(*profile);
}

void StudioViewModel::selectAppSource(const QVariantMap &selection, const QString &profileID, bool forReview)
{
    const std::optional<AppSourceSelection> chosen = StudioQmlValues::selectionFromVariant(selection);
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    // A selection that cannot be read or an app the store lacks leaves both the stored source and
    // the shown review as they are.
    if (chosen && profile)
        selectAppSource(*chosen, *profile, forReview);
}

void StudioViewModel::generateReleaseNotes(const QString &profileID)
{
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID))
        generateReleaseNotes(*profile);
}

void StudioViewModel::updateDmgBackground(const QString &path)
{
    // QML passes plain text, so an empty string stands for "no background".
    updateDmgBackground(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
}

WizardStepStatus StudioViewModel::stepStatus(int step, const QString &profileID) const
{
    const std::optional<StudioStep> studioStep = studioStepFromRawValue(step);
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    // An unknown step number or app counts as incomplete, so a step that cannot be judged is not
    // shown as done.
    if (!studioStep || !profile)
        return WizardStepStatus::incomplete();
    return stepStatus(*studioStep, *profile);
}

ProfileReadiness StudioViewModel::profileReadiness(const QString &profileID) const
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    return profile ? profileReadiness(*profile) : ProfileReadiness {StudioColor::gray, QStringLiteral("Idle"), {}};
}

bool StudioViewModel::websiteRepositoryExists(const QString &profileID) const
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    return profile && websiteRepositoryExists(*profile);
}

bool StudioViewModel::hasWebsiteFolder(const QString &profileID) const
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    return profile && websiteFolder(*profile);
}

bool StudioViewModel::isSparkleConfigured(const QString &profileID) const
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    return profile && isSparkleConfigured(*profile);
}

QVariant StudioViewModel::buildReleasePreFlightCheck(const QString &profileID) const
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    return profile ? QVariant::fromValue(buildReleasePreFlightCheck(*profile)) : QVariant();
}

QVariant StudioViewModel::profileFileStatus(const QString &profileID) const
{
    // Looked up by id in the statuses read so far, without asking the store; an app not read yet
    // gives undefined in QML.
    const auto found = m_profileFileStatuses.constFind(QUuid::fromString(profileID));
    return found == m_profileFileStatuses.cend() ? QVariant() : QVariant(StudioQmlValues::toVariant(*found));
}

QString StudioViewModel::profileIconSource(const QString &profileID) const
{
    const QUuid id = QUuid::fromString(profileID);
    if (!m_profileIcons.contains(id))
        return {};
    // One revision serves the icons of all apps, so raising it changes the source of each of them
    // and not just of the app whose icon is new.
    return imageSource(imageName(kIconImage, id), m_profileIconsRevision);
}

QVariant StudioViewModel::profileVersionInfo(const QString &profileID) const
{
    const auto found = m_profileVersionInfos.constFind(QUuid::fromString(profileID));
    return found == m_profileVersionInfos.cend() ? QVariant() : QVariant(StudioQmlValues::toVariant(*found));
}

void StudioViewModel::removeProfileVersionInfo(const QString &profileID)
{
    setProfileVersionInfo(QUuid::fromString(profileID), std::nullopt);
}

QVariant StudioViewModel::appSourceStatus(const QString &profileID) const
{
    // Goes through appSourceState, not straight to m_appSourceStatuses, so that the status of an
    // unread source is withheld here as well.
    const std::optional<AppSourceStatus> status = appSourceState(QUuid::fromString(profileID)).status;
    return status ? QVariant(StudioQmlValues::toVariant(*status)) : QVariant();
}

QVariantList StudioViewModel::appSourceBranches(const QString &profileID) const
{
    return StudioQmlValues::toVariantList(appSourceState(QUuid::fromString(profileID)).branches);
}

QString StudioViewModel::appSourceFailure(const QString &profileID) const
{
    return m_appSourceFailures.value(QUuid::fromString(profileID));
}

QVariantMap StudioViewModel::appSourceSelection(const QString &profileID) const
{
    // An app without a stored selection reads as the working copy. appSourceState uses the same
    // default, and the two have to stay alike, or QML and the typed code would disagree on what
    // gets built.
    return StudioQmlValues::toVariant(
        m_appSourceSelections.value(QUuid::fromString(profileID), AppSourceSelection::workingCopy()));
}

void StudioViewModel::setAppSourceSelection(const QString &profileID, const QVariantMap &selection)
{
    const QUuid id = QUuid::fromString(profileID);
    // Passes through the typed setter, so a selection set from QML counts as a pick of the user's.
    if (const std::optional<AppSourceSelection> chosen = StudioQmlValues::selectionFromVariant(selection);
        chosen && !id.isNull())
        setAppSourceSelection(id, *chosen);
}

QCoro::QmlTask StudioViewModel::reviewRelease(const QString &profileID)
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    // An unknown app still gets a task, one that is finished at once, so a callback waiting for it
    // in QML runs instead of waiting for good. The four methods below do the same.
    if (!profile)
        return QCoro::QmlTask(nothingToAwait());
    return QCoro::QmlTask(reviewRelease(*profile));
}

QCoro::QmlTask StudioViewModel::buildLocalTestCheck(const QString &profileID)
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    if (!profile)
        return QCoro::QmlTask(nothingToAwait());
    return QCoro::QmlTask(buildLocalTestCheck(*profile));
}

QCoro::QmlTask StudioViewModel::skipWebsitePublishingForRelease(const QString &profileID)
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    if (!profile)
        return QCoro::QmlTask(nothingToAwait());
    return QCoro::QmlTask(skipWebsitePublishingForRelease(*profile));
}

QCoro::QmlTask StudioViewModel::reviewWebsiteChanges(const QString &profileID)
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    if (!profile)
        return QCoro::QmlTask(nothingToAwait());
    return QCoro::QmlTask(reviewWebsiteChanges(*profile));
}

QCoro::QmlTask StudioViewModel::commitWebsiteChanges(const QString &profileID)
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    if (!profile)
        return QCoro::QmlTask(nothingToAwait());
    return QCoro::QmlTask(commitWebsiteChanges(*profile));
}

QVariant StudioViewModel::websiteRepositoryStatus(const QString &profileID) const
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    // An app the store lacks and an app without a known website status both end as undefined in
    // QML.
    const std::optional<WebsiteRepositoryStatus> status = profile ? websiteStatus(*profile) : std::nullopt;
    return status ? QVariant(StudioQmlValues::toVariant(*status)) : QVariant();
}

QStringList StudioViewModel::websiteAvailableBranches(const QString &profileID) const
{
    return m_websiteAvailableBranches.value(QUuid::fromString(profileID));
}

bool StudioViewModel::isRefreshingWebsiteStatus(const QString &profileID) const
{
    return m_refreshingWebsiteProfileIDs.contains(QUuid::fromString(profileID));
}

QStringList StudioViewModel::refreshingWebsiteProfileIDTexts() const
{
    QStringList ids;
    for (const QUuid &id : m_refreshingWebsiteProfileIDs)
        ids.append(id.toString(QUuid::WithoutBraces));
    // Sorted so that the same ids give the same list, whatever order the container yields them in.
    ids.sort();
    return ids;
}

void StudioViewModel::requestWebsiteStatusRefresh(const QString &profileID)
{
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID))
        requestWebsiteStatusRefresh(*profile);
}

void StudioViewModel::setPublishingBranch(const QString &branch, const QString &profileID)
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    if (profile && m_profileStore)
        setPublishingBranch(branch, *profile, *m_profileStore);
}

QString StudioViewModel::publishingBranch(const QString &profileID) const
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    return profile ? publishingBranch(*profile) : QString();
}

QVariantList StudioViewModel::publishingBranchChoices(const QString &profileID) const
{
    QVariantList list;
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID)) {
        for (const PublishingBranchChoice &choice : publishingBranchChoices(*profile))
            list.append(QVariantMap {{QStringLiteral("name"), choice.name}, {QStringLiteral("title"), choice.title}});
    }
    return list;
}

WebsiteStatusRefreshButtonState StudioViewModel::websiteStatusRefreshButton(const QString &profileID) const
{
    return WebsiteStatusRefreshButtonState::of(isRefreshingWebsiteStatus(profileID));
}

UpdatePublishingReadiness StudioViewModel::updatePublishingReadiness(const QString &profileID) const
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    // The feed is worked out from the same copy of the profile, so both arguments describe one
    // state of the app. An unknown app gets a default readiness.
    return profile ? UpdatePublishingReadiness::of(*profile, releaseFeed(*profile)) : UpdatePublishingReadiness();
}

QCoro::Task<QVariant> StudioViewModel::nothingToAwait()
{
    // co_return makes this a coroutine, whose task can be wrapped in a QmlTask. It awaits nothing,
    // so it is finished by the time the caller has the task.
    co_return QVariant();
}
