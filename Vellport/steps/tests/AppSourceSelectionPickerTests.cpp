// The app source picker's rules: the branch menu's order and labels, the include-local-changes toggle, its tip and
// the explanation line, and the choices it hands its owner.

#include "AppSourceSelectionPickerModel.h"
#include "QtPrinters.h"
#include "StudioQmlValues.h"

#include <gtest/gtest.h>

namespace {

using Picker = AppSourceSelectionPickerModel;

// The same forty letters that branches() gives a name starting with "d", so the checkout's commit
// and the listed develop branch agree.
const QString kDevelopCommit = QString(40, QLatin1Char('d'));
const QString kMainCommit = QString(40, QLatin1Char('m'));

AppSourceStatus status(const QString &branch, qsizetype changes)
{
    AppSourceStatus source;
    source.branch = branch;
    source.commit = QStringLiteral("ddddddd");
    source.fullCommit = kDevelopCommit;
    // A count of 3 gives File0, File1 and File2; the toggle's label and its enabled state depend
    // on this number.
    for (qsizetype index = 0; index < changes; ++index)
        source.changedPaths.append(QStringLiteral("Sources/File%1.swift").arg(index));
    return source;
}

QList<AppSourceBranch> branches(const QStringList &names)
{
    QList<AppSourceBranch> list;
    // Other branches get a commit made of their first letter repeated forty times, so a name must
    // not be empty.
    for (const QString &name : names)
        list.append({name, name == QLatin1String("main") ? kMainCommit : QString(40, name.at(0))});
    return list;
}

QStringList titles(const QList<Picker::MenuRow> &rows)
{
    QStringList list;
    for (const Picker::MenuRow &row : rows)
        list.append(row.title);
    return list;
}

// The first case puts develop on top although it is listed last, then main, then Alpha before
// zeta. In the second, main is itself the current branch and appears once, and release-2 comes
// before release-10 because digits compare as numbers. In the third, x is not listed, so it
// becomes an extra last row marked as the working copy instead of leading the menu.
TEST(AppSourceSelectionPicker, TheMenuStartsWithTheCurrentBranchThenMainThenTheFindersOrder)
{
    struct Case
    {
        QString current;
        QStringList listed;
        QStringList shown;
    };
    const Case cases[] = {
        {QStringLiteral("develop"),
            {QStringLiteral("zeta"), QStringLiteral("main"), QStringLiteral("Alpha"), QStringLiteral("develop")},
            {QStringLiteral("develop (current)"), QStringLiteral("main"), QStringLiteral("Alpha"),
                QStringLiteral("zeta")}},
        {QStringLiteral("main"), {QStringLiteral("release-10"), QStringLiteral("release-2"), QStringLiteral("main")},
            {QStringLiteral("main (current)"), QStringLiteral("release-2"), QStringLiteral("release-10")}},
        // Letter case is ignored; names equal that way keep their order.
        {QStringLiteral("x"), {QStringLiteral("beta"), QStringLiteral("Beta"), QStringLiteral("alpha")},
            {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("Beta"),
                QStringLiteral("x (working copy)")}},
    };
    // Only the current branch matters for these rows, so the status carries no changed files.
    for (const Case &c : cases)
        EXPECT_EQ(titles(Picker::menuRows(status(c.current, 0), branches(c.listed))), c.shown)
            << c.current.toStdString();
}

// Up to twenty characters stay whole; a longer name keeps its first ten and last seven around an
// ellipsis. The names of exactly twenty and twenty-one characters pin down that limit.
TEST(AppSourceSelectionPicker, LongBranchNamesAreShortenedByTheCharactersAUserSees)
{
    // One visible character made of two QChars. Twenty of them are forty QChars long and still
    // must not be shortened, which fails if the code counts by QString::size().
    const QString combined = QStringLiteral("e\u0301");
    struct Case
    {
        QString name;
        QString label;
    };
    const Case cases[] = {
        {QStringLiteral("feature/very-long-branch-name"), QStringLiteral("feature/ve\u2026ch-name")},
        {QStringLiteral("exactly-twenty-chars"), QStringLiteral("exactly-twenty-chars")},
        {QStringLiteral("twenty-one-characters"), QStringLiteral("twenty-one\u2026racters")},
        // Twenty-one letters, each with a combining accent: the accents stay with their letters.
        {combined.repeated(21), combined.repeated(10) + QChar(0x2026) + combined.repeated(7)},
        {combined.repeated(20), combined.repeated(20)},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Picker::shortenedBranchName(c.name), c.label) << c.name.toStdString();
    // The suffix is added after shortening and does not count towards the limit. Whether the
    // branch is current is decided on the full names.
    EXPECT_EQ(Picker::branchMenuLabel(
                  QStringLiteral("feature/very-long-branch-name"), QStringLiteral("feature/very-long-branch-name")),
        QStringLiteral("feature/ve\u2026ch-name (current)"));
}

// The toggle needs three things at once: changed files, the current branch in the list, and a
// selection that is either the working copy or a commit of that branch. The cases take these away
// one at a time.
TEST(AppSourceSelectionPicker, TheToggleTheTipAndTheExplanationFollowTheChoice)
{
    const QList<AppSourceBranch> listed = branches({QStringLiteral("develop"), QStringLiteral("main")});
    const AppSourceSelection workingCopy = AppSourceSelection::workingCopy();
    const AppSourceSelection committedDevelop
        = AppSourceSelection::committed(QStringLiteral("develop"), kDevelopCommit);
    const AppSourceSelection committedMain = AppSourceSelection::committed(QStringLiteral("main"), kMainCommit);
    struct Case
    {
        const char *what;
        AppSourceStatus source;
        QList<AppSourceBranch> branches;
        AppSourceSelection selection;
        bool enabled;
        bool tip;
        // nullopt means no line is shown, which differs from an empty text.
        std::optional<QString> explanation;
    };
    // The tip appears in just one case: there are changes, the toggle is usable, and the selection
    // leaves them out. With the working copy selected they are already included, so there is
    // nothing to suggest. The last case has the toggle off without an explanation, because
    // explanation() is not given the branch list and the status has changes.
    const Case cases[] = {
        {"working copy with changes", status(QStringLiteral("develop"), 3), listed, workingCopy, true, false,
            std::nullopt},
        {"the current branch committed", status(QStringLiteral("develop"), 3), listed, committedDevelop, true, true,
            std::nullopt},
        {"another branch", status(QStringLiteral("develop"), 3), listed, committedMain, false, false,
            QStringLiteral("Local changes belong to develop, so they cannot be included from main.")},
        {"no changes", status(QStringLiteral("develop"), 0), listed, committedDevelop, false, false,
            QStringLiteral("No uncommitted changes in the current app checkout.")},
        {"no changes, working copy", status(QStringLiteral("develop"), 0), listed, workingCopy, false, false,
            QStringLiteral("No uncommitted changes in the current app checkout.")},
        {"current branch not listed", status(QStringLiteral("develop"), 2), branches({QStringLiteral("main")}),
            workingCopy, false, false, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Picker::isToggleEnabled(c.source, c.branches, c.selection), c.enabled) << c.what;
        EXPECT_EQ(Picker::isTipEligible(c.source, c.branches, c.selection), c.tip) << c.what;
        // Takes no branch list, unlike the two calls above, so its answer rests on the status and
        // the selection alone.
        EXPECT_EQ(Picker::explanation(c.source, c.selection), c.explanation) << c.what;
    }
    // The label shows the number of changed paths, and zero is written out too.
    EXPECT_EQ(
        Picker::toggleLabel(status(QStringLiteral("develop"), 3)), QStringLiteral("Include local app changes (3)"));
    EXPECT_EQ(
        Picker::toggleLabel(status(QStringLiteral("develop"), 0)), QStringLiteral("Include local app changes (0)"));
}

TEST(AppSourceSelectionPicker, ChoicesAreListedBranchesAtTheirCommitsOrTheWorkingCopy)
{
    const AppSourceStatus source = status(QStringLiteral("develop"), 1);
    const QList<AppSourceBranch> listed = branches({QStringLiteral("develop"), QStringLiteral("main")});
    // The commit comes from the list entry, so the choice is pinned to the commit listed for main.
    EXPECT_EQ(Picker::selectionForBranch(QStringLiteral("main"), listed),
        AppSourceSelection::committed(QStringLiteral("main"), kMainCommit));
    // A name absent from the list gives no selection, rather than a committed one without a
    // commit.
    EXPECT_EQ(Picker::selectionForBranch(QStringLiteral("gone"), listed), std::nullopt);
    EXPECT_EQ(Picker::selectionForToggle(true, source, listed), AppSourceSelection::workingCopy());
    // Switching off falls back to the commit of the current branch, here develop, whose commit is
    // forty times "d".
    EXPECT_EQ(Picker::selectionForToggle(false, source, listed),
        AppSourceSelection::committed(QStringLiteral("develop"), QString(40, QLatin1Char('d'))));
    // Off without the current branch listed: nothing to build committed.
    EXPECT_EQ(Picker::selectionForToggle(false, source, branches({QStringLiteral("main")})), std::nullopt);
}

// The same rules through the QVariant interface that QML uses. The checkout is on "detached HEAD",
// a name that is not in the branch list, so the model must add a row for it.
TEST(AppSourceSelectionPicker, TheQmlModelReadsTheStudiosMapsAndSelectsTheShownRow)
{
    Picker model;
    // Source, branches and selection are all set before the first read, since the rows and the
    // selected row are derived from them together.
    model.setSourceValue(StudioQmlValues::toVariant(status(QStringLiteral("detached HEAD"), 2)));
    model.setBranchValues(
        StudioQmlValues::toVariantList(branches({QStringLiteral("main"), QStringLiteral("develop")})));
    model.setSelectionValue(StudioQmlValues::toVariant(AppSourceSelection::workingCopy()));
    const QVariantList rows = model.menuRows();
    // An assertion that stops the test, because rows.at(2) below needs a third row: main is 0,
    // develop 1 and the unlisted checkout 2.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(
        rows.at(2).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("detached HEAD (working copy)"));
    // The working copy of an unlisted branch is the extra row; picking it changes nothing.
    EXPECT_EQ(model.selectedRow(), 2);
    // An invalid QVariant is how "no selection" reaches QML, where the static function returns
    // nullopt.
    EXPECT_FALSE(model.selectionForBranch(QStringLiteral("detached HEAD")).isValid());
    // Disabled despite two changed files, because the current branch is not listed.
    EXPECT_FALSE(model.isToggleEnabled());
    // Follows the selection and not the toggle's enabled state, so it is true while the toggle is
    // off limits.
    EXPECT_TRUE(model.includesLocalChanges());

    model.setSelectionValue(
        StudioQmlValues::toVariant(AppSourceSelection::committed(QStringLiteral("develop"), kDevelopCommit)));
    // The selection now names develop, so the selected row moves from the extra row to the listed
    // one at index 1.
    EXPECT_EQ(model.selectedRow(), 1);
    EXPECT_FALSE(model.includesLocalChanges());
    // A valid choice arrives as a map, whose "kind" tells a committed selection apart.
    EXPECT_EQ(model.selectionForBranch(QStringLiteral("main")).toMap().value(QStringLiteral("kind")).toString(),
        QStringLiteral("committed"));
}

} // namespace
