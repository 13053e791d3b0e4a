// Runs a release of "Orbit" over fake engines, with its profile store on HOME/.vellport/profiles.json, up to POINT,
// says so ("held " and the point) and keeps running until it is killed: a copy of the program killed at that moment.
//
// Points: "gitHub" (gh is making the GitHub release), "push" (the website push runs), "pushed" (the push landed and
// the run completed; the store took the completed record, which has not reached the disk), "recorded" (the completed
// record is on disk).
//
// Usage: release_record_holder HOME POINT

#include "FakeReleaseEngines.h"
#include "pipeline/PipelineManager.h"
#include "profiles/ProfileStore.h"
#include "publishing/WebsitePublicationProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <atomic>
#include <cstdio>

namespace {

// The profile store's writer queue, which stops writing once held: the moment before a save reaches the disk.
class HeldWritingQueue : public SerialQueue
{
public:
    void async(std::function<void()> work) override
    {
        if (!m_held)
            m_worker.async(std::move(work));
    }
    void sync(std::function<void()> work) override
    {
        if (!m_held)
            m_worker.sync(std::move(work));
    }
    void hold() { m_held = true; }

private:
    WorkerSerialQueue m_worker {QStringLiteral("release-record-holder")};
    std::atomic<bool> m_held {false};
};

QCoro::Task<PublicationAnswer> neverLiveYet(ReleaseManifest, CancellationToken)
{
    co_return false;
}

void say(const QString &point)
{
    std::printf("held %s\n", point.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: release_record_holder HOME POINT\n");
        return 2;
    }
    const QString home = QString::fromLocal8Bit(argv[1]);
    const QString point = QString::fromLocal8Bit(argv[2]);
    auto engines = std::make_shared<FakeReleaseEngines>(QDir(home).filePath(QStringLiteral("work")));
    const ProjectProfile profile = engines->publishingOrbit(home);
    // What the deployer says once the origin holds the release.
    engines->logLines.insert(QStringLiteral("deploy"),
        {QStringLiteral("Success: Release pushed to origin/main; waiting for the live appcast...")});

    auto queue = std::make_shared<HeldWritingQueue>();
    WebsitePublicationProbe probe(neverLiveYet);
    ProfileStoreEnvironment storeEnvironment;
    storeEnvironment.homeDirectory = home;
    storeEnvironment.probe = &probe;
    storeEnvironment.persistenceQueue = queue;
    ProfileStore store(nullptr, storeEnvironment);

    PipelineEnvironment environment;
    environment.engines = engines;
    environment.sounds = std::make_shared<RecordingSounds>();
    environment.temporaryDirectory = QDir(home).filePath(QStringLiteral("tmp"));
    environment.homeDirectory = home;
    environment.profileStore = &store;
    PipelineManager manager(nullptr, environment);

    const auto completedRecorded = [&store] {
        const QList<ReleaseManifest> releases = store.profiles().value(0).releases();
        return !releases.isEmpty() && !releases.first().recordedBeforePush;
    };
    if (point == QLatin1String("gitHub")) {
        engines->holdAt = QStringLiteral("publishGitHubRelease");
        engines->onHold = [point](const QString &) { say(point); };
    } else if (point == QLatin1String("push")) {
        engines->holdAt = QStringLiteral("deploy");
        engines->onHold = [point](const QString &) { say(point); };
    } else if (point == QLatin1String("pushed")) {
        // Nothing the store saves from the push on reaches the disk.
        engines->holdAt = QStringLiteral("deploy");
        engines->onHold = [queue, engines](const QString &) {
            queue->hold();
            QTimer::singleShot(0, [engines] { engines->release(); });
        };
        QObject::connect(&store, &ProfileStore::profilesChanged, &application, [&, point] {
            if (completedRecorded())
                say(point);
        });
    } else if (point == QLatin1String("recorded")) {
        QObject::connect(&store, &ProfileStore::profilesChanged, &application, [&, point] {
            if (!completedRecorded())
                return;
            QObject::disconnect(&store, &ProfileStore::profilesChanged, &application, nullptr);
            // Once the store has saved what it took: reading the file again first waits for every save.
            QTimer::singleShot(0, &store, [&store, point] {
                store.loadProfiles();
                say(point);
            });
        });
    } else {
        std::fprintf(stderr, "unknown point\n");
        return 2;
    }
    manager.start(*profile.sourceProjectPath, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
        QStringLiteral("1.2.0"), 42, QStringLiteral("- Faster orbits"), profile);
    return application.exec();
}
