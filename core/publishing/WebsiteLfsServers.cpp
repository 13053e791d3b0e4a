/*
 * Works out from git's settings which Git LFS server and proxy belong to an address at a given
 * index, and turns a git-lfs run against that server into an error sentence, or nothing when it
 * succeeded. read fills the maps once, and the const methods answer from them afterwards; an index
 * without an entry in m_servers stands for Git LFS at the address itself. refusal sorts a run in a
 * fixed order: thrown failure, success, locks held by others, locks that could not be checked,
 * refused upload. For the last two, git-lfs's words go through sayableWords, then explained, then
 * withNothingPushed.
 */
#include "WebsiteLfsServers.h"

#include "foundation/Sentences.h"
#include "tools/GitCredentialHelper.h"
#include "tools/GitInvocation.h"
#include "tools/ProcessExecutionError.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>

namespace {

// Holds for every failure refusal words, since the upload runs before any branch moves.
const QString kNothingPushed = QStringLiteral("Nothing was pushed.");

// The sentence `said` of a refused upload, then that nothing was pushed and `nextStep` (when not empty), before the
// diagnostic line `said` may end with.
QString withNothingPushed(const QString &said, const QString &nextStep)
{
    // Must stay the same text explained puts before its diagnostic. The line break belongs to it,
    // so mid(at) below brings it back: "Refused\nDiagnostic: 401" is cut after "Refused", and
    // "\nDiagnostic: 401" follows the added sentences.
    const QString diagnostic = QStringLiteral("\nDiagnostic: ");
    const qsizetype at = said.indexOf(diagnostic);
    const QString sentence = joinedAsSentences(at < 0 ? said : said.left(at),
        nextStep.isEmpty() ? kNothingPushed : kNothingPushed + QLatin1Char(' ') + nextStep);
    return at < 0 ? sentence : sentence + said.mid(at);
}

// Each "<key> <value>" line of `git config --get-regexp`, by key; the last of a key wins, as for git-lfs.
QHash<QString, QString> listedSettings(const QString &output)
{
    // Cut at the first space alone, so a value may hold spaces: "lfs.url a b" gives "a b" for
    // lfs.url. Git prints section and variable names in lower case, which is how the lookups in
    // read spell them. Empty output gives an empty hash.
    QHash<QString, QString> settings;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        settings.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    return settings;
}

// The files git-lfs's pre-push says are locked by someone else ("* <path> - <owner> (refs: <branch>)" after "Unable
// to push locked files:"), each with its owner.
QList<std::pair<QString, QString>> lockedByOthers(const QString &words)
{
    QList<std::pair<QString, QString>> locked;
    // The path takes as much as it can and the owner as little, so a path may itself hold " - ":
    // "* a - b.zip - Ann (refs: main)" gives "a - b.zip" and "Ann".
    static const QRegularExpression lockLine(QStringLiteral("^\\* (.+) - (.+?)(?: \\(refs: [^)]*\\))?$"));
    bool listing = false;
    for (const QString &line : words.split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String("Unable to push locked files:")) {
            listing = true;
            continue;
        }
        const QRegularExpressionMatch match = lockLine.match(line.trimmed());
        // The list ends at the first line of another form, a blank one included, so a similar line
        // further on is not taken for a lock.
        if (listing && match.hasMatch())
            locked.append({match.captured(1), match.captured(2)});
        else
            listing = false;
    }
    return locked;
}

} // namespace

