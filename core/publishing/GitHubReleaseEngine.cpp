#include "GitHubReleaseEngine.h"

#include "foundation/AsciiTransliteration.h"
#include "foundation/ClaimedTemporaryFolder.h"
#include "foundation/Sentences.h"
#include "foundation/VellportError.h"
#include "foundation/WorkerThread.h"
#include "tools/ProcessAttempt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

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

// What GitHub answered when asked for the release: it has it, it has none, or its answer could not be read.
enum class Answer { found, missing, unknown };

// What `gh release view` tells of a release and of its asset that bears the uploaded name.
struct ReleaseListing
{
    Answer answer = Answer::unknown;
    bool isDraft = false;
    // The release lists an asset of the uploaded name: its size, when GitHub gave one, and its upload state.
    bool assetListed = false;
    std::optional<qint64> assetSize;
    QString assetState;
    // Why GitHub's answer could not be read, in the tool's words where it gave some.
    QString error;
    // gh refused to ask: no account is signed in.
    bool signedOut = false;
};

ReleaseListing readListing(const ProcessResult &result, const QString &assetName)
{
    ReleaseListing listing;
    const QString words
        = result.errorOutput.trimmed().isEmpty() ? result.output.trimmed() : result.errorOutput.trimmed();
    if (result.exitCode == GitHubReleaseEngine::signedOutExitCode) {
        // Its advice on how to sign in is gh's; the failure says it once, in a sentence of its own.
        listing.signedOut = true;
        listing.error = QStringLiteral("GitHub CLI (gh) is not signed in");
        return listing;
    }
    if (result.exitCode != 0) {
        if (words.contains(QLatin1String("release not found"), Qt::CaseInsensitive))
            listing.answer = Answer::missing;
        else
            listing.error = words.isEmpty()
                ? QStringLiteral("gh exited with status ") + QString::number(result.exitCode)
                : QStringLiteral("gh: ") + words;
        return listing;
    }
    const QJsonDocument document = QJsonDocument::fromJson(result.output.toUtf8());
    if (!document.isObject()) {
        listing.error = QStringLiteral("gh's answer was not JSON");
        return listing;
    }
    const QJsonObject release = document.object();
    listing.answer = Answer::found;
    listing.isDraft = release.value(QLatin1String("isDraft")).toBool();
    for (const QJsonValue &value : release.value(QLatin1String("assets")).toArray()) {
        const QJsonObject asset = value.toObject();
        if (asset.value(QLatin1String("name")).toString() != assetName)
            continue;
        listing.assetListed = true;
        const QJsonValue size = asset.value(QLatin1String("size"));
        listing.assetSize = size.isDouble() ? std::optional<qint64>(size.toInteger()) : std::nullopt;
        listing.assetState = asset.value(QLatin1String("state")).toString();
    }
    return listing;
}

// Asks GitHub for the release once; a tool that cannot be run, or runs out of time, gives no answer. Throws
// CancellationError only.
QCoro::Task<ReleaseListing> viewRelease(ProcessRunner runner, QString tag, QString repository, QString assetName,
    ProcessRunOptions options, CancellationToken cancel)
{
    const QStringList arguments {QStringLiteral("release"), QStringLiteral("view"), tag, QStringLiteral("--repo"),
        repository, QStringLiteral("--json"), QStringLiteral("tagName,isDraft,assets")};
    std::optional<ProcessResult> result;
    ReleaseListing unanswered;
    try {
        auto viewing = runner.run(QStringLiteral("gh"), arguments, options, cancel);
        result = co_await viewing;
    } catch (const VellportError &error) {
        unanswered.error = error.message();
    }
    co_return result ? readListing(*result, assetName) : unanswered;
}

// Asks GitHub for the release, and once more when its answer could not be read.
QCoro::Task<ReleaseListing> askGitHub(
    ProcessRunner runner, QString tag, QString repository, QString assetName, CancellationToken cancel)
{
    auto viewing = viewRelease(runner, tag, repository, assetName, {}, cancel);
    ReleaseListing listing = co_await viewing;
    if (listing.answer == Answer::unknown && !listing.signedOut) {
        auto again = viewRelease(runner, tag, repository, assetName, {}, cancel);
        listing = co_await again;
    }
    co_return listing;
}

