#pragma once

// Shared by the canvas tests: profiles and releases as the rules read them, and a workspace that records what
// the views asked the desktop to open or reveal.

#include "QtPrinters.h"
#include "StudioWorkspace.h"
#include "foundation/ManualClock.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"
#include "profiles/ReleaseManifest.h"
#include "publishing/WebsitePublicationProbe.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

inline ProjectProfile makeProfile(
    const QString &appName, const QString &bundleIdentifier = QStringLiteral("com.example.app"))
{
    ProjectProfile profile = ProjectProfile::forNewApp(appName, bundleIdentifier);
    profile.name = appName + QStringLiteral(" profile");
    return profile;
}

inline ReleaseManifest makeRelease(const QString &appName, const QString &version,
    const QString &build = QStringLiteral("1"), Instant date = 700000000.0)
{
    ReleaseManifest release;
    release.appName = appName;
    release.version = version;
    release.buildNumber = build;
    release.releaseDate = date;
    release.releaseNotes = QStringLiteral("## ") + version;
    return release;
}

inline ReleaseManifest withPublication(ReleaseManifest release, WebsitePublicationState state)
{
    WebsitePublication publication;
    publication.state = state;
    publication.feedURL = QUrl(QStringLiteral("https://example.com/appcast.xml"));
    publication.downloadURL = QUrl(QStringLiteral("https://example.com/app.dmg"));
    release.websitePublication = publication;
    return release;
}

class RecordingStudioWorkspace : public StudioWorkspace
{
public:
    bool openURL(const QUrl &url) override
    {
        openedURLs.append(url);
        return true;
    }
    void selectFile(const QString &path, const QString &rootPath) override
    {
        selectedFiles.append(path);
        rootPaths.append(rootPath);
    }

    QList<QUrl> openedURLs;
    QStringList selectedFiles;
    QStringList rootPaths;
};

// Puts a recording workspace in place of the desktop's for the test's lifetime.
struct ScopedRecordingWorkspace
{
    ScopedRecordingWorkspace() { StudioWorkspace::setShared(workspace); }
    ~ScopedRecordingWorkspace() { StudioWorkspace::setShared(nullptr); }

    std::shared_ptr<RecordingStudioWorkspace> workspace = std::make_shared<RecordingStudioWorkspace>();
};

// A publication probe whose checks wait until the test opens the gate (a second on its clock), then answer
// `answer`; nothing goes to the network.
struct GatedProbe
{
    bool answer = true;
    QStringList checkedIDs;
    std::shared_ptr<ManualClock> gate = std::make_shared<ManualClock>();
    WebsitePublicationProbe probe {
        [this](ReleaseManifest manifest, CancellationToken) -> QCoro::Task<PublicationAnswer> {
            checkedIDs.append(manifest.id());
            auto opened = gate->sleep(std::chrono::seconds(1));
            co_await opened;
            co_return answer;
        },
        std::make_shared<ManualClock>()};

    ProfileStoreEnvironment environment()
    {
        ProfileStoreEnvironment environment;
        environment.probe = &probe;
        return environment;
    }
};
