/*
 * Fills the gaps in a studio environment with the real services. The completed copy keeps what the
 * caller supplied; for the rest it gets shared objects or lambdas that capture what they need by
 * value. Some of those lambdas start the coroutines at the top, which keep their helper object in
 * the coroutine frame until the awaited work is done.
 */
#include "StudioEnvironment.h"

#include "foundation/SettingsUserDefaults.h"
#include "tools/AppIconResolver.h"
#include "tools/ReleaseNotesGenerator.h"
#include "tools/SystemGitCommandRunner.h"
#include "tools/VersionManager.h"
#include "tools/XcodeEnvironmentValidator.h"
#include "updates/ReleaseFeedValidator.h"

#include <QPointer>

namespace {

// The generator lives in this frame for as long as its run does.
QCoro::Task<QString> draftNotes(ProcessRunner runner, QString folder, QString appName, QString version)
{
    const ReleaseNotesGenerator generator(std::move(runner));
    auto generating = generator.generate(folder, appName, version);
    co_return co_await generating;
}

QCoro::Task<void> checkXcode(ProcessRunner runner)
{
    // The reader needs its runner before the validator takes it; the frame then keeps both until
    // the validation ends.
    auto reader = std::make_shared<DefaultXcodeEnvironmentReader>();
    reader->runner = std::move(runner);
    const XcodeEnvironmentValidator validator(reader);
    auto validating = validator.validate();
    co_await validating;
}

QCoro::Task<qint64> publishedNextBuild(
    ProcessRunner runner, QString homeDirectory, ProjectProfile profile, QPointer<QNetworkAccessManager> network)
{
    const ReleaseFeedValidator validator(std::move(runner), std::move(homeDirectory));
    // The weak pointer is read only when the check starts, so a network manager destroyed since
    // the environment was completed arrives as null, not as a dangling pointer.
    auto reading = validator.publishedFeeds(std::move(profile), network.data());
    const QStringList feeds = co_await reading;
    co_return ReleaseFeedValidator::nextAllowedBuild(feeds);
}

} // namespace

StudioEnvironment StudioEnvironment::completed(QNetworkAccessManager *network) const
{
    // Works on a copy, so the original keeps its empty parts and can be completed again with
    // another network manager.
    StudioEnvironment environment = *this;
    // Has to come first: the icon resolver and the feed check below take the home directory as it
    // is at that moment.
    if (environment.homeDirectory.isEmpty())
        environment.homeDirectory = QDir::homePath();
    if (!environment.clock)
        environment.clock = Clock::system();
    if (!environment.versionManager)
        environment.versionManager = std::make_shared<VersionManager>();
    if (!environment.git)
        environment.git = std::make_shared<SystemGitCommandRunner>(environment.runner);
    if (!environment.iconResolver)
        environment.iconResolver = std::make_shared<AppIconResolver>(environment.homeDirectory);
    if (!environment.loadProject) {
        // The runner is captured by value, so the function doesn't depend on the environment it
        // was made in. Changing `runner` on the completed environment later won't reach it.
        environment.loadProject = [runner = environment.runner](QString path, CancellationToken cancel) {
            return XcodeProjectInfo::load(std::move(path), runner, std::move(cancel));
        };
    }
    if (!environment.generateNotes) {
        environment.generateNotes = [runner = environment.runner](QString folder, QString appName, QString version) {
            return draftNotes(runner, std::move(folder), std::move(appName), std::move(version));
        };
    }
    if (!environment.nextAllowedBuild) {
        environment.nextAllowedBuild = [runner = environment.runner, home = environment.homeDirectory,
                                           network = QPointer<QNetworkAccessManager>(network)](ProjectProfile profile) {
            return publishedNextBuild(runner, home, std::move(profile), network);
        };
    }
    if (!environment.gitHubReadiness) {
        environment.gitHubReadiness = [runner = environment.runner](CancellationToken cancel) {
            return GitHubReleaseEngine(runner).readiness(std::move(cancel));
        };
    }
    if (!environment.validateXcode)
        environment.validateXcode = [runner = environment.runner] { return checkXcode(runner); };
    if (!environment.folderWatch)
        environment.folderWatch = &FolderWatch::system;
    if (!environment.tips)
        environment.tips = FeatureTips::none();
    if (!environment.guides)
        environment.guides = FloatingGuides::none();
    // The standard defaults are reached by reference and not owned here, so the deleter does
    // nothing; the usual one would delete an object that others still use.
    if (!environment.defaults)
        environment.defaults = std::shared_ptr<UserDefaults>(&SettingsUserDefaults::standard(), [](UserDefaults *) {});
    return environment;
}
