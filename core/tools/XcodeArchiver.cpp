/*
 * Drives a release build as one coroutine whose stages run strictly in turn: settings check,
 * xcodebuild archive, copy of the app out of the archive, then optional signing. Build output is
 * handed over line by line while xcodebuild runs, and each line is sorted into milestone, error or
 * noise before it reaches the caller's log. A failure in any stage up to the copy ends the run
 * with an exception. A refusal by codesign is different: it is logged and counted, and the
 * exported path is still returned.
 */
#include "XcodeArchiver.h"

#include "XcodeEnvironmentValidator.h"
#include "XcodePlistValidator.h"
#include "files/AtomicFile.h"
#include "foundation/OwnerOnlyTemporary.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

// Named, not anonymous: coroutine frames hold these (see "Unity builds" in docs/architecture.md).
namespace XcodeArchiverDetail {

// Remembers the milestone written last, so a milestone repeated by several targets in a row is logged once.
struct MilestoneTracker
{
    // Holds just the latest text, so A, A, B, A is logged as A, B, A. Read and written under
    // `lock`.
    QString last;
    QMutex lock;
};

} // namespace XcodeArchiverDetail

namespace {

using XcodeArchiverDetail::MilestoneTracker;

void writeArchiverLog(const XcodeArchiver::Log &log, const QString &line)
{
    // Callers may leave the log out, and calling an empty std::function would throw.
    if (log)
        log(line);
}

// The text after the first `marker`, up to the next marker or terminator, or the end of the line.
std::optional<QString> nameAfter(const QString &line, const QString &marker, QChar terminator)
{
    // Without the marker there is no name at all, which differs from an empty name when the marker
    // ends the line.
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + marker.size();
    qsizetype end = line.size();
    // Both searches begin behind the first marker, so the text found cannot be the marker itself.
    // For "(in target 'Core' from project 'P')" with marker "in target '" and a quote as
    // terminator, the result is Core.
    const qsizetype nextMarker = line.indexOf(marker, start);
    const qsizetype nextTerminator = line.indexOf(terminator, start);
    if (nextMarker >= 0)
        end = std::min(end, nextMarker);
    if (nextTerminator >= 0)
        end = std::min(end, nextTerminator);
    return line.mid(start, end - start);
}

// One whole line of xcodebuild's output: an error line as it is, a milestone once.
void reportMilestones(const QString &outputLine, MilestoneTracker &tracker, const XcodeArchiver::Log &log)
{
    const QString line = outputLine.trimmed();
    if (line.isEmpty())
        return;
    // The line is trimmed first because several classifier tests look at the start of the line.
    const XcodeArchiver::OutputLine result = XcodeArchiver::classifyOutputLine(line);
    if (result.kind == XcodeArchiver::OutputLine::Kind::error) {
        writeArchiverLog(log, result.text);
    } else if (result.kind == XcodeArchiver::OutputLine::Kind::milestone) {
        // The lock stays held during the log call, so comparing, remembering and logging a
        // milestone form one step and milestones arrive in the order they were remembered. QMutex
        // is not recursive, so the log callback must not lead back into this function on the same
        // thread. Error lines bypass the lock.
        QMutexLocker locker(&tracker.lock);
        if (tracker.last == result.text)
            return;
        tracker.last = result.text;
        writeArchiverLog(log, result.text);
    }
}

// An existing folder counts as success, since mkpath returns true for it.
void ensureFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw makeVellportError(QStringLiteral("Could not create the folder ") + path + QLatin1Char('.'));
}

// isDir follows links, so a link to a folder needs the second test to be kept out.
bool isFolder(const QFileInfo &info)
{
    return info.isDir() && !info.isSymLink();
}

} // namespace

