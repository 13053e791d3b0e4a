/*
 * Stands in for the release engines in tests: it records what each step was given and gives back
 * canned answers without running any tool. Most steps pass through enter, which notes the call,
 * writes its log lines, holds it if the test asked for that, and then throws the failure set for
 * it. Fields set before a run steer it, and the recorded ones are read afterwards. Some steps also
 * make the files or folders a real one would leave, so that later steps find them.
 */
#include "FakeReleaseEngines.h"

#include "foundation/VellportError.h"
#include "profiles/ProfileFile.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

// Named, not anonymous: coroutine frames hold these (see "Unity builds" in docs/architecture.md).
namespace FakeReleaseEnginesDetail {

// Just the source of a signal. It is kept in m_released as a plain QObject, so the static casts in
// release and hold are right only while the constructor puts an object of this class there.
class HoldRelease : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// Wakes a held call once, by the release or by the cancellation; a second wake-up would resume a coroutine
// that has moved on.
class HeldCallWaker : public QObject
{
    Q_OBJECT
public:
    void wake()
    {
        // The first call finds false, stores true and emits; a second finds true and does nothing.
        if (!std::exchange(m_woken, true))
            Q_EMIT woken();
    }
Q_SIGNALS:
    void woken();

private:
    bool m_woken = false;
};

} // namespace FakeReleaseEnginesDetail

namespace {

using FakeReleaseEnginesDetail::HeldCallWaker;
using FakeReleaseEnginesDetail::HoldRelease;

} // namespace

// Fills in answers that fit together, which a test may change before the run. The app's version
// 1.2.0 and build 42 are fixed here and don't follow writeVersion, which just records what it was
// given.
FakeReleaseEngines::FakeReleaseEngines(QString folder)
    : m_folder(std::move(folder))
    , m_released(std::make_shared<HoldRelease>())
{
    project.projectURL = QDir(m_folder).filePath(QStringLiteral("Orbit.xcodeproj"));
    project.name = QStringLiteral("Orbit");
    project.schemes = {QStringLiteral("Orbit")};
    project.defaultScheme = QStringLiteral("Orbit");
    versionInfo = VersionInfo {QStringLiteral("1.0"), 1, std::nullopt, std::nullopt, 2};
    app.appURL = appPath();
    app.bundleIdentifier = QStringLiteral("com.example.orbit");
    app.displayName = QStringLiteral("Orbit");
    app.version = QStringLiteral("1.2.0");
    app.build = QStringLiteral("42");
    app.minimumOSVersion = QStringLiteral("14.0");
    app.isCodesigned = true;
    app.signingTeam = QStringLiteral("TEAM123456");
    app.architectures = {QStringLiteral("arm64"), QStringLiteral("x86_64")};
}

// Where archive makes the app folder; the constructor puts the same path into the canned app info.
QString FakeReleaseEngines::appPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("Export/Orbit.app"));
}

// The same path for each checkout, so a second one made before the first is removed shares its
// folder.
QString FakeReleaseEngines::checkoutFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("Vellport-App-checkout"));
}

// Wakes the calls that are waiting at this moment. The signal isn't remembered, so a release that
// comes before the hold has no effect on it.
void FakeReleaseEngines::release()
{
    Q_EMIT static_cast<HoldRelease *>(m_released.get())->released();
}

// The common start of the steps, in a fixed order: the call is noted first, so it counts even if
// it fails; a held call has written its log lines already; and a set failure is thrown after the
// release. A cancellation during the hold throws from there, so the set failure isn't reached.
QCoro::Task<void> FakeReleaseEngines::enter(QString name, Log log, CancellationToken cancel)
{
    calls.append(name);
    // Keeps the log for the test to write to later; a repeated step replaces the one kept before.
    if (log)
        givenLogs.insert(name, log);
    for (const QString &line : logLines.value(name)) {
        if (log)
            log(line);
    }
    if (holdAt == name) {
        auto holding = hold(name, cancel);
        co_await holding;
    }
    // A name without an entry gives a null pointer, which means the step succeeds.
    if (const std::exception_ptr failure = failures.value(name))
        std::rethrow_exception(failure);
}

