/*
 * Keeps the studio window's current step and the control that should take focus in it. Each move
 * ends in setCurrentStep, which drops the old control, stores the step, emits currentStepChanged
 * and only then passes the step's feature word to the reporter. Moves by number or by offset go
 * through studioStepFromRawValue first, so a number without a step changes nothing.
 */
#include "StudioRouter.h"

#include "MonitoringSettingsViewModel.h"

StudioRouter::StudioRouter(QObject *parent)
    : StudioRouter(
        [](const QString &feature) {
            // The consent model is made on first use; with usage analytics off its recorder sends nothing.
            if (const auto &recorder = MonitoringSettingsViewModel::shared().recorder())
                recorder->featureUsed(feature);
        },
        parent)
{
}

StudioRouter::StudioRouter(FeatureReporter reporter, QObject *parent)
    : QObject(parent)
    , m_reporter(std::move(reporter))
{
}

void StudioRouter::setCurrentStep(StudioStep step)
{
    // A control asked for by an earlier move is not this one's.
    setFocusedControl({});
    // Kept before the overwrite, because reportStepChange needs the old step to tell a real move
    // from a repeat.
    const StudioStep previous = m_currentStep;
    m_currentStep = step;
    Q_EMIT currentStepChanged();
    reportStepChange(previous);
}

void StudioRouter::go(StudioStep step, const QString &control)
{
    // The step goes first: setCurrentStep clears the focused control, so a control set before it
    // would be lost.
    setCurrentStep(step);
    setFocusedControl(control);
}

void StudioRouter::setFocusedControl(const QString &control)
{
    if (m_focusedControl == control)
        return;
    m_focusedControl = control;
    Q_EMIT focusedControlChanged();
}

void StudioRouter::go(int step)
{
    if (const auto target = studioStepFromRawValue(step))
        setCurrentStep(*target);
}

void StudioRouter::next()
{
    moveBy(1);
}

void StudioRouter::previous()
{
    moveBy(-1);
}

void StudioRouter::moveBy(int offset)
{
    // From the last step, 8, next() asks for 9, which is no step, so nothing is emitted or
    // reported.
    if (const auto target = studioStepFromRawValue(rawValue(m_currentStep) + offset))
        setCurrentStep(*target);
}

std::optional<QString> StudioRouter::featureWord(StudioStep step)
{
    switch (step) {
    case StudioStep::codeSigning:
        return QStringLiteral("signing");
    case StudioStep::dmgPresentation:
        return QStringLiteral("dmg_design");
    case StudioStep::releaseNotes:
        return QStringLiteral("release_notes");
    case StudioStep::sparkle:
        return QStringLiteral("updates");
    case StudioStep::githubRelease:
        return QStringLiteral("distribution");
    case StudioStep::xcodeScheme:
    case StudioStep::distributionSuccess:
    case StudioStep::fullOverview:
        break;
    }
    return std::nullopt;
}

void StudioRouter::reportStepChange(StudioStep previous)
{
    if (m_currentStep == previous)
        return;
    const auto feature = featureWord(m_currentStep);
    // Calling an empty std::function throws, so a router built without a reporter stops here.
    if (!feature || !m_reporter)
        return;
    m_reporter(*feature);
}
