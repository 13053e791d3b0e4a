// Stages 2 and 3: the built app's inspection and feed address, the release-notes file and the disk image.

#include "PipelineRun.h"
#include "ReleaseFileNames.h"
#include "files/AtomicFile.h"
#include "foundation/VellportError.h"

#include <QDir>

namespace {

// Creates the folder with its missing parents, so both the notes and the disk image can be written
// whichever comes first. An existing folder is left as it is.
QString outputFolder(const QString &expanded)
{
    QDir().mkpath(expanded);
    return expanded;
}

} // namespace

// Inspects the built app through the engine and hands its metadata to the later stages. The run is
// held by reference across the wait, so it must outlive the task, while the path is copied into
// the coroutine.
QCoro::Task<AppInfo> PipelineManager::inspectStage(PipelineRun &run, QString appURL)
{
    const ProjectProfile &profile = run.profile;
    appendLog(QStringLiteral("\n[2/6] Codesigning & Verifying Application Bundle"));
    updateStep(QStringLiteral("inspect"), StepStatus::running, QStringLiteral("Inspecting metadata & signatures..."));
    auto inspecting = engine(m_engines->inspect(appURL, run.cancel));
    const AppInfo app = co_await inspecting;

    // An empty appcast path means the app ships no feed, as in a local test build, whose preflight
    // clears it; then there is no address to compare.
    if (!profile.sparkle.appcastPath.isEmpty()) {
        const QString expected = embeddedFeedAddress(profile);
        // An app without a feed address reads as "none", which fails the comparison and also
        // completes the sentence in the error.
        const QString found = app.sparkleFeedURL.value_or(QStringLiteral("none"));
        if (found != expected) {
            throw makeVellportError(QStringLiteral("The built app's Sparkle feed URL does not match this app's release "
                                                   "profile. Expected ")
                + expected + QStringLiteral(", found ") + found
                + QStringLiteral(". Update the Sparkle download URL pattern and try again."));
        }
    }
    // Set only after the feed check, so an app refused for its address is never shown as this
    // run's result.
    setAppInfo(app);

    appendLog(QStringLiteral("   Success: Name:           ") + app.displayName);
    appendLog(QStringLiteral("   Success: Bundle ID:      ") + app.bundleIdentifier);
    appendLog(QStringLiteral("   Success: Version:        v") + app.version + QStringLiteral(" (Build ") + app.build
        + QLatin1Char(')'));
    appendLog(QStringLiteral("   Success: Architectures:  ") + app.architectures.join(QStringLiteral(", ")));
    appendLog(QStringLiteral("   Success: Codesigned:     ")
        + (app.isCodesigned
                ? QStringLiteral("Yes (") + app.signingTeam.value_or(QStringLiteral("Developer ID")) + QLatin1Char(')')
                : QStringLiteral("Ad-hoc")));
    updateStep(QStringLiteral("inspect"), StepStatus::succeeded,
        QLatin1Char('v') + app.version + QStringLiteral(" (Build ") + app.build + QLatin1Char(')'));
    checkCancelled(run);
    co_return app;
}

// Writes the notes before the image, and returns the path of the finished image. Failing to save
// the notes doesn't stop the packaging.
QCoro::Task<QString> PipelineManager::packageStage(PipelineRun &run, QString appURL, AppInfo app)
{
    const ProjectProfile &profile = run.profile;
    appendLog(QStringLiteral("\n[3/6] Packaging Disk Image (DMG)"));
    updateStep(QStringLiteral("notes"), StepStatus::running, QStringLiteral("Exporting release notes..."));
    const auto [notesURL, notesText]
        = writeReleaseNotes(run.releaseNotes, profile.appName, app.version, profile.outputDirectory, run.kind);
    // Both are kept on the run for later use. An empty path beside a filled text marks notes that
    // could not be saved.
    run.notesURL = notesURL;
    run.notesText = notesText;
    if (notesURL.isEmpty()) {
        // The text still goes into the feed, the website and the record; the file is not there to point to.
        updateStep(QStringLiteral("notes"), StepStatus::skipped, QStringLiteral("Not saved"));
    } else {
        updateStep(QStringLiteral("notes"), StepStatus::succeeded,
            runOutputBaseName(profile.appName, run.isLocalTestBuild()) + QStringLiteral(".md"));
    }
    // Looks for a stop before the image build begins, so one asked for while the notes were
    // written doesn't wait for it.
    checkCancelled(run);

    updateStep(QStringLiteral("dmg"), StepStatus::running, QStringLiteral("Packaging disk image..."));
    auto building = buildDiskImage(run, appURL);
    co_return co_await building;
}

// Returns the path and the text of the notes. The path is empty when the write failed, but the
// text is always filled.
std::pair<QString, QString> PipelineManager::writeReleaseNotes(const std::optional<QString> &notes,
    const QString &appName, const QString &version, const QString &outputDirectory, PipelineRunKind kind)
{
    // Missing notes and notes of only white space get a default text: for an app Foo at version
    // 1.2 it starts with "# What's New in Foo v1.2". Other notes are kept exactly as given,
    // without trimming.
    const QString text = !notes || notes->trimmed().isEmpty()
        ? QStringLiteral("# What's New in ") + appName + QStringLiteral(" v") + version
            + QStringLiteral("\n\n- Release build for macOS.\n- Performance and stability improvements.")
        : *notes;
    // The disk image takes its name from the same base, so the two files of a run differ only in
    // their ending.
    const QString fileName
        = runOutputBaseName(appName, kind == PipelineRunKind::localTestBuild) + QStringLiteral(".md");
    const QString path = QDir(outputFolder(expandTilde(outputDirectory))).filePath(fileName);

    const AtomicFile::Result written = AtomicFile::write(path, text.toUtf8());
    if (written) {
        appendLog(QStringLiteral("   Success: Release notes saved to ") + fileName);
        return {path, text};
    }
    // Not fatal: the text still goes into the feed, the website and the release record.
    appendLog(QStringLiteral("   Warning: Release notes could not be saved to ") + path + QStringLiteral(": ")
        + written.reason);
    return {QString(), text};
}

QCoro::Task<QString> PipelineManager::buildDiskImage(PipelineRun &run, QString appURL)
{
    const ProjectProfile &profile = run.profile;
    const QString folder = outputFolder(expandTilde(profile.outputDirectory));

    DMGBuildOptions options;
    options.appURL = appURL;
    options.outputDMGURL
        = QDir(folder).filePath(runOutputBaseName(profile.appName, run.isLocalTestBuild()) + QStringLiteral(".dmg"));
    // A copy, so the default name and the expanded paths below don't change the profile.
    options.config = profile.dmgDesign;
    // An app named Foo without a volume name gets "Foo Installer".
    if (options.config.volumeName.isEmpty())
        options.config.volumeName = profile.appName + QStringLiteral(" Installer");
    // Goes through pointers so that both paths are changed in place. An unset path stays unset,
    // and one that doesn't start with a tilde is passed on as it stands.
    for (std::optional<QString> *path : {&options.config.backgroundPath, &options.config.retinaBackgroundPath}) {
        if (*path && path->value().startsWith(QLatin1Char('~')))
            **path = expandTilde(**path);
    }
    options.signingIdentity = run.signingIdentity;

    // The tool's output goes through the inbox, from which the streaming loop or the next
    // appendLog moves it into the visible log.
    auto building = engine(m_engines->buildDiskImage(options, logInbox()->callback(), run.cancel));
    co_return co_await building;
}
