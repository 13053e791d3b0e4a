/*
 * Uploads the Git LFS content that a release commit adds, for each address the website is pushed
 * to. `upload` first makes sure that git-lfs runs, then lets `addedSince` list the files
 * concerned, reads the servers' settings and starts Git LFS's own pre-push command for each
 * address. It returns quietly when no file needs LFS. Otherwise the upload counts as done only
 * after the result for every address has been checked, and a refusal is thrown as an error.
 */
#include "WebsiteLfsObjects.h"

#include "WebsiteLfsServers.h"
#include "foundation/Sentences.h"
#include "foundation/VellportError.h"
#include "tools/GitCredentialHelper.h"
#include "tools/GitInvocation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString listedFiles(const QList<WebsiteLfsObjects::Object> &objects)
{
    QStringList paths;
    for (const WebsiteLfsObjects::Object &object : objects)
        paths.append(object.path);
    return listedInWords(paths);
}

// Calling an empty `std::function` throws, so a caller without a log is handled here once.
void logLine(const std::function<void(const QString &)> &onLog, const QString &line)
{
    if (onLog)
        onLog(line);
}

// The files among `paths` whose attributes in the clone of `options` store them with Git LFS.
QCoro::Task<QStringList> storedWithLfs(
    ProcessRunner runner, QStringList paths, ProcessRunOptions options, CancellationToken cancel)
{
    // Git itself answers this from the attributes, so it works when git-lfs is not installed,
    // which is when `upload` asks.
    auto asking = runner.run(GitInvocation::command,
        QStringList {QStringLiteral("check-attr"), QStringLiteral("-z"), QStringLiteral("filter"), QStringLiteral("--")}
            + paths,
        options, cancel);
    const ProcessResult asked = co_await asking;
    QStringList stored;
    // "<path>\0filter\0<value>\0" for each path.
    const QStringList fields = asked.output.split(QChar(0));
    // "a.png\0filter\0lfs\0b.txt\0filter\0unspecified\0" splits into seven fields, the last one
    // empty. The loop reads the triples at 0 and 3, keeps a.png, and stops at 6 because no full
    // triple is left.
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
        if (fields[i + 2] == QLatin1String("lfs"))
            stored.append(fields[i]);
    }
    co_return stored;
}

} // namespace

QCoro::Task<QList<WebsiteLfsObjects::Object>> WebsiteLfsObjects::addedSince(
    ProcessRunner runner, QString base, QStringList paths, ProcessRunOptions options, CancellationToken cancel)
{
    // git-lfs's own answer, for the commit a push of it would scan.
    auto listing = runner.run(GitInvocation::command,
        {QStringLiteral("lfs"), QStringLiteral("ls-files"), QStringLiteral("--json"), base, QStringLiteral("HEAD")},
        options, cancel);
    const ProcessResult listed = co_await listing;
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(listed.output.toUtf8(), &parsed);
    // Output that isn't a JSON object is treated like a failing status, so an unreadable answer is
    // not mistaken for a commit without LFS files.
    if (listed.exitCode != 0 || parsed.error != QJsonParseError::NoError || !document.isObject()) {
        throw makeVellportError(QStringLiteral("Could not list the release commit's Git LFS files: ")
            + GitCredentialHelper::failedRunWords(listed));
    }
    QList<Object> objects;
    // A missing or null "files" turns into an empty array, which gives an empty list and no error.
    for (const QJsonValue &file : document.object().value(QStringLiteral("files")).toArray()) {
        const QJsonObject entry = file.toObject();
        const QString path = entry.value(QStringLiteral("name")).toString();
        // Git LFS reports every file it finds between the two commits; those the caller did not
        // name in `paths` are left out.
        if (paths.contains(path)) {
            // JSON numbers are read as doubles, which hold whole byte counts exactly up to 2^53.
            objects.append({path,
                GitLfsPointer {entry.value(QStringLiteral("oid")).toString(),
                    qint64(entry.value(QStringLiteral("size")).toDouble())}});
        }
    }
    co_return objects;
}

