#pragma once

// How the onboarding guide learns whether the tools outside the program are ready: full Xcode, the selected
// command-line tools, and the GitHub command-line tool with its sign-in. The live checker runs the tools; tests
// stand in their own answers.

#include "foundation/Cancellation.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QStringList>

struct OnboardingPrerequisiteStatus
{
    bool hasXcode = false;
    bool hasCommandLineTools = false;
    bool isGitHubCLIInstalled = false;
    bool isGitHubCLIAuthenticated = false;

    bool operator==(const OnboardingPrerequisiteStatus &) const = default;
};

class OnboardingPrerequisiteChecking
{
public:
    virtual ~OnboardingPrerequisiteChecking() = default;
    // Never fails: a tool that cannot be run counts as missing. Throws CancellationError only when cancelled.
    virtual QCoro::Task<OnboardingPrerequisiteStatus> check(CancellationToken cancel) const = 0;
};

// Runs `xcodebuild -version`, `xcode-select -p` and, when `gh` is installed at one of its known places,
// `gh auth status`, one after the other, without a time limit; only the exit status counts.
class LiveOnboardingPrerequisiteChecker : public OnboardingPrerequisiteChecking
{
public:
    // `ghPaths`: where `gh` counts as installed (the code-hosting installer's places when empty).
    explicit LiveOnboardingPrerequisiteChecker(ProcessRunner runner = ProcessRunner(), QStringList ghPaths = {});

    QCoro::Task<OnboardingPrerequisiteStatus> check(CancellationToken cancel) const override;

private:
    ProcessRunner m_runner;
    QStringList m_ghPaths;
};
