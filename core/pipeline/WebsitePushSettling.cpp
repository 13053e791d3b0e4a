/*
 * Finds out whether releases reached the website by reading the feeds on its publishing branch and
 * looking for each release's own item. The settler's task reads the feeds once, then decides
 * record by record. A feed that can't be read or parsed leads to an unknown answer, never to a
 * claim that the push failed.
 */
#include "WebsitePushSettling.h"

#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "tools/WebsiteRemote.h"
#include "updates/PublishingBranchFetch.h"
#include "updates/ReleaseFeedValidator.h"
#include "updates/SparkleFeedParser.h"
#include "updates/WebsiteFeedPaths.h"

namespace {

// Whether `feed` holds the release's own item; none when it can't be read.
std::optional<bool> feedHoldsRelease(const std::optional<QString> &feed, const ReleaseManifest &record)
{
    // No feed on the branch is a sure no, while a feed that can't be parsed is an unknown.
    if (!feed)
        return false;
    const std::optional<QList<SparkleFeedItem>> items = SparkleFeedParser::parse(*feed);
    if (!items)
        return std::nullopt;
    for (const SparkleFeedItem &item : *items) {
        // The build alone isn't enough: an item with the same build but another signature comes
        // from a different push.
        if (item.version == record.buildNumber && item.edSignature == record.websitePublication->expectedSignature)
            return true;
    }
    return false;
}

} // namespace

namespace WebsitePushSettlingDetail {

QCoro::Task<QList<PushSettlement>> settledPushes(QString homeDirectory, WebsitePushSettling::FeedsReader reader,
    ProjectProfile profile, QList<ReleaseManifest> records, CancellationToken cancel)
{
    // The one folder and branch a release of the app publishes from, as the run that pushed it chose them.
    const WebDeployConfig config = WebsitePublishingCheckout::publishingProfile(profile, homeDirectory).webDeploy;
    std::optional<PublishedFeeds> feeds;
    try {
        auto reading = reader ? reader(config, profile.appName, cancel)
                              : WebsitePushSettling::readFeeds(homeDirectory, config, profile.appName, cancel);
        feeds = co_await reading;
    } catch (const CancellationError &) {
        // Cancellation has to reach the caller; the catch below would turn it into an unknown
        // answer.
        throw;
    } catch (...) {
        // Unknown, for every record.
    }
    // One answer for each record, in the order of the records; those without a website publication
    // stay unknown.
    QList<PushSettlement> settled;
    for (const ReleaseManifest &record : std::as_const(records))
        settled.append(
            feeds && record.websitePublication ? WebsitePushSettling::decide(record, *feeds) : PushSettlement());
    co_return settled;
}

} // namespace WebsitePushSettlingDetail

std::function<QCoro::Task<QList<PushSettlement>>(ProjectProfile, QList<ReleaseManifest>, CancellationToken)>
WebsitePushSettling::settler(QString homeDirectory, FeedsReader reader)
{
    // The lambda is no coroutine itself. It hands copies of its captures to one that owns its
    // parameters, so the task stays valid after the std::function is gone.
    return [homeDirectory, reader](ProjectProfile profile, QList<ReleaseManifest> records, CancellationToken cancel) {
        return WebsitePushSettlingDetail::settledPushes(
            homeDirectory, reader, std::move(profile), std::move(records), std::move(cancel));
    };
}

// The record must have its websitePublication set, as settledPushes checks first. With a newest
// feed that holds the item, and addresses A with it, B without it and C unparsable, the outcome is
// landed, notReached is B and notConfirmed is C.
PushSettlement WebsitePushSettling::decide(const ReleaseManifest &record, const PublishedFeeds &feeds)
{
    PushSettlement push;
    const std::optional<bool> newest = feedHoldsRelease(feeds.newest, record);
    if (!newest)
        return push;
    push.outcome = *newest ? PushSettlement::Outcome::landed : PushSettlement::Outcome::neverLanded;
    for (const auto &[address, feed] : feeds.pushed) {
        const std::optional<bool> holds = feedHoldsRelease(feed, record);
        if (!holds)
            push.notConfirmed.append(address);
        else if (!*holds)
            push.notReached.append(address);
    }
    return push;
}

QCoro::Task<PublishedFeeds> WebsitePushSettling::readFeeds(
    QString homeDirectory, WebDeployConfig config, QString appName, CancellationToken cancel)
{
    // Throws before anything is fetched.
    requireWebsiteReleasePaths(config, appName);
    auto fetching = ReleaseFeedValidator::fetchBranch(
        ProcessRunner(), expandTildeInPath(config.websiteRepoPath, homeDirectory), config, cancel);
    const std::shared_ptr<PublishingBranchFetch> fetched = co_await fetching;
    const QString path = websiteAppcastPath(config);

    const WebsiteRemote &remote = fetched->remote();
    // Lists each commit once: with c2 the newest and push tips c1 and c2, the list is c2, c1.
    QStringList commits {fetched->newest()};
    for (const qsizetype index : remote.pushIndexes()) {
        if (!commits.contains(fetched->tips().value(index)))
            commits.append(fetched->tips().value(index));
    }
    // Fetched now, so that the reads below reach no address.
    auto bringing = fetched->fetchContents(commits, {path}, cancel);
    co_await bringing;

    PublishedFeeds feeds;
    auto readingNewest = ReleaseFeedValidator::feedAt(fetched, fetched->newest(), path, cancel);
    feeds.newest = co_await readingNewest;
    for (const qsizetype index : remote.pushIndexes()) {
        const QString tip = fetched->tips().value(index);
        std::optional<QString> feed = feeds.newest;
        // An address already at the newest commit has the feed read above.
        if (tip != fetched->newest()) {
            auto reading = ReleaseFeedValidator::feedAt(fetched, tip, path, cancel);
            feed = co_await reading;
        }
        feeds.pushed.append({WebsiteRemote::shown(remote.addresses[index].url), feed});
    }
    co_return feeds;
}
