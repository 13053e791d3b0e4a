#include "PublishingBranchFetch.h"

#include "updates/ReleaseFeedFailure.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

// The one extension the private repository shares: objects are named alike in both, or none can be borrowed.
constexpr QByteArrayView objectFormatKey = "extensions.objectformat";

ReleaseFeedFailure fetchFailure(const QString &detail)
{
    return ReleaseFeedFailure::websiteRepository(
        QStringLiteral("Could not check the website publishing branch: ") + detail);
}

// A value or subsection name between double quotes, as git's own configuration writer quotes them.
QByteArray quoted(const QByteArray &text, bool value)
{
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
            result += value ? "\\n" : "\n";
            break;
        case '\t':
            result += value ? "\\t" : "\t";
            break;
        default:
            result += c;
        }
    }
    return result + '"';
}

// Settings that describe the user's repository itself, not how to reach its remote; and the includes, whose
// settings the listing already holds where they apply.
bool belongsToTheRepositoryAlone(const QByteArray &key)
{
    return key == "core.repositoryformatversion" || key == "core.bare" || key == "core.worktree"
        || (key.startsWith("extensions.") && key != objectFormatKey) || key == "include.path"
        || key.startsWith("includeif.");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && file.flush();
}

} // namespace

QByteArray PublishingBranchFetch::configurationText(const QByteArray &listing)
{
    const QList<QByteArray> fields = listing.split('\0');
    // A bare repository of the oldest format, so that any git takes it, unless the user's objects are named by
    // SHA-256; the fetch records its filter here.
    const bool objectFormat = std::any_of(fields.begin(), fields.end(),
        [](const QByteArray &field) { return field.startsWith(objectFormatKey.toByteArray() + '\n'); });
    QByteArray text = objectFormat ? "[core]\n\trepositoryformatversion = 1\n\tbare = true\n"
                                   : "[core]\n\trepositoryformatversion = 0\n\tbare = true\n";
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        // Settings given to this one command are the process runner's, not the user's.
        if (fields[i] == "command")
            continue;
        const QByteArray &entry = fields[i + 1];
        const qsizetype lineBreak = entry.indexOf('\n');
        const QByteArray key = lineBreak < 0 ? entry : entry.left(lineBreak);
        const qsizetype firstDot = key.indexOf('.');
        const qsizetype lastDot = key.lastIndexOf('.');
        if (firstDot <= 0 || lastDot == key.size() - 1 || belongsToTheRepositoryAlone(key))
            continue;
        text += '[' + key.left(firstDot);
        if (lastDot > firstDot)
            text += ' ' + quoted(key.mid(firstDot + 1, lastDot - firstDot - 1), false);
        text += "]\n\t" + key.mid(lastDot + 1);
        // A key without "=" stands for true; it stays one.
        if (lineBreak >= 0)
            text += " = " + quoted(entry.mid(lineBreak + 1), true);
        text += '\n';
    }
    // No housekeeping in a repository that is deleted right after: an automatic gc would run on in the background.
    return text + "[gc]\n\tauto = 0\n[maintenance]\n\tauto = false\n";
}

PublishingBranchFetch::PublishingBranchFetch(ProcessRunner runner, QString repository, double timeout)
    : m_runner(std::move(runner))
    , m_repository(std::move(repository))
    , m_timeout(timeout)
    , m_folder(QDir(QDir::tempPath()).filePath(folderPrefix + QStringLiteral("XXXXXX")))
{
}

ProcessRunOptions PublishingBranchFetch::options() const
{
    ProcessRunOptions options;
    // In the user's folder, as a fetch of its own would be, so that a relative remote address means the same.
    options.currentDirectory = m_repository;
    options.timeout = m_timeout;
    // The private repository's configuration already holds the user's, evaluated for the user's repository.
    options.environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    options.environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    return options;
}

QCoro::Task<ProcessResult> PublishingBranchFetch::git(
    QStringList arguments, std::optional<qint64> captureLimit, CancellationToken cancel) const
{
    ProcessRunOptions options = this->options();
    options.captureLimit = captureLimit;
    arguments.prepend(QStringLiteral("--git-dir=") + m_folder.path());
    auto running = m_runner.run(QStringLiteral("git"), arguments, options, cancel);
    co_return co_await running;
}

QCoro::Task<std::shared_ptr<PublishingBranchFetch>> PublishingBranchFetch::fetch(
    ProcessRunner runner, QString repository, QString branch, double timeout, CancellationToken cancel)
{
    ProcessRunOptions inRepository;
    inRepository.currentDirectory = repository;
    inRepository.timeout = timeout;

    auto listing = runner.run(QStringLiteral("git"),
        {QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("--show-scope"), QStringLiteral("-z")},
        inRepository, cancel);
    const ProcessResult configuration = co_await listing;
    if (configuration.exitCode != 0)
        throw fetchFailure(configuration.errorOutput);
    auto locating = runner.run(QStringLiteral("git"),
        {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
            QStringLiteral("objects")},
        inRepository, cancel);
    const ProcessResult objects = co_await locating;
    if (objects.exitCode != 0)
        throw fetchFailure(objects.errorOutput);
    QString objectsPath = objects.output;
    if (objectsPath.endsWith(QLatin1Char('\n')))
        objectsPath.chop(1);

    std::shared_ptr<PublishingBranchFetch> fetched(new PublishingBranchFetch(runner, repository, timeout));
    const QString folder = fetched->m_folder.path();
    if (!fetched->m_folder.isValid())
        throw fetchFailure(fetched->m_folder.errorString());
    QDir git(folder);
    // Listed one a line, quoted so that any path reads back as it is.
    const QByteArray alternates = quoted(objectsPath.toUtf8(), true) + '\n';
    const bool made = git.mkpath(QStringLiteral("objects/info")) && git.mkpath(QStringLiteral("objects/pack"))
        && git.mkpath(QStringLiteral("refs/heads")) && git.mkpath(QStringLiteral("refs/tags"))
        && writeFile(git.filePath(QStringLiteral("HEAD")), "ref: refs/heads/main\n")
        && writeFile(git.filePath(QStringLiteral("objects/info/alternates")), alternates)
        && writeFile(git.filePath(QStringLiteral("config")), configurationText(configuration.output.toUtf8()));
    if (!made)
        throw fetchFailure(QStringLiteral("the temporary folder %1 could not be written.").arg(folder));

    auto fetching = fetched->git({QStringLiteral("fetch"), QStringLiteral("--no-tags"),
                                     QStringLiteral("--filter=blob:none"), QStringLiteral("origin"), branch},
        std::nullopt, cancel);
    const ProcessResult fetch = co_await fetching;
    if (fetch.exitCode != 0)
        throw fetchFailure(fetch.errorOutput);
    co_return fetched;
}
