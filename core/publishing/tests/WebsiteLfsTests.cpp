// A website that stores files with Git LFS, or passes them through a filter its own attributes file names: the release
// commit stores each file as the website folder's own commit does, and each push address receives what the folder's
// own push sends it, the Git LFS objects before the branch moves. Real git and git-lfs; the push addresses are bare
// repositories on disk (git-lfs keeps their objects in "<repository>/lfs/objects") and a Git LFS server on loopback.

#include "PublishingSandbox.h"
#include "foundation/ManualClock.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsiteLfsObjects.h"
#include "publishing/WebsiteLfsServers.h"
#include "publishing/WebsitePublishingCheckout.h"

#include <AwaitTask.h>
#include <LoopbackHttpProxy.h>
#include <LoopbackHttpServer.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <WaitUntil.h>
#include <gtest/gtest.h>

namespace {

const QByteArray kLfsAttributes = "downloads/*.dmg filter=lfs diff=lfs merge=lfs -text\n";

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A Git LFS server on loopback for one repository: its batch answer sends each object to be uploaded to it, it keeps
// what it is sent, and its locks answer as `locks` says (none set: it keeps no locks, 404).
class LoopbackLfsServer
{
public:
    LoopbackLfsServer()
    {
        http.setHandler("POST", path(QStringLiteral("/objects/batch")), [this](const LoopbackHttpServer::Request &r) {
            if (holdBatch) {
                LoopbackHttpServer::Reply held;
                held.hold = true;
                return held;
            }
            QJsonArray objects;
            for (const QJsonValue &object : QJsonDocument::fromJson(r.body).object().value("objects").toArray()) {
                QJsonObject answered = object.toObject();
                const QString oid = answered.value("oid").toString();
                const QString upload = path(QStringLiteral("/objects/") + oid);
                http.setHandler("PUT", upload, [this, oid](const LoopbackHttpServer::Request &put) {
                    stored.insert(oid, put.body);
                    return LoopbackHttpServer::Reply {};
                });
                answered.insert(
                    "actions", QJsonObject {{"upload", QJsonObject {{"href", http.url(upload).toString()}}}});
                objects.append(answered);
            }
            return json(200, QJsonObject {{"transfer", "basic"}, {"objects", objects}});
        });
    }

    // Its address, as a website's lfs.url names it.
    QString url() const { return http.url(path(QString())).toString(); }
    // The locks endpoint answers with `status` and, for 200, the locks of others on `paths`, by `owner`.
    void setLocks(int status, const QStringList &paths = {}, const QString &owner = QStringLiteral("Alice"))
    {
        QJsonArray theirs;
        for (const QString &locked : paths) {
            theirs.append(QJsonObject {{"id", QString::number(theirs.size() + 1)}, {"path", locked},
                {"owner", QJsonObject {{"name", owner}}}, {"locked_at", "2026-12-01T10:00:00Z"}});
        }
        http.setReply("POST", path(QStringLiteral("/locks/verify")),
            json(status,
                status == 200 ? QJsonObject {{"ours", QJsonArray {}}, {"theirs", theirs}, {"next_cursor", ""}}
                              : QJsonObject {{"message", "Locks are not for you."}}));
    }
    int batchRequests() const { return http.requestCount(path(QStringLiteral("/objects/batch"))); }

    LoopbackHttpServer http;
    QHash<QString, QByteArray> stored;
    bool holdBatch = false;

private:
    static QString path(const QString &rest) { return QStringLiteral("/site.git/info/lfs") + rest; }
    static LoopbackHttpServer::Reply json(int status, const QJsonObject &body)
    {
        LoopbackHttpServer::Reply reply;
        reply.status = status;
        reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        reply.headers = {{"Content-Type", "application/vnd.git-lfs+json"}};
        return reply;
    }
};

class WebsiteLfsTest : public ::testing::Test
{
protected:
    WebsiteLfsTest()
    {
        // A disk image of bytes no other file has.
        QByteArray image;
        for (int i = 0; i < 6000; ++i)
            image.append(char((i * 7919) % 251));
        dmg = sandbox.git.path(QStringLiteral("build/Notes-1.2.0.dmg"));
        writeFile(dmg, image);
    }

    ~WebsiteLfsTest() override
    {
        if (checkout)
            checkout->cleanUp();
    }

    // A website folder with a page, a feed and, when given, a committed ".gitattributes" and the disk images of an
    // earlier release of this app and of another, pushed to its bare origin.
    QString makeSite(const QString &name, const QByteArray &attributes = {}, bool images = false)
    {
        const QString site = sandbox.makeWebsite(name);
        writeFile(site + QStringLiteral("/index.html"), "<a href=\"downloads/Notes.dmg?v=44\">Download</a>\n");
        writeFile(site + QStringLiteral("/downloads/appcast.xml"), "<rss>44</rss>\n");
        if (images) {
            writeFile(site + QStringLiteral("/downloads/Notes.dmg"), "an earlier image\n");
            writeFile(site + QStringLiteral("/downloads/Other.dmg"), "another app's image\n");
        }
        if (!attributes.isEmpty())
            writeFile(site + QStringLiteral("/.gitattributes"), attributes);
        sandbox.commitAndPush(site);
        return site;
    }
    QString git(const QString &folder, const QStringList &arguments) const
    {
        return sandbox.git.git(folder, arguments);
    }
    // A bare copy of the origin of `site` as it is now: where the user's own push of the same release goes.
    QString copyOfOrigin(const QString &site, const QString &name) const
    {
        const QString copy = sandbox.git.path(name);
        git(sandbox.git.path(QString()),
            {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), sandbox.originOf(site), copy});
        return copy;
    }

