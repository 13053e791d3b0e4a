#pragma once

// What the website's publishing branch says of a release whose push is not known to have reached every place the
// website folder pushes to: a push the program's end cut short (its record saved as the push began), and a push some
// addresses took while another refused it or could not be asked afterwards. The profile store keeps the records and
// writes down the answer (ProfileStoreEnvironment::settlePushes); this reads the branch, once for all the records of
// an app, and decides for each whether its push landed and which addresses don't hold it.

#include "foundation/Cancellation.h"
#include "profiles/ProfileStore.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// The update feed the publishing branch holds, at the newest commit of the folder's addresses and at each address the
// folder pushes to; none where the branch holds no feed.
struct PublishedFeeds
{
    std::optional<QString> newest;
    // Each push address as sentences show it, with its branch's feed.
    QList<std::pair<QString, std::optional<QString>>> pushed;
};

class WebsitePushSettling
{
public:
    using FeedsReader
        = std::function<QCoro::Task<PublishedFeeds>(WebDeployConfig config, QString appName, CancellationToken cancel)>;

    // The store's settlePushes: reads with `reader` (none: readFeeds over `homeDirectory`) the folder and branch a
    // release of the app publishes from, set or found; a branch that can't be read settles nothing (unknown).
    static std::function<QCoro::Task<QList<PushSettlement>>(ProjectProfile, QList<ReleaseManifest>, CancellationToken)>
    settler(QString homeDirectory, FeedsReader reader = {});

    // What the feeds say of `record`: its push landed when the newest commit's feed holds the release's own item
    // (its build, with the signature its push carried), and the push addresses whose feed lacks it don't hold it.
    static PushSettlement decide(const ReleaseManifest &record, const PublishedFeeds &feeds);

    // Reads, through git and without touching the folder, the feeds of the branch `config` names at its addresses.
    // Throws the sentence of a branch or feed that can't be read and CancellationError.
    static QCoro::Task<PublishedFeeds> readFeeds(
        QString homeDirectory, WebDeployConfig config, QString appName, CancellationToken cancel = {});
};
