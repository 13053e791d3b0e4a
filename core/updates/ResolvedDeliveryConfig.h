#pragma once

// Where one release's feed and files go: the local website repository and its feed file, and the public
// addresses of the feed, the downloads folder, the disk image and the release notes.

#include <QString>
#include <QUrl>

struct ResolvedDeliveryConfig
{
    // The website repository folder used for this release.
    QString websiteRepoURL;
    // The local feed file: "<downloads folder>/appcast.xml" inside the repository.
    QString appcastURL;
    // `downloadBaseURL` followed by "appcast.xml"; always has a host.
    QUrl publicAppcastURL;
    // The public address of the downloads folder, ending in "/".
    QString downloadBaseURL;
    // `downloadBaseURL` followed by "{dmg}" (the disk image's file name).
    QString downloadURLPattern;
    // `downloadBaseURL` followed by "{app}.md" (the app's name).
    QString releaseNotesURLPattern;

    friend bool operator==(const ResolvedDeliveryConfig &, const ResolvedDeliveryConfig &) = default;
};
