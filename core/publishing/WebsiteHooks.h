#pragma once

// The website folder's hooks that decide a commit or a push there, run for the release where git runs them for the
// folder's own: pre-commit, prepare-commit-msg and commit-msg by the release commit in the program's clone, pre-push by
// a dry run of the push to each address the folder pushes to, before anything is public. Each comes from where the
// folder's git takes it (WebsitePublishingCheckout::hooksDirectory) and git itself runs it, with what git gives it: its
// arguments, its standard input, its environment and the clone's work tree as its working folder. Every other hook of
// the folder stays out of the clone, whose git runs with hooks off otherwise (WebsiteRemote). Git runs each through a
// stand-in in the clone's git folder that only tells when the hook starts and how it ended, so that the release log
// says when one runs and a refusal names the hook that refused.

#include "WebsitePublishingCheckout.h"
#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class WebsiteHooks
{
public:
    static inline const QStringList commitHooks
        = {QStringLiteral("pre-commit"), QStringLiteral("prepare-commit-msg"), QStringLiteral("commit-msg")};
    static inline const QString pushHook = QStringLiteral("pre-push");

    // Those of `names` that git runs from the folder `directory`: files of those names it may execute.
    static QStringList present(const QString &directory, const QStringList &names);

    struct Refusal
    {
        QString hook;
        // What it said, trimmed; empty when it said nothing.
        QString words;
        int status = 0;
    };
    struct Outcome
    {
        // git's result, without the stand-ins' lines.
        ProcessResult result;
        // The hook that ended with a status other than 0, when one did.
        std::optional<Refusal> refusal;
    };
    // Runs git with `arguments` and `options` (the program's options in the clone `publishing`) with those of the
    // folder's hooks `names` that it has in place, logging "Running the website folder's <hook> hook<suffix>..." as
    // each starts. Throws what the runner throws: a stop ends git and the hook it runs.
    static QCoro::Task<Outcome> runGit(ProcessRunner runner, WebsitePublishingCheckout publishing, QStringList names,
        QStringList arguments, ProcessRunOptions options, std::function<void(const QString &)> onLog, QString logSuffix,
        CancellationToken cancel);

    // "The website folder's <hook> hook refused <what> (\"<words>\"), so <consequence>; fix what it reports, then ship
    // again." Its words once, on one line and at most maximumQuotedLength characters (the last ones, where a tool's
    // verdict stands); git's status as the code.
    static VellportError refusalError(const Refusal &refusal, const QString &what, const QString &consequence);

    // The folder's pre-push hook, when it has one, on the clone's branch `branch` as each address the folder pushes to
    // has its branch now: a dry run of `git push origin` to each address in turn, so the hook is given the remote
    // "origin", the address, and the line of the branch on its standard input. Nothing moves anywhere. Gives the commit
    // it took for every address; none without the hook. Throws refusalError (what: the push to the branch at the
    // address; `consequence`), the sentence of an address the dry run can't reach, and what the runner throws.
    static QCoro::Task<std::optional<QString>> decidePush(ProcessRunner runner, WebsitePublishingCheckout publishing,
        QString branch, QString consequence, std::function<void(const QString &)> onLog, CancellationToken cancel);

    static constexpr qsizetype maximumQuotedLength = 300;
};
