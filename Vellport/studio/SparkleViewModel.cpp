/*
 * Runs the one-click Sparkle set-up for a project profile. A request makes sure a signing key
 * exists, passes one gate that refuses a second run, and continues in a coroutine that reports its
 * outcome through the status property. The key and project work goes through two replaceable
 * functions, so this code holds only state and order. A separate cache, keyed by project path and
 * app name, remembers where each updater source file was found or that none was; it is emptied
 * around an injection, since that may create the file. The overloads taking an id look the profile
 * up and forward to the others.
 */
#include "SparkleViewModel.h"

#include "StudioProfileLookup.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProjectPaths.h"
#include "updates/ProjectIntegrator.h"
#include "updates/XcodeProjectConfigurator.h"

#include <QFileInfo>

namespace {

std::optional<QString> linkedProject(const ProjectProfile &profile)
{
    // An empty path would make the search walk the working folder.
    if (!profile.sourceProjectPath || profile.sourceProjectPath->isEmpty())
        return std::nullopt;
    return profile.sourceProjectPath;
}

// The integrator lives in this frame for as long as its run does.
QCoro::Task<bool> installHelper(ProjectIntegrator integrator, QString projectURL, QString appName)
{
    auto installing = integrator.injectCheckForUpdates(projectURL, appName);
    co_return co_await installing;
}

} // namespace

SparkleIntegration SparkleIntegration::projectIntegrator(const QString &homeDirectory)
{
    // Both lambdas hold their own copy of the integrator, so the returned functions stay usable
    // after this call ends.
    const ProjectIntegrator integrator(ProcessRunner(), homeDirectory);
    return {
        [integrator] { return integrator.ensureSparkleKeys(); },
        [integrator](QString projectURL, QString appName) {
            // The coroutine gets a further copy, because the run can outlast the std::function
            // that started it, for instance when the view model is destroyed meanwhile.
            return installHelper(integrator, std::move(projectURL), std::move(appName));
        },
    };
}

SparkleViewModel::SparkleViewModel(QString homeDirectory, SparkleIntegration integration, QObject *parent)
    : QObject(parent)
    , m_homeDirectory(std::move(homeDirectory))
    , m_integration(std::move(integration))
{
    // Each operation is filled in on its own, so a caller may replace just one. This has to come
    // before refreshKeyState, which may call ensureKeys.
    const SparkleIntegration standard = SparkleIntegration::projectIntegrator(m_homeDirectory);
    if (!m_integration.ensureKeys)
        m_integration.ensureKeys = standard.ensureKeys;
    if (!m_integration.installUpdaterHelper)
        m_integration.installUpdaterHelper = standard.installUpdaterHelper;
    refreshKeyState();
}

QString SparkleViewModel::keyFilePath() const
{
    return expandTildeInPath(QStringLiteral("~/.sparkle/ed25519_priv"), m_homeDirectory);
}

std::optional<QString> SparkleViewModel::cacheKey(const ProjectProfile &profile) const
{
    const std::optional<QString> project = linkedProject(profile);
    if (!project)
        return std::nullopt;
    // With home "/Users/me", project "~/Apps/Foo" and app name "Foo" the key is
    // "/Users/me/Apps/Foo|Foo". The name is part of it because the search depends on it too.
    return expandTildeInPath(*project, m_homeDirectory) + QLatin1Char('|') + profile.appName;
}

void SparkleViewModel::rememberUpdaterURL(const std::optional<QString> &url, const ProjectProfile &profile)
{
    const std::optional<QString> key = cacheKey(profile);
    if (!key)
        return;
    // The set records that a search took place, the hash only its hits. A key in the set without a
    // hash entry is therefore a known miss, and an older hit has to be removed when `url` is
    // empty.
    m_inspectedUpdaterPaths.insert(*key);
    if (url)
        m_updaterURLs.insert(*key, *url);
    else
        m_updaterURLs.remove(*key);
}

void SparkleViewModel::resetUpdaterCache()
{
    m_inspectedUpdaterPaths.clear();
    m_updaterURLs.clear();
}

void SparkleViewModel::refreshKeyState()
{
    // The file is checked first because ensureKeys would create a missing key, and a mere refresh,
    // which the constructor also does, must not do that.
    const bool present = QFileInfo::exists(keyFilePath());
    setHasSparklePrivKey(present);
    if (!present)
        return;
    try {
        setSparklePublicKey(m_integration.ensureKeys().publicKey);
    } catch (const std::exception &) {
        // An unreadable key leaves the public key as it was; the flag already tells the file is there.
    }
}

bool SparkleViewModel::generateKeys()
{
    try {
        // This call comes before any assignment, so when it throws, the flag and the public key
        // keep their values and only the failure text is replaced.
        const SparkleKeyPair keys = m_integration.ensureKeys();
        m_keyFailure.reset();
        setHasSparklePrivKey(true);
        setSparklePublicKey(keys.publicKey);
        return true;
    } catch (const std::exception &error) {
        m_keyFailure = QString::fromUtf8(error.what());
        return false;
    }
}

void SparkleViewModel::setUpSparkle(const ProjectProfile &profile)
{
    // runInjection makes the same check, but by then a key could already have been created for a
    // request that is to be ignored.
    if (m_isInjectingSparkle)
        return;
    std::optional<QString> keyFailure;
    // A failed key doesn't stop the injection; its reason travels along and appears in the final
    // status line.
    if (!m_hasSparklePrivKey && !generateKeys())
        keyFailure = m_keyFailure;
    runInjection(profile, keyFailure);
}

void SparkleViewModel::injectSparkle(const ProjectProfile &profile)
{
    // No key was attempted here, so a missing key ends in the general advice to create one instead
    // of a reason.
    runInjection(profile, std::nullopt);
}

