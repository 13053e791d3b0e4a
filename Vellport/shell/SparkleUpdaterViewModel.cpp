/*
 * Guards the program's update checks and reports how they go. A check the user asks for passes
 * through checkForUpdates(), which refuses a development build or an unusable feed address, then
 * through preCheck(), whose HEAD request decides between an alert and handing over to the
 * controller. The controller calls back through the delegate methods, where download requests are
 * tagged and the update's course goes to report(), which delivers it in a later turn of the event
 * loop. Work that outlasts a call is tied to the model's lifetime, by a QPointer in preCheck() and
 * by the timer's context object in report().
 */
#include "SparkleUpdaterViewModel.h"

#include "FeedUpdaterController.h"
#include "MonitoringSettingsViewModel.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/Cancellation.h"
#include "foundation/SharedNetworkSession.h"
#include "foundation/VellportError.h"
#include "profiles/VellportLocalization.h"
#include "foundation/NetworkReplies.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace {

QPointer<SparkleUpdaterViewModel> &sharedModel()
{
    // The QPointer goes null by itself when the model is destroyed, so shared() then returns null
    // and not a dangling pointer.
    static QPointer<SparkleUpdaterViewModel> model;
    return model;
}

// Ends the request when the limit passes first; the request then fails as cancelled.
QCoro::Task<void> limitRequest(std::shared_ptr<Clock> clock, QPointer<QNetworkReply> reply,
    std::chrono::milliseconds limit, CancellationToken finished)
{
    // The token is cancelled as soon as the request has ended, which makes the sleep throw; that
    // is the normal way out and leaves the reply alone.
    try {
        auto wait = clock->sleep(limit, finished);
        co_await wait;
    } catch (const CancellationError &) {
        co_return;
    }
    // The reply may have been deleted or have finished while this task slept, so both are checked
    // before aborting.
    if (reply && reply->isRunning())
        reply->abort();
}

// A header value from the feed stays one header value.
QByteArray headerValue(const QString &text)
{
    QString clean;
    for (const QChar c : text) {
        // Control characters include carriage return and line feed, which would end the header
        // early: "42\r\nX: 1" is sent as "42X: 1". Everything else is kept.
        if (c.category() != QChar::Other_Control)
            clean.append(c);
    }
    return clean.toUtf8();
}

} // namespace

const QString &SparkleUpdaterViewModel::defaultFeedURL()
{
    static const QString address = QStringLiteral("https://vellport.app/downloads/appcast.xml");
    return address;
}

SparkleUpdaterViewModel::SparkleUpdaterViewModel()
    : SparkleUpdaterViewModel(Environment {})
{
}

SparkleUpdaterViewModel::SparkleUpdaterViewModel(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    if (!m_environment.clock)
        m_environment.clock = Clock::system();
    sharedModel() = this;
    const bool start = m_environment.bundle.canRunAsInstalledApplication();
    // The controller gets this object as its delegate while the constructor still runs, so
    // m_environment must be complete by now: the delegate methods read it.
    if (m_environment.makeController) {
        m_controller = m_environment.makeController(start, this);
    } else {
        FeedUpdaterController::Environment updater;
        updater.currentShortVersion = m_environment.bundle.shortVersion;
        updater.currentBuild = m_environment.bundle.version;
        updater.network = m_environment.network;
        updater.alerts = m_environment.alerts;
        m_controller = std::make_unique<FeedUpdaterController>(start, this, updater);
    }
    // Without a start the flag stays false, yet checkForUpdates() can still be called and explains
    // why. With one, the value is also read by hand, because a change signalled during the
    // controller's construction came before the connection.
    if (start) {
        connect(m_controller.get(), &UpdaterController::canCheckForUpdatesChanged, this,
            &SparkleUpdaterViewModel::setCanCheckForUpdates);
        setCanCheckForUpdates(m_controller->canCheckForUpdates());
    }
}

SparkleUpdaterViewModel::~SparkleUpdaterViewModel() = default;

SparkleUpdaterViewModel *SparkleUpdaterViewModel::shared()
{
    return sharedModel().data();
}

QNetworkAccessManager &SparkleUpdaterViewModel::network()
{
    return m_environment.network ? *m_environment.network : *sharedNetworkSession();
}

void SparkleUpdaterViewModel::setCanCheckForUpdates(bool canCheck)
{
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged();
}

void SparkleUpdaterViewModel::setIsCheckingForUpdates(bool checking)
{
    if (m_isCheckingForUpdates == checking)
        return;
    m_isCheckingForUpdates = checking;
    Q_EMIT isCheckingForUpdatesChanged();
}

QString SparkleUpdaterViewModel::checkForUpdatesTitle() const
{
    return VellportLocalization::string(
        m_isCheckingForUpdates ? QStringLiteral("Checking…") : QStringLiteral("Check for Updates…"));
}

QString SparkleUpdaterViewModel::feedURLString() const
{
    const QString configured = m_environment.bundle.feedURL;
    return configured.isEmpty() ? defaultFeedURL() : configured;
}

void SparkleUpdaterViewModel::showAlert(const QString &title, const QString &text)
{
    AlertPresenter &alerts = m_environment.alerts ? *m_environment.alerts : AlertPresenter::shared();
    alerts.showAlert(title, text);
}

