/*
 * Presents one app's git source to a card. The getters ask the studio view model for the current
 * state of the profile in profileID() on each call, so no copy of the source is kept here.
 * Refreshes start in refreshWhenPathChanged(), which appear() calls and the changed signal
 * triggers again, or in readAgain(), which skips its conditions.
 */
#include "AppBuildSourceCardModel.h"

#include "StudioColors.h"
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
        // The two-argument arg() fills both places in one pass, so a branch name that itself
        // contains "%2" stays intact.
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

AppSourceState AppBuildSourceCardModel::state() const
{
    return m_viewModel ? m_viewModel->appSourceState(QUuid::fromString(profileID())) : AppSourceState();
}

bool AppBuildSourceCardModel::hasSource() const
{
    return state().status.has_value();
}

QVariant AppBuildSourceCardModel::source() const
{
    const std::optional<AppSourceStatus> status = state().status;
    return status ? QVariant(StudioQmlValues::toVariant(*status)) : QVariant();
}

QVariantList AppBuildSourceCardModel::branches() const
{
    return StudioQmlValues::toVariantList(state().branches);
}

QVariantMap AppBuildSourceCardModel::selection() const
{
    return StudioQmlValues::toVariant(state().selection);
}

QString AppBuildSourceCardModel::caption() const
{
    // One snapshot serves both the status and the selection, so the sentence cannot mix two reads.
    const AppSourceState source = state();
    return source.status ? caption(*source.status, source.selection) : QString();
}

QString AppBuildSourceCardModel::absentText() const
{
    const AppSourceState source = state();
    if (source.isUnread())
        return source.unreadSentence();
    return VellportLocalization::string(
        QStringLiteral("No Git branch detected. Xcode will build the current project files."));
}

QString AppBuildSourceCardModel::absentTextColor() const
{
    return state().isUnread() ? StudioColor::primary : StudioColor::secondary;
}

QImage AppBuildSourceCardModel::appIcon() const
{
    return m_viewModel ? m_viewModel->profileIcons().value(QUuid::fromString(profileID())) : QImage();
}

void AppBuildSourceCardModel::appear()
{
    m_appeared = true;
    // Forgetting the last path makes each appearance refresh, even when the path is the same as
    // before.
    m_refreshedPath.reset();
    refreshWhenPathChanged();
}

void AppBuildSourceCardModel::refreshWhenPathChanged()
{
    const std::optional<ProjectProfile> shown = profile();
    // Returning before the path is recorded leaves a later changed signal free to start the
    // refresh once the missing condition is met.
    if (!m_appeared || !m_refreshOnAppear || !m_viewModel || !shown)
        return;
    // The outer optional says whether a refresh was made, the inner one whether the profile had a
    // path, so a missing path is also refreshed just once.
    if (m_refreshedPath && *m_refreshedPath == shown->sourceProjectPath)
        return;
    // Recorded before the call, so a changed signal raised during the refresh stops at the
    // comparison above instead of starting another.
    m_refreshedPath = shown->sourceProjectPath;
    // A newer refresh of the same app supersedes the one still reading.
    m_viewModel->refreshAppSource(*shown);
}

void AppBuildSourceCardModel::readAgain()
{
    const std::optional<ProjectProfile> shown = profile();
    if (m_viewModel && shown)
        m_viewModel->refreshAppSource(*shown);
}

void AppBuildSourceCardModel::applySelection(const QVariantMap &selection)
{
    if (m_viewModel)
        m_viewModel->selectAppSource(selection, profileID(), false);
}
