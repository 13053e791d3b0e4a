// The studio's slow refreshes: scheme scans, folder statuses and icons, version facts, app source, website
// status and notes.
// Each one checks after every wait that it is still the newest of its kind and, where it was started for the
// active app, that the app is still active; otherwise it drops its result.

#include "StudioViewModel.h"
#include "profiles/ProfileStore.h"
#include "publishing/WebsiteRepositoryInspector.h"
#include "tools/AppIconDataCache.h"
#include "tools/AppSourceInspector.h"
#include "tools/VersionManager.h"
#include "updates/WebsiteFeedPaths.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <functional>
#include <utility>

namespace {

QImage imageFromData(const std::optional<QByteArray> &data)
{
    if (!data)
        return {};
    QByteArray bytes = *data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

} // namespace

// MARK: Reads in flight

StudioViewModel::ReadInFlight::ReadInFlight(StudioViewModel *model, QString kind)
    : m_model(model)
    , m_kind(std::move(kind))
{
    ++m_model->m_readsInFlight[m_kind];
}

StudioViewModel::ReadInFlight::~ReadInFlight()
{
    if (!m_model)
        return;
    const auto running = m_model->m_readsInFlight.find(m_kind);
    if (running != m_model->m_readsInFlight.end() && --*running <= 0)
        m_model->m_readsInFlight.erase(running);
}

StudioViewModel::AppSourceReadInFlight::AppSourceReadInFlight(StudioViewModel *model, QUuid profileID)
    : m_model(model)
    , m_profileID(profileID)
{
    ++m_model->m_appSourceReads[m_profileID];
    ++m_model->m_appSourcesRevision;
    Q_EMIT m_model->appSourcesChanged();
}

StudioViewModel::AppSourceReadInFlight::~AppSourceReadInFlight()
{
    if (!m_model)
        return;
    const auto running = m_model->m_appSourceReads.find(m_profileID);
    if (running != m_model->m_appSourceReads.end() && --*running <= 0)
        m_model->m_appSourceReads.erase(running);
    ++m_model->m_appSourcesRevision;
    Q_EMIT m_model->appSourcesChanged();
}

QStringList StudioViewModel::readsInFlight() const
{
    QStringList reads = m_readsInFlight.keys();
    // A scan or a reading held until the window's first frame is about to run.
    if (m_isLoadingSchemes)
        reads.append(QStringLiteral("scheme scan"));
    if (m_heldAppSourceReading)
        reads.append(QStringLiteral("app source"));
    if (!m_refreshingWebsiteProfileIDs.isEmpty())
        reads.append(QStringLiteral("website status"));
    reads.removeDuplicates();
    reads.sort();
    return reads;
}

// MARK: Schemes

void StudioViewModel::rescanProject(const ProjectProfile &profile, ProfileStore &store)
{
    setProfileStore(&store);
    m_sparkleVM->resetUpdaterCache();
    refreshProfileFileStatuses(store.profiles(), false);
    if (m_activeProfileID != profile.id || store.selectedProfileID() != profile.id || !projectPath(profile))
        return;
    startSchemeScan(profile);
}

void StudioViewModel::startSchemeScan(const ProjectProfile &profile)
{
    const std::optional<QString> path = projectPath(profile);
    if (!path)
        return;
    if (m_schemeScanCancel)
        m_schemeScanCancel->cancel();
    m_schemeScanCancel.emplace();
    const quint64 generation = ++m_schemeScanGeneration;
    setAvailableSchemes({});
    setLoadingSchemes(true);
    if (m_holdingToolRuns) {
        m_heldSchemeScan = profile;
        return;
    }
    scanSchemes(*path, activeToken(), generation, m_schemeScanCancel->token());
}

void StudioViewModel::holdToolRuns()
{
    m_holdingToolRuns = true;
    m_signingVM->holdToolRuns();
}

void StudioViewModel::releaseToolRuns()
{
    m_holdingToolRuns = false;
    m_signingVM->releaseToolRuns();
    // Only for the app still active: another app's loading started its own scan since.
    if (const std::optional<ProjectProfile> held = std::exchange(m_heldSchemeScan, std::nullopt);
        held && held->id == m_activeProfileID)
        startSchemeScan(*held);
    if (const std::optional<ProjectProfile> held = std::exchange(m_heldAppSourceReading, std::nullopt);
        held && held->id == m_activeProfileID)
        refreshAppSource(*held);
}

QCoro::Task<void> StudioViewModel::scanSchemes(
    QString projectPath, ActiveToken token, quint64 generation, CancellationToken cancel)
{
    QPointer<StudioViewModel> self(this);
    std::optional<XcodeProjectInfo> info;
    try {
        auto load = m_environment.loadProject(projectPath, cancel);
        info = co_await load;
    } catch (...) {
        // The list stays empty.
    }
    if (!self || generation != m_schemeScanGeneration)
        co_return;
    if (info && isCurrent(token)) {
        setAvailableSchemes(info->schemes);
        if (!info->schemes.contains(m_selectedScheme) && !info->schemes.isEmpty()) {
            const QString chosen = info->defaultScheme && info->schemes.contains(*info->defaultScheme)
                ? *info->defaultScheme
                : info->schemes.first();
            setSelectedScheme(chosen);
            storeSchemeChoice(token.profileID, chosen);
        }
    }
    setLoadingSchemes(false);
}

// MARK: Folder statuses and icons

void StudioViewModel::refreshProfileFileStatuses(const QList<ProjectProfile> &profiles, bool reloadIcons)
{
    if (m_fileStatusCancel)
        m_fileStatusCancel->cancel();
    m_fileStatusCancel.emplace();
    const quint64 generation = ++m_fileStatusGeneration;
    runFileStatusRefresh(profiles, reloadIcons, generation, m_fileStatusCancel->token());
}

QCoro::Task<void> StudioViewModel::runFileStatusRefresh(
    QList<ProjectProfile> profiles, bool reloadIcons, quint64 generation, CancellationToken cancel)
{
    const ReadInFlight reading(this, QStringLiteral("folder statuses"));
    QPointer<StudioViewModel> self(this);
    // A named function type, not a lambda type: it lives in this coroutine's frame.
    const std::function<bool()> superseded
        = [&] { return !self || cancel.isCancelled() || generation != m_fileStatusGeneration; };
    if (reloadIcons) {
        auto clearing = iconCache().clear();
        co_await clearing;
        if (superseded())
            co_return;
    }
    const ProfileFileInspector inspector(m_environment.homeDirectory);
    for (const ProjectProfile &profile : std::as_const(profiles)) {
        auto inspection = inspector.inspect(profile);
        const ProfileFileStatus status = co_await inspection;
        if (superseded())
            co_return;
        // The updater helper found is remembered first: what follows the statuses asks for it (a project back in
        // place would otherwise read as lacking it).
        if (projectPath(profile))
            m_sparkleVM->rememberUpdaterURL(status.updaterURL, profile);
        m_profileFileStatuses.insert(profile.id, status);
        ++m_profileFileStatusesRevision;
        Q_EMIT profileFileStatusesChanged();

        const std::optional<QString> project = profile.sourceProjectPath && !profile.sourceProjectPath->isEmpty()
            ? profile.sourceProjectPath
            : std::nullopt;
        auto lookUp = iconCache().iconData(project, profile.appName, profile.outputDirectory);
        const std::optional<QByteArray> data = co_await lookUp;
        if (superseded())
            co_return;
        const QImage icon = imageFromData(data);
        const QString name = QStringLiteral("icon/") + profile.id.toString(QUuid::WithoutBraces);
        if (icon.isNull()) {
            m_profileIcons.remove(profile.id);
            m_images->remove(name);
        } else {
            m_profileIcons.insert(profile.id, icon);
            m_images->insert(name, icon);
        }
        ++m_profileIconsRevision;
        Q_EMIT profileIconsChanged();
        if (m_activeProfileID == profile.id)
            setCachedAppIcon(icon.isNull() ? std::nullopt : std::optional<QImage>(icon));
    }
}

// MARK: Project folders

bool StudioViewModel::projectFound(const ProjectProfile &profile) const
{
    const std::optional<QString> project = projectPath(profile);
    if (!project)
        return false;
    const auto status = m_profileFileStatuses.constFind(profile.id);
    return status != m_profileFileStatuses.cend() ? status->projectExists : QFileInfo::exists(*project);
}

void StudioViewModel::checkProjectFolders()
{
    if (!m_profileStore)
        return;
    const QList<ProjectProfile> profiles = m_profileStore->profiles();
    bool changed = false;
    std::optional<ProjectProfile> returned;
    for (const ProjectProfile &profile : profiles) {
        const std::optional<QString> project = projectPath(profile);
        // A link that leads nowhere is a project that is gone, as for the folder status.
        const bool exists = project && QFileInfo::exists(*project);
        // An app whose folders were not read yet is looked at on the disk by every mark until they are.
        const auto status = m_profileFileStatuses.find(profile.id);
        if (status == m_profileFileStatuses.end() || status->projectExists == exists)
            continue;
        status->projectExists = exists;
        changed = true;
        if (exists && profile.id == m_activeProfileID)
            returned = profile;
    }
    if (changed) {
        ++m_profileFileStatusesRevision;
        Q_EMIT profileFileStatusesChanged();
        // The rest of what the folders hold (the updater helper, the icon) follows; a refresh that looked before the
        // change is superseded and stores nothing.
        refreshProfileFileStatuses(profiles, false);
    }
    if (returned) {
        // What the app builds was kept while its project was gone; now it is read from the project again.
        refreshVersionInfo(*returned, activeToken());
        startSchemeScan(*returned);
        refreshAppSource(*returned);
    }
    // A website folder moved away or back changes what every mark of the app's website says, whatever its release
    // records say.
    QHash<QUuid, std::optional<QString>> websiteFolders;
    for (const ProjectProfile &profile : profiles)
        websiteFolders.insert(profile.id, websiteFolder(profile));
    if (websiteFolders != m_websiteFolders) {
        m_websiteFolders = std::move(websiteFolders);
        bumpStepStatuses();
    }
    watchProjectFolders();
}

void StudioViewModel::watchProjectFolders()
{
    QStringList folders;
    // The folder sees an entry of it renamed or removed, and every folder above it up to the root sees the one below
    // it moved away and back; while it is gone, the nearest of them left (the watch leaves out those that are gone)
    // sees the way back.
    const auto watchFrom = [&folders](QString folder) {
        folders << folder;
        // The root is the folder above itself.
        for (QString above = QFileInfo(folder).absolutePath(); above != folder;
             above = QFileInfo(folder).absolutePath()) {
            folders << above;
            folder = above;
        }
    };
    if (m_profileStore) {
        for (const ProjectProfile &profile : m_profileStore->profiles()) {
            if (const std::optional<QString> project = projectPath(profile))
                watchFrom(QFileInfo(*project).absolutePath());
            // The website folder set, and the output folder a release finds one in.
            if (!profile.webDeploy.websiteRepoPath.trimmed().isEmpty())
                watchFrom(QFileInfo(expandTilde(profile.webDeploy.websiteRepoPath)).absolutePath());
            if (!profile.outputDirectory.isEmpty())
                watchFrom(QFileInfo(expandTilde(profile.outputDirectory)).absoluteFilePath());
        }
    }
    folders.removeDuplicates();
    m_projectWatch->watch(folders);
}

// MARK: Version facts

QCoro::Task<void> StudioViewModel::refreshVersionInfo(ProjectProfile profile, ActiveToken token)
{
    const ReadInFlight reading(this, QStringLiteral("version facts"));
    QPointer<StudioViewModel> self(this);
    VersionInfo info;
    info.currentVersion = ReleaseNotesViewModel::initialVersion;
    if (const std::optional<QString> project = projectPath(profile)) {
        // The feed the releases write, under the website folder's downloads setting.
        const QString appcast = localAppcastPath(profile);
        auto reading = m_environment.versionManager->readVersionInfoAsync(
            *project, appcast.isEmpty() ? std::nullopt : std::optional<QString>(expandTilde(appcast)));
        info = co_await reading;
        if (!self)
            co_return;
    }
    info = VersionManager::mergeReleaseHistory(info, recordedReleases(profile), profile.appName);
    if (!isCurrent(token))
        co_return;
    setProfileVersionInfo(profile.id, info);
    m_releaseNotesVM->updateVersionInfo(info);
    // The editor still holds what it was given before the read, unless the user set the version or the build: start
    // from the proposal over the numbers read instead, without turning them into a draft. A draft saved meanwhile (a
    // scheme chosen by the scan, notes typed) takes the proposal too.
    const Draft proposed = proposedEditorValues(profile);
    // A read answered at once runs inside the profile's load, which goes on syncing afterwards.
    const bool syncing = m_isSyncingProfile;
    setSyncingProfile(true);
    if (!m_editorVersionTyped)
        m_releaseNotesVM->setTargetVersion(proposed.targetVersion);
    if (!m_editorBuildTyped)
        m_releaseNotesVM->setTargetBuild(proposed.targetBuild);
    setSyncingProfile(syncing);
    if (const auto draft = m_drafts.find(profile.id); draft != m_drafts.end()) {
        draft->targetVersion = m_releaseNotesVM->targetVersion();
        draft->targetBuild = m_releaseNotesVM->targetBuild();
    }
}

// MARK: App source

QCoro::Task<void> StudioViewModel::refreshAppSource(ProjectProfile profile)
{
    auto reading = readAppSource(std::move(profile));
    co_await reading;
}

QCoro::Task<StudioViewModel::AppSourceReading> StudioViewModel::readAppSource(ProjectProfile profile)
{
    // Read once the hold ends; until then the app shows what it had.
    if (m_holdingToolRuns) {
        m_heldAppSourceReading = profile;
        co_return AppSourceReading {};
    }
    const ReadInFlight inFlight(this, QStringLiteral("app source"));
    const QUuid id = profile.id;
    const AppSourceReadInFlight appRead(this, id);
    const quint64 generation = ++m_appSourceGenerations[id];
    const std::optional<QString> project = projectPath(profile);
    if (!project) {
        m_appSourceStatuses.remove(id);
        m_appSourceBranches.remove(id);
        setAppSourceFailure(id, std::nullopt);
        storeAppSourceSelection(id, AppSourceSelection::workingCopy(), false);
        co_return AppSourceReading {};
    }

    // A project moved or removed has no git state to read, and a git that gave no answer said nothing about it:
    // the app keeps what was read and chosen, so that it builds what it built before (a committed branch does not
    // turn into the working copy).
    const std::function<AppSourceReading()> kept = [this, id] {
        AppSourceReading previous;
        if (const auto status = m_appSourceStatuses.constFind(id); status != m_appSourceStatuses.cend())
            previous.status = *status;
        previous.branches = m_appSourceBranches.value(id);
        previous.selection = m_appSourceSelections.value(id, AppSourceSelection::workingCopy());
        return previous;
    };
    if (!QFileInfo::exists(*project))
        co_return kept();

    QPointer<StudioViewModel> self(this);
    const AppSourceInspector inspector(m_environment.git, m_environment.homeDirectory);
    auto statusReading = inspector.readStatus(*project);
    auto branchListing = inspector.listBranches(*project);
    const AppSourceInspector::StatusReading status = co_await statusReading;
    const AppSourceInspector::BranchListing listing = co_await branchListing;
    AppSourceReading reading;
    reading.status = status.status;
    reading.branches = listing.branches;
    if (!self)
        co_return reading;
    if (!QFileInfo::exists(*project))
        co_return kept();
    const bool current = generation == m_appSourceGenerations.value(id) && m_activeProfileID == id;
    if (const std::optional<QString> failure = status.failure ? status.failure : listing.failure) {
        AppSourceReading unanswered = kept();
        unanswered.failure = failure;
        if (current)
            setAppSourceFailure(id, failure);
        co_return unanswered;
    }

    const std::function<std::optional<AppSourceBranch>(const QString &)> listed
        = [&reading](const QString &name) -> std::optional<AppSourceBranch> {
        for (const AppSourceBranch &branch : reading.branches) {
            if (branch.name == name)
                return branch;
        }
        return std::nullopt;
    };
    // Only the user's own choice of the working copy stays; one the program fell back to gives way to a branch.
    const auto previous = m_appSourceSelections.constFind(id);
    bool chosen = false;
    if (previous != m_appSourceSelections.cend() && previous->kind == AppSourceSelection::Kind::workingCopy
        && m_chosenAppSources.contains(id)) {
        reading.selection = *previous;
        chosen = true;
    } else if (previous != m_appSourceSelections.cend() && previous->kind == AppSourceSelection::Kind::committed
        && listed(previous->branch)) {
        const AppSourceBranch branch = *listed(previous->branch);
        reading.selection = AppSourceSelection::committed(branch.name, branch.commit);
        chosen = m_chosenAppSources.contains(id);
    } else if (reading.status && listed(reading.status->branch)) {
        const AppSourceBranch branch = *listed(reading.status->branch);
        reading.selection = AppSourceSelection::committed(branch.name, branch.commit);
    }

    // A newer refresh of the app supersedes this one; the app left behind keeps what it had.
    if (!current)
        co_return reading;
    m_appSourceBranches.insert(id, reading.branches);
    if (reading.status)
        m_appSourceStatuses.insert(id, *reading.status);
    else
        m_appSourceStatuses.remove(id);
    setAppSourceFailure(id, std::nullopt);
    storeAppSourceSelection(id, reading.selection, chosen);
    co_return reading;
}

// MARK: Website status

void StudioViewModel::requestWebsiteStatusRefresh(const ProjectProfile &profile)
{
    if (m_refreshingWebsiteProfileIDs.contains(profile.id))
        return;
    refreshWebsiteStatus(profile);
}

QCoro::Task<void> StudioViewModel::refreshWebsiteStatus(ProjectProfile profile)
{
    auto reading = readWebsiteStatus(std::move(profile), m_lifetime.token());
    co_await reading;
}

QString StudioViewModel::shownWebsiteFolder(const ProjectProfile &profile) const
{
    // The folder a release writes into (with commit and push the one WebsitePublishingCheckout::publishingProfile
    // names too); without one (nothing set or found) the folder set.
    if (const std::optional<QString> folder = websiteFolder(profile))
        return *folder;
    const QString &set = profile.webDeploy.websiteRepoPath;
    return set.trimmed().isEmpty() ? QString() : expandTilde(set);
}

std::optional<WebsiteRepositoryStatus> StudioViewModel::websiteStatus(const ProjectProfile &profile) const
{
    const auto record = m_websiteStatuses.constFind(profile.id);
    if (record == m_websiteStatuses.cend() || record->folder != shownWebsiteFolder(profile))
        return std::nullopt;
    return record->status;
}

QCoro::Task<std::optional<WebsiteRepositoryStatus>> StudioViewModel::readWebsiteStatus(
    ProjectProfile profile, CancellationToken cancel)
{
    const QUuid id = profile.id;
    const quint64 generation = ++m_websiteStatusGenerations[id];
    ++m_runningWebsiteRefreshes[id];
    if (!m_refreshingWebsiteProfileIDs.contains(id)) {
        m_refreshingWebsiteProfileIDs.insert(id);
        Q_EMIT refreshingWebsiteProfileIDsChanged();
    }
    // The folder set, or found in the output folder with none set there, is read as the release reads it.
    const QString folder = shownWebsiteFolder(profile);
    // An empty path would make git work in the program's own folder.
    if (!profile.webDeploy.gitCommitAndPush || folder.isEmpty()) {
        forgetWebsiteStatus(id);
        finishWebsiteStatusRefresh(id);
        co_return std::nullopt;
    }
    WebDeployConfig reading = profile.webDeploy;
    reading.websiteRepoPath = folder;

    QPointer<StudioViewModel> self(this);
    const WebsiteRepositoryInspector inspector(m_environment.git, m_environment.homeDirectory);
    auto inspecting = inspector.inspectPublishingDestinationAndBranches(reading, profile.appName, cancel);
    std::optional<WebsiteRepositoryStatus> status;
    QStringList branches;
    try {
        const WebsiteRepositoryInspector::Destination destination = co_await inspecting;
        status = destination.status;
        branches = destination.branches;
    } catch (const CancellationError &) {
        if (self)
            finishWebsiteStatusRefresh(id);
        throw;
    }
    if (!self)
        co_return status;
    // A newer refresh of the app (or a new publishing branch) supersedes this one.
    if (generation == m_websiteStatusGenerations.value(id) && m_activeProfileID == id) {
        m_websiteStatuses.insert(id, WebsiteStatusRecord {*status, folder});
        m_websiteAvailableBranches.insert(id, branches);
        ++m_websiteStatusesRevision;
        Q_EMIT websiteStatusesChanged();
    }
    finishWebsiteStatusRefresh(id);
    co_return status;
}

void StudioViewModel::finishWebsiteStatusRefresh(const QUuid &profileID)
{
    const auto running = m_runningWebsiteRefreshes.find(profileID);
    if (running == m_runningWebsiteRefreshes.end() || --*running > 0)
        return;
    m_runningWebsiteRefreshes.erase(running);
    if (m_refreshingWebsiteProfileIDs.remove(profileID))
        Q_EMIT refreshingWebsiteProfileIDsChanged();
}

void StudioViewModel::forgetWebsiteStatus(const QUuid &profileID)
{
    const bool removedStatus = m_websiteStatuses.remove(profileID) > 0;
    const bool removedBranches = m_websiteAvailableBranches.remove(profileID) > 0;
    if (!removedStatus && !removedBranches)
        return;
    ++m_websiteStatusesRevision;
    Q_EMIT websiteStatusesChanged();
}

QString StudioViewModel::publishingBranch(const ProjectProfile &profile)
{
    return WebsiteRepositoryInspector::publishingBranch(profile.webDeploy);
}

QList<StudioViewModel::PublishingBranchChoice> StudioViewModel::publishingBranchChoices(
    const ProjectProfile &profile) const
{
    QList<PublishingBranchChoice> choices;
    const QStringList onOrigin = m_websiteAvailableBranches.value(profile.id);
    for (const QString &branch : onOrigin)
        choices.append({branch, branch});
    const QString chosen = publishingBranch(profile);
    if (!onOrigin.contains(chosen))
        choices.append({chosen, chosen + QStringLiteral(" (not confirmed on origin)")});
    return choices;
}

void StudioViewModel::setPublishingBranch(const QString &branch, const ProjectProfile &profile, ProfileStore &store)
{
    QString chosen = branch.trimmed();
    if (chosen.isEmpty())
        chosen = QStringLiteral("main");
    if (chosen == profile.webDeploy.gitBranch)
        return;
    // A refresh still reading the old branch must not store its status afterwards; one that a view starts when
    // it sees the saved branch is current, so this comes before the save.
    ++m_websiteStatusGenerations[profile.id];
    if (m_websiteStatuses.remove(profile.id) > 0) {
        ++m_websiteStatusesRevision;
        Q_EMIT websiteStatusesChanged();
    }
    ProjectProfile changed = profile;
    changed.webDeploy.gitBranch = chosen;
    store.setSelectedProfile(changed);
}

// MARK: Release notes

void StudioViewModel::generateReleaseNotes(const ProjectProfile &profile)
{
    const std::optional<QString> project = projectPath(profile);
    if (!project)
        return;
    m_releaseNotesVM->setGeneratingNotes(true);
    runReleaseNotesGeneration(
        *project, profile.appName, m_releaseNotesVM->targetVersion(), activeToken(), ++m_notesGeneration);
}

QCoro::Task<void> StudioViewModel::runReleaseNotesGeneration(
    QString folder, QString appName, QString version, ActiveToken token, quint64 generation)
{
    QPointer<StudioViewModel> self(this);
    auto generating = m_environment.generateNotes(folder, appName, version);
    const QString notes = co_await generating;
    if (!self)
        co_return;
    // Every end of the latest generation ends the busy state, also when its notes are dropped below.
    if (generation == m_notesGeneration)
        m_releaseNotesVM->setGeneratingNotes(false);
    // Notes drafted for an app that is no longer shown would land in another app's editor.
    if (!isCurrent(token))
        co_return;
    if (!notes.isEmpty() && m_environment.tips->isConfigured())
        m_environment.tips->invalidate(FeatureTip::importReleaseNotes);
    m_releaseNotesVM->setReleaseNotesText(notes);
    if (!m_isSyncingProfile)
        saveDraft(token.profileID);
}
