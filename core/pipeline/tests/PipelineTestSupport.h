#pragma once

// A pipeline manager over fake engines, a manual clock, its own notification centre and sound player, with the
// profile of a small app and helpers to run a release and read what it left.

#include "AwaitTask.h"
#include "FakeReleaseEngines.h"
#include "QtPrinters.h"
#include "TestPaths.h"
#include "WaitUntil.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/ManualClock.h"
#include "foundation/VellportError.h"
#include "pipeline/PipelineManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The texts of the log's lines, or of its error lines only.
// The heavy line the log draws between its sections.
inline const QString kLogSeparator = QString(53, QChar(0x2501));

inline QStringList logTexts(const PipelineManager &manager, bool errorsOnly = false)
{
    QStringList texts;
    for (const ReleaseLogEntry &entry : manager.logs()) {
        if (entry.isError || !errorsOnly)
            texts.append(entry.text);
    }
    return texts;
}

// Starts `program`, a holder program of the build that says "held <path>" once it holds what it made, and returns
// that path: a copy of the program in the middle of its work, until it is killed (`killHolder`), as a crash would.
inline QString startHolder(QProcess &holder, const QString &program, const QStringList &arguments)
{
    holder.start(TestPaths::build(program), arguments);
    // A holder that ends without its line fails at once rather than at the limit.
    EXPECT_TRUE(waitUntil([&holder] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }));
    const QString line = QString::fromLocal8Bit(holder.readLine()).trimmed();
    EXPECT_TRUE(line.startsWith(QLatin1String("held "))) << line.toStdString();
    return line.mid(5);
}

inline bool killHolder(QProcess &holder)
{
    holder.kill();
    return waitUntil([&holder] { return holder.state() == QProcess::NotRunning; });
}

// Records what the pipeline reports of a release attempt, as one text per call.
class RecordingMonitor : public MonitoringRecorder
{
public:
    QStringList calls;
    QString releaseID = QStringLiteral("ATTEMPT-1");

    QString releaseStarted(const ProjectProfile &profile) override
    {
        calls.append(QStringLiteral("started ") + profile.appName);
        return releaseID;
    }
    void stageStarted(const QString &stage) override { calls.append(QStringLiteral("stage ") + stage); }
    void stageCompleted(const QString &stage, const QString &outcome) override
    {
        calls.append(QStringLiteral("completed ") + stage + QLatin1Char(' ') + outcome);
    }
    void finishRelease(const std::optional<QString> &id, const QString &outcome, std::exception_ptr error,
        const std::optional<QString> &stage) override
    {
        QString described;
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const VellportError &failure) {
                described = failure.message();
            } catch (...) {
                described = QStringLiteral("?");
            }
        }
        calls.append(
            QStringLiteral("finished %1 %2 [%3] %4")
                .arg(id.value_or(QStringLiteral("-")), outcome, described, stage.value_or(QStringLiteral("-"))));
    }
    void releaseCompleted(const std::optional<QString> &id, bool uploaded) override
    {
        calls.append(QStringLiteral("release completed %1 %2")
                         .arg(id.value_or(QStringLiteral("-")),
                             uploaded ? QStringLiteral("uploaded") : QStringLiteral("packaged")));
    }
};

// What one run is given; each field has the value of a plain full release of "Orbit".
struct RunRequest
{
    std::optional<QString> projectURL;
    AppSourceSelection appSource = AppSourceSelection::workingCopy();
    QString scheme = QStringLiteral("Orbit");
    std::optional<QString> version = QStringLiteral("1.2.0");
    std::optional<qint64> buildNumber = 42;
    QString releaseNotes = QStringLiteral("- Faster orbits");
    PipelineRunKind kind = PipelineRunKind::release;
};