    WebDeployer deployer() const
    {
        return WebDeployer(ProcessRunner(clock),
            WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home()), &session,
            clock);
    }
    // The release's first half, in a clone of the publishing branch of `site`: its files written, committed, and what
    // Git LFS stores uploaded.
    WebsitePublishingCheckout commit(const QString &site)
    {
        WebsitePublishingCheckout::Options options;
        options.homeDirectory = sandbox.git.home();
        options.temporaryDirectory = temporary.path();
        checkout = awaitTask(WebsitePublishingCheckout::create(PublishingSandbox::config(site), options));
        // The update-feed stage's part.
        writeFile(checkout->directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
        return awaitTask(deployer().commitRelease(cloneConfig(site), dmg, QStringLiteral("Notes"),
            QStringLiteral("1.2.0"), QStringLiteral("45"), QStringLiteral("## 1.2.0\n- Sync\n<!-- draft -->\n"),
            QByteArray("icon-png"), log.callback(), {}, *checkout));
    }
    // Then the push.
    void push(const QString &site, const WebsitePublishingCheckout &committed)
    {
        EXPECT_TRUE(awaitTask(deployer().deploy(cloneConfig(site), dmg, QStringLiteral("Notes"),
            QStringLiteral("1.2.0"), QStringLiteral("45"), QString(), std::nullopt, log.callback(), {}, committed)));
    }
    WebDeployConfig cloneConfig(const QString &site) const
    {
        WebDeployConfig used = PublishingSandbox::config(site);
        used.websiteRepoPath = checkout->directory;
        return used;
    }

    // The release's files as the clone holds them in its work tree.
    static QStringList releasePaths()
    {
        return {QStringLiteral("downloads/Notes.dmg"), QStringLiteral("downloads/Notes.md"),
            QStringLiteral("downloads/appcast.xml"), QStringLiteral("downloads/icon.png"),
            QStringLiteral("index.html")};
    }
    // The user's own commit of the same files in the website folder `site` (what the release wrote into `clone`);
    // the object each is stored as there.
    QStringList ownCommit(const QString &site, const QString &clone) const
    {
        for (const QString &path : releasePaths())
            writeFile(site + QLatin1Char('/') + path, readFile(clone + QLatin1Char('/') + path));
        git(site, QStringList {QStringLiteral("add"), QStringLiteral("--")} + releasePaths());
        git(site, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("own")});
        return storedAs(site, QStringLiteral("HEAD"));
    }
    QStringList storedAs(const QString &repository, const QString &commit) const
    {
        QStringList objects;
        for (const QString &path : releasePaths())
            objects.append(git(repository, {QStringLiteral("rev-parse"), commit + QLatin1Char(':') + path}).trimmed());
        return objects;
    }
    // The Git LFS objects a bare repository on disk holds, by name.
    static QStringList lfsObjects(const QString &repository)
    {
        QStringList names;
        QDirIterator files(repository + QStringLiteral("/lfs/objects"), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            names.append(QFileInfo(files.next()).fileName());
        names.sort();
        return names;
    }
    // A folder standing for the search path of a machine without git-lfs: every other program is there.
    QString searchPathWithoutLfs() const
    {
        const QString folder = sandbox.git.path(QStringLiteral("no-lfs-bin"));
        QDir().mkpath(folder);
        for (const QFileInfo &program : QDir(QStringLiteral("/usr/bin")).entryInfoList(QDir::Files | QDir::System)) {
            if (program.fileName() != QLatin1String("git-lfs"))
                QFile::link(program.filePath(), QDir(folder).filePath(program.fileName()));
        }
        return folder;
    }
    void withoutLfsOnTheSearchPath()
    {
        const QByteArray folder = searchPathWithoutLfs().toUtf8();
        const QByteArray tools = MacToolsEnvironment::toolsDirectory().toUtf8();
        sandbox.git.setVariable("PATH", tools + ':' + folder);
        sandbox.git.setVariable("VELLPORT_TOOL_SEARCH_PATH", tools + ':' + folder);
    }

    PublishingSandbox sandbox;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    mutable QNetworkAccessManager session;
    QString dmg;
    LogSink log;
    QTemporaryDir temporary;
    std::optional<WebsitePublishingCheckout> checkout;
};

