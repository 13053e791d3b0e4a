#pragma once

// Turns the user's Xcode project into a signed application bundle: checks the Release Info.plist settings,
// archives the scheme in the Release configuration with the release's version and build number, copies the
// built app out of the archive and re-signs its nested code and then the bundle, innermost first.

#include "ProcessRunner.h"
#include "XcodeProjectInfo.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class XcodeArchiver
{
public:
    using Log = std::function<void(const QString &)>;

    // Returns the path of the exported bundle in a new "vellport_build_<UUID>" folder of `temporaryDirectory`, which
    // the caller removes when it is done with the app (the archiver never does).
    // Throws a VellportError: the Release settings check's own, 500 (archive failed, with the build log's path),
    // 404 (no app in the archive), or the file system's; or the runner's errors. `log` may be called from any
    // thread, also from two at once.
    QCoro::Task<QString> archive(XcodeProjectInfo project, QString scheme, std::optional<QString> signingIdentity,
        std::optional<QString> version, std::optional<qint64> buildNumber, Log log = {}, CancellationToken cancel = {}) const;

    // The milestone line a line of xcodebuild output stands for, or an error line, or nothing.
    struct OutputLine
    {
        enum class Kind { none, milestone, error } kind = Kind::none;
        QString text;
    };
    static OutputLine classifyOutputLine(const QString &trimmedLine);

    static bool isMachOFile(const QString &path);
    // Deepest first; at equal depth files before folders; otherwise the greater path first.
    static bool signingOrder(const QString &first, const QString &second);

    // The build folder's name begins with it; a failed archive's build log is `errorLogName` in that folder.
    static inline const QString buildFolderPrefix = QStringLiteral("vellport_build_");
    static inline const QString errorLogName = QStringLiteral("xcodebuild-error.log");

    ProcessRunner runner;
    // Where the build folder is made; empty: the system's temporary folder.
    QString temporaryDirectory;

private:
    static QCoro::Task<void> signBundle(ProcessRunner runner, QString bundlePath, QString identity, Log log, CancellationToken cancel);
};
