#pragma once

// Adds the Sparkle package to a user's app project in each form the project has: the xcodegen spec
// ("project.yml", then regenerated), the package manifest ("Package.swift") and the Xcode project file. Each edit
// looks for the package first and changes nothing when it is there. The project configuration also points
// INFOPLIST_FILE at the app's Info.plist; the helper wiring uses the same edits with its own differences.

#include "tools/ProcessRunner.h"
#include "updates/TextFileAccess.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class SparklePackageReference
{
public:
    inline static const QString productName = QStringLiteral("Sparkle");
    inline static const QString repositoryPath = QStringLiteral("sparkle-project/Sparkle");
    inline static const QString repositoryURL = QStringLiteral("https://github.com/sparkle-project/Sparkle");
    inline static const QString repositoryGitURL = QStringLiteral("https://github.com/sparkle-project/Sparkle.git");
    inline static const QString minimumVersion = QStringLiteral("2.0.0");

    // "project.yml" in the project folder, else in its parent; nothing when neither exists.
    static std::optional<QString> findSpec(const QString &projectFolder);

    // The configuration's spec edit: INFOPLIST_FILE under "settings:", the package and the dependency entry.
    // Returns the spec's folder when the spec was rewritten (so it is regenerated). Throws when it cannot be written.
    static std::optional<QString> configureSpec(
        const QString &projectFolder, const QString &infoPlistPath, const UpdateLog &log);
    // The helper wiring's spec edit of `spec`; returns its folder when rewritten. Throws when it cannot be written.
    static std::optional<QString> integrateSpec(const QString &spec, const UpdateLog &log);

    // Runs "xcodegen generate" in the spec's folder; logs `successLine` when it exits with 0. Never fails: false when
    // the tool could not be run or rejected the spec.
    static QCoro::Task<bool> regenerate(ProcessRunner runner, QString specFolder, QString successLine, UpdateLog log);

    // Adds the package to the package-level dependencies of "Package.swift" (in the project folder, else its
    // parent). Throws when it cannot be written.
    static void editManifest(const QString &projectFolder, const UpdateLog &log);

    // The configuration's project-file edit: INFOPLIST_FILE in every configuration of the app's targets, Info.plist
    // out of their resources, the package reference and the product in each target. Throws when the project
    // cannot be opened or written.
    static void configureProjectFile(const QString &projectPath, const QString &projectFolder,
        const QString &projectName, const QString &infoPlistPath, const UpdateLog &log);
    // The helper wiring's project-file edit, for the targets of `appName`; a failure becomes a warning line.
    static void integrateProjectFile(
        const QString &projectPath, const QString &projectFolder, const QString &appName, const UpdateLog &log);

    // The text with the package added to the package-level "dependencies: [" of the `Package(...)` call;
    // nothing when there is none (a target's dependency list is no place for a package).
    static std::optional<QString> manifestWithPackage(const QString &manifest);
};