QCoro::Task<WebsiteLfsServers> WebsiteLfsServers::read(ProcessRunner runner, WebsiteRemote remote,
    QList<qsizetype> indexes, ProcessRunOptions inClone, CancellationToken cancel)
{
    WebsiteLfsServers servers;
    servers.options = inClone;
    // The website's own ".lfsconfig" may name the origin's Git LFS server, which Git LFS reads for a remote named
    // origin alone: each stand-in takes it, before the folder's own setting for the origin, which wins as it does
    // there. Its servers for every remote git-lfs reads itself.
    auto readingOwn = runner.run(GitInvocation::command,
        {QStringLiteral("config"), QStringLiteral("--file"), QStringLiteral(".lfsconfig"),
            QStringLiteral("--get-regexp"), QStringLiteral("^(remote\\.origin\\.lfs(push)?url|lfs\\.(push)?url)$")},
        remote.localOptions(inClone), cancel);
    // The exit code is not looked at: git config also fails when the file is missing or no key
    // matches, and both mean no settings here.
    const ProcessResult own = co_await readingOwn;
    const QHash<QString, QString> ownSettings = listedSettings(own.output);
    for (auto it = ownSettings.cbegin(); it != ownSettings.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("remote.origin.")))
            continue;
        const QString option = it.key().mid(it.key().lastIndexOf(QLatin1Char('.')) + 1);
        for (const qsizetype index : indexes) {
            servers.options.gitConfiguration.append(
                {QStringLiteral("remote.") + WebsiteRemote::remoteName(index) + QLatin1Char('.') + option, it.value()});
        }
    }
    // What git-lfs then finds in git's settings, the folder's and the origin's own among them.
    auto reading = runner.run(GitInvocation::command,
        {QStringLiteral("config"), QStringLiteral("--get-regexp"),
            QStringLiteral("^(remote\\.vellport-website-[0-9]+\\.lfs(push)?url|lfs\\.(push)?url)$")},
        remote.options(servers.options), cancel);
    const ProcessResult read = co_await reading;
    const QHash<QString, QString> settings = listedSettings(read.output);

    // Only the proxies git-lfs honours: not the origin's own.
    QList<std::pair<QString, QString>> proxySettings = remote.proxySettings;
    // Taken from a copy, so m_remote keeps the full list.
    proxySettings.removeIf([](const auto &setting) { return setting.first == QLatin1String("remote.origin.proxy"); });
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const qsizetype index : indexes) {
        const QString name = QStringLiteral("remote.") + WebsiteRemote::remoteName(index) + QLatin1Char('.');
        // A push goes to the push server, else to the one fetches use; a setting of git's before the .lfsconfig's.
        for (const auto &[configured, committed] : {std::pair {name + QStringLiteral("lfspushurl"), QString()},
                 std::pair {QStringLiteral("lfs.pushurl"), QStringLiteral("lfs.pushurl")},
                 std::pair {name + QStringLiteral("lfsurl"), QString()},
                 std::pair {QStringLiteral("lfs.url"), QStringLiteral("lfs.url")}}) {
            const QString server = settings.contains(configured) ? settings.value(configured)
                : committed.isEmpty()                            ? QString()
                                                                 : ownSettings.value(committed);
            if (!server.isEmpty()) {
                // Stored only when a setting names a server; named tells the two cases apart by
                // whether the entry exists.
                servers.m_servers.insert(index, server);
                break;
            }
        }
        // The proxy is chosen for the server the objects go to, which may be on another host than
        // the push address. The fallback address is read even when a server is set, so every index
        // must lie within remote.addresses.
        servers.m_proxies.insert(index,
            WebsiteRemote::proxyFor(
                servers.m_servers.value(index, remote.addresses[index].url), proxySettings, environment));
    }
    // Moved last, because the loop above still reads its addresses.
    servers.m_remote = std::move(remote);
    co_return servers;
}

QString WebsiteLfsServers::shown(qsizetype index) const
{
    return WebsiteRemote::shown(m_servers.value(index, m_remote.addresses.value(index).url));
}

QString WebsiteLfsServers::named(qsizetype index) const
{
    if (!m_servers.contains(index))
        return m_remote.named(index);
    return QStringLiteral("the Git LFS server ") + shown(index) + QStringLiteral(" of ") + m_remote.named(index);
}

std::optional<QString> WebsiteLfsServers::proxy(qsizetype index) const
{
    // An index that was not read gives the same answer as one without a proxy.
    return m_proxies.value(index);
}

QString WebsiteLfsServers::sayableWords(const ProcessResult &result)
{
    // Cuts everything between "//" and "@", a password included. A slash ends the search, so an
    // "@" later in the path stays.
    static const QRegularExpression userOfAddress(QStringLiteral("\\b(https?)://[^\\s/@\"']*@"));
    // The progress line is dropped here too, which is why refusal looks for it in the raw output.
    static const QStringList left {QStringLiteral("Uploading LFS objects:"), QStringLiteral("Errors logged to "),
        QStringLiteral("Use `git lfs logs"), QStringLiteral("Locking support detected on remote"),
        QStringLiteral("Consider "), QStringLiteral("$ git config"), QStringLiteral("Cannot update locked files.")};
    static const QRegularExpression remoteAdvice(QStringLiteral("^Remote \"[^\"]*\" does not support"));
    QStringList kept;
    QSet<QString> said;
    // Standard output is used only when the error output is blank.
    const QString words = result.errorOutput.trimmed().isEmpty() ? result.output : result.errorOutput;
    // Progress rewrites its line with carriage returns, so these separate lines as well.
    for (const QString &piece : words.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        const QString line = trimmedToolWords(piece);
        const bool advice
            = std::any_of(left.cbegin(), left.cend(), [&line](const QString &start) { return line.startsWith(start); });
        if (line.isEmpty() || advice || remoteAdvice.match(line).hasMatch() || said.contains(line))
            continue;
        said.insert(line);
        kept.append(QString(line).replace(userOfAddress, QStringLiteral("\\1://")));
    }
    // Keeps the sentence from ending in nothing when all lines were dropped, as after a run that
    // printed progress alone.
    if (kept.isEmpty())
        return QStringLiteral("git-lfs exited with status %1 without saying why.").arg(result.exitCode);
    return kept.join(QLatin1Char('\n'));
}

