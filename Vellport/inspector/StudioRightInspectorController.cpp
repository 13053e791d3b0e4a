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

void StudioRightInspectorController::setAppSourceExpanded(bool expanded)
{
    InspectorRules::OpenStates states = m_states;
    states.appSource = expanded;
    setOpenStates(states);
}

void StudioRightInspectorController::setSecurityExpanded(bool expanded)
{
    InspectorRules::OpenStates states = m_states;
    states.security = expanded;
    setOpenStates(states);
}

void StudioRightInspectorController::setSparkleExpanded(bool expanded)
{
    InspectorRules::OpenStates states = m_states;
    states.sparkle = expanded;
    setOpenStates(states);
}

void StudioRightInspectorController::setWebExpanded(bool expanded)
{
    InspectorRules::OpenStates states = m_states;
    states.web = expanded;
    setOpenStates(states);
}

void StudioRightInspectorController::setGitHubExpanded(bool expanded)
{
    InspectorRules::OpenStates states = m_states;
    states.gitHub = expanded;
    setOpenStates(states);
}

void StudioRightInspectorController::expandAll()
{
    setOpenStates(InspectorRules::afterExpandAll(m_states));
}

void StudioRightInspectorController::showGuidedSteps()
{
    if (m_viewModel && m_viewModel->tips()->isConfigured())
        m_viewModel->tips()->invalidate(FeatureTip::guidedSteps);
    Q_EMIT guidedStepsRequested();
}
