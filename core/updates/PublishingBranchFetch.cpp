/*
 * Builds a temporary bare git repository that borrows the website repository's objects, and uses
 * it to compare the publishing branch across the remote's addresses. fetch is the way in: it reads
 * the remote, claims a folder, writes the repository's files itself and runs fetchBranches, which
 * fills m_tips (one commit for each address, index 0 being the fetch address) and m_newest.
 * fetchContents, testPushes and mostCommitsBehind read those two, so they need fetchBranches to
 * have succeeded. The purpose given at the start decides how failures are worded, and the folder
 * lives as long as the object.
 */
#include "PublishingBranchFetch.h"

#include "foundation/VellportError.h"
#include "foundation/WorkerThread.h"
#include "updates/ReleaseFeedFailure.h"

#include <QDir>
#include <QFile>

namespace {

// A value between double quotes, as git's own configuration writer quotes it.
QByteArray quoted(const QByteArray &text)
{
    // Escapes backslash, quote, newline and tab and copies other bytes as they are, UTF-8
    // included. C:\site becomes "C:\\site" with the quotes, which git reads back as the same path.
    QByteArray result = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            result += c;
        }
    }
    return result + '"';
}

// QFile buffers what is written, so a full disk may show only at the flush; success needs that as
// well as the full byte count.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && file.flush();
}

// Throws `sentence` as `purpose` has it: a check's as a website repository failure, a clone's as a plain error.
[[noreturn]] void failAs(PublishingBranchFetch::Purpose purpose, const QString &sentence)
{
    if (purpose == PublishingBranchFetch::Purpose::check)
        throw ReleaseFeedFailure::websiteRepository(sentence);
    throw makeVellportError(sentence);
}

// The sentence of a branch that could not be fetched, as `purpose` tells what was being done, up to its reason.
QString fetchFailurePrefix(PublishingBranchFetch::Purpose purpose, const QString &branch)
{
    return purpose == PublishingBranchFetch::Purpose::check
        ? QStringLiteral("Could not check the website publishing branch: ")
        : QStringLiteral("Could not load the website's '") + branch + QStringLiteral("' branch: ");
}

// Throws, as `purpose` has it, the sentence of a branch that could not be fetched for the reason `detail`.
[[noreturn]] void failFetch(PublishingBranchFetch::Purpose purpose, const QString &branch, const QString &detail)
{
    failAs(purpose, fetchFailurePrefix(purpose, branch) + detail);
}

} // namespace

QByteArray PublishingBranchFetch::configurationText(const std::optional<QString> &objectFormat, qsizetype addressCount)
{
    // A bare repository of the format a partial clone needs. Hooks and housekeeping are off for every git run on it,
    // as in each of the program's repositories (WebsiteRemote's options).
    QByteArray text = "[core]\n\trepositoryformatversion = 1\n\tbare = true\n[extensions]\n";
    // git takes sha1 when no format is named, so only another one, such as sha256, gets an entry.
    if (objectFormat && *objectFormat != QLatin1String("sha1"))
        text += "\tobjectformat = " + quoted(objectFormat->toUtf8()) + '\n';
    text += "\tpartialclone = " + quoted(WebsiteRemote::remoteName(0).toUtf8()) + '\n';
    // Each address a source of what a filtered fetch left out: a fetch registers its remote here unless it is known
    // already, and two fetches side by side must not write this file.
    for (qsizetype i = 0; i < addressCount; ++i) {
        // blob:none leaves out file contents, and promisor tells git that their absence is
        // expected. With two addresses, two such sections follow, while partialclone above names
        // only the first.
        text += "[remote " + quoted(WebsiteRemote::remoteName(i).toUtf8())
            + "]\n\tpromisor = true\n\tpartialclonefilter = blob:none\n";
    }
    return text;
}

PublishingBranchFetch::PublishingBranchFetch(ProcessRunner runner, WebsiteRemote remote, QString branch,
    std::optional<double> timeout, Purpose purpose, ClaimedTemporaryFolder folder)
    : m_runner(std::move(runner))
    , m_remote(std::move(remote))
    , m_branch(std::move(branch))
    , m_timeout(timeout)
    , m_purpose(purpose)
    , m_folder(std::move(folder))
{
}