void SparkleViewModel::runInjection(const ProjectProfile &profile, const std::optional<QString> &keyFailure)
{
    // Two injections would write the same project files at once.
    if (m_isInjectingSparkle)
        return;
    resetUpdaterCache();
    const std::optional<QString> project = linkedProject(profile);
    if (!project) {
        setSparkleInjectionStatus(QStringLiteral("❌ No Xcode project linked to ") + profile.appName);
        return;
    }
    // Flag and cleared status come before the call, because a QCoro task starts running at once:
    // it could finish before returning, and clearing afterwards would wipe its outcome. The
    // arguments are copies, as the caller's profile may be gone when the task resumes.
    setInjectingSparkle(true);
    setSparkleInjectionStatus(std::nullopt);
    injectInTask(expandTildeInPath(*project, m_homeDirectory), profile.appName, keyFailure);
}

QCoro::Task<void> SparkleViewModel::injectInTask(QString projectURL, QString appName, std::optional<QString> keyFailure)
{
    // Turns null if the model is destroyed during the wait; no member may be touched after the
    // co_await until it has been checked.
    QPointer<SparkleViewModel> self(this);
    // Stays empty when the installation threw, holds false when no source folder was found and
    // true when the helper was installed.
    std::optional<bool> installed;
    QString failure;
    try {
        auto installing = m_integration.installUpdaterHelper(projectURL, appName);
        installed = co_await installing;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    setInjectingSparkle(false);
    if (!installed) {
        setSparkleInjectionStatus(QStringLiteral("❌ ") + failure);
        co_return;
    }
    if (!*installed) {
        // Nothing was written: reporting success would hide that the app still can't update itself.
        setSparkleInjectionStatus(QStringLiteral("❌ No source folder of ") + appName
            + QStringLiteral(" was found to hold SparkleUpdater.swift."));
        co_return;
    }
    // Emptied again because a look-up made during the wait may have stored a miss before the file
    // was written.
    resetUpdaterCache();
    // Reads the flag as it is now, so a key created while the injection ran counts, even if the
    // attempt before it failed.
    if (!m_hasSparklePrivKey) {
        // Without a signing key no update can be signed, so the set-up is not done.
        setSparkleInjectionStatus(QStringLiteral("❌ Sparkle was added to ") + appName
            + QStringLiteral(", but the update-signing key is missing")
            + (keyFailure ? QStringLiteral(": ") + *keyFailure : QStringLiteral(". Create the key and try again.")));
        co_return;
    }
    setSparkleInjectionStatus(QStringLiteral("✓ Sparkle package & SparkleUpdater.swift successfully injected into ")
        + appName + QStringLiteral("!"));
    setSparkleFullyConfigured(true);
}

std::optional<ProjectProfile> SparkleViewModel::storedProfile(const QString &profileID) const
{
    // Text that isn't a UUID becomes the null id here.
    return StudioProfileLookup::find(m_profileStore, QUuid::fromString(profileID));
}

QString SparkleViewModel::updaterFileURL(const QString &profileID)
{
    const std::optional<ProjectProfile> profile = storedProfile(profileID);
    // QML gets an empty string both for an unknown profile and for a file that wasn't found.
    return profile ? updaterFileURL(*profile).value_or(QString()) : QString();
}

void SparkleViewModel::setUpSparkle(const QString &profileID)
{
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID))
        setUpSparkle(*profile);
}

void SparkleViewModel::injectSparkle(const QString &profileID)
{
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID))
        injectSparkle(*profile);
}

std::optional<QString> SparkleViewModel::updaterFileURL(const ProjectProfile &profile)
{
    const std::optional<QString> key = cacheKey(profile);
    if (!key)
        return std::nullopt;
    if (m_inspectedUpdaterPaths.contains(*key)) {
        const auto found = m_updaterURLs.constFind(*key);
        return found == m_updaterURLs.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    // Dereferencing the project is allowed because cacheKey returned a key, which it does only for
    // a linked project.
    const std::optional<QString> url = XcodeProjectConfigurator::findSparkleUpdaterFile(
        expandTildeInPath(*linkedProject(profile), m_homeDirectory), profile.appName);
    rememberUpdaterURL(url, profile);
    return url;
}

void SparkleViewModel::setHasSparklePrivKey(bool present)
{
    // Like the setters below, it signals only real changes, and stores the value first so that
    // handlers read the new one.
    if (m_hasSparklePrivKey == present)
        return;
    m_hasSparklePrivKey = present;
    Q_EMIT hasSparklePrivKeyChanged();
}

void SparkleViewModel::setSparklePublicKey(const QString &key)
{
    if (m_sparklePublicKey == key)
        return;
    m_sparklePublicKey = key;
    Q_EMIT sparklePublicKeyChanged();
}

void SparkleViewModel::setInjectingSparkle(bool injecting)
{
    if (m_isInjectingSparkle == injecting)
        return;
    m_isInjectingSparkle = injecting;
    Q_EMIT isInjectingSparkleChanged();
}

void SparkleViewModel::setSparkleInjectionStatus(const std::optional<QString> &status)
{
    // Compares the optionals, so going from no status to an empty one would signal, although QML
    // reads both as an empty string.
    if (m_sparkleInjectionStatus == status)
        return;
    m_sparkleInjectionStatus = status;
    Q_EMIT sparkleInjectionStatusChanged();
}

void SparkleViewModel::setSparkleFullyConfigured(bool configured)
{
    if (m_isSparkleFullyConfigured == configured)
        return;
    m_isSparkleFullyConfigured = configured;
    Q_EMIT isSparkleFullyConfiguredChanged();
}
