/*
 * Changes an app project so that it can update itself through Sparkle, handing keys, project
 * settings and website files to the key manager and XcodeProjectConfigurator and doing the source
 * wiring here. injectCheckForUpdates finds a source folder, settles on a feed address, writes or
 * edits the helper, patches at most one entry file and then adds the package. autoSetupAll runs
 * keys, project, website and wiring in that order, because the project step needs the public key.
 * Files are changed as each step goes, so an error midway leaves the earlier changes in place.
 */
#include "ProjectIntegrator.h"

#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "plist/PlistReader.h"
#include "profiles/ProjectPaths.h"
#include "updates/AppEntryPatcher.h"
#include "updates/SparkleAutoResolver.h"
#include "updates/SparklePackageReference.h"
#include "updates/UpdateTemplates.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A helper that contains this text may be edited here; one without it counts as the user's own and
// is left alone.
const QString kViewModelMark = QStringLiteral("SparkleUpdaterViewModel");
const QString kOpenFallback = QStringLiteral("return nil");
const QString kOldFeedRead = QStringLiteral("Bundle.main.infoDictionary?[\"SUFeedURL\"]");
// Unlike infoDictionary, object(forInfoDictionaryKey:) gives the localized value of a key when
// there is one.
const QString kNewFeedRead = QStringLiteral("Bundle.main.object(forInfoDictionaryKey: \"SUFeedURL\")");
// kBinding contains this text, so a helper that received the binding is not given it a second
// time.
const QString kObservationMark = QStringLiteral("publisher(for: \\.canCheckForUpdates)");
// Copies the flag's value once; kBinding in its place keeps the property following the updater.
const QString kOldFlagCopy = QStringLiteral("canCheckForUpdates = updaterController.updater.canCheckForUpdates");
const QString kBinding = QStringLiteral(
    "updaterController.updater.publisher(for: \\.canCheckForUpdates)\n            .assign(to: &$canCheckForUpdates)");

// Gives nothing for a missing or unreadable file, a root that is no dictionary, or an address that
// is empty or not text, so the caller can simply try its next candidate.
std::optional<QString> plistFeedURL(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const PlistReadResult read = PlistReader::readFile(path);
    if (!read.ok() || !read.value.isDictionary())
        return std::nullopt;
    const PlistValue *value = read.value.dictionary().find(QStringLiteral("SUFeedURL"));
    if (!value || !value->isString() || value->toString().isEmpty())
        return std::nullopt;
    return value->toString();
}

} // namespace

// The key manager gets the home folder as it was passed, empty included, while m_homeDirectory
// turns empty into the user's home. That member is declared last and so initialised last, which is
// why it may move from the parameter the key manager has read.
ProjectIntegrator::ProjectIntegrator(ProcessRunner runner, QString homeDirectory)
    : runner(runner)
    , m_keyManager(homeDirectory)
    , m_xcodeConfigurator(runner)
    , m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
{
}

SparkleKeyPair ProjectIntegrator::ensureSparkleKeys() const
{
    return m_keyManager.ensureSparkleKeys();
}

QCoro::Task<bool> ProjectIntegrator::configureXcodeProject(
    QString projectURL, QString feedURL, QString publicKey, UpdateLog onLog) const
{
    auto configuring = m_xcodeConfigurator.configureProject(projectURL, feedURL, publicKey, onLog);
    co_return co_await configuring;
}

bool ProjectIntegrator::configureWebsite(
    const QString &websiteRepoURL, const QString &appName, const QString &feedURL, const UpdateLog &onLog) const
{
    // The tilde stands for the integrator's own home folder, so a home given to the constructor
    // applies here too.
    return XcodeProjectConfigurator::configureWebsite(
        expandTildeInPath(websiteRepoURL, m_homeDirectory), appName, feedURL, onLog);
}

std::optional<QString> ProjectIntegrator::findSparkleUpdaterFile(
    const QString &projectURL, const QString &appName) const
{
    return XcodeProjectConfigurator::findSparkleUpdaterFile(projectURL, appName);
}

