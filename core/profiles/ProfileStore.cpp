/*
 * Keeps the app's profiles and the current selection in memory and mirrors the list to a JSON file
 * through ProfilePersistence. Loading waits for pending writes, decodes the file, normalizes each
 * profile and selects the first; a file that cannot be decoded is set aside. Changes update the
 * list, announce it by signal, and then hand the whole list to the background writer, so memory is
 * always ahead of the disk. Edits work on a copy of a profile, which is put back by id. A store
 * built from a ready list takes the same path but skips the file.
 */
#include "ProfileStore.h"

#include "JsonDecoding.h"
#include "ProfileFile.h"
#include "ReleaseNotificationEvent.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/ClaimedAtomicFile.h"
#include "foundation/Utf8Text.h"
#include "profiles/ProjectPaths.h"
#include "publishing/WebsitePublicationProbe.h"
#include "updates/WebsiteFeedPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Our own app: its profile always points at its own site.
const QString kReservedAppName = QStringLiteral("vellport");
// Filled in only while that profile has no site address; one already stored is kept.
const QString kReservedSiteURL = QStringLiteral("https://vellport.example.com");

// An empty folder gives "/name", a place at the file system's root, which is why
// discoverWebsiteFolder tests for empty paths before joining.
QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Cleaning first drops a trailing slash: "/a/b/" gives "/a", where QFileInfo alone would answer
// "/a/b".
QString folderContaining(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).path();
}

// QFileInfo::exists follows links and is false for a dangling one, hence the second test. Without
// it moveUnreadableFileAside could settle on a name that is already taken.
bool entryExists(const QString &path)
{
    // An entry counts even when it is a dangling link.
    return !path.isEmpty() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink());
}

// A file or folder behind the path; a link that leads nowhere names nothing.
bool fileOrFolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

constexpr QFileDevice::Permissions kGroupAndOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Sets the owner-only mode on an existing folder or file that others may reach; links are left alone.
void restrictToOwner(const QString &path, QFileDevice::Permissions ownerOnly)
{
    const QFileInfo info(path);
    // One bit shared with the mask is enough: mode 0644 is tightened, while 0600 shares none and
    // is left untouched.
    if (!info.exists() || info.isSymLink() || !(info.permissions() & kGroupAndOthers))
        return;
    QFile::setPermissions(path, ownerOnly);
}

// Replaces null with a default-constructed recorder, so m_monitoring never holds null after
// construction.
std::shared_ptr<MonitoringRecorder> recorderOrDisabled(std::shared_ptr<MonitoringRecorder> monitoring)
{
    return monitoring ? std::move(monitoring) : std::make_shared<MonitoringRecorder>();
}

} // namespace

// The path given to a store built from a ready list. The static is built once, so the returned
// reference stays valid for later calls.
const QString &ProfileStore::inMemoryPath()
{
    static const QString path = QStringLiteral("/dev/null");
    return path;
}

// The other two constructors delegate here. It only stores its arguments and fills in a missing
// notification center and clock; it reads no file, so loading is left to the constructor that
// wants it.
ProfileStore::ProfileStore(const QString &storeURL, ProfileStoreEnvironment environment,
    std::shared_ptr<MonitoringRecorder> monitoring, QObject *parent)
    : QObject(parent)
    , m_monitoring(recorderOrDisabled(std::move(monitoring)))
    , m_storeURL(storeURL)
    , m_environment(std::move(environment))
{
    if (!m_environment.notifications)
        m_environment.notifications = &AppNotificationCenter::defaultCenter();
    if (!m_environment.clock)
        m_environment.clock = Clock::system();
}

