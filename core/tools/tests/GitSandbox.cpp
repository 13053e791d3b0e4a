/*
 * Builds real git repositories in temporary folders and keeps git away from the user's own
 * settings through environment variables. The constructor sets these before any helper can start
 * git, and the destructor puts the old values back. Most repository helpers go through git(),
 * which reports a non-zero exit as a test failure, while gitStatus() hands the exit code back as
 * an answer. logGitCalls() and gitCalls() share one log file in the scratch folder, written by a
 * wrapper script and read back later.
 */
#include "GitSandbox.h"

#include "HangGuard.h"
#include "foundation/ManualClock.h"
#include "tools/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

GitSandbox::GitSandbox()
{
    const QString config = m_home.filePath(QStringLiteral(".gitconfig"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        // Local submodules need the file transport, which git otherwise refuses for them.
        file.write("[user]\n\tname = Vellport Test\n\temail = test@vellport.invalid\n"
                   "[init]\n\tdefaultBranch = main\n[protocol \"file\"]\n\tallow = always\n"
                   "[advice]\n\tdetachedHead = false\n");
    }
    setVariable("HOME", m_home.path().toUtf8());
    setVariable("GIT_CONFIG_GLOBAL", config.toUtf8());
    setVariable("GIT_CONFIG_NOSYSTEM", "1");
    setVariable("GIT_TERMINAL_PROMPT", "0");
}

GitSandbox::~GitSandbox()
{
    // Newest first, so that a variable set twice ends at its first saved value: with X=0 outside,
    // setting 1 and then 2 saves 0 and 1, and the loop puts back 1, then 0.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

void GitSandbox::setVariable(const QByteArray &name, const QByteArray &value)
{
    // Saved before it is overwritten. nullopt marks a variable that was not set at all, which the
    // destructor unsets rather than leaving it empty.
    m_saved.emplace_back(name, qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt);
    qputenv(name.constData(), value);
}

QString GitSandbox::path(const QString &relative) const
{
    return m_scratch.filePath(relative);
}

int GitSandbox::gitStatus(const QString &folder, const QStringList &arguments) const
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished(kHangGuardMs);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString GitSandbox::git(const QString &folder, const QStringList &arguments, bool mayFail) const
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished(kHangGuardMs);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (!mayFail) {
        // EXPECT, because ASSERT needs a void function: the test runs on after a failure and the
        // caller still gets the output, untrimmed.
        EXPECT_EQ(process.exitCode(), 0) << "git " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    }
    return output;
}

QString GitSandbox::makeRepository(const QString &relative) const
{
    const QString folder = path(relative);
    QDir().mkpath(folder);
    git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    return folder;
}

void GitSandbox::writeFile(const QString &file, const QByteArray &content) const
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // A failure leaves only this function; the caller goes on. WriteOnly empties an existing file,
    // so the content replaces the old one.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    out.write(content);
}

QString GitSandbox::commit(const QString &repository, const QString &subject, const QString &file, const QByteArray &content) const
{
    const QString target = QDir(repository).filePath(file);
    QFile existing(target);
    QByteArray text = content;
    // Without content the subject is appended as a line, which gives the commit a change to
    // record: "first" and then "second" leave both lines in notes.txt. Given content replaces the
    // file and has to change something, because git refuses a commit with nothing staged.
    if (text.isEmpty()) {
        if (existing.open(QIODevice::ReadOnly))
            text = existing.readAll();
        existing.close();
        text += subject.toUtf8() + '\n';
    }
    writeFile(target, text);
    git(repository, {QStringLiteral("add"), QStringLiteral("-A")});
    git(repository, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), subject});
    return git(repository, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
}

AdvanceWhenStarted::AdvanceWhenStarted(ManualClock &clock, QString marker, double seconds)
    : m_timer(new QTimer)
{
    m_timer->setInterval(5);
    // The lambda holds `this` and a reference to the clock, so the clock must outlive this object.
    // Ticks come only while the thread's event loop runs.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this, &clock, marker, seconds] {
        if (m_fired || !QFile::exists(marker) || clock.sleeperCount() == 0)
            return;
        // Done before advance(), so that whatever it wakes already sees fired() as true and no
        // later tick advances the clock again.
        m_fired = true;
        m_timer->stop();
        clock.advance(seconds);
    });
    m_timer->start();
}