QCoro::Task<void> FakeReleaseEngines::hold(QString name, CancellationToken cancel)
{
    // Runs before the waker is connected. A release made directly inside it would go unheard, so
    // the test has to release once the call is waiting; a cancellation made inside it is caught by
    // the check below.
    if (onHold)
        onHold(name);
    // Waits for the test's release or, for an engine that takes the run's cancellation, for that, whichever comes
    // first.
    const std::shared_ptr<QObject> released = m_released;
    // Lives in the coroutine frame, so its connections end with the hold and a later signal finds
    // no waker.
    HeldCallWaker waker;
    QObject::connect(static_cast<HoldRelease *>(released.get()), &HoldRelease::released, &waker, &HeldCallWaker::wake);
    // Without a notifier there is no cancellation to listen to, and release alone ends the hold.
    if (CancellationState *notifier = cancel.notifier())
        QObject::connect(notifier, &CancellationState::cancelled, &waker, &HeldCallWaker::wake);
    // A token cancelled earlier has already sent its signal; waiting for it now would never end.
    if (!cancel.isCancelled())
        co_await qCoro(&waker, &HeldCallWaker::woken);
    // Both wake-ups arrive here, and the token tells them apart: after a cancellation this throws,
    // after a release the step goes on.
    cancel.throwIfCancelled();
}

QCoro::Task<void> FakeReleaseEngines::removeTemporaryItems(bool keepBuildLog)
{
    // Only the removal that ends a run is held, never the one its start makes.
    if (!keepBuildLog || holdAt != QLatin1String("removeTemporaryItems"))
        co_return;
    // The empty token leaves release as the one way out of this hold.
    auto holding = hold(holdAt, {});
    co_await holding;
}

// The canned answers are returned as const: QCoro moves out a returned lvalue of the task's own type, which would
// leave the next run of the same engines without them.

QCoro::Task<AppSourceInspector::StatusReading> FakeReleaseEngines::sourceStatus(QString, CancellationToken cancel)
{
    // A failure can show in two ways: one set in failures is thrown by enter, while statusFailure
    // comes back inside the reading as an ordinary result.
    auto entering = enter(QStringLiteral("sourceStatus"), {}, cancel);
    co_await entering;
    if (statusFailure)
        co_return AppSourceInspector::StatusReading {std::nullopt, statusFailure};
    co_return AppSourceInspector::StatusReading {status, std::nullopt};
}

QCoro::Task<AppSourceCheckout> FakeReleaseEngines::prepareCheckout(
    QString projectURL, QString branch, QString commit, CancellationToken cancel)
{
    auto entering = enter(QStringLiteral("prepareCheckout"), {}, cancel);
    co_await entering;
    // Noted after enter, so a call that failed or was cancelled appears in calls but not here.
    checkouts.append({branch, commit});
    AppSourceCheckout checkout;
    checkout.directory = checkoutFolder();
    // Keeps the project's own file name: "/a/Orbit.xcodeproj" becomes "Orbit.xcodeproj" in the
    // checkout folder, with "/a" as the repository. The folder is really made, so code that looks
    // for the project finds it.
    checkout.projectURL = QDir(checkout.directory).filePath(QFileInfo(projectURL).fileName());
    checkout.branch = branch;
    checkout.commit = commit;
    checkout.repositoryURL = QFileInfo(projectURL).path();
    QDir().mkpath(checkout.projectURL);
    co_return checkout;
}

// Doesn't pass through enter, so it can't be held or made to fail. It deletes the folder
// prepareCheckout made, with the project in it.
QCoro::Task<void> FakeReleaseEngines::removeCheckout(AppSourceCheckout checkout)
{
    calls.append(QStringLiteral("removeCheckout"));
    removedCheckouts.append(checkout.directory);
    QDir(checkout.directory).removeRecursively();
    co_return;
}

QCoro::Task<QList<SigningCertificate>> FakeReleaseEngines::scanCertificates(CancellationToken cancel)
{
    auto entering = enter(QStringLiteral("scanCertificates"), {}, cancel);
    co_await entering;
    co_return std::as_const(certificates);
}

QCoro::Task<QStringList> FakeReleaseEngines::publishedFeeds(ProjectProfile, CancellationToken cancel)
{
    auto entering = enter(QStringLiteral("publishedFeeds"), {}, cancel);
    co_await entering;
    co_return std::as_const(feeds);
}

QCoro::Task<void> FakeReleaseEngines::checkPublishingBranch(ProjectProfile profile, CancellationToken cancel)
{
    // Noted before enter, so the folder is known even if the check then fails.
    branchReadFolders.append(profile.webDeploy.websiteRepoPath);
    auto entering = enter(QStringLiteral("checkPublishingBranch"), {}, cancel);
    co_await entering;
}

