/*
 * Tells whether Git attributes would have Git LFS store files that a website must serve as they
 * are, and words the refusal with the place that sets it. One check with all attribute sources
 * together decides which files are affected; only then is each source asked alone, strongest
 * first, to find the one to name. The checks run in the fetch's private repository and share one
 * temporary index and its info/attributes file. Both are set up anew for each check, so the checks
 * have to run one after another.
 */
#include "WebsiteLfsAttributes.h"

#include "foundation/Sentences.h"
#include "tools/GitInvocation.h"
#include "tools/WebsiteRemote.h"
#include "updates/PublishingBranchFetch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>

namespace {

// The attributes files the repository's tree may hold for `path`: at the root and in each folder on its way, the
// nearest last, as git reads them (the nearest wins).
QStringList committedCandidates(const QString &path)
{
    // "public/dl/App.dmg" has two slashes, so the folders are "public" and "dl", and the list is
    // ".gitattributes", "public/.gitattributes", "public/dl/.gitattributes".
    QStringList candidates {QStringLiteral(".gitattributes")};
    const QStringList folders = path.split(QLatin1Char('/')).mid(0, path.count(QLatin1Char('/')));
    QString folder;
    for (const QString &name : folders) {
        folder += name + QLatin1Char('/');
        candidates.append(folder + QStringLiteral(".gitattributes"));
    }
    return candidates;
}

// The filter git gives each path in the output of `git check-attr -z filter`: "<path>\0filter\0<value>\0".
QHash<QString, QString> filters(const QString &output)
{
    QHash<QString, QString> values;
    const QStringList fields = output.split(QChar(0));
    // The output ends with a NUL, so the split leaves an empty last field: one path gives four
    // fields, and the bound stops the loop before a second, incomplete group.
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3)
        values.insert(fields[i], fields[i + 2]);
    return values;
}

} // namespace

namespace WebsiteLfsAttributesDetail {

// One of the places git reads attributes from, and how to have git read it alone.
struct Source
{
    // How a sentence names it.
    QString named;
    // The one committed attributes file the index holds (its object and path); none: an empty index.
    std::optional<std::pair<QString, QString>> committed;
    // Each flag lets in one source that is otherwise shut out when a source is read alone. The
    // sources are built by position, so the order of these members matters.
    bool folderFile = false;
    bool userFile = false;
    bool systemFile = false;
};

// Puts the website folder's own attributes `text` in the private repository's attributes file `ownFile` when `placed`,
// else leaves none there.
void placeFolderFile(const QString &ownFile, const QByteArray &text, bool placed)
{
    // Removed first in either case, so that the text placed for an earlier check can't count in
    // the next one.
    QFile::remove(ownFile);
    if (!placed || text.isEmpty())
        return;
    QDir().mkpath(QFileInfo(ownFile).path());
    QFile own(ownFile);
    if (own.open(QIODevice::WriteOnly))
        own.write(text);
}

} // namespace WebsiteLfsAttributesDetail

using WebsiteLfsAttributesDetail::placeFolderFile;
using WebsiteLfsAttributesDetail::Source;

