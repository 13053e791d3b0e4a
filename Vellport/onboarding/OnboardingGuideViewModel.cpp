/*
 * Keeps the guide's progress and action index in step with what the user does and what the studio
 * reports. A method that changes progress copies m_progress, edits the copy and hands it to
 * commit, which tells the recorder, stores it and emits the signals. Moves within a stage touch
 * only the index and are neither recorded nor stored. startIfNeeded acts only while no progress
 * was loaded, and evaluate does nothing until the guide is active.
 */
#include "OnboardingGuideViewModel.h"

OnboardingGuideViewModel::OnboardingGuideViewModel(
    std::shared_ptr<UserDefaults> defaults, const QString &key, QObject *parent)
    : QObject(parent)
    , m_store(std::move(defaults), key)
{
    m_progress = m_store.load();
}

std::optional<OnboardingStage> OnboardingGuideViewModel::activeStage() const
{
    if (m_progress && m_progress->isActive)
        return m_progress->stage;
    return std::nullopt;
}

int OnboardingGuideViewModel::activeStageValue() const
{
    const std::optional<OnboardingStage> stage = activeStage();
    return stage ? rawValue(*stage) : -1;
}

void OnboardingGuideViewModel::setActionIndex(int index)
{
    if (m_actionIndex == index)
        return;
    m_actionIndex = index;
    Q_EMIT actionIndexChanged();
}

void OnboardingGuideViewModel::commit(const OnboardingProgress &progress, bool abandoned, bool restarted)
{
    // The recorder compares old and new progress, so it has to run before m_progress is
    // overwritten below.
    if (m_monitoring)
        m_monitoring->recordOnboardingProgress(m_progress, progress, abandoned, restarted);
    // Worked out against the old progress, hence before the assignment. A replay at build while
    // the guide is already at build has an equal stage, and only the restarted flag sends its
    // index from, say, 2 back to 0.
    const bool startsOver = !m_progress || m_progress->stage != progress.stage || restarted;
    const bool changed = m_progress != progress;
    m_progress = progress;
    m_store.save(progress);
    // The index is published before the progress so that a view reading both sees a pair that belongs together.
    if (startsOver)
        setActionIndex(0);
    if (changed)
        Q_EMIT progressChanged();
}

void OnboardingGuideViewModel::startIfNeeded(qsizetype profileCount)
{
    if (m_progress)
        return;
    OnboardingProgress progress;
    progress.stage = OnboardingStage::addApp;
    // With no apps the guide is active. With 3 apps it is stored as inactive and complete, so the
    // next launch finds progress and returns above.
    progress.isActive = profileCount == 0;
    progress.isComplete = profileCount != 0;
    commit(progress);
}

void OnboardingGuideViewModel::replay(const std::optional<QUuid> &profileID)
{
    if (m_monitoring)
        m_monitoring->helpOpened(QStringLiteral("studio"), QStringLiteral("onboarding"));
    OnboardingProgress progress;
    progress.stage = profileID ? OnboardingStage::build : OnboardingStage::addApp;
    progress.profileID = profileID;
    progress.isActive = true;
    progress.isComplete = false;
    progress.isReplay = true;
    commit(progress, false, true);
}

void OnboardingGuideViewModel::useSelectedApp(const QUuid &profileID)
{
    if (!m_progress || !m_progress->isActive || m_progress->stage != OnboardingStage::addApp)
        return;
    OnboardingProgress progress = *m_progress;
    progress.profileID = profileID;
    progress.stage = OnboardingStage::build;
    commit(progress);
}

void OnboardingGuideViewModel::nextAction()
{
    const std::optional<OnboardingStage> stage = activeStage();
    if (!stage)
        return;
    // With 3 actions, index 2 is the last: 3 < 3 fails and the index stays. Moving to the next
    // stage is left to evaluate and useSelectedApp.
    if (m_actionIndex + 1 < OnboardingGuideAction::actions(*stage).size())
        setActionIndex(m_actionIndex + 1);
}

void OnboardingGuideViewModel::previousAction()
{
    if (m_actionIndex >= 1) {
        setActionIndex(m_actionIndex - 1);
        return;
    }
    if (!m_progress || !m_progress->isActive || !m_progress->canGoBack())
        return;
    OnboardingProgress progress = *m_progress;
    progress.goBack();
    commit(progress);
    // Must follow commit, which sets the index to 0 for the changed stage. A stage of 4 actions
    // then opens at index 3, its last.
    setActionIndex(int(OnboardingGuideAction::actions(progress.stage).size()) - 1);
}

void OnboardingGuideViewModel::evaluate(const Signals &studio, bool followRoute)
{
    if (!m_progress || !m_progress->isActive)
        return;
    OnboardingProgress progress = *m_progress;
    if (progress.stage == OnboardingStage::addApp) {
        // Selecting or adding any app ends the add-app stage, whatever the route.
        if (studio.profileID && studio.profileID != progress.profileID) {
            progress.profileID = studio.profileID;
            progress.stage = OnboardingStage::build;
            commit(progress);
        }
        return;
    }
    // The guide follows only its own app.
    if (progress.profileID && studio.profileID != progress.profileID)
        return;
    if (!followRoute)
        return;
    const std::optional<OnboardingStage> routed = onboardingStageFromStudioStep(studio.route);
    // A step that belongs to no stage, or to the current one, keeps the action index. Earlier
    // stages are followed as readily as later ones.
    if (!routed || *routed == progress.stage)
        return;
    progress.stage = *routed;
    commit(progress);
}

void OnboardingGuideViewModel::completeAfterRelease(const QUuid &profileID)
{
    if (!m_progress || m_progress->isComplete)
        return;
    // Progress without an app ends with any app's release. An inactive guide that is not yet
    // complete is completed here too.
    if (m_progress->profileID && *m_progress->profileID != profileID)
        return;
    OnboardingProgress progress = *m_progress;
    progress.stage = OnboardingStage::distribute;
    progress.isActive = false;
    progress.isComplete = true;
    commit(progress);
}
