#pragma once

// The one entry for usage events. It follows release attempts under their monitoring release id from the start,
// through every pipeline stage, to their end or their verified publication, and reports the program's own update,
// the onboarding guide's progress, help and feature use. It sends nothing while its client reports analytics as
// disabled, and keeps its follow-up state in the user defaults under keys beginning "monitoring.". Main thread.
// The operations are virtual so that callers' tests can stand in a recording recorder.

#include "analytics/AnalyticsClient.h"
#include "analytics/MonitoringDefaultsKey.h"
#include "foundation/Clock.h"
#include "foundation/UserDefaults.h"
#include "onboarding/OnboardingProgress.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

struct ProjectProfile;

class MonitoringRecorder
{
public:
    // Without arguments: the disabled client and no user defaults, so it reads, stores and sends nothing.
    explicit MonitoringRecorder(std::shared_ptr<AnalyticsClient> client = nullptr,
        std::shared_ptr<UserDefaults> defaults = nullptr, std::shared_ptr<Clock> now = nullptr);
    virtual ~MonitoringRecorder() = default;

    const std::shared_ptr<AnalyticsClient> &client() const { return m_client; }
    bool isEnabled() const { return m_client->isEnabled(); }

    // Release attempts (the pipeline and the profile store).

    // Begins following an attempt (attempts still running end as "unconfirmed"), sends "release_started" and
    // opens the stage "preflight". Always gives a new release id; with analytics off nothing is followed.
    virtual QString releaseStarted(const ProjectProfile &profile);
    // Remembers the stage's start for the attempt being run.
    virtual void stageStarted(const QString &stage);
    // Sends "release_stage_completed" for a stage whose start was remembered.
    virtual void stageCompleted(const QString &stage, const QString &outcome);
    // Ends the attempt followed under the id: closes its open stages and sends "release_finished" with the
    // outcome, the stage and the error's category. Nothing happens when the id is absent or no attempt is
    // followed under it, so a second call has no effect.
    virtual void finishRelease(const std::optional<QString> &releaseID, const QString &outcome,
        std::exception_ptr error, const std::optional<QString> &stage);
    // The run ended well: an uploaded release sends "release_uploaded" and waits for its publication check,
    // any other ends as "packaged".
    virtual void releaseCompleted(const std::optional<QString> &releaseID, bool uploaded);

    // Usage of the studio, help, the program's own updates and the onboarding guide.

    // "feature_used" {feature} for the studio steps that count as features.
    virtual void featureUsed(const QString &feature);
    // "help_opened" {screen, topic} through the filtered capture.
    virtual void helpOpened(const QString &screen, const QString &topic);
    virtual void updateStarted(const QString &targetBuild);
    virtual void updateDownloaded(const QString &targetBuild);
    virtual void updateFinished(bool cancelled, std::exception_ptr error);
    // The guide's set-up attempt: "setup_started", "setup_step_completed" and "setup_abandoned". These skip
    // the value filter (the client's name and key allow-list still applies).
    virtual void recordOnboardingProgress(const std::optional<OnboardingProgress> &previous,
        const OnboardingProgress &current, bool abandoned, bool restarted);
    // "app_launched" {existing_installation}.
    virtual void appLaunched(bool existingInstallation);

    // Hands the event to the client only when analytics is on, the name and every key are allowed and every
    // value meets its key's rule. True when it was handed over.
    bool captureAllowed(const QString &event, const QMap<QString, QString> &properties);

    // Drops every attempt, update and set-up being followed (the user withdrew the usage consent).
    void forgetFollowUpState();

    // The category of an error as sent in "error_category": a fixed word, never the error's text.
    static std::optional<QString> errorCategory(std::exception_ptr error);
    // The word of an onboarding stage in "setup_step".
    static QString setupStepName(OnboardingStage stage);

private:
    QJsonObject loadAttempts() const;
    void storeAttempts(const QJsonObject &attempts);
    // The attempt being run, read once with every followed attempt so that a change can be stored back.
    struct RunningAttempt
    {
        QString id;
        QJsonObject attempts;
        QJsonObject attempt;
    };
    // Nothing while analytics is off or no attempt is running.
    std::optional<RunningAttempt> runningAttempt() const;
    void endAttempt(const QString &releaseID, const QJsonObject &attempt, const QString &outcome,
        const std::optional<QString> &errorCategory, const std::optional<QString> &stage);
    void closeStages(const QString &releaseID, const QJsonObject &attempt, const QString &outcome);
    void loadSetupState();
    static QString newID();

    std::shared_ptr<AnalyticsClient> m_client;
    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<Clock> m_clock;
    std::optional<QString> m_setupAttemptID;
    QList<int> m_reportedSetupStages;
};