// Each file of the release is stored as the folder's own commit stores it, whichever file names its filter: Git LFS
// set up for the user or for the folder alone, LFS or a clean filter named only in the folder's own attributes file
// (a linked worktree's lies in its repository's folder). The push addresses then hold the commit and the Git LFS
// objects the folder's own push of it uploads there (its pre-push hook, which `git lfs install` puts in the folder).
TEST_F(WebsiteLfsTest, TheReleaseIsStoredAndSentAsTheFoldersOwnCommitAndPushWould)
{
    const struct
    {
        const char *name;
        // `git lfs install` for the user (and then in the folder), or in the folder alone ("--local").
        bool globalLfs;
        bool folderLfs;
        QByteArray committedAttributes;
        // Written into the folder's own attributes file once the site is pushed.
        QByteArray infoAttributes;
        // Set in the folder: the clean filter "draft", which leaves out the lines that say so.
        bool draftFilter;
        // The branch holds disk images stored whole, before the attributes named Git LFS for them.
        bool wholeImages;
        // The folder is a linked worktree of the repository.
        bool linkedWorktree;
        // A second address the folder pushes to.
        bool mirror;
        // The branch holds an image stored with Git LFS whose object the origin no longer has.
        bool oldImageWithoutObject;
        bool storedWithLfs;
    } cases[] = {
        {"Git LFS for the user, tracked in the committed attributes", true, true, kLfsAttributes, {}, false, false,
            false, false, true, true},
        {"Git LFS for the folder alone", false, true, kLfsAttributes, {}, false, false, false, false, false, true},
        {"Git LFS named only in the folder's attributes file, images stored whole before", true, true, {},
            kLfsAttributes, false, true, false, false, false, true},
        {"a clean filter named only in the folder's attributes file", false, false, {}, "*.md filter=draft\n", true,
            false, false, false, false, false},
        {"a linked worktree, LFS named in its repository's attributes file", true, true, {}, kLfsAttributes, false,
            true, true, false, false, true},
        {"two push addresses", true, true, kLfsAttributes, {}, false, false, false, true, false, true},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        const QString global = sandbox.git.home() + QStringLiteral("/.gitconfig");
        const QByteArray globalBefore = readFile(global);
        if (c.globalLfs)
            git(sandbox.git.home(), {QStringLiteral("lfs"), QStringLiteral("install"), QStringLiteral("--skip-repo")});
        QString site = makeSite(QStringLiteral("site-%1").arg(index), c.committedAttributes, c.wholeImages);
        const QString origin = sandbox.originOf(site);
        if (c.linkedWorktree) {
            const QString linked = sandbox.git.path(QStringLiteral("linked-%1").arg(index));
            git(site, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
            git(site,
                {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), linked,
                    QStringLiteral("main")});
            site = linked;
        }
        if (c.folderLfs) {
            git(site,
                c.globalLfs
                    ? QStringList {QStringLiteral("lfs"), QStringLiteral("install")}
                    : QStringList {QStringLiteral("lfs"), QStringLiteral("install"), QStringLiteral("--local")});
        }
        if (!c.infoAttributes.isEmpty()) {
            const QString attributes = git(site,
                {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
                    QStringLiteral("info/attributes")})
                                           .trimmed();
            writeFile(attributes, c.infoAttributes);
        }
        if (c.draftFilter)
            git(site, {QStringLiteral("config"), QStringLiteral("filter.draft.clean"), QStringLiteral("sed /draft/d")});
        if (c.oldImageWithoutObject) {
            // An image of an earlier release whose object the host no longer serves: the clone takes its pointer as
            // it is, never its object.
            writeFile(site + QStringLiteral("/downloads/Old.dmg"), "an older image\n");
            git(site, {QStringLiteral("add"), QStringLiteral("downloads/Old.dmg")});
            git(site, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("old")});
            git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
            QDir(origin + QStringLiteral("/lfs")).removeRecursively();
        }
        QString mirror;
        if (c.mirror) {
            mirror = copyOfOrigin(site, QStringLiteral("mirror-%1.git").arg(index));
            git(site,
                {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--add"), QStringLiteral("--push"),
                    QStringLiteral("origin"), origin});
            git(site,
                {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--add"), QStringLiteral("--push"),
                    QStringLiteral("origin"), mirror});
        }
        const QString ownOrigin = copyOfOrigin(site, QStringLiteral("own-%1.git").arg(index));

        const WebsitePublishingCheckout committed = commit(site);
        if (c.oldImageWithoutObject) {
            EXPECT_TRUE(GitLfsPointer::read(readFile(committed.directory + QStringLiteral("/downloads/Old.dmg"))));
        }
        push(site, committed);

        // The user's own commit of the same files in the folder, and their own push of it.
        const QStringList own = ownCommit(site, committed.directory);
        git(site,
            {QStringLiteral("push"), QStringLiteral("-q"), QUrl::fromLocalFile(ownOrigin).toString(),
                QStringLiteral("HEAD:main")});
        EXPECT_EQ(storedAs(origin, QStringLiteral("main")), own);
        const QStringList expectedObjects = c.storedWithLfs ? QStringList {sha256Of(readFile(dmg))} : QStringList {};
        EXPECT_EQ(lfsObjects(ownOrigin), expectedObjects);
        EXPECT_EQ(lfsObjects(origin), expectedObjects);
        if (c.mirror) {
            EXPECT_EQ(storedAs(mirror, QStringLiteral("main")), own);
            EXPECT_EQ(lfsObjects(mirror), expectedObjects);
        }
        if (c.storedWithLfs) {
            EXPECT_EQ(readFile(origin + QStringLiteral("/lfs/objects/") + expectedObjects[0].left(2) + QLatin1Char('/')
                          + expectedObjects[0].mid(2, 2) + QLatin1Char('/') + expectedObjects[0]),
                readFile(dmg));
            EXPECT_TRUE(log.lines().contains(QStringLiteral("   Success: Uploaded downloads/Notes.dmg to Git LFS at ")
                + origin + (c.mirror ? QStringLiteral(" and ") + mirror : QString())))
                << log.lines().join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_FALSE(git(origin, {QStringLiteral("show"), QStringLiteral("main:downloads/Notes.md")})
                             .contains(QLatin1String("draft")));
        }
        checkout->cleanUp();
        checkout.reset();
        writeFile(global, globalBefore);
    }
}

