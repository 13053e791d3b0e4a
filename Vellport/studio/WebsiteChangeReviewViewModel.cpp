/*
 * Runs the review and the commit of a website folder's pending changes as coroutines, and
 * publishes their outcome through change signals. A load stores the review together with the
 * folder it was made of; a commit checks that folder, then hands the stored review and the typed
 * message to the service. The two share one busy flag, so neither starts while the other runs.
 */
#include "WebsiteChangeReviewViewModel.h"

#include "profiles/ProjectPaths.h"
#include "publishing/WebsiteChangeReviewService.h"
#include "publishing/WebsiteRepositoryInspector.h"

#include <QPointer>
#include <QVariantMap>

namespace {

QString failureSentence(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

WebsiteChangeReviewViewModel::WebsiteChangeReviewViewModel(
    std::shared_ptr<const GitCommandRunning> git, QString homeDirectory, QObject *parent)
    : QObject(parent)
    , m_git(std::move(git))
    , m_homeDirectory(std::move(homeDirectory))
{
}

WebsiteChangeReviewViewModel::~WebsiteChangeReviewViewModel()
{
    // Signals the token that a running review or commit was given; the coroutine itself then stops
    // at its check of `self`.
    m_lifetime.cancel();
}

// Load and commit both go through this, so with a home of /Users/me, “~/site” and “/Users/me/site”
// count as the same folder.
QString WebsiteChangeReviewViewModel::folderPath(const WebDeployConfig &config) const
{
    return expandTildeInPath(config.websiteRepoPath, m_homeDirectory);
}

void WebsiteChangeReviewViewModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void WebsiteChangeReviewViewModel::setReview(const std::optional<WebsiteChangeReview> &review, const QString &folder)
{
    // Set before the early return: two folders can give equal reviews, and the commit check needs
    // the latest folder even when no signal is due.
    m_reviewedFolder = review ? folder : QString();
    if (m_review == review)
        return;
    m_review = review;
    Q_EMIT reviewChanged();
}

void WebsiteChangeReviewViewModel::setBusy(bool busy)
{
    if (m_isBusy == busy)
        return;
    m_isBusy = busy;
    Q_EMIT isBusyChanged();
}

void WebsiteChangeReviewViewModel::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void WebsiteChangeReviewViewModel::clear()
{
    setReview(std::nullopt, {});
    setMessage({});
    setError(std::nullopt);
}

QStringList WebsiteChangeReviewViewModel::changedPaths() const
{
    return m_review ? WebsiteRepositoryInspector::statusPaths(m_review->status) : QStringList();
}

QVariant WebsiteChangeReviewViewModel::reviewValue() const
{
    if (!m_review)
        return {};
    return QVariantMap {{QStringLiteral("branch"), m_review->branch}, {QStringLiteral("diff"), m_review->diff},
        {QStringLiteral("changedPaths"), changedPaths()}};
}

// The config is taken by value so that the coroutine keeps its own copy while suspended.
QCoro::Task<void> WebsiteChangeReviewViewModel::load(WebDeployConfig config)
{
    if (m_isBusy)
        co_return;
    const QString folder = folderPath(config);
    if (config.websiteRepoPath.trimmed().isEmpty()) {
        // A path of spaces counts as none, and the earlier review goes too, so it can't be
        // committed.
        setReview(std::nullopt, {});
        setError(QStringLiteral("Choose the website repository folder before reviewing its changes."));
        co_return;
    }
    setBusy(true);
    setError(std::nullopt);
    // Turns null if the model is destroyed during the await; no member may be touched after it
    // until this is checked.
    QPointer<WebsiteChangeReviewViewModel> self(this);
    const WebsiteChangeReviewService service(m_git, m_homeDirectory);
    std::optional<WebsiteChangeReview> review;
    std::optional<QString> failure;
    try {
        auto reviewing = service.review(config, m_lifetime.token());
        review = co_await reviewing;
    } catch (const std::exception &error) {
        failure = failureSentence(error);
    }
    if (!self)
        co_return;
    // After a failure `review` is empty, which drops the previous review and its folder.
    setReview(review, folder);
    setError(failure);
    // Cleared last, so whoever reacts to it finds the review and error already settled.
    setBusy(false);
}

QCoro::Task<bool> WebsiteChangeReviewViewModel::commit(WebDeployConfig config)
{
    if (m_isBusy)
        co_return false;
    if (!m_review) {
        setError(QStringLiteral("Review the website changes before committing them."));
        co_return false;
    }
    // The folder can change while the review is open; committing another folder would commit unseen changes.
    if (config.websiteRepoPath.trimmed().isEmpty() || folderPath(config) != m_reviewedFolder) {
        setError(QStringLiteral("This review was made for another website folder. Review the changes again."));
        co_return false;
    }
    setBusy(true);
    setError(std::nullopt);
    QPointer<WebsiteChangeReviewViewModel> self(this);
    const WebsiteChangeReviewService service(m_git, m_homeDirectory);
    std::optional<QString> failure;
    try {
        auto committing = service.commit(config, *m_review, m_message, m_lifetime.token());
        co_await committing;
    } catch (const std::exception &error) {
        failure = failureSentence(error);
    }
    if (!self)
        co_return false;
    // A failed commit keeps the review and the message, so the user can try again without
    // retyping.
    if (!failure) {
        setReview(std::nullopt, {});
        setMessage({});
    }
    setError(failure);
    setBusy(false);
    co_return !failure;
}
