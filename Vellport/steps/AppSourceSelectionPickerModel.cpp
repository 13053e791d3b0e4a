/*
 * Turns a checkout status, its branches and a selection into menu rows, toggle state and
 * explaining text. The static functions hold the rules on typed values, and the const members of
 * the same names apply them to the inputs that the setters decoded. Each setter ends with
 * inputsChanged, the one signal that the derived properties share. Picking a branch or switching
 * the toggle changes nothing here: the caller gets a selection and has to pass it back through
 * setSelectionValue() for the rows and toggle to follow.
 */
#include "AppSourceSelectionPickerModel.h"

#include "StudioQmlValues.h"
#include "foundation/NaturalOrder.h"
#include "profiles/VellportLocalization.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

const QString kMainBranch = QStringLiteral("main");

// Where each user-perceived character of the text starts, and the text's length as the last entry.
QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 past the end, which stops the loop. "abc" gives 0, 1, 2, 3 and empty
    // text gives just 0, so the number of characters is the list's size minus one.
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        boundaries.append(at);
    return boundaries;
}

} // namespace

AppSourceSelectionPickerModel::AppSourceSelectionPickerModel(QObject *parent)
    : QObject(parent)
{
}

std::optional<AppSourceBranch> AppSourceSelectionPickerModel::currentBranch(
    const AppSourceStatus &source, const QList<AppSourceBranch> &branches)
{
    for (const AppSourceBranch &branch : branches) {
        if (branch.name == source.branch)
            return branch;
    }
    return std::nullopt;
}

QString AppSourceSelectionPickerModel::selectedBranchName(
    const AppSourceStatus &source, const AppSourceSelection &selection)
{
    return selection.kind == AppSourceSelection::Kind::committed ? selection.branch : source.branch;
}

QList<AppSourceBranch> AppSourceSelectionPickerModel::sortedBranches(
    QList<AppSourceBranch> branches, const QString &currentBranchName)
{
    const QCollator collator = naturalOrderCollator();
    // The current branch is tested first, so "main" gets rank 0 when it is checked out. With "dev"
    // current, the names zeta, main, dev, alpha come out as dev, main, alpha, zeta.
    const auto rank = [&currentBranchName](const AppSourceBranch &branch) {
        if (branch.name == currentBranchName)
            return 0;
        return branch.name == kMainBranch ? 1 : 2;
    };
    std::stable_sort(branches.begin(), branches.end(), [&](const AppSourceBranch &a, const AppSourceBranch &b) {
        const int rankA = rank(a);
        const int rankB = rank(b);
        if (rankA != rankB)
            return rankA < rankB;
        // Names are compared only within rank 2. For two entries of rank 0 or 1 the answer is
        // false both ways, which marks them as equal and lets the stable sort keep their order.
        return rankA == 2 && collator.compare(a.name, b.name) < 0;
    });
    return branches;
}

QString AppSourceSelectionPickerModel::shortenedBranchName(const QString &name)
{
    const QList<qsizetype> boundaries = graphemeBoundaries(name);
    const qsizetype characters = boundaries.size() - 1;
    if (characters < 21)
        return name;
    // Cutting at character boundaries keeps surrogate pairs and combining marks whole. For 25
    // characters the head ends at boundary 10 and the tail starts at boundary 18, giving 10 + 1 +
    // 7 = 18 characters.
    const qsizetype headEnd = boundaries.at(10);
    const qsizetype tailStart = boundaries.at(characters - 7);
    return name.left(headEnd) + QChar(0x2026) + name.mid(tailStart);
}

QString AppSourceSelectionPickerModel::branchMenuLabel(const QString &name, const QString &currentBranchName)
{
    const QString label = shortenedBranchName(name);
    // The full name is compared, since two long names can shorten to the same label, and the
    // suffix is added after shortening so that it is not cut.
    return name == currentBranchName ? label + QStringLiteral(" (current)") : label;
}

QList<AppSourceSelectionPickerModel::MenuRow> AppSourceSelectionPickerModel::menuRows(
    const AppSourceStatus &source, const QList<AppSourceBranch> &branches)
{
    QList<MenuRow> rows;
    for (const AppSourceBranch &branch : sortedBranches(branches, source.branch))
        rows.append({branchMenuLabel(branch.name, source.branch), branch.name});
    // A checkout branch missing from the list still gets a row, so selectedRow() can find it for a
    // working copy choice. Picking that row yields no selection, because selectionForBranch()
    // looks only at listed branches.
    if (!currentBranch(source, branches))
        rows.append({shortenedBranchName(source.branch) + QStringLiteral(" (working copy)"), source.branch});
    return rows;
}

std::optional<AppSourceSelection> AppSourceSelectionPickerModel::selectionForBranch(
    const QString &name, const QList<AppSourceBranch> &branches)
{
    for (const AppSourceBranch &branch : branches) {
        if (branch.name == name)
            return AppSourceSelection::committed(branch.name, branch.commit);
    }
    return std::nullopt;
}

std::optional<AppSourceSelection> AppSourceSelectionPickerModel::selectionForToggle(
    bool on, const AppSourceStatus &source, const QList<AppSourceBranch> &branches)
{
    // On needs no listed branch, while off needs one to supply the commit.
    if (on)
        return AppSourceSelection::workingCopy();
    if (const std::optional<AppSourceBranch> current = currentBranch(source, branches))
        return AppSourceSelection::committed(current->name, current->commit);
    return std::nullopt;
}

