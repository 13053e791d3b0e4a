#pragma once

// The Git LFS objects of a release commit's files, and their upload to every address the website folder pushes to.
// The folder's own `git push` uploads them in the pre-push hook Git LFS installs, which a folder may lack; the release
// uploads them itself, from the clone's own store (where the clean filter put them at `git add`), before the folder's
// pre-push hook runs (WebsiteHooks) and before any branch moves: a branch must never point at a file its host can't
// serve.

#include "WebsitePublishingCheckout.h"
#include "foundation/Cancellation.h"
#include "tools/ProcessRunner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class WebsiteLfsObjects
{
public:
    struct Pointer
    {
        // The object's SHA-256, in lower-case hexadecimal.
        QString oid;
        qint64 size = 0;
    };
    // The Git LFS pointer the file `text` is; none for any other file.
    static std::optional<Pointer> pointer(const QByteArray &text);

    struct Object
    {
        // The file's path in the repository, as git spells it.
        QString path;
        Pointer pointer;
    };
    // The Git LFS pointers among the files `paths` that the commit HEAD of the repository of `options` (its folder)
    // holds and its commit `base` did not hold alike: what the release commit adds, as a push of it would send it.
    // Throws a VellportError when git can't read the commit, and CancellationError.
    static QCoro::Task<QList<Object>> addedSince(ProcessRunner runner, QString base, QStringList paths,
        ProcessRunOptions options, CancellationToken cancel = {});

    // Uploads the objects of `objects` from the clone `publishing` to every address its website folder pushes to,
    // side by side, and logs what it sends. Throws a VellportError naming Git LFS and the address when git-lfs can't
    // run or an address refuses them (before the branch moves anywhere), and CancellationError.
    static QCoro::Task<void> upload(ProcessRunner runner, WebsitePublishingCheckout publishing, QList<Object> objects,
        std::function<void(const QString &)> onLog = {}, CancellationToken cancel = {});

    // The most bytes a pointer file holds; anything larger is the file itself.
    static constexpr qint64 maximumPointerSize = 1024;
};