// The website's committed ".lfsconfig" names another Git LFS server for its origin: the release's objects go there, as
// the folder's own push sends them, and not to the origin's own store.
TEST_F(WebsiteLfsTest, TheLfsServerTheWebsiteNamesForItsOriginGetsTheObjects)
{
    const QString store = sandbox.git.path(QStringLiteral("lfs-store.git"));
    git(sandbox.git.path(QString()), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), store});
    const QString site = makeSite(QStringLiteral("site"), kLfsAttributes);
    sandbox.git.commit(site, QStringLiteral("lfs server"), QStringLiteral(".lfsconfig"),
        "[remote \"origin\"]\n\tlfsurl = " + QUrl::fromLocalFile(store).toString().toUtf8() + "\n");
    git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    git(site, {QStringLiteral("lfs"), QStringLiteral("install"), QStringLiteral("--local")});
    const QString origin = sandbox.originOf(site);

    push(site, commit(site));

    EXPECT_EQ(lfsObjects(store), QStringList {sha256Of(readFile(dmg))});
    EXPECT_EQ(lfsObjects(origin), QStringList {});
}

// A host whose origin is a folder on disk and whose post-receive hook checks the branch out into the folder it serves:
// its hook gets what the user's own push gives it, so it writes the disk image itself, as it does for the user's own
// push, not the pointer the release's clone holds (which downloads no Git LFS object).
TEST_F(WebsiteLfsTest, AHostThatChecksOutTheBranchItServesWritesTheFilesThemselves)
{
    git(sandbox.git.home(), {QStringLiteral("lfs"), QStringLiteral("install"), QStringLiteral("--skip-repo")});
    const QString site = makeSite(QStringLiteral("served-site"), kLfsAttributes, true);
    git(site, {QStringLiteral("lfs"), QStringLiteral("install")});
    git(site, {QStringLiteral("lfs"), QStringLiteral("push"), QStringLiteral("--all"), QStringLiteral("origin")});
    const QString origin = sandbox.originOf(site);
    const QString served = sandbox.git.path(QStringLiteral("served"));
    QDir().mkpath(served);
    writeFile(origin + QStringLiteral("/hooks/post-receive"),
        "#!/bin/sh\nGIT_WORK_TREE='" + served.toUtf8() + "' exec git checkout -q -f main\n");
    QFile::setPermissions(
        origin + QStringLiteral("/hooks/post-receive"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const WebsitePublishingCheckout committed = commit(site);
    // The clone holds the earlier image's pointer as it is.
    EXPECT_TRUE(GitLfsPointer::read(readFile(committed.directory + QStringLiteral("/downloads/Other.dmg"))));
    push(site, committed);

    EXPECT_EQ(readFile(served + QStringLiteral("/downloads/Notes.dmg")), readFile(dmg));
    EXPECT_EQ(readFile(served + QStringLiteral("/downloads/Other.dmg")), QByteArray("another app's image\n"));
    EXPECT_EQ(readFile(served + QStringLiteral("/downloads/appcast.xml")), QByteArray("<rss>45</rss>\n"));
}

// Where the release's Git LFS objects can't reach an address (git-lfs missing, an address or its Git LFS server that
// refuses them), the release stops at its commit, before anything is public, with a sentence that names Git LFS and
// the address: no branch moved, and the website folder is as it was.
TEST_F(WebsiteLfsTest, ObjectsThatCantBeUploadedStopTheReleaseBeforeAnyBranchMoves)
{
    LoopbackHttpServer lfsServer;
    LoopbackHttpServer::Reply disabled;
    disabled.status = 403;
    disabled.body = R"({"message":"Git LFS is disabled for this repository."})";
    disabled.headers = {{"Content-Type", "application/vnd.git-lfs+json"}};
    lfsServer.setReply("POST", QStringLiteral("/site.git/info/lfs/objects/batch"), disabled);
    enum class Failure {
        lfsMissingForTheFilter,
        lfsMissingForTheUpload,
        originRefuses,
        mirrorRefuses,
        serverRefuses,
        serverUnreachable
    };
    const struct
    {
        const char *name;
        Failure failure;
        // The error's beginning, then its end; "{origin}", "{mirror}" and "{lfs}" stand for the addresses.
        QString begins;
        QString ends;
    } cases[] = {
        {"git-lfs missing where the clean filter runs", Failure::lfsMissingForTheFilter,
            // git's last word, or the shell's that did not find git-lfs, as the filter's end comes first or git's.
            QStringLiteral("Could not stage release files: "),
            QStringLiteral(
                ". The website folder's attributes store the file with Git LFS: check that git-lfs is "
                "installed and the filter.lfs settings of the folder's Git configuration, then ship again.")},
        {"git-lfs missing for the upload", Failure::lfsMissingForTheUpload,
            QStringLiteral("The website folder stores downloads/Notes.dmg with Git LFS, but Git LFS is not installed, "
                           "so the release can't upload it to {origin}: install git-lfs, then ship again."),
            {}},
        {"the origin refuses the objects", Failure::originRefuses,
            QStringLiteral("Could not upload downloads/Notes.dmg with Git LFS to {origin}, where the website folder "
                           "pushes: "),
            QStringLiteral("not a directory. Nothing was pushed. Check that the Git LFS server takes the files (your "
                           "access to it, its size limit and its storage), then ship again.")},
        {"the mirror refuses the objects", Failure::mirrorRefuses,
            QStringLiteral("Could not upload downloads/Notes.dmg with Git LFS to {mirror}, where the website folder "
                           "pushes: "),
            QStringLiteral("not a directory. Nothing was pushed. Check that the Git LFS server takes the files (your "
                           "access to it, its size limit and its storage), then ship again.")},
        // The Git LFS server the folder names is the one named, not the git address.
        {"the folder's Git LFS server refuses the objects", Failure::serverRefuses,
            QStringLiteral("Could not upload downloads/Notes.dmg with Git LFS to the Git LFS server {lfs} of {origin}, "
                           "where the website folder pushes: batch response: Git LFS is disabled for this repository. "
                           "Nothing was pushed. Check that the Git LFS server takes the files (your access to it, its "
                           "size limit and its storage), then ship again."),
            {}},
        // Its address holds a token as its user name, which no sentence shows.
        {"the folder's Git LFS server can't be reached", Failure::serverUnreachable,
            QStringLiteral("Could not upload downloads/Notes.dmg with Git LFS to the Git LFS server "
                           "http://127.0.0.1:1/site.git/info/lfs of {origin}, where the website folder pushes: batch "
                           "response: Post \"http://127.0.0.1:1/site.git/info/lfs/objects/batch\": "),
            QStringLiteral(
                "connection refused. Nothing was pushed. Check that the Git LFS server takes the files (your "
                "access to it, its size limit and its storage), then ship again.")},
    };
    const QByteArray path = qgetenv("PATH");
    const QByteArray searchPath = qgetenv("VELLPORT_TOOL_SEARCH_PATH");
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        const QString site = makeSite(QStringLiteral("refused-%1").arg(index), kLfsAttributes);
        const QString origin = sandbox.originOf(site);
        const QString mirror = copyOfOrigin(site, QStringLiteral("refused-mirror-%1.git").arg(index));
        if (c.failure == Failure::lfsMissingForTheUpload) {
            // The folder's filter names git-lfs by its path; git finds no `git lfs` on the search path.
            const QString lfs = sandbox.git.path(QStringLiteral("lfs-elsewhere/git-lfs"));
            QDir().mkpath(QFileInfo(lfs).path());
            QFile::link(QStringLiteral("/usr/bin/git-lfs"), lfs);
            for (const auto &[key, value] :
                {std::pair {"filter.lfs.clean", " clean -- %f"}, std::pair {"filter.lfs.smudge", " smudge -- %f"},
                    std::pair {"filter.lfs.process", " filter-process"}})
                git(site, {QStringLiteral("config"), QString::fromLatin1(key), lfs + QString::fromLatin1(value)});
            git(site, {QStringLiteral("config"), QStringLiteral("filter.lfs.required"), QStringLiteral("true")});
        } else {
            git(site, {QStringLiteral("lfs"), QStringLiteral("install"), QStringLiteral("--local")});
        }
        if (c.failure == Failure::mirrorRefuses) {
            git(site,
                {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--add"), QStringLiteral("--push"),
                    QStringLiteral("origin"), origin});
            git(site,
                {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--add"), QStringLiteral("--push"),
                    QStringLiteral("origin"), mirror});
        }
        // A file where git-lfs keeps a repository's objects: nothing can be stored there.
        if (c.failure == Failure::originRefuses)
            writeFile(origin + QStringLiteral("/lfs"), "");
        if (c.failure == Failure::mirrorRefuses)
            writeFile(mirror + QStringLiteral("/lfs"), "");
        if (c.failure == Failure::serverRefuses)
            git(site,
                {QStringLiteral("config"), QStringLiteral("lfs.url"),
                    lfsServer.url(QStringLiteral("/site.git/info/lfs")).toString()});
        if (c.failure == Failure::serverUnreachable) {
            git(site,
                {QStringLiteral("config"), QStringLiteral("lfs.url"),
                    QStringLiteral("http://planted-token@127.0.0.1:1/site.git/info/lfs")});
        }
        if (c.failure == Failure::lfsMissingForTheFilter || c.failure == Failure::lfsMissingForTheUpload)
            withoutLfsOnTheSearchPath();
        const QString originTip = git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")});
        const QString mirrorTip = git(mirror, {QStringLiteral("rev-parse"), QStringLiteral("main")});
        const QString siteHead = git(site, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
        const QString siteStatus = git(site, {QStringLiteral("status"), QStringLiteral("--porcelain")});

        const QString message = expectVellportError([&] { commit(site); }).message();

        const QString begins
            = QString(c.begins)
                  .replace(QStringLiteral("{origin}"), origin)
                  .replace(QStringLiteral("{mirror}"), mirror)
                  .replace(QStringLiteral("{lfs}"), lfsServer.url(QStringLiteral("/site.git/info/lfs")).toString());
        EXPECT_TRUE(message.startsWith(begins)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(c.ends)) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("planted-token"))) << message.toStdString();
        EXPECT_EQ(git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")}), originTip);
        EXPECT_EQ(git(mirror, {QStringLiteral("rev-parse"), QStringLiteral("main")}), mirrorTip);
        EXPECT_EQ(git(site, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), siteHead);
        EXPECT_EQ(git(site, {QStringLiteral("status"), QStringLiteral("--porcelain")}), siteStatus);
        EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/downloads/Notes.dmg")));
        checkout->cleanUp();
        checkout.reset();
        sandbox.git.setVariable("PATH", path);
        sandbox.git.setVariable("VELLPORT_TOOL_SEARCH_PATH", searchPath);
    }
}

// A download page the branch holds in a form the folder's attributes would store otherwise now (committed before a
// clean filter or an end-of-line setting named it): a release that leaves the page as it is leaves it as the branch
// stores it, as the folder's own commit of the release's files does; one that rewrites its links stores it as the
// folder's git does.
TEST_F(WebsiteLfsTest, APageTheReleaseLeavesAsItIsStaysAsTheBranchStoresIt)
{
    const struct
    {
        const char *name;
        QByteArray page;
        QByteArray infoAttributes;
        bool draftFilter;
        bool rewritten;
    } cases[] = {
        {"committed before a clean filter named it", "<p>Download</p>\n<!-- draft -->\n", "*.html filter=draft\n", true,
            false},
        {"committed before an end-of-line setting named it", "<p>Download</p>\r\n", "*.html text eol=lf\n", false,
            false},
        {"its links rewritten", "<a href=\"downloads/Notes.dmg?v=44\">Download</a>\n<!-- draft -->\n",
            "*.html filter=draft\n", true, true},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        const QString site = makeSite(QStringLiteral("page-%1").arg(index));
        const QString origin = sandbox.originOf(site);
        sandbox.git.commit(site, QStringLiteral("page"), QStringLiteral("index.html"), c.page);
        git(site, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        writeFile(git(site,
                      {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"),
                          QStringLiteral("--git-path"), QStringLiteral("info/attributes")})
                      .trimmed(),
            c.infoAttributes);
        if (c.draftFilter)
            git(site, {QStringLiteral("config"), QStringLiteral("filter.draft.clean"), QStringLiteral("sed /draft/d")});
        const QString pageBefore = git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main:index.html")});

        push(site, commit(site));

        const QStringList changed = git(origin,
            {QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("main~1"), QStringLiteral("main")})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(changed.contains(QStringLiteral("index.html")), c.rewritten) << changed.join(' ').toStdString();
        if (c.rewritten) {
            EXPECT_EQ(git(origin, {QStringLiteral("show"), QStringLiteral("main:index.html")}),
                QStringLiteral("<a href=\"downloads/Notes.dmg?v=45\">Download</a>\n"));
        } else {
            EXPECT_EQ(git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main:index.html")}), pageBefore);
        }
        checkout->cleanUp();
        checkout.reset();
    }
}

// Locks as the folder's own push (Git LFS's pre-push) treats them, at the Git LFS server of the push address: with
// lfs.locksverify on, a file of the release another user locked, or locks that can't be asked for, refuse the release
// before anything is public, naming the file, the lock's owner and what to do; unset, git-lfs only suggests turning
// it on and uploads; off, the locks are not asked for.
TEST_F(WebsiteLfsTest, ALockOfAnotherUserRefusesTheReleaseWhereLocksVerifyAsksForIt)
{
    const struct
    {
        const char *name;
        // The website folder's lfs.locksverify; empty: unset.
        QString locksVerify;
        int locksStatus;
        QStringList locked;
        // The error's beginning after "Could not upload downloads/Notes.dmg with Git LFS to <server>: " and its end;
        // none: the objects are uploaded.
        std::optional<std::pair<QString, QString>> refusal;
    } cases[] = {
        {"on, the disk image locked by Alice", QStringLiteral("true"), 200, {QStringLiteral("downloads/Notes.dmg")},
            std::pair {QStringLiteral("downloads/Notes.dmg is locked there by Alice, and the website folder's "
                                      "lfs.locksverify has a push respect the locks of others. Nothing was pushed. Ask "
                                      "Alice to unlock it (git lfs unlock), then ship again."),
                QString()}},
        {"on, the locks can't be asked for", QStringLiteral("true"), 403, {},
            std::pair {QStringLiteral("the server's locks could not be checked, which the website folder's "
                                      "lfs.locksverify asks for before a push: Git Authentication Failed: {host} did "
                                      "not accept Git's credentials for the website repository, or Git had none for "
                                      "it. Set up a credential helper or an access token for {host} that can push, "
                                      "then try again. Nothing was pushed.\nDiagnostic: "),
                QStringLiteral("Locks are not for you.")}},
        {"on, another file locked", QStringLiteral("true"), 200, {QStringLiteral("downloads/Other.dmg")}, std::nullopt},
        {"unset, the disk image locked by Alice", QString(), 200, {QStringLiteral("downloads/Notes.dmg")},
            std::nullopt},
        {"off, the locks can't be asked for", QStringLiteral("false"), 403, {}, std::nullopt},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        LoopbackLfsServer server;
        server.setLocks(c.locksStatus, c.locked);
        const QString site = makeSite(QStringLiteral("locks-%1").arg(index), kLfsAttributes);
        git(site, {QStringLiteral("lfs"), QStringLiteral("install"), QStringLiteral("--local")});
        git(site, {QStringLiteral("config"), QStringLiteral("lfs.url"), server.url()});
        if (!c.locksVerify.isEmpty())
            git(site, {QStringLiteral("config"), QStringLiteral("lfs.locksverify"), c.locksVerify});
        const QString origin = sandbox.originOf(site);
        const QString originTip = git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")});

        if (c.refusal) {
            const QString message = expectVellportError([&] { commit(site); }).message();
            const QString prefix = QStringLiteral("Could not upload downloads/Notes.dmg with Git LFS to the Git LFS "
                                                  "server %1 of %2, where the website folder pushes: ")
                                       .arg(server.url(), origin);
            const QString host = QStringLiteral("127.0.0.1:%1").arg(server.http.port());
            EXPECT_TRUE(message.startsWith(prefix + QString(c.refusal->first).replace(QStringLiteral("{host}"), host)))
                << message.toStdString();
            EXPECT_TRUE(message.endsWith(c.refusal->second)) << message.toStdString();
            EXPECT_TRUE(server.stored.isEmpty());
            EXPECT_EQ(git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")}), originTip);
        } else {
            push(site, commit(site));
            EXPECT_EQ(server.stored.value(sha256Of(readFile(dmg))), readFile(dmg));
            EXPECT_TRUE(log.lines().contains(
                QStringLiteral("   Success: Uploaded downloads/Notes.dmg to Git LFS at ") + server.url()))
                << log.lines().join(QLatin1Char('\n')).toStdString();
        }
        checkout->cleanUp();
        checkout.reset();
    }
}

// A Git LFS server that stops answering is given up on once the transfer made no progress for the limit every other
// wait at a push address has, on the deployer's clock, and the sentence names that server, not the git address.
TEST_F(WebsiteLfsTest, AnUploadThatStallsIsGivenUpOnNamingItsServer)
{
    LoopbackLfsServer server;
    server.holdBatch = true;
    const QString site = makeSite(QStringLiteral("stalled"), kLfsAttributes);
    git(site, {QStringLiteral("lfs"), QStringLiteral("install"), QStringLiteral("--local")});
    git(site, {QStringLiteral("config"), QStringLiteral("lfs.url"), server.url()});
    const QString origin = sandbox.originOf(site);
    const QString originTip = git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")});

    std::optional<QString> failure;
    bool ended = false;
    auto driver = [&]() -> QCoro::Task<void> {
        try {
            WebsitePublishingCheckout::Options options;
            options.homeDirectory = sandbox.git.home();
            options.temporaryDirectory = temporary.path();
            auto creating = WebsitePublishingCheckout::create(PublishingSandbox::config(site), options);
            checkout = co_await creating;
            writeFile(checkout->directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
            const WebDeployer deploying = deployer();
            auto committing = deploying.commitRelease(cloneConfig(site), dmg, QStringLiteral("Notes"),
                QStringLiteral("1.2.0"), QStringLiteral("45"), QString(), std::nullopt, log.callback(), {}, *checkout);
            co_await committing;
        } catch (const VellportError &error) {
            failure = error.message();
        }
        ended = true;
    };
    auto driving = driver();
    ASSERT_TRUE(waitUntil([&] { return server.batchRequests() > 0; }));
    clock->advance(WebsiteLfsObjects::stallLimit - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return ended; }));

    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure,
        QStringLiteral("Could not upload downloads/Notes.dmg with Git LFS to the Git LFS server %1 of %2, where the "
                       "website folder pushes: the transfer made no progress for 15 seconds. Nothing was pushed. Check "
                       "your connection, then ship again.")
            .arg(server.url(), origin));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("   Uploading downloads/Notes.dmg to Git LFS at ") + server.url() + QStringLiteral("...")));
    EXPECT_EQ(git(origin, {QStringLiteral("rev-parse"), QStringLiteral("main")}), originTip);
}