// The tests run from top to bottom and the first match decides, even when it yields no name and
// therefore nothing to log. A line such as "a.swift:3:5: error: x" matches none of the step
// patterns and comes out as an error with its full text.
XcodeArchiver::OutputLine XcodeArchiver::classifyOutputLine(const QString &line)
{
    using Kind = OutputLine::Kind;
    const QString inTarget = QStringLiteral("in target '");
    // A step line that names no target gives a default OutputLine of kind none, which the caller
    // drops.
    auto milestone = [](const QString &before, const std::optional<QString> &name, const QString &after) {
        return name ? OutputLine {Kind::milestone, before + *name + after} : OutputLine {};
    };
    if (line.startsWith(QLatin1String("Resolve Package Graph")))
        return {Kind::milestone, QStringLiteral("   Resolving Swift Package dependencies...")};
    // "=== BUILD TARGET Core OF PROJECT P ===" gives Core, because the name ends at the first
    // space; the other patterns take a quoted name instead.
    if (line.contains(QLatin1String("=== BUILD TARGET")))
        return milestone(QStringLiteral("   Building target '"), nameAfter(line, QStringLiteral("BUILD TARGET "), QLatin1Char(' ')),
            QStringLiteral("'..."));
    // Both spellings give the same text, so a run of compile lines for one target collapses into a
    // single log entry.
    if (line.contains(QLatin1String("CompileSwiftSources")) || line.contains(QLatin1String("CompileSwift ")))
        return milestone(QStringLiteral("   Compiling Swift sources for '"), nameAfter(line, inTarget, QLatin1Char('\'')),
            QStringLiteral("'..."));
    if (line.startsWith(QLatin1String("Ld ")) || line.contains(QLatin1String("Linking ")))
        return milestone(QStringLiteral("   Linking target '"), nameAfter(line, inTarget, QLatin1Char('\'')), QStringLiteral("'..."));
    if (line.startsWith(QLatin1String("CodeSign ")))
        return milestone(QStringLiteral("   Signing target '"), nameAfter(line, inTarget, QLatin1Char('\'')), QStringLiteral("'..."));
    if (line.contains(QLatin1String("error:")))
        return {Kind::error, QStringLiteral("   Error: ") + line};
    return {};
}

// Decides by the first four bytes and not by the name, so executables without an extension are
// found. A file that cannot be opened or is shorter than four bytes is not a match.
bool XcodeArchiver::isMachOFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray magic = file.read(4);
    if (magic.size() != 4)
        return false;
    static const QByteArray magics[] = {
        QByteArray::fromHex("cffaedfe"), QByteArray::fromHex("cefaedfe"), QByteArray::fromHex("feedfacf"),
        QByteArray::fromHex("feedface"), QByteArray::fromHex("cafebabe"), QByteArray::fromHex("bebafeca")};
    return std::find(std::begin(magics), std::end(magics), magic) != std::end(magics);
}

// Comparison for std::sort. Depth is the number of slash-separated parts, so
// X.framework/Versions/B, two parts deeper, sorts before X.framework itself. The last comparison
// leaves no ties between different paths, which makes the order repeatable although the paths come
// from a hash set.
bool XcodeArchiver::signingOrder(const QString &first, const QString &second)
{
    const qsizetype firstDepth = first.split(QLatin1Char('/')).size();
    const qsizetype secondDepth = second.split(QLatin1Char('/')).size();
    if (firstDepth != secondDepth)
        return firstDepth > secondDepth;
    const bool firstIsFolder = isFolder(QFileInfo(first));
    const bool secondIsFolder = isFolder(QFileInfo(second));
    if (firstIsFolder != secondIsFolder)
        return !firstIsFolder;
    return first > second;
}