QCoro::Task<bool> ProjectIntegrator::injectCheckForUpdates(
    QString projectURL, QString appName, std::optional<QString> feedURL, UpdateLog onLog) const
{
    if (projectURL.trimmed().isEmpty())
        throw XcodeProjectConfigurator::missingProjectError();
    const QString projectFolder = projectRootDirectory(projectURL);
    const QDir project(projectFolder);

    std::optional<QString> sourceFolder;
    // The first candidate that exists wins. For "Notes" they are Sources/Notes, Sources/NotesApp,
    // Sources and Notes. An empty name is skipped, as its path would be the project folder itself,
    // which is only the fallback below.
    for (const QString &candidate : {QStringLiteral("Sources/") + appName,
             QStringLiteral("Sources/") + appName + QStringLiteral("App"), QStringLiteral("Sources"), appName}) {
        if (!candidate.isEmpty() && QFileInfo::exists(project.filePath(candidate))) {
            sourceFolder = project.filePath(candidate);
            break;
        }
    }
    if (!sourceFolder && QFileInfo::exists(projectFolder))
        sourceFolder = projectFolder;
    if (!sourceFolder) {
        sendLog(onLog, QStringLiteral("Error: Could not locate source directory for ") + appName);
        co_return false;
    }

    // The address the helper falls back on when the app's Info.plist names none.
    std::optional<QString> feed;
    // The caller's address goes first; after it the loop tries the app folder's, the project's and
    // the source folder's Info.plist, stopping at the first that names a feed.
    if (feedURL && !feedURL->isEmpty())
        feed = feedURL;
    for (const QString &plist :
        {project.filePath(appName + QStringLiteral("/Info.plist")), project.filePath(QStringLiteral("Info.plist")),
            QDir(*sourceFolder).filePath(QStringLiteral("Info.plist"))}) {
        if (feed)
            break;
        feed = plistFeedURL(plist);
    }
    if (!feed) {
        // The last resort is a website folder beside the project: for /work/Notes and the app
        // "Notes" it is /work/notes-website. The Pages address must end in a slash, since the
        // feed's path is appended directly. Without one, feed stays absent and the helper is
        // handled all the same.
        const QString website
            = QDir(QFileInfo(projectFolder).path()).filePath(appName.toLower() + QStringLiteral("-website"));
        if (const auto pages = SparkleAutoResolver(runner, m_homeDirectory).gitHubPagesURLForLocalPath(website))
            feed = *pages + QStringLiteral("downloads/appcast.xml");
    }

    // An existing helper is edited where it was found; only a new one is placed in the source
    // folder.
    const QString helper = XcodeProjectConfigurator::findSparkleUpdaterFile(projectURL, appName)
                               .value_or(QDir(*sourceFolder).filePath(QStringLiteral("SparkleUpdater.swift")));
    if (!itemExists(helper)) {
        writeTextFileAtomically(helper, UpdateTemplates::updaterHelper(feed));
        sendLog(onLog,
            QStringLiteral("Success: Created SparkleUpdater.swift in ") + QFileInfo(*sourceFolder).fileName()
                + QLatin1Char('/'));
    } else if (std::optional<QString> text = readUtf8File(helper, nullptr, true)) {
        // A custom helper ends the wiring here: neither the entry file nor the package is touched,
        // yet the result is true.
        if (!text->contains(kViewModelMark)) {
            sendLog(onLog,
                QStringLiteral("Info: Found existing custom SparkleUpdater.swift. Keeping existing implementation."));
            co_return true;
        }
        bool changed = false;
        if (feed && text->contains(kOpenFallback)) {
            text->replace(kOpenFallback, UpdateTemplates::updaterFallbackLine(feed));
            changed = true;
        }
        if (text->contains(kOldFeedRead)) {
            text->replace(kOldFeedRead, kNewFeedRead);
            changed = true;
        }
        // A helper without the observation is written even if no feed edit was made; one that has
        // it and needed no feed edit is only logged as up to date.
        bool write = changed;
        if (!text->contains(kObservationMark)) {
            text->replace(kOldFlagCopy, kBinding);
            write = true;
        } else if (!changed) {
            sendLog(onLog, QStringLiteral("Info: SparkleUpdater.swift already up to date."));
        }
        if (write) {
            try {
                writeTextFileAtomically(helper, *text);
                sendLog(onLog,
                    QStringLiteral(
                        "Success: Updated SparkleUpdater.swift with feed URL fallback and Combine observation"));
            } catch (const VellportError &) {
                // The helper keeps working as it is; the wiring goes on.
            }
        }
    }

    // The app's entry file: the first file in the source folder that declares the app and is not wired yet.
    const QStringList names
        = QDir(*sourceFolder).entryList({QStringLiteral("*.swift")}, QDir::Files | QDir::System, QDir::Name);
    // Looks at the folder's own files in name order, not at subfolders. Unreadable files, files
    // that are no candidate and files already integrated are passed over; the first one left ends
    // the search, even when the patcher returns nothing for it.
    for (const QString &name : names) {
        if (name == QLatin1String("SparkleUpdater.swift"))
            continue;
        const QString path = QDir(*sourceFolder).filePath(name);
        const std::optional<QString> text = readUtf8File(path, nullptr, true);
        if (!text || !AppEntryPatcher::isEntryCandidate(*text))
            continue;
        if (AppEntryPatcher::isAlreadyIntegrated(*text)) {
            sendLog(onLog,
                QStringLiteral("Info: ") + name + QStringLiteral(" already has Check for Updates UI integration."));
            continue;
        }
        if (const std::optional<QString> patched = AppEntryPatcher::patched(*text, appName)) {
            writeTextFileAtomically(path, *patched);
            sendLog(
                onLog, QStringLiteral("Success: Patched ") + name + QStringLiteral(" — added SparkleUpdaterViewModel"));
        }
        break;
    }

    // The package, in the form the project has: a spec is regenerated, else the project file is edited.
    const std::optional<QString> spec = SparklePackageReference::findSpec(projectFolder);
    if (spec) {
        if (const auto specFolder = SparklePackageReference::integrateSpec(*spec, onLog)) {
            auto regeneration = SparklePackageReference::regenerate(runner, *specFolder,
                QStringLiteral("Success: Regenerated Xcode project with Sparkle dependency"), onLog);
            // The Xcode project still lacks the package: reporting success would leave an app that cannot build.
            const bool regenerated = co_await regeneration;
            // This throw comes before the manifest is edited, while the helper, entry file and
            // spec keep what was written to them.
            if (!regenerated)
                throw makeVellportError(QStringLiteral(
                    "Sparkle was added to project.yml, but xcodegen could not regenerate the Xcode project; run "
                    "\"xcodegen generate\" in ") + *specFolder + QStringLiteral(" and set up again."));
        }
    } else {
        SparklePackageReference::integrateProjectFile(projectURL, projectFolder, appName, onLog);
    }
    SparklePackageReference::editManifest(projectFolder, onLog);

    sendLog(onLog,
        QStringLiteral(
            "Check for Updates wired up! Add CheckForUpdatesButton(updaterVM: updaterVM) anywhere in your views."));
    co_return true;
}