// A plain call can't wait for enter, so it notes itself and looks up its failure here; it can't be
// held.
QString FakeReleaseEngines::updateSigningPublicKey(QString keyPath)
{
    calls.append(QStringLiteral("updateSigningPublicKey"));
    keyPaths.append(keyPath);
    if (const std::exception_ptr failure = failures.value(QStringLiteral("updateSigningPublicKey")))
        std::rethrow_exception(failure);
    return publicKey;
}

QCoro::Task<void> FakeReleaseEngines::configureProject(
    XcodeProjectInfo, QString feedURL, QString key, Log log, CancellationToken cancel)
{
    // Kept before enter, so a test can look at the feed and key while the step is held.
    configuredFeedAndKey = std::pair {feedURL, key};
    auto entering = enter(QStringLiteral("configureProject"), log, cancel);
    co_await entering;
}

QCoro::Task<std::optional<ResolvedDeliveryConfig>> FakeReleaseEngines::resolveDelivery(
    ProjectProfile profile, std::optional<SparkleAutoResolver::PublishingCopy> copy, Log log)
{
    // The profile and copy are kept as they came in, to show what the run asked to have resolved;
    // the answer doesn't depend on them.
    resolvedProfile = profile;
    resolvedCopy = copy;
    auto entering = enter(QStringLiteral("resolveDelivery"), log);
    co_await entering;
    co_return std::as_const(delivery);
}

QCoro::Task<SparkleSignResult> FakeReleaseEngines::signUpdate(
    QString, QString keyPath, QString toolSearchFolder, Log log, CancellationToken cancel)
{
    signedWithKey = keyPath;
    signingToolFolder = toolSearchFolder;
    auto entering = enter(QStringLiteral("signUpdate"), log, cancel);
    co_await entering;
    co_return std::as_const(signature);
}

// Writes a small feed that holds this one item, with its build and signature in the places a feed
// reader looks for them. The arguments are kept first, so they can be checked even when a set
// failure stops the call before the file is written.
void FakeReleaseEngines::insertAppcastItem(QString feedPath, QString appName, QString version, QString build,
    QString downloadURL, QString notesURL, QString itemSignature, QString length, QString minimumSystemVersion)
{
    calls.append(QStringLiteral("insertAppcastItem"));
    insertedItem
        = {feedPath, appName, version, build, downloadURL, notesURL, itemSignature, length, minimumSystemVersion};
    if (const std::exception_ptr failure = failures.value(QStringLiteral("insertAppcastItem")))
        std::rethrow_exception(failure);
    // The version fills both the title and the short version, the build fills sparkle:version. One
    // arg call with all values replaces the markers in a single pass, so a percent sign and digit
    // inside a value is left alone. Escaping turns an ampersand in the address into an entity,
    // which keeps the XML well formed.
    const QString item = QStringLiteral("<item><title>%1</title><sparkle:version>%2</sparkle:version>"
                                        "<sparkle:shortVersionString>%3</sparkle:shortVersionString>"
                                        "<enclosure url=\"%4\" length=\"%5\" type=\"application/octet-stream\" "
                                        "sparkle:edSignature=\"%6\"/></item>")
                             .arg(version, build, version, downloadURL.toHtmlEscaped(), length, itemSignature);
    QFile feed(feedPath);
    QDir().mkpath(QFileInfo(feedPath).path());
    // WriteOnly empties an existing file, so items from earlier calls are gone.
    if (feed.open(QIODevice::WriteOnly)) {
        feed.write(("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" "
                    "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><title>"
            + appName + "</title>" + item + "</channel></rss>")
                       .toUtf8());
    }
}

QCoro::Task<void> FakeReleaseEngines::validateXcode(CancellationToken cancel)
{
    auto entering = enter(QStringLiteral("validateXcode"), {}, cancel);
    co_await entering;
}

QCoro::Task<XcodeProjectInfo> FakeReleaseEngines::loadProject(QString, CancellationToken cancel)
{
    auto entering = enter(QStringLiteral("loadProject"), {}, cancel);
    co_await entering;
    co_return std::as_const(project);
}

QCoro::Task<VersionInfo> FakeReleaseEngines::readVersionInfo(XcodeProjectInfo, std::optional<QString>)
{
    // Without a token, a hold here ends by release alone; the same goes for writeVersion and
    // resolveDelivery.
    auto entering = enter(QStringLiteral("readVersionInfo"));
    co_await entering;
    co_return std::as_const(versionInfo);
}

