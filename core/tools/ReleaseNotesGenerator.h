#pragma once

// Drafts a release's notes in Markdown from the commit subjects since the last tag: conventional-commit
// subjects become labelled bullets, housekeeping commits are left out. Never fails.

#include "ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class ReleaseNotesGenerator
{
public:
    explicit ReleaseNotesGenerator(ProcessRunner runner = ProcessRunner())
        : runner(std::move(runner))
    {
    }

    // `path` present and not empty: only commits touching it. `onLog` receives the progress lines.
    QCoro::Task<QString> generate(QString folder, QString appName, QString version,
        std::optional<QString> path = std::nullopt, std::function<void(const QString &)> onLog = {}) const;

    // The bullet line of one commit subject, or nothing for a subject that is left out.
    static std::optional<QString> noteLine(const QString &subject);

    ProcessRunner runner;
};
