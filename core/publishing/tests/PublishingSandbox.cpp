#include "PublishingSandbox.h"

#include "tools/SystemGitCommandRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

PublishingSandbox::PublishingSandbox()
{
    QDir().mkpath(serviceRepositories());
    QFile config(QDir(git.home()).filePath(QStringLiteral(".gitconfig")));
    if (config.open(QIODevice::Append)) {
        config.write("[url \"" + serviceRepositories().toUtf8() + "/\"]\n\tinsteadOf = https://github.com/\n");
    }
}

QString PublishingSandbox::serviceRepositories() const
{
    return QDir(tools.stateDirectory()).filePath(QStringLiteral("gh/repos"));
}

QString PublishingSandbox::serviceRepository(const QString &fullName) const
{
    const QString path = QDir(serviceRepositories()).filePath(fullName + QStringLiteral(".git"));
    QDir().mkpath(path);
    git.git(path, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
    return path;
}

void PublishingSandbox::logIn(const QString &login, const QStringList &orgs) const
{
    QJsonObject account;
    if (!login.isEmpty())
        account.insert(QStringLiteral("login"), login);
    account.insert(QStringLiteral("orgs"), QJsonArray::fromStringList(orgs));
    writeFile(
        QDir(tools.stateDirectory()).filePath(QStringLiteral("gh/account.json")), QJsonDocument(account).toJson());
}

QJsonArray PublishingSandbox::ghState(const QString &file) const
{
    return QJsonDocument::fromJson(readFile(QDir(tools.stateDirectory()).filePath(QStringLiteral("gh/") + file)))
        .array();
}

QString PublishingSandbox::makeWebsite(const QString &relative) const
{
    return git.makeRepositoryWithOrigin(relative);
}

QString PublishingSandbox::originOf(const QString &website) const
{
    return git.git(website, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}).trimmed();
}

void PublishingSandbox::commitAndPush(const QString &website, const QString &subject) const
{
    git.git(website, {QStringLiteral("add"), QStringLiteral("-A")});
    git.git(website, {QStringLiteral("commit"), QStringLiteral("-qm"), subject});
    git.git(website, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
}

WebDeployConfig PublishingSandbox::config(const QString &folder)
{
    WebDeployConfig config;
    config.websiteRepoPath = folder;
    config.gitCommitAndPush = true;
    config.gitBranch = QStringLiteral("main");
    return config;
}

QCoro::Task<ProcessResult> ScriptedGit::run(QStringList arguments, QString directory, CancellationToken cancel) const
{
    calls.append(arguments);
    if (m_answer) {
        if (std::optional<ProcessResult> answer = m_answer(arguments))
            co_return *answer;
    }
    const SystemGitCommandRunner real;
    auto pending = real.run(arguments, directory, cancel);
    co_return co_await pending;
}
