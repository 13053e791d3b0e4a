/*
 * Runs git in the release's clone with selected hooks of the website folder, and reports which
 * hook refused. `runGit` writes a small script for each hook, points git at the scripts and
 * recognises their marker lines in git's live output. The line callback and the code after the run
 * share one `Watch`, guarded by its mutex. `decidePush` uses `runGit` for a dry run to each push
 * address, and `refusalError` words a refusal. Each run with hooks rebuilds the script folder, so
 * runs in one clone must follow one another.
 */
#include "WebsiteHooks.h"

#include "tools/GitCredentialHelper.h"
#include "tools/GitInvocation.h"
#include "tools/ShellCommandLine.h"
#include "tools/WebsiteRemote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>
#include <memory>

namespace {

// The most of a hook's words kept while it runs: its last ones.
constexpr qsizetype kKeptWordsLength = 64 * 1024;

// The stand-in git runs for the hook `name` of `directory`: it says on git's error stream, which git shows for its
// hooks, when the hook starts and how it ended, each line beginning with `token`.
QByteArray standIn(const QString &directory, const QString &name, const QString &token)
{
    // For pre-push the script prints "<token> start pre-push", runs the real hook and prints
    // "<token> end pre-push 1" if that ended with 1. `$?` is saved at once because the second
    // printf would replace it. `"$@"` passes git's arguments on unchanged, the hook inherits
    // standard input, and the final exit gives git the hook's own status.
    const QString begins = token + QLatin1Char(' ');
    return (QStringLiteral("#!/bin/sh\n") + QStringLiteral("printf '%s\\n' ")
        + ShellCommandLine::quoted(begins + QStringLiteral("start ") + name) + QStringLiteral(" >&2\n")
        + ShellCommandLine::quoted(QDir(directory).filePath(name))
        + QStringLiteral(" \"$@\"\nstatus=$?\nprintf '%s\\n' ")
        + ShellCommandLine::quoted(begins + QStringLiteral("end ") + name + QLatin1Char(' '))
        + QStringLiteral("\"$status\" >&2\n") + QStringLiteral("exit $status\n"))
        .toUtf8();
}

// `output` without the stand-ins' lines.
QString withoutStandInLines(const QString &output, const QString &token)
{
    if (!output.contains(token))
        return output;
    QStringList kept;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        // A marked line goes together with its line break: "a\n<token> start x\nb\n" becomes
        // "a\nb\n". A token in the middle of a line is left alone.
        if (!line.startsWith(token))
            kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace

namespace WebsiteHooksDetail {

// What the stand-ins said while git ran.
struct Watch
{
    // Guards the three fields below, which the line callback writes and the coroutine reads after
    // git has ended.
    QMutex mutex;
    // The hook between its start and end lines; empty at other times, when output belongs to git
    // itself.
    QString running;
    // The current hook's output, cleared when the next one starts.
    QString words;
    std::optional<WebsiteHooks::Refusal> refusal;
};

} // namespace WebsiteHooksDetail

QStringList WebsiteHooks::present(const QString &directory, const QStringList &names)
{
    QStringList found;
    // A `QDir` made from an empty path means the program's own working directory, so without this
    // check files there could pass for hooks.
    if (directory.isEmpty())
        return found;
    for (const QString &name : names) {
        const QFileInfo hook(QDir(directory).filePath(name));
        if (hook.isFile() && hook.isExecutable())
            found.append(name);
    }
    return found;
}

QCoro::Task<WebsiteHooks::Outcome> WebsiteHooks::runGit(ProcessRunner runner, WebsitePublishingCheckout publishing,
    QStringList names, QStringList arguments, ProcessRunOptions options, std::function<void(const QString &)> onLog,
    QString logSuffix, CancellationToken cancel)
{
    const QStringList hooks = present(publishing.hooksDirectory, names);
    // With no hook in place git runs with the caller's options untouched, and the outcome carries
    // no refusal even when git fails.
    if (hooks.isEmpty()) {
        auto running = runner.run(GitInvocation::command, arguments, options, cancel);
        const ProcessResult result = co_await running;
        co_return Outcome {result, std::nullopt};
    }

    // A new random token for each run keeps ordinary output from being taken for a marker line.
    const QString token = QStringLiteral("vellport-hook-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString folder = QDir(publishing.directory).filePath(QStringLiteral(".git/vellport-hooks"));
    // Git runs whatever hook it finds in this folder. A commit-msg script left by an earlier run
    // would otherwise still be active in a run that asked for other hooks.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        throw makeVellportError(
            QStringLiteral("Could not prepare the website folder's hooks in ") + folder + QLatin1Char('.'));
    for (const QString &hook : hooks) {
        // Git skips a hook that isn't executable, hence the owner's execute permission. The file
        // closes at the end of each turn of the loop, which writes out the script before git
        // starts.
        QFile file(QDir(folder).filePath(hook));
        if (!file.open(QIODevice::WriteOnly) || file.write(standIn(publishing.hooksDirectory, hook, token)) < 0
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            throw makeVellportError(QStringLiteral("Could not prepare the website folder's ") + hook
                + QStringLiteral(" hook in ") + folder + QStringLiteral(": ") + file.errorString());
        }
    }
    // Above the program's own setting, which keeps every hook out of its repositories.
    options.gitConfiguration.append({QStringLiteral("core.hooksPath"), folder});

    // Held jointly by the callback and this coroutine, so it lives as long as either still uses
    // it.
    const auto watch = std::make_shared<WebsiteHooksDetail::Watch>();
    const QString starts = token + QStringLiteral(" start ");
    const QString ends = token + QStringLiteral(" end ");
    // The caller's callback is kept before `onLine` is replaced; the new one calls it for lines
    // that aren't markers.
    const std::function<void(const QString &)> passOn = options.onLine;
    options.onLine = [watch, starts, ends, onLog, logSuffix, passOn](const QString &line) {
        if (line.startsWith(starts)) {
            const QString hook = line.mid(starts.size());
            {
                // The lock ends before `onLog` is called, so the caller's code never runs while
                // the mutex is held. `passOn` below is called outside the lock for the same
                // reason.
                const QMutexLocker locker(&watch->mutex);
                watch->running = hook;
                watch->words.clear();
            }
            if (onLog) {
                onLog(QStringLiteral("Running the website folder's ") + hook + QStringLiteral(" hook") + logSuffix
                    + QStringLiteral("..."));
            }
            return;
        }
        {
            const QMutexLocker locker(&watch->mutex);
            if (line.startsWith(ends)) {
                const QString ended = line.mid(ends.size());
                // Splits at the last space: "pre-push 1" gives the hook "pre-push" and the status
                // 1.
                const qsizetype space = ended.lastIndexOf(QLatin1Char(' '));
                const int status = ended.mid(space + 1).toInt();
                // The first hook that fails is the one reported. Its words are copied here because
                // the next start line clears them.
                if (status != 0 && !watch->refusal)
                    watch->refusal = Refusal {ended.left(space), watch->words, status};
                watch->running.clear();
                return;
            }
            if (!watch->running.isEmpty()) {
                watch->words += line + QLatin1Char('\n');
                // Drops the oldest characters, so a hook that prints without end can't grow this
                // text beyond the limit.
                if (watch->words.size() > kKeptWordsLength)
                    watch->words = watch->words.right(kKeptWordsLength);
            }
        }
        if (passOn)
            passOn(line);
    };
    auto running = runner.run(GitInvocation::command, arguments, options, cancel);
    ProcessResult result = co_await running;
    const QString marked = token + QLatin1Char(' ');
    // The callback filters only the live lines; the text captured in the result still holds the
    // markers, so both streams are cleaned here.
    result.output = withoutStandInLines(result.output, marked);
    result.errorOutput = withoutStandInLines(result.errorOutput, marked);
    std::optional<Refusal> refusal;
    {
        const QMutexLocker locker(&watch->mutex);
        // A hook's failing status counts as a refusal only if git failed too. When git ends with
        // 0, the recorded status is dropped.
        if (result.exitCode != 0)
            refusal = watch->refusal;
    }
    co_return Outcome {result, refusal};
}

VellportError WebsiteHooks::refusalError(const Refusal &refusal, const QString &what, const QString &consequence)
{
    // Colours and cursor moves a hook meant for a terminal.
    static const QRegularExpression terminalControls(QStringLiteral("\x1b\\[[0-9;?]*[A-Za-z]"));
    // Control sequences are removed before the lines are tested, so a line holding nothing but
    // colour codes counts as blank and is left out.
    QStringList lines;
    for (const QString &line : QString(refusal.words).remove(terminalControls).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    QString words = lines.join(QLatin1Char(' '));
    // A text of 500 characters keeps its last 300 behind an ellipsis; trimming removes a space the
    // cut may leave in front.
    if (words.size() > maximumQuotedLength)
        words = QStringLiteral("\u2026") + words.right(maximumQuotedLength).trimmed();
    const QString said = words.isEmpty() ? QStringLiteral(" without saying why (status %1)").arg(refusal.status)
                                         : QStringLiteral(" (\"") + words + QStringLiteral("\")");
    return VellportError(kVellportErrorDomain, refusal.status,
        QStringLiteral("The website folder's ") + refusal.hook + QStringLiteral(" hook refused ") + what + said
            + QStringLiteral(", so ") + consequence + QStringLiteral("; fix what it reports, then ship again."));
}

QCoro::Task<std::optional<QString>> WebsiteHooks::decidePush(ProcessRunner runner, WebsitePublishingCheckout publishing,
    QString branch, QString consequence, std::function<void(const QString &)> onLog, CancellationToken cancel)
{
    // No value means that there was no hook to ask, which differs from a hook that accepted the
    // commit.
    if (present(publishing.hooksDirectory, {pushHook}).isEmpty())
        co_return std::nullopt;
    const WebsiteRemote &remote = publishing.remote;
    const ProcessRunOptions inClone = GitInvocation::options(publishing.directory);
    // Read before the dry runs, so the name returned at the end is that of the commit the hooks
    // were asked about. `--verify` with `^{commit}` gives exactly one commit name or fails.
    auto reading = runner.run(GitInvocation::command,
        {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("HEAD^{commit}")},
        remote.localOptions(inClone), cancel);
    const ProcessResult head = co_await reading;
    if (head.exitCode != 0) {
        throw makeVellportError(
            QStringLiteral("Could not read the release commit: ") + GitCredentialHelper::failedRunWords(head));
    }
    const QString ref = QStringLiteral("refs/heads/") + branch;
    // One address after another, as the folder's own push goes to each.
    for (const OriginPublishingBranch::PushTarget &target : std::as_const(publishing.pushTargets)) {
        const qsizetype index = target.index;
        // The folder's own `git push origin`: its hook is told of "origin" and the address, and Git LFS's hook finds
        // the origin's settings (its own server, in the website's ".lfsconfig" too) under that name.
        ProcessRunOptions options = remote.options(inClone);
        options.gitConfiguration.append({QStringLiteral("remote.origin.pushurl"), WebsiteRemote::standIn(index)});
        // The options are built anew for each target, so one address's settings don't carry over
        // to the next.
        for (const auto &[option, value] : remote.reachingOptions(index))
            options.gitConfiguration.append({QStringLiteral("remote.origin.") + option, value});
        const QString shown = WebsiteRemote::shown(remote.addresses[index].url);
        // Forced: the hook judges the release's commit over whatever the branch there holds now, which the push
        // itself brings the commit onto.
        auto running = runGit(runner, publishing, {pushHook},
            {QStringLiteral("push"), QStringLiteral("--dry-run"), QStringLiteral("origin"),
                QLatin1Char('+') + ref + QLatin1Char(':') + ref},
            options, onLog, remote.isOriginOnly() ? QString() : QStringLiteral(" for ") + shown, cancel);
        const Outcome outcome = co_await running;
        // A refusal also makes git's status non-zero, so it is checked first; the general error
        // below would not name the hook.
        if (outcome.refusal) {
            throw refusalError(*outcome.refusal,
                QStringLiteral("the push to ") + (remote.isOriginOnly() ? QStringLiteral("origin/") + branch : shown),
                consequence);
        }
        // What remains is a failure without a refusing hook, such as an address that can't be
        // reached. Either error ends the loop, and later addresses are not tried.
        if (outcome.result.exitCode != 0) {
            throw VellportError(kVellportErrorDomain, outcome.result.exitCode,
                QStringLiteral("Could not publish release to origin/") + branch + remote.at(index)
                    + QStringLiteral(", so nothing was pushed: ") + remote.explained(index, outcome.result));
        }
    }
    // Reached only when no address threw. Trimming removes the line break git prints after the
    // name.
    co_return head.output.trimmed();
}
