/*
 * Runs one update check at a time as a coroutine: it reads the delegate's feed address, fetches
 * and parses the feed, picks the newest item and compares it with the running build. Every ending
 * that shows an alert also sets m_canCheck back to true, which is the flag that keeps a second
 * check out while one is under way. Failures and "up to date" both end in abortCheck; a newer
 * build ends in an alert whose answer goes to the delegate. The network session and the alert
 * presenter come from the environment, or from the shared ones when it has none.
 */
#include "FeedUpdaterController.h"

#include "foundation/NetworkReplies.h"
#include "foundation/SharedNetworkSession.h"
#include "tools/VersionManager.h"
#include "updates/SparkleFeedParser.h"

#include <QCoroNetworkReply>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

namespace {

// Reported both for an address that is not http or https and for a feed that could not be fetched.
constexpr int kFeedUnavailable = 2001;
constexpr int kFeedUnreadable = 1000;
constexpr qint64 kMaximumFeedBytes = 16 * 1024 * 1024;

} // namespace

const QString &UpdaterError::updaterErrorDomain()
{
    static const QString domain = QStringLiteral("SUSparkleErrorDomain");
    return domain;
}

// With startUpdater false both flags stay false for good: runCheck returns before it reaches any
// setCanCheck. The delegate is kept as a plain pointer and not owned.
FeedUpdaterController::FeedUpdaterController(
    bool startUpdater, UpdaterDelegate *delegate, Environment environment, QObject *parent)
    : UpdaterController(parent)
    , m_started(startUpdater)
    , m_canCheck(startUpdater)
    , m_delegate(delegate)
    , m_environment(std::move(environment))
{
}

QNetworkAccessManager &FeedUpdaterController::network()
{
    return m_environment.network ? *m_environment.network : *sharedNetworkSession();
}

