#pragma once

// Where the website folder's own `git push origin` goes, and how the program's git reaches those addresses as that
// push would. git tells the addresses (`git remote get-url --push --all origin`): the origin's push addresses, or
// its addresses when it has none, each with the folder's push rewrites applied. The program's git is given one of
// them as the remote `remoteName`, set up with the user's settings for reaching a remote (as git evaluates them for
// the folder) through the environment of each run: no address (a token in it) and no setting shows on a command line
// or lands in a file, and since the user's configuration files and their address rewrites are left out, no address
// is rewritten a second time.

#include "foundation/Cancellation.h"
#include "tools/ProcessRunner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

struct WebsitePushAddresses
{
    // Where a fetch of the origin goes (`git remote get-url origin`), which the release's copy is taken from.
    QString fetchAddress;
    // Where the folder's push of its origin goes, in git's order.
    QStringList addresses;
    // The user's settings for reaching a remote, without the address rewrites (the addresses carry them), and the
    // origin's own (its proxy, its upload and receive programs) as the settings of `remoteName`.
    QList<std::pair<QString, QString>> settings;

    // Whether the folder pushes anywhere but where it fetches from.
    bool pushesElsewhere() const { return addresses != QStringList {fetchAddress}; }

    static inline const QString remoteName = QStringLiteral("vellport-push");

    // Reads them in the repository of `inFolder`'s folder, with its options (a time-out); `listing`: the user's
    // settings as listed there already. Nothing when git can't tell, as for a folder without an origin; throws
    // CancellationError and the runner's failures.
    static QCoro::Task<std::optional<WebsitePushAddresses>> read(ProcessRunner runner, ProcessRunOptions inFolder,
        CancellationToken cancel = {}, std::optional<QByteArray> listing = std::nullopt);

    // `settings` of a listing of the user's ("git config --list --show-scope -z", in the folder).
    static QList<std::pair<QString, QString>> settingsFrom(const QByteArray &listing);

    // `base` made to reach `address` as the remote `remoteName`: the user's settings and the address through the
    // environment, and no configuration file but the repository's own.
    ProcessRunOptions options(ProcessRunOptions base, const QString &address) const;

    // The commit `git ls-remote` listed in `output` for exactly `ref` (its pattern also matches longer names that end
    // in it); none when it listed none.
    static std::optional<QString> listedCommit(const QString &output, const QString &ref);

    // `address` as a sentence names it: without a password, nor an HTTP user name (a token, often).
    static QString shown(const QString &address);
    // "<shown address>, where the website folder pushes".
    static QString named(const QString &address);
    // The sentence of a push address that has no branch `branch`.
    static QString missingBranchSentence(const QString &branch, const QString &address);
};
