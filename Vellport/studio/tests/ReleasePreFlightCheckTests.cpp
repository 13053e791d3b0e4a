/*
 * Checks how pre-flight items are titled, filtered, sorted and counted, and that QML can read the
 * result. The items come from a small builder that fills in texts of no interest, and ids()
 * reduces a list to its ids, so that one comparison covers both which items are there and in what
 * order. The derived lists are read from `items`, whose own order has to survive the sorting.
 */
#include "ReleasePreFlightCheck.h"

#include <QJSEngine>
#include <gtest/gtest.h>

namespace {

ReleasePreFlightItem item(qint64 id, StudioStep step, ReleasePreFlightStatus status)
{
    // The headline carries the id, as in "h3" for item 3. The two empty values at the end are
    // optional and are set by the test that needs them.
    return {id, step, rawValue(step), shortTitle(step), symbolName(step), status, QStringLiteral("h%1").arg(id),
        QStringLiteral("e"), std::nullopt, std::nullopt};
}

QList<qint64> ids(const QList<ReleasePreFlightItem> &items)
{
    QList<qint64> result;
    for (const ReleasePreFlightItem &item : items)
        result.append(item.id);
    return result;
}

TEST(ReleasePreFlightStatus, PresentationTableAndSortPriorities)
{
    struct Row
    {
        ReleasePreFlightStatus status;
        const char *title;
        const char *symbol;
        qint64 priority;
        const char *key;
    };
    const Row rows[] = {
        {ReleasePreFlightStatus::ready, "Ready", "checkmark.circle.fill", 1, "ready"},
        {ReleasePreFlightStatus::warning, "Warning", "exclamationmark.triangle.fill", 3, "warning"},
        {ReleasePreFlightStatus::skipped, "Skipped", "forward.circle.fill", 2, "skipped"},
        {ReleasePreFlightStatus::blocker, "Blocker", "xmark.octagon.fill", 4, "blocker"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(title(row.status), QLatin1String(row.title));
        EXPECT_EQ(symbolName(row.status), QLatin1String(row.symbol));
        EXPECT_EQ(sortPriority(row.status), row.priority);
        EXPECT_EQ(releasePreFlightStatusFromKey(QLatin1String(row.key)), row.status);
    }
    EXPECT_EQ(color(ReleasePreFlightStatus::skipped), QStringLiteral("secondary"));
    // Keys are lower case and matched exactly, so the title "Ready" is not taken for the key
    // "ready".
    EXPECT_EQ(releasePreFlightStatusFromKey(QStringLiteral("Ready")), std::nullopt);
}

TEST(ReleasePreFlightCheck, AnEmptyCheckHasNothingToShow)
{
    const ReleasePreFlightCheck check;
    EXPECT_FALSE(check.hasBlockers());
    EXPECT_TRUE(check.blockers().isEmpty());
    EXPECT_TRUE(check.warnings().isEmpty());
    EXPECT_TRUE(check.skippedItems().isEmpty());
    EXPECT_TRUE(check.sortedItems().isEmpty());
    EXPECT_EQ(check.readyCount(), 0);
}

TEST(ReleasePreFlightCheck, SortsByPriorityThenStepAndKeepsTheOrderOfEqualItems)
{
    ReleasePreFlightCheck check;
    check.items = {
        item(1, StudioStep::xcodeScheme, ReleasePreFlightStatus::ready),
        item(2, StudioStep::githubRelease, ReleasePreFlightStatus::skipped),
        item(3, StudioStep::releaseNotes, ReleasePreFlightStatus::warning),
        item(4, StudioStep::sparkle, ReleasePreFlightStatus::blocker),
        item(5, StudioStep::codeSigning, ReleasePreFlightStatus::warning),
        item(6, StudioStep::releaseNotes, ReleasePreFlightStatus::warning),
    };
    // The blocker 4 comes first, then the warnings, then the skipped 2 and the ready 1. Among the
    // warnings, 5 leads because code signing is an earlier step than release notes; 3 and 6 share
    // step and status and keep their stored order, which needs a stable sort.
    EXPECT_EQ(ids(check.sortedItems()), (QList<qint64> {4, 5, 3, 6, 2, 1}));
    // The stored order never changes.
    EXPECT_EQ(ids(check.items), (QList<qint64> {1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(check.hasBlockers());
    EXPECT_EQ(ids(check.blockers()), (QList<qint64> {4}));
    // The filtered list keeps the stored order, 3 before 5, and not the sorted one.
    EXPECT_EQ(ids(check.warnings()), (QList<qint64> {3, 5, 6}));
    EXPECT_EQ(ids(check.skippedItems()), (QList<qint64> {2}));
    EXPECT_EQ(check.readyCount(), 1);
    // Each item falls into exactly one of the four groups: 1 + 3 + 1 + 1 = 6.
    EXPECT_EQ(check.blockers().size() + check.warnings().size() + check.skippedItems().size() + check.readyCount(),
        check.items.size());
}

TEST(ReleasePreFlightCheck, QmlReadsItsItemsAndDerivedLists)
{
    ReleasePreFlightCheck check;
    check.targetVersion = QStringLiteral("2.1.0");
    check.targetBuild = 42;
    check.profileID = QUuid::createUuid();
    ReleasePreFlightItem warning = item(7, StudioStep::sparkle, ReleasePreFlightStatus::warning);
    warning.consequence = QStringLiteral("Users stay behind.");
    warning.recommendedBuild = 43;
    check.items = {item(1, StudioStep::xcodeScheme, ReleasePreFlightStatus::ready), warning};

    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("check"), engine.toScriptValue(QVariant::fromValue(check)));
    // join() turns undefined into an empty text, so the missing consequence is compared with
    // undefined inside the script. The warning sorts before the ready item, which makes index 0
    // the item with id 7. The status arrives as its key, the step as its number, and the profile's
    // id as a text of 36 characters.
    const QJSValue result = engine.evaluate(QStringLiteral(
        "[check.targetVersion, check.targetBuild, check.items.length, check.sortedItems[0].id, "
        "check.sortedItems[0].status, check.sortedItems[0].statusTitle, check.sortedItems[0].recommendedBuild, "
        "check.sortedItems[0].consequence, check.sortedItems[1].consequence === undefined, check.readyCount, "
        "check.hasBlockers, check.sortedItems[0].step, check.profileID.length].join('|')"));
    // Fatal, because after a script error the text compared below would be the error's.
    ASSERT_FALSE(result.isError()) << result.toString().toStdString();
    EXPECT_EQ(
        result.toString(), QStringLiteral("2.1.0|42|2|7|warning|Warning|43|Users stay behind.|true|1|false|5|36"));
}

} // namespace
