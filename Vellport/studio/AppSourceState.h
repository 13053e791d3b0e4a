#pragma once

// An app's build source as every mark shows it (both build source cards, the readiness line of the sidebar and the
// command bar): what the app's latest source read found, or why git gave that read no answer. A status an earlier
// read found is not shown once a later read failed; the studio keeps it only to carry the app's choice over to the
// next read that answers.

#include "profiles/VellportLocalization.h"
#include "tools/AppSourceBranch.h"
#include "tools/AppSourceSelection.h"
#include "tools/AppSourceStatus.h"

#include <QList>
#include <QString>
#include <optional>

struct AppSourceState
{
    // The latest read's status; none when it found no repository, nothing was read yet, or the read got no answer.
    std::optional<AppSourceStatus> status;
    // The branches of the latest read; empty when it got no answer.
    QList<AppSourceBranch> branches;
    // The source a release of the app builds; a failed read keeps it for the next read that answers.
    AppSourceSelection selection = AppSourceSelection::workingCopy();
    // Why the latest read got no answer from git; empty when it had one.
    QString failure;
    // A read of the app's source runs now.
    bool isReading = false;

    bool isUnread() const { return !failure.isEmpty(); }
    // The sentence every mark says of a read git gave no answer to; empty when it had one.
    QString unreadSentence() const
    {
        if (failure.isEmpty())
            return {};
        return VellportLocalization::string(QStringLiteral("The app’s Git branch could not be read. %1")).arg(failure);
    }
};