QCoro::Task<void> FakeReleaseEngines::writeVersion(XcodeProjectInfo, QString version, qint64 build)
{
    auto entering = enter(QStringLiteral("writeVersion"));
    co_await entering;
    // Holds the versions of completed calls; one that threw in enter leaves no entry.
    writtenVersions.append({version, build});
}

QCoro::Task<QString> FakeReleaseEngines::archive(XcodeProjectInfo, QString scheme,
    std::optional<QString> signingIdentity, std::optional<QString>, std::optional<qint64>, Log log,
    CancellationToken cancel)
{
    archivedScheme = scheme;
    archiveIdentity = signingIdentity;
    auto entering = enter(QStringLiteral("archive"), log, cancel);
    co_await entering;
    // Made after enter, so a failed or cancelled archive leaves no app behind. It is an empty
    // folder, enough for checks that the path exists.
    QDir().mkpath(appPath());
    co_return appPath();
}

QCoro::Task<AppInfo> FakeReleaseEngines::inspect(QString appURL, CancellationToken cancel)
{
    auto entering = enter(QStringLiteral("inspect"), {}, cancel);
    co_await entering;
    // Changes a copy, so the canned app keeps its own path while the answer carries the one asked
    // for.
    AppInfo inspected = app;
    inspected.appURL = appURL;
    co_return inspected;
}

QCoro::Task<QString> FakeReleaseEngines::buildDiskImage(DMGBuildOptions options, Log log, CancellationToken cancel)
{
    diskImageOptions = options;
    auto entering = enter(QStringLiteral("buildDiskImage"), log, cancel);
    co_await entering;
    QFile image(options.outputDMGURL);
    // Writes a file of 2048 bytes, so that steps which read or measure the image have a real one
    // with a known size.
    if (image.open(QIODevice::WriteOnly))
        image.write(QByteArray(2048, 'd'));
    co_return options.outputDMGURL;
}

QCoro::Task<void> FakeReleaseEngines::notarize(QString, QString, Log log, CancellationToken cancel)
{
    auto entering = enter(QStringLiteral("notarize"), log, cancel);
    co_await entering;
}

// Sets up a home folder for an app that publishes to both a website and GitHub, and returns its
// profile. It also changes the canned app and delivery of this object to match, so call it before
// the run and before making changes of your own to them.
ProjectProfile FakeReleaseEngines::publishingOrbit(const QString &home)
{
    const QDir folder(home);
    const QString project = folder.filePath(QStringLiteral("Orbit/Orbit.xcodeproj"));
    QDir().mkpath(project);
    QDir().mkpath(folder.filePath(QStringLiteral("tmp")));
    const QString downloads = QStringLiteral("https://orbit.example.org/downloads/");
    ProjectProfile profile = ProjectProfile::forNewApp(
        QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"), folder.filePath(QStringLiteral("output")));
    profile.sourceProjectPath = project;
    profile.sparkle.appcastPath = folder.filePath(QStringLiteral("site/downloads/appcast.xml"));
    profile.sparkle.downloadURLPattern = downloads + QStringLiteral("{dmg}");
    profile.webDeploy.websiteRepoPath = folder.filePath(QStringLiteral("site"));
    profile.webDeploy.gitCommitAndPush = true;
    profile.githubRelease.enabled = true;
    profile.githubRelease.repoOwnerAndName = QStringLiteral("octo/orbit");
    QDir().mkpath(profile.webDeploy.websiteRepoPath);
    // The feed address inside the app equals the public feed address of the delivery below, as
    // both are built from the same downloads address.
    app.sparkleFeedURL = downloads + QStringLiteral("appcast.xml");
    ResolvedDeliveryConfig resolved;
    // Points at the website checkout, not at the site folder the profile names, so a test can see
    // that a run writes to the copy and leaves the user's folder alone.
    resolved.websiteRepoURL = websiteCheckoutFolder();
    resolved.appcastURL = websiteCheckoutFolder() + QStringLiteral("/downloads/appcast.xml");
    resolved.publicAppcastURL = QUrl(downloads + QStringLiteral("appcast.xml"));
    resolved.downloadBaseURL = downloads;
    resolved.downloadURLPattern = downloads + QStringLiteral("{dmg}");
    resolved.releaseNotesURLPattern = downloads + QStringLiteral("{app}.md");
    delivery = resolved;

    QDir().mkpath(folder.filePath(QStringLiteral(".vellport")));
    // Stores the profile under the home folder as well, for code that loads it from there instead
    // of taking the returned value.
    QFile stored(folder.filePath(QStringLiteral(".vellport/profiles.json")));
    if (stored.open(QIODevice::WriteOnly))
        stored.write(encodeProfileFile({profile}));
    return profile;
}

QString FakeReleaseEngines::websiteCheckoutFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("Vellport-Website-clone"));
}

