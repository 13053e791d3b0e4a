/*
 * Finds which build numbers are already taken and whether the website can receive a release, from
 * the feed committed on the publishing branch and the one served live. publishedFeeds goes through
 * readCommittedFeed, fetchedPublishingBranch and fetchBranch, downloads the live feed, and lets
 * combinePublishedFeeds judge the two together. The texts that come out are what nextAllowedBuild
 * and requireUnpublishedBuild work on. Refusals travel as exceptions. A branch without a feed has
 * a kind of its own, which fetchPublishingBranch and publishedFeeds catch, since a first release
 * starts from there.
 */
#include "ReleaseFeedValidator.h"

#include "foundation/Utf8Text.h"
#include "profiles/ProjectPaths.h"
#include "tools/GitLfsPointer.h"
#include "tools/PublishingInputs.h"
#include "tools/SystemGitCommandRunner.h"
#include "tools/WebsiteRemote.h"
#include "updates/FeedDownload.h"
#include "updates/PlaceholderAddress.h"
#include "updates/PublishingBranchFetch.h"
#include "updates/SparkleFeedParser.h"
#include "updates/WebsiteFeedPaths.h"
#include "updates/WebsiteIgnoreRules.h"
#include "updates/WebsiteLfsAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <limits>

namespace {

// A feed that holds this build leaves no higher one to release: buildAfter refuses it before
// adding one would overflow, and combinePublishedFeeds refuses it in either feed.
constexpr qint64 kLargestBuild = std::numeric_limits<qint64>::max();

VellportError tooLargeBuildError()
{
    return releaseFeedError(QStringLiteral("The feed build number is too large."));
}

} // namespace

VellportError releaseFeedError(const QString &message)
{
    return VellportError(kReleaseFeedErrorDomain, 400, message);
}

// An empty home directory stands for the user's own, which "~" in the website folder is expanded
// with, and a null clock for the system's.
ReleaseFeedValidator::ReleaseFeedValidator(ProcessRunner runner, QString homeDirectory, std::shared_ptr<Clock> clock)
    : runner(std::move(runner))
    , m_homeDirectory(homeDirectory.isEmpty() ? QDir::homePath() : std::move(homeDirectory))
    , m_clock(clock ? std::move(clock) : Clock::system())
{
}

// Checks the characters by hand before converting, because QString::toLongLong on its own also
// accepts whitespace around the number. So "+7" gives 7 and "-3" gives -3, while " 7" and "1.2"
// give none.
std::optional<qint64> ReleaseFeedValidator::wholeNumber(const QString &text)
{
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        start = 1;
    // Catches both an empty text (0 == 0) and a lone sign (1 == 1), for which the loop below would
    // find nothing to refuse.
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Digits alone don't make a number that fits: 9223372036854775808, one past the largest
    // qint64, ends here as none.
    if (!ok)
        return std::nullopt;
    return value;
}

// Builds start at 1, which leaves 0 free to mean "no build yet" in highestBuild. Leading zeros are
// accepted, so "007" has the value 7, though requireMatchingItem compares builds as text and tells
// the two apart.
std::optional<qint64> ReleaseFeedValidator::buildValue(const QString &text)
{
    const std::optional<qint64> value = wholeNumber(text);
    if (!value || *value < 1)
        return std::nullopt;
    return value;
}

QList<SparkleFeedItem> ReleaseFeedValidator::validatedFeedItems(const QString &feedText)
{
    return validatedFeedItems(feedText, QStringLiteral("The update feed"));
}

namespace {

// Must have passed before highestBuild sees the items, which dereferences each build value without
// asking whether there is one. A list without items passes.
void requireValidBuildsOf(const QList<SparkleFeedItem> &items, const QString &named)
{
    for (const SparkleFeedItem &item : items) {
        if (!ReleaseFeedValidator::buildValue(item.version))
            throw releaseFeedError(named + QStringLiteral(" contains an invalid build number."));
    }
}

} // namespace

QList<SparkleFeedItem> ReleaseFeedValidator::validatedFeedItems(const QString &feedText, const QString &named)
{
    // Measured on the raw text before it is parsed: entities that refer to one another can make a
    // short feed expand to many times its size during parsing.
    if (SparkleFeedParser::entityExpansionSize(feedText) > SparkleFeedParser::maximumEntityExpansion)
        throw releaseFeedError(named
            + QStringLiteral(" declares entities that expand to more than 2 MB of text. Repair it before releasing."));
    const auto items = SparkleFeedParser::parse(feedText);
    if (!items)
        throw releaseFeedError(named + QStringLiteral(" is invalid. Repair it before releasing."));
    requireValidBuildsOf(*items, named);
    return *items;
}

