#include "GitHubReleaseEngine.h"

#include "ProcessAttempt.h"
#include "foundation/VellportError.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace GitHubReleaseEngineDetail {

// Whether `which` finds the tool on the runner's search path.
QCoro::Task<bool> isGitHubCLIOnSearchPath(ProcessRunner runner, CancellationToken cancel)
{
    try {
        auto locating = runner.run(QStringLiteral("which"), {QStringLiteral("gh")}, {}, cancel);
        const ProcessResult located = co_await locating;
        co_return located.exitCode == 0;
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        co_return false;
    }
}

// What `gh release view` tells of a release and of its asset that bears the disk image's name.
struct ReleaseListing
{
    // GitHub answered with the release.
    bool found = false;
    bool isDraft = false;
    // The asset named as the disk image, when the release has one: its size and its upload state.
    std::optional<qint64> assetSize;
    QString assetState;
    // The tool's words when it gave no release.
    QString error;
};

// GitHub keeps an asset's name with dots in place of its spaces.
bool namesDiskImage(const QString &assetName, const QString &fileName)
{
    return assetName == fileName || assetName == QString(fileName).replace(QLatin1Char(' '), QLatin1Char('.'));
}

QCoro::Task<ReleaseListing> viewRelease(
    ProcessRunner runner, QString tag, QString repository, QString fileName, CancellationToken cancel)
{
    const QStringList arguments {QStringLiteral("release"), QStringLiteral("view"), tag, QStringLiteral("--repo"),
        repository, QStringLiteral("--json"), QStringLiteral("tagName,isDraft,assets")};
    auto viewing = runner.run(QStringLiteral("gh"), arguments, {}, cancel);
    const ProcessResult result = co_await viewing;
    ReleaseListing listing;
    const QJsonDocument document = QJsonDocument::fromJson(result.output.toUtf8());
    if (result.exitCode != 0 || !document.isObject()) {
        listing.error = result.errorOutput.trimmed().isEmpty() ? result.output.trimmed() : result.errorOutput.trimmed();
        co_return listing;
    }
    const QJsonObject release = document.object();
    listing.found = true;
    listing.isDraft = release.value(QLatin1String("isDraft")).toBool();
    for (const QJsonValue &value : release.value(QLatin1String("assets")).toArray()) {
        const QJsonObject asset = value.toObject();
        if (namesDiskImage(asset.value(QLatin1String("name")).toString(), fileName)) {
            listing.assetSize = asset.value(QLatin1String("size")).toInteger(-1);
            listing.assetState = asset.value(QLatin1String("state")).toString();
        }
    }
    co_return listing;
}

// The release lists the disk image whole: its name, its size, and (where the tool says) a finished upload.
bool holdsDiskImage(const ReleaseListing &listing, qint64 size)
{
    return listing.found && listing.assetSize == size
        && (listing.assetState.isEmpty() || listing.assetState == QLatin1String("uploaded"));
}

// The failure of a release GitHub has without this build's disk image, saying whether it is public.
VellportError missingDiskImageError(
    const ReleaseListing &listing, const QString &tag, const QString &fileName, qint64 size, const QString &toolError)
{
    const QString tail = toolError.isEmpty() ? QString() : QStringLiteral(" gh: ") + toolError;
    if (!listing.found) {
        return makeVellportError(QStringLiteral("GitHub could not be asked whether the release ") + tag
                + QStringLiteral(" holds this build's disk image ") + fileName + QStringLiteral(": ")
                + (listing.error.isEmpty() ? QStringLiteral("gh gave no answer.") : listing.error) + tail,
            500);
    }
    QString listed;
    if (listing.assetSize && *listing.assetSize != size) {
        listed = QStringLiteral(" The ") + fileName + QStringLiteral(" listed there is not this build's (")
            + QString::number(*listing.assetSize) + QStringLiteral(" bytes, not ") + QString::number(size)
            + QStringLiteral(").");
    } else if (listing.assetSize) {
        listed = QStringLiteral(" The ") + fileName + QStringLiteral(" listed there did not finish uploading.");
    }
    if (listing.isDraft) {
        return makeVellportError(QStringLiteral("The GitHub release ") + tag
                + QStringLiteral(" is a draft (not public), and GitHub does not list this build's disk image ")
                + fileName + QStringLiteral(" in it.") + listed + tail,
            500);
    }
    return makeVellportError(QStringLiteral("The GitHub release ") + tag
            + QStringLiteral(" is public, but GitHub does not list this build's disk image ") + fileName
            + QStringLiteral(" in it.") + listed + tail,
        GitHubReleaseEngine::publicWithoutDiskImageCode);
}

} // namespace GitHubReleaseEngineDetail

QStringList GitHubReleaseEngine::releaseArguments(const GitHubReleaseConfig &config, const QString &dmgPath,
    const QString &appName, const QString &version, const QString &releaseNotes)
{
    const QString tag = QLatin1Char('v') + version;
    QStringList arguments {QStringLiteral("release"), QStringLiteral("create"), tag, dmgPath, QStringLiteral("--title"),
        appName + QLatin1Char(' ') + tag, QStringLiteral("--notes"), releaseNotes, QStringLiteral("--repo"),
        config.repoOwnerAndName};
    if (config.createDraft)
        arguments << QStringLiteral("--draft");
    return arguments;
}

