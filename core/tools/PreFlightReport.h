#pragma once

// The readiness checklist for shipping from this machine: one item per check, in the order they ran.

#include <QList>
#include <QString>
#include <algorithm>

struct PreFlightCheckItem
{
    QString id;
    QString title;
    // What was found.
    QString description;
    bool isPassed = false;
    // A failure does not block readiness.
    bool isOptional = false;
    QString remediationGuide;

    friend bool operator==(const PreFlightCheckItem &, const PreFlightCheckItem &) = default;
};

struct PreFlightReport
{
    QList<PreFlightCheckItem> items;

    bool allRequiredPassed() const
    {
        return std::all_of(items.cbegin(), items.cend(), [](const PreFlightCheckItem &item) { return item.isOptional || item.isPassed; });
    }
    qsizetype passedCount() const
    {
        return std::count_if(items.cbegin(), items.cend(), [](const PreFlightCheckItem &item) { return item.isPassed; });
    }
    qsizetype totalCount() const { return items.size(); }
};