// The release lists the disk image whole: its name, its size, and (where the tool says) a finished upload.
bool holdsDiskImage(const ReleaseListing &listing, qint64 size)
{
    return listing.answer == Answer::found && listing.assetSize == size
        && (listing.assetState.isEmpty() || listing.assetState == QLatin1String("uploaded"));
}

// GitHub lists an asset of the name but gives no size for it: whether it is this build's is not known.
bool sizeUnlisted(const ReleaseListing &listing)
{
    return listing.answer == Answer::found && listing.assetListed && !listing.assetSize;
}

GitHubReleaseHolding uncheckedHolding(bool isDraft)
{
    return isDraft ? GitHubReleaseHolding::draftUnchecked : GitHubReleaseHolding::publishedUnchecked;
}

// What a release GitHub answered for holds; none when it has no release of the version.
std::optional<GitHubReleaseHolding> holdingOf(const ReleaseListing &listing, qint64 size)
{
    switch (listing.answer) {
    case Answer::missing:
        return std::nullopt;
    case Answer::unknown:
        return GitHubReleaseHolding::unknown;
    case Answer::found:
        break;
    }
    if (holdsDiskImage(listing, size))
        return listing.isDraft ? GitHubReleaseHolding::draft : GitHubReleaseHolding::published;
    if (sizeUnlisted(listing))
        return uncheckedHolding(listing.isDraft);
    return listing.isDraft ? GitHubReleaseHolding::draftWithoutDiskImage
                           : GitHubReleaseHolding::publishedWithoutDiskImage;
}

// gh refuses every request before it makes one while no account is signed in.
VellportError notSignedInError()
{
    return makeVellportError(QStringLiteral("GitHub CLI (gh) is not signed in, so nothing was made on GitHub. Sign in "
                                            "to GitHub CLI (gh) to publish releases there."),
        401);
}

QString toolTail(const QString &toolError)
{
    return toolError.isEmpty() ? QString() : QStringLiteral(" gh: ") + toolError;
}

QString visibility(bool isDraft)
{
    return isDraft ? QStringLiteral(" is a draft (not public)") : QStringLiteral(" is public");
}

// The failure of a release GitHub has whose disk image could not be checked: GitHub's answer could not be read, or
// it lists the asset without a size.
GitHubReleaseError uncheckedError(
    const ReleaseListing &listing, bool isDraft, const QString &tag, const QString &assetName, const QString &toolError)
{
    const QString why = sizeUnlisted(listing) ? QStringLiteral("GitHub lists ") + assetName
            + QStringLiteral(" in it without a size, so whether that is this build's disk image is not known.")
                                              : QStringLiteral("GitHub's answer could not be checked (") + listing.error
            + QStringLiteral("), so whether it holds this build's disk image ") + assetName
            + QStringLiteral(" is not known.");
    return GitHubReleaseError(makeVellportError(QStringLiteral("The GitHub release ") + tag + visibility(isDraft)
                                      + QStringLiteral(", but ") + why + toolTail(toolError),
                                  500),
        uncheckedHolding(isDraft));
}

// The failure of a release GitHub lists without this build's disk image, saying whether it is public.
GitHubReleaseError missingDiskImageError(
    const ReleaseListing &listing, const QString &tag, const QString &assetName, qint64 size, const QString &toolError)
{
    QString listed;
    if (listing.assetSize && *listing.assetSize != size) {
        listed = QStringLiteral(" The ") + assetName + QStringLiteral(" listed there is not this build's (")
            + QString::number(*listing.assetSize) + QStringLiteral(" bytes, not ") + QString::number(size)
            + QStringLiteral(").");
    } else if (listing.assetSize) {
        listed = QStringLiteral(" The ") + assetName + QStringLiteral(" listed there did not finish uploading.");
    }
    if (listing.isDraft) {
        return GitHubReleaseError(
            makeVellportError(QStringLiteral("The GitHub release ") + tag
                    + QStringLiteral(" is a draft (not public), and GitHub does not list this build's disk image ")
                    + assetName + QStringLiteral(" in it.") + listed + toolTail(toolError),
                500),
            GitHubReleaseHolding::draftWithoutDiskImage);
    }
    return GitHubReleaseError(makeVellportError(QStringLiteral("The GitHub release ") + tag
                                      + QStringLiteral(" is public, but GitHub does not list this build's disk image ")
                                      + assetName + QStringLiteral(" in it.") + listed + toolTail(toolError),
                                  GitHubReleaseEngine::publicWithoutDiskImageCode),
        GitHubReleaseHolding::publishedWithoutDiskImage);
}