PublishingBranchFetch::~PublishingBranchFetch()
{
    // Removed while still held, so no clean-up takes it for a leftover half way.
    m_folder.remove();
}

ProcessRunOptions PublishingBranchFetch::options() const
{
    // Git runs in the website folder, so each command has to name the temporary repository itself
    // with --git-dir.
    ProcessRunOptions options;
    options.currentDirectory = m_remote.folder;
    options.timeout = m_timeout;
    return options;
}

void PublishingBranchFetch::fail(const QString &sentence) const
{
    failAs(m_purpose, sentence);
}

QString PublishingBranchFetch::failedAt(qsizetype index, const WebsiteRemote::Run &run) const
{
    const QString prefix = m_purpose == Purpose::check
        ? QStringLiteral("Could not check the website publishing branch at ") + m_remote.named(index)
        : QStringLiteral("Could not load the website's '") + m_branch + QStringLiteral("' branch from ")
            + m_remote.named(index);
    return m_remote
        .failure(prefix, index, run,
            QStringLiteral("while its publishing branch '") + m_branch + QStringLiteral("' was read"))
        .value_or(QString());
}

// Both ways throw, so callers go on only when the run was good. The result is read only when the
// run has no failure.
void PublishingBranchFetch::failAnswer(qsizetype index, const WebsiteRemote::Run &run) const
{
    // The fetch address is named only when it did not answer in time; its refusal quotes git, explained.
    if (index == 0 && !run.failure)
        failFetch(m_purpose, m_branch, m_remote.explained(0, *run.result));
    fail(failedAt(index, run));
}

QCoro::Task<ProcessResult> PublishingBranchFetch::git(
    QStringList arguments, std::optional<qint64> captureLimit, CancellationToken cancel) const
{
    ProcessRunOptions adding;
    adding.captureLimit = captureLimit;
    auto running = gitWith(std::move(adding), std::move(arguments), std::move(cancel));
    co_return co_await running;
}

// Takes just the capture limit, environment and git configuration from `adding`; a folder or
// timeout set there is ignored. The added environment replaces variables of the same name, and the
// added configuration goes after what the remote's offline options hold.
QCoro::Task<ProcessResult> PublishingBranchFetch::gitWith(
    ProcessRunOptions adding, QStringList arguments, CancellationToken cancel) const
{
    ProcessRunOptions options = m_remote.offlineOptions(this->options());
    options.captureLimit = adding.captureLimit;
    options.environment.insert(adding.environment);
    options.gitConfiguration += adding.gitConfiguration;
    arguments.prepend(QStringLiteral("--git-dir=") + m_folder.path());
    auto running = WebsiteRemote::onDisk(m_runner, arguments, options, m_remote.folder, cancel);
    co_return co_await running;
}