// The parameters are taken by value because the coroutine frame must own them across suspensions;
// references could dangle once the caller moves on. The members are still read through `this`
// after the first await, so the archiver has to outlive that point.
QCoro::Task<QString> XcodeArchiver::archive(XcodeProjectInfo project, QString scheme, std::optional<QString> signingIdentity,
    std::optional<QString> version, std::optional<qint64> buildNumber, Log log, CancellationToken cancel) const
{
    const ProcessRunner tool = runner;
    writeArchiverLog(log, QStringLiteral("   Checking Release Info.plist paths..."));
    // Named objects and tasks: g++ 12 destroys temporaries inside a co_await expression twice.
    const XcodePlistValidator validator;
    // This comes before the build folder is made, so a project that fails the check leaves no
    // folder behind.
    auto checking = validator.validateReleaseInfoPlists(
        project.projectURL, project.isWorkspace, scheme, version, buildNumber, cancel);
    co_await checking;
    cancel.throwIfCancelled();
    writeArchiverLog(log, QStringLiteral("   Success: Release Info.plist paths verified"));

    // The user's alone: the temporary folder may be shared, and the archive holds the built app.
    const QString buildFolder = OwnerOnlyTemporary::makeFolder(buildFolderPrefix, temporaryDirectory);
    const QString archivePath = buildFolder + QLatin1Char('/') + scheme + QStringLiteral(".xcarchive");
    const QString applications = archivePath + QStringLiteral("/Products/Applications");
    const QString exportFolder = buildFolder + QStringLiteral("/ExportedApp");
    const QString errorLog = buildFolder + QLatin1Char('/') + errorLogName;

    writeArchiverLog(log, QStringLiteral("   Compiling & Archiving ") + scheme + QStringLiteral(" with Xcode..."));
    QStringList arguments {project.isWorkspace ? QStringLiteral("-workspace") : QStringLiteral("-project"),
        QDir::cleanPath(project.projectURL), QStringLiteral("-scheme"), scheme, QStringLiteral("-configuration"),
        QStringLiteral("Release"), QStringLiteral("-archivePath"), archivePath, QStringLiteral("archive")};
    arguments += releaseVersionOverrides(version, buildNumber);

    auto tracker = std::make_shared<MilestoneTracker>();
    ProcessRunOptions options;
    // Whole lines only: an error message cut by a read must reach the log in one piece.
    options.onLine = [tracker, log](const QString &line) { reportMilestones(line, *tracker, log); };
    const QString xcodebuild = QStringLiteral("xcodebuild");
    auto building = tool.run(xcodebuild, arguments, std::move(options), cancel);
    const ProcessResult build = co_await building;

    // A zero exit status alone is not enough: the archive must also exist on disk.
    if (build.exitCode != 0 || !QFileInfo::exists(archivePath)) {
        // Standard error goes first because the failure message takes matching lines in order, so
        // those from standard error win when there are more than it shows.
        const QString combined = build.errorOutput + QLatin1Char('\n') + build.output;
        // A log cut short is not offered as the build's log.
        const bool written = AtomicFile::write(errorLog, combined.toUtf8()).written;
        // The message is built from the text in memory, so it is complete even if the log could
        // not be written.
        QString message = XcodeEnvironmentValidator::archiveFailureMessage(combined);
        if (written)
            message += QStringLiteral("\nFull build log: ") + errorLog;
        throw makeVellportError(message, 500);
    }

    writeArchiverLog(log, QStringLiteral("   Success: Xcode archive created successfully"));
    writeArchiverLog(log, QStringLiteral("   Extracting application bundle..."));
    QString builtApp;
    // entryList returns bare names, hence the folder put in front below. A missing Applications
    // folder gives an empty list and ends in the 404 error.
    for (const QString &entry : QDir(applications).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        // suffix() is the part after the last dot, so "My.Tool.app" matches. The first match in
        // directory order is taken.
        if (QFileInfo(entry).suffix() == QLatin1String("app")) {
            builtApp = applications + QLatin1Char('/') + entry;
            break;
        }
    }
    if (builtApp.isEmpty())
        throw makeVellportError(QStringLiteral("Could not find built .app in archive at ") + applications, 404);

    ensureFolder(exportFolder);
    const QString exported = exportFolder + QLatin1Char('/') + QFileInfo(builtApp).fileName();
    // Passing an error code makes the copy report failure here instead of throwing a
    // filesystem_error, so callers get a VellportError.
    std::error_code failure;
    // Symbolic links stay links: a framework's version links must not turn into copies.
    std::filesystem::copy(builtApp.toStdString(), exported.toStdString(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, failure);
    if (failure)
        throw makeVellportError(QStringLiteral("Could not copy ") + QFileInfo(builtApp).fileName()
            + QStringLiteral(" out of the archive: ") + QString::fromStdString(failure.message()) + QLatin1Char('.'));

    // An absent identity and an empty one mean the same: the app is returned as it came out of the
    // archive.
    if (signingIdentity && !signingIdentity->isEmpty()) {
        writeArchiverLog(log, QStringLiteral("   Signing application bundle with ") + *signingIdentity + QStringLiteral("..."));
        auto signing = signBundle(tool, exported, *signingIdentity, log, cancel);
        co_await signing;
    } else {
        writeArchiverLog(log, QStringLiteral("   Success: Extracted ") + QFileInfo(exported).fileName());
    }
    co_return exported;
}

// Collects the nested code, sorts it and runs codesign on one path at a time. A non-zero exit does
// not stop the loop or throw, so a normal return does not prove that each signature succeeded; the
// log tells.
QCoro::Task<void> XcodeArchiver::signBundle(
    ProcessRunner runner, QString bundlePath, QString identity, Log log, CancellationToken cancel)
{
    QSet<QString> collected;
    QDirIterator entries(bundlePath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        cancel.throwIfCancelled();
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        // Linked items inside the bundle are reached through their real path as well, so following
        // links would sign the same code under two names.
        if (info.isSymLink() || !info.exists())
            continue;
        const QString extension = info.suffix();
        if (info.isDir()) {
            if ((extension == QLatin1String("xpc") || extension == QLatin1String("app")) && path != bundlePath) {
                collected.insert(path);
            } else if (extension == QLatin1String("framework")) {
                collected.insert(path);
                // This folder's name has no extension, so the suffix tests would not collect it;
                // it is added by hand as a separate signing target.
                const QString version = path + QStringLiteral("/Versions/B");
                if (QFileInfo::exists(version))
                    collected.insert(version);
            }
        } else if (extension == QLatin1String("dylib") || extension == QLatin1String("so") || isMachOFile(path)) {
            collected.insert(path);
        }
    }
    QStringList order(collected.begin(), collected.end());
    std::sort(order.begin(), order.end(), &XcodeArchiver::signingOrder);
    // The bundle goes last because its signature seals the nested code; signing anything inside it
    // afterwards would invalidate that seal.
    order.append(bundlePath);

    int warnings = 0;
    const QString codesign = QStringLiteral("codesign");
    for (const QString &path : std::as_const(order)) {
        // --force replaces a signature that is already there, which codesign would otherwise
        // refuse to do. The runtime option turns on the hardened runtime, and --timestamp asks for
        // a secure timestamp.
        const QStringList arguments {QStringLiteral("--force"), QStringLiteral("--sign"), identity,
            QStringLiteral("--options"), QStringLiteral("runtime"), QStringLiteral("--timestamp"), path};
        ProcessRunOptions diagnostics;
        diagnostics.captureLimit = ProcessRunner::diagnosticCaptureLimit;
        auto pending = runner.run(codesign, arguments, diagnostics, cancel);
        // Each run is awaited before the next starts, since an outer signature depends on the
        // finished inner ones.
        const ProcessResult result = co_await pending;
        if (result.exitCode == 0)
            continue;
        // Every refusal counts, so that a failed signature never ends in the success line.
        QString note = result.errorOutput.trimmed();
        // The path is filled in last, so a percent sequence inside it is not taken for a
        // placeholder.
        if (note.isEmpty())
            note = QStringLiteral("codesign exited with status %1 for %2").arg(result.exitCode).arg(path);
        ++warnings;
        writeArchiverLog(log, QStringLiteral("   Warning: Codesign note: ") + note);
    }
    if (warnings == 0)
        writeArchiverLog(log, QStringLiteral("   Success: Code signature applied successfully"));
    else
        writeArchiverLog(log, QStringLiteral("   Warning: Code signature applied with %1 warning(s) \u2014 check logs above").arg(warnings));
}