QCoro::Task<GitHubReleaseOutcome> GitHubReleaseEngine::createRelease(GitHubReleaseConfig config, QString dmgPath,
    QString appName, QString version, QString releaseNotes, std::function<void(const QString &)> onLog,
    CancellationToken cancel) const
{
    using namespace GitHubReleaseEngineDetail;
    if (!config.enabled)
        co_return GitHubReleaseOutcome();
    const std::function<void(const QString &)> log = [onLog](const QString &line) {
        if (onLog)
            onLog(line);
    };
    log(QStringLiteral("Publishing release v") + version + QStringLiteral(" to GitHub Releases..."));
    // Without a repository the tool would take the one of whatever checkout the program was started in.
    if (config.repoOwnerAndName.isEmpty())
        throw makeVellportError(QStringLiteral("No GitHub repository is named for the release. Enter the owner/name "
                                               "of the repository to publish the release to."));

    const ProcessRunner tool = runner;
    auto locating = isGitHubCLIOnSearchPath(tool, cancel);
    const bool found = co_await locating;
    if (!found) {
        throw makeVellportError(QStringLiteral("GitHub CLI ('gh') is not installed. Install via 'brew install gh' or "
                                               "disable GitHub Releases in profile."),
            404);
    }

    const QString tag = QLatin1Char('v') + version;
    const QString &repository = config.repoOwnerAndName;
    const QString fileName = QFileInfo(dmgPath).fileName();
    const qint64 size = QFileInfo(dmgPath).size();
    ProcessRunOptions options;
    options.onLine = onLog;

    auto looking = viewRelease(tool, tag, repository, fileName, cancel);
    ReleaseListing listing = co_await looking;
    GitHubReleaseOutcome outcome;
    outcome.existed = listing.found;
    // Whether GitHub lists this build's disk image in the release; an asset already there may be another build's.
    bool confirmed = false;
    int uploads = 2;
    QString toolError;
    if (outcome.existed) {
        // An earlier attempt, a stopped run or another build of the version made it: this build's disk image takes
        // the place of the one there, so GitHub and the website serve the same file.
        log(listing.assetSize ? QStringLiteral("Info: GitHub already has the release ") + tag
                    + QStringLiteral("; replacing its ") + fileName + QStringLiteral(" with this build's disk image.")
                              : QStringLiteral("Info: GitHub already has the release ") + tag
                    + QStringLiteral(" without ") + fileName + QStringLiteral("; uploading this build's disk image."));
    } else {
        const QStringList arguments = releaseArguments(config, dmgPath, appName, version, releaseNotes);
        auto creating = tool.run(QStringLiteral("gh"), arguments, options, cancel);
        const ProcessResult created = co_await creating;
        toolError = created.errorOutput.trimmed();
        auto checking = viewRelease(tool, tag, repository, fileName, cancel);
        listing = co_await checking;
        if (created.exitCode != 0 && !listing.found)
            throw makeVellportError(QStringLiteral("GitHub release failed: ") + created.errorOutput, 500);
        confirmed = holdsDiskImage(listing, size);
        // The release is made; its disk image gets one more upload.
        uploads = 1;
        if (!confirmed && created.exitCode != 0) {
            log(QStringLiteral("Warning: gh stopped before the release ") + tag
                + QStringLiteral(" held its disk image; uploading ") + fileName + QStringLiteral(" to it again."));
        } else if (!confirmed) {
            log(QStringLiteral("Warning: gh reported the release ") + tag
                + QStringLiteral(" as made, but GitHub does not list this build's ") + fileName
                + QStringLiteral(" in it; uploading the disk image again."));
        }
    }
    while (!confirmed && uploads > 0) {
        --uploads;
        const QStringList arguments {QStringLiteral("release"), QStringLiteral("upload"), tag, dmgPath,
            QStringLiteral("--clobber"), QStringLiteral("--repo"), repository};
        auto uploading = tool.run(QStringLiteral("gh"), arguments, options, cancel);
        const ProcessResult uploaded = co_await uploading;
        toolError = uploaded.errorOutput.trimmed();
        auto checking = viewRelease(tool, tag, repository, fileName, cancel);
        listing = co_await checking;
        confirmed = holdsDiskImage(listing, size);
        if (!confirmed && uploads > 0) {
            log(QStringLiteral("Warning: GitHub does not list this build's ") + fileName
                + QStringLiteral(" in the release ") + tag + QStringLiteral(" after the upload; uploading it again."));
        }
    }
    if (!confirmed)
        throw missingDiskImageError(listing, tag, fileName, size, toolError);

    outcome.isDraft = listing.isDraft;
    log(outcome.isDraft ? QStringLiteral("Success: Saved the draft GitHub release ") + tag
                + QStringLiteral(" with its disk image; it is not public until it is published on GitHub.")
                        : QStringLiteral("Success: Successfully published to GitHub Releases: ") + tag);
    co_return outcome;
}

bool GitHubReleaseEngine::isPublicWithoutDiskImage(const VellportError &error)
{
    return error.domain() == kVellportErrorDomain && error.code() == publicWithoutDiskImageCode;
}

QCoro::Task<GitHubReleaseEngine::Readiness> GitHubReleaseEngine::readiness(CancellationToken cancel) const
{
    const ProcessRunner tool = runner;
    auto locating = GitHubReleaseEngineDetail::isGitHubCLIOnSearchPath(tool, cancel);
    if (!co_await locating)
        co_return Readiness::notInstalled;
    auto asking
        = attemptRun(tool, QStringLiteral("gh"), {QStringLiteral("auth"), QStringLiteral("status")}, {}, cancel);
    const std::optional<ProcessResult> status = co_await asking;
    if (cancel.isCancelled())
        throw CancellationError();
    co_return status && status->exitCode == 0 ? Readiness::ready : Readiness::signedOut;
}
