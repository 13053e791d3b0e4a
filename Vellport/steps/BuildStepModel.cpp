/*
 * Supplies a screen with an app's name, shortened project path and scheme menu, and hands its
 * scheme choice and rescan back to the studio view model. The getters keep no copies: they read
 * the profile and the view model afresh on each call. schemeRows and selectedSchemeRow must agree
 * on row order, since the second gives an index into the first.
 */
#include "BuildStepModel.h"

#include "profiles/VellportLocalization.h"

#include <QDir>

BuildStepModel::BuildStepModel(QObject *parent)
    : StepProfileModel(parent)
{
}

QList<BuildStepModel::SchemeRow> BuildStepModel::schemeMenuRows(
    const QStringList &availableSchemes, const QString &selectedScheme)
{
    QList<SchemeRow> rows;
    for (const QString &scheme : availableSchemes)
        rows.append({scheme, scheme});
    // With schemes App and Tests and Beta selected, Beta becomes a third row. An empty selection
    // that is not listed gets the placeholder title but keeps its empty tag.
    if (!availableSchemes.contains(selectedScheme)) {
        rows.append({selectedScheme.isEmpty() ? VellportLocalization::string(QStringLiteral("Select a scheme…"))
                                              : selectedScheme,
            selectedScheme});
    }
    return rows;
}

QString BuildStepModel::abbreviateTildeInPath(const QString &path, const QString &homeDirectory)
{
    const QString home = QDir::cleanPath(homeDirectory);
    // A home folder at the root would turn every path into "~/...".
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home || path == home + QLatin1Char('/'))
        return QStringLiteral("~");
    // The slash keeps sibling folders apart: with home /Users/me, /Users/me/Code becomes ~/Code,
    // while /Users/meg/Code stays whole.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

void BuildStepModel::watchSources()
{
    // The menu rows and the selected index depend on both values, so either signal must refresh
    // them.
    watch(m_viewModel.data(), &StudioViewModel::selectedSchemeChanged);
    watch(m_viewModel.data(), &StudioViewModel::availableSchemesChanged);
}

QString BuildStepModel::appName() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown ? shown->appName : QString();
}

bool BuildStepModel::hasProjectPath() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown && shown->sourceProjectPath;
}

QString BuildStepModel::projectPathText() const
{
    const std::optional<ProjectProfile> shown = profile();
    if (!shown || !shown->sourceProjectPath)
        return {};
    return m_viewModel ? abbreviateTildeInPath(*shown->sourceProjectPath, m_viewModel->homeDirectory())
                       : *shown->sourceProjectPath;
}

QVariantList BuildStepModel::schemeRows() const
{
    QVariantList rows;
    if (!m_viewModel)
        return rows;
    for (const SchemeRow &row : schemeMenuRows(m_viewModel->availableSchemes(), m_viewModel->selectedScheme()))
        rows.append(QVariantMap {{QStringLiteral("title"), row.title}, {QStringLiteral("tag"), row.tag}});
    return rows;
}

int BuildStepModel::selectedSchemeRow() const
{
    if (!m_viewModel)
        return -1;
    const qsizetype listed = m_viewModel->availableSchemes().indexOf(m_viewModel->selectedScheme());
    // An unlisted scheme sits in the row schemeMenuRows appends, whose index equals the list's
    // size: 2 after two scanned schemes.
    return int(listed >= 0 ? listed : m_viewModel->availableSchemes().size());
}

void BuildStepModel::chooseScheme(const QString &scheme)
{
    if (m_viewModel)
        m_viewModel->selectScheme(profileID(), scheme);
}

void BuildStepModel::rescan()
{
    if (m_viewModel)
        m_viewModel->rescanProject(profileID());
}
