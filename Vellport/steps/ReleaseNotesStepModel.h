#pragma once

// The version-and-notes step's frame over the app shown: whether the app is built from its Xcode project (any
// stored project path counts, an empty one too), which picks the wording of the workflow help.

#include "StepProfileModel.h"

#include <QtQml/qqmlregistration.h>

class ReleaseNotesStepModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool buildsFromProject READ buildsFromProject NOTIFY changed)

public:
    using StepProfileModel::StepProfileModel;

    bool buildsFromProject() const;
};
