/*
 * Builds the installer image as a chain of coroutines: outside tools go through the process
 * runner, slow file work goes to worker threads. DMGBuilder::build shares a Scratch record with
 * buildSteps, which notes there the artwork, staging folder and writable image; build clears that
 * record whether the steps finished or threw, and only then returns the path or rethrows. The
 * order inside buildSteps matters: artwork and app are staged before the image is created from
 * that folder, the Finder layout is written while the image is mounted, and the volume is detached
 * before it is converted and signed.
 */
#include "DMGBuilder.h"

#include "DMGBackgroundRenderer.h"
#include "DMGInstallerLayout.h"
#include "foundation/OwnerOnlyTemporary.h"
#include "foundation/VellportError.h"
#include "foundation/WorkerThread.h"
#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

const QString kHdiutil = QStringLiteral("hdiutil");
const QString kDMGDomain = QStringLiteral("Vellport.DMG");
constexpr double kFallbackIconRow = 235;

using Log = std::function<void(const QString &)>;

// Only makes up a path and creates nothing: prefix, a fresh upper-case UUID, then the suffix. An
// empty `temporary` means the system's temporary folder.
QString temporaryItem(const QString &temporary, const QString &prefix, const QString &suffix = {})
{
    return QDir(temporary.isEmpty() ? QDir::tempPath() : temporary)
        .filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix);
}

// The tools that write straight into the temporary folder, which other users share, make their files for the
// user alone.
ProcessRunOptions ownerOnlyOptions()
{
    ProcessRunOptions options;
    options.ownerOnlyFiles = true;
    return options;
}