void ReleaseFeedValidator::requireValidBuilds(const QList<SparkleFeedItem> &items)
{
    requireValidBuildsOf(items, QStringLiteral("The update feed"));
}

namespace {

// The highest build of items whose builds are valid; 0 for none.
qint64 highestBuild(const QList<SparkleFeedItem> &items)
{
    qint64 highest = 0;
    // The dereference relies on the caller having run requireValidBuildsOf, as both callers do; an
    // invalid build here would be undefined behaviour.
    for (const SparkleFeedItem &item : items)
        highest = std::max(highest, *ReleaseFeedValidator::buildValue(item.version));
    return highest;
}

// With nothing published the highest is 0 and the first allowed build is 1; after 41 it is 42.
qint64 buildAfter(qint64 highest)
{
    if (highest == kLargestBuild)
        throw tooLargeBuildError();
    return highest + 1;
}

// Gaps are allowed: when the next build is 42, 41 is refused but 42 and 50 pass.
void requireBuildFrom(qint64 build, qint64 next)
{
    if (build < next)
        throw releaseFeedError(
            QStringLiteral("Build %1 has already been published or is too low. Use build %2 or higher.")
                .arg(build)
                .arg(next));
}

} // namespace

// Takes the highest over all the feeds together, since a build counts as used wherever it appears:
// with 12 the highest committed and 14 the highest live, the answer is 15. One invalid feed among
// them throws, rather than being left out and its builds offered again.
qint64 ReleaseFeedValidator::nextAllowedBuild(const QStringList &feedTexts)
{
    qint64 highest = 0;
    for (const QString &feed : feedTexts)
        highest = std::max(highest, highestBuild(validatedFeedItems(feed)));
    return buildAfter(highest);
}

void ReleaseFeedValidator::requireUnpublishedBuild(qint64 build, const QStringList &feedTexts)
{
    requireBuildFrom(build, nextAllowedBuild(feedTexts));
}

// The items arrive already parsed, with no promise about their builds, so they are validated
// before highestBuild dereferences them.
void ReleaseFeedValidator::requireUnpublishedBuild(qint64 build, const QList<SparkleFeedItem> &items)
{
    requireValidBuilds(items);
    requireBuildFrom(build, buildAfter(highestBuild(items)));
}

void ReleaseFeedValidator::requireMatchingItem(const QString &feedText, const QString &shortVersion,
    const QString &build, const QString &downloadURL, const QString &signature, const QString &length)
{
    requireMatchingItem(validatedFeedItems(feedText), shortVersion, build, downloadURL, signature, length);
}

// Compares the fields as exact text, with no number parsed or address normalised, so a length or
// build written another way counts as a mismatch.
void ReleaseFeedValidator::requireMatchingItem(const QList<SparkleFeedItem> &items, const QString &shortVersion,
    const QString &build, const QString &downloadURL, const QString &signature, const QString &length)
{
    requireValidBuilds(items);
    QList<SparkleFeedItem> matching;
    for (const SparkleFeedItem &item : items) {
        if (item.version == build)
            matching.append(item);
    }
    // The count comes first, as matching[0] may be read only when there is an item. Two items of
    // the same build are refused even if one of them fits, since an updater could pick either.
    if (matching.size() != 1 || matching[0].shortVersion != shortVersion || matching[0].enclosureURL != downloadURL
        || matching[0].edSignature != signature || matching[0].enclosureLength != length)
        throw releaseFeedError(QStringLiteral("The update feed does not match the release version, build, download "
                                              "URL, signature, and size. Upload stopped."));
}

// Needs the signature to agree as well as the build number, so that an item of the same build with
// another archive isn't taken for the recorded release. The record must also show a push that some
// addresses lack or whose outcome is unconfirmed.
bool ReleaseFeedValidator::isPartlyPushed(const SparkleFeedItem &item, const QList<ReleaseManifest> &records)
{
    return std::any_of(records.cbegin(), records.cend(), [&item](const ReleaseManifest &record) {
        const std::optional<WebsitePublication> &publication = record.websitePublication;
        return publication && record.buildNumber == item.version && publication->expectedSignature == item.edSignature
            && (publication->isPartial() || record.isUnconfirmedPush());
    });
}