AdvanceWhenStarted::~AdvanceWhenStarted()
{
    delete m_timer;
}

QString GitSandbox::writeScript(const QString &relative, const QByteArray &body) const
{
    const QString file = path(relative);
    writeFile(file, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
    return file;
}

QString GitSandbox::makeRepositoryWithOrigin(const QString &relative, const QString &uploadPack) const
{
    const QString repo = makeRepository(relative);
    commit(repo, QStringLiteral("first"));
    const QString bare = path(relative + QStringLiteral("-origin.git"));
    // Cloned after the first commit, so that the bare copy has "main" too. Later commits reach it
    // only by a push.
    git(path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), repo, bare});
    git(repo, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), bare});
    if (!uploadPack.isEmpty())
        git(repo, {QStringLiteral("config"), QStringLiteral("remote.origin.uploadpack"), uploadPack});
    return repo;
}

namespace {

QString originFolder(const GitSandbox &sandbox, const QString &repository)
{
    const QString url
        = sandbox.git(repository, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")})
              .trimmed();
    return url.startsWith(QLatin1String("file://")) ? QUrl(url).toLocalFile() : url;
}

} // namespace

void GitSandbox::serveFilteredFetches(const QString &repository) const
{
    const QString origin = originFolder(*this, repository);
    git(origin, {QStringLiteral("config"), QStringLiteral("uploadpack.allowFilter"), QStringLiteral("true")});
    git(repository,
        {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
            QUrl::fromLocalFile(origin).toString()});
}

QString GitSandbox::configuration(const QString &repository) const
{
    QFile file(QDir(repository).filePath(QStringLiteral(".git/config")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << repository.toStdString();
    return QString::fromUtf8(file.readAll());
}

bool GitSandbox::logsWithPatchesOffline(const QString &repository, const QString &revision) const
{
    const QString origin = originFolder(*this, repository);
    // With the bare copy moved away, a fetch from it fails, so `log -p`, which needs the changed
    // files' contents, works only if they are all local. The EXPECTs do not return early, so the
    // copy is moved back even when the log fails.
    const QString hidden = origin + QStringLiteral(".unreachable");
    EXPECT_TRUE(QDir().rename(origin, hidden));
    const int status = gitStatus(repository, {QStringLiteral("log"), QStringLiteral("-p"), revision});
    EXPECT_TRUE(QDir().rename(hidden, origin));
    return status == 0;
}

void GitSandbox::logGitCalls()
{
    const QString realGit = QStandardPaths::findExecutable(QStringLiteral("git"));
    ASSERT_FALSE(realGit.isEmpty());
    // One line a call: the folder, then each argument, separated by the unit separator; written at once, so that the
    // lines of calls that run side by side never mix.
    const QString log = path(QStringLiteral("git-calls.log"));
    // Octal 037 is the 0x1f that gitCalls() splits at. The real git is called by its full path, so
    // the wrapper cannot run itself, and `exec` passes its exit code on unchanged.
    const QString wrapper = writeScript(QStringLiteral("logging-bin/git"),
        "s=$(printf '\\037'); line=$(pwd); for a in \"$@\"; do line=\"$line$s$a\"; done\nprintf '%s\\n' \"$line\" >> '"
            + log.toUtf8() + "'\nexec '" + realGit.toUtf8() + "' \"$@\"");
    // PATH stays as it is, so the sandbox's own git() calls are not logged.
    setVariable("VELLPORT_TOOL_SEARCH_PATH", (QFileInfo(wrapper).absolutePath() + QLatin1Char(':') + ProcessRunner::searchPathPrefix()).toUtf8());
}

QList<QStringList> GitSandbox::gitCalls() const
{
    QList<QStringList> calls;
    QFile file(path(QStringLiteral("git-calls.log")));
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    // The line break after the last call leaves an empty last piece, which is skipped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            calls.append(QString::fromUtf8(line).split(QChar(0x1f)));
    }
    return calls;
}
