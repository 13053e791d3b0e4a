#pragma once

// The Git LFS server each address the website folder pushes to sends its objects to, as the folder's own push reaches
// it: the one the settings name (the website's committed .lfsconfig among them), or Git LFS at the address itself. How
// a sentence names it and the proxy on the way to it, and the sentence of an upload to it that failed: refused, stopped
// by a lock, unable to check the locks, or stalled.

#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "tools/ProcessRunner.h"
#include "tools/WebsiteRemote.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class WebsiteLfsServers
{
public:
    // Reads the servers of the addresses at `indexes` of `remote` in the clone whose options are `inClone`. Never fails
    // for want of a setting: an address with none sends its objects to Git LFS at itself. Throws CancellationError.
    static QCoro::Task<WebsiteLfsServers> read(ProcessRunner runner, WebsiteRemote remote, QList<qsizetype> indexes,
        ProcessRunOptions inClone, CancellationToken cancel = {});

    // The options git-lfs runs with in the clone (WebsiteRemote::onEach takes the remote's own on top): each stand-in
    // remote with the Git LFS server the website's .lfsconfig names for its origin.
    ProcessRunOptions options;

    // The server of `addresses[index]` as a list of them shows it: the Git LFS server's address, or the address.
    QString shown(qsizetype index) const;
    // The server of `addresses[index]` as a sentence names it: "the Git LFS server <server> of <named address>", or the
    // named address (WebsiteRemote::named) where Git LFS is reached at the address itself.
    QString named(qsizetype index) const;
    // The proxy git-lfs goes through to that server, when one is set.
    std::optional<QString> proxy(qsizetype index) const;

    // The error of Git LFS's pre-push `run` that uploaded `files` to the server of `addresses[index]`; none when it
    // succeeded. Rethrows a failure of the run that is not a stall (CancellationError, a git that could not start).
    std::optional<VellportError> refusal(qsizetype index, const QString &files, const WebsiteRemote::Run &run) const;

    // git-lfs's words as a sentence may quote them, once each: without its progress, its advice to read a log kept in
    // the clone (gone by then) or to change a setting of the clone's stand-in remote, and the user name of an HTTP
    // address it names (a token, often; it hides only the password).
    static QString sayableWords(const ProcessResult &result);

private:
    WebsiteRemote m_remote;
    // The Git LFS server each address's objects go to, where the settings name one.
    QHash<qsizetype, QString> m_servers;
    QHash<qsizetype, std::optional<QString>> m_proxies;

    // What git-lfs said, explained for the server of `addresses[index]`: a proxy that failed, the credentials it wants.
    // Whether the explanation gives its own next step.
    std::pair<QString, bool> explained(qsizetype index, const QString &words) const;
};
