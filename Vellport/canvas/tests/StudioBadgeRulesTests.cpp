/*
 * Pins the texts, sizes, radii and opacities that the badge rules return for style, size and tint
 * names. The functions are static and get their inputs as arguments, so the tests share no state
 * and can run in any order.
 */
#include "StudioBadgeRules.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(StudioBadgeRules, VersionAndBuildPrefixesAreAddedOnlyWhenMissing)
{
    // The prefix check is case-sensitive: "V1.2" becomes "vV1.2" and "build 42" becomes "Build
    // build 42". "Build42" counts as prefixed even without the space.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"version", "1.2", "v1.2"},
        {"version", "v1.2", "v1.2"},
        {"version", "V1.2", "vV1.2"},
        {"version", "", "v"},
        {"build", "42", "Build 42"},
        {"build", "Build 42", "Build 42"},
        {"build", "Build42", "Build42"},
        {"build", "build 42", "Build build 42"},
        {"status", "Live", "Live"},
        {"tag", "vBeta", "vBeta"},
    };
    for (const auto &[style, value, shown] : cases)
        EXPECT_EQ(
            StudioBadgeRules::text(QString::fromLatin1(style), QString::fromLatin1(value)), QString::fromLatin1(shown))
            << style << " " << value;
}

TEST(StudioBadgeRules, IconBadgeSizesAndRadii)
{
    using Rules = StudioBadgeRules;
    // The number matters only to "custom", which returns it unchanged; the named sizes here ignore
    // the 0.
    EXPECT_EQ(Rules::iconBadgeDimension(QStringLiteral("small"), 0), 26);
    EXPECT_EQ(Rules::iconBadgeIconSize(QStringLiteral("large"), 0), 19);
    EXPECT_EQ(Rules::iconBadgeDimension(QStringLiteral("custom"), 50), 50);
    EXPECT_EQ(Rules::iconBadgeIconSize(QStringLiteral("custom"), 21), 21);
    // A squircle without its own radius takes the size's; with one, it keeps it at every size.
    EXPECT_EQ(Rules::iconBadgeRadius(QStringLiteral("hero"), NAN, NAN), 16);
    // The second argument is the custom size's radius, the third the squircle's own; NAN means
    // none was given.
    for (const char *size : {"small", "regular", "large", "hero"})
        EXPECT_EQ(Rules::iconBadgeRadius(QString::fromLatin1(size), NAN, 4), 4) << size;
    // A custom size without a radius rounds like the regular one.
    EXPECT_EQ(Rules::iconBadgeRadius(QStringLiteral("custom"), NAN, NAN), 7.5);
    EXPECT_EQ(Rules::iconBadgeRadius(QStringLiteral("custom"), 3, NAN), 3);
}

TEST(StudioBadgeRules, TheNeutralTintIsLighterThanEveryOther)
{
    for (const char *tint : {"accent", "success", "warning", "danger", "custom"}) {
        // EXPECT_EQ compares doubles exactly, so a value computed close to 0.12 would fail.
        EXPECT_EQ(StudioBadgeRules::tintFillOpacity(QString::fromLatin1(tint)), 0.12);
        EXPECT_EQ(StudioBadgeRules::tintBorderOpacity(QString::fromLatin1(tint)), 0.22);
    }
    EXPECT_EQ(StudioBadgeRules::tintFillOpacity(QStringLiteral("neutral")), 0.08);
    EXPECT_EQ(StudioBadgeRules::tintBorderOpacity(QStringLiteral("neutral")), 0.14);
}
