#pragma once

// Real git repositories for one test: a private home folder and global config (the user's own settings never
// apply), a named committer, and small helpers to commit, branch and tag. Restores the environment after.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

#include "QtPrinters.h"

class ManualClock;
class QTimer;

// Moves a manual clock on by `seconds` once a child has shown it runs (created `marker`) and something sleeps on
// the clock (a time-out); polled from the event loop the awaited task runs in, never by sleeping.
class AdvanceWhenStarted
{
public:
    AdvanceWhenStarted(ManualClock &clock, QString marker, double seconds);
    ~AdvanceWhenStarted();
    bool fired() const { return m_fired; }

private:
    QTimer *m_timer;
    bool m_fired = false;
};

class GitSandbox
{
public:
    GitSandbox();
    ~GitSandbox();
    GitSandbox(const GitSandbox &) = delete;
    GitSandbox &operator=(const GitSandbox &) = delete;

    // The test's home folder and a scratch folder outside it.
    QString home() const { return m_home.path(); }
    QString path(const QString &relative) const;

    // Runs git in `folder`; fails the test when the exit status is not 0 unless `mayFail`.
    QString git(const QString &folder, const QStringList &arguments, bool mayFail = false) const;
    int gitStatus(const QString &folder, const QStringList &arguments) const;

    // A new repository at `relative` (below the scratch folder) with branch "main", no commit yet.
    QString makeRepository(const QString &relative) const;
    void writeFile(const QString &file, const QByteArray &content) const;
    // Writes the file, stages everything and commits; returns the full hash.
    QString commit(const QString &repository, const QString &subject, const QString &file = QStringLiteral("notes.txt"),
        const QByteArray &content = {}) const;
    // An executable shell script; `body` follows the "#!/bin/sh" line.
    QString writeScript(const QString &relative, const QByteArray &body) const;
    // A repository with one commit whose "origin" is a bare copy served by the upload-pack `script`.
    QString makeRepositoryWithOrigin(const QString &relative, const QString &uploadPack = {}) const;
    // Points the repository's origin at its bare copy through a file:// address and lets that copy serve
    // filtered fetches, as hosting services do (over a plain path git would ignore a filter).
    void serveFilteredFetches(const QString &repository) const;
    // The text of the repository's own configuration file (UTF-8 as git writes it, so equal texts are equal bytes).
    QString configuration(const QString &repository) const;
    // Whether `git log -p <revision>` works in the repository while its origin cannot be reached.
    bool logsWithPatchesOffline(const QString &repository, const QString &revision) const;
    // Puts a "git" first on the tools' search path that logs each call and runs the real git.
    void logGitCalls();
    // The logged calls, oldest first: the folder each ran in, then git's arguments.
    QList<QStringList> gitCalls() const;
    // Sets an environment variable for the sandbox's lifetime.
    void setVariable(const QByteArray &name, const QByteArray &value);

private:
    QTemporaryDir m_home;
    QTemporaryDir m_scratch;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