// Judges the two feeds against each other before any build number is derived from them. None means
// that the feed does not exist there, which differs from a feed without items. With neither feed
// the result is an empty list, from which nextAllowedBuild gives 1.
QStringList ReleaseFeedValidator::combinePublishedFeeds(const std::optional<QString> &committedFeed,
    const std::optional<QString> &liveFeed, const QList<ReleaseManifest> &records)
{
    const QList<SparkleFeedItem> committedItems
        = committedFeed ? validatedFeedItems(*committedFeed) : QList<SparkleFeedItem>();
    const QList<SparkleFeedItem> liveItems = liveFeed ? validatedFeedItems(*liveFeed) : QList<SparkleFeedItem>();
    // A live feed without items does not need a committed counterpart: no published build would be
    // lost by starting a new one.
    if (!committedFeed && !liveItems.isEmpty())
        throw releaseFeedError(QStringLiteral(
            "The publishing branch is missing the existing live update feed. Restore it before releasing."));
    // A feed that only releases some push addresses took have put there was never the site's where it is served from
    // an address that did not take them: nothing went missing, and what the branch holds still counts as published.
    const bool onlyPartlyPushed = std::all_of(committedItems.cbegin(), committedItems.cend(),
        [&records](const SparkleFeedItem &item) { return isPartlyPushed(item, records); });
    // One item that no record accounts for is enough to refuse. With builds 10 and 11 committed
    // and only 11 partly pushed, 10 should be served live, so a 404 means that the feed went
    // missing.
    if (!liveFeed && !committedItems.isEmpty() && !onlyPartlyPushed)
        throw releaseFeedError(
            QStringLiteral("The published update feed is unavailable (404). Restore it before releasing."));
    // Refused here as well as in buildAfter, so that a release learns it while the feeds are
    // checked. Comparing the optional with a number is safe for an invalid build too, as an empty
    // optional never equals one.
    for (const QList<SparkleFeedItem> *items : {&committedItems, &liveItems}) {
        for (const SparkleFeedItem &item : *items) {
            if (buildValue(item.version) == kLargestBuild)
                throw tooLargeBuildError();
        }
    }
    // Hands on the texts, not the parsed items, because nextAllowedBuild and
    // requireUnpublishedBuild take texts; they parse and validate them again.
    QStringList feeds;
    if (committedFeed)
        feeds.append(*committedFeed);
    if (liveFeed)
        feeds.append(*liveFeed);
    return feeds;
}

// Shared by the git runs on the user's own website folder: "~" is expanded here, as a process's
// working directory gets no shell expansion, and the time limit applies to each run by itself.
ProcessRunOptions ReleaseFeedValidator::websiteGitOptions(const WebDeployConfig &config) const
{
    ProcessRunOptions options;
    options.currentDirectory = expandTildeInPath(config.websiteRepoPath, m_homeDirectory);
    options.timeout = requestTimeout;
    return options;
}

QCoro::Task<void> ReleaseFeedValidator::fetchPublishingBranch(
    WebDeployConfig config, QString appName, CancellationToken cancel) const
{
    // Every release that pushes writes its feed into this branch, whether or not the app names a feed of its own:
    // one the rules refuse is refused now, named with the address that holds it, not after the build.
    try {
        auto reading = readCommittedFeed(std::move(config), std::move(appName), cancel);
        const CommittedFeed read = co_await reading;
        // The items are dropped; the call is made for what it throws. A feed the rules refuse
        // comes as a plain VellportError, which the catch below does not match, so it reaches the
        // caller.
        validatedFeedItems(read.text, read.named);
    } catch (const ReleaseFeedFailure &failure) {
        // A branch without a feed is fine here, since the release will write the first one. Every
        // other kind must go on, or a broken repository would pass as ready.
        if (failure.kind() != ReleaseFeedFailure::Kind::missingCommittedFeed)
            throw;
    }
}

