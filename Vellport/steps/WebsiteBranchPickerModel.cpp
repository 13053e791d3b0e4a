/*
 * Offers the publishing branches of the shown app as a menu and stores the one picked. Rows,
 * selection and choose() all use the list from branchChoices(), so an index means the same row in
 * each as long as the list is unchanged. The view model's websiteStatusesChanged is relayed as
 * changed, which makes the menu read everything again.
 */
#include "WebsiteBranchPickerModel.h"

#include "StudioBinding.h"

void WebsiteBranchPickerModel::setViewModel(StudioViewModel *viewModel)
{
    // This connection is made outside the base's watch list, so the rewatch after a store change
    // leaves it in place.
    if (StudioBinding::follow(m_viewModel, viewModel, this, [this](StudioViewModel *followed) {
            connect(followed, &StudioViewModel::websiteStatusesChanged, this, &StepProfileModel::changed);
        }))
        Q_EMIT inputsChanged();
}

QList<StudioViewModel::PublishingBranchChoice> WebsiteBranchPickerModel::branchChoices() const
{
    const auto shown = profile();
    return shown && m_viewModel ? m_viewModel->publishingBranchChoices(*shown)
                                : QList<StudioViewModel::PublishingBranchChoice> {};
}

QVariantList WebsiteBranchPickerModel::choices() const
{
    QVariantList list;
    for (const StudioViewModel::PublishingBranchChoice &choice : branchChoices())
        list.append(QVariantMap {{QStringLiteral("name"), choice.name}, {QStringLiteral("title"), choice.title}});
    return list;
}

int WebsiteBranchPickerModel::selectedIndex() const
{
    const auto shown = profile();
    if (!shown)
        return -1;
    const QString selected = StudioViewModel::publishingBranch(*shown);
    const QList<StudioViewModel::PublishingBranchChoice> all = branchChoices();
    for (qsizetype index = 0; index < all.size(); ++index) {
        if (all.at(index).name == selected)
            return static_cast<int>(index);
    }
    // No row matches the app's branch, or the list is empty; -1 selects nothing.
    return -1;
}

bool WebsiteBranchPickerModel::isEnabled() const
{
    const auto shown = profile();
    // Asks for origin's branches and not for the menu rows, since a row for the app's own branch
    // can exist while origin lists none.
    return shown && m_viewModel && !m_viewModel->websiteAvailableBranches().value(shown->id).isEmpty();
}

void WebsiteBranchPickerModel::choose(int index)
{
    const auto shown = profile();
    // The list is built anew, so the index is checked against the current rows and not those QML
    // last drew.
    const QList<StudioViewModel::PublishingBranchChoice> all = branchChoices();
    if (!shown || !m_viewModel || !profileStore() || index < 0 || index >= all.size())
        return;
    m_viewModel->setPublishingBranch(all.at(index).name, *shown, *profileStore());
}
