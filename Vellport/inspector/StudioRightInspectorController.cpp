/*
 * Holds which inspector cards are open and passes on the request for the guided steps. Each card
 * setter goes through a copy of all the open states to setOpenStates, the one place that stores
 * them and emits, so a single shared signal covers every card and fires once per real change, even
 * when expandAll changes several.
 */
#include "StudioRightInspectorController.h"

#include "FeatureTips.h"

StudioRightInspectorController::StudioRightInspectorController(QObject *parent)
    : QObject(parent)
{
}

void StudioRightInspectorController::setViewModel(StudioViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    m_viewModel = viewModel;
    Q_EMIT viewModelChanged();
}

void StudioRightInspectorController::setOpenStates(const InspectorRules::OpenStates &states)
{
    if (m_states == states)
        return;
    m_states = states;
    Q_EMIT openStatesChanged();
}

void StudioRightInspectorController::setCardExpanded(bool InspectorRules::OpenStates::*card, bool expanded)
{
    // Edits a copy because setOpenStates compares it with m_states; changing the member directly
    // would make both equal and suppress the signal.
    InspectorRules::OpenStates states = m_states;
    states.*card = expanded;
    setOpenStates(states);
}

void StudioRightInspectorController::setAppSourceExpanded(bool expanded)
{
    setCardExpanded(&InspectorRules::OpenStates::appSource, expanded);
}

void StudioRightInspectorController::setSecurityExpanded(bool expanded)
{
    setCardExpanded(&InspectorRules::OpenStates::security, expanded);
}

void StudioRightInspectorController::setSparkleExpanded(bool expanded)
{
    setCardExpanded(&InspectorRules::OpenStates::sparkle, expanded);
}

void StudioRightInspectorController::setWebExpanded(bool expanded)
{
    setCardExpanded(&InspectorRules::OpenStates::web, expanded);
}

void StudioRightInspectorController::setGitHubExpanded(bool expanded)
{
    setCardExpanded(&InspectorRules::OpenStates::gitHub, expanded);
}

void StudioRightInspectorController::expandAll()
{
    setOpenStates(InspectorRules::afterExpandAll(m_states));
}

void StudioRightInspectorController::showGuidedSteps()
{
    // A destroyed view model reads as null here; the request below still goes out.
    if (m_viewModel && m_viewModel->tips()->isConfigured())
        m_viewModel->tips()->invalidate(FeatureTip::guidedSteps);
    Q_EMIT guidedStepsRequested();
}
