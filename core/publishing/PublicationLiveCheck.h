#pragma once

// Whether a pushed release is live: the public feed, fetched fresh, carries exactly the release's item,
// and the public download serves a file of exactly the disk image's size. Every failure means "not live".

#include "profiles/ReleaseManifest.h"

#include <QCoroTask>
#include <QPointer>

class QNetworkAccessManager;

class PublicationLiveCheck
{
public:
    explicit PublicationLiveCheck(QNetworkAccessManager *session);

    QCoro::Task<bool> isPublicationLive(ReleaseManifest manifest) const;
    // The size from a HEAD, else from a one-byte range GET, else by counting the body (no further than one
    // byte past the expected size).
    QCoro::Task<bool> isDownloadLive(WebsitePublication publication) const;

private:
    QPointer<QNetworkAccessManager> m_session;
};
