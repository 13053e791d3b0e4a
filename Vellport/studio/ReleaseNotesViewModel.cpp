/*
 * Keeps the draft of a release and its verdict in step: a change of version, build, version facts
 * or recorded releases runs validate(), which recomputes the verdict from those four values and
 * signals it. The setters emit their own signal only for a real change. The record of counted
 * editor visits is shared by the whole process behind a mutex, while the rest of the state belongs
 * to one model.
 */
#include "ReleaseNotesViewModel.h"

#include "StudioQmlValues.h"

#include <QMetaObject>
#include <QSet>
#include <limits>
#include <mutex>

namespace {

// The models that already counted an editor visit, for the life of the process.
struct DiscoverySessions
{
    std::mutex lock;
    QSet<QUuid> recorded;
};

DiscoverySessions &recordedDiscoverySessions()
{
    static DiscoverySessions sessions;
    return sessions;
}

VersionInfo initialVersionInfo()
{
    VersionInfo info;
    info.currentVersion = ReleaseNotesViewModel::initialVersion;
    info.currentBuild = 1;
    info.nextSuggestedBuild = 2;
    return info;
}

} // namespace

// A null tips pointer is replaced by FeatureTips::none(), which lets recordEditorVisit() use
// m_tips without a null check.
ReleaseNotesViewModel::ReleaseNotesViewModel(
    std::shared_ptr<const VersionManaging> versionManager, std::shared_ptr<FeatureTips> tips, QObject *parent)
    : QObject(parent)
    , m_versionInfo(initialVersionInfo())
    , m_versionManager(std::move(versionManager))
    , m_tips(tips ? std::move(tips) : FeatureTips::none())
{
}

void ReleaseNotesViewModel::setTargetVersion(const QString &version)
{
    // The verdict is refreshed even for an unchanged version; only the signal depends on a change.
    if (m_targetVersion != version) {
        m_targetVersion = version;
        Q_EMIT targetVersionChanged();
    }
    validate();
}

void ReleaseNotesViewModel::setTargetBuild(qint64 build)
{
    if (m_targetBuild != build) {
        m_targetBuild = build;
        Q_EMIT targetBuildChanged();
    }
    validate();
}

void ReleaseNotesViewModel::setReleaseNotesText(const QString &text)
{
    if (m_releaseNotesText == text)
        return;
    m_releaseNotesText = text;
    Q_EMIT releaseNotesTextChanged();
}

void ReleaseNotesViewModel::setGeneratingNotes(bool generating)
{
    if (m_isGeneratingNotes == generating)
        return;
    m_isGeneratingNotes = generating;
    Q_EMIT isGeneratingNotesChanged();
}

void ReleaseNotesViewModel::recordEditorVisit()
{
    // Without configured tips nothing is recorded, so a later visit can still count.
    if (!m_tips->isConfigured())
        return;
    {
        DiscoverySessions &sessions = recordedDiscoverySessions();
        // The test and the insertion share one lock, so two calls for the same model can't both
        // pass.
        std::lock_guard guard(sessions.lock);
        if (sessions.recorded.contains(m_discoverySession))
            return;
        sessions.recorded.insert(m_discoverySession);
    }
    // Donated after the caller's turn, as the editor's appearance should not wait for it.
    QMetaObject::invokeMethod(
        this, [tips = m_tips] { tips->donate(FeatureTip::releaseNotesEditorVisits); }, Qt::QueuedConnection);
}

// With build 4 and a next suggested build of 7 the target becomes 7; with build 9 it becomes 10.
// The version goes first, so validate() runs once with the new version and the old build, then
// again with both new.
void ReleaseNotesViewModel::bump(BumpType kind)
{
    setTargetVersion(m_versionManager->bumpedVersion(m_targetVersion, kind));
    // At the largest build there is nothing higher: the build stays.
    const qint64 next = m_targetBuild == std::numeric_limits<qint64>::max() ? m_targetBuild : m_targetBuild + 1;
    setTargetBuild(std::max(m_versionInfo.nextSuggestedBuild, next));
}

void ReleaseNotesViewModel::bump(const QString &kind)
{
    if (const std::optional<BumpType> type = bumpTypeFromRawValue(kind))
        bump(*type);
}

void ReleaseNotesViewModel::applyBuild(qint64 build)
{
    setTargetBuild(build);
}

void ReleaseNotesViewModel::validate()
{
    m_verdict = ReleaseVersionVerdict::of(m_versionInfo, m_recordedReleases, m_targetVersion, m_targetBuild);
    Q_EMIT currentValidationChanged();
}

void ReleaseNotesViewModel::updateVersionInfo(const VersionInfo &info)
{
    const bool changed = !(m_versionInfo == info);
    m_versionInfo = info;
    if (changed)
        Q_EMIT versionInfoChanged();
    validate();
}

void ReleaseNotesViewModel::updateRecordedReleases(const QList<ReleaseManifest> &releases)
{
    if (m_recordedReleases == releases)
        return;
    m_recordedReleases = releases;
    validate();
}

QVariantMap ReleaseNotesViewModel::currentValidationValue() const
{
    return StudioQmlValues::toVariant(m_verdict.validation);
}

QVariantMap ReleaseNotesViewModel::versionInfoValue() const
{
    return StudioQmlValues::toVariant(m_versionInfo);
}