// Runs the checks from cheap to costly: the settings, the folder's root, the fetch, then the
// newest commit's entries, ignore rules and attributes. The first refusal throws and ends it. The
// later checks read the fetched commit because the release is made on that one, not on whatever
// the user has checked out.
QCoro::Task<std::shared_ptr<PublishingBranchFetch>> ReleaseFeedValidator::fetchedPublishingBranch(
    WebDeployConfig config, QString appName, CancellationToken cancel) const
{
    // An app name or a setting that names no file of the repository's own is refused before anything is built.
    requireWebsiteReleasePaths(config, appName);
    const QStringList releasePaths = websiteReleasePaths(config, appName);
    const ProcessRunOptions options = websiteGitOptions(config);
    const QString repository = options.currentDirectory;

    auto topLevelRun = WebsiteRemote::onDisk(
        runner, {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}, options, repository, cancel);
    const ProcessResult topLevel = co_await topLevelRun;
    // Git reads paths such as the feed's in "commit:path" from the repository's root, so a
    // subfolder would not match them: its top level is a parent folder and the comparison fails.
    // The exit code is tested first, for a folder where git finds no repository.
    if (topLevel.exitCode != 0
        || standardizedResolvedPath(topLevel.output.trimmed()) != standardizedResolvedPath(repository))
        throw ReleaseFeedFailure::websiteRepository(
            QStringLiteral("Choose the website repository’s root folder in Distribution. The selected folder does not "
                           "match its Git root."));

    auto fetchRun = fetchBranch(runner, repository, config, cancel);
    std::shared_ptr<PublishingBranchFetch> fetched = co_await fetchRun;

    // A link or a submodule committed on the way to a file the release writes, or an entry of the wrong kind where
    // it writes, would stop the release at its write or its commit, after the build: refused now. On the commit the
    // release is made on, the newest of the addresses'.
    auto entryCheck = committedEntryRefusal(releasePaths, websitePagePath(config), fetched->newest(),
        [fetched, cancel](QStringList arguments) { return fetched->git(std::move(arguments), std::nullopt, cancel); });
    if (const std::optional<VellportError> refusal = co_await entryCheck)
        throw *refusal;

    // A release file the website's ignore rules leave out would be refused by its commit, after the build.
    const QStringList added = websiteAddedReleaseFiles(config, appName);
    // The branch was fetched without file contents and git runs on the private repository reach no
    // address, so the ignore files must be brought before the check below reads them.
    auto bringing = fetched->fetchContents({fetched->newest()}, websiteIgnoreFilePaths(added), cancel);
    co_await bringing;
    auto ignoreCheck = ignoredReleaseFileRefusal(
        added, fetched->newest(), repository,
        [fetched, cancel](QStringList arguments) { return fetched->git(std::move(arguments), std::nullopt, cancel); },
        [runner = runner, options, repository, cancel](QStringList arguments, QString directory) {
            // Works on a copy, so that a run in another directory keeps the same time limit and
            // leaves the shared options as they are for the next one.
            ProcessRunOptions in = options;
            in.currentDirectory = directory;
            return WebsiteRemote::onDisk(runner, std::move(arguments), in, repository, cancel);
        });
    if (const std::optional<VellportError> refusal = co_await ignoreCheck)
        throw *refusal;
    // A feed or notes the release's commit would keep with Git LFS are served as pointers: refused now, naming the
    // attribute, rather than published so and found at the next release.
    auto attributesCheck = WebsiteLfsAttributes::refusal(runner, repository, fetched,
        {{websiteAppcastPath(config), QStringLiteral("the update feed")},
            {websiteDownloadsPath(config) + QLatin1Char('/') + appName + QStringLiteral(".md"),
                QStringLiteral("the release notes")}},
        requestTimeout, cancel);
    // This check answers with a sentence instead of an error, so it gets its kind here;
    // websiteRepository is one that the callers let through to the user.
    if (const std::optional<QString> refusal = co_await attributesCheck)
        throw ReleaseFeedFailure::websiteRepository(*refusal);
    // The private repository is deleted with its last holder, so a caller must keep this pointer
    // for as long as it reads from it.
    co_return fetched;
}

