#pragma once

// The rules a new release's build must keep against what is already published: the feed committed on the
// website's publishing branch and the feed the public site serves. Every build in them must be a whole number
// of at least 1, a new build must be higher than all of them, and a release's feed must hold exactly one
// matching item.

#include "foundation/VellportError.h"
#include "profiles/ProjectProfile.h"
#include "tools/ProcessRunner.h"
#include "updates/ReleaseFeedFailure.h"
#include "updates/SparkleFeedItem.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class PublishingBranchFetch;
class QNetworkAccessManager;

inline const QString kReleaseFeedErrorDomain = QStringLiteral("Vellport.ReleaseFeed");

// An error of the feed rules: domain "Vellport.ReleaseFeed", code 400.
VellportError releaseFeedError(const QString &message);

class ReleaseFeedValidator
{
public:
    // `homeDirectory` empty: the user's home folder ("~" in the website path). The live feed's time limit counts
    // on `clock`.
    explicit ReleaseFeedValidator(
        ProcessRunner runner = ProcessRunner(), QString homeDirectory = {}, std::shared_ptr<Clock> clock = nullptr);

    ProcessRunner runner;

    // An optional sign and decimal digits only, fitting 64 bits; nothing otherwise.
    static std::optional<qint64> wholeNumber(const QString &text);
    // A whole number of at least 1; nothing otherwise.
    static std::optional<qint64> buildValue(const QString &text);

    // The feed's items in document order; throws when the feed is invalid or holds an invalid build.
    static QList<SparkleFeedItem> validatedFeedItems(const QString &feedText);
    // The same, the sentences naming the feed as `named` does ("The update feed <path> on ...") where the rules'
    // own say "The update feed".
    static QList<SparkleFeedItem> validatedFeedItems(const QString &feedText, const QString &named);

    // One more than the highest build of the feeds (1 when they hold none); throws for an invalid feed or when
    // the highest build is the largest 64-bit number.
    static qint64 nextAllowedBuild(const QStringList &feedTexts);

    // Throws unless `build` is at least the next allowed build of the feeds.
    static void requireUnpublishedBuild(qint64 build, const QStringList &feedTexts);

    // Throws unless the feed holds exactly one item of the build and that item carries the release's short
    // version, download address, signature and length.
    static void requireMatchingItem(const QString &feedText, const QString &shortVersion, const QString &build,
        const QString &downloadURL, const QString &signature, const QString &length);

    // The same rules over items a caller has already read from one feed (its text within the entity bound).
    static void requireValidBuilds(const QList<SparkleFeedItem> &items);
    static void requireUnpublishedBuild(qint64 build, const QList<SparkleFeedItem> &items);
    static void requireMatchingItem(const QList<SparkleFeedItem> &items, const QString &shortVersion,
        const QString &build, const QString &downloadURL, const QString &signature, const QString &length);

    // The feeds published for the profile: the one committed on the publishing branch, then the live one, each
    // when present (combined against the profile's release history); an empty list at once when the profile has no
    // feed. Throws placeholderFeedRefusal's sentence
    // before git or the network is asked, the feed rules' errors,
    // ReleaseFeedFailure and the runner's failures; when the live feed gets no answer, a sentence naming its address
    // and the transport's reason; CancellationError once `cancel` ends a git command or the request.
    QCoro::Task<QStringList> publishedFeeds(
        ProjectProfile profile, QNetworkAccessManager *session, CancellationToken cancel = {}) const;

    // The address the live feed is read from: the download pattern with "{app}" the app's name and "{dmg}"
    // "appcast.xml".
    static QString liveFeedAddress(const ProjectProfile &profile);
    // The sentence that refuses a feed whose live address is still on the placeholder domain of the default
    // download patterns (isPlaceholderAddress), telling where the site's address is set: asking there would ask
    // someone else's site, or nobody. None when the profile has no feed or its address is another.
    static std::optional<QString> placeholderFeedRefusal(const ProjectProfile &profile);
    // The same sentence for a feed published at `address`; none when the address is another.
    static std::optional<QString> placeholderAddressRefusal(const QString &address);