class PipelineFixture
{
public:
    explicit PipelineFixture(std::shared_ptr<MonitoringRecorder> monitoring = nullptr)
        : engines(std::make_shared<FakeReleaseEngines>(folder.filePath(QStringLiteral("work"))))
    {
        QDir().mkpath(projectURL());
        profile = ProjectProfile::forNewApp(
            QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"), folder.filePath(QStringLiteral("output")));
        profile.sourceProjectPath = projectURL();
        environment.engines = engines;
        environment.clock = clock;
        environment.notifications = &notifications;
        environment.sounds = sounds;
        environment.temporaryDirectory = folder.filePath(QStringLiteral("tmp"));
        environment.homeDirectory = folder.filePath(QStringLiteral("home"));
        QDir().mkpath(environment.temporaryDirectory);
        manager = std::make_unique<PipelineManager>(std::move(monitoring), environment);
        QObject::connect(&notifications, &AppNotificationCenter::posted, &context,
            [this](const AppNotification &notice) { notices.append(notice); });
    }

    QString projectURL() const { return folder.filePath(QStringLiteral("Orbit/Orbit.xcodeproj")); }
    QString outputFolder() const { return folder.filePath(QStringLiteral("output")); }

    void run(const RunRequest &request = {})
    {
        awaitTask(manager->runPipeline(request.projectURL.value_or(projectURL()), request.appSource, request.scheme,
            request.version, request.buildNumber, request.releaseNotes, profile, request.kind));
        deliverNotices();
    }

    // App-wide notices are delivered in a later turn of the event loop.
    void deliverNotices()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    QStringList lines() const { return logTexts(*manager); }
    QStringList errorLines() const { return logTexts(*manager, true); }
    // "id:Status:message" of every step.
    QStringList stepSummary() const
    {
        QStringList rows;
        for (const PipelineStep &step : manager->steps())
            rows.append(step.id + QLatin1Char(':') + rawValue(step.status) + QLatin1Char(':') + step.message);
        return rows;
    }
    QList<AppNotification> noticesNamed(const QString &name) const
    {
        QList<AppNotification> named;
        for (const AppNotification &notice : notices) {
            if (notice.name == name)
                named.append(notice);
        }
        return named;
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(700000000.0);
    AppNotificationCenter notifications;
    QObject context;
    QList<AppNotification> notices;
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<FakeReleaseEngines> engines;
    ProjectProfile profile;
    // What the manager was made with, for a test that makes another over the same parts.
    PipelineEnvironment environment;
    std::unique_ptr<PipelineManager> manager;
};

// Where publishToWebsite's release goes.
inline const QString kDeployedDownloads = QStringLiteral("https://orbit.example.org/downloads/");
inline const QString kDeployedFeedURL = kDeployedDownloads + QStringLiteral("appcast.xml");

// A release that publishes its feed and pushes its website, with the delivery the resolver finds in the clone.
inline void publishToWebsite(PipelineFixture &f)
{
    f.profile.sparkle.appcastPath = f.folder.filePath(QStringLiteral("site/downloads/appcast.xml"));
    f.profile.sparkle.downloadURLPattern = kDeployedDownloads + QStringLiteral("{dmg}");
    f.profile.sparkle.minimumSystemVersion = QStringLiteral("13.0");
    f.profile.webDeploy.websiteRepoPath = f.folder.filePath(QStringLiteral("site"));
    f.profile.webDeploy.gitCommitAndPush = true;
    // The website folder is there; the engines stand in for everything done in it.
    QDir().mkpath(f.profile.webDeploy.websiteRepoPath);
    f.engines->app.sparkleFeedURL = kDeployedFeedURL;
    ResolvedDeliveryConfig delivery;
    delivery.websiteRepoURL = f.engines->websiteCheckoutFolder();
    delivery.appcastURL = f.engines->websiteCheckoutFolder() + QStringLiteral("/downloads/appcast.xml");
    delivery.publicAppcastURL = QUrl(kDeployedFeedURL);
    delivery.downloadBaseURL = kDeployedDownloads;
    delivery.downloadURLPattern = kDeployedDownloads + QStringLiteral("{dmg}");
    delivery.releaseNotesURLPattern = kDeployedDownloads + QStringLiteral("{app}.md");
    f.engines->delivery = delivery;
}