// The disk image under the name it is uploaded as: its own folder when its name is that name already, else a link
// of that name in a temporary folder of the program's own. gh is given the bare name from inside the folder, so
// nothing in the folder's path (a "#", which gh reads as the start of a label) changes what it uploads.
struct UploadFile
{
    QString folder;
    QString name;
    std::shared_ptr<ClaimedTemporaryFolder> claimed;
};

QCoro::Task<UploadFile> prepareUpload(QString dmgPath, QString temporary)
{
    const QFileInfo image(dmgPath);
    // The first spelling reads ICU's rules, which takes too long for the main thread.
    const QString fileName = image.fileName();
    auto naming = onWorkerThread<QString>([fileName] { return GitHubReleaseEngine::assetName(fileName); });
    const QString assetName = co_await naming;
    UploadFile upload {image.absolutePath(), assetName, nullptr};
    if (upload.name == image.fileName())
        co_return upload;
    const QString target = image.absoluteFilePath();
    const QString name = upload.name;
    auto preparing = onWorkerThread<std::shared_ptr<ClaimedTemporaryFolder>>([temporary, target, name] {
        ClaimedTemporaryFolder::removeLeftovers(temporary, GitHubReleaseEngine::uploadFolderPrefix);
        auto folder = std::make_shared<ClaimedTemporaryFolder>(
            ClaimedTemporaryFolder::makeUnique(temporary, GitHubReleaseEngine::uploadFolderPrefix));
        if (folder->isValid() && !QFile::link(target, QDir(folder->path()).filePath(name))) {
            folder->remove();
            return std::make_shared<ClaimedTemporaryFolder>();
        }
        return folder;
    });
    upload.claimed = co_await preparing;
    if (!upload.claimed->isValid()) {
        throw makeVellportError(QStringLiteral("The disk image could not be given the name GitHub keeps (") + name
                + QStringLiteral(") in the temporary folder ") + temporary + QStringLiteral("."),
            500);
    }
    upload.folder = upload.claimed->path();
    co_return upload;
}

struct PublishRequest
{
    ProcessRunner runner;
    GitHubReleaseConfig config;
    UploadFile upload;
    qint64 size = 0;
    QString appName;
    QString version;
    QString releaseNotes;
    std::function<void(const QString &)> onLog;
    CancellationToken cancel;
};

