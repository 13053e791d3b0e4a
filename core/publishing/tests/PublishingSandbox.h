#pragma once

// One test's world for publishing: the stand-in `gh` first on the search path with a fresh state folder, real git
// with a private home and global configuration, and the service's https addresses led to the stand-in's bare
// repositories, so clones and pushes to "https://github.com/<owner>/<name>.git" stay on this machine.

#include "GitSandbox.h"
#include "MacToolsEnvironment.h"
#include "QtPrinters.h"
#include "ToolTestSupport.h"
#include "profiles/WebDeployConfig.h"
#include "tools/GitCommandRunning.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>

class PublishingSandbox
{
public:
    PublishingSandbox();

    // Declared in this order so the git sandbox restores the environment first.
    MacToolsEnvironment tools;
    GitSandbox git;

    // Where the stand-in keeps the service's repositories.
    QString serviceRepositories() const;
    // A bare repository on the service, "<owner>/<name>".
    QString serviceRepository(const QString &fullName) const;
    // The stand-in's account: logged in as `login` with these organisations; an empty login logs out.
    void logIn(const QString &login = QStringLiteral("octo"), const QStringList &orgs = {}) const;
    // The stand-in's state file under "gh/" as JSON (releases.json, pages.json).
    QJsonArray ghState(const QString &file) const;

    // A website repository at `relative` with one commit on main, and a bare "origin" beside it.
    QString makeWebsite(const QString &relative = QStringLiteral("site")) const;
    QString originOf(const QString &website) const;
    // Stages everything in `website`, commits it as `subject` and pushes main to its origin.
    void commitAndPush(const QString &website, const QString &subject = QStringLiteral("site")) const;
    // Publishing settings for a website folder: commit and push to main.
    static WebDeployConfig config(const QString &folder);

    // Every git command line that ran, after logGitCalls(): folder, then the arguments.
    QList<QStringList> gitCalls() const { return git.gitCalls(); }
};

// A git that answers from a table and runs the real git for everything else; records every call.
class ScriptedGit : public GitCommandRunning
{
public:
    using Answer = std::function<std::optional<ProcessResult>(const QStringList &arguments)>;
    explicit ScriptedGit(Answer answer = {})
        : m_answer(std::move(answer))
    {
    }
    QCoro::Task<ProcessResult> run(QStringList arguments, QString directory, CancellationToken cancel = {}) const override;
    mutable QList<QStringList> calls;

private:
    Answer m_answer;
};

// The error a git run raises when the runner fails.
class ScriptedGitFailure : public std::exception
{
public:
    const char *what() const noexcept override { return "git could not be started."; }
};
