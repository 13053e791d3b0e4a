#pragma once

// Whether a profile's Xcode project and website folder still exist, and where the project's updater helper
// source file lies. Runs off the main thread; reads only the file system.

#include "ProjectProfile.h"

#include <QCoroTask>
#include <QDir>
#include <QString>
#include <optional>

struct ProfileFileStatus
{
    bool projectExists = false;
    bool websiteExists = false;
    std::optional<QString> updaterURL;

    friend bool operator==(const ProfileFileStatus &, const ProfileFileStatus &) = default;
};

class ProfileFileInspector
{
public:
    // The folder that "~" stands for.
    explicit ProfileFileInspector(QString homeDirectory = QDir::homePath());

    // Runs on the shared thread pool; never fails.
    QCoro::Task<ProfileFileStatus> inspect(ProjectProfile profile) const;
    // The same inspection on the calling thread.
    ProfileFileStatus inspectNow(const ProjectProfile &profile) const;

private:
    QString m_homeDirectory;
};
