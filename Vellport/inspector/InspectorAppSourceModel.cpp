/*
 * Turns what the studio view model knows about an app's build source into the values the card
 * shows, and asks for a new read when the project path changes. Values are worked out from the
 * profile and the view model on each call, so none of them is stored here. A missing project takes
 * precedence over the source state in the header and the sentence. Each `changed` signal also runs
 * refreshForProjectPath(), and the stored key stops it from reading again for the same path.
 */
#include "InspectorAppSourceModel.h"

#include "StudioColors.h"
#include "StudioQmlValues.h"

InspectorAppSourceModel::InspectorAppSourceModel(QObject *parent)
    : InspectorCardModel(parent)
{
    connect(this, &InspectorCardModel::changed, this, &InspectorAppSourceModel::refreshForProjectPath);
}

void InspectorAppSourceModel::followViewModel(StudioViewModel *viewModel)
{
    connect(viewModel, &StudioViewModel::appSourcesChanged, this, &InspectorCardModel::changed);
    connect(viewModel, &StudioViewModel::profileIconsChanged, this, &InspectorCardModel::changed);
    connect(viewModel, &StudioViewModel::profileFileStatusesChanged, this, &InspectorCardModel::changed);
}

bool InspectorAppSourceModel::isProjectMissing() const
{
    const auto shown = profile();
    // An unset or empty path does not count as missing; only a path that is set and not found
    // does.
    return shown && viewModel() && shown->sourceProjectPath && !shown->sourceProjectPath->isEmpty()
        && !viewModel()->projectFound(*shown);
}

AppSourceState InspectorAppSourceModel::state() const
{
    const auto shown = profile();
    if (!shown || !viewModel())
        return {};
    return viewModel()->appSourceState(shown->id);
}

InspectorRules::CardHeader InspectorAppSourceModel::header() const
{
    const auto shown = profile();
    const QString icon = shown && viewModel() ? viewModel()->profileIconSource(profileID()) : QString();
    if (isProjectMissing()) {
        return InspectorRules::cardHeader(QStringLiteral("App Build Source"), QStringLiteral("app"), icon,
            InspectorRules::Tone {StudioColor::orange}, true, InspectorRules::missingProjectSummary());
    }
    return InspectorRules::cardHeader(QStringLiteral("App Build Source"), QStringLiteral("app"), icon,
        InspectorRules::sourceTone(state()), shown && InspectorRules::isAppSourceConfigured(*shown),
        InspectorRules::sourceSummary(state()));
}

QString InspectorAppSourceModel::sentence() const
{
    // Dereferencing both optionals on the next line relies on isProjectMissing(), which is true
    // only with a profile that has a path.
    if (isProjectMissing())
        return InspectorRules::missingProjectSentence(*profile()->sourceProjectPath);
    return InspectorRules::sourceSentence(state());
}

QString InspectorAppSourceModel::sentenceColor() const
{
    return isProjectMissing() || InspectorRules::isSourceSentenceProblem(state()) ? StudioColor::primary
                                                                                  : StudioColor::secondary;
}

QVariant InspectorAppSourceModel::sourceValue() const
{
    return StudioQmlValues::toVariant(status());
}

QVariantList InspectorAppSourceModel::branchValues() const
{
    return StudioQmlValues::toVariantList(branches());
}

QVariantMap InspectorAppSourceModel::selectionValue() const
{
    return StudioQmlValues::toVariant(selection());
}

void InspectorAppSourceModel::refreshSource()
{
    const auto shown = profile();
    if (shown && viewModel())
        viewModel()->refreshAppSource(*shown);
}

void InspectorAppSourceModel::applySourceSelection(const QVariantMap &selection)
{
    const auto shown = profile();
    const std::optional<AppSourceSelection> chosen = StudioQmlValues::selectionFromVariant(selection);
    // A map that cannot be turned into a selection is ignored, leaving the current choice.
    if (shown && chosen && viewModel())
        viewModel()->selectAppSource(*chosen, *shown, false);
}

void InspectorAppSourceModel::refreshForProjectPath()
{
    const auto shown = profile();
    // Returning before the key is stored lets the first refresh happen once both inputs are set,
    // in whichever order they arrive.
    if (!shown || !viewModel())
        return;
    // The outer optional means "never refreshed" and the inner one "no path", so an app without a
    // path still gets its one refresh.
    if (m_refreshKey && *m_refreshKey == shown->sourceProjectPath)
        return;
    // Stored before the refresh starts: a `changed` raised by the refresh itself then finds the
    // key equal and stops, where it would otherwise start another.
    m_refreshKey = shown->sourceProjectPath;
    // The refresh for the previous path ends on its own; the view model keeps only the newest one's result.
    m_keyedRefresh = viewModel()->refreshAppSource(*shown);
}