// Runs its steps strictly in order, since each needs the one before. A plain return means either
// that everything was uploaded or that there was nothing to upload.
QCoro::Task<void> WebsiteLfsObjects::upload(ProcessRunner runner, WebsitePublishingCheckout publishing, QString branch,
    QStringList paths, std::function<void(const QString &)> onLog, CancellationToken cancel)
{
    const WebsiteRemote &remote = publishing.remote;
    const QList<qsizetype> indexes = remote.pushIndexes();
    const ProcessRunOptions inClone = GitInvocation::options(publishing.directory);

    // git says so when it finds no git-lfs: the folder's own push would stop in its pre-push hook.
    auto asking = runner.run(
        GitInvocation::command, {QStringLiteral("lfs"), QStringLiteral("version")}, remote.options(inClone), cancel);
    const ProcessResult version = co_await asking;
    if (version.exitCode != 0) {
        // Without git-lfs the release can still go on if none of its files is stored that way.
        // Only when the attributes name at least one does the missing tool become an error, which
        // lists those files and the addresses.
        auto finding = storedWithLfs(runner, paths, remote.options(inClone), cancel);
        const QStringList stored = co_await finding;
        if (stored.isEmpty())
            co_return;
        QStringList addresses;
        for (const qsizetype index : indexes)
            addresses.append(WebsiteRemote::shown(remote.addresses[index].url));
        throw makeVellportError(QStringLiteral("The website folder stores ") + listedInWords(stored)
            + QStringLiteral(" with Git LFS, but Git LFS is not installed, so the release can't upload ")
            + (stored.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) + QStringLiteral(" to ")
            + addresses.join(QStringLiteral(" and ")) + QStringLiteral(": install git-lfs, then ship again."));
    }

    auto finding = addedSince(runner, publishing.baseCommit, paths, remote.localOptions(inClone), cancel);
    const QList<Object> objects = co_await finding;
    // Leaves before the servers' settings are read, so a release without new LFS files does no
    // work for them.
    if (objects.isEmpty())
        co_return;
    const QString files = listedFiles(objects);

    auto reading = WebsiteLfsServers::read(runner, remote, indexes, inClone, cancel);
    const WebsiteLfsServers servers = co_await reading;
    auto headReading = runner.run(GitInvocation::command, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")},
        remote.localOptions(inClone), cancel);
    const ProcessResult head = co_await headReading;
    if (head.exitCode != 0) {
        throw makeVellportError(
            QStringLiteral("Could not read the release commit: ") + GitCredentialHelper::failedRunWords(head));
    }
    // One shown server for each index, used in both log lines.
    QStringList where;
    for (const qsizetype index : indexes)
        where.append(servers.shown(index));

    // As git hands a push to Git LFS's pre-push hook: the branch going from the commit the clone was made at to the
    // release's. Its progress, forced on, is what tells a stalled transfer from a slow one.
    ProcessRunOptions pushing = servers.options;
    const QString ref = QStringLiteral("refs/heads/") + branch;
    // For the branch main this is one line, "refs/heads/main <release commit> refs/heads/main
    // <base commit>". The name is trimmed because git's own line break would cut the line in two.
    pushing.standardInput = (ref + QLatin1Char(' ') + head.output.trimmed() + QLatin1Char(' ') + ref + QLatin1Char(' ')
        + publishing.baseCommit + QLatin1Char('\n'))
                                .toUtf8();
    pushing.environment.insert(QStringLiteral("GIT_LFS_FORCE_PROGRESS"), QStringLiteral("1"));
    // An inherited value of 1 would make Git LFS skip the upload and still end with success.
    pushing.environment.insert(QStringLiteral("GIT_LFS_SKIP_PUSH"), QStringLiteral("0"));
    pushing.silenceLimit = stallLimit;
    pushing.captureLimit = ProcessRunner::diagnosticCaptureLimit;

    logLine(onLog,
        QStringLiteral("   Uploading ") + files + QStringLiteral(" to Git LFS at ")
            + where.join(QStringLiteral(" and ")) + QStringLiteral("..."));
    // The lambda builds the command for one index; the address differs from run to run while the
    // options and the standard input stay the same.
    auto uploading = remote.onEach(
        runner, indexes,
        [&](qsizetype index) {
            return QStringList {QStringLiteral("lfs"), QStringLiteral("pre-push"), WebsiteRemote::remoteName(index),
                WebsiteRemote::standIn(index)};
        },
        pushing, cancel);
    const QList<WebsiteRemote::Run> uploaded = co_await uploading;
    // Checked before the results are read, so a run that was stopped is reported as cancelled and
    // not as a server's refusal.
    cancel.throwIfCancelled();
    // `uploaded[k]` is the run for `indexes[k]`: k is a position in the list, while the value
    // stored there is the address's index. The first refusal is thrown, so the success line
    // appears only when no address refused.
    for (qsizetype k = 0; k < indexes.size(); ++k) {
        if (const std::optional<VellportError> refused = servers.refusal(indexes[k], files, uploaded[k]))
            throw *refused;
    }
    logLine(onLog,
        QStringLiteral("   Success: Uploaded ") + files + QStringLiteral(" to Git LFS at ")
            + where.join(QStringLiteral(" and ")));
}