// The signal goes out only on a real change, and after the field is set, so a slot that asks
// canCheckForUpdates sees the new value.
void FeedUpdaterController::setCanCheck(bool canCheck)
{
    if (m_canCheck == canCheck)
        return;
    m_canCheck = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

bool FeedUpdaterController::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

std::optional<SparkleFeedItem> FeedUpdaterController::newestItem(const QList<SparkleFeedItem> &items)
{
    std::optional<SparkleFeedItem> newest;
    for (const SparkleFeedItem &item : items) {
        // Only a strictly higher version replaces the one held, so of two items with equal
        // versions the first in the feed wins.
        if (!newest || VersionManager::compareVersions(item.version, newest->version) > 0)
            newest = item;
    }
    return newest;
}

QUrl FeedUpdaterController::downloadPage(const QUrl &feedURL)
{
    QUrl page = feedURL.resolved(QUrl(QStringLiteral("../")));
    page.setQuery(QString());
    page.setFragment(QString());
    return page;
}

void FeedUpdaterController::checkForUpdates()
{
    // The returned task is dropped: a QCoro task starts at once and runs on to its end without an
    // owner.
    runCheck();
}

// Needs a delegate, which runCheck has tested before it can get here. The same description goes to
// the delegate and to the user.
void FeedUpdaterController::abortCheck(int code, const QString &description, const QString &alertTitle)
{
    m_delegate->updaterDidAbortWithError(UpdaterError {UpdaterError::updaterErrorDomain(), code, description});
    AlertPresenter &alerts = m_environment.alerts ? *m_environment.alerts : AlertPresenter::shared();
    alerts.showAlert(alertTitle, description);
    setCanCheck(true);
}

QCoro::Task<void> FeedUpdaterController::runCheck()
{
    if (!m_started || !m_canCheck || !m_delegate)
        co_return;
    // The controller may be destroyed while the reply is awaited; the coroutine's frame lives on,
    // so after the wait no member may be touched before this pointer is tested.
    QPointer<FeedUpdaterController> self(this);
    setCanCheck(false);

    const QString feedText = m_delegate->feedURLStringForUpdater();
    const QUrl feedURL(feedText, QUrl::StrictMode);
    if (!isWebAddress(feedURL)) {
        abortCheck(kFeedUnavailable, QStringLiteral("The update feed address is not an http or https address."),
            QStringLiteral("Update Error"));
        co_return;
    }

    QNetworkRequest request(feedURL);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(30000);
    request.setHeader(QNetworkRequest::UserAgentHeader,
        QStringLiteral("Vellport/%1 (%2)").arg(m_environment.currentShortVersion, m_environment.currentBuild));
    ReplyHandle reply(network().get(request));
    auto finished = qCoro(reply.get()).waitForFinished();
    co_await finished;
    if (!self)
        co_return;

    // A reply without an HTTP status is judged by its network error alone; with one, only 200 to
    // 299 passes, so a 304 counts as unavailable.
    const std::optional<int> status = httpStatus(reply.get());
    const QByteArray bytes = reply->read(kMaximumFeedBytes);
    if (reply->error() != QNetworkReply::NoError || (status && (*status < 200 || *status > 299))) {
        abortCheck(kFeedUnavailable,
            QStringLiteral("The update information could not be retrieved from %1. Try again later.").arg(feedText),
            QStringLiteral("Update Error"));
        co_return;
    }
    const std::optional<QList<SparkleFeedItem>> items = SparkleFeedParser::parse(QString::fromUtf8(bytes));
    // No list means the feed was unreadable; an empty list is a valid answer and ends below as "up
    // to date".
    if (!items) {
        abortCheck(kFeedUnreadable, QStringLiteral("The update feed at %1 could not be read.").arg(feedText),
            QStringLiteral("Update Error"));
        co_return;
    }

    const std::optional<SparkleFeedItem> newest = newestItem(*items);
    // The builds decide, not the short versions: with build 120 running, an item of build 120 or
    // 119 is no update and 121 is.
    if (!newest || VersionManager::compareVersions(newest->version, m_environment.currentBuild) <= 0) {
        abortCheck(UpdaterError::noUpdateFound,
            QStringLiteral("Vellport %1 is the newest version available.").arg(m_environment.currentShortVersion),
            QStringLiteral("Vellport Is Up to Date"));
        co_return;
    }

    const SparkleFeedItem offer = *newest;
    const QString offered = offer.shortVersion.isEmpty() ? offer.version : offer.shortVersion;
    AlertPresenter &alerts = m_environment.alerts ? *m_environment.alerts : AlertPresenter::shared();
    AlertPresenter::Alert alert;
    alert.title = QStringLiteral("A New Version of Vellport Is Available");
    alert.text = QStringLiteral("Vellport %1 is available; you have %2. Open the download page to get it.")
                     .arg(offered, m_environment.currentShortVersion);
    alert.buttons = {
        QStringLiteral("Open Download Page"), QStringLiteral("Skip This Version"), QStringLiteral("Remind Me Later")};
    // Everything is captured by value because the answer can come after this coroutine has ended.
    // The numbers follow the order of the buttons above: 0 installs, 1 skips, and any other value
    // counts as "later". The delegate gets the build, even where the alert showed the short
    // version.
    alert.onAnswer = [self, offer, feedURL](int button) {
        if (!self)
            return;
        if (button == 0) {
            self->m_delegate->updaterUserDidMakeChoice(UpdateChoice::install, offer.version);
            const QUrl page = downloadPage(feedURL);
            if (isWebAddress(page)) {
                if (self->m_environment.openURL)
                    self->m_environment.openURL(page);
                else
                    QDesktopServices::openUrl(page);
            }
        } else if (button == 1) {
            self->m_delegate->updaterUserDidMakeChoice(UpdateChoice::skip, offer.version);
        } else {
            self->m_delegate->updaterUserDidMakeChoice(UpdateChoice::dismiss, offer.version);
        }
    };
    alerts.present(std::move(alert));
    // The next check is allowed once the alert has been handed over, not once it is answered.
    setCanCheck(true);
}
