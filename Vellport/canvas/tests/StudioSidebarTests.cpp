/*
 * Checks how a list of app profiles is filtered by search text, and how a list model presents the
 * store's profiles and passes actions back. The filter is tested alone on a plain list, then
 * through the model, which must follow changes made directly in the store. Selection goes from a
 * row's ID text to the store and back to the model. Revealing a project ends in a recording
 * workspace whose lists show which paths were requested.
 */
#include "CanvasTestSupport.h"
#include "StudioSidebarFilter.h"
#include "StudioSidebarModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The third app is shown as "Mailer" but its profile name is "Painting helper", so a search that
// wrongly read the profile name would find it under "PAINT" or "helper".
QList<ProjectProfile> apps()
{
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"), QStringLiteral("com.jane.notes"));
    ProjectProfile paint = makeProfile(QStringLiteral("Paint Pro"), QStringLiteral("org.studio.paint"));
    ProjectProfile mail = makeProfile(QStringLiteral("Mailer"), QStringLiteral("com.jane.mail"));
    mail.name = QStringLiteral("Painting helper");
    return {notes, paint, mail};
}

// Reduces profiles to their app names, keeping order, so a comparison checks both which profiles
// passed and their sequence.
QStringList names(const QList<ProjectProfile> &profiles)
{
    QStringList list;
    for (const ProjectProfile &profile : profiles)
        list.append(profile.appName);
    return list;
}

} // namespace

TEST(StudioSidebarFilter, FiltersByAppNameOrBundleIdentifierInTheStoresOrder)
{
    const QList<ProjectProfile> profiles = apps();
    const std::pair<const char *, QStringList> cases[] = {
        {"", {"Notes", "Paint Pro", "Mailer"}},
        {"  \n\t", {"Notes", "Paint Pro", "Mailer"}},
        {"PAINT", {"Paint Pro"}},
        {"com.jane", {"Notes", "Mailer"}},
        {"ER", {"Mailer"}},
        // The profile's own name is not searched.
        {"helper", {}},
        {"zzz", {}},
        // Blanks around a word take part.
        {" Pro", {"Paint Pro"}},
        {" Notes", {}},
    };
    // Case is ignored, so "ER" finds "Mailer", while "com.jane" matches two bundle identifiers.
    // Text made only of blanks filters nothing, yet " Notes" finds nothing because its leading
    // blank must match too.
    for (const auto &[search, expected] : cases)
        EXPECT_EQ(names(StudioSidebarFilter::filteredProfiles(profiles, QString::fromLatin1(search))), expected)
            << '"' << search << '"';
}

TEST(StudioSidebarModel, RowsFollowTheFilterAndTheStore)
{
    // The store is declared before the model that is given its address, so it is destroyed after
    // it.
    ProfileStore store(apps());
    StudioSidebarModel model;
    model.setProfileStore(&store);
    EXPECT_EQ(model.count(), 3);
    EXPECT_TRUE(model.hasProfiles());

    // No row matches, but hasProfiles() stays true: it tells an empty store from a search without
    // results.
    model.setSearchText(QStringLiteral("zzz"));
    EXPECT_EQ(model.count(), 0);
    EXPECT_TRUE(model.hasProfiles());
    model.setSearchText(QString());
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(model.data(model.index(1), StudioSidebarModel::AppNameRole), QStringLiteral("Paint Pro"));
    EXPECT_EQ(model.data(model.index(1), StudioSidebarModel::BundleIdentifierRole), QStringLiteral("org.studio.paint"));

    // An empty store shows the empty state, also while the filter holds text.
    model.setSearchText(QStringLiteral("Notes"));
    store.setProfiles({});
    EXPECT_FALSE(model.hasProfiles());
}

TEST(StudioSidebarModel, ChoosingARowSelectsItsAppInTheStore)
{
    const QList<ProjectProfile> profiles = apps();
    ProfileStore store(profiles);
    // Starts with no selection, which the model reports as empty text, so the later selection can
    // only come from select().
    store.setSelectedProfileID(std::nullopt);
    StudioSidebarModel model;
    model.setProfileStore(&store);
    EXPECT_TRUE(model.selectedProfileID().isEmpty());

    QSignalSpy selection(&model, &StudioSidebarModel::selectedProfileIDChanged);
    const QString paint = model.data(model.index(1), StudioSidebarModel::ProfileIDRole).toString();
    model.select(paint);
    EXPECT_EQ(store.selectedProfileID(), profiles.at(1).id);
    EXPECT_EQ(model.selectedProfileID(), paint);
    // Only a lower bound, so the test does not depend on how many times one selection is
    // announced.
    EXPECT_GE(selection.count(), 1);
}

TEST(StudioSidebarModel, RevealShowsTheProjectWithTheHomeFolderExpanded)
{
    ScopedRecordingWorkspace recording;
    QList<ProjectProfile> profiles = apps();
    profiles[0].sourceProjectPath = QStringLiteral("~/Code/Notes/Notes.xcodeproj");
    profiles[1].sourceProjectPath = QStringLiteral("/Volumes/Gone/Paint.xcodeproj");
    profiles[2].sourceProjectPath.reset();
    ProfileStore store(profiles);
    StudioSidebarModel model;
    model.setProfileStore(&store);
    model.setHomeDirectory(QStringLiteral("/home/jane"));

    // Asks for all three apps, the last without a project path.
    for (const ProjectProfile &profile : profiles)
        model.revealProject(profile.id.toString(QUuid::WithoutBraces));
    // With home set to /home/jane, the "~" path is expanded and the absolute one passes unchanged.
    // Two entries for three calls show that the app without a path requests nothing.
    EXPECT_EQ(recording.workspace->selectedFiles,
        (QStringList {
            QStringLiteral("/home/jane/Code/Notes/Notes.xcodeproj"), QStringLiteral("/Volumes/Gone/Paint.xcodeproj")}));
    EXPECT_EQ(recording.workspace->rootPaths, (QStringList {QString(), QString()}));
}
