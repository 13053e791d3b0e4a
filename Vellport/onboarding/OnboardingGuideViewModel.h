#pragma once

// The onboarding guide's state machine: whether the guide runs, at which stage and action, and which app it
// follows. It starts on a first launch without apps, follows the studio (selected app and step) as the main
// window reports it, steps between actions, ends when skipped or when its app has shipped a release, and starts
// again on request. Every change of progress is reported to the usage recorder and stored. Main thread.

#include "OnboardingGuideAction.h"
#include "analytics/MonitoringRecorder.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class OnboardingGuideViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main window owns the guide.")
    Q_PROPERTY(int actionIndex READ actionIndex NOTIFY actionIndexChanged)
    // -1 while no stage is active.
    Q_PROPERTY(int activeStage READ activeStageValue NOTIFY progressChanged)

public:
    // The studio as the guide sees it.
    struct Signals
    {
        std::optional<QUuid> profileID;
        StudioStep route = StudioStep::xcodeScheme;
    };

    OnboardingGuideViewModel(std::shared_ptr<UserDefaults> defaults, const QString &key, QObject *parent = nullptr);

    int actionIndex() const { return m_actionIndex; }
    const std::optional<OnboardingProgress> &progress() const { return m_progress; }
    // The stage while the progress is present and active.
    std::optional<OnboardingStage> activeStage() const;
    int activeStageValue() const;
    const std::shared_ptr<MonitoringRecorder> &monitoring() const { return m_monitoring; }
    void setMonitoring(std::shared_ptr<MonitoringRecorder> monitoring) { m_monitoring = std::move(monitoring); }
    const OnboardingProgressStore &store() const { return m_store; }

    // On a first launch (no progress yet): runs without apps, ends at once with apps.
    void startIfNeeded(qsizetype profileCount);
    // Records, publishes and stores a new progress; the action starts over with a new stage or a restart.
    void commit(const OnboardingProgress &progress, bool abandoned = false, bool restarted = false);
    // Starts again as a replay: at build for the app, at addApp without one.
    void replay(const std::optional<QUuid> &profileID);
    // At addApp: take the app and go on to build.
    void useSelectedApp(const QUuid &profileID);
    void nextAction();
    // The action before; at a stage's first action the last action of the stage before, when it can go back.
    void previousAction();
    // Follows the studio: an app chosen at addApp, or, with followRoute, another stage's step of its own app.
    void evaluate(const Signals &studio, bool followRoute);
    // The app has shipped a release: a guide following it (or no app) ends at distribute.
    void completeAfterRelease(const QUuid &profileID);

Q_SIGNALS:
    void actionIndexChanged();
    void progressChanged();

private:
    void setActionIndex(int index);

    int m_actionIndex = 0;
    std::optional<OnboardingProgress> m_progress;
    std::shared_ptr<MonitoringRecorder> m_monitoring;
    OnboardingProgressStore m_store;
};
