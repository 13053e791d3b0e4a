/*
 * Works out what the stepper header shows from a step, its status and whether it is current,
 * keeping no state between calls. The typed functions hold the rules; the integer ones for QML
 * turn a raw value into a step, call them and pack the answer into a map or plain value. The order
 * in steps() drives both the nodes and the ringed stage.
 */
#include "StudioStepperRules.h"

#include "StudioColors.h"
#include "profiles/VellportLocalization.h"

StudioStepperRules::StudioStepperRules(QObject *parent)
    : QObject(parent)
{
}

QList<StudioStep> StudioStepperRules::steps()
{
    // highlightedStep indexes this list by stage, so its order and length must stay in line with
    // the upper bound of 6 there.
    return {StudioStep::xcodeScheme, StudioStep::codeSigning, StudioStep::dmgPresentation, StudioStep::releaseNotes,
        StudioStep::sparkle, StudioStep::githubRelease};
}

QString StudioStepperRules::label(StudioStep step)
{
    switch (step) {
    case StudioStep::xcodeScheme:
        return QStringLiteral("Build");
    case StudioStep::sparkle:
        return QStringLiteral("Updates");
    default:
        return shortTitle(step);
    }
}

QString StudioStepperRules::tooltip(StudioStep step, const WizardStepStatus &status)
{
    const QString stepTitle = title(step);
    switch (status.kind) {
    case WizardStepStatus::Kind::complete:
        return VellportLocalization::string(QStringLiteral("%1 (Ready)")).arg(stepTitle);
    case WizardStepStatus::Kind::incomplete:
        return VellportLocalization::string(QStringLiteral("%1 (Incomplete)")).arg(stepTitle);
    case WizardStepStatus::Kind::warning:
        break;
    }
    // Both values go into a single arg call, so a "%1" or "%2" inside the title or the message is
    // left as it stands instead of being replaced in a second pass.
    return VellportLocalization::string(QStringLiteral("%1 (Notice: %2)")).arg(stepTitle, status.message);
}

StepperMark StudioStepperRules::mark(StudioStep step, bool isCurrent, const WizardStepStatus &status)
{
    if (isCurrent)
        return {StudioColor::accent, 1, symbolName(step), 10, true, QStringLiteral("white")};
    switch (status.kind) {
    case WizardStepStatus::Kind::complete:
        return {QStringLiteral("stepComplete"), 1, QStringLiteral("checkmark"), 9, true, QStringLiteral("white")};
    case WizardStepStatus::Kind::incomplete:
        return {StudioColor::secondary, 0.15, symbolName(step), 9, false, StudioColor::secondary};
    case WizardStepStatus::Kind::warning:
        break;
    }
    return {StudioColor::orange, 0.18, symbolName(step), 9, false, StudioColor::orange};
}

std::optional<StudioStep> StudioStepperRules::highlightedStep(std::optional<int> stage)
{
    // Keeps the index below in range: stage 1 gives entry 0, xcodeScheme, and stage 6 gives entry
    // 5, githubRelease, while 0 and 7 give no step.
    if (!stage || *stage < 1 || *stage > 6)
        return std::nullopt;
    // The stages after adding an app follow the six working steps in order.
    return steps().at(*stage - 1);
}

QVariantList StudioStepperRules::nodes()
{
    QVariantList nodes;
    for (const StudioStep step : steps()) {
        nodes.append(QVariantMap {{QStringLiteral("step"), rawValue(step)}, {QStringLiteral("label"), label(step)},
            {QStringLiteral("symbol"), symbolName(step)}, {QStringLiteral("title"), title(step)}});
    }
    return nodes;
}

QString StudioStepperRules::stepTooltip(int step, const WizardStepStatus &status)
{
    const auto known = studioStepFromRawValue(step);
    return known ? tooltip(*known, status) : QString();
}

QVariantMap StudioStepperRules::stepMark(int step, bool isCurrent, const WizardStepStatus &status)
{
    const auto known = studioStepFromRawValue(step);
    // An unknown raw value gives an empty map, so QML finds none of the keys.
    if (!known)
        return {};
    const StepperMark chosen = mark(*known, isCurrent, status);
    return {{QStringLiteral("fillColor"), chosen.fillColor}, {QStringLiteral("fillOpacity"), chosen.fillOpacity},
        {QStringLiteral("symbol"), chosen.symbol}, {QStringLiteral("symbolSize"), chosen.symbolSize},
        {QStringLiteral("boldSymbol"), chosen.boldSymbol}, {QStringLiteral("symbolColor"), chosen.symbolColor}};
}

int StudioStepperRules::ringedStep(int stage)
{
    // QML passes a plain int, so a negative number stands for having no stage at all.
    const auto step = highlightedStep(stage < 0 ? std::nullopt : std::optional(stage));
    return step ? rawValue(*step) : 0;
}
