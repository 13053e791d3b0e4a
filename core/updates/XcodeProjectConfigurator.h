#pragma once

// Makes a user's app project ready for Sparkle updates: the three update keys in every Info.plist (or a new
// one), INFOPLIST_FILE and the Sparkle package in every form the project has; scaffolds the website folder's
// downloads and first feed; and finds the project's updater helper source file.

#include "foundation/VellportError.h"
#include "tools/ProcessRunner.h"
#include "tools/XcodeProjectInfo.h"
#include "updates/TextFileAccess.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class XcodeProjectConfigurator
{
public:
    explicit XcodeProjectConfigurator(ProcessRunner runner = ProcessRunner());

    // Runs the xcodegen regeneration.
    ProcessRunner runner;

    // Writes "SUFeedURL", "SUPublicEDKey" and "SUEnableAutomaticChecks" into the project's Info.plists (or
    // creates one), then adds the package and INFOPLIST_FILE to the spec, the manifest and the project file.
    // Returns true; throws VellportError on any failure (earlier changes stay), CancellationError when
    // cancelled before an Info.plist is updated, and refuses an empty project path.
    QCoro::Task<bool> configureProject(QString projectPath, QString feedURL, QString publicKey, UpdateLog log = {},
        CancellationToken cancel = {}) const;
    // The same for the project the pipeline has read.
    QCoro::Task<bool> configureProject(XcodeProjectInfo project, QString feedURL, QString publicKey, UpdateLog log = {},
        CancellationToken cancel = {}) const;

    // Gives the website folder "downloads" and a first "downloads/appcast.xml", and puts a download button on
    // an "index.html" that does not link the app's disk image yet. True when it changed anything. Throws
    // VellportError when a folder or file cannot be written, and refuses an empty folder path.
    static bool configureWebsite(
        const QString &websiteRepoPath, const QString &appName, const QString &feedURL, const UpdateLog &log = {});

    // The "SparkleUpdater.swift" of the project or workspace at `projectPath`: first at the usual places below
    // the project's folder, then the first one a walk of that folder meets. Nothing when none is found or the
    // folder cannot be listed. Only reads the file system and may take as long as the walk: call it off the
    // main thread.
    static std::optional<QString> findSparkleUpdaterFile(const QString &projectPath, const QString &appName);

    // The errors for an empty project or website path, which would otherwise mean the current folder.
    static VellportError missingProjectError();
    static VellportError missingWebsiteError();
};