// Works in two rounds to keep fetches few: address 0 is fetched while the others are only listed,
// then just the addresses whose commit differs are fetched. Three addresses at the same commit
// therefore cost one fetch. m_newest is set last, once the tips prove to lie on one line.
QCoro::Task<void> PublishingBranchFetch::fetchBranches(CancellationToken cancel)
{
    const QString gitDir = QStringLiteral("--git-dir=") + m_folder.path();
    const std::function<QStringList(qsizetype)> fetchedWithoutContents
        = [&](qsizetype index) { return QStringList {gitDir} + WebsiteRemote::branchFetch(index, m_branch, false); };
    QList<qsizetype> others;
    for (qsizetype i = 1; i < m_remote.addresses.size(); ++i)
        others.append(i);
    // The fetch address's branch fetched while the others are listed.
    auto fetching = m_remote.onEach(m_runner, {0}, fetchedWithoutContents, options(), cancel);
    auto listing = m_remote.listBranch(m_runner, others, m_branch, options(), {gitDir}, cancel);
    // A QCoro task starts when it is called, so both are already under way here. Both answers are
    // in before either is judged, and a failed fetch address is reported ahead of the others.
    const QList<WebsiteRemote::Run> fetchedRuns = co_await fetching;
    const QList<WebsiteRemote::Listed> listed = co_await listing;
    const WebsiteRemote::Run &fetched = fetchedRuns.first();
    if (fetched.failure || fetched.result->exitCode != 0)
        failAnswer(0, fetched);
    m_tips = QStringList(m_remote.addresses.size());
    QList<qsizetype> differing;
    // The listing follows the order of others: with others {1, 2}, listed[0] belongs to address 1,
    // hence the two indexes.
    for (qsizetype k = 0; k < others.size(); ++k) {
        // An address that did not answer and one that answered without having the branch get
        // different sentences.
        if (!listed[k].answered)
            failAnswer(others[k], listed[k].run);
        if (!listed[k].commit)
            fail(m_remote.missingBranchSentence(m_branch, others[k]));
        m_tips[others[k]] = *listed[k].commit;
    }
    // ^{commit} makes rev-parse fail unless the fetched ref leads to a commit.
    auto resolving = git({QStringLiteral("rev-parse"), WebsiteRemote::fetchedRef(0) + QStringLiteral("^{commit}")},
        std::nullopt, cancel);
    const ProcessResult resolved = co_await resolving;
    if (resolved.exitCode != 0)
        fail(QStringLiteral("Could not check the website publishing branch: ") + resolved.errorOutput);
    m_tips[0] = resolved.output.trimmed();
    for (qsizetype i = 1; i < m_tips.size(); ++i) {
        if (m_tips[i] != m_tips[0])
            differing.append(i);
    }

    // Only the branches that differ from the fetched one: their commits alone tell which came first.
    if (!differing.isEmpty()) {
        auto following = m_remote.onEach(m_runner, differing, fetchedWithoutContents, options(), cancel);
        const QList<WebsiteRemote::Run> followed = co_await following;
        QStringList refs;
        for (qsizetype k = 0; k < differing.size(); ++k) {
            if (followed[k].failure || followed[k].result->exitCode != 0)
                failAnswer(differing[k], followed[k]);
            refs.append(WebsiteRemote::fetchedRef(differing[k]) + QStringLiteral("^{commit}"));
        }
        // As fetched: a branch that moved since it was listed is taken as it is now.
        auto reading = git(QStringList {QStringLiteral("rev-parse")} + refs, std::nullopt, cancel);
        const ProcessResult read = co_await reading;
        // rev-parse prints one name for each argument, in their order, so line k belongs to
        // differing[k]. Another number of lines fails, as it would put commits on the wrong
        // addresses.
        const QStringList commits = read.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (read.exitCode != 0 || commits.size() != differing.size())
            fail(QStringLiteral("Could not check the website publishing branch: ") + read.errorOutput);
        for (qsizetype k = 0; k < differing.size(); ++k)
            m_tips[differing[k]] = commits[k].trimmed();
    }

    QList<WebsiteRemote::Tip> tips;
    for (qsizetype i = 0; i < m_tips.size(); ++i)
        tips.append({i, m_tips[i]});
    auto deciding = m_remote.newestOnOneLine(m_runner, tips, m_remote.localOptions(options()), {gitDir}, cancel);
    const WebsiteRemote::Line line = co_await deciding;
    if (line.wentAnotherWay)
        fail(m_remote.separateWaysSentence(m_branch, *line.wentAnotherWay));
    // Reached only when no branch went another way, so each tip is m_newest or one of its
    // ancestors; mostCommitsBehind counts on that.
    m_newest = line.newest;
}

