/*
 * Asks git, before a release is built, whether an ignore rule would keep one of its new files out
 * of the commit. The check lists the release's files and the ".gitignore" paths in the revision,
 * sets aside what is already committed, lays the branch's ".gitignore" files out in a scratch work
 * tree and runs `git check-ignore` against it. The parsed rules are then matched to the files in
 * their given order, and the first match becomes the refusal. A git or file step that fails on the
 * way ends the check without a refusal.
 */
#include "WebsiteIgnoreRules.h"

#include "foundation/ClaimedTemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Making the scratch folder and finding leftovers both go by this prefix, so the two calls have to
// keep using the same one.
const QString kScratchPrefix = QStringLiteral("Vellport-Ignore-");

// A path as `git check-ignore` prints it with core.quotePath off: in double quotes, with C escapes, when it holds a
// double quote, a backslash or a control character.
QString unquotedPath(const QString &printed)
{
    // A lone double quote both starts and ends with one, so the length is tested too. A path
    // without quotes is returned as it stands.
    if (printed.size() < 2 || !printed.startsWith(QLatin1Char('"')) || !printed.endsWith(QLatin1Char('"')))
        return printed;
    const QByteArray quoted = printed.mid(1, printed.size() - 2).toUtf8();
    // Octal escapes stand for bytes, not characters: "\303\251" is the two bytes of one accented
    // letter. So bytes are collected here and decoded as UTF-8 only at the end.
    QByteArray bytes;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const char c = quoted[i];
        // A backslash in the last place has nothing to escape and is kept.
        if (c != '\\' || i + 1 == quoted.size()) {
            bytes.append(c);
            continue;
        }
        const char next = quoted[++i];
        static const QHash<char, char> escapes {{'a', '\a'}, {'b', '\b'}, {'t', '\t'}, {'n', '\n'}, {'v', '\v'},
            {'f', '\f'}, {'r', '\r'}, {'"', '"'}, {'\\', '\\'}};
        if (escapes.contains(next)) {
            bytes.append(escapes.value(next));
        } else if (next >= '0' && next <= '3' && i + 2 < quoted.size()) {
            // Three octal digits make one byte: "\033" gives 0, 3 and 3, so 0 + 24 + 3 = 27. A
            // first digit above 3 would not fit in a byte, which is why the condition stops there.
            bytes.append(char(((next - '0') << 6) | ((quoted[i + 1] - '0') << 3) | (quoted[i + 2] - '0')));
            i += 2;
        } else {
            bytes.append(next);
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

namespace WebsiteIgnoreRulesDetail {

// Removes the scratch folder however the check ends.
struct Scratch
{
    ClaimedTemporaryFolder folder;
    ~Scratch()
    {
        // makeUnique can give an invalid folder, and then there is nothing to remove.
        if (folder.isValid())
            folder.remove();
    }
};

} // namespace WebsiteIgnoreRulesDetail

QStringList websiteAddedReleaseFiles(const WebDeployConfig &config, const QString &appName)
{
    const QString downloads = websiteDownloadsPath(config);
    return {downloads + QLatin1Char('/') + appName + QStringLiteral(".dmg"),
        downloads + QLatin1Char('/') + appName + QStringLiteral(".md"), downloads + QStringLiteral("/icon.png"),
        websiteAppcastPath(config)};
}

QStringList websiteIgnoreFilePaths(const QStringList &paths)
{
    QStringList files {QStringLiteral(".gitignore")};
    for (const QString &path : paths) {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString folder;
        // Stops before the last part, the file's own name: "public/dl/App.dmg" adds
        // "public/.gitignore" and "public/dl/.gitignore" to the root's. Files that share a folder
        // add its path once.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            folder += (folder.isEmpty() ? QString() : QStringLiteral("/")) + parts[i];
            const QString file = folder + QStringLiteral("/.gitignore");
            if (!files.contains(file))
                files.append(file);
        }
    }
    return files;
}

QList<WebsiteIgnoreRule> ignoringRules(const QString &output)
{
    // "<file>:<line>:<pattern>\t<path>": the line number is the first number between colons.
    static const QRegularExpression source(QStringLiteral("^(.*?):([0-9]+):(.*)$"));
    QList<WebsiteIgnoreRule> rules;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A pattern may hold a tab, but git prints a tab in a path as "\t" inside quotes, so the
        // last one is the separator.
        const qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
        const QRegularExpressionMatch match = source.match(line.left(tab));
        // Without a tab, left(-1) above gives the whole line, so the missing tab has to be tested
        // here as well. ".gitignore:12:!*.dmg" is dropped because its match keeps the path.
        if (tab < 0 || !match.hasMatch() || match.captured(3).startsWith(QLatin1Char('!')))
            continue;
        rules.append({match.captured(1), match.captured(2), match.captured(3), unquotedPath(line.mid(tab + 1))});
    }
    return rules;
}