QCoro::Task<AutoSetupResult> ProjectIntegrator::autoSetupAll(
    QString projectURL, QString websiteRepoURL, QString appName, QString feedURL, UpdateLog onLog) const
{
    // Both paths are checked before the key step, so a missing one is refused before a key could
    // be created.
    if (projectURL.trimmed().isEmpty())
        throw XcodeProjectConfigurator::missingProjectError();
    if (websiteRepoURL.trimmed().isEmpty())
        throw XcodeProjectConfigurator::missingWebsiteError();
    sendLog(onLog, QStringLiteral("Starting 1-Click Auto Setup for ") + appName + QStringLiteral("..."));
    sendLog(onLog, QStringLiteral("[1/3] Generating/Validating Sparkle Ed25519 cryptography keys..."));
    const SparkleKeyPair keys = ensureSparkleKeys();
    sendLog(onLog, QStringLiteral("Success: Public Key:  ") + keys.publicKey);
    sendLog(onLog, QStringLiteral("Success: Private Key: ") + keys.privateKeyPath);

    sendLog(onLog, QStringLiteral("[2/3] Configuring Xcode project settings & Info.plist..."));
    auto configuring = m_xcodeConfigurator.configureProject(projectURL, feedURL, keys.publicKey, onLog);
    // A false result does not stop the set-up but travels on in the AutoSetupResult; an exception
    // ends it before the website step.
    const bool xcodeUpdated = co_await configuring;

    sendLog(onLog, QStringLiteral("[3/3] Scaffolding website downloads & appcast.xml..."));
    const bool websiteUpdated = configureWebsite(websiteRepoURL, appName, feedURL, onLog);

    sendLog(onLog, QStringLiteral("[4/4] Wiring SparkleUpdater.swift helper into ") + appName + QStringLiteral("..."));
    // The wiring is the last step and the others stand on their own; its failure is reported, not raised.
    QString wiringProblem;
    // A false result and a VellportError both become text in wiringProblem, and whether that is
    // empty picks the closing message.
    try {
        auto wiring = injectCheckForUpdates(projectURL, appName, feedURL, onLog);
        if (!co_await wiring)
            wiringProblem = QStringLiteral("no source folder was found");
    } catch (const VellportError &error) {
        wiringProblem = error.message();
    }
    if (wiringProblem.isEmpty())
        sendLog(onLog, QStringLiteral("1-Click Auto-Setup Complete! Everything is wired up."));
    else
        sendLog(onLog,
            QStringLiteral("Warning: 1-Click Auto-Setup finished, but wiring SparkleUpdater.swift into ") + appName
                + QStringLiteral(" failed: ") + wiringProblem);
    // The result says nothing of the wiring; a failure there shows only in the log.
    co_return AutoSetupResult {keys.publicKey, keys.privateKeyPath, xcodeUpdated, websiteUpdated};
}