// Makes the files at `paths` in `commits` readable in the temporary repository: it lists them,
// tests which contents are absent and fetches those in one request. A path a commit lacks is
// simply not listed, and no network is needed when nothing is absent.
QCoro::Task<void> PublishingBranchFetch::fetchContents(
    QStringList commits, QStringList paths, CancellationToken cancel) const
{
    QStringList missing;
    for (const QString &commit : std::as_const(commits)) {
        // --literal-pathspecs takes characters such as * in a path as they are, and -z ends
        // entries with a NUL and leaves names unquoted, so a newline in a name cannot split one.
        auto listing = git(QStringList {QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"),
                               QStringLiteral("-z"), commit, QStringLiteral("--")}
                + paths,
            std::nullopt, cancel);
        const ProcessResult listed = co_await listing;
        if (listed.exitCode != 0)
            fail(QStringLiteral("Could not check the website publishing branch: ") + listed.errorOutput);
        // "<mode> blob <object>\t<path>" for each file there is.
        for (const QString &entry : listed.output.split(QChar(0), Qt::SkipEmptyParts)) {
            // "100644 blob abc" before the tab gives the object abc. Folders come as "tree" and
            // submodules as "commit", and both are passed over; an object already noted as missing
            // is not noted twice.
            const QStringList fields = entry.section(QLatin1Char('\t'), 0, 0).split(QLatin1Char(' '));
            if (fields.value(1) != QLatin1String("blob") || missing.contains(fields.value(2)))
                continue;
            // The website repository's own objects are read as they are: most often it has the contents already.
            auto looking
                = git({QStringLiteral("cat-file"), QStringLiteral("-e"), fields.value(2)}, std::nullopt, cancel);
            const ProcessResult looked = co_await looking;
            // cat-file -e prints nothing and tells by its exit code whether the object is there.
            // In a partial clone git may fetch an absent object by itself, so the test goes
            // through git(), which uses the remote's offline options.
            if (looked.exitCode != 0)
                missing.append(fields.value(2));
        }
    }
    if (missing.isEmpty())
        co_return;
    // From an address that holds the newest commit, the fetch address when it does: the others came before it.
    const qsizetype holder = std::max<qsizetype>(0, m_tips.indexOf(m_newest));
    const QString gitDir = QStringLiteral("--git-dir=") + m_folder.path();
    auto fetching = m_remote.onEach(
        m_runner, {holder},
        [&](qsizetype index) {
            // The contents are asked for by object name with no destination, so the fetch adds
            // objects but no branches or tags.
            return QStringList {gitDir, QStringLiteral("fetch"), QStringLiteral("--no-tags"),
                       QStringLiteral("--no-write-fetch-head"), WebsiteRemote::remoteName(index)}
            + missing;
        },
        options(), cancel);
    const QList<WebsiteRemote::Run> fetched = co_await fetching;
    if (fetched.first().failure || fetched.first().result->exitCode != 0)
        failAnswer(holder, fetched.first());
}

QCoro::Task<std::optional<QString>> PublishingBranchFetch::testPushes(CancellationToken cancel) const
{
    const QString gitDir = QStringLiteral("--git-dir=") + m_folder.path();
    // For commit abc and branch main this is abc:refs/heads/main. With no leading plus, a branch
    // holding commits that m_newest lacks is refused rather than overwritten.
    const QString target = m_newest + QStringLiteral(":refs/heads/") + m_branch;
    const QList<qsizetype> pushed = m_remote.pushIndexes();
    auto testing = m_remote.onEach(
        m_runner, pushed,
        [&](qsizetype index) {
            return QStringList {gitDir, QStringLiteral("push"), QStringLiteral("--dry-run"), QStringLiteral("--no-verify"),
                WebsiteRemote::remoteName(index), target};
        },
        options(), cancel);
    const QList<WebsiteRemote::Run> tested = co_await testing;
    // The first refusal in push order is returned instead of thrown, leaving the caller to decide
    // what it means; nothing returned means that each address accepted the trial.
    for (qsizetype k = 0; k < pushed.size(); ++k) {
        const std::optional<QString> refused = m_remote.failure(
            QStringLiteral("Could not push to ") + m_remote.named(pushed[k]), pushed[k], tested[k],
            QStringLiteral("while a push to its publishing branch '") + m_branch + QStringLiteral("' was tried"));
        if (refused)
            co_return refused;
    }
    co_return std::nullopt;
}

// Gives the largest distance between m_newest and a push address, 0 when they all hold it. In a
// history A, B, C with a tip at A and C the newest, A..C counts B and C, so 2. Commits are enough
// for this; no file contents are needed.
QCoro::Task<int> PublishingBranchFetch::mostCommitsBehind(CancellationToken cancel) const
{
    int most = 0;
    for (const qsizetype index : m_remote.pushIndexes()) {
        if (m_tips[index] == m_newest)
            continue;
        auto counting = git({QStringLiteral("rev-list"), QStringLiteral("--count"),
                                m_tips[index] + QStringLiteral("..") + m_newest},
            std::nullopt, cancel);
        const ProcessResult counted = co_await counting;
        most = std::max(most, counted.output.trimmed().toInt());
    }
    co_return most;
}

