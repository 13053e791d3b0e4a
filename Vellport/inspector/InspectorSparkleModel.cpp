#include "InspectorSparkleModel.h"

#include "SparkleViewModel.h"
#include "StudioColors.h"
#include "StudioWorkspace.h"
#include "profiles/ProjectPaths.h"

InspectorSparkleModel::InspectorSparkleModel(QObject *parent)
    : InspectorCardModel(parent)
{
}

void InspectorSparkleModel::setOnboardingPreview(bool preview)
{
    if (m_isOnboardingPreview == preview)
        return;
    m_isOnboardingPreview = preview;
    Q_EMIT inputsChanged();
}

void InspectorSparkleModel::followViewModel(StudioViewModel *viewModel)
{
    // The set-up's state lives in the update set-up model, which the studio does not forward: the card follows
    // it itself, so "Configuring..." shows as soon as an injection starts and the integrated card as it ends.
    SparkleViewModel *sparkle = viewModel->sparkleVM();
    connect(sparkle, &SparkleViewModel::hasSparklePrivKeyChanged, this, &InspectorCardModel::changed);
    connect(sparkle, &SparkleViewModel::isInjectingSparkleChanged, this, &InspectorCardModel::changed);
    // An injection's outcome comes once it has forgotten the updater look-ups: the card looks again.
    connect(sparkle, &SparkleViewModel::sparkleInjectionStatusChanged, this, &InspectorCardModel::changed);
    connect(viewModel, &StudioViewModel::profileFileStatusesChanged, this, &InspectorCardModel::changed);
    // What refuses the feed follows the folders and the settings.
    connect(viewModel, &StudioViewModel::stepStatusesChanged, this, &InspectorCardModel::changed);
}

bool InspectorSparkleModel::keyPresent() const
{
    return viewModel() && viewModel()->sparkleVM()->hasSparklePrivKey();
}

bool InspectorSparkleModel::updaterFound() const
{
    const auto shown = profile();
    return shown && viewModel() && viewModel()->sparkleVM()->updaterFileURL(*shown).has_value();
}

bool InspectorSparkleModel::isInjecting() const
{
    return viewModel() && viewModel()->sparkleVM()->isInjectingSparkle();
}

bool InspectorSparkleModel::isProjectMissing() const
{
    const auto shown = profile();
    return shown && viewModel() && shown->sourceProjectPath && !shown->sourceProjectPath->isEmpty()
        && !viewModel()->projectFound(*shown);
}

InspectorRules::CardHeader InspectorSparkleModel::header() const
{
    if (isProjectMissing()) {
        return InspectorRules::cardHeader(QStringLiteral("Sparkle 2 Updates"), QStringLiteral("sparkles"), QString(),
            InspectorRules::Tone {StudioColor::orange}, false, InspectorRules::missingProjectSummary());
    }
    const bool key = keyPresent();
    const bool updater = updaterFound();
    const auto shown = profile();
    const bool integrated = key && updater && shown && viewModel();
    const ReleaseFeed feed = integrated ? viewModel()->releaseFeed(*shown) : ReleaseFeed();
    // Integrated, but the feed a release publishes is refused (its address still the placeholder's, say): the mark
    // says so, as the website card's and the review do, and the card's readiness says why.
    const bool refused = integrated && feed.refusal;
    // The dot is as grave as the readiness line under it (no public update destination, a feed not checked).
    const bool warned = integrated && UpdatePublishingReadiness::of(*shown, feed).color == StudioColor::orange;
    return InspectorRules::cardHeader(QStringLiteral("Sparkle 2 Updates"), QStringLiteral("sparkles"), QString(),
        warned ? std::optional(InspectorRules::Tone {StudioColor::orange}) : std::nullopt, key && updater && !refused,
        InspectorRules::sparkleSummary(key, updater, appcastPath()));
}

QString InspectorSparkleModel::warningTitle() const
{
    return isProjectMissing() ? InspectorRules::sparkleProjectMissingTitle()
                              : InspectorRules::sparkleWarningTitle(keyPresent());
}

QString InspectorSparkleModel::warningSentence() const
{
    return isProjectMissing() ? InspectorRules::sparkleProjectMissingSentence(*profile()->sourceProjectPath)
                              : QString();
}

bool InspectorSparkleModel::canSetUp() const
{
    const auto shown = profile();
    // Nothing can be set up in a project that is not there.
    return shown && shown->sourceProjectPath && !isProjectMissing() && !isInjecting();
}

QString InspectorSparkleModel::downloadURLPattern() const
{
    const auto shown = profile();
    return shown ? shown->sparkle.downloadURLPattern : QString();
}

QString InspectorSparkleModel::appcastPath() const
{
    const auto shown = profile();
    return shown ? shown->sparkle.appcastPath : QString();
}

void InspectorSparkleModel::setUp()
{
    const auto shown = profile();
    if (m_isOnboardingPreview || !shown || !viewModel())
        return;
    viewModel()->sparkleVM()->setUpSparkle(*shown);
}

void InspectorSparkleModel::setDownloadURLPattern(const QString &text)
{
    edit([&text](ProjectProfile &profile) { profile.sparkle.downloadURLPattern = text; });
}

void InspectorSparkleModel::setAppcastPath(const QString &text)
{
    edit([&text](ProjectProfile &profile) { profile.sparkle.appcastPath = text; });
}

void InspectorSparkleModel::copyButtonCall()
{
    m_pasteboard->setPlainText(buttonCall());
}

void InspectorSparkleModel::copyDownloadURLPattern()
{
    if (canCopyDownloadURLPattern())
        m_pasteboard->setPlainText(downloadURLPattern());
}

void InspectorSparkleModel::copyAppcastPath()
{
    if (canCopyAppcastPath())
        m_pasteboard->setPlainText(appcastPath());
}

void InspectorSparkleModel::revealAppcast()
{
    if (!canRevealAppcast() || !viewModel())
        return;
    StudioWorkspace::shared()->selectFile(expandTildeInPath(appcastPath(), viewModel()->homeDirectory()), QString());
}
