#pragma once

// The publishing branch menu of the app shown: the choices (the branches on the website repository's origin, then
// the app's branch marked when origin lacks it), which one is selected, and whether there is anything to choose.

#include "StepProfileModel.h"
#include "StudioViewModel.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class WebsiteBranchPickerModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    // [{"name", "title"}].
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // Origin lists at least one branch.
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY changed)

public:
    using StepProfileModel::StepProfileModel;

    StudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StudioViewModel *viewModel);

    QVariantList choices() const;
    int selectedIndex() const;
    bool isEnabled() const;

    // Stores the chosen branch as the app's publishing branch.
    Q_INVOKABLE void choose(int index);

private:
    QList<StudioViewModel::PublishingBranchChoice> branchChoices() const;

    QPointer<StudioViewModel> m_viewModel;
};
