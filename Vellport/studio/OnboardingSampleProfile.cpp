/*
 * Builds the sample in memory, starting from what forNewApp() sets and then overwriting single
 * fields. Each call returns a new value, so a caller may change its copy freely. Several fields
 * repeat one another and have to be changed together.
 */
#include "OnboardingSampleProfile.h"

ProjectProfile onboardingSampleProfile()
{
    const QString appName = QStringLiteral("Orbit Notes");
    ProjectProfile profile = ProjectProfile::forNewApp(appName, QStringLiteral("com.example.orbitnotes"));
    profile.sourceProjectPath = QStringLiteral("~/Developer/Orbit Notes/Orbit Notes.xcodeproj");
    profile.selectedScheme = appName;
    profile.hasCompletedInitialSetup = true;

    profile.notarization.enabled = true;
    profile.notarization.developerTeamID = QStringLiteral("A1B2C3D4E5");
    // The team ID in brackets matches developerTeamID above.
    profile.notarization.signingIdentity = QStringLiteral("Developer ID Application: Sample Developer (A1B2C3D4E5)");

    profile.webDeploy.websiteRepoPath = QStringLiteral("~/Developer/orbit-notes-website");
    profile.webDeploy.gitCommitAndPush = true;
    profile.webDeploy.gitBranch = QStringLiteral("main");
    profile.webDeploy.provider = WebHostingProvider::githubPages;
    profile.webDeploy.siteURL = QStringLiteral("https://orbit-notes.example.org");

    // The feed lies in the downloads folder of websiteRepoPath, matching the downloads address
    // under siteURL used by both patterns below.
    profile.sparkle.appcastPath = QStringLiteral("~/Developer/orbit-notes-website/downloads/appcast.xml");
    // The braces are stored as they stand; nothing is filled in here.
    profile.sparkle.downloadURLPattern = QStringLiteral("https://orbit-notes.example.org/downloads/{dmg}");
    profile.sparkle.releaseNotesURLPattern = QStringLiteral("https://orbit-notes.example.org/downloads/{app}.md");

    profile.githubRelease.enabled = true;
    profile.githubRelease.repoOwnerAndName = QStringLiteral("sample-developer/orbit-notes");
    return profile;
}
