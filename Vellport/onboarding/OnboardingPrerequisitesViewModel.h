#pragma once

// The prerequisite checks of the onboarding guide: the last result of the checker, and the one warning sentence
// a stage's coach mark shows under its instruction when a tool it needs is missing. A new refresh supersedes the
// one before it, so a slower, older check can never bring back a state a newer one has already replaced. Main
// thread.

#include "OnboardingPrerequisiteChecking.h"
#include "foundation/ReadsInFlight.h"
#include "onboarding/OnboardingProgress.h"
#include "profiles/ProjectProfile.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class OnboardingPrerequisitesViewModel : public QObject, public ReadsInFlight
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main window owns the prerequisite checks.")
    Q_PROPERTY(bool hasXcode READ hasXcode NOTIFY changed)
    Q_PROPERTY(bool hasCommandLineTools READ hasCommandLineTools NOTIFY changed)
    Q_PROPERTY(GitHubState githubState READ githubState NOTIFY changed)

public:
    enum class GitHubState { notInstalled, notAuthenticated, authenticated };
    Q_ENUM(GitHubState)

    static inline const QString xcodeUnavailableHint = QStringLiteral(
        "Full Xcode is unavailable. If Xcode is installed, run 'sudo xcode-select -s "
        "/Applications/Xcode.app/Contents/Developer' or choose Xcode in Xcode Settings \u2794 Locations.");
    static inline const QString commandLineToolsMissingHint
        = QStringLiteral("Xcode Command Line Tools are missing. Install Xcode, open it once, and select its tools in "
                         "Xcode Settings before building.");
    static inline const QString sparkleKeyMissingHint
        = QStringLiteral("The Sparkle signing key is missing. Use Automated 1-Click Setup to create a key and "
                         "integrate updates with your app.");
    static inline const QString gitHubCLIMissingHint
        = QStringLiteral("This GitHub distribution path needs GitHub CLI (gh). Install it from the GitHub setup "
                         "panel, then check again.");
    static inline const QString gitHubCLISignedOutHint
        = QStringLiteral("GitHub CLI is installed but not signed in. Choose Fast Web Login in the GitHub setup "
                         "panel, then check again.");

    // The live checker when null. Until the first check ends, Xcode and its tools count as present and `gh` as
    // not installed.
    explicit OnboardingPrerequisitesViewModel(
        std::shared_ptr<const OnboardingPrerequisiteChecking> checker = nullptr, QObject *parent = nullptr);
    ~OnboardingPrerequisitesViewModel() override;

    bool hasXcode() const { return m_hasXcode; }
    bool hasCommandLineTools() const { return m_hasCommandLineTools; }
    GitHubState githubState() const { return m_githubState; }
    // A check has published its result: the values are the tools' own, no longer the assumptions above.
    bool hasChecked() const { return m_hasChecked; }

    // Checks again and publishes the result, unless a newer refresh has started meanwhile (which cancels this
    // one). Never fails.
    QCoro::Task<void> refresh();
    // Starts a refresh that nobody waits for.
    Q_INVOKABLE void startRefresh();
    // The check of the developer tools, while it runs.
    QStringList readsInFlight() const override
    {
        return m_running ? QStringList {QStringLiteral("developer tools check")} : QStringList {};
    }

    // The app publishes through GitHub (a GitHub release, or a GitHub Pages website), which needs the tool signed in.
    static bool publishesThroughGitHub(const ProjectProfile &profile);

    // The warning for the stage, or nothing.
    std::optional<QString> hint(
        OnboardingStage stage, const std::optional<ProjectProfile> &profile, bool hasSparkleKey) const;

Q_SIGNALS:
    void changed();

private:
    void publish(const OnboardingPrerequisiteStatus &status);

    bool m_hasCommandLineTools = true;
    bool m_hasXcode = true;
    GitHubState m_githubState = GitHubState::notInstalled;
    bool m_hasChecked = false;
    std::shared_ptr<const OnboardingPrerequisiteChecking> m_checker;
    quint64 m_generation = 0;
    std::optional<CancellationSource> m_running;
};
