#pragma once

// The result of the review before a release or a local test disk image: the target version and build and one
// item per checked aspect, each tied to the studio step where it is fixed. Plain values, never changed once built.
// A check also names the app it was made for, so a release can't start with another app's review, and the app
// source it showed, so a release builds nothing else.

#include "ReleasePreFlightStatus.h"
#include "profiles/StudioStep.h"
#include "tools/AppSourceSelection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct ReleasePreFlightItem
{
    Q_GADGET
    QML_VALUE_TYPE(releasePreFlightItem)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(int step READ stepValue)
    Q_PROPERTY(qint64 stepNumber MEMBER stepNumber)
    Q_PROPERTY(QString stepTitle MEMBER stepTitle)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString status READ statusKey)
    Q_PROPERTY(QString statusTitle READ statusTitle)
    Q_PROPERTY(QString statusColor READ statusColor)
    Q_PROPERTY(QString statusSymbol READ statusSymbol)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(QString explanation MEMBER explanation)
    Q_PROPERTY(QVariant consequence READ consequenceValue)
    Q_PROPERTY(QVariant recommendedBuild READ recommendedBuildValue)
    Q_PROPERTY(QString control MEMBER control)

public:
    qint64 id = 0;
    StudioStep step = StudioStep::xcodeScheme;
    qint64 stepNumber = 1;
    QString stepTitle;
    QString icon;
    ReleasePreFlightStatus status = ReleasePreFlightStatus::ready;
    QString headline;
    QString explanation;
    std::optional<QString> consequence;
    std::optional<qint64> recommendedBuild;
    // The control of the step where the finding is put right, by its scroll identity (StudioRouter::focusedControl);
    // empty for the step as a whole.
    QString control = {};
    // The words of the item's step button for a finding put right by one action at `control`; empty for the step's
    // own.
    QString action = {};

    // The step's raw value, 1 to 8.
    int stepValue() const { return rawValue(step); }
    QString statusKey() const { return key(status); }
    QString statusTitle() const { return title(status); }
    QString statusColor() const { return color(status); }
    QString statusSymbol() const { return symbolName(status); }
    QVariant consequenceValue() const { return consequence ? QVariant(*consequence) : QVariant(); }
    QVariant recommendedBuildValue() const { return recommendedBuild ? QVariant(*recommendedBuild) : QVariant(); }
};

struct ReleasePreFlightCheck
{
    Q_GADGET
    QML_VALUE_TYPE(releasePreFlightCheck)
    Q_PROPERTY(QString targetVersion MEMBER targetVersion)
    Q_PROPERTY(qint64 targetBuild MEMBER targetBuild)
    Q_PROPERTY(QString profileID READ profileIDText)
    Q_PROPERTY(QVariantList items READ itemValues)
    Q_PROPERTY(bool hasBlockers READ hasBlockers)
    Q_PROPERTY(QVariantList blockers READ blockerValues)
    Q_PROPERTY(QVariantList warnings READ warningValues)
    Q_PROPERTY(QVariantList skippedItems READ skippedValues)
    Q_PROPERTY(qint64 readyCount READ readyCount)
    Q_PROPERTY(QVariantList sortedItems READ sortedValues)

public:
    using Item = ReleasePreFlightItem;

    QString targetVersion;
    qint64 targetBuild = 0;
    QList<Item> items;
    // The app the review was made for.
    std::optional<QUuid> profileID;
    // The app source the review showed, which is what the release builds; none when it read none.
    std::optional<AppSourceSelection> appSource;

    bool hasBlockers() const;
    QList<Item> blockers() const { return withStatus(ReleasePreFlightStatus::blocker); }
    QList<Item> warnings() const { return withStatus(ReleasePreFlightStatus::warning); }
    QList<Item> skippedItems() const { return withStatus(ReleasePreFlightStatus::skipped); }
    qint64 readyCount() const;
    // Blockers first, then warnings, skipped and ready items; by step within a status; stable.
    QList<Item> sortedItems() const;

    QString profileIDText() const { return profileID ? profileID->toString(QUuid::WithoutBraces) : QString(); }
    QVariantList itemValues() const { return values(items); }
    QVariantList blockerValues() const { return values(blockers()); }
    QVariantList warningValues() const { return values(warnings()); }
    QVariantList skippedValues() const { return values(skippedItems()); }
    QVariantList sortedValues() const { return values(sortedItems()); }

private:
    QList<Item> withStatus(ReleasePreFlightStatus status) const;
    static QVariantList values(const QList<Item> &list);
};

Q_DECLARE_METATYPE(ReleasePreFlightItem)
Q_DECLARE_METATYPE(ReleasePreFlightCheck)
