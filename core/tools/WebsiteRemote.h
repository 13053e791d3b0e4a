#pragma once

// How the program's git reaches the website's remote exactly as the website folder's own git does. git itself tells
// where the folder's `git fetch origin` and `git push origin` go (each address rewritten once, as git rewrites it) and
// which settings it takes for the folder that the program's git, in a repository of its own, would not read by itself:
// the folder's own settings and what the user's files include for that folder alone. Everything else (the user's
// system and global files, safe.directory among them) the program's git reads itself, as the user's does.
//
// Each address is reached as a remote of the program's repository whose address is a stand-in name that git rewrites
// to the address through its environment. git rewrites an address once, so no rule of the user's rewrites it a second
// time, and the address (a token in it) never shows on a command line or in a file. Hooks and housekeeping are off in
// the program's repositories (but for the website folder's hooks that decide a commit or a push, which a run that
// commits or decides a push turns on for itself: WebsiteHooks), and Git LFS downloads nothing there: every git run in
// them takes its options from here, the one place that says so. Every operation on the addresses runs on all of them
// side by side.

#include "foundation/Cancellation.h"
#include "foundation/VellportError.h"
#include "tools/ProcessRunner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

class WebsiteRemote
{
public:
    struct Address
    {
        // As git gives it, a relative path made whole against the folder.
        QString url;
        // Where `git fetch origin` goes.
        bool fetchedFrom = false;
        // One of the places `git push origin` goes.
        bool pushedTo = false;
    };

    // The website folder, as given.
    QString folder;
    // The fetch address first, then each push address that is not it, in git's order.
    QList<Address> addresses;
    // What git evaluates for the folder and would not read by itself in the program's repository (settingsFrom).
    QList<std::pair<QString, QString>> settings;
    // The origin's own options for reaching it (proxy, upload and receive programs, ...), without "remote.origin.":
    // every stand-in remote takes them.
    QList<std::pair<QString, QString>> originOptions;
    // The proxy git goes through for each address, when one is set: for the sentence of a proxy that fails.
    QList<std::optional<QString>> proxies;
    // The proxy settings the folder's git sees (Settings::proxySettings): for the proxy of another server the folder
    // reaches, its Git LFS server's.
    QList<std::pair<QString, QString>> proxySettings;

    // Reads where the website folder `folder` fetches and pushes its origin, and its settings, side by side, once the
    // GitHub command-line tool is set up as git's credential helper for it (so that setting is among them). Each git
    // run within `timeout` seconds (none: no limit). Nothing when git names no origin address. Throws the sentence of
    // a git that took too long on the folder (tookTooLong), the runner's other failures and CancellationError.
    static QCoro::Task<std::optional<WebsiteRemote>> read(
        ProcessRunner runner, QString folder, std::optional<double> timeout, CancellationToken cancel = {});

    struct Settings
    {
        QList<std::pair<QString, QString>> settings;
        QList<std::pair<QString, QString>> originOptions;
        // Every proxy setting the folder's git sees, in order: "http.proxy", "http.<url>.proxy", "remote.origin.proxy".
        QList<std::pair<QString, QString>> proxySettings;
    };
    // Of `folderListing` ("git config --list --show-scope --show-origin -z" in the folder) what the program's git needs
    // beside what it reads itself, given `neutralListing` (the same outside any repository): the entries of the
    // folder's own configuration, and those of the user's files that only the folder reads (a conditional include met
    // for it); never what describes the folder's repository or would act in the program's (its format, worktree, hooks,
    // branches, remotes, housekeeping, includes, address rewrites, which the addresses carry already). Each entry once,
    // in git's order; a key listed without a value stands for true.
    static Settings settingsFrom(const QByteArray &folderListing, const QByteArray &neutralListing);

    // The name of the stand-in remote of `addresses[index]` in the program's repositories.
    static QString remoteName(qsizetype index);
    // The stand-in address that remote has, which git rewrites to the address.
    static QString standIn(qsizetype index);

    // `base` made to run the program's git in a repository of its own: every address as its stand-in remote, the
    // folder's settings, hooks and housekeeping off, all through the environment.
    ProcessRunOptions options(ProcessRunOptions base) const;
    // The same without the folder's settings: for the work in the program's repository that reaches no address and
    // neither reads nor writes its work tree, index or commits (which take the folder's settings, as its own git
    // would).
    ProcessRunOptions localOptions(ProcessRunOptions base) const;
    // `base` made to read what the program's repository holds with the folder's settings and no address at all, nor
    // any transport: what it lacks is missing, never fetched from an address as it is read (git 2.39 has no switch
    // for that). Hooks and housekeeping off.
    ProcessRunOptions offlineOptions(ProcessRunOptions base) const;

    // The origin's options for reaching `addresses[index]` (originOptions). For a folder on this disk (isOnThisDisk)
    // its receive-pack command first gives back the user's own environment
    // (ProcessRunner::inheritedEnvironmentCommands): git starts it on this machine with the environment of the
    // program's run, which reaches that repository's hooks. Any other address takes them as they are: git hands no
    // environment over the network.
    QList<std::pair<QString, QString>> reachingOptions(qsizetype index) const;
    // Whether git reaches `url` on this disk, starting its programs itself: a path or a file:// address.
    static bool isOnThisDisk(const QString &url);

    // The indexes of the addresses `git push origin` goes to.
    QList<qsizetype> pushIndexes() const;
    // Whether the folder fetches and pushes its origin at one address alone.
    bool isOriginOnly() const;
    // The index of `url` among the addresses; none when it is not one of them.
    std::optional<qsizetype> indexOf(const QString &url) const;

