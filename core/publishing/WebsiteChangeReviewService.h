#pragma once

// Shows the website repository's pending changes and commits exactly what was shown. Failures of its own rules
// are errors of the domain "Vellport.WebsiteReview" with code 1.

#include "WebsiteChangeReview.h"
#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "profiles/WebDeployConfig.h"
#include "tools/GitCommandRunning.h"

#include <QCoroTask>
#include <memory>

inline const QString kWebsiteReviewErrorDomain = QStringLiteral("Vellport.WebsiteReview");

// An error of the change review: domain "Vellport.WebsiteReview", code 1.
VellportError websiteReviewError(const QString &message);

class WebsiteChangeReviewService
{
public:
    // `homeDirectory` empty: the user's home folder (for a website path beginning with "~").
    explicit WebsiteChangeReviewService(std::shared_ptr<const GitCommandRunning> git, QString homeDirectory = {});

    // Throws a review error, the runner's failure, or CancellationError (checked before each git command).
    QCoro::Task<WebsiteChangeReview> review(WebDeployConfig config, CancellationToken cancel = {}) const;

    // Reviews the folder again and commits all of it with the trimmed message, only when that review equals
    // `reviewed`. Throws like `review`; nothing is staged when a rule fails.
    QCoro::Task<void> commit(
        WebDeployConfig config, WebsiteChangeReview reviewed, QString message, CancellationToken cancel = {}) const;

    std::shared_ptr<const GitCommandRunning> git;

private:
    QString folderPath(const WebDeployConfig &config) const;
    QCoro::Task<QString> runGit(QStringList arguments, QString folder, CancellationToken cancel) const;

    QString m_homeDirectory;
};
