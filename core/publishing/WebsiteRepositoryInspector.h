#pragma once

// Reads a website repository without changing it (apart from a fetch of the publishing branch and the
// credential helper setting): whether the folder is a repository root, its branch, its changes, its origin
// and how far the publishing branch on origin lags. Never fails: every problem is the status's blocker.

#include "WebsiteRepositoryStatus.h"
#include "foundation/Cancellation.h"
#include "profiles/WebDeployConfig.h"
#include "tools/GitCommandRunning.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

// A branch or status command of the inspection exited with a non-zero status. It carries git's words
// (GitCredentialHelper::failedRunWords), which decide what the user does next (a filter whose program is missing, a
// broken index); without them, the platform's generic description.
class WebsiteInspectionError : public std::exception
{
public:
    enum class Kind { commandFailed };
    explicit WebsiteInspectionError(const QString &words = {})
        : m_words(words.toUtf8())
    {
    }
    Kind kind = Kind::commandFailed;
    const char *what() const noexcept override
    {
        return m_words.isEmpty() ? "The operation couldn’t be completed." : m_words.constData();
    }
    friend bool operator==(const WebsiteInspectionError &, const WebsiteInspectionError &) = default;

private:
    QByteArray m_words;
};

class WebsiteRepositoryInspector
{
public:
    // `homeDirectory` empty: the user's home folder (for a website path beginning with "~").
    explicit WebsiteRepositoryInspector(std::shared_ptr<const GitCommandRunning> git, QString homeDirectory = {});

    // The folder's status without the commit count. `allowing`: repository paths whose changes don't count, in any
    // spelling the Mac's file system takes for git's (isSameWebsiteName). With `requiringCleanCheckout`, changes
    // and another branch are blockers. Throws
    // CancellationError once `cancel` ends a git command; never fails otherwise.
    QCoro::Task<WebsiteRepositoryStatus> inspect(WebDeployConfig config, QSet<QString> allowing,
        bool requiringCleanCheckout, CancellationToken cancel = {}) const;

    // `inspect` without the clean-checkout rule, then the publishing branch on origin: that it exists, that
    // `appName` is a file name and no path a release of it writes leads out of the repository, into its ".git"
    // folder or, on the fetched branch, meets an entry it can't be written through or into (committedEntryRefusal:
    // the blocker is the sentence the pre-flight refuses the release with), that the website's ignore rules leave out
    // no file it adds to the branch (ignoredReleaseFileRefusal), that no filter the folder's settings
    // require for its files names a program git can't start (requiredFilterRefusal), and how many local commits it
    // lacks. A git that outlives its time limit on the folder itself is told as WebsiteRemote::tookTooLong.
    QCoro::Task<WebsiteRepositoryStatus> inspectPublishingDestination(
        WebDeployConfig config, QString appName, CancellationToken cancel = {}) const;

    struct Destination
    {
        WebsiteRepositoryStatus status;
        // Branch names on origin, in the order a file browser lists names; empty on any failure.
        QStringList branches;
    };
    // inspectPublishingDestination and the branch names on origin, with one listing of origin's branches for both.
    QCoro::Task<Destination> inspectPublishingDestinationAndBranches(
        WebDeployConfig config, QString appName, CancellationToken cancel = {}) const;
    // The branch names of `git ls-remote --heads` output, in the order a file browser lists names.
    static QStringList branchNames(const QString &listing);
    // Local branch names in the same order, each named by its ref below "refs/heads/" (git's short form would
    // turn a branch that shares a tag's name into "heads/<name>"); empty on any failure.
    QCoro::Task<QStringList> localBranches(WebDeployConfig config) const;

    // What the inspection says of a website folder that is not the top of a git working tree.
    static inline const QString notRepositoryRootSentence
        = QStringLiteral("The website folder must be the root of a Git repository before shipping.");
    // Whether `folder` is the top of a git working tree, told from its ".git" alone without running git: a folder
    // git takes for a repository (HEAD, objects and refs, the last two in the common folder of a linked worktree)
    // or a file pointing at one ("gitdir: "). A plain folder, a folder inside a repository and a broken ".git" are
    // none, as `git rev-parse --show-toplevel` finds. For what is asked at every redraw, where git can't run.
    static bool isRepositoryRoot(const QString &folder);

    // The refusal of a filter the settings of `folder` require (filter.<driver>.required) for a file it tracks, whose
    // program git can't start: the release's clone checks out every file anew, so its first status reads each through
    // its filters and fails there, after the build; the folder's own status trusts what its index recorded of them.
    // Every program its command line starts is looked for as the shell git runs it with would look (a pipeline's or a
    // list's each); git is asked with no content (`hash-object --stdin`) only for a lone program that can't be found,
    // so no filter of the user's runs here. None when every such program is found, or can't be told (an expansion).
    QCoro::Task<std::optional<QString>> requiredFilterRefusal(QString folder, CancellationToken cancel = {}) const;

    // The paths of `git status --porcelain=v1 -z` output, one per change.
    static QStringList statusPaths(const QString &output);
    // The configured branch trimmed, or "main".
    static QString publishingBranch(const WebDeployConfig &config);
    // The website folder with a leading "~" expanded.
    QString folderPath(const WebDeployConfig &config) const;
    const QString &homeDirectory() const { return m_homeDirectory; }

    std::shared_ptr<const GitCommandRunning> git;

private:
    QString m_homeDirectory;
};
