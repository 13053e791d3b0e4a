/*
 * Finds out whether xcodebuild can run and, if not, why, by asking two command line tools through
 * a replaceable reader. The build tool is tried first and its success settles the matter; only
 * after a failure is xcode-select asked, and both answers together choose the error. Separately, a
 * pure text function condenses the output of a failed archive into a few lines, going from the
 * most specific explanation to a general one.
 */
#include "XcodeEnvironmentValidator.h"

#include "foundation/VellportError.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

const QString XcodeEnvironmentValidator::xcodeSelectInstructions = QStringLiteral(
    "Run this command in Terminal to point to Xcode:\nsudo xcode-select -s /Applications/Xcode.app/Contents/Developer\n"
    "(or select Xcode in Xcode \u2794 Settings \u2794 Locations \u2794 Command Line Tools).");

namespace {

// The first `count` user-perceived characters of a text.
QString firstCharacters(const QString &text, int count)
{
    // Cutting at grapheme boundaries keeps surrogate pairs and combining accents whole. The finder
    // starts at position 0 and each step passes one character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count) {
        // The text ended before `count` was reached: "ab" with a count of 5 comes back unchanged.
        if (finder.toNextBoundary() < 0)
            return text;
        ++seen;
    }
    // The position counts UTF-16 units, as left() expects, so an "e" with a separate combining
    // accent is one character but two units.
    return text.left(finder.position());
}

} // namespace

QCoro::Task<ProcessResult> DefaultXcodeEnvironmentReader::run(
    QString command, QStringList arguments, CancellationToken cancel) const
{
    auto pending = runner.run(std::move(command), std::move(arguments), {}, std::move(cancel));
    co_return co_await pending;
}

// The reader must not be null, because validate calls it without a check.
XcodeEnvironmentValidator::XcodeEnvironmentValidator(std::shared_ptr<const XcodeEnvironmentReading> reader)
    : m_reader(std::move(reader))
{
}

QString XcodeEnvironmentValidator::notSelectedMessage()
{
    return QStringLiteral("Xcode is not selected as the active developer directory.\n\n") + xcodeSelectInstructions;
}

QCoro::Task<void> XcodeEnvironmentValidator::validate(CancellationToken cancel) const
{
    // The local copy keeps the reader alive across the awaits, even if the validator is destroyed
    // meanwhile.
    auto reader = m_reader;
    QString buildError;
    try {
        const QString tool = QStringLiteral("xcodebuild");
        const QStringList arguments {QStringLiteral("-version")};
        auto pending = reader->run(tool, arguments, cancel);
        const ProcessResult version = co_await pending;
        if (version.exitCode == 0)
            co_return;
        buildError = version.errorOutput;
    } catch (...) {
        // A tool that cannot start counts as a failed run.
    }
    // The catch above also swallows a cancellation, so it is raised again here and not mistaken
    // for a broken Xcode.
    cancel.throwIfCancelled();

    QString developerDirectory;
    bool selectSucceeded = false;
    try {
        const QString tool = QStringLiteral("xcode-select");
        const QStringList arguments {QStringLiteral("-p")};
        auto pending = reader->run(tool, arguments, cancel);
        const ProcessResult select = co_await pending;
        // The path is kept whatever the exit status; trimming removes the line feed after it.
        developerDirectory = select.output.trimmed();
        selectSucceeded = select.exitCode == 0;
    } catch (...) {
    }
    cancel.throwIfCancelled();

    // This has to come before the success test below: with the Command Line Tools selected,
    // xcode-select itself succeeds and prints a path such as /Library/Developer/CommandLineTools,
    // which would otherwise be reported as 500 instead of 412.
    if (developerDirectory.contains(QLatin1String("CommandLineTools"))
        || buildError.contains(QLatin1String("requires Xcode")) || buildError.contains(QLatin1String("CommandLineTools")))
        throw makeVellportError(notSelectedMessage(), 412);
    // A developer directory is set, yet xcodebuild failed, so its own error text is the best
    // detail. That text is empty when the tool could not be started.
    if (selectSucceeded) {
        const QString detail = buildError.trimmed();
        throw makeVellportError(QStringLiteral("Xcode configuration issue: ")
                + (detail.isEmpty() ? QStringLiteral("xcodebuild could not be executed.") : detail)
                + QStringLiteral("\n\n") + xcodeSelectInstructions,
            500);
    }
    // Reached when xcode-select failed too or could not start.
    throw makeVellportError(
        QStringLiteral("Xcode Command Line Tools are missing. Run 'xcode-select --install' in Terminal or install Xcode."),
        404);
}

// A wrong developer directory outranks everything else in the output. Next come compiler-style
// errors, then the first line of a looser pattern, and last a fixed sentence, so the result is
// never empty.
QString XcodeEnvironmentValidator::archiveFailureMessage(const QString &output)
{
    if (output.contains(QLatin1String("requires Xcode"))
        || output.contains(QLatin1String("CommandLineTools' is a command line tools instance")))
        return QStringLiteral(
            "Active developer directory is set to Command Line Tools instead of Xcode.app. Run in Terminal: sudo "
            "xcode-select -s /Applications/Xcode.app/Contents/Developer (or select Xcode in Xcode Settings \u2794 "
            "Locations).");

    // The pair \r\n stands first so that it counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    QStringList lines;
    for (const QString &line : output.split(lineBreak))
        lines.append(line.trimmed());

    QStringList errors;
    QSet<QString> seen;
    // Repeats are dropped by comparing whole trimmed lines, and first occurrences keep their
    // order. Five error lines of which two are identical leave four, and the first three are
    // shown.
    for (const QString &line : std::as_const(lines)) {
        if ((line.contains(QLatin1String(": error:")) || line.contains(QLatin1String(": fatal error:")))
            && !seen.contains(line)) {
            seen.insert(line);
            errors.append(line);
        }
    }
    if (!errors.isEmpty()) {
        QStringList shown;
        for (const QString &line : errors.mid(0, 3))
            shown.append(firstCharacters(line, 500));
        return QStringLiteral("Xcode archive failed:\n") + shown.join(QLatin1Char('\n'));
    }
    // An "error:" at the very start of a line has no colon and space before it, so the first pass
    // misses it and this one picks it up.
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(QLatin1String("xcodebuild: error:")) || line.startsWith(QLatin1String("error:"))
            || line.contains(QLatin1String("CodeSign failed")))
            return QStringLiteral("Xcode archive failed. ") + firstCharacters(line, 500);
    }
    return QStringLiteral("Xcode archive failed. Open the build log for diagnostic details.");
}