std::pair<QString, bool> WebsiteLfsServers::explained(qsizetype index, const QString &words) const
{
    // Proxy failures come first, since the server was not reached then and advice about its
    // credentials would mislead. True in the answer makes refusal leave out its own next step.
    const std::optional<QString> through = proxy(index);
    if (through) {
        // Only a proxy asks for credentials with 407; git-lfs quotes its answer, garbled, or names it.
        static const QRegularExpression asksForCredentials(
            QStringLiteral("\\b407\\b|Proxy Authentication Required"), QRegularExpression::CaseInsensitiveOption);
        if (asksForCredentials.match(words).hasMatch())
            return {WebsiteRemote::proxyAsksForCredentials(through), true};
        // Go's words for a proxy it could not connect to.
        static const QRegularExpression proxyConnect(QStringLiteral("proxyconnect \\S+: ([^\\n]*)"));
        // Quotes the rest of that line: "proxyconnect tcp: connection refused" gives "connection
        // refused".
        if (const QRegularExpressionMatch match = proxyConnect.match(words); match.hasMatch())
            return {WebsiteRemote::proxyUnreachable(*through, match.captured(1)), true};
    }
    const QString server = m_servers.value(index, m_remote.addresses.value(index).url);
    // git-lfs's own words for a server that wants credentials it lacks, or refused those it was given.
    static const QRegularExpression unauthorized(
        QStringLiteral("Git credentials for \\S+ not found|Authorization error|Authentication required"));
    if (unauthorized.match(words).hasMatch()) {
        return {GitCredentialHelper::friendlyAuthenticationMessage(words, server) + QStringLiteral("\nDiagnostic: ")
                + words,
            true};
    }
    // Words that come back unchanged were not explained, so refusal adds its general advice.
    const QString explainedWords = GitCredentialHelper::explainedFailure(words, server);
    return {explainedWords, explainedWords != words};
}

std::optional<VellportError> WebsiteLfsServers::refusal(
    qsizetype index, const QString &files, const WebsiteRemote::Run &run) const
{
    const QString prefix = QStringLiteral("Could not upload ") + files + QStringLiteral(" with Git LFS to ")
        + named(index) + QStringLiteral(": ");
    const std::optional<QString> through = proxy(index);
    // Must come before the result is read, which is there only when the run did not throw.
    if (run.failure) {
        try {
            std::rethrow_exception(run.failure);
        } catch (const ProcessExecutionError &error) {
            // Other kinds go on to the caller, as do exceptions of other types, which this catch
            // does not take.
            if (error.kind() != ProcessExecutionError::Kind::fellSilent)
                throw;
            // The prefix stays outside the arg calls, so a "%1" in a file name is not filled in.
            // Without a proxy, %2 and %4 are empty.
            return makeVellportError(prefix
                + QStringLiteral("the transfer made no progress for %1 seconds%2. %3 Check your connection%4, then "
                                 "ship again.")
                      .arg(error.seconds().value_or(0))
                      .arg(through ? QStringLiteral(" through the proxy ") + WebsiteRemote::shown(*through) : QString())
                      .arg(kNothingPushed)
                      .arg(through ? QStringLiteral(" and the proxy") : QString()));
        }
    }
    const ProcessResult &result = *run.result;
    if (result.exitCode == 0)
        return std::nullopt;
    // Both streams are searched, with a line break between them so that the last line of one and
    // the first of the other stay apart.
    const QString everything = result.output + QLatin1Char('\n') + result.errorOutput;
    const QList<std::pair<QString, QString>> locked = lockedByOthers(everything);
    if (!locked.isEmpty()) {
        QStringList clauses;
        QStringList owners;
        for (const auto &[path, owner] : locked) {
            clauses.append(path + QStringLiteral(" is locked there by ") + owner);
            // Owners are named once, while "it" or "them" counts files: two files locked by Ann
            // give "Ask Ann to unlock them".
            if (!owners.contains(owner))
                owners.append(owner);
        }
        return VellportError(kVellportErrorDomain, result.exitCode,
            prefix + listedInWords(clauses)
                + QStringLiteral(", and the website folder's lfs.locksverify has a push respect the locks of others. ")
                + kNothingPushed + QStringLiteral(" Ask ") + owners.join(QStringLiteral(" and "))
                + QStringLiteral(" to unlock ") + (locked.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"))
                + QStringLiteral(" (git lfs unlock), then ship again."));
    }
    const auto [words, withNextStep] = explained(index, sayableWords(result));
    // The pre-push checks the locks before it shows any progress: without it, the locks stopped the push.
    if (!everything.contains(QLatin1String("Uploading LFS objects:"))) {
        return VellportError(kVellportErrorDomain, result.exitCode,
            withNothingPushed(prefix
                    + QStringLiteral("the server's locks could not be checked, which the website folder's "
                                     "lfs.locksverify asks for before a push: ")
                    + words,
                withNextStep ? QString()
                             : QStringLiteral("Check your access to that Git LFS server, or set lfs.locksverify to "
                                              "false for it if it keeps no locks, then ship again.")));
    }
    // Progress was shown, so the lock check had passed and the transfer itself failed.
    return VellportError(kVellportErrorDomain, result.exitCode,
        withNothingPushed(prefix + words,
            withNextStep ? QString()
                         : QStringLiteral("Check that the Git LFS server takes the files (your access to it, its size "
                                          "limit and its storage), then ship again.")));
}
