#pragma once

// Shared by the onboarding tests: a usage recorder that keeps the guide's calls, and a prerequisite checker
// whose answers the test hands out one check at a time.

#include "AnalyticsTestSupport.h"
#include "OnboardingPrerequisiteChecking.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/ManualClock.h"

#include <QList>
#include <QStringList>
#include <deque>

class RecordingRecorder : public MonitoringRecorder
{
public:
    struct ProgressCall
    {
        std::optional<OnboardingProgress> previous;
        OnboardingProgress current;
        bool abandoned = false;
        bool restarted = false;
    };

    void recordOnboardingProgress(const std::optional<OnboardingProgress> &previous,
        const OnboardingProgress &current, bool abandoned, bool restarted) override
    {
        progressCalls.append({previous, current, abandoned, restarted});
    }
    void helpOpened(const QString &screen, const QString &topic) override
    {
        helpTopics.append(screen + QLatin1Char('/') + topic);
    }

    QList<ProgressCall> progressCalls;
    QStringList helpTopics;
};

// Each check takes the next scripted answer and waits its delay on the clock the test advances; a cancelled
// check ends at once with the cancellation.
class ScriptedPrerequisiteChecker : public OnboardingPrerequisiteChecking
{
public:
    struct Answer
    {
        OnboardingPrerequisiteStatus status;
        double delay = 0;
    };

    QCoro::Task<OnboardingPrerequisiteStatus> check(CancellationToken cancel) const override
    {
        ++checks;
        Answer answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (answer.delay > 0) {
            auto wait = clock->sleep(std::chrono::milliseconds(qint64(answer.delay * 1000)), cancel);
            co_await wait;
        }
        co_return answer.status;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    mutable std::deque<Answer> answers;
    mutable int checks = 0;
};