QCoro::Task<std::optional<QString>> WebsiteLfsAttributes::refusal(ProcessRunner runner, QString repository,
    std::shared_ptr<PublishingBranchFetch> fetched, QList<ServedFile> files, std::optional<double> timeout,
    CancellationToken cancel)
{
    // Taken once, so that the listing, the contents and the index all come from the same commit.
    const QString commit = fetched->newest();
    QStringList paths;
    QStringList candidates;
    for (const ServedFile &file : std::as_const(files)) {
        paths.append(file.path);
        for (const QString &candidate : committedCandidates(file.path)) {
            // The files mostly share folders, so each candidate is kept once. A folder's file
            // still comes after those of its parents, which the reversal further down relies on.
            if (!candidates.contains(candidate))
                candidates.append(candidate);
        }
    }
    // The attributes files the commit holds, their contents brought.
    auto listing = fetched->git(QStringList {QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-tree"),
                                    QStringLiteral("-z"), commit, QStringLiteral("--")}
            + candidates,
        std::nullopt, cancel);
    const ProcessResult tree = co_await listing;
    QHash<QString, QString> committed;
    for (const QString &entry : tree.output.split(QChar(0), Qt::SkipEmptyParts)) {
        const QStringList fields = entry.section(QLatin1Char('\t'), 0, 0).split(QLatin1Char(' '));
        if (fields.value(1) == QLatin1String("blob"))
            committed.insert(entry.section(QLatin1Char('\t'), 1), fields.value(2));
    }
    // check-attr reads the attributes files through the index, which holds only their object
    // names, so their contents have to be in the private repository before the checks.
    if (!committed.isEmpty()) {
        auto bringing = fetched->fetchContents({commit}, committed.keys(), cancel);
        co_await bringing;
    }
    // The website folder's own attributes file, which the release's clone takes.
    ProcessRunOptions inFolder = GitInvocation::options(repository);
    inFolder.timeout = timeout;
    // git is asked for the location because the git folder need not be ".git" inside the website
    // folder, as in a linked work tree. The absolute form doesn't depend on the folder git ran in.
    auto locating = WebsiteRemote::onDisk(runner,
        {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
            QStringLiteral("info/attributes")},
        inFolder, repository, cancel);
    const ProcessResult located = co_await locating;
    // When git can't name the file, the path is empty and the folder counts as having no
    // attributes of its own.
    const QString folderFile = located.exitCode == 0 ? located.output.trimmed() : QString();
    QFile folderAttributes(folderFile);
    const QByteArray folderText = !folderFile.isEmpty() && folderAttributes.open(QIODevice::ReadOnly)
        ? folderAttributes.readAll()
        : QByteArray();
    const QString ownFile = QDir(fetched->directory()).filePath(QStringLiteral("info/attributes"));

    // Every source together, as the clone reads them: the commit's tree as the index.
    const QString index = QDir(fetched->directory()).filePath(QStringLiteral("vellport-attributes.index"));
    ProcessRunOptions withIndex;
    // An index file of its own leaves the private repository's usual index alone.
    withIndex.environment.insert(QStringLiteral("GIT_INDEX_FILE"), index);
    placeFolderFile(ownFile, folderText, true);
    QFile::remove(index);
    // Fills the index from the commit without checking anything out; `--cached` then makes
    // check-attr read the ".gitattributes" files from there.
    auto reading = fetched->gitWith(withIndex, {QStringLiteral("read-tree"), commit}, cancel);
    const ProcessResult read = co_await reading;
    const QStringList checkAttributes {QStringLiteral("check-attr"), QStringLiteral("-z"), QStringLiteral("--cached"),
        QStringLiteral("filter"), QStringLiteral("--")};
    auto checking = fetched->gitWith(withIndex, checkAttributes + paths, cancel);
    const ProcessResult checked = co_await checking;
    // Cleaned up before the results are looked at, so that the early returns below leave neither
    // file behind.
    placeFolderFile(ownFile, folderText, false);
    QFile::remove(index);
    if (read.exitCode != 0 || checked.exitCode != 0)
        co_return std::nullopt;
    const QHash<QString, QString> together = filters(checked.output);
    QList<ServedFile> stored;
    for (const ServedFile &file : std::as_const(files)) {
        // Only the value "lfs" counts; a path with another filter, or with none, is not affected.
        // When no file is left, the checks of single sources are spared.
        if (together.value(file.path) == QLatin1String("lfs"))
            stored.append(file);
    }
    if (stored.isEmpty())
        co_return std::nullopt;

    // Which source sets it: each read alone, the one git ranks first before the others; the first that says anything
    // of the filter is the one that decides it.
    auto askingUserFile = fetched->git({QStringLiteral("config"), QStringLiteral("--path"), QStringLiteral("--get"),
                                           QStringLiteral("core.attributesFile")},
        std::nullopt, cancel);
    const ProcessResult userFileSetting = co_await askingUserFile;
    QString userFile = userFileSetting.output.trimmed();
    // Without the setting, git reads "git/attributes" in XDG_CONFIG_HOME, or in "~/.config" when
    // that is empty. The path worked out here serves only to name the file in the sentence.
    if (userFile.isEmpty()) {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString configHome = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
        userFile = (configHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configHome)
            + QStringLiteral("/git/attributes");
    }
    // The order is git's precedence: the folder's info/attributes, the committed files from the
    // nearest to the root's, the user's, the system's. The loop below takes the first answer, so a
    // source put in the wrong place would get the blame for another's rule.
    QList<Source> sources;
    if (!folderText.isEmpty())
        sources.append({QStringLiteral("the website folder's own attributes file ") + folderFile, {}, true});
    QStringList nearestFirst = candidates;
    std::reverse(nearestFirst.begin(), nearestFirst.end());
    for (const QString &candidate : std::as_const(nearestFirst)) {
        if (committed.contains(candidate)) {
            sources.append({candidate + QStringLiteral(" on the publishing branch"),
                std::pair {committed.value(candidate), candidate}});
        }
    }
    sources.append({QStringLiteral("your Git attributes file ") + userFile, {}, false, true});
    sources.append({QStringLiteral("the system's Git attributes file"), {}, false, false, true});

    // No entry means that no source has spoken for the path yet; an empty name means that the
    // first to speak gave something other than "lfs".
    QHash<QString, QString> setIn;
    for (const Source &source : std::as_const(sources)) {
        // A fresh copy for each source, so that what shuts out one source's rivals doesn't carry
        // over to the next.
        ProcessRunOptions alone = withIndex;
        if (!source.systemFile)
            alone.environment.insert(QStringLiteral("GIT_ATTR_NOSYSTEM"), QStringLiteral("1"));
        // An empty file in place of the user's, which git would otherwise find by itself.
        if (!source.userFile)
            alone.gitConfiguration.append({QStringLiteral("core.attributesFile"), QStringLiteral("/dev/null")});
        placeFolderFile(ownFile, folderText, source.folderFile);
        // Without an index file git sees an empty index, so no committed attributes count unless
        // the one below is added.
        QFile::remove(index);
        if (source.committed) {
            // Enters the one attributes file under its real path, because its patterns apply
            // relative to the folder it is in.
            auto adding = fetched->gitWith(alone,
                {QStringLiteral("update-index"), QStringLiteral("--add"), QStringLiteral("--cacheinfo"),
                    QStringLiteral("100644,") + source.committed->first + QLatin1Char(',') + source.committed->second},
                cancel);
            co_await adding;
        }
        auto askingAlone = fetched->gitWith(alone, checkAttributes + paths, cancel);
        const ProcessResult answered = co_await askingAlone;
        const QHash<QString, QString> values = filters(answered.output);
        for (const ServedFile &file : std::as_const(stored)) {
            const QString value = values.value(file.path, QStringLiteral("unspecified"));
            // "unset" is an answer too and keeps weaker sources from being named. A path missing
            // from the output counts as unspecified, so a failed check passes the question on to
            // the next source.
            if (!setIn.contains(file.path) && value != QLatin1String("unspecified"))
                setIn.insert(file.path, value == QLatin1String("lfs") ? source.named : QString());
        }
    }
    placeFolderFile(ownFile, folderText, false);
    QFile::remove(index);

    QStringList named;
    QStringList places;
    QStringList each;
    for (const ServedFile &file : std::as_const(stored)) {
        named.append(file.role + QLatin1Char(' ') + file.path);
        const QString place = setIn.value(file.path, QString());
        // Where no single source accounts for the filter, the sentence names the attributes in
        // general.
        const QString shown = place.isEmpty() ? QStringLiteral("the website's Git attributes") : place;
        if (!places.contains(shown))
            places.append(shown);
        each.append(shown + QStringLiteral(" for ") + file.role);
    }
    const bool one = stored.size() == 1;
    const QString it = one ? QStringLiteral("it") : QStringLiteral("them");
    // With one place for all files the sentence names it once, as in "set for them in
    // .gitattributes on the publishing branch"; with several, each file's role is given with its
    // place.
    const QString where = places.size() == 1 ? QStringLiteral("set for ") + it + QStringLiteral(" in ") + places.first()
                                             : QStringLiteral("set in ") + listedInWords(each);
    co_return QStringLiteral("The website folder would store ") + listedInWords(named)
        + QStringLiteral(" with Git LFS (filter=lfs, ") + where
        + QStringLiteral("): a host serves a file kept with Git LFS as the pointer Git LFS commits in its place, which "
                         "installed copies and readers can't use. Take filter=lfs off for ")
        + it + QStringLiteral(" there, then ship again.");
}
