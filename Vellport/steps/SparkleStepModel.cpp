/*
 * Backs the two update screens, the set-up step and the card of an integrated app, over a base
 * that holds their view model and preview flag. The getters combine the shown profile with the
 * view model's key, progress and outcome and keep no copies. setUp() and reapply() hand the
 * profile to the same setUpSparkle() call, and its effects come back through the view model
 * signals the base forwards as changed(). The two feed fields bypass the view model and are
 * written to the profile through edit().
 */
#include "SparkleStepModel.h"

#include "StudioBinding.h"
#include "profiles/VellportLocalization.h"

namespace {

QString sparkleText(const char *key)
{
    return VellportLocalization::string(QString::fromUtf8(key));
}

} // namespace

// Repeats the call in componentSnippet as plain text, so a change to one has to be made in the
// other.
const QString SparkleVerifiedCardModel::exampleSnippet = QStringLiteral(
    "struct SettingsView: View {\n"
    "    var body: some View {\n"
    "        Form {\n"
    "            Section(\"Updates\") {\n"
    "                CheckForUpdatesButton()\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}");

void SparkleProfileModel::setViewModel(SparkleViewModel *viewModel)
{
    if (StudioBinding::follow(m_viewModel, viewModel, this, [this](SparkleViewModel *followed) {
            // The braced list needs all four signals to have the same signature; one with other
            // parameters has to be connected on its own.
            for (auto signal : {&SparkleViewModel::hasSparklePrivKeyChanged, &SparkleViewModel::isInjectingSparkleChanged,
                     &SparkleViewModel::sparkleInjectionStatusChanged,
                     &SparkleViewModel::isSparkleFullyConfiguredChanged})
                connect(followed, signal, this, &StepProfileModel::changed);
        }))
        Q_EMIT inputsChanged();
}

void SparkleProfileModel::setOnboardingPreview(bool preview)
{
    // Setting the same value again stays silent, so bindings are not evaluated for nothing.
    if (m_isOnboardingPreview == preview)
        return;
    m_isOnboardingPreview = preview;
    Q_EMIT inputsChanged();
}

QString SparkleStepModel::subtitle() const
{
    const auto shown = profile();
    // The name goes in after the lookup, so the key is the same for every app. With no app shown
    // the name is empty.
    return sparkleText("Configure signed in-app updates for %1.").arg(shown ? shown->appName : QString());
}

QString SparkleStepModel::setUpDescription() const
{
    const auto shown = profile();
    return sparkleText(
        "Vellport will generate an Ed25519 signing keypair and automatically inject Sparkle into %1's Xcode project.")
        .arg(shown ? shown->appName : QString());
}

bool SparkleStepModel::isVerified() const
{
    const auto shown = profile();
    // The project is searched only once a key is known.
    return shown && viewModel() && viewModel()->hasSparklePrivKey() && viewModel()->updaterFileURL(*shown).has_value();
}

bool SparkleStepModel::isInjecting() const
{
    return viewModel() && viewModel()->isInjectingSparkle();
}

bool SparkleStepModel::canSetUp() const
{
    const auto shown = profile();
    // Any stored path counts, even an empty one, and a running injection turns the button off. The
    // preview flag is not asked, so the button can look enabled there while setUp() returns early.
    return shown && shown->sourceProjectPath.has_value() && viewModel() && !isInjecting();
}

QString SparkleStepModel::setUpTitle() const
{
    return isInjecting() ? sparkleText("Configuring Sparkle...") : sparkleText("Set Up Sparkle Auto-Updates");
}

InjectionStatusLine SparkleStepModel::statusLine() const
{
    // Without a view model the line is a default one.
    return viewModel() ? InjectionStatusLine::of(viewModel()->sparkleInjectionStatus()) : InjectionStatusLine();
}

QString SparkleStepModel::downloadURLPattern() const
{
    const auto shown = profile();
    return shown ? shown->sparkle.downloadURLPattern : QString();
}

QString SparkleStepModel::appcastPath() const
{
    const auto shown = profile();
    return shown ? shown->sparkle.appcastPath : QString();
}

void SparkleStepModel::appear()
{
    if (viewModel() && !isOnboardingPreview())
        viewModel()->refreshKeyState();
}

void SparkleStepModel::setUp()
{
    const auto shown = profile();
    if (isOnboardingPreview() || !shown || !viewModel())
        return;
    viewModel()->setUpSparkle(*shown);
}

void SparkleStepModel::setDownloadURLPattern(const QString &text)
{
    // Stored exactly as typed, with no trimming or check, so the profile also holds half-typed
    // patterns.
    edit([&text](ProjectProfile &profile) { profile.sparkle.downloadURLPattern = text; });
}

void SparkleStepModel::setAppcastPath(const QString &text)
{
    edit([&text](ProjectProfile &profile) { profile.sparkle.appcastPath = text; });
}

QString SparkleVerifiedCardModel::reapplyTitle() const
{
    return viewModel() && viewModel()->isInjectingSparkle() ? sparkleText("Reapplying…")
                                                            : sparkleText("Reapply integration…");
}

bool SparkleVerifiedCardModel::canReapply() const
{
    // Asks only about the view model; a missing profile is caught in reapply() itself.
    return viewModel() && !viewModel()->isInjectingSparkle();
}

InjectionStatusLine SparkleVerifiedCardModel::failureLine() const
{
    const InjectionStatusLine line
        = viewModel() ? InjectionStatusLine::of(viewModel()->sparkleInjectionStatus()) : InjectionStatusLine();
    // Any line that is not a failure is replaced by a default one, so progress and success do not
    // show on this card.
    return line.isFailure ? line : InjectionStatusLine();
}

void SparkleVerifiedCardModel::reapply()
{
    const auto shown = profile();
    if (isOnboardingPreview() || !shown || !viewModel())
        return;
    viewModel()->setUpSparkle(*shown);
}