QCoro::Task<WebsitePublishingCheckout> FakeReleaseEngines::prepareWebsiteCheckout(
    WebDeployConfig config, CancellationToken cancel)
{
    // Noted before enter, so a failed preparation still shows which folder it was asked to copy.
    websiteCheckoutSources.append(config.websiteRepoPath);
    auto entering = enter(QStringLiteral("prepareWebsiteCheckout"), {}, cancel);
    co_await entering;
    WebsitePublishingCheckout checkout;
    checkout.directory = websiteCheckoutFolder();
    checkout.sourceDirectory = config.websiteRepoPath;
    // Comes from a field the test can set; deploy records it again from the checkout it is given,
    // which shows whether the run passed the checkout on.
    checkout.baseCommit = websiteCheckoutBase;
    QDir().mkpath(checkout.directory);
    co_return checkout;
}

void FakeReleaseEngines::removeWebsiteCheckout(WebsitePublishingCheckout checkout)
{
    calls.append(QStringLiteral("removeWebsiteCheckout"));
    removedWebsiteCheckouts.append(checkout.directory);
    // Removes the folder with all that was written into it, such as a feed from insertAppcastItem.
    QDir(checkout.directory).removeRecursively();
}

QCoro::Task<void> FakeReleaseEngines::checkWebsiteCheckout(
    WebsitePublishingCheckout, WebDeployConfig, CancellationToken cancel)
{
    auto entering = enter(QStringLiteral("checkWebsiteCheckout"), {}, cancel);
    co_await entering;
}

QCoro::Task<GitHubReleaseOutcome> FakeReleaseEngines::publishGitHubRelease(GitHubReleaseConfig config,
    QString diskImage, QString appName, QString version, QString releaseNotes, Log log, CancellationToken cancel)
{
    githubConfig = config;
    auto entering = enter(QStringLiteral("publishGitHubRelease"), log, cancel);
    co_await entering;
    // A test's own publisher takes over after enter, so holds and set failures still come first.
    if (gitHubPublisher) {
        auto publishing = gitHubPublisher(config, diskImage, appName, version, releaseNotes, log, cancel);
        co_return co_await publishing;
    }
    co_return gitHubOutcome;
}

QCoro::Task<WebsitePublishingCheckout> FakeReleaseEngines::commitWebsiteRelease(WebDeployConfig, QString, QString,
    QString, QString, QString, std::optional<QByteArray>, Log log, CancellationToken cancel,
    WebsitePublishingCheckout publishing)
{
    auto entering = enter(QStringLiteral("commitWebsiteRelease"), log, cancel);
    co_await entering;
    // Marks the returned checkout; deploy records the mark, so a run that goes on with its old
    // value shows up as not committed.
    publishing.releaseCommitted = true;
    co_return publishing;
}

QCoro::Task<bool> FakeReleaseEngines::deploy(WebDeployConfig config, QString, QString, QString, QString, QString,
    std::optional<QByteArray> appIcon, Log log, CancellationToken cancel,
    std::optional<WebsitePublishingCheckout> publishing)
{
    deployedConfig = config;
    // Absent when no checkout was passed, which differs from a checkout with an empty base.
    deployedPublishingBase = publishing ? std::optional(publishing->baseCommit) : std::nullopt;
    deployedCommitted = publishing ? std::optional(publishing->releaseCommitted) : std::nullopt;
    deployedIcon = appIcon;
    auto entering = enter(QStringLiteral("deploy"), log, cancel);
    co_await entering;
    // The test's own deployer decides the answer if there is one.
    if (deployer) {
        auto deploying = deployer(config, log, cancel);
        co_return co_await deploying;
    }
    // A value set in pushes wins, even false over a config that asks for a push; unset, the answer
    // follows the config.
    co_return pushes.value_or(config.gitCommitAndPush);
}

// Notes the call and gives the same icon whatever is asked; as a plain call it has no hold, and it
// looks up no failure.
QImage FakeReleaseEngines::resolveIcon(std::optional<QString>, QString, QString)
{
    calls.append(QStringLiteral("resolveIcon"));
    return icon;
}

#include "FakeReleaseEngines.moc"
