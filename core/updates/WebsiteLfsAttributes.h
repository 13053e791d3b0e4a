#pragma once

// Whether a release would store files that a host must serve as they are (the update feed, the release notes) with Git
// LFS, as git decides it for the release's clone: the attributes committed on the publishing branch, the website
// folder's own attributes file, and the user's and the system's. A host that does not serve Git LFS files serves the
// pointer Git LFS commits in a file's place, so installed copies would read no feed: such a release is refused before
// the build, naming the attribute and the file that sets it.

#include "foundation/Cancellation.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class PublishingBranchFetch;

class WebsiteLfsAttributes
{
public:
    struct ServedFile
    {
        // Relative to the repository's root.
        QString path;
        // What a sentence calls it: "the update feed".
        QString role;
    };

    // The sentence that refuses a release storing any of `files` with Git LFS on the newest commit of the branch
    // `fetched` fetched, with the attributes file of the website folder `repository` (each git run there within
    // `timeout` seconds); none when it stores none of them so. Throws the fetch's sentences for contents it can't
    // bring, WebsiteRemote::tookTooLong and CancellationError.
    static QCoro::Task<std::optional<QString>> refusal(ProcessRunner runner, QString repository,
        std::shared_ptr<PublishingBranchFetch> fetched, QList<ServedFile> files, std::optional<double> timeout,
        CancellationToken cancel = {});
};
