#include "PipelineRunRules.h"

#include "StudioColors.h"
#include "StudioPipelineState.h"
#include "StudioProfileValues.h"
#include "pipeline/PipelineManager.h"
#include "profiles/VellportLocalization.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

QString pipelineRunText(const char *key)
{
    return VellportLocalization::string(QString::fromUtf8(key));
}

} // namespace

PipelineRunRules::PipelineRunRules(QObject *parent)
    : QObject(parent)
{
}

PipelineRunPresentation PipelineRunRules::presentation(
    const PipelineRunState &state, const std::optional<ReleaseManifest> &shownRelease, const QString &targetVersion)
{
    PipelineRunPresentation view;
    if (state.isRunning) {
        view.phase = QStringLiteral("running");
        view.title = state.isCancelling ? pipelineRunText("Cancelling Release Pipeline\u2026")
                                        : pipelineRunText("Shipping Release\u2026");
    } else if (shownRelease) {
        view.phase = QStringLiteral("completed");
        view.title = shownRelease->publicationStatusTitle();
    } else if (state.publishedRun) {
        // Ended after an address took its push: headed as the history has the release, the run's end in the card.
        view.phase = QStringLiteral("published");
        view.title = state.publishedRun->publicationStatusTitle();
    } else if (state.isCancelled) {
        view.phase = QStringLiteral("cancelled");
        view.title = pipelineRunText("Release Pipeline Cancelled");
    } else {
        view.phase = QStringLiteral("failed");
        view.title = pipelineRunText("Release Pipeline Failed");
    }
    // A run that ended after an address took its push released its version, whatever the editor holds now.
    const std::optional<ReleaseManifest> published
        = shownRelease || state.isRunning ? std::nullopt : state.publishedRun;
    view.version = shownRelease ? shownRelease->version : published ? published->version : targetVersion;
    if (shownRelease)
        view.publicationMessage = shownRelease->publicationStatusMessage();
    view.errorCardVisible = state.errorMessage.has_value() && !state.isRunning;
    if (view.errorCardVisible) {
        // The error says where the release is public and where not; the headline says what the history says of it.
        view.errorHeadline = shownRelease ? pipelineRunText("Next release blocked")
            : !published                  ? pipelineRunText("Release Blocked")
            : state.isCancelled           ? pipelineRunText("Release run stopped")
                                          : pipelineRunText("Release run failed");
        view.errorTint = shownRelease || published ? StudioColor::orange : StudioColor::red;
        // The card of a release public somewhere speaks in its tint; a blocked next release keeps its red words.
        view.errorHeadlineTint = published ? StudioColor::orange : StudioColor::red;
        view.errorText = errorText(*state.errorMessage);
    }
    view.buttonsVisible = !state.isRunning;
    view.retryVisible = view.buttonsVisible && state.errorMessage.has_value();
    // This build is public where the push landed and can't ship again: what brings the other addresses up is the
    // next release, which the editor holds by now.
    view.retryTitle = published ? pipelineRunText("Ship Next Release") : pipelineRunText("Retry Release");
    view.retrySymbol = published ? QStringLiteral("paperplane.fill") : QStringLiteral("arrow.clockwise");
    return view;
}

QString PipelineRunRules::errorText(const QString &message)
{
    const QString trimmed = message.trimmed();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++count == errorTextLimit)
            return trimmed.left(graphemes.position());
    }
    return trimmed;
}

QString PipelineRunRules::durationText(const PipelineStep &step)
{
    if (step.status != StepStatus::succeeded || !step.duration)
        return {};
    return QString::asprintf("%.1fs", *step.duration);
}

QString PipelineRunRules::stepMessageLine(const QString &message)
{
    const QString trimmed = message.trimmed();
    const auto lineEnd = std::find_if(trimmed.cbegin(), trimmed.cend(), [](QChar character) {
        return character == QLatin1Char('\n') || character == QLatin1Char('\r')
            || character == QChar::LineSeparator || character == QChar::ParagraphSeparator;
    });
    return trimmed.first(lineEnd - trimmed.cbegin()).trimmed();
}

QVariantMap PipelineRunRules::view(QObject *pipelineManager, const QVariantMap &completedRelease,
    const QString &targetVersion, const QVariantMap &publishedRun)
{
    PipelineRunState state;
    std::optional<ReleaseManifest> shown = StudioProfileValues::releaseFromVariant(completedRelease);
    if (const auto *pipeline = qobject_cast<PipelineManager *>(pipelineManager)) {
        // The pipeline clears its cancel flag as the run ends; the studio's reading still knows a cancelled run
        // by its sentence, so a stopped release is not titled a failure.
        state = {pipeline->isRunning(), pipeline->isCancelling(), StudioPipelineState::of(pipeline).isCancelled,
            pipeline->errorMessage(), StudioProfileValues::releaseFromVariant(publishedRun)};
        if (!shown)
            shown = pipeline->completedManifest();
    }
    const PipelineRunPresentation view = presentation(state, shown, targetVersion);
    return {
        {QStringLiteral("phase"), view.phase},
        {QStringLiteral("title"), view.title},
        {QStringLiteral("version"), view.version},
        {QStringLiteral("publicationMessage"), view.publicationMessage},
        {QStringLiteral("publicationState"),
            shown && shown->websitePublication ? rawValue(shown->websitePublication->state) : QString()},
        {QStringLiteral("errorCardVisible"), view.errorCardVisible},
        {QStringLiteral("errorHeadline"), view.errorHeadline},
        {QStringLiteral("errorTint"), view.errorTint},
        {QStringLiteral("errorHeadlineTint"), view.errorHeadlineTint},
        {QStringLiteral("errorText"), view.errorText},
        {QStringLiteral("buttonsVisible"), view.buttonsVisible},
        {QStringLiteral("retryVisible"), view.retryVisible},
        {QStringLiteral("retryTitle"), view.retryTitle},
        {QStringLiteral("retrySymbol"), view.retrySymbol},
    };
}

QString PipelineRunRules::stepDuration(const QVariant &step)
{
    return step.canConvert<PipelineStep>() ? durationText(step.value<PipelineStep>()) : QString();
}

QVariantList PipelineRunRules::steps(QObject *pipelineManager)
{
    QVariantList rows;
    const auto *pipeline = qobject_cast<PipelineManager *>(pipelineManager);
    if (!pipeline)
        return rows;
    for (const PipelineStep &step : pipeline->steps()) {
        rows.append(QVariantMap {
            {QStringLiteral("id"), step.id},
            {QStringLiteral("title"), step.title},
            {QStringLiteral("iconName"), step.iconName},
            {QStringLiteral("status"), rawValue(step.status)},
            {QStringLiteral("message"), stepMessageLine(step.message)},
            {QStringLiteral("duration"), durationText(step)},
        });
    }
    return rows;
}
