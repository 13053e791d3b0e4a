/*
 * Reads the text of a saved crash report and turns it into the properties of the $exception event.
 * parse checks the first line, collects the "key: value" lines and hands what follows "frames:" to
 * framesOf, which rebuilds the single frames. eventProperties then passes the reason and each
 * frame through the scrubber.
 */
#include "CrashReport.h"

#include <QList>
#include <QRegularExpression>

namespace {

// A frame ends with its address, after its symbol and offset or alone ("...(main+0x1a)[0x55d0]", "[0x55d0]",
// also with a space before "["); a line that doesn't was cut short by a line break inside a folder or file
// name, and the next line goes on with it.
bool endsCrashReportFrame(const QString &text)
{
    static const QRegularExpression frameEnd(
        QStringLiteral("(\\([^()]*[+-]0x[0-9a-fA-F]+\\) ?|^)\\[0x[0-9a-fA-F]+\\]$"));
    return frameEnd.match(text).hasMatch();
}

QStringList framesOf(const QByteArray &section)
{
    QStringList frames;
    // NULs mark the frame boundaries exactly, so a line break inside a frame survives: "a\n",
    // "b\n" and "end\n" between NULs give the frames "a" and "b". Without NULs the boundaries have
    // to be inferred from the line endings.
    if (section.contains('\0')) {
        const QList<QByteArray> parts = section.split('\0');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QByteArray frame = parts.at(i);
            // After the last NUL: "end", or a frame the crash cut short.
            if (i == parts.size() - 1 && (frame == "end\n" || frame == "end" || frame.isEmpty()))
                break;
            if (frame.endsWith('\n'))
                frame.chop(1);
            frames.append(QString::fromUtf8(frame));
        }
        return frames;
    }
    for (const QByteArray &bytes : section.split('\n')) {
        const QString line = QString::fromUtf8(bytes);
        if (line == QLatin1String("end"))
            break;
        // "/tmp/a" followed by "b/app(main+0x1a)[0x55d0]" becomes one frame. Empty lines are kept
        // inside an unfinished frame and dropped between finished ones.
        if (!frames.isEmpty() && !endsCrashReportFrame(frames.last()))
            frames.last() += QLatin1Char('\n') + line;
        else if (!line.isEmpty())
            frames.append(line);
    }
    return frames;
}

} // namespace

std::optional<CrashReport> CrashReport::parse(const QByteArray &bytes)
{
    qsizetype lineEnd = bytes.indexOf('\n');
    if (bytes.left(lineEnd < 0 ? bytes.size() : lineEnd).trimmed() != firstLine())
        return std::nullopt;
    CrashReport report;
    bool inReason = false;
    while (lineEnd >= 0) {
        const qsizetype lineStart = lineEnd + 1;
        lineEnd = bytes.indexOf('\n', lineStart);
        const QString line = QString::fromUtf8(bytes.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart));
        // Tested before the reason is continued, or a reason would swallow the frames.
        if (line == QLatin1String("frames:")) {
            // Without a line break after "frames:" nothing follows; lineEnd + 1 would then be 0
            // and take the whole report as frames.
            report.frames = framesOf(lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1));
            break;
        }
        // The reason comes last before the frames; a line break in it carries it on to the next lines.
        if (inReason) {
            report.reason += QLatin1Char('\n') + line;
            continue;
        }
        // Splits at the first ": ", so "reason: bad: x" keeps "bad: x" as its value. Lines without
        // a key and unknown keys are skipped.
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon <= 0)
            continue;
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 2);
        if (key == QLatin1String("kind"))
            report.kind = value;
        else if (key == QLatin1String("signal"))
            report.signal = value;
        else if (key == QLatin1String("reason")) {
            report.reason = value;
            // From here on even a line such as "time: 5" belongs to the reason, so the other keys
            // must come before it.
            inReason = true;
        } else if (key == QLatin1String("version"))
            report.appVersion = value;
        else if (key == QLatin1String("program"))
            report.program = value;
        else if (key == QLatin1String("time"))
            report.crashedAt = instantFromUnixSeconds(value.toDouble());
    }
    // The kind is required, while a report without frames is still accepted. eventProperties
    // relies on this check, as it treats whatever isn't "signal" as a terminate.
    if (report.kind != QLatin1String("signal") && report.kind != QLatin1String("terminate"))
        return std::nullopt;
    return report;
}

QMap<QString, QString> CrashReport::eventProperties(const CrashReportScrubber &scrubber) const
{
    const CrashReportScrubber frameScrubber = scrubber.withProgramName(program);
    QStringList frameLines;
    for (const QString &frame : frames)
        frameLines.append(frameScrubber.frame(frame));
    QString message = scrubber.message(reason);
    const bool isSignal = kind == QLatin1String("signal");
    // Tested after scrubbing, so a reason that the scrubber empties also gets the standard text,
    // such as "Fatal signal SIGSEGV".
    if (message.isEmpty())
        message = isSignal ? QStringLiteral("Fatal signal ") + signal : QStringLiteral("std::terminate was called");
    // These keys must match the $exception entry in AnalyticsAllowList; one unlisted key makes
    // allows refuse the whole event.
    return {
        {QStringLiteral("$exception_type"), isSignal ? signal : QStringLiteral("std::terminate")},
        {QStringLiteral("$exception_message"), message},
        {QStringLiteral("$exception_level"), QStringLiteral("fatal")},
        {QStringLiteral("$exception_stack_trace_raw"), frameLines.join(QLatin1Char('\n'))},
        {QStringLiteral("crashed_at"), instantToDateTime(crashedAt).toString(Qt::ISODateWithMs)},
        {QStringLiteral("app_version"), appVersion},
    };
}