VellportError ignoredReleaseFileError(const WebsiteIgnoreRule &rule, const QString &file)
{
    return makeVellportError(QStringLiteral("The website's ignore rule \"") + rule.pattern + QStringLiteral("\" (line ")
        + rule.line + QStringLiteral(" of ") + file + QStringLiteral(") leaves out ") + rule.path
        + QStringLiteral(", which the release must commit: remove or narrow that rule, then ship again."));
}

QCoro::Task<std::optional<VellportError>> ignoredReleaseFileRefusal(
    QStringList files, QString revision, QString repository, WebsiteGit branch, WebsiteGitIn inFolder)
{
    // What the branch holds of the files and of the ".gitignore" files on the way to them, at once.
    const QStringList ignoreFiles = websiteIgnoreFilePaths(files);
    // Literal pathspecs keep a "*" or "[" in a name from matching other files. With -z the paths
    // come unquoted, so they compare directly with those in `files`.
    auto listing = branch(QStringList {QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"),
                              QStringLiteral("-z"), QStringLiteral("--full-tree"), revision, QStringLiteral("--")}
        + files + ignoreFiles);
    const ProcessResult listed = co_await listing;
    if (listed.exitCode != 0)
        co_return std::nullopt;
    // "<mode> <type> <object>\t<path>" for each.
    QHash<QString, QStringList> entries;
    // Keyed by path, with mode, type and object as the value. Everything after the first tab is
    // the path, so a tab within it survives.
    for (const QString &entry : listed.output.split(QChar(0), Qt::SkipEmptyParts))
        entries.insert(
            entry.section(QLatin1Char('\t'), 1), entry.section(QLatin1Char('\t'), 0, 0).split(QLatin1Char(' ')));
    // A file the branch holds is committed whatever the rules say.
    QStringList added;
    for (const QString &file : std::as_const(files)) {
        if (!entries.contains(file))
            added.append(file);
    }
    if (added.isEmpty())
        co_return std::nullopt;

    const QString temporary = QDir::tempPath();
    // Clears what earlier runs left before this one claims its own folder.
    ClaimedTemporaryFolder::removeLeftovers(temporary, kScratchPrefix);
    WebsiteIgnoreRulesDetail::Scratch scratch {ClaimedTemporaryFolder::makeUnique(temporary, kScratchPrefix)};
    if (!scratch.folder.isValid())
        co_return std::nullopt;
    const QString work = QDir(scratch.folder.path()).filePath(QStringLiteral("work"));
    if (!QDir().mkpath(work))
        co_return std::nullopt;
    // The branch's ".gitignore" files in their places; a link git doesn't follow for its rules either.
    QSet<QString> written;
    for (const QString &path : ignoreFiles) {
        const QStringList fields = entries.value(path);
        // A path the tree doesn't hold gives an empty list, whose value(1) is empty, so absent
        // files are skipped here along with folders and links.
        if (fields.value(1) != QLatin1String("blob") || fields.value(0) == QLatin1String("120000"))
            continue;
        auto reading = branch({QStringLiteral("cat-file"), QStringLiteral("blob"), fields.value(2)});
        const ProcessResult read = co_await reading;
        // Going on without one of the files could lose a negated rule and refuse a file that the
        // branch in fact keeps.
        if (read.exitCode != 0)
            co_return std::nullopt;
        const QString target = QDir(work).filePath(path);
        QFile file(target);
        if (!QDir().mkpath(QFileInfo(target).path()) || !file.open(QIODevice::WriteOnly)
            || file.write(read.output.toUtf8()) < 0)
            co_return std::nullopt;
        // Remembered so that the sentence can tell a rule on the branch from one in the
        // repository's exclude file or the user's.
        written.insert(path);
    }

    // git's own verdict, with the repository's configuration and exclude file and the branch's files as its work
    // tree; its index is not read.
    auto checking = inFolder(QStringList {QStringLiteral("-c"), QStringLiteral("core.quotePath=false"),
                                 QStringLiteral("--git-dir=") + QDir(repository).filePath(QStringLiteral(".git")),
                                 QStringLiteral("--work-tree=") + work, QStringLiteral("check-ignore"),
                                 QStringLiteral("-v"), QStringLiteral("--no-index"), QStringLiteral("--")}
            + added,
        work);
    const ProcessResult checked = co_await checking;
    // check-ignore exits with 1 when no path matches and with a higher code on an error; neither
    // gives a refusal.
    if (checked.exitCode != 0)
        co_return std::nullopt;
    const QList<WebsiteIgnoreRule> rules = ignoringRules(checked.output);
    // The outer loop runs over the files, so the first of them with a rule is refused, whatever
    // order git printed the rules in.
    for (const QString &file : std::as_const(added)) {
        for (const WebsiteIgnoreRule &rule : rules) {
            if (rule.path != file)
                continue;
            co_return ignoredReleaseFileError(rule,
                written.contains(rule.file) ? rule.file + QStringLiteral(" on the publishing branch") : rule.file);
        }
    }
    co_return std::nullopt;
}
