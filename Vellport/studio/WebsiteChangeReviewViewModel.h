#pragma once

// The pending changes of an app's website repository as the user reviews them before a release: the review
// (branch, git's status, a readable diff), the commit message the user types, whether a review or commit runs,
// and the sentence of the last failure. A commit holds exactly what was reviewed: the service reviews the
// folder again and refuses when anything changed, and this model refuses a review made for another folder.
// Main thread only.

#include "foundation/Cancellation.h"
#include "profiles/WebDeployConfig.h"
#include "publishing/WebsiteChangeReview.h"
#include "tools/GitCommandRunning.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class WebsiteChangeReviewViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The studio owns the website change review.")
    Q_PROPERTY(bool hasReview READ hasReview NOTIFY reviewChanged)
    // {"branch", "diff", "changedPaths"}; undefined without a review.
    Q_PROPERTY(QVariant review READ reviewValue NOTIFY reviewChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    // `homeDirectory` is where "~" of the website path points.
    explicit WebsiteChangeReviewViewModel(
        std::shared_ptr<const GitCommandRunning> git, QString homeDirectory, QObject *parent = nullptr);
    ~WebsiteChangeReviewViewModel() override;

    const std::optional<WebsiteChangeReview> &review() const { return m_review; }
    bool hasReview() const { return m_review.has_value(); }
    const QString &message() const { return m_message; }
    void setMessage(const QString &message);
    bool isBusy() const { return m_isBusy; }
    const std::optional<QString> &error() const { return m_error; }
    // The paths git reports as changed, in its order (a rename's source path is not listed).
    QStringList changedPaths() const;

    // Reviews the pending changes of the website folder; the failure's sentence goes to `error`. Does nothing
    // while a review or commit runs.
    QCoro::Task<void> load(WebDeployConfig config);
    // Commits the loaded review with the message; true when committed (the review and message are then
    // cleared). Refuses while busy, without a review, and with a review made for another website folder.
    QCoro::Task<bool> commit(WebDeployConfig config);
    // Forgets the review, the message and the error.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void reviewChanged();
    void messageChanged();
    void isBusyChanged();
    void errorChanged();

private:
    void setReview(const std::optional<WebsiteChangeReview> &review, const QString &folder);
    void setBusy(bool busy);
    void setError(const std::optional<QString> &error);
    QString folderPath(const WebDeployConfig &config) const;
    QVariant reviewValue() const;
    QString errorText() const { return m_error.value_or(QString()); }

    std::shared_ptr<const GitCommandRunning> m_git;
    QString m_homeDirectory;
    std::optional<WebsiteChangeReview> m_review;
    // The website folder, "~" expanded, that the review was made of.
    QString m_reviewedFolder;
    QString m_message;
    bool m_isBusy = false;
    std::optional<QString> m_error;
    CancellationSource m_lifetime;
};
