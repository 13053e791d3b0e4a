/*
 * Turns git commit subjects into a Markdown list of release notes. generate asks git for the
 * nearest tag, then for the subjects after it, and passes each one through noteLine, which drops
 * it or gives it a label. Both git calls swallow their exceptions, so a failure leads to a wider
 * range or a stock line and not to an error. The steps depend on their order, as the tag decides
 * the arguments of the log command.
 */
#include "ReleaseNotesGenerator.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <array>

namespace {

// One kind of commit: the prefixes select the rule, the pattern is what gets cut from the subject,
// and the label takes its place.
struct NoteRule
{
    std::array<QLatin1StringView, 2> prefixes;
    QRegularExpression pattern;
    QLatin1StringView label;
};

const std::array<NoteRule, 5> &noteRules()
{
    // The patterns are anchored with "^", so a later "fix:" inside a subject stays in the text.
    static const std::array<NoteRule, 5> rules {{
        {{QLatin1StringView("feat"), {}}, QRegularExpression(QStringLiteral("^feat(\\([^\\)]+\\))?:\\s*")),
            QLatin1StringView("- **New**: ")},
        {{QLatin1StringView("fix"), {}}, QRegularExpression(QStringLiteral("^fix(\\([^\\)]+\\))?:\\s*")),
            QLatin1StringView("- **Fix**: ")},
        {{QLatin1StringView("perf"), {}}, QRegularExpression(QStringLiteral("^perf(\\([^\\)]+\\))?:\\s*")),
            QLatin1StringView("- **Performance**: ")},
        {{QLatin1StringView("refactor"), {}}, QRegularExpression(QStringLiteral("^refactor(\\([^\\)]+\\))?:\\s*")),
            QLatin1StringView("- **Improvement**: ")},
        {{QLatin1StringView("style"), QLatin1StringView("docs")},
            QRegularExpression(QStringLiteral("^(style|docs)(\\([^\\)]+\\))?:\\s*")), QLatin1StringView("- **Polish**: ")},
    }};
    return rules;
}

} // namespace

std::optional<QString> ReleaseNotesGenerator::noteLine(const QString &subject)
{
    const QString piece = subject.trimmed();
    if (piece.isEmpty())
        return std::nullopt;
    const QString lowered = piece.toLower();
    // Compared in lower case and before the rules. "release " ends in a blank so that "Released
    // the lock" is kept, while "chore" has none and so also matches "chore(deps): ...".
    for (const char *housekeeping : {"bump version", "release ", "merge ", "chore"}) {
        if (lowered.startsWith(QLatin1StringView(housekeeping)))
            return std::nullopt;
    }
    for (const NoteRule &rule : noteRules()) {
        // The unused second slot is empty, and every string starts with an empty prefix, so
        // without the isEmpty test the first rule would take every subject.
        const bool applies = std::any_of(rule.prefixes.begin(), rule.prefixes.end(),
            [&piece](QLatin1StringView prefix) { return !prefix.isEmpty() && piece.startsWith(prefix); });
        if (!applies)
            continue;
        QString rest = piece;
        // "feat(ui): add search" leaves "add search" and gives "- **New**: add search". Where the
        // pattern doesn't match, the subject stays whole behind the label.
        rest.remove(rule.pattern);
        return rule.label + rest;
    }
    // The first character as a reader sees it: a letter outside the basic plane or with its accents is one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece);
    qsizetype first = graphemes.toNextBoundary();
    // Falls back to the whole piece if no boundary is found, so the split below always gets a
    // usable length.
    if (first <= 0)
        first = piece.size();
    // "add dark mode" becomes "- **Update**: Add dark mode"; the rest of the subject keeps its
    // case.
    return QStringLiteral("- **Update**: ") + piece.left(first).toUpper() + piece.mid(first);
}

QCoro::Task<QString> ReleaseNotesGenerator::generate(QString folder, QString appName, QString version,
    std::optional<QString> path, std::function<void(const QString &)> onLog) const
{
    if (onLog)
        onLog(QStringLiteral("Generating release notes from git history for ") + appName + QStringLiteral("..."));

    ProcessRunOptions options;
    options.currentDirectory = folder;
    const QString git = QStringLiteral("git");
    QString tag;
    try {
        // "--abbrev=0" makes git print the tag alone, without the commit count and hash it
        // otherwise adds for later commits.
        const QStringList describe {QStringLiteral("describe"), QStringLiteral("--tags"), QStringLiteral("--abbrev=0")};
        auto pending = runner.run(git, describe, options);
        const ProcessResult described = co_await pending;
        tag = described.output.trimmed();
    } catch (...) {
    }

    // Options first and "--end-of-options" before the range, so a tag named like an option stays a name.
    QStringList arguments {QStringLiteral("log")};
    // With no tag to start from, the newest ten commits stand in for the range; with tag "v1.2"
    // the range is "v1.2..HEAD".
    if (tag.isEmpty())
        arguments << QStringLiteral("-n") << QStringLiteral("10");
    arguments << QStringLiteral("--pretty=format:%s") << QStringLiteral("--end-of-options");
    if (!tag.isEmpty())
        arguments << tag + QStringLiteral("..HEAD");
    // "--" makes git take what follows as a path, even if a branch or tag has the same name.
    if (path && !path->isEmpty())
        arguments << QStringLiteral("--") << *path;

    QString subjects;
    try {
        auto pending = runner.run(git, arguments, options);
        const ProcessResult logged = co_await pending;
        subjects = logged.output;
    } catch (...) {
    }

    QStringList lines;
    // Empty output still splits into one empty string, which noteLine refuses.
    for (const QString &subject : subjects.split(QLatin1Char('\n'))) {
        if (std::optional<QString> line = noteLine(subject))
            lines.append(*line);
    }
    // Reached when the log failed, the range holds no commits, or each subject was left out, so
    // the notes have at least one bullet.
    if (lines.isEmpty())
        lines.append(QStringLiteral("- **General Improvements**: Performance optimizations and stability refinements."));

    const QString notes = QStringLiteral("# What's New in ") + appName + QLatin1Char(' ') + version + QStringLiteral("\n\n")
        + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (onLog)
        onLog(QStringLiteral("Success: Release notes generated (") + QString::number(lines.size()) + QStringLiteral(" items)"));
    co_return notes;
}