QCoro::Task<GitHubReleaseOutcome> publishRelease(PublishRequest request)
{
    const ProcessRunner &tool = request.runner;
    const QString tag = QLatin1Char('v') + request.version;
    const QString &repository = request.config.repoOwnerAndName;
    const QString &name = request.upload.name;
    const qint64 size = request.size;
    const CancellationToken &cancel = request.cancel;
    const std::function<void(const QString &)> log = [onLog = request.onLog](const QString &line) {
        if (onLog)
            onLog(line);
    };
    ProcessRunOptions options;
    options.onLine = request.onLog;
    options.currentDirectory = request.upload.folder;

    GitHubReleaseOutcome outcome;
    // Set once gh begins to make or change the release: a stop from then on asks GitHub what it holds.
    bool changing = false;
    bool stopped = false;
    try {
        auto looking = askGitHub(tool, tag, repository, name, cancel);
        ReleaseListing listing = co_await looking;
        if (listing.signedOut)
            throw notSignedInError();
        outcome.existed = listing.answer == Answer::found;
        // Whether the release is a draft, as GitHub last said; until it says, what the settings asked for.
        bool isDraft = outcome.existed ? listing.isDraft : request.config.createDraft;
        // Whether GitHub lists this build's disk image in the release; an asset already there may be another build's.
        bool confirmed = false;
        int uploads = 2;
        QString toolError;
        if (outcome.existed) {
            // An earlier attempt, a stopped run or another build of the version made it: this build's disk image
            // takes the place of the one there, so GitHub and the website serve the same file.
            log(listing.assetListed ? QStringLiteral("Info: GitHub already has the release ") + tag
                        + QStringLiteral("; replacing its ") + name + QStringLiteral(" with this build's disk image.")
                                    : QStringLiteral("Info: GitHub already has the release ") + tag
                        + QStringLiteral(" without ") + name + QStringLiteral("; uploading this build's disk image."));
        } else {
            changing = true;
            const QStringList arguments = GitHubReleaseEngine::releaseArguments(
                request.config, name, request.appName, request.version, request.releaseNotes);
            auto creating = tool.run(QStringLiteral("gh"), arguments, options, cancel);
            const ProcessResult created = co_await creating;
            // Refused before any request: nothing was made.
            if (created.exitCode == GitHubReleaseEngine::signedOutExitCode)
                throw notSignedInError();
            toolError = created.errorOutput.trimmed();
            auto checking = askGitHub(tool, tag, repository, name, cancel);
            listing = co_await checking;
            if (listing.answer == Answer::missing) {
                if (created.exitCode != 0)
                    throw makeVellportError(QStringLiteral("GitHub release failed: ") + created.errorOutput, 500);
                throw GitHubReleaseError(makeVellportError(QStringLiteral("gh reported the release ") + tag
                                                 + QStringLiteral(" as made, but GitHub does not list it."),
                                             500),
                    GitHubReleaseHolding::unknown);
            }
            if (listing.answer == Answer::unknown && created.exitCode != 0) {
                throw GitHubReleaseError(
                    makeVellportError(joinedAsSentences(QStringLiteral("GitHub release failed: ") + toolError,
                                          QStringLiteral("GitHub's answer could not be checked (") + listing.error
                                              + QStringLiteral("), so whether the release ") + tag
                                              + QStringLiteral(" was made is not known.")),
                        500),
                    GitHubReleaseHolding::unknown);
            }
            // gh made the release as the settings asked; GitHub's answer, unread, is no reason to upload again.
            if (listing.answer == Answer::unknown || sizeUnlisted(listing)) {
                if (listing.answer == Answer::found)
                    isDraft = listing.isDraft;
                throw uncheckedError(listing, isDraft, tag, name, toolError);
            }
            isDraft = listing.isDraft;
            confirmed = holdsDiskImage(listing, size);
            // The release is made; its disk image gets one more upload.
            uploads = 1;
            if (!confirmed && created.exitCode != 0) {
                log(QStringLiteral("Warning: gh stopped before the release ") + tag
                    + QStringLiteral(" held its disk image; uploading ") + name + QStringLiteral(" to it again."));
            } else if (!confirmed) {
                log(QStringLiteral("Warning: gh reported the release ") + tag
                    + QStringLiteral(" as made, but GitHub does not list this build's ") + name
                    + QStringLiteral(" in it; uploading the disk image again."));
            }
        }
        while (!confirmed && uploads > 0) {
            --uploads;
            changing = true;
            const QStringList arguments {QStringLiteral("release"), QStringLiteral("upload"), tag, name,
                QStringLiteral("--clobber"), QStringLiteral("--repo"), repository};
            auto uploading = tool.run(QStringLiteral("gh"), arguments, options, cancel);
            const ProcessResult uploaded = co_await uploading;
            toolError = uploaded.errorOutput.trimmed();
            auto checking = askGitHub(tool, tag, repository, name, cancel);
            listing = co_await checking;
            // An answer that can't be read is no reason to replace what may be there.
            if (listing.answer != Answer::found || sizeUnlisted(listing))
                break;
            isDraft = listing.isDraft;
            confirmed = holdsDiskImage(listing, size);
            if (!confirmed && uploads > 0) {
                log(QStringLiteral("Warning: GitHub does not list this build's ") + name
                    + QStringLiteral(" in the release ") + tag
                    + QStringLiteral(" after the upload; uploading it again."));
            }
        }
        if (!confirmed) {
            if (listing.answer == Answer::missing) {
                throw makeVellportError(QStringLiteral("GitHub no longer lists the release ") + tag + QLatin1Char('.')
                        + toolTail(toolError),
                    500);
            }
            if (listing.answer == Answer::unknown || sizeUnlisted(listing))
                throw uncheckedError(listing, isDraft, tag, name, toolError);
            throw missingDiskImageError(listing, tag, name, size, toolError);
        }
        outcome.isDraft = listing.isDraft;
        log(outcome.isDraft ? QStringLiteral("Success: Saved the draft GitHub release ") + tag
                    + QStringLiteral(" with its disk image; it is not public until it is published on GitHub.")
                            : QStringLiteral("Success: Successfully published to GitHub Releases: ") + tag);
    } catch (const CancellationError &) {
        if (!changing)
            throw;
        stopped = true;
    }
    if (stopped) {
        // What gh did before it was ended is on GitHub: asked once, briefly, whatever stopped the run.
        ProcessRunOptions brief;
        brief.timeout = GitHubReleaseEngine::stopCheckTimeout;
        auto asking = viewRelease(tool, tag, repository, name, brief, CancellationToken());
        const ReleaseListing after = co_await asking;
        throw GitHubReleaseStopped(holdingOf(after, size));
    }
    co_return outcome;
}

} // namespace GitHubReleaseEngineDetail