void SparkleUpdaterViewModel::checkForUpdates()
{
    if (!m_environment.bundle.canRunAsInstalledApplication()) {
        showAlert(QStringLiteral("Updates Unavailable in Development"),
            QStringLiteral("Automatic updates require Vellport to be running from a packaged application bundle "
                           "(.app).\n\nIn Xcode Debug and development builds, Sparkle updater background agents are "
                           "disabled."));
        return;
    }
    const QString feedText = feedURLString();
    const QUrl feedURL(feedText, QUrl::StrictMode);
    // Only a web address: another scheme would have the program open a local file or an arbitrary handler.
    if (!FeedUpdaterController::isWebAddress(feedURL)) {
        showAlert(QStringLiteral("Update Feed Not Configured"),
            QStringLiteral("No valid SUFeedURL was found in Vellport's Info.plist."));
        return;
    }
    setIsCheckingForUpdates(true);
    preCheck(feedURL, feedText, feedURL.host());
}

bool SparkleUpdaterViewModel::meansServerUnreachable(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::HostNotFoundError || error == QNetworkReply::ConnectionRefusedError;
}

// The arguments are copies, since the coroutine goes on after checkForUpdates() has returned. Only
// a 404, or a failure without a status that meansServerUnreachable() accepts, stops here with an
// alert. Any other result goes to the controller: a 500 does, and so does a request aborted after
// 4000 ms, whose error is OperationCanceledError when no status had arrived.
QCoro::Task<void> SparkleUpdaterViewModel::preCheck(QUrl feedURL, QString feedText, QString host)
{
    QPointer<SparkleUpdaterViewModel> self(this);
    QNetworkRequest request(feedURL);
    ReplyHandle reply(network().head(request));
    CancellationSource answered;
    limitRequest(m_environment.clock, QPointer<QNetworkReply>(reply.get()), preCheckLimit, answered.token());
    auto finished = qCoro(reply.get()).waitForFinished();
    co_await finished;
    // Cancelled before the check on the model, so the limit's sleep ends even when the model is
    // gone.
    answered.cancel();
    if (!self)
        co_return;

    const std::optional<int> status = httpStatus(reply.get());
    setIsCheckingForUpdates(false);
    if (status) {
        if (*status == 404) {
            showAlert(QStringLiteral("Update Feed Not Found (404)"),
                QStringLiteral("The update feed at ") + feedText
                    + QStringLiteral(" could not be found.\n\nEnsure that your website has been deployed and "
                                     "appcast.xml has been published."));
            co_return;
        }
        m_controller->checkForUpdates();
        co_return;
    }
    if (meansServerUnreachable(reply->error())) {
        showAlert(QStringLiteral("Update Server Unreachable"),
            QStringLiteral("Could not reach the update server at:\n") + feedText
                + QStringLiteral("\n\nReason: The host '") + host
                + QStringLiteral("' could not be resolved.\n\nIf you are running in local development, deploy your "
                                 "website/worker to activate automatic updates."));
        co_return;
    }
    m_controller->checkForUpdates();
}

void SparkleUpdaterViewModel::report(std::function<void(MonitoringRecorder &)> event)
{
    // The model is the timer's context, so an event still waiting when it is destroyed is dropped.
    // The recorder is asked for when the event runs, and without one the event is lost.
    QTimer::singleShot(0, this, [this, event = std::move(event)] {
        const std::shared_ptr<MonitoringRecorder> recorder
            = m_environment.recorder ? m_environment.recorder() : MonitoringSettingsViewModel::shared().recorder();
        if (recorder)
            event(*recorder);
    });
}

QString SparkleUpdaterViewModel::feedURLStringForUpdater()
{
    return feedURLString();
}

void SparkleUpdaterViewModel::updaterDidAbortWithError(const UpdaterError &error)
{
    // Finding no update is an ordinary result and errors of other domains aren't the updater's
    // own, so neither reaches the recorder; the log line below is written for each error.
    if (error.domain == UpdaterError::updaterErrorDomain() && error.code != UpdaterError::noUpdateFound) {
        const bool cancelled = error.code == UpdaterError::installationCanceled;
        // The failure is built from copies of the fields, because the error reference ends with
        // this call while report() runs its event later.
        const std::exception_ptr failure
            = std::make_exception_ptr(VellportError(error.domain, error.code, error.description));
        report([cancelled, failure](MonitoringRecorder &recorder) { recorder.updateFinished(cancelled, failure); });
    }
    const QString line = QStringLiteral("[Vellport Sparkle] Update check aborted: ") + error.description;
    if (m_environment.log)
        m_environment.log(line);
    else
        qInfo().noquote() << line;
}

void SparkleUpdaterViewModel::updaterWillDownloadUpdate(const QString &versionString, QNetworkRequest &request)
{
    // The request is changed in place before the download begins. The header gets the cleaned
    // version, the recorder the text as it came.
    request.setRawHeader("X-Vellport-Download-Source", "sparkle");
    request.setRawHeader("X-Vellport-Download-Build", headerValue(versionString));
    report([versionString](MonitoringRecorder &recorder) { recorder.updateStarted(versionString); });
}

void SparkleUpdaterViewModel::updaterDidDownloadUpdate(const QString &versionString)
{
    report([versionString](MonitoringRecorder &recorder) { recorder.updateDownloaded(versionString); });
}

void SparkleUpdaterViewModel::updaterUserDidMakeChoice(UpdateChoice choice, const QString &versionString)
{
    // Only skipping ends the update here, recorded as cancelled with no failure; the other choices
    // add nothing.
    Q_UNUSED(versionString)
    if (choice != UpdateChoice::skip)
        return;
    report([](MonitoringRecorder &recorder) { recorder.updateFinished(true, nullptr); });
}
