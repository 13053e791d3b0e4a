/*
 * Asks the command-line tools what is ready and turns the answers into the guide's state and
 * hints. The checker runs its commands in sequence and reduces each to success or failure. The
 * view model's refresh starts a check, drops the result if a newer refresh or the model's end
 * overtook it, and otherwise passes it to publish. The hint method reads only the published state,
 * so it runs no tool itself.
 */
#include "OnboardingPrerequisitesViewModel.h"

#include "foundation/VellportError.h"
#include "publishing/GitHubCLIInstaller.h"

#include <QPointer>

namespace onboarding_prerequisite_runs {

// Whether the tool ran and exited with status 0; a tool that cannot be started counts as a failure.
QCoro::Task<bool> succeeds(ProcessRunner runner, QString command, QStringList arguments, CancellationToken cancel)
{
    // Cancellation has its own handler ahead of the general one, so it reaches the caller as an
    // exception instead of being counted as a missing tool.
    try {
        auto run = runner.run(std::move(command), std::move(arguments), {}, cancel);
        const ProcessResult result = co_await run;
        co_return result.exitCode == 0;
    } catch (const CancellationError &) {
        throw;
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace onboarding_prerequisite_runs

LiveOnboardingPrerequisiteChecker::LiveOnboardingPrerequisiteChecker(ProcessRunner runner, QStringList ghPaths)
    : m_runner(std::move(runner))
    , m_ghPaths(ghPaths.isEmpty() ? GitHubCLIInstaller::installationPaths() : std::move(ghPaths))
{
}

QCoro::Task<OnboardingPrerequisiteStatus> LiveOnboardingPrerequisiteChecker::check(CancellationToken cancel) const
{
    using onboarding_prerequisite_runs::succeeds;
    // The coroutine may outlive the checker; it works on copies.
    const ProcessRunner runner = m_runner;
    const QStringList ghPaths = m_ghPaths;
    OnboardingPrerequisiteStatus status;
    auto xcode = succeeds(runner, QStringLiteral("xcodebuild"), {QStringLiteral("-version")}, cancel);
    status.hasXcode = co_await xcode;
    auto tools = succeeds(runner, QStringLiteral("xcode-select"), {QStringLiteral("-p")}, cancel);
    status.hasCommandLineTools = co_await tools;
    status.isGitHubCLIInstalled = GitHubCLIInstaller::isInstalled(ghPaths);
    // Without gh the sign-in question is not asked, and isGitHubCLIAuthenticated keeps its default
    // of false.
    if (status.isGitHubCLIInstalled) {
        auto signedIn = succeeds(runner, QStringLiteral("gh"), {QStringLiteral("auth"), QStringLiteral("status")}, cancel);
        status.isGitHubCLIAuthenticated = co_await signedIn;
    }
    co_return status;
}

// A null checker is replaced here, so refresh can use m_checker without testing it.
OnboardingPrerequisitesViewModel::OnboardingPrerequisitesViewModel(
    std::shared_ptr<const OnboardingPrerequisiteChecking> checker, QObject *parent)
    : QObject(parent)
    , m_checker(checker ? std::move(checker) : std::make_shared<LiveOnboardingPrerequisiteChecker>())
{
}

OnboardingPrerequisitesViewModel::~OnboardingPrerequisitesViewModel()
{
    // The waiting coroutine is not ended here. When it resumes it either gets the cancellation or
    // finds its QPointer null, and returns without touching the model.
    if (m_running)
        m_running->cancel();
}

QCoro::Task<void> OnboardingPrerequisitesViewModel::refresh()
{
    // A new refresh cancels the one before; the older one then publishes nothing.
    if (m_running)
        m_running->cancel();
    m_running.emplace();
    // Each refresh remembers its own number. If refresh 1 is still waiting when refresh 2 starts,
    // m_generation becomes 2, and refresh 1 later sees 1 != 2 and stops.
    const quint64 generation = ++m_generation;
    const CancellationToken cancel = m_running->token();
    // This copy keeps the checker alive across the wait even if the model is destroyed meanwhile.
    const std::shared_ptr<const OnboardingPrerequisiteChecking> checker = m_checker;
    QPointer<OnboardingPrerequisitesViewModel> self(this);
    OnboardingPrerequisiteStatus status;
    try {
        auto check = checker->check(cancel);
        status = co_await check;
    } catch (const CancellationError &) {
        // Leaves m_running alone: after a cancellation it belongs to the newer refresh, or the
        // model is gone.
        co_return;
    }
    // The model may have been destroyed during the wait, so self is tested before any member is
    // read, and members are reached only through self from here on.
    if (!self || self->m_generation != generation || cancel.isCancelled())
        co_return;
    // Cleared before publishing, so a receiver of changed() that asks readsInFlight no longer sees
    // this check.
    self->m_running.reset();
    self->publish(status);
}

void OnboardingPrerequisitesViewModel::startRefresh()
{
    // The task runs on by itself; a newer refresh or the model's end cancels it.
    refresh();
}

void OnboardingPrerequisitesViewModel::publish(const OnboardingPrerequisiteStatus &status)
{
    const GitHubState github = !status.isGitHubCLIInstalled ? GitHubState::notInstalled
        : status.isGitHubCLIAuthenticated                  ? GitHubState::authenticated
                                                           : GitHubState::notAuthenticated;
    // The first result is announced even when it equals the starting values, because m_hasChecked
    // is still false. Later equal results emit nothing.
    if (m_hasChecked && m_hasXcode == status.hasXcode && m_hasCommandLineTools == status.hasCommandLineTools
        && m_githubState == github)
        return;
    m_hasChecked = true;
    m_hasXcode = status.hasXcode;
    m_hasCommandLineTools = status.hasCommandLineTools;
    m_githubState = github;
    Q_EMIT changed();
}

bool OnboardingPrerequisitesViewModel::publishesThroughGitHub(const ProjectProfile &profile)
{
    return profile.githubRelease.enabled || profile.webDeploy.provider == WebHostingProvider::githubPages;
}

std::optional<QString> OnboardingPrerequisitesViewModel::hint(
    OnboardingStage stage, const std::optional<ProjectProfile> &profile, bool hasSparkleKey) const
{
    switch (stage) {
    case OnboardingStage::addApp:
    case OnboardingStage::build:
        // Only one hint is given at a time: when both are missing, the one about Xcode wins.
        if (!m_hasXcode)
            return xcodeUnavailableHint;
        if (!m_hasCommandLineTools)
            return commandLineToolsMissingHint;
        return std::nullopt;
    case OnboardingStage::signing:
    case OnboardingStage::dmg:
    case OnboardingStage::notes:
        return std::nullopt;
    case OnboardingStage::updates:
        return hasSparkleKey ? std::nullopt : std::optional<QString>(sparkleKeyMissingHint);
    case OnboardingStage::distribute:
        // Without a profile nothing shows that GitHub is used, so no hint is given.
        if (!profile || !publishesThroughGitHub(*profile))
            return std::nullopt;
        switch (m_githubState) {
        case GitHubState::notInstalled:
            return gitHubCLIMissingHint;
        case GitHubState::notAuthenticated:
            return gitHubCLISignedOutHint;
        case GitHubState::authenticated:
            return std::nullopt;
        }
    }
    // Reached only for a value that none of the cases names.
    return std::nullopt;
}