    // The remote publishing branch at every address the repository fetches and pushes its origin at, fetched blob-less
    // into a private repository (PublishingBranchFetch), leaving the user's repository as it was, once the folder is
    // known as the repository's root. Throws ReleaseFeedFailure when it can't be, or when an address can't be asked,
    // lacks the branch, went another way than the others, or refuses a dry-run push of the newest commit; and the
    // sentences of the website write rule when `appName` is no file name or a path a release of it writes leads out of
    // the repository, into its ".git" folder or, on the newest commit, through a symbolic link or a submodule, or meets
    // a file where it needs a folder or a folder where it writes a file (committedEntryRefusal), or adds a file the
    // website's ignore rules leave out (ignoredReleaseFileRefusal). The feed the newest
    // commit holds, which every release that pushes adds to, is read too and refused by the feed rules, named with
    // the branch and the address that holds it.
    QCoro::Task<void> fetchPublishingBranch(
        WebDeployConfig config, QString appName, CancellationToken cancel = {}) const;

    // The feed on the newest commit of that branch, which the release goes on top of, read after fetchPublishingBranch
    // and throwing what it throws; ReleaseFeedFailure::missingCommittedFeed when the commit holds none.
    QCoro::Task<QString> committedFeed(WebDeployConfig config, QString appName, CancellationToken cancel = {}) const;

    // The publishing branch `config` names, fetched from the repository `repository` (PublishingBranchFetch::fetch,
    // each git command within requestTimeout): how every read of the committed feed begins. Throws
    // ReleaseFeedFailure for a branch name git can't take as a name alone, and what the fetch throws.
    static QCoro::Task<std::shared_ptr<PublishingBranchFetch>> fetchBranch(
        ProcessRunner runner, QString repository, WebDeployConfig config, CancellationToken cancel = {});

    // The update feed at `path` on `commit` of the branch `fetched` fetched, its contents brought first
    // (PublishingBranchFetch::fetchContents); none when the commit has no file there. Throws the feed rules' error of
    // a feed larger than 8 MB or one that can't be read, and what the private repository's git throws.
    static QCoro::Task<std::optional<QString>> feedAt(
        std::shared_ptr<PublishingBranchFetch> fetched, QString commit, QString path, CancellationToken cancel = {});

    // The feeds that are present, committed first; throws when one is missing while the other holds items, or
    // when any build is the largest 64-bit number. A live feed missing (404) beside a committed one is taken when
    // every item the committed feed holds is a release `records` (the app's history) keeps as not known to be at
    // every address the website folder pushes to (isPartlyPushed): the site may be served from an address that
    // never took a feed, and the next release brings it there.
    static QStringList combinePublishedFeeds(const std::optional<QString> &committedFeed,
        const std::optional<QString> &liveFeed, const QList<ReleaseManifest> &records = {});

    // Whether `records` keep the release of `item` (its build, with the signature its push carried) as pushed but not
    // known to be at every push address: some took it while another refused it or could not tell, or whether any
    // took it is not confirmed yet.
    static bool isPartlyPushed(const SparkleFeedItem &item, const QList<ReleaseManifest> &records);

    // The limit on each git command and on the whole live feed request.
    static constexpr double requestTimeout = 15;

private:
    // How each git command of the committed feed runs: in the website folder, within the time limit.
    ProcessRunOptions websiteGitOptions(const WebDeployConfig &config) const;
    // The feed on the newest commit of the publishing branch, and how a sentence names it: its path, the branch and
    // the address it was read from.
    struct CommittedFeed
    {
        QString text;
        QString named;
    };
    QCoro::Task<CommittedFeed> readCommittedFeed(
        WebDeployConfig config, QString appName, CancellationToken cancel) const;
    // fetchPublishingBranch, keeping what it fetched for reading.
    QCoro::Task<std::shared_ptr<PublishingBranchFetch>> fetchedPublishingBranch(
        WebDeployConfig config, QString appName, CancellationToken cancel) const;

    QString m_homeDirectory;
    std::shared_ptr<Clock> m_clock;
};