QCoro::Task<std::shared_ptr<PublishingBranchFetch>> ReleaseFeedValidator::fetchBranch(
    ProcessRunner runner, QString repository, WebDeployConfig config, CancellationToken cancel)
{
    // The branch is handed to git as a name only: never as an option, and never as a refspec that would move
    // a local branch.
    const QString branch = websitePublishingBranch(config);
    // git judges a name the same in any folder; one that is gone is left to the fetch to tell.
    auto validating = PublishingInputs::isValidBranchName(std::make_shared<SystemGitCommandRunner>(runner), branch,
        QFileInfo(repository).isDir() ? repository : QString(), cancel);
    const bool valid = co_await validating;
    // Asked before the verdict is used, so that a cancelled check ends as a cancellation and not
    // as a complaint about the branch name.
    cancel.throwIfCancelled();
    if (!valid)
        throw ReleaseFeedFailure::websiteRepository(QStringLiteral(
            "The publishing branch name \"%1\" is not a valid Git branch name. Correct it in Distribution.")
                                                        .arg(branch));
    // Leaves the purpose at its default, check, so that git's refusals arrive as
    // ReleaseFeedFailure::websiteRepository, the kind readCommittedFeed's callers pass on.
    auto fetching = PublishingBranchFetch::fetch(runner, repository, branch, requestTimeout, cancel);
    co_return co_await fetching;
}

// Gives the text as committed, without validating its items or builds, and throws
// missingCommittedFeed when the branch has none.
QCoro::Task<QString> ReleaseFeedValidator::committedFeed(
    WebDeployConfig config, QString appName, CancellationToken cancel) const
{
    auto reading = readCommittedFeed(std::move(config), std::move(appName), cancel);
    const CommittedFeed read = co_await reading;
    co_return read.text;
}

// Reads the feed and dry-runs the pushes at the same time, then reports in a fixed order: a failed
// read, a refused push, a missing feed, a pointer in the feed's place. The name returned with the
// text lets callers say which feed at which address they refuse.
QCoro::Task<ReleaseFeedValidator::CommittedFeed> ReleaseFeedValidator::readCommittedFeed(
    WebDeployConfig config, QString appName, CancellationToken cancel) const
{
    auto fetching = fetchedPublishingBranch(config, appName, cancel);
    const std::shared_ptr<PublishingBranchFetch> fetched = co_await fetching;
    // The push addresses are asked while the feed is read.
    auto testing = fetched->testPushes(cancel);
    const QString feedPath = websiteAppcastPath(config);
    std::optional<QString> feed;
    std::exception_ptr unreadable;
    try {
        // Fetched now, so that the read below reaches no address.
        auto bringing = fetched->fetchContents({fetched->newest()}, {feedPath}, cancel);
        co_await bringing;
        auto reading = feedAt(fetched, fetched->newest(), feedPath, cancel);
        feed = co_await reading;
    } catch (...) {
        // Held back instead of thrown on, so that the push test already under way is awaited
        // before this coroutine ends. If that test throws itself, a cancellation for example, its
        // exception is the one that leaves.
        unreadable = std::current_exception();
    }
    const std::optional<QString> refused = co_await testing;
    if (unreadable)
        std::rethrow_exception(unreadable);
    // Must come before the missing feed is reported: callers accept missingCommittedFeed as a
    // first release, and a push address that refuses would then go unnoticed.
    if (refused)
        throw ReleaseFeedFailure::websiteRepository(*refused);
    if (!feed)
        throw ReleaseFeedFailure::missingCommittedFeed();
    // Where the release's own commit goes on top of it.
    const qsizetype holder = std::max<qsizetype>(0, fetched->tips().indexOf(fetched->newest()));
    // The tips stand in the order of the remote's addresses, so the index of the newest commit is
    // that of the first address holding it: with tips a, b, b and b the newest, the place named is
    // the one at index 1. An index of -1 is raised to 0.
    const QString named = QStringLiteral("The update feed ") + feedPath + QStringLiteral(" on the publishing branch '")
        + websitePublishingBranch(config) + QStringLiteral("' at ") + fetched->remote().place(holder);
    // A feed a release committed with Git LFS: not invalid, but a pointer in its place, which hosts serve as it is.
    if (GitLfsPointer::read(feed->toUtf8())) {
        // Thrown with the websiteRepository kind, so that the callers that accept a missing feed
        // still stop at this one.
        throw ReleaseFeedFailure::websiteRepository(named
            + QStringLiteral(" is a Git LFS pointer, not the feed: a host serves the pointer as it is, and installed "
                             "copies read no update from it. Commit the feed's own text there in its place, kept "
                             "without Git LFS, then ship again."));
    }
    co_return CommittedFeed {*feed, named};
}