// A proxy set for the Git LFS server alone (the git address is reached without it) that asks for credentials or can't
// be reached is named, with what to do, as the same proxy at the git address is.
TEST_F(WebsiteLfsTest, AProxyOnTheWayToTheLfsServerAloneIsNamed)
{
    const QString lfsURL = QStringLiteral("http://lfs.example.test/site.git/info/lfs");
    const struct
    {
        const char *name;
        bool asksForCredentials;
        QString said;
    } cases[] = {
        {"asking for credentials", true,
            QStringLiteral("the proxy %1 asks for credentials. Check the proxy's user name and password, then try "
                           "again. Nothing was pushed.")},
        {"gone", false,
            QStringLiteral("the proxy %1 could not be reached (dial tcp 127.0.0.1:%2: connect: connection refused). "
                           "Check the proxy, then try again. Nothing was pushed.")},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        LoopbackLfsServer server;
        LoopbackHttpProxy proxy(server.http.port());
        if (c.asksForCredentials)
            proxy.requireCredentials();
        else
            proxy.stop();
        const QString address = QString::fromLatin1(proxy.address());
        const QString site = makeSite(QStringLiteral("proxied-%1").arg(index), kLfsAttributes);
        git(site, {QStringLiteral("lfs"), QStringLiteral("install"), QStringLiteral("--local")});
        git(site, {QStringLiteral("config"), QStringLiteral("lfs.url"), lfsURL});
        git(site, {QStringLiteral("config"), QStringLiteral("http.http://lfs.example.test/.proxy"), address});

        const QString message = expectVellportError([&] { commit(site); }).message();

        QString said = c.said.arg(address);
        if (!c.asksForCredentials)
            said = said.arg(proxy.port());
        EXPECT_EQ(message,
            QStringLiteral(
                "Could not upload downloads/Notes.dmg with Git LFS to the Git LFS server %1 of %2, where the "
                "website folder pushes: ")
                    .arg(lfsURL, sandbox.originOf(site))
                + said);
        checkout->cleanUp();
        checkout.reset();
    }
}

