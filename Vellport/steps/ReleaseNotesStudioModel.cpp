/*
 * Derives what the version-and-notes controls show from the followed release notes model and
 * passes their actions back to it. Nothing derived is stored: the getters read the model anew, and
 * its build and validation signals both end in the one changed() that the properties notify with.
 * Without a model the getters return empty or false values and the actions do nothing.
 */
#include "ReleaseNotesStudioModel.h"

#include "StudioBinding.h"

#include <algorithm>

ReleaseNotesStudioModel::ReleaseNotesStudioModel(QObject *parent)
    : QObject(parent)
{
}

void ReleaseNotesStudioModel::setViewModel(ReleaseNotesViewModel *viewModel)
{
    // The two connections report later edits in the followed model; the changed() below announces
    // the switch itself.
    if (StudioBinding::follow(m_viewModel, viewModel, this, [this](ReleaseNotesViewModel *followed) {
            connect(followed, &ReleaseNotesViewModel::targetBuildChanged, this, &ReleaseNotesStudioModel::changed);
            connect(
                followed, &ReleaseNotesViewModel::currentValidationChanged, this, &ReleaseNotesStudioModel::changed);
        }))
        Q_EMIT changed();
}

VersionValidationCallout ReleaseNotesStudioModel::callout() const
{
    return m_viewModel ? VersionValidationCallout::of(m_viewModel->currentValidation()) : VersionValidationCallout();
}

QString ReleaseNotesStudioModel::buildLabel() const
{
    return m_viewModel ? QString::number(m_viewModel->targetBuild()) : QString();
}

bool ReleaseNotesStudioModel::canIncrementBuild() const
{
    return m_viewModel && m_viewModel->targetBuild() < highestBuild;
}

bool ReleaseNotesStudioModel::canDecrementBuild() const
{
    return m_viewModel && m_viewModel->targetBuild() > lowestBuild;
}

qint64 ReleaseNotesStudioModel::steppedBuild(qint64 build, int direction)
{
    // A build from outside the range comes back into it rather than overflowing at the 64-bit ends.
    const qint64 clamped = std::clamp(build, lowestBuild - 1, highestBuild + 1);
    // The first clamp stops one beyond each end, so a step back from outside lands on the end
    // itself: 20000 becomes 10000 and down gives 9999, -5 becomes 0 and up gives 1. A direction of
    // 0 counts as down.
    return std::clamp<qint64>(clamped + (direction > 0 ? 1 : -1), lowestBuild, highestBuild);
}

void ReleaseNotesStudioModel::incrementBuild()
{
    if (canIncrementBuild())
        m_viewModel->setTargetBuild(steppedBuild(m_viewModel->targetBuild(), 1));
}

void ReleaseNotesStudioModel::decrementBuild()
{
    if (canDecrementBuild())
        m_viewModel->setTargetBuild(steppedBuild(m_viewModel->targetBuild(), -1));
}

void ReleaseNotesStudioModel::useRecommendedBuild()
{
    if (!m_viewModel)
        return;
    // Without a recommendation the build stays as it is.
    if (const std::optional<qint64> build = m_viewModel->currentValidation().recommendedBuild)
        m_viewModel->applyBuild(*build);
}

void ReleaseNotesStudioModel::bump(const QString &kind)
{
    if (!m_viewModel)
        return;
    // The match is case-sensitive, and any other kind is ignored.
    if (kind == QLatin1String("major"))
        m_viewModel->bump(BumpType::major);
    else if (kind == QLatin1String("minor"))
        m_viewModel->bump(BumpType::minor);
    else if (kind == QLatin1String("patch"))
        m_viewModel->bump(BumpType::patch);
}