// The environment is copied, not moved, into the delegated call: the path beside it reads
// homeDirectory, and the order in which arguments are evaluated is not fixed.
ProfileStore::ProfileStore(
    std::shared_ptr<MonitoringRecorder> monitoring, ProfileStoreEnvironment environment, QObject *parent)
    : ProfileStore(
        joinPath(joinPath(environment.homeDirectory, QStringLiteral(".vellport")), QStringLiteral("profiles.json")),
        environment, std::move(monitoring), parent)
{
    // The file holds deploy-hook and remote addresses, which may carry tokens: the folder is owner-only.
    const QString folder = folderContaining(m_storeURL);
    if (!QFileInfo(folder).isDir()) {
        // mkpath creates the parents with default permissions; only the last folder is made by
        // mkdir, with the owner-only mode from the start.
        QDir().mkpath(folderContaining(folder));
        QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // An older version left them readable by others: close them before anything is read or written.
    restrictToOwner(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    restrictToOwner(m_storeURL, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // What a copy that ended mid-write left beside the file.
    ClaimedAtomicFile::removeLeftovers(m_storeURL);
    // Must come before the quit hook: loading creates m_persistence, and the hook copies that
    // pointer when it is connected.
    loadProfiles();
    if (auto *app = QCoreApplication::instance()) {
        // Holds the writer, not the store.
        m_quitConnection
            = connect(app, &QCoreApplication::aboutToQuit, [writer = m_persistence] { writer->flushSynchronously(); });
    }
    m_environment.notifications->observe(AppNotificationName::releaseCompleted, this,
        [this](const AppNotification &notification) { recordCompletedRelease(notification); });
    resumePendingPublicationChecks();
}

ProfileStore::ProfileStore(const QList<ProjectProfile> &profiles, ProfileStoreEnvironment environment, QObject *parent)
    : ProfileStore(inMemoryPath(), std::move(environment), nullptr, parent)
{
    // Set directly, without a signal, since nothing can be connected to a store still under
    // construction. The profiles are taken as given, without normalizeProfile.
    m_profiles = profiles;
    if (!m_profiles.isEmpty())
        m_selectedProfileID = m_profiles.first().id;
}

ProfileStore::~ProfileStore()
{
    // The quit hook was connected without a receiver object, so it would outlive the store and
    // keep the writer alive.
    disconnect(m_quitConnection);
    // Waiting follow-ups wake after this object is gone and end on their own.
    QTimer::singleShot(0, [lifetime = m_lifetime]() mutable { lifetime.cancel(); });
    if (m_persistence)
        m_persistence->flushSynchronously();
}

// Does not save and leaves the selection alone: callers do both. Setting the list before the
// selection lets a listener look up the newly selected id.
void ProfileStore::setProfiles(const QList<ProjectProfile> &profiles)
{
    m_profiles = profiles;
    Q_EMIT profilesChanged();
}

void ProfileStore::setSelectedProfileID(const std::optional<QUuid> &id)
{
    // Stops a repeated signal when nothing changes. The id is not checked against the list;
    // selectedProfile copes with an unknown one.
    if (m_selectedProfileID == id)
        return;
    m_selectedProfileID = id;
    Q_EMIT selectedProfileIDChanged();
}

QStringList ProfileStore::activeCheckingReleaseIDList() const
{
    // Sorted so that the same ids give the same list, whatever order the container yields them in.
    QStringList ids(m_activeCheckingReleaseIDs.begin(), m_activeCheckingReleaseIDs.end());
    ids.sort();
    return ids;
}

// Created on first use, so a store that never loads or saves has no writer. The destructor and
// flushSaves test the pointer instead of calling this, as flushing should not create one.
ProfilePersistence &ProfileStore::persistence()
{
    if (!m_persistence)
        m_persistence = std::make_shared<ProfilePersistence>(m_storeURL, m_environment.persistenceQueue);
    return *m_persistence;
}

QString ProfileStore::expandTilde(const QString &path) const
{
    return expandTildeInPath(path, m_environment.homeDirectory);
}

WebsitePublicationProbe &ProfileStore::probe() const
{
    return m_environment.probe ? *m_environment.probe : WebsitePublicationProbe::shared();
}

// Gives -1 for an unknown id. The index holds only until the list next changes.
qsizetype ProfileStore::indexOfProfile(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        if (m_profiles[i].id == id)
            return i;
    }
    return -1;
}

// The index must come from a successful indexOfProfile; it is not checked here. Signals but does
// not save.
void ProfileStore::replaceProfileAt(qsizetype index, const ProjectProfile &profile)
{
    m_profiles[index] = profile;
    Q_EMIT profilesChanged();
}

// Falls back to the first profile when nothing is selected or the selected id is no longer in the
// list, so only an empty list gives nothing. The result is a copy; edits come back through
// setSelectedProfile.
std::optional<ProjectProfile> ProfileStore::selectedProfile() const
{
    if (m_selectedProfileID) {
        const qsizetype index = indexOfProfile(*m_selectedProfileID);
        if (index >= 0)
            return m_profiles[index];
    }
    if (m_profiles.isEmpty())
        return std::nullopt;
    return m_profiles.first();
}

// Finds its target by the profile's own id, not by the selection, and does not change the
// selection. An unknown id is ignored, never appended.
void ProfileStore::setSelectedProfile(const std::optional<ProjectProfile> &profile)
{
    if (!profile)
        return;
    const qsizetype index = indexOfProfile(profile->id);
    if (index < 0)
        return;
    replaceProfileAt(index, *profile);
    saveProfiles();
}

void ProfileStore::saveProfiles()
{
    if (!isInMemory())
        persistence().schedule(m_profiles);
}

void ProfileStore::flushSaves() const
{
    if (m_persistence)
        m_persistence->flushSynchronously();
}

void ProfileStore::loadProfiles()
{
    // A list still waiting to be written is newer than the file; reading first would bring back
    // the older one.
    persistence().flushSynchronously();
    QFile file(m_storeURL);
    if (!file.exists()) {
        setProfiles({});
        setSelectedProfileID(std::nullopt);
        saveProfiles();
        return;
    }
    QList<ProjectProfile> loaded;
    try {
        // A file that cannot be opened is reported as a decoding error, so it takes the same path
        // as one with bad content.
        if (!file.open(QIODevice::ReadOnly))
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, QString(), file.errorString());
        loaded = decodeProfileFile(file.readAll());
    } catch (const JsonDecodingError &error) {
        setProfiles({});
        setSelectedProfileID(std::nullopt);
        // Unlike the branches for a missing or an empty list, this one does not save, so the old
        // file can be set aside before anything replaces it.
        moveUnreadableFileAside(error.message());
        return;
    }
    if (loaded.isEmpty()) {
        setProfiles({});
        setSelectedProfileID(std::nullopt);
        saveProfiles();
        return;
    }
    // The normalized values live in memory until the next save writes them.
    for (ProjectProfile &profile : loaded)
        profile = normalizeProfile(std::move(profile));
    setProfiles(loaded);
    // The file stores no selection, so each load starts at the first profile.
    setSelectedProfileID(loaded.first().id);
}

void ProfileStore::moveUnreadableFileAside(const QString &reason)
{
    // The next save writes the in-memory list over the file: keep the user's profiles beside it first,
    // under a name nothing else uses or overwrites.
    const QFileInfo info(m_storeURL);
    if (!info.isFile())
        return;
    const QString base = joinPath(info.path(), info.completeBaseName() + QStringLiteral(".unreadable"));
    QString target;
    // For "profiles.json" the names tried are "profiles.unreadable.json",
    // "profiles.unreadable-2.json", "profiles.unreadable-3.json" and so on, until one is free.
    for (int attempt = 1;; ++attempt) {
        target = attempt == 1 ? base + QStringLiteral(".json") : base + QStringLiteral("-%1.json").arg(attempt);
        if (!entryExists(target))
            break;
    }
    // The copy is the fallback when renaming fails; it leaves the original in place, but the
    // content is still kept under the new name.
    const bool moved = QFile::rename(m_storeURL, target) || QFile::copy(m_storeURL, target);
    const QString line = moved
        ? QStringLiteral("Vellport: the profile file %1 could not be read (%2); it was moved to %3 and the app "
                         "starts with no profiles.\n")
              .arg(m_storeURL, reason, target)
        : QStringLiteral("Vellport: the profile file %1 could not be read (%2) and could not be moved aside.\n")
              .arg(m_storeURL, reason);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

ProjectProfile ProfileStore::normalizeProfile(ProjectProfile profile) const
{
    if (profile.outputDirectory == QLatin1String("~/Desktop") || profile.outputDirectory == QLatin1String("~/Desktop/"))
        profile.outputDirectory = kDefaultOutputFolderPrefix + profile.appName;

    WebDeployConfig &web = profile.webDeploy;
    if (profile.appName.toLower() == kReservedAppName) {
        web.provider = WebHostingProvider::cloudflarePages;
        if (web.siteURL.isEmpty())
            web.siteURL = kReservedSiteURL;
    } else if (!web.websiteRepoPath.isEmpty() && web.siteURL.isEmpty()) {
        const QString text = readUtf8File(joinPath(expandTilde(web.websiteRepoPath), QStringLiteral("CNAME")))
                                 .value_or(QString())
                                 .trimmed();
        if (!text.isEmpty())
            web.siteURL = text.startsWith(QLatin1String("http")) ? text : QStringLiteral("https://") + text;
    }

    DMGDesignConfig &design = profile.dmgDesign;
    // The width alone decides. Window size, icon size and both positions are then reset together,
    // because positions only fit the window they were laid out for.
    if (design.windowWidth == 720 || design.windowWidth == 0) {
        const DMGDesignConfig defaults;
        design.windowWidth = defaults.windowWidth;
        design.windowHeight = defaults.windowHeight;
        design.iconSize = defaults.iconSize;
        design.appIconPosition = defaults.appIconPosition;
        design.dropLinkPosition = defaults.dropLinkPosition;
    }
    // "Foo Installer" becomes the plain app name, as does an empty volume name.
    if (design.volumeName.isEmpty() || design.volumeName.endsWith(QLatin1String(" Installer")))
        design.volumeName = profile.appName;

    if (profile.recentReleases) {
        // Nearly every record names its app exactly as the profile does; the list is copied only when one goes.
        const QString appName = profile.appName.toLower();
        // Releases without an app name are kept. The cheap exact comparison comes before the
        // lowercase one: for the app "Foo", a release named "foo" stays and one named "Bar" goes.
        const auto belongs = [&](const ReleaseManifest &release) {
            return release.appName.isEmpty() || release.appName == profile.appName
                || release.appName.toLower() == appName;
        };
        QList<ReleaseManifest> &releases = *profile.recentReleases;
        if (!std::all_of(releases.cbegin(), releases.cend(), belongs)) {
            QList<ReleaseManifest> kept;
            for (const ReleaseManifest &release : std::as_const(releases)) {
                if (belongs(release))
                    kept.append(release);
            }
            releases = kept;
        }
    }
    return profile;
}

// Both sides are expanded and cleaned, so "~/App/" matches the full path of the same folder. The
// comparison is textual: links are not resolved and case counts.
std::optional<ProjectProfile> ProfileStore::profileForProjectPath(const QString &path) const
{
    const QString wanted = QDir::cleanPath(expandTilde(path));
    for (const ProjectProfile &profile : m_profiles) {
        if (profile.sourceProjectPath && QDir::cleanPath(expandTilde(*profile.sourceProjectPath)) == wanted)
            return profile;
    }
    return std::nullopt;
}

ProjectProfile ProfileStore::addProfile(const QString &name, const QString &appName)
{
    ProjectProfile profile = ProjectProfile::forNewApp(appName, kPlaceholderBundleIdentifierPrefix + appName.toLower());
    profile.name = name;
    m_profiles.append(profile);
    // Announced before the selection changes, so that listeners to the selection already find the
    // new profile.
    Q_EMIT profilesChanged();
    setSelectedProfileID(profile.id);
    saveProfiles();
    return profile;
}

// The order of the candidates is their priority: the output folder first, then places around the
// project. One counts only if it exists and has a ".git" entry, be it a folder or a file.
std::optional<QString> ProfileStore::discoverWebsiteFolder(
    const QString &outputFolder, const QString &appName, const std::optional<QString> &projectPath) const
{
    const QString out = expandTilde(outputFolder);
    const QString low = appName.toLower();
    // An empty folder or project path would name places at the file system's root or in the working folder.
    QStringList candidates;
    if (!out.isEmpty())
        candidates << joinPath(out, QStringLiteral("website")) << joinPath(out, low + QStringLiteral("-website"));
    if (projectPath && !projectPath->isEmpty()) {
        const QString project = QDir::cleanPath(expandTilde(*projectPath));
        const QString extension = QFileInfo(project).suffix();
        // A project bundle is itself a folder, so its container is the base.
        // "/w/Foo/Foo.xcodeproj" gives base "/w/Foo" and parent "/w", and the search tries
        // "/w/foo-website" through to "/w/Foo/website".
        const QString base = (extension == QLatin1String("xcodeproj") || extension == QLatin1String("xcworkspace"))
            ? folderContaining(project)
            : project;
        const QString parent = folderContaining(base);
        candidates << joinPath(parent, low + QStringLiteral("-website"))
                   << joinPath(parent, kReservedAppName + QStringLiteral("-website"))
                   << joinPath(parent, QStringLiteral("website")) << joinPath(parent, QStringLiteral("web"))
                   << joinPath(base, QStringLiteral("website"));
    }
    for (const QString &candidate : candidates) {
        if (QFileInfo::exists(candidate) && entryExists(joinPath(candidate, QStringLiteral(".git"))))
            return candidate;
    }
    return std::nullopt;
}

// Importing a known app, matched by either name without regard to case, updates its profile
// instead of adding a second one; the bundle identifier passed in is then not used.
ProjectProfile ProfileStore::importProject(
    const QString &appName, const QString &bundleIdentifier, const std::optional<QString> &projectPath)
{
    const QString wanted = appName.toLower();
    for (const ProjectProfile &existing : m_profiles) {
        if (existing.name.toLower() != wanted && existing.appName.toLower() != wanted)
            continue;
        ProjectProfile profile = existing;
        const QString repo = profile.webDeploy.websiteRepoPath;
        // A website folder that still exists is kept; only an empty or vanished one is searched
        // for again.
        if (!fileOrFolderExists(expandTilde(repo))) {
            if (const auto folder = discoverWebsiteFolder(profile.outputDirectory, appName, projectPath)) {
                profile.webDeploy.websiteRepoPath = *folder;
                profile.webDeploy.gitCommitAndPush = true;
                const QString appcast = joinPath(*folder, websiteAppcastPath(profile.webDeploy));
                if (QFileInfo::exists(appcast))
                    profile.sparkle.appcastPath = appcast;
            }
        }
        setSelectedProfileID(profile.id);
        // Changes the list being looped over, which is why the loop works on a copy and returns
        // straight after.
        setSelectedProfile(profile);
        return profile;
    }

    const auto folder = discoverWebsiteFolder(kDefaultOutputFolderPrefix + appName, appName, projectPath);
    ProjectProfile profile = ProjectProfile::forNewApp(appName, bundleIdentifier);
    profile.webDeploy.websiteRepoPath = folder.value_or(QString());
    profile.webDeploy.gitCommitAndPush = true;
    if (folder) {
        const QString appcast = joinPath(*folder, websiteAppcastPath(profile.webDeploy));
        if (QFileInfo::exists(appcast))
            profile.sparkle.appcastPath = appcast;
    }
    m_profiles.append(profile);
    Q_EMIT profilesChanged();
    setSelectedProfileID(profile.id);
    saveProfiles();
    return profile;
}

void ProfileStore::deleteProfile(const QUuid &id)
{
    const qsizetype removed = m_profiles.removeIf([&id](const ProjectProfile &profile) { return profile.id == id; });
    if (removed > 0)
        Q_EMIT profilesChanged();
    // Deleting the selected profile moves the selection to the first one left, or to none;
    // deleting another leaves it alone.
    if (m_selectedProfileID == id)
        setSelectedProfileID(m_profiles.isEmpty() ? std::nullopt : std::optional<QUuid>(m_profiles.first().id));
    saveProfiles();
}

void ProfileStore::removeProfilesWithMissingProjects()
{
    // Stored paths may begin with "~"; testing them unexpanded would delete profiles whose project exists.
    const qsizetype removed = m_profiles.removeIf([this](const ProjectProfile &profile) {
        return !profile.sourceProjectPath || profile.sourceProjectPath->isEmpty()
            || !fileOrFolderExists(expandTilde(*profile.sourceProjectPath));
    });
    if (removed > 0)
        Q_EMIT profilesChanged();
    // When no profile is left, the list is read back from the file, which this call has not yet
    // overwritten. Saving before this point would make it read back an empty list.
    if (m_profiles.isEmpty()) {
        loadProfiles();
    } else if (!m_selectedProfileID || indexOfProfile(*m_selectedProfileID) < 0) {
        setSelectedProfileID(m_profiles.first().id);
    }
    saveProfiles();
}

void ProfileStore::resetSigningSettings(const QUuid &id)
{
    const qsizetype index = indexOfProfile(id);
    if (index < 0)
        return;
    // Edited as a copy and put back whole, so listeners get one signal with both fields already
    // reset.
    ProjectProfile profile = m_profiles[index];
    profile.notarization = NotarizationConfig();
    profile.selectedScheme = std::nullopt;
    replaceProfileAt(index, profile);
    saveProfiles();
}

void ProfileStore::removeAllProfiles()
{
    setProfiles({});
    setSelectedProfileID(std::nullopt);
    saveProfiles();
}

bool ProfileStore::isCheckingPublication(const QString &releaseID) const
{
    return m_activeCheckingReleaseIDs.contains(releaseID);
}

QStringList ProfileStore::readsInFlight() const
{
    // Running checks and follow-ups are tracked separately; either is enough, and the label
    // appears once however many are under way.
    if (m_activeCheckingReleaseIDs.isEmpty() && m_followUpChecksInFlight == 0)
        return {};
    return {QStringLiteral("publication check")};
}
