#pragma once

// Turns a signed app into the compressed installer disk image of a release: stages the app beside a link to
// /Applications and the artwork, creates a writable image, mounts it, writes the Finder layout, unmounts,
// compresses and, with an identity, signs it. Every tool runs through the process runner.

#include "DMGBuildOptions.h"
#include "TesseraWriter.h"
#include "foundation/Cancellation.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class DMGBuilder
{
public:
    // A default builder may be made on any thread: the writer reads the screen when it writes.
    explicit DMGBuilder(ProcessRunner runner = ProcessRunner(), TesseraWriter tesseraWriter = TesseraWriter());

    // Returns options.outputDMGURL once the image is complete. Progress lines go to `log` (any thread the
    // build runs on). Throws VellportError with the user-facing sentence, TesseraError from the layout
    // writer, or what the process runner throws (time-out, CancellationError).
    QCoro::Task<QString> build(
        DMGBuildOptions options, std::function<void(const QString &)> log = {}, CancellationToken cancel = {}) const;

    ProcessRunner runner;
    TesseraWriter tesseraWriter;
    // Where the build's temporary folders and files are made; empty: the system's temporary folder.
    QString temporaryDirectory;
    // Deletes the staging folder, a whole copy of the app, with everything in it: on the thread pool, awaited,
    // so the build ends once it is gone. Tests put in one they can hold.
    std::function<void(const QString &folder)> removeFolder = &DMGBuilder::removeFolderRecursively;

    static void removeFolderRecursively(const QString &folder);

    // Seconds the mount and unmount calls may take.
    static constexpr double mountTimeout = 30;
};
