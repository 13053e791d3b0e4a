#include "WebsiteLfsObjects.h"

#include "foundation/Sentences.h"
#include "foundation/VellportError.h"
#include "tools/GitCredentialHelper.h"
#include "tools/GitInvocation.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// The files of `objects` as a sentence lists them: "a", "a and b", "a, b and c".
QString listedFiles(const QList<WebsiteLfsObjects::Object> &objects)
{
    QStringList paths;
    for (const WebsiteLfsObjects::Object &object : objects)
        paths.append(object.path);
    if (paths.size() < 2)
        return paths.value(0);
    const QString last = paths.takeLast();
    return paths.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// git's arguments that list the files `paths` of `commit`, with their sizes when `withSizes`.
QStringList treeListing(const QString &commit, bool withSizes, const QStringList &paths)
{
    QStringList arguments {QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"), QStringLiteral("-z"),
        QStringLiteral("--full-tree")};
    if (withSizes)
        arguments.append(QStringLiteral("--long"));
    return arguments + QStringList {commit, QStringLiteral("--")} + paths;
}

// Each "<fields>\t<path>" entry of `git ls-tree -z`, by path: its fields (mode, type, object, and with --long the
// size).
QHash<QString, QStringList> listedTree(const QString &output)
{
    QHash<QString, QStringList> entries;
    for (const QString &entry : output.split(QChar(0), Qt::SkipEmptyParts)) {
        const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            entries.insert(entry.mid(tab + 1), entry.left(tab).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    return entries;
}

// git-lfs's words as a sentence may quote them: without its progress, its advice to read a log kept in the clone
// (gone by then), and the user name of an HTTP address it names (a token, often; it hides only the password).
ProcessResult sayableLfsWords(ProcessResult result)
{
    static const QRegularExpression userOfAddress(QStringLiteral("\\b(https?)://[^\\s/@\"']*@"));
    QStringList kept;
    for (const QString &line : result.errorOutput.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("Uploading LFS objects:"))
            || trimmed.startsWith(QLatin1String("Errors logged to "))
            || trimmed.startsWith(QLatin1String("Use `git lfs logs")))
            continue;
        kept.append(QString(line).replace(userOfAddress, QStringLiteral("\\1://")));
    }
    result.errorOutput = kept.join(QLatin1Char('\n'));
    return result;
}

void logLine(const std::function<void(const QString &)> &onLog, const QString &line)
{
    if (onLog)
        onLog(line);
}

} // namespace

