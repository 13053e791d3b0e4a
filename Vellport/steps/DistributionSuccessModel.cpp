/*
 * Turns the release record and two flags handed in as properties into the values the release
 * summary shows. The setters signal only on a real change. Nothing derived is stored: each getter
 * that needs the summary builds it anew through summary(), from the inputs and the profile at that
 * moment.
 */
#include "DistributionSuccessModel.h"

#include "StudioProfileValues.h"

void DistributionSuccessModel::setManifest(const QVariantMap &manifest)
{
    if (m_manifest == manifest)
        return;
    m_manifest = manifest;
    Q_EMIT inputsChanged();
}

void DistributionSuccessModel::setCheckingWebsite(bool checking)
{
    if (m_isCheckingWebsite == checking)
        return;
    m_isCheckingWebsite = checking;
    Q_EMIT inputsChanged();
}

void DistributionSuccessModel::setLocalTestBuild(bool localTestBuild)
{
    if (m_isLocalTestBuild == localTestBuild)
        return;
    m_isLocalTestBuild = localTestBuild;
    Q_EMIT inputsChanged();
}

DistributionSuccessSummary DistributionSuccessModel::summary() const
{
    const std::optional<ReleaseManifest> manifest = StudioProfileValues::releaseFromVariant(m_manifest);
    // The local wording needs a record to describe. A local test build without one takes the
    // general path below, which reports a missing release.
    if (m_isLocalTestBuild && manifest)
        return DistributionSuccessSummary::ofLocalTestBuild(*manifest);
    const ProjectProfile shown = profile().value_or(ProjectProfile());
    return DistributionSuccessSummary::of(shown, manifest, m_isCheckingWebsite);
}

QString DistributionSuccessModel::appName() const
{
    const auto shown = profile();
    return shown ? shown->appName : QString();
}

QVariantList DistributionSuccessModel::rows() const
{
    QVariantList list;
    // rows is a data member, so binding it in the loop keeps the temporary summary alive until the
    // loop ends.
    for (const ReleaseSummaryRow &row : summary().rows)
        list.append(row.toVariant());
    return list;
}