QCoro::Task<std::shared_ptr<PublishingBranchFetch>> PublishingBranchFetch::fetch(ProcessRunner runner,
    QString repository, QString branch, std::optional<double> timeout, CancellationToken cancel, Purpose purpose)
{
    ProcessRunOptions inRepository;
    inRepository.currentDirectory = repository;
    inRepository.timeout = timeout;
    // Where the objects are and how they are named, while the addresses are read.
    auto locating = WebsiteRemote::onDisk(runner,
        {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
            QStringLiteral("objects"), QStringLiteral("--show-object-format")},
        inRepository, repository, cancel);
    std::optional<WebsiteRemote> remote;
    // An exception from the reading is held until the locating run has been awaited too, so that
    // run is not abandoned half way. When both fail, the reading's exception is the one thrown.
    std::exception_ptr failure;
    try {
        auto reading = WebsiteRemote::read(runner, repository, timeout, cancel);
        remote = co_await reading;
    } catch (...) {
        failure = std::current_exception();
    }
    ProcessResult located;
    try {
        located = co_await locating;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (located.exitCode != 0)
        failFetch(purpose, branch, located.errorOutput);
    if (!remote)
        failFetch(purpose, branch,
            QStringLiteral("the website repository has no origin remote. In the website folder, add the address it "
                           "publishes to as its origin (git remote add origin <address>), then try again."));
    // The answers come in the order asked: the objects folder, then the hash format. With one line
    // only, the format stays unset and configurationText names none, as it does for sha1.
    const QStringList lines = located.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString objectsPath = lines.value(0);
    const std::optional<QString> objectFormat
        = lines.size() > 1 ? std::optional(lines.value(1).trimmed()) : std::nullopt;

    const QString temporary = QDir::tempPath();
    auto preparing = onWorkerThread<std::shared_ptr<ClaimedTemporaryFolder>>([temporary] {
        ClaimedTemporaryFolder::removeLeftovers(temporary, folderPrefix);
        return std::make_shared<ClaimedTemporaryFolder>(ClaimedTemporaryFolder::makeUnique(temporary, folderPrefix));
    });
    const std::shared_ptr<ClaimedTemporaryFolder> made = co_await preparing;
    if (!made->isValid())
        failFetch(purpose, branch, QStringLiteral("the temporary folder %1 could not be written.").arg(temporary));
    // Counted before the next statement moves the remote away; configurationText needs the number
    // later.
    const qsizetype addressCount = remote->addresses.size();
    // The object owns the folder from here on, so a throw further down destroys it and its
    // destructor removes the folder.
    std::shared_ptr<PublishingBranchFetch> fetched(
        new PublishingBranchFetch(runner, std::move(*remote), branch, timeout, purpose, std::move(*made)));
    const QString folder = fetched->m_folder.path();
    QDir git(folder);
    // Listed one a line, quoted so that any path reads back as it is.
    const QByteArray alternates = quoted(objectsPath.toUtf8()) + '\n';
    // Git takes a folder for a repository when it has HEAD, objects and refs, so no git init is
    // run. The branch HEAD names need not exist. The alternates file lends the website
    // repository's objects without copying them, and the chain stops at the first step that fails.
    const bool written = git.mkpath(QStringLiteral("objects/info")) && git.mkpath(QStringLiteral("objects/pack"))
        && git.mkpath(QStringLiteral("refs/heads")) && git.mkpath(QStringLiteral("refs/tags"))
        && writeFile(git.filePath(QStringLiteral("HEAD")), "ref: refs/heads/main\n")
        && writeFile(git.filePath(QStringLiteral("objects/info/alternates")), alternates)
        && writeFile(git.filePath(QStringLiteral("config")), configurationText(objectFormat, addressCount));
    if (!written)
        failFetch(purpose, branch, QStringLiteral("the temporary folder %1 could not be written.").arg(folder));

    auto fetching = fetched->fetchBranches(cancel);
    co_await fetching;
    co_return fetched;
}