    // One git run at one address: its result, or how the runner failed.
    struct Run
    {
        std::optional<ProcessResult> result;
        std::exception_ptr failure;

        // The result, or the failure thrown.
        const ProcessResult &get() const
        {
            if (failure)
                std::rethrow_exception(failure);
            return *result;
        }
    };
    // Runs git with `arguments(index)` for every index of `indexes` in one of the program's repositories (`base`,
    // options), all at once, and waits for every one of them. Never throws: each run's failure is in its Run.
    QCoro::Task<QList<Run>> onEach(ProcessRunner runner, QList<qsizetype> indexes,
        std::function<QStringList(qsizetype)> arguments, ProcessRunOptions base, CancellationToken cancel) const;

    // The sentence of `run` at `addresses[index]` that failed: `prefix`, the address as `at` names it, ": " and git's
    // words explained for that address (a proxy that failed, the advice for its credentials). A time-out says the
    // address did not answer while it was `asked`. None when the run succeeded. Rethrows a failure that is not a
    // time-out (CancellationError, a git that could not start).
    std::optional<QString> failure(const QString &prefix, qsizetype index, const Run &run, const QString &asked) const;
    // What git said at `addresses[index]` that failed, explained for it.
    QString explained(qsizetype index, const ProcessResult &result) const;
    // The clause of a proxy on the way to an address that asks for credentials (`proxy` none: one not known), with
    // the next step.
    static QString proxyAsksForCredentials(const std::optional<QString> &proxy);
    // The clause of the proxy `proxy` that could not be reached, for the reason `reason`, with the next step.
    static QString proxyUnreachable(const QString &proxy, const QString &reason);

    // `url` as a sentence names it: without a password, nor an HTTP user name (a token, often).
    static QString shown(const QString &url);
    // "<shown address>, where the website folder pushes" (or "fetches from", for a fetch address it does not push to).
    QString named(qsizetype index) const;
    // " at <named address>", or nothing when the folder reaches its origin at one address alone.
    QString at(qsizetype index) const;
    // How a sentence names the branch's place within a clause: "the website's origin" when the folder reaches one
    // address alone, otherwise the named address closed by a comma.
    QString place(qsizetype index) const;
    // The sentence of an address that has no branch `branch`.
    QString missingBranchSentence(const QString &branch, qsizetype index) const;
    // The sentence of an address whose branch went another way than the one the release is made on.
    QString separateWaysSentence(const QString &branch, qsizetype index) const;

    // The commit `git ls-remote` listed in `output` for exactly `ref` (its pattern also matches longer names that end
    // in it); none when it listed none.
    static std::optional<QString> listedCommit(const QString &output, const QString &ref);

    // The ref of the program's repository that the branch fetched from `addresses[index]` is kept in: never
    // FETCH_HEAD, which fetches side by side would each write.
    static QString fetchedRef(qsizetype index);
    // git's arguments for a fetch of `branch` from `addresses[index]` into fetchedRef(index), without tags; without
    // the files' contents unless `withContents` (a partial clone's fetch).
    static QStringList branchFetch(qsizetype index, const QString &branch, bool withContents);

    // What an address said of the branch it was asked about.
    struct Listed
    {
        // Whether the address answered.
        bool answered = false;
        // The commit the branch is at; none when the address has no such branch.
        std::optional<QString> commit;
        // The listing's run, for the sentence of an address that did not answer.
        Run run;
    };
    // Asks the addresses at `indexes`, side by side, which commit `branch` is at there, without fetching, in one of
    // the program's repositories (`base`, options; `leading` arguments name it when its folder doesn't). Throws
    // CancellationError only.
    QCoro::Task<QList<Listed>> listBranch(ProcessRunner runner, QList<qsizetype> indexes, QString branch,
        ProcessRunOptions base, QStringList leading = {}, CancellationToken cancel = {}) const;

    // git on a folder of this disk, `folder` as the sentence names it: the runner's time-out becomes tookTooLong.
    static QCoro::Task<ProcessResult> onDisk(ProcessRunner runner, QStringList arguments, ProcessRunOptions options,
        QString folder, CancellationToken cancel = {});
    // The sentence of git that outlived its `seconds` on `folder`: the computer is busy, no connection is at fault.
    static VellportError tookTooLong(const QString &folder, double seconds);

    // The proxy `settings` (Settings::proxySettings) and the environment `environment` have git go through for `url`.
    static std::optional<QString> proxyFor(
        const QString &url, const QList<std::pair<QString, QString>> &settings, const QProcessEnvironment &environment);

    // A commit a branch is at, and the address it is at there; none for the commit a clone was made at.
    struct Tip
    {
        std::optional<qsizetype> index;
        QString commit;
    };
    struct Line
    {
        // The newest of the commits: every other one came before it.
        QString newest;
        // The address whose commit neither came before the newest so far nor after it, when one did.
        std::optional<qsizetype> wentAnotherWay;
    };
    // The newest of `tips`, asked in turn (the first is the newest so far) by git with `leading` arguments (which name
    // the repository, when its folder doesn't) in the program's repository of `inRepository`, which holds them all.
    // The release goes on top of it, so each address is brought up to it by a fast-forward, which only one line of
    // history allows. Throws tookTooLong and CancellationError.
    QCoro::Task<Line> newestOnOneLine(ProcessRunner runner, QList<Tip> tips, ProcessRunOptions inRepository,
        QStringList leading = {}, CancellationToken cancel = {}) const;
};