// What git-lfs says reaches a sentence once, without its progress, its advice about the clone's stand-in remote or a
// log kept in the clone, and without the user name of an address it names.
TEST(WebsiteLfsServers, GitLfsWordsAreQuotedOnceWithoutItsAdvice)
{
    const struct
    {
        const char *name;
        QString errorOutput;
        QString output;
        QString sayable;
    } cases[] = {
        {"a line said on each try",
            QStringLiteral(
                "batch response: Post \"https://lfs.example.test/objects/batch\": dial tcp: lookup "
                "lfs.example.test: no such host\nbatch response: Post "
                "\"https://lfs.example.test/objects/batch\": dial tcp: lookup lfs.example.test: no such host\n"),
            QString(),
            QStringLiteral("batch response: Post \"https://lfs.example.test/objects/batch\": dial tcp: lookup "
                           "lfs.example.test: no such host")},
        {"progress, advice and the log",
            QStringLiteral("Uploading LFS objects:   0% (0/1), 0 B | 0 B/s\rUploading LFS objects:   0% (0/1), 0 B | 0 "
                           "B/s, done.\nbatch response: Fatal error: Server error\n\nErrors logged to "
                           "'/tmp/clone/.git/lfs/logs/1.log'.\nUse `git lfs logs last` to view the log.\n"),
            QString(), QStringLiteral("batch response: Fatal error: Server error")},
        {"the stand-in remote's advice",
            QStringLiteral("Remote \"vellport-website-1\" does not support the Git LFS locking API. Consider disabling "
                           "it with:\n  $ git config lfs.http://127.0.0.1:1/site.locksverify false\nPost "
                           "\"http://127.0.0.1:1/site/locks/verify\": connection refused\n"),
            QString(), QStringLiteral("Post \"http://127.0.0.1:1/site/locks/verify\": connection refused")},
        {"a token as the user name",
            QStringLiteral("batch response: Post \"https://ghp_secret@lfs.example.test/b\": EOF"), QString(),
            QStringLiteral("batch response: Post \"https://lfs.example.test/b\": EOF")},
        {"only standard output", QString(), QStringLiteral("something went wrong\n"),
            QStringLiteral("something went wrong")},
        {"nothing at all", QString(), QString(), QStringLiteral("git-lfs exited with status 2 without saying why.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebsiteLfsServers::sayableWords(ProcessResult {2, c.output, c.errorOutput, false}), c.sayable);
    }
}

TEST(WebsiteLfsPointer, OnlyAGitLfsPointerIsOne)
{
    const QByteArray oid = "4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393";
    const QByteArray pointer = "version https://git-lfs.github.com/spec/v1\noid sha256:" + oid + "\nsize 12345\n";
    const struct
    {
        const char *name;
        QByteArray text;
        bool isPointer;
    } cases[] = {
        {"a pointer", pointer, true},
        {"the first version's pointer",
            "version https://hawser.github.com/spec/v1\noid sha256:" + oid + "\nsize 12345\n", true},
        {"with an extension",
            "version https://git-lfs.github.com/spec/v1\next-0-foo sha256:" + oid + "\noid sha256:" + oid
                + "\nsize 12345\n",
            true},
        {"without its last line break", pointer.chopped(1), false},
        {"without a size", "version https://git-lfs.github.com/spec/v1\noid sha256:" + oid + "\n", false},
        {"an object name in capitals",
            "version https://git-lfs.github.com/spec/v1\noid sha256:" + oid.toUpper() + "\nsize 12345\n", false},
        {"a size that is no number", "version https://git-lfs.github.com/spec/v1\noid sha256:" + oid + "\nsize 12k\n",
            false},
        {"another version", "version https://example.com/spec/v1\noid sha256:" + oid + "\nsize 12345\n", false},
        {"a page quoting a pointer", "<pre>\n" + pointer + "</pre>\n", false},
        {"a pointer padded past the largest size", pointer + QByteArray(1024, '\n'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<GitLfsPointer> read = GitLfsPointer::read(c.text);
        EXPECT_EQ(read.has_value(), c.isPointer);
        if (read && c.isPointer) {
            EXPECT_EQ(read->oid, QString::fromLatin1(oid));
            EXPECT_EQ(read->size, 12345);
        }
    }
}

} // namespace