// A copy of `source` in a new file of the user's own in the temporary folder; none when it can't be made.
std::optional<QString> ownerOnlyCopy(
    const QString &source, const QString &prefix, const QString &suffix, const QString &temporary)
{
    QString copy;
    try {
        copy = OwnerOnlyTemporary::makeFile(prefix, suffix, temporary);
    } catch (const VellportError &) {
        return std::nullopt;
    }
    QFile input(source);
    QFile output;
    // makeFile has already created the file, so it is opened without O_CREAT; O_NOFOLLOW makes the
    // open fail if a symbolic link now stands at that name.
    const int made = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    bool copied = made >= 0 && output.open(made, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
        && input.open(QIODevice::ReadOnly);
    // Once `output` is open it closes the descriptor itself (AutoCloseHandle). If it could not
    // take the descriptor over, nobody else would close it.
    if (made >= 0 && !output.isOpen())
        ::close(made);
    // Copies in pieces of 1 MiB, so a large picture is not held in memory whole. An empty read
    // before the end counts as a failure, which also keeps a read error from looping for ever; an
    // empty source skips the loop and gives an empty copy.
    while (copied && !input.atEnd()) {
        const QByteArray piece = input.read(1 << 20);
        copied = !piece.isEmpty() && output.write(piece) == piece.size();
    }
    // Buffered bytes may still fail to reach the disk, so the flush decides too. On any failure
    // the partial file is removed and the caller gets nothing rather than half a picture.
    copied = copied && output.flush();
    if (!copied) {
        QFile::remove(copy);
        return std::nullopt;
    }
    return copy;
}

VellportError dmgError(const QString &message)
{
    return VellportError(kDMGDomain, 500, message);
}

// The sentence to show the user: a VellportError's own message where there is one, otherwise the
// text of what().
QString describe(const std::exception &error)
{
    if (const auto *vellport = dynamic_cast<const VellportError *>(&error))
        return vellport->message();
    return QString::fromUtf8(error.what());
}

// A window size in points doubled to whole pixels, refused when it would not fit the tools' numbers.
qint64 doubledPixels(double points)
{
    // Fractions are cut after doubling: 660 gives 1320, and 330.3 gives 660.6 and then 660. The
    // limit of 9.2e18 lies just under the largest qint64 (about 9.22e18), so the cast below stays
    // defined; NaN and infinity are refused first.
    const double doubled = std::trunc(points * 2);
    if (!std::isfinite(doubled) || std::abs(doubled) >= 9.2e18)
        throw makeVellportError(QStringLiteral("The installer window size is outside the supported range."), 500);
    return static_cast<qint64>(doubled);
}

// Argument lists, built outside the coroutines (GCC 12 cannot take string literals in a braced list there).
// Every task below is awaited from a named local: g++ 12 destroys temporaries of a co_await expression twice.
QStringList sipsArguments(const QString &image, qint64 width, qint64 height)
{
    // sips takes the height before the width after -z, so a 660 x 400 window becomes "-z 800
    // 1320". At 144 dots per inch those 1320 pixels measure 660 points again, which keeps the
    // picture at window size but sharp on dense screens. Input and --out are the same path, so the
    // file is rewritten in place.
    return {QStringLiteral("-z"), QString::number(height), QString::number(width), QStringLiteral("-s"),
        QStringLiteral("dpiWidth"), QStringLiteral("144.0"), QStringLiteral("-s"), QStringLiteral("dpiHeight"),
        QStringLiteral("144.0"), image, QStringLiteral("--out"), image};
}

QStringList linkArguments(const QString &staging)
{
    return {
        QStringLiteral("-s"), QStringLiteral("/Applications"), QDir(staging).filePath(QStringLiteral("Applications"))};
}

QStringList createArguments(const QString &staging, const QString &volumeName, const QString &writableImage)
{
    // UDRW is a read-write image: the Finder layout still has to be written into it after
    // mounting. Compression comes later, in convertArguments.
    return {QStringLiteral("create"), QStringLiteral("-srcfolder"), staging, QStringLiteral("-volname"), volumeName,
        QStringLiteral("-fs"), QStringLiteral("HFS+"), QStringLiteral("-fsargs"), QStringLiteral("-c c=64,a=16,e=16"),
        QStringLiteral("-format"), QStringLiteral("UDRW"), writableImage, QStringLiteral("-quiet")};
}

QStringList attachArguments(const QString &writableImage, const QString &mountPoint)
{
    // An explicit mount point tells the build where the volume is without parsing hdiutil's
    // output, and two builds with the same volume name do not meet. -nobrowse and -noautoopen keep
    // the volume from showing up in front of the user while it is being laid out.
    return {QStringLiteral("attach"), writableImage, QStringLiteral("-mountpoint"), mountPoint,
        QStringLiteral("-nobrowse"), QStringLiteral("-noautoopen"), QStringLiteral("-readwrite")};
}

QStringList detachArguments(const QString &mountPoint, bool force)
{
    return force ? QStringList {QStringLiteral("detach"), QStringLiteral("-force"), mountPoint}
                 : QStringList {QStringLiteral("detach"), mountPoint};
}

QStringList convertArguments(const QString &writableImage, const QString &format, const QString &output)
{
    return {QStringLiteral("convert"), writableImage, QStringLiteral("-format"), format, QStringLiteral("-o"), output,
        QStringLiteral("-quiet")};
}

QStringList signArguments(const QString &identity, const QString &image)
{
    return {QStringLiteral("--force"), QStringLiteral("--sign"), identity, QStringLiteral("--timestamp"), image};
}

// Seconds the mount and unmount calls may take.
ProcessRunOptions mountOptions()
{
    ProcessRunOptions options;
    options.timeout = DMGBuilder::mountTimeout;
    return options;
}

// A tool whose failure only costs polish: its result and errors are dropped, but never a cancellation.
QCoro::Task<std::optional<ProcessResult>> runForPolish(
    ProcessRunner runner, QString tool, QStringList arguments, CancellationToken cancel, ProcessRunOptions options = {})
{
    try {
        auto run = runner.run(tool, arguments, options, cancel);
        // Awaited inside the try block: returning the task itself would let its exceptions escape
        // the handlers below. A non-zero exit code is not an exception and comes back in the
        // result, for the caller to look at or ignore.
        co_return co_await std::move(run);
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> resample(ProcessRunner runner, QString image, qint64 width, qint64 height, CancellationToken cancel,
    ProcessRunOptions options = {})
{
    auto run = runForPolish(runner, QStringLiteral("sips"), sipsArguments(image, width, height), cancel, options);
    co_await std::move(run);
}

// Runs in its own right: a cancelled build must still let go of its volume.
QCoro::Task<void> forceUnmount(ProcessRunner runner, QString mountPoint)
{
    try {
        // The empty token cuts this call off from the build's cancellation, leaving only the mount
        // time-out to end it. Errors are swallowed so that the caller can go on to rethrow the
        // failure that brought it here.
        auto run = runner.run(kHdiutil, detachArguments(mountPoint, true), mountOptions(), {});
        co_await std::move(run);
    } catch (...) {
    }
}

void removeMountPoint(const QString &mountPoint)
{
    // Only an empty folder goes: one still holding a mounted volume stays.
    ::rmdir(QFile::encodeName(mountPoint).constData());
}

} // namespace

// Named, not anonymous: coroutine frames hold these (see "Unity builds" in docs/architecture.md).
namespace DMGBuilderDetail {

struct Artwork
{
    // Absent when there is no artwork, either because the design is plain or because preparing it
    // failed.
    std::optional<QString> path;
    // True only for a file the build made itself, which Scratch::clear then deletes. It must stay
    // false for the user's own picture, or the cleanup would delete the original.
    bool temporary = false;
};

// What a build leaves in the temporary folder, removed however it ends: by `clear` on the thread pool once the
// build's steps are over, or, for a build that never got there, when the last holder lets go.
struct Scratch
{
    QString staging;
    QString writableImage;
    Artwork artwork;

    // Each field is reset once handled, so a second call finds nothing to do; that is what the
    // destructor meets after a normal clean-up. An exception from `removeFolder` is dropped, both
    // to let the remaining files go and because this also runs from the destructor.
    void clear(const std::function<void(const QString &)> &removeFolder)
    {
        if (!staging.isEmpty()) {
            try {
                removeFolder(staging);
            } catch (...) {
            }
            staging.clear();
        }
        if (!writableImage.isEmpty())
            QFile::remove(writableImage);
        writableImage.clear();
        if (artwork.path && artwork.temporary)
            QFile::remove(*artwork.path);
        artwork = Artwork {};
    }

    ~Scratch() { clear(&DMGBuilder::removeFolderRecursively); }
};

} // namespace DMGBuilderDetail

namespace {

using DMGBuilderDetail::Artwork;
using DMGBuilderDetail::Scratch;

QCoro::Task<Artwork> prepareCustomArtwork(ProcessRunner runner, QString backgroundPath, DMGDesignConfig config,
    QString temporary, Log say, CancellationToken cancel)
{
    // A path typed as "~/art.png" is expanded to the home folder first, since the file functions
    // do not do that. A source that does not exist gives empty artwork, on which buildSteps later
    // stops.
    const QString source = expandTildeInPath(backgroundPath, QDir::homePath());
    if (!QFileInfo::exists(source))
        co_return Artwork {};
    say(QStringLiteral("Applying custom DMG artwork..."));
    // Worked out before the copy is made: a size out of range throws here, when there is no
    // temporary file to remove yet.
    const qint64 width = doubledPixels(config.windowWidth);
    const qint64 height = doubledPixels(config.windowHeight);
    const std::optional<QString> copy
        = ownerOnlyCopy(source, QStringLiteral("vellport_bg_"), QStringLiteral(".png"), temporary);
    // Without a private copy the user's own file is used as it is, marked as not temporary. It is
    // not resampled here, because sips would overwrite the original; buildSteps resamples the
    // staged copy instead.
    if (!copy)
        co_return Artwork {source, false};
    try {
        auto resampling = resample(runner, *copy, width, height, cancel, ownerOnlyOptions());
        co_await std::move(resampling);
    } catch (...) {
        // A cancelled build has no artwork to clean up yet: the copy is still ours.
        QFile::remove(*copy);
        throw;
    }
    // A failed sips run is tolerated, so the copy may still have its original size. Only if the
    // file itself is gone does the original take its place.
    if (QFileInfo::exists(*copy))
        co_return Artwork {*copy, true};
    co_return Artwork {source, false};
}

QCoro::Task<Artwork> prepareDefaultArtwork(QString appURL, DMGDesignConfig config, QString temporary, Log say)
{
    say(QStringLiteral("Applying default Vellport installer artwork..."));
    QString destination;
    // cleanPath drops a trailing slash, without which the file name would be empty;
    // completeBaseName then cuts only the last suffix, so "/Apps/Notes 2.1.app/" gives the title
    // "Notes 2.1".
    const QString title = QFileInfo(QDir::cleanPath(appURL)).completeBaseName();
    std::optional<QString> warning;
    try {
        // Made empty for the user alone first; the picture is written into it.
        destination
            = OwnerOnlyTemporary::makeFile(QStringLiteral("vellport_default_bg_"), QStringLiteral(".png"), temporary);
        // The lambda refers to locals of this coroutine, so the task has to be awaited before they
        // go out of scope, as the next statement does.
        auto rendering = onWorkerThread<void>([&] {
            DMGBackgroundRenderer::renderToFile(destination, title, DMGInstallerLayout(config), config.windowWidth,
                config.windowHeight, kFallbackIconRow);
        });
        co_await std::move(rendering);
    } catch (const std::exception &error) {
        warning = describe(error);
    }
    // The half-made picture is removed here, since it has not reached Scratch. The warning gives
    // the cause; the empty artwork returned then makes buildSteps stop with its general artwork
    // error.
    if (warning) {
        if (!destination.isEmpty())
            QFile::remove(destination);
        say(QStringLiteral("Warning: Failed to generate default artwork: ") + *warning);
        co_return Artwork {};
    }
    if (QFileInfo::exists(destination))
        co_return Artwork {destination, true};
    co_return Artwork {};
}

QCoro::Task<Artwork> prepareArtwork(
    ProcessRunner runner, QString appURL, DMGDesignConfig config, QString temporary, Log say, CancellationToken cancel)
{
    // An empty path counts as none. With no type set, the path decides: a filled one means custom
    // artwork, none means the default picture. DMGInstallerLayout chooses its icon places by the
    // same rule, so the two have to change together.
    const bool hasPath = config.backgroundPath && !config.backgroundPath->isEmpty();
    if (config.backgroundType == DMGBackgroundType::plain) {
        say(QStringLiteral("Building plain unstyled Finder DMG..."));
        co_return Artwork {};
    }
    if (config.backgroundType == DMGBackgroundType::defaultTemplate || (!config.backgroundType && !hasPath)) {
        auto preparing = prepareDefaultArtwork(appURL, config, temporary, say);
        co_return co_await std::move(preparing);
    }
    // Reached by a custom design without a picture. It yields no artwork, and since only a plain
    // design may go without, the build fails later.
    if (!hasPath)
        co_return Artwork {};
    auto preparing = prepareCustomArtwork(runner, *config.backgroundPath, config, temporary, say, cancel);
    co_return co_await std::move(preparing);
}

// Copies the whole bundle and blocks until done, so it is called from a worker thread. `to` is
// expected not to exist yet: existing files there are reported as errors, not overwritten.
void copyBundle(const QString &from, const QString &to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Bundles hold symbolic links (frameworks) that must stay links; file modes travel with the copy.
    fs::copy(fs::path(QFile::encodeName(from).toStdString()), fs::path(QFile::encodeName(to).toStdString()),
        fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        throw makeVellportError(QStringLiteral("Could not copy %1 into the disk image folder: %2.")
                                    .arg(QFileInfo(from).fileName(), QString::fromStdString(error.message())),
            500);
    }
}

} // namespace

namespace DMGBuilderDetail {

// The build's steps; what they leave in the temporary folder is noted in `scratch` for the caller to remove.
QCoro::Task<QString> buildSteps(ProcessRunner runner, TesseraWriter writer, QString temporary, DMGBuildOptions options,
    Log log, CancellationToken cancel, std::shared_ptr<Scratch> scratch)
{
    // Calling an empty std::function throws, and the log is optional, so the steps below report
    // through this wrapper.
    const Log say = [log](const QString &line) {
        if (log)
            log(line);
    };
    const DMGDesignConfig &config = options.config;
    const QString appName = QFileInfo(QDir::cleanPath(options.appURL)).fileName();
    const QString volumeName
        = config.volumeName.isEmpty() ? QString(appName).remove(QStringLiteral(".app")) : config.volumeName;

    // The artwork goes into the scratch record as soon as it is there, so any later failure
    // removes the temporary picture.
    auto preparing = prepareArtwork(runner, options.appURL, config, temporary, say, cancel);
    scratch->artwork = co_await std::move(preparing);

    // exists() follows links and is false for a dangling one, hence the second test; remove()
    // takes the link, not its target. The old image has to go because hdiutil convert does not
    // overwrite an existing file. From here on a failed build leaves the user without the previous
    // image.
    if (QFileInfo::exists(options.outputDMGURL) || QFileInfo(options.outputDMGURL).isSymLink())
        QFile::remove(options.outputDMGURL);

    const QString staging = OwnerOnlyTemporary::makeFolder(QStringLiteral("vellport_dmg_"), temporary, 500);
    const QString writableImage = temporaryItem(temporary, QStringLiteral("temp_"), QStringLiteral(".dmg"));
    // Noted before the copy starts, so a build that fails halfway through staging still has its
    // folder removed. The image path is only a name at this point; hdiutil creates the file.
    scratch->staging = staging;
    scratch->writableImage = writableImage;

    const QString stagedApp = QDir(staging).filePath(appName);
    auto copying = onWorkerThread<void>([&] { copyBundle(options.appURL, stagedApp); });
    co_await std::move(copying);
    auto linking = runForPolish(runner, QStringLiteral("ln"), linkArguments(staging), cancel);
    co_await std::move(linking);

    bool artworkStaged = false;
    // Whatever its source, the artwork is brought to twice the window size here, 1320 x 800 pixels
    // for 660 x 400 points. The leading dot hides the folder in Finder. The results of mkpath,
    // copy and sips are not looked at one by one: the check that the staged file exists stands for
    // all of them.
    if (scratch->artwork.path && QFileInfo::exists(*scratch->artwork.path)) {
        const qint64 width = doubledPixels(config.windowWidth);
        const qint64 height = doubledPixels(config.windowHeight);
        const QString backgroundFolder = QDir(staging).filePath(QStringLiteral(".background"));
        const QString stagedArtwork = QDir(backgroundFolder).filePath(QStringLiteral("background.png"));
        QDir().mkpath(backgroundFolder);
        QFile::copy(*scratch->artwork.path, stagedArtwork);
        auto resampling = resample(runner, stagedArtwork, width, height, cancel);
        co_await std::move(resampling);
        artworkStaged = QFileInfo::exists(stagedArtwork);
    }

    say(QStringLiteral("Creating image volume '%1'...").arg(volumeName));
    auto creating
        = runner.run(kHdiutil, createArguments(staging, volumeName, writableImage), ownerOnlyOptions(), cancel);
    const ProcessResult created = co_await std::move(creating);
    if (created.exitCode != 0 || !QFileInfo::exists(writableImage))
        throw makeVellportError(QStringLiteral("Failed to create disk image volume: ") + created.errorOutput, 500);

    if (config.backgroundType != DMGBackgroundType::plain && !artworkStaged)
        throw dmgError(QStringLiteral("The installer artwork could not be prepared. Check the artwork and rebuild."));

    // The mount point is not part of Scratch; this function removes it on each way out below. It
    // does so with rmdir, which cannot delete the contents of a volume that is still mounted
    // there.
    const QString mountPoint = OwnerOnlyTemporary::makeFolder(QStringLiteral("vellport_volume_"), temporary, 500);
    // C++ does not allow co_await inside a catch handler, and undoing a mount has to await a tool.
    // Failures are therefore kept here and dealt with after the try blocks.
    std::exception_ptr failure;
    try {
        auto attaching = runner.run(kHdiutil, attachArguments(writableImage, mountPoint), mountOptions(), cancel);
        const ProcessResult attached = co_await std::move(attaching);
        if (attached.exitCode != 0) {
            failure = std::make_exception_ptr(
                dmgError(QStringLiteral("Could not mount the installer to apply artwork: ") + attached.errorOutput));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        removeMountPoint(mountPoint);
        std::rethrow_exception(failure);
    }

    say(QStringLiteral("   Applying Finder layout on the mounted installer volume..."));
    // Names the picture on the mounted volume, not the one in the staging folder, which is deleted
    // when the build ends.
    const std::optional<QString> background = artworkStaged
        ? std::optional(QDir(mountPoint).filePath(QStringLiteral(".background/background.png")))
        : std::nullopt;
    try {
        auto writing = onWorkerThread<void>([&] { writer.write(mountPoint, appName, config, background); });
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // An ordinary detach, tried only when the layout was written. It must succeed before the
    // conversion, so that everything written to the volume is in the image file.
    if (!failure) {
        try {
            auto detaching = runner.run(kHdiutil, detachArguments(mountPoint, false), mountOptions(), cancel);
            const ProcessResult detached = co_await std::move(detaching);
            if (detached.exitCode != 0) {
                failure = std::make_exception_ptr(dmgError(
                    QStringLiteral("Could not detach the installer after applying artwork: ") + detached.errorOutput));
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Covers a failed layout and a failed or cancelled detach alike: the volume is forced off, its
    // folder removed, and the first failure goes to the caller.
    if (failure) {
        auto unmounting = forceUnmount(runner, mountPoint);
        co_await std::move(unmounting);
        removeMountPoint(mountPoint);
        std::rethrow_exception(failure);
    }
    removeMountPoint(mountPoint);

    say(QStringLiteral("Compressing disk image with %1...").arg(config.compressionFormat));
    auto converting = runner.run(
        kHdiutil, convertArguments(writableImage, config.compressionFormat, options.outputDMGURL), {}, cancel);
    const ProcessResult converted = co_await std::move(converting);
    // Both are checked, as with the writable image: an exit code of 0 without a file is still a
    // failure.
    if (converted.exitCode != 0 || !QFileInfo::exists(options.outputDMGURL))
        throw makeVellportError(QStringLiteral("Failed to compress disk image: ") + converted.errorOutput, 500);

    // Signing comes last because it covers the finished image: converting afterwards would write a
    // new, unsigned file. A failed signature becomes a warning and the build still succeeds, while
    // a cancellation ends it.
    if (options.signingIdentity && !options.signingIdentity->isEmpty()) {
        say(QStringLiteral("Signing DMG with %1...").arg(*options.signingIdentity));
        std::optional<QString> unsignedReason;
        try {
            auto signing = runner.run(
                QStringLiteral("codesign"), signArguments(*options.signingIdentity, options.outputDMGURL), {}, cancel);
            const ProcessResult signedImage = co_await std::move(signing);
            if (signedImage.exitCode == 0) {
                say(QStringLiteral("Success: Code signature applied to DMG"));
            } else {
                // Prefers codesign's own words. With blank error output the exit status is given,
                // for example "codesign exited with status 1".
                const QString detail = signedImage.errorOutput.trimmed();
                unsignedReason = detail.isEmpty()
                    ? QStringLiteral("codesign exited with status %1").arg(signedImage.exitCode)
                    : detail;
            }
        } catch (const CancellationError &) {
            throw;
        } catch (const std::exception &error) {
            unsignedReason = describe(error);
        }
        // The unsigned image still ships, but the user must not be left believing it is signed.
        if (unsignedReason)
            say(QStringLiteral("Warning: The DMG could not be signed and stays unsigned: ") + *unsignedReason);
    }

    say(QStringLiteral("Success: Successfully built DMG: ") + QFileInfo(options.outputDMGURL).fileName());
    co_return options.outputDMGURL;
}

} // namespace DMGBuilderDetail

DMGBuilder::DMGBuilder(ProcessRunner runner, TesseraWriter tesseraWriter)
    : runner(std::move(runner))
    , tesseraWriter(std::move(tesseraWriter))
{
}

void DMGBuilder::removeFolderRecursively(const QString &folder)
{
    QDir(folder).removeRecursively();
}

QCoro::Task<QString> DMGBuilder::build(DMGBuildOptions options, Log log, CancellationToken cancel) const
{
    // The build may outlive the builder that started it.
    const std::function<void(const QString &)> remove = removeFolder;
    // Shared by this coroutine, buildSteps and the clearing task below; if the build is dropped
    // midway, the last of them to let go cleans up through the destructor.
    const auto scratch = std::make_shared<Scratch>();
    std::exception_ptr failure;
    QString built;
    // The exception is held back instead of passing straight through, because the clean-up has to
    // be awaited first. The clean-up does not take the cancellation token, so it also runs in full
    // after a cancelled build.
    try {
        auto building = DMGBuilderDetail::buildSteps(
            runner, tesseraWriter, temporaryDirectory, std::move(options), std::move(log), std::move(cancel), scratch);
        built = co_await std::move(building);
    } catch (...) {
        failure = std::current_exception();
    }
    // Deleting a whole copy of the app takes long enough to freeze a window: it runs on the thread pool, and the
    // build ends, however it ends, only once it is done.
    auto clearing = onWorkerThread<void>([scratch, remove] { scratch->clear(remove); });
    co_await std::move(clearing);
    if (failure)
        std::rethrow_exception(failure);
    co_return built;
}
