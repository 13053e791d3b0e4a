#pragma once

// Publishes one release into the app's website git repository: clones a missing folder from its remote, copies
// the disk image, writes the notes and the icon, refreshes the download page, then (with commit and push on)
// commits exactly the release files with the feed, brings them onto the publishing branch, pushes and calls the
// deploy hook. Also decides, afterwards, whether a pushed release is live.

#include "WebsitePublishingCheckout.h"
#include "WebsiteRepositoryInspector.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "foundation/VellportError.h"
#include "profiles/ReleaseManifest.h"
#include "profiles/WebDeployConfig.h"
#include "tools/ProcessRunner.h"
#include "tools/SystemGitCommandRunner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

class QNetworkAccessManager;

class WebDeployer
{
public:
    // An empty session: the process's shared one (main thread).
    explicit WebDeployer(ProcessRunner runner = ProcessRunner(),
        WebsiteRepositoryInspector repositoryInspector
        = WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>()),
        QNetworkAccessManager *session = nullptr, std::shared_ptr<Clock> clock = Clock::system());

    // Writes the release's files into the website folder (`config.websiteRepoPath`) and, with
    // `config.gitCommitAndPush`, commits and pushes them and calls the deploy hook. True when pushed; false when
    // the files were only written. Throws VellportError with a sentence for the user, or CancellationError.
    // `onLog` gets progress lines, and the push's output as it arrives, from any thread.
    // With commit and push the folder is `publishing`, a clone of the publishing branch (WebsitePublishingCheckout);
    // without it nothing is written (notFromPublishingCheckoutSentence). The release goes where the website folder's
    // own push goes, onto the newest of the branch at those addresses, and only while each still holds what it held
    // when the clone was made: a branch rewritten or deleted since gets nothing (OriginPublishingBranch::movedError),
    // and with several addresses none gets anything until each of them has answered a dry run. Some of them taking it
    // and another refusing throws WebsitePushIncomplete; `cancel` ending the push throws WebsitePushStopped, saying
    // which addresses hold the release when asked right after. Given a clone that holds the release's commit already
    // (commitRelease), only pushes it.
    QCoro::Task<bool> deploy(WebDeployConfig config, QString dmgPath, QString appName, QString version, QString build,
        QString releaseNotes, std::optional<QByteArray> appIconData, std::function<void(const QString &)> onLog = {},
        CancellationToken cancel = {}, std::optional<WebsitePublishingCheckout> publishing = std::nullopt) const;

    // The first half of deploy with commit and push, so that a commit git won't make is known before anything is
    // public: writes the release's files into the clone `publishing` and commits exactly them with the feed. Every git
    // run in the clone that reads or writes its work tree, index or commits (the checks, add, commit, a rebase) takes
    // the website folder's own settings (and the clone its attributes file), so the commit is the one the folder's own
    // `git commit` would make: its identity, its signature, its line endings, its filters, its ignore rules, and the
    // folder's hooks that decide a commit (WebsiteHooks). What the commit stores with Git LFS is then uploaded to every
    // push address (WebsiteLfsObjects), and the folder's pre-push hook decides the push to each, before any branch
    // moves. Gives `publishing` holding the commit. Throws as deploy does; a `git add` git refuses throws stagingError,
    // a commit commitError, a hook that refuses WebsiteHooks::refusalError, a file the ignore rules leave out
    // ignoredReleaseFileError.
    QCoro::Task<WebsitePublishingCheckout> commitRelease(WebDeployConfig config, QString dmgPath, QString appName,
        QString version, QString build, QString releaseNotes, std::optional<QByteArray> appIconData,
        std::function<void(const QString &)> onLog, CancellationToken cancel,
        WebsitePublishingCheckout publishing) const;

    // The log line deploy() gives just before it begins to push begins with it; the branch's name and ")..." follow.
    // Before it nothing was pushed anywhere.
    inline static const QString pushStartingLinePrefix = QStringLiteral("Deploying to remote repository (origin/");
    // The log line deploy() gives once every place the release goes holds it begins with it; the branch's name
    // follows. Whatever deploy() does after it, the release is public.
    inline static const QString pushLandedLinePrefix = QStringLiteral("Success: Release pushed to origin/");
    // The log line deploy() gives when some of the push targets hold the release and another refused it begins
    // with it: the release may be public, and deploy() fails.
    inline static const QString pushPartlyLandedLinePrefix = QStringLiteral("Warning: The release reached ");

    // Why a release that commits and pushes was refused without a clone of the publishing branch.
    inline static const QString notFromPublishingCheckoutSentence
        = QStringLiteral("A release is committed and pushed only from a fresh copy of the website's publishing branch, "
                         "never in the website folder itself; nothing was written.");

    // Whether the public feed carries exactly the release's item and the download serves exactly its size; false
    // as soon as `cancel` is cancelled.
    QCoro::Task<bool> isPublicationLive(ReleaseManifest manifest, CancellationToken cancel = {}) const;
    QCoro::Task<bool> isDownloadLive(WebsitePublication publication, CancellationToken cancel = {}) const;

    // The error of a failed git step: "<prefix>: <detail>", with the authentication sentence and a
    // "Diagnostic: " line when git's message shows failed authentication; git's exit status as the code.
    static VellportError gitCommandError(const QString &prefix, const ProcessResult &result);

    // The error of a `git add` of the release's files git refused: all of its words (a failed filter's own among them,
    // boundedToolWords) and, when they tell of line endings or of a filter the website folder's attributes name (Git
    // LFS's among them), the settings to look at; otherwise as gitCommandError. git's exit status as the code.
    static VellportError stagingError(const ProcessResult &result);

    // The error of a release commit git refused: git's decisive words and, when they tell of the author's identity or
    // of signing, the settings to look at in the website folder's git configuration; git's exit status as the code.
    static VellportError commitError(const ProcessResult &result);

    // The commit message of a release.
    static QString commitMessage(const QString &appName, const QString &version, const QString &build);

    static constexpr std::chrono::seconds deployHookTimeout {10};
    // Seconds each address is given to say what its branch holds after a stop ended the push.
    static constexpr double stopCheckTimeout = 10;

    ProcessRunner runner;
    WebsiteRepositoryInspector repositoryInspector;
    QPointer<QNetworkAccessManager> session;

