#pragma once

// Reads the app's git repository without changing it: the current status and the local branches.
// Every failure is an empty answer, never an error; the readings also say why git gave no answer, so that a
// git that did not finish is told from a folder without a repository.

#include "AppSourceBranch.h"
#include "AppSourceStatus.h"
#include "tools/GitCommandRunning.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class AppSourceInspector
{
public:
    // A status, none (no usable repository, no commit yet, a command that exits with an error), or why git could
    // not be asked: a run that did not finish in time, was stopped or could not start.
    struct StatusReading
    {
        std::optional<AppSourceStatus> status;
        std::optional<QString> failure;
    };
    struct BranchListing
    {
        QList<AppSourceBranch> branches;
        std::optional<QString> failure;
    };

    // `homeDirectory` empty: the user's home folder.
    explicit AppSourceInspector(std::shared_ptr<const GitCommandRunning> git, QString homeDirectory = {});

    // Nothing when the project is not in a usable repository (none, the home folder or above it, "/",
    // no commit yet) or any git command fails; `cancel` ends the git command that runs, with nothing as answer.
    QCoro::Task<std::optional<AppSourceStatus>> status(QString projectPath, CancellationToken cancel = {}) const;
    // Local branches sorted as a file browser sorts names (case ignored, numbers by value); empty on failure.
    QCoro::Task<QList<AppSourceBranch>> branches(QString projectPath) const;
    // The same reads, with the failure kept.
    QCoro::Task<StatusReading> readStatus(QString projectPath, CancellationToken cancel = {}) const;
    QCoro::Task<BranchListing> listBranches(QString projectPath) const;

    // The order of branches: case-insensitive, digit runs by numeric value, in the user's locale.
    static void sortBranches(QList<AppSourceBranch> &branches);

    std::shared_ptr<const GitCommandRunning> git;

private:
    QString m_homeDirectory;
};
