/*
 * With no app shown the answer is false, like a missing path.
 */
#include "ReleaseNotesStepModel.h"

bool ReleaseNotesStepModel::buildsFromProject() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown && shown->sourceProjectPath.has_value();
}
