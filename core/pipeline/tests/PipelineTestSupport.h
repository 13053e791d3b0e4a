#pragma once

// A pipeline manager over fake engines, a manual clock, its own notification centre and sound player, with the
// profile of a small app and helpers to run a release and read what it left.

#include "AwaitTask.h"
#include "FakeReleaseEngines.h"
#include "QtPrinters.h"
#include "foundation/ManualClock.h"
#include "pipeline/PipelineManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class RecordingSounds : public SystemSoundPlayer
{
public:
    bool active = true;
    QStringList played;
    bool isApplicationActive() const override { return active; }
    void play(const QString &name) override { played.append(name); }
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
        PipelineEnvironment environment;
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

    QStringList lines() const
    {
        QStringList texts;
        for (const ReleaseLogEntry &entry : manager->logs())
            texts.append(entry.text);
        return texts;
    }
    QStringList errorLines() const
    {
        QStringList texts;
        for (const ReleaseLogEntry &entry : manager->logs()) {
            if (entry.isError)
                texts.append(entry.text);
        }
        return texts;
    }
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
    std::unique_ptr<PipelineManager> manager;
};
