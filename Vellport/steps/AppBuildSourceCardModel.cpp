#include "AppBuildSourceCardModel.h"

#include "StudioQmlValues.h"
#include "profiles/VellportLocalization.h"

AppBuildSourceCardModel::AppBuildSourceCardModel(QObject *parent)
    : StepProfileModel(parent)
{
    connect(this, &StepProfileModel::changed, this, &AppBuildSourceCardModel::refreshWhenPathChanged);
}

QString AppBuildSourceCardModel::caption(const AppSourceStatus &source, const AppSourceSelection &selection)
{
    if (selection.kind == AppSourceSelection::Kind::committed) {
        return VellportLocalization::string(QStringLiteral("Builds committed %1 at %2."))
            .arg(selection.branch, selection.commit.left(7));
    }
    return VellportLocalization::string(QStringLiteral("Builds the current files on %1 at %2."))
        .arg(source.branch, source.commit);
}

void AppBuildSourceCardModel::watchSources()
{
    watch(m_viewModel.data(), &StudioViewModel::appSourcesChanged);
    watch(m_viewModel.data(), &StudioViewModel::profileIconsChanged);
}

bool AppBuildSourceCardModel::hasSource() const
{
    return m_viewModel && m_viewModel->appSourceStatuses().contains(QUuid::fromString(profileID()));
}

QVariant AppBuildSourceCardModel::source() const
{
    return m_viewModel ? m_viewModel->appSourceStatus(profileID()) : QVariant();
}

QVariantList AppBuildSourceCardModel::branches() const
{
    return m_viewModel ? m_viewModel->appSourceBranches(profileID()) : QVariantList();
}

QVariantMap AppBuildSourceCardModel::selection() const
{
    return m_viewModel ? m_viewModel->appSourceSelection(profileID())
                       : StudioQmlValues::toVariant(AppSourceSelection::workingCopy());
}

QString AppBuildSourceCardModel::caption() const
{
    if (!m_viewModel)
        return {};
    const QUuid id = QUuid::fromString(profileID());
    const auto status = m_viewModel->appSourceStatuses().constFind(id);
    if (status == m_viewModel->appSourceStatuses().cend())
        return {};
    return caption(*status, m_viewModel->appSourceSelections().value(id, AppSourceSelection::workingCopy()));
}

QString AppBuildSourceCardModel::absentText() const
{
    const QString failure = m_viewModel ? m_viewModel->appSourceFailure(profileID()) : QString();
    if (!failure.isEmpty())
        return VellportLocalization::string(QStringLiteral("The app’s Git branch could not be read. %1")).arg(failure);
    return VellportLocalization::string(
        QStringLiteral("No Git branch detected. Xcode will build the current project files."));
}

QImage AppBuildSourceCardModel::appIcon() const
{
    return m_viewModel ? m_viewModel->profileIcons().value(QUuid::fromString(profileID())) : QImage();
}

void AppBuildSourceCardModel::appear()
{
    m_appeared = true;
    m_refreshedPath.reset();
    refreshWhenPathChanged();
}

void AppBuildSourceCardModel::refreshWhenPathChanged()
{
    const std::optional<ProjectProfile> shown = profile();
    if (!m_appeared || !m_refreshOnAppear || !m_viewModel || !shown)
        return;
    if (m_refreshedPath && *m_refreshedPath == shown->sourceProjectPath)
        return;
    m_refreshedPath = shown->sourceProjectPath;
    // A newer refresh of the same app supersedes the one still reading.
    m_viewModel->refreshAppSource(*shown);
}

void AppBuildSourceCardModel::applySelection(const QVariantMap &selection)
{
    if (m_viewModel)
        m_viewModel->selectAppSource(selection, profileID(), false);
}