// Gives none only where git confirms that the commit has no such file; each failure to read it
// throws, because taking it for an absent feed would make published builds look free.
QCoro::Task<std::optional<QString>> ReleaseFeedValidator::feedAt(
    std::shared_ptr<PublishingBranchFetch> fetched, QString commit, QString path, CancellationToken cancel)
{
    // One byte past the cap tells a feed that is too large from one that just fits.
    auto showRun = fetched->git(
        {QStringLiteral("show"), commit + QLatin1Char(':') + path}, FeedDownload::maximumSize + 1, cancel);
    const ProcessResult show = co_await showRun;
    if (show.exitCode == 0) {
        // Measured in UTF-8 bytes, as the cap is, not in the characters of the decoded text. A
        // feed of exactly the maximum passes; one that fills the extra byte is refused, so a
        // cut-off text is never handed on as a whole feed.
        if (show.output.toUtf8().size() > FeedDownload::maximumSize)
            throw releaseFeedError(
                QStringLiteral("The publishing branch update feed is larger than 8 MB. Repair it before releasing."));
        co_return show.output;
    }
    // git show fails alike for a path that isn't there and for an object it can't read, so the
    // tree is listed to tell them apart: ls-tree succeeds with empty output for an absent path. A
    // listed path, or a failed listing, means that the feed is there or may be.
    auto listRun = fetched->git(
        {QStringLiteral("ls-tree"), QStringLiteral("--name-only"), commit, QStringLiteral("--"), path}, std::nullopt,
        cancel);
    const ProcessResult list = co_await listRun;
    // A branch without a feed is published to all the same.
    if (list.exitCode != 0 || !list.output.trimmed().isEmpty())
        throw releaseFeedError(
            QStringLiteral("The publishing branch update feed could not be read. Retry before releasing."));
    co_return std::nullopt;
}

// The feed is expected beside the downloads, so its file name takes the place of the disk image's:
// for an app "Demo", a pattern that ends in "{app}/{dmg}" gives an address that ends in
// "Demo/appcast.xml". The pattern is copied first, as replace changes the string it is called on.
QString ReleaseFeedValidator::liveFeedAddress(const ProjectProfile &profile)
{
    return QString(profile.sparkle.downloadURLPattern)
        .replace(QStringLiteral("{app}"), profile.appName)
        .replace(QStringLiteral("{dmg}"), QStringLiteral("appcast.xml"));
}

// An app without a feed path is not judged by its pattern, which may still be the default.
std::optional<QString> ReleaseFeedValidator::placeholderFeedRefusal(const ProjectProfile &profile)
{
    if (profile.sparkle.appcastPath.isEmpty())
        return std::nullopt;
    return placeholderAddressRefusal(liveFeedAddress(profile));
}

std::optional<QString> ReleaseFeedValidator::placeholderAddressRefusal(const QString &address)
{
    if (!isPlaceholderAddress(address))
        return std::nullopt;
    return QStringLiteral("The update feed still has the placeholder address %1. Enter your site's address as the "
                          "Live Site URL under Publishing details in Distribution, then press the sync button "
                          "beside it.")
        .arg(address);
}

