#pragma once

// The form of a profile for a release whose website publishing the user skipped.

#include "ProjectProfile.h"

struct ReleasePublishingPlan
{
    // A copy with no website repository, no push and no local appcast; everything else kept.
    static ProjectProfile localOnlyProfile(ProjectProfile profile)
    {
        profile.webDeploy.websiteRepoPath.clear();
        profile.webDeploy.gitCommitAndPush = false;
        profile.sparkle.appcastPath.clear();
        return profile;
    }
};