QString AppSourceSelectionPickerModel::toggleLabel(const AppSourceStatus &source)
{
    return VellportLocalization::string(QStringLiteral("Include local app changes (%1)"))
        .arg(source.changedFileCount());
}

bool AppSourceSelectionPickerModel::isToggleEnabled(
    const AppSourceStatus &source, const QList<AppSourceBranch> &branches, const AppSourceSelection &selection)
{
    // A working copy choice passes the name test by definition, as its selected name is the
    // checkout's branch. The branch must also be listed, or switching off would have no commit to
    // answer with.
    return source.hasLocalChanges() && selectedBranchName(source, selection) == source.branch
        && currentBranch(source, branches).has_value();
}

bool AppSourceSelectionPickerModel::isTipEligible(
    const AppSourceStatus &source, const QList<AppSourceBranch> &branches, const AppSourceSelection &selection)
{
    // Stricter than isToggleEnabled(): the choice must be committed, since a working copy choice
    // already includes the local changes.
    return source.hasLocalChanges() && selection.kind == AppSourceSelection::Kind::committed
        && selection.branch == source.branch && currentBranch(source, branches).has_value();
}

std::optional<QString> AppSourceSelectionPickerModel::explanation(
    const AppSourceStatus &source, const AppSourceSelection &selection)
{
    // Tested first, so a clean checkout gets this line even when another branch is selected.
    if (!source.hasLocalChanges())
        return VellportLocalization::string(QStringLiteral("No uncommitted changes in the current app checkout."));
    const QString selected = selectedBranchName(source, selection);
    // With "dev" checked out and "main" committed as the choice, the line names dev as the owner
    // of the changes and main as the branch that cannot include them.
    if (selected != source.branch) {
        return VellportLocalization::string(
            QStringLiteral("Local changes belong to %1, so they cannot be included from %2."))
            .arg(source.branch, selected);
    }
    return std::nullopt;
}

// MARK: QML

void AppSourceSelectionPickerModel::setSourceValue(const QVariant &value)
{
    m_sourceValue = value;
    // A value that cannot be decoded becomes a default status, so the rules always have a status
    // to work on. Decoding comes before the signal because handlers read the decoded member.
    m_source = StudioQmlValues::sourceStatusFromVariant(value).value_or(AppSourceStatus());
    Q_EMIT inputsChanged();
}

void AppSourceSelectionPickerModel::setBranchValues(const QVariantList &values)
{
    m_branchValues = values;
    m_branches = StudioQmlValues::branchesFromVariant(values);
    // Each setter signals on its own, so while several inputs are being replaced the derived
    // values can combine new ones with old ones.
    Q_EMIT inputsChanged();
}

void AppSourceSelectionPickerModel::setSelectionValue(const QVariant &value)
{
    m_selectionValue = value;
    // A value that yields no selection counts as the working copy, which makes
    // includesLocalChanges() true.
    m_selection = StudioQmlValues::selectionFromVariant(StudioQmlValues::plainVariant(value).toMap())
                      .value_or(AppSourceSelection::workingCopy());
    Q_EMIT inputsChanged();
}

QVariantList AppSourceSelectionPickerModel::menuRows() const
{
    QVariantList rows;
    // The tag carries the full branch name, which is what selectionForBranch() matches; the title
    // may be shortened or have a suffix.
    for (const MenuRow &row : menuRows(m_source, m_branches))
        rows.append(QVariantMap {{QStringLiteral("title"), row.title}, {QStringLiteral("tag"), row.tag}});
    return rows;
}

int AppSourceSelectionPickerModel::selectedRow() const
{
    const QString selected = selectedBranchName(m_source, m_selection);
    // Built by the same function as the menu, so the index fits the rows shown. A committed choice
    // whose branch is neither listed nor checked out matches no tag and gives -1.
    const QList<MenuRow> rows = menuRows(m_source, m_branches);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (rows.at(index).tag == selected)
            return int(index);
    }
    return -1;
}

QString AppSourceSelectionPickerModel::toggleLabel() const
{
    return toggleLabel(m_source);
}

bool AppSourceSelectionPickerModel::isToggleEnabled() const
{
    return isToggleEnabled(m_source, m_branches, m_selection);
}

bool AppSourceSelectionPickerModel::isTipEligible() const
{
    return isTipEligible(m_source, m_branches, m_selection);
}

QString AppSourceSelectionPickerModel::explanation() const
{
    return explanation(m_source, m_selection).value_or(QString());
}

QVariant AppSourceSelectionPickerModel::selectionForBranch(const QString &name) const
{
    const std::optional<AppSourceSelection> chosen = selectionForBranch(name, m_branches);
    // Without a selection the result is an invalid QVariant, so the caller must test it before
    // storing it.
    return chosen ? QVariant(StudioQmlValues::toVariant(*chosen)) : QVariant();
}

QVariant AppSourceSelectionPickerModel::selectionForToggle(bool on) const
{
    const std::optional<AppSourceSelection> chosen = selectionForToggle(on, m_source, m_branches);
    return chosen ? QVariant(StudioQmlValues::toVariant(*chosen)) : QVariant();
}