// Gives the feeds that a new build must be higher than, the committed one before the live one. The
// settings are checked first, as they need no network, then the branch is read, then the live
// address is asked. An app without a feed path gets an empty list and no check at all.
QCoro::Task<QStringList> ReleaseFeedValidator::publishedFeeds(
    ProjectProfile profile, QNetworkAccessManager *session, CancellationToken cancel) const
{
    if (profile.sparkle.appcastPath.isEmpty())
        co_return QStringList();
    if (profile.webDeploy.websiteRepoPath.isEmpty() || !profile.webDeploy.gitCommitAndPush)
        throw ReleaseFeedFailure::websiteRepository(
            QStringLiteral("In Distribution, create or link a website repository and enable publishing before "
                           "releasing Sparkle updates."));
    if (const std::optional<QString> refusal = placeholderFeedRefusal(profile))
        throw releaseFeedError(*refusal);
    // The git runs below can take long, and the session may be destroyed meanwhile; the guarded
    // pointer then turns null instead of dangling.
    QPointer<QNetworkAccessManager> guardedSession(session);

    std::optional<QString> committed;
    try {
        auto committedRun = readCommittedFeed(profile.webDeploy, profile.appName, cancel);
        const CommittedFeed read = co_await committedRun;
        // Refused naming the feed and where it is, which the rules below would not.
        validatedFeedItems(read.text, read.named);
        committed = read.text;
    } catch (const ReleaseFeedFailure &failure) {
        // Leaves `committed` empty, which is not yet an approval: combinePublishedFeeds still
        // refuses it when the live feed has items.
        if (failure.kind() != ReleaseFeedFailure::Kind::missingCommittedFeed)
            throw;
    }

    // Strict parsing refuses a malformed address, where Qt's default mode would try to repair it
    // and might ask another one than the app carries.
    const QUrl liveURL(liveFeedAddress(profile), QUrl::StrictMode);
    if (!liveURL.isValid() || (liveURL.scheme() != QLatin1String("https") && liveURL.scheme() != QLatin1String("http")))
        throw releaseFeedError(QStringLiteral("Configure a valid public Sparkle feed URL before releasing."));

    FeedResponse response;
    try {
        // The limit is kept in seconds and multiplied before the cast, so a fraction survives: 2.5
        // seconds become 2500 milliseconds. A cached answer could lack a build that was published
        // since.
        auto request = FeedDownload::get(guardedSession, liveURL, FeedDownload::CacheHeader::noCache,
            std::chrono::milliseconds(qint64(requestTimeout * 1000)), m_clock, cancel);
        response = co_await request;
    } catch (const FeedRequestTimedOut &timedOut) {
        // Of the checks before a release, say which one waited in vain, and through which proxy.
        if (timedOut.proxy()) {
            throw releaseFeedError(QStringLiteral("The live update feed at %1 did not answer through the proxy %2 "
                                                  "within %3 seconds. Retry before releasing.")
                                       .arg(liveURL.toDisplayString(), *timedOut.proxy())
                                       .arg(requestTimeout));
        }
        throw releaseFeedError(QStringLiteral("The live update feed at %1 did not answer within %2 seconds. Retry "
                                              "before releasing.")
                                   .arg(liveURL.toDisplayString())
                                   .arg(requestTimeout));
    } catch (const FeedRequestFailed &failure) {
        // A proxy that wants a login answered: it is no proxy that could not be reached.
        if (failure.proxy() && failure.proxyAsksForCredentials()) {
            throw releaseFeedError(QStringLiteral("The live update feed at %1 could not be checked: the proxy %2 asks "
                                                  "for credentials. Check the proxy's user name and password, then "
                                                  "retry before releasing.")
                                       .arg(liveURL.toDisplayString(), *failure.proxy()));
        }
        // Through a proxy, the proxy is what could not be reached: the site answers through it with a status.
        if (failure.proxy()) {
            throw releaseFeedError(QStringLiteral("The live update feed at %1 could not be reached: the proxy %2 "
                                                  "could not be reached (%3). Check the proxy, then retry before "
                                                  "releasing.")
                                       .arg(liveURL.toDisplayString(), *failure.proxy(), failure.message()));
        }
        throw releaseFeedError(QStringLiteral("The live update feed at %1 could not be reached (%2). Retry before "
                                              "releasing.")
                                   .arg(liveURL.toDisplayString(), failure.message()));
    }
    const QString uncheckable = QStringLiteral("The live update feed could not be checked. Retry before releasing.");
    std::optional<QString> live;
    if (!response.status)
        throw releaseFeedError(uncheckable);
    // A 404 is the one failure status that says there is no feed, and leaves `live` empty for
    // combinePublishedFeeds to judge. A 403 or 500 tells nothing about what is published, so it
    // stops the release.
    if (*response.status != 404) {
        if (*response.status < 200 || *response.status > 299)
            throw releaseFeedError(uncheckable);
        // Bytes that are not valid UTF-8 are refused instead of being replaced, so the rules never
        // judge a text that differs from what was served.
        live = decodeUtf8Strictly(response.body);
        if (!live)
            throw releaseFeedError(uncheckable);
        // A pointer is plain text and passes the decoding, but it is no feed; caught here, it gets
        // a sentence that names the cause, where the parser would just call it invalid.
        if (GitLfsPointer::read(response.body)) {
            throw releaseFeedError(QStringLiteral("The live update feed at %1 is a Git LFS pointer, not the feed: the "
                                                  "host does not serve Git LFS files. Publish the feed's own text, "
                                                  "kept without Git LFS, then retry before releasing.")
                                       .arg(liveURL.toDisplayString()));
        }
    }
    // The app's own release records go along, as they alone can explain a committed feed that the
    // live address doesn't have yet.
    co_return combinePublishedFeeds(committed, live, profile.releases());
}
