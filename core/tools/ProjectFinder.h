#pragma once

// File-system searches for an app's sources: the Info.plist files under a source folder, and the Xcode
// projects and workspaces in the user's Documents folder. They run no tool and never fail.

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

struct DiscoveredProject
{
    // The last path component of `url` without its extension.
    QString name;
    // The ".xcodeproj" or ".xcworkspace" found.
    QString url;
    bool isWorkspace = false;

    const QString &id() const { return url; }
    friend bool operator==(const DiscoveredProject &, const DiscoveredProject &) = default;
};

inline size_t qHash(const DiscoveredProject &project, size_t seed = 0)
{
    return qHashMulti(seed, project.name, project.url, project.isWorkspace);
}

class ProjectFinder
{
public:
    static constexpr qsizetype discoveryLimit = 12;

    // Every "Info.plist" below `root` in walk order, leaving out build output, dependencies, hidden folders,
    // projects and workspaces.
    static QList<QString> findInfoPlists(const QString &root);

    // At most 12 projects and workspaces at most three levels below "Documents" in `homeDirectory`
    // (empty: the user's home folder), in walk order.
    static QCoro::Task<QList<DiscoveredProject>> discoverProjects(QString homeDirectory = {});
};