QString GitHubReleaseEngine::assetName(const QString &fileName)
{
    // Spelled in ASCII where ICU knows how; of the rest, accents dropped, letters, digits, "-" and "_" kept, every
    // other run of characters one dot.
    const auto kept = [](const QString &text) {
        QString name;
        bool separated = false;
        const QString decomposed = transliteratedToAscii(text).normalized(QString::NormalizationForm_KD);
        for (const QChar character : decomposed) {
            const QChar::Category category = character.category();
            if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
                || category == QChar::Mark_Enclosing)
                continue;
            const bool allowed = character.unicode() < 128
                && (character.isLetterOrNumber() || character == QLatin1Char('-') || character == QLatin1Char('_'));
            if (!allowed) {
                separated = true;
                continue;
            }
            if (separated && !name.isEmpty())
                name += QLatin1Char('.');
            separated = false;
            name += character;
        }
        return name;
    };
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString stem = kept(dot > 0 ? fileName.left(dot) : fileName).left(200);
    const QString extension = dot > 0 ? kept(fileName.mid(dot + 1)) : QString();
    // gh would take a name that begins with "-" for an option.
    while (!stem.isEmpty() && (stem.front() == QLatin1Char('-') || stem.front() == QLatin1Char('.')))
        stem.remove(0, 1);
    while (stem.endsWith(QLatin1Char('.')))
        stem.chop(1);
    const bool named = std::any_of(stem.cbegin(), stem.cend(),
        [](QChar character) { return character.unicode() < 128 && character.isLetterOrNumber(); });
    if (!named)
        stem = QStringLiteral("disk-image");
    return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

QStringList GitHubReleaseEngine::releaseArguments(const GitHubReleaseConfig &config, const QString &asset,
    const QString &appName, const QString &version, const QString &releaseNotes)
{
    const QString tag = QLatin1Char('v') + version;
    QStringList arguments {QStringLiteral("release"), QStringLiteral("create"), tag, asset, QStringLiteral("--title"),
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
    if (onLog)
        onLog(QStringLiteral("Publishing release v") + version + QStringLiteral(" to GitHub Releases..."));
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

    auto preparing = prepareUpload(dmgPath, temporaryDirectory.isEmpty() ? QDir::tempPath() : temporaryDirectory);
    PublishRequest request;
    request.upload = co_await preparing;
    request.runner = tool;
    request.config = config;
    request.size = QFileInfo(dmgPath).size();
    request.appName = appName;
    request.version = version;
    request.releaseNotes = releaseNotes;
    request.onLog = onLog;
    request.cancel = cancel;
    const std::shared_ptr<ClaimedTemporaryFolder> claimed = request.upload.claimed;
    std::exception_ptr failure;
    std::optional<GitHubReleaseOutcome> outcome;
    try {
        auto publishing = publishRelease(std::move(request));
        outcome = co_await publishing;
    } catch (...) {
        failure = std::current_exception();
    }
    // The link goes on every path; what it pointed at stays.
    if (claimed)
        claimed->remove();
    if (failure)
        std::rethrow_exception(failure);
    co_return *outcome;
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