private:
    QNetworkAccessManager *effectiveSession() const;
    // The checks before anything is written (with commit and push) and the release's files written into the folder;
    // gives the paths of the release's files, the feed's among them.
    QCoro::Task<QStringList> writeRelease(WebDeployConfig config, QString dmgPath, QString appName, QString build,
        QString releaseNotes, std::optional<QByteArray> appIconData, std::function<void(const QString &)> onLog,
        CancellationToken cancel, std::optional<WebsitePublishingCheckout> publishing) const;
    // The inspector for the clone `publishing`: its git takes the website folder's settings, as every other git run
    // there does, so its status reads the files as the commit will.
    WebsiteRepositoryInspector inspectorIn(const WebsitePublishingCheckout &publishing) const;
    // After the folder's commit hooks ran in the clone `publishing`: its work tree and index brought back to the
    // release commit (git with `inFolder`), then the clean-folder check of the push, made now.
    QCoro::Task<void> restoreCommittedTree(WebDeployConfig config, ProcessRunOptions inFolder, CancellationToken cancel,
        WebsitePublishingCheckout publishing) const;
    QCoro::Task<bool> pushRelease(WebDeployConfig config, QString folder, QString branch,
        std::function<void(const QString &)> onLog, CancellationToken cancel,
        WebsitePublishingCheckout publishing) const;
    // The release's commit onto every address the website folder pushes to.
    QCoro::Task<void> pushToAddresses(QString folder, QString branch, std::function<void(const QString &)> onLog,
        CancellationToken cancel, WebsitePublishingCheckout publishing) const;
    // The push itself: the release's commit to the addresses at `indexes` side by side, each while its branch is at
    // the commit `seen` names; an address git says refused it is asked what its branch holds. Throws
    // WebsitePushIncomplete, VellportError and CancellationError.
    QCoro::Task<void> pushEverywhere(QString folder, QString branch, WebsiteRemote remote, QList<qsizetype> indexes,
        QHash<qsizetype, QString> seen, std::function<void(const QString &)> onLog, CancellationToken cancel) const;
    // After a stop that ended pushEverywhere: each address is asked once, within stopCheckTimeout and whatever the
    // stop, whether its branch holds the release's commit. Throws WebsitePushStopped.
    QCoro::Task<void> askAfterStop(
        QString folder, QString branch, WebsiteRemote remote, QList<qsizetype> indexes) const;
    QCoro::Task<void> callDeployHook(
        QString address, std::function<void(const QString &)> onLog, CancellationToken cancel) const;

    std::shared_ptr<Clock> m_clock;
};