std::optional<WebsiteLfsObjects::Pointer> WebsiteLfsObjects::pointer(const QByteArray &text)
{
    if (text.size() > maximumPointerSize || !text.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    if (lines.first() != "version https://git-lfs.github.com/spec/v1"
        && lines.first() != "version https://hawser.github.com/spec/v1")
        return std::nullopt;
    static const QRegularExpression oidLine(QStringLiteral("^oid sha256:([0-9a-f]{64})$"));
    static const QRegularExpression sizeLine(QStringLiteral("^size ([0-9]{1,18})$"));
    // Other keys (extensions) are lower-case words with their value after one space.
    static const QRegularExpression otherLine(QStringLiteral("^[a-z0-9.-]+ \\S.*$"));
    std::optional<QString> oid;
    std::optional<qint64> size;
    for (const QByteArray &bytes : lines.mid(1)) {
        const QString line = QString::fromLatin1(bytes);
        if (const QRegularExpressionMatch match = oidLine.match(line); match.hasMatch() && !oid)
            oid = match.captured(1);
        else if (const QRegularExpressionMatch match = sizeLine.match(line); match.hasMatch() && !size)
            size = match.captured(1).toLongLong();
        else if (line.startsWith(QLatin1String("oid ")) || line.startsWith(QLatin1String("size "))
            || !otherLine.match(line).hasMatch())
            return std::nullopt;
    }
    if (!oid || !size)
        return std::nullopt;
    return Pointer {*oid, *size};
}

QCoro::Task<QList<WebsiteLfsObjects::Object>> WebsiteLfsObjects::addedSince(
    ProcessRunner runner, QString base, QStringList paths, ProcessRunOptions options, CancellationToken cancel)
{
    auto listingNow
        = runner.run(GitInvocation::command, treeListing(QStringLiteral("HEAD"), true, paths), options, cancel);
    const ProcessResult now = co_await listingNow;
    auto listingBefore = runner.run(GitInvocation::command, treeListing(base, false, paths), options, cancel);
    const ProcessResult before = co_await listingBefore;
    const QString unreadable = QStringLiteral("Could not read the release commit's files: ");
    if (now.exitCode != 0 || before.exitCode != 0)
        throw makeVellportError(unreadable + GitCredentialHelper::failedRunWords(now.exitCode != 0 ? now : before));
    const QHash<QString, QStringList> committed = listedTree(now.output);
    const QHash<QString, QStringList> based = listedTree(before.output);

    QList<Object> objects;
    for (const QString &path : std::as_const(paths)) {
        const QStringList fields = committed.value(path);
        bool sized = false;
        const qint64 size = fields.value(3).toLongLong(&sized);
        if (fields.value(1) != QLatin1String("blob") || !sized || size > maximumPointerSize
            || based.value(path).value(2) == fields.value(2))
            continue;
        auto reading = runner.run(GitInvocation::command,
            {QStringLiteral("cat-file"), QStringLiteral("blob"), fields.value(2)}, options, cancel);
        const ProcessResult read = co_await reading;
        if (read.exitCode != 0)
            throw makeVellportError(unreadable + GitCredentialHelper::failedRunWords(read));
        if (const std::optional<Pointer> found = pointer(read.output.toUtf8()))
            objects.append({path, *found});
    }
    co_return objects;
}

QCoro::Task<void> WebsiteLfsObjects::upload(ProcessRunner runner, WebsitePublishingCheckout publishing,
    QList<Object> objects, std::function<void(const QString &)> onLog, CancellationToken cancel)
{
    if (objects.isEmpty())
        co_return;
    const WebsiteRemote &remote = publishing.remote;
    const QList<qsizetype> indexes = remote.pushIndexes();
    QStringList oids;
    for (const Object &object : std::as_const(objects)) {
        if (!oids.contains(object.pointer.oid))
            oids.append(object.pointer.oid);
    }
    QStringList addresses;
    for (const qsizetype index : indexes)
        addresses.append(WebsiteRemote::shown(remote.addresses[index].url));
    const QString files = listedFiles(objects);
    const QString where = addresses.join(QStringLiteral(" and "));
    const ProcessRunOptions inClone = GitInvocation::options(publishing.directory);

    // git says so when it finds no git-lfs: the folder's own push would stop in its pre-push hook.
    auto asking = runner.run(
        GitInvocation::command, {QStringLiteral("lfs"), QStringLiteral("version")}, remote.options(inClone), cancel);
    const ProcessResult version = co_await asking;
    if (version.exitCode != 0) {
        throw makeVellportError(QStringLiteral("The website folder stores ") + files
            + QStringLiteral(" with Git LFS, but Git LFS is not installed, so the release can't upload ")
            + (objects.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) + QStringLiteral(" to ") + where
            + QStringLiteral(": install git-lfs, then ship again."));
    }

    // The website's own ".lfsconfig" may name the origin's Git LFS server, which Git LFS reads for a remote named
    // origin alone: each stand-in takes it, before the folder's own setting for the origin, which wins as it does
    // there.
    ProcessRunOptions uploadOptions = inClone;
    auto readingOwn = runner.run(GitInvocation::command,
        {QStringLiteral("config"), QStringLiteral("--file"), QStringLiteral(".lfsconfig"),
            QStringLiteral("--get-regexp"), QStringLiteral("^remote\\.origin\\.lfs(push)?url$")},
        remote.localOptions(inClone), cancel);
    const ProcessResult own = co_await readingOwn;
    for (const QString &line : own.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        const QString option = key.mid(key.lastIndexOf(QLatin1Char('.')) + 1);
        for (const qsizetype index : indexes) {
            uploadOptions.gitConfiguration.append(
                {QStringLiteral("remote.") + WebsiteRemote::remoteName(index) + QLatin1Char('.') + option,
                    line.section(QLatin1Char(' '), 1)});
        }
    }

    logLine(onLog,
        QStringLiteral("   Uploading ") + files + QStringLiteral(" to Git LFS at ") + where + QStringLiteral("..."));
    auto uploading = remote.onEach(
        runner, indexes,
        [&](qsizetype index) {
            return QStringList {QStringLiteral("lfs"), QStringLiteral("push"), QStringLiteral("--object-id"),
                       WebsiteRemote::remoteName(index)}
            + oids;
        },
        uploadOptions, cancel);
    const QList<WebsiteRemote::Run> uploaded = co_await uploading;
    cancel.throwIfCancelled();
    for (qsizetype k = 0; k < indexes.size(); ++k) {
        const ProcessResult &result = uploaded[k].get();
        if (result.exitCode == 0)
            continue;
        throw VellportError(kVellportErrorDomain, result.exitCode,
            joinedAsSentences(QStringLiteral("Could not upload ") + files + QStringLiteral(" with Git LFS to ")
                    + remote.named(indexes[k]) + QStringLiteral(": ")
                    + remote.explained(indexes[k], sayableLfsWords(result)),
                QStringLiteral("Nothing was pushed.")));
    }
    logLine(onLog, QStringLiteral("   Success: Uploaded ") + files + QStringLiteral(" to Git LFS at ") + where);
}
