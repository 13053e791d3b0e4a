/*
 * Pins the labels, tooltips, icon names and mark colours that the stepper's rules give for each
 * step and status. The tests pass plain values and compare the answers, so they need no window or
 * QML engine and share no state. The expected texts are literal, so a wording changed in the rules
 * has to be changed here as well.
 */
#include "QtPrinters.h"
#include "StudioStepperRules.h"

#include <gtest/gtest.h>

TEST(StudioStepperRules, SixNodesWithTheHeadersOwnLabels)
{
    const QVariantList nodes = StudioStepperRules::nodes();
    QStringList labels;
    QStringList symbols;
    for (const QVariant &node : nodes) {
        labels.append(node.toMap().value(QStringLiteral("label")).toString());
        symbols.append(node.toMap().value(QStringLiteral("symbol")).toString());
    }
    // Comparing the whole list checks the order and the number of nodes as well as the words.
    EXPECT_EQ(labels,
        (QStringList {QStringLiteral("Build"), QStringLiteral("Signing"), QStringLiteral("DMG"),
            QStringLiteral("Notes"), QStringLiteral("Updates"), QStringLiteral("Distribute")}));
    // Only the symbols at the two ends are pinned.
    EXPECT_EQ(symbols.first(), QStringLiteral("hammer.fill"));
    EXPECT_EQ(symbols.last(), QStringLiteral("globe"));
}

TEST(StudioStepperRules, TooltipsByStatus)
{
    EXPECT_EQ(StudioStepperRules::tooltip(StudioStep::xcodeScheme, WizardStepStatus::complete()),
        QStringLiteral("Scheme & Target (Ready)"));
    // A tooltip has a longer title than the node's label: "Sparkle Updates" here, "Updates" in the
    // stepper.
    EXPECT_EQ(StudioStepperRules::tooltip(StudioStep::sparkle, WizardStepStatus::incomplete()),
        QStringLiteral("Sparkle Updates (Incomplete)"));
    EXPECT_EQ(StudioStepperRules::tooltip(StudioStep::codeSigning,
                  WizardStepStatus::warning(QStringLiteral("Verify Apple Notary credentials"))),
        QStringLiteral("Signing & Notary (Notice: Verify Apple Notary credentials)"));
    // An empty warning text still gives the notice form, with the space after the colon kept.
    EXPECT_EQ(StudioStepperRules::tooltip(StudioStep::githubRelease, WizardStepStatus::warning(QString())),
        QStringLiteral("Distribution (Notice: )"));
}

TEST(StudioStepperRules, TheCurrentStepsMarkWinsOverEveryStatus)
{
    for (const WizardStepStatus &status : {WizardStepStatus::complete(), WizardStepStatus::incomplete(),
             WizardStepStatus::warning(QStringLiteral("x"))}) {
        // With true for the current step the status must not show: all three give the step's own
        // symbol in white on the accent colour.
        const StepperMark mark = StudioStepperRules::mark(StudioStep::dmgPresentation, true, status);
        EXPECT_EQ(mark.fillColor, QStringLiteral("accent"));
        EXPECT_EQ(mark.symbol, QStringLiteral("photo.artframe"));
        EXPECT_EQ(mark.symbolColor, QStringLiteral("white"));
        EXPECT_EQ(mark.symbolSize, 10);
        EXPECT_TRUE(mark.boldSymbol);
    }
    const StepperMark complete
        = StudioStepperRules::mark(StudioStep::dmgPresentation, false, WizardStepStatus::complete());
    EXPECT_EQ(complete.fillColor, QStringLiteral("stepComplete"));
    // A completed step that is not current loses its own symbol to the checkmark; an incomplete
    // one keeps it, on a faint fill.
    EXPECT_EQ(complete.symbol, QStringLiteral("checkmark"));
    const StepperMark incomplete
        = StudioStepperRules::mark(StudioStep::dmgPresentation, false, WizardStepStatus::incomplete());
    EXPECT_EQ(incomplete.fillColor, QStringLiteral("secondary"));
    EXPECT_EQ(incomplete.fillOpacity, 0.15);
    EXPECT_EQ(incomplete.symbol, QStringLiteral("photo.artframe"));
    const StepperMark warning
        = StudioStepperRules::mark(StudioStep::dmgPresentation, false, WizardStepStatus::warning(QStringLiteral("x")));
    EXPECT_EQ(warning.fillColor, QStringLiteral("systemOrange"));
    EXPECT_EQ(warning.fillOpacity, 0.18);
    EXPECT_EQ(warning.symbolColor, QStringLiteral("systemOrange"));
}

TEST(StudioStepperRules, OnboardingStagesRingTheirStep)
{
    // Stages 1 to 6 stand for the steps in order; the values on either side of that range, here
    // -1, 0 and 7, must give 0 and not a neighbouring step.
    EXPECT_EQ(StudioStepperRules::ringedStep(-1), 0);
    EXPECT_EQ(StudioStepperRules::ringedStep(0), 0);
    EXPECT_EQ(StudioStepperRules::ringedStep(1), rawValue(StudioStep::xcodeScheme));
    EXPECT_EQ(StudioStepperRules::ringedStep(5), rawValue(StudioStep::sparkle));
    EXPECT_EQ(StudioStepperRules::ringedStep(6), rawValue(StudioStep::githubRelease));
    EXPECT_EQ(StudioStepperRules::ringedStep(7), 0);
}
