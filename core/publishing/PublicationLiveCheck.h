#pragma once

// Whether a pushed release is live: the public feed, fetched fresh, carries exactly the release's item,
// and the public download serves a file of exactly the disk image's size. Every failure means "not live".
// Each request is given up after 10 seconds as a whole, however slowly the server keeps sending, and at once
// when the check's cancellation comes.

#include "PublicationAnswer.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "profiles/ReleaseManifest.h"

#include <QCoroTask>
#include <QPointer>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

class PublicationLiveCheck
{
public:
    // The time limits count on `clock`.
    explicit PublicationLiveCheck(QNetworkAccessManager *session, std::shared_ptr<Clock> clock = Clock::system());

    // False at once when `cancel` is cancelled, whatever request is under way.
    QCoro::Task<bool> isPublicationLive(ReleaseManifest manifest, CancellationToken cancel = {}) const;
    // The same answer, with the proxy when the feed's request went through one and got no answer from it, or an
    // answer that asks for credentials; or with the address that serves a Git LFS pointer in place of the feed or
    // the disk image (the download, when its size is that of a pointer, is read once more to tell).
    QCoro::Task<PublicationAnswer> check(ReleaseManifest manifest, CancellationToken cancel = {}) const;
    // The size from a HEAD, else from the headers of a one-byte range GET as soon as they arrive (the rest is not
    // read), else, when those headers carry no size, by counting the body (no further than one byte past the
    // expected size).
    QCoro::Task<bool> isDownloadLive(WebsitePublication publication, CancellationToken cancel = {}) const;

    static constexpr std::chrono::seconds requestTimeout {10};

private:
    // The download's size as isDownloadLive learns it; none when it can't be learned (or, counted, passes the
    // expected size).
    QCoro::Task<std::optional<qint64>> servedSize(WebsitePublication publication, CancellationToken cancel) const;

    QPointer<QNetworkAccessManager> m_session;
    std::shared_ptr<Clock> m_clock;
};
