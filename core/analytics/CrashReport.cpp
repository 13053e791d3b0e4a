#include "CrashReport.h"

#include <QList>
#include <QRegularExpression>

namespace {

// A frame as the handlers write it ends with its address ("... [0x55d0]"); a line that doesn't is cut short by
// a line break inside a folder or file name, and the next line goes on with it.
bool endsCrashReportFrame(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("\\[0x[0-9a-fA-F]+\\]$"));
    return address.match(text).hasMatch();
}

} // namespace

std::optional<CrashReport> CrashReport::parse(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != firstLine())
        return std::nullopt;
    CrashReport report;
    bool inFrames = false;
    bool inReason = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        if (inFrames) {
            if (line == QLatin1String("end"))
                break;
            if (!report.frames.isEmpty() && !endsCrashReportFrame(report.frames.last()))
                report.frames.last() += QLatin1Char('\n') + line;
            else if (!line.isEmpty())
                report.frames.append(line);
            continue;
        }
        if (line == QLatin1String("frames:")) {
            inFrames = true;
            continue;
        }
        // The reason comes last before the frames; a line break in it carries it on to the next lines.
        if (inReason) {
            report.reason += QLatin1Char('\n') + line;
            continue;
        }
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
            inReason = true;
        } else if (key == QLatin1String("version"))
            report.appVersion = value;
        else if (key == QLatin1String("time"))
            report.crashedAt = instantFromUnixSeconds(value.toDouble());
    }
    if (report.kind != QLatin1String("signal") && report.kind != QLatin1String("terminate"))
        return std::nullopt;
    return report;
}

namespace {

// Characters after a path's last "/" that say no file name follows: the path ended in "/".
bool closesCrashReportPath(QChar c)
{
    return c.isSpace() || QStringView(u"\"'`()<>[]{}=,;:").contains(c);
}

} // namespace

QString CrashReport::withoutFolders(const QString &text)
{
    const qsizetype lastSlash = text.lastIndexOf(QLatin1Char('/'));
    if (lastSlash < 0)
        return text;
    QString rest = text.mid(lastSlash + 1);
    if (rest.isEmpty() || closesCrashReportPath(rest.at(0)))
        rest.prepend(QStringLiteral("<path>"));
    return rest;
}

QMap<QString, QString> CrashReport::eventProperties() const
{
    // A frame reads "/folder/module(symbol+0x1) [0xaddress]"; the folders may hold anything, "(" and line
    // breaks included.
    QStringList frameLines;
    for (const QString &frame : frames)
        frameLines.append(withoutFolders(frame));
    QString message = withoutFolders(reason);
    const bool isSignal = kind == QLatin1String("signal");
    if (message.isEmpty())
        message = isSignal ? QStringLiteral("Fatal signal ") + signal : QStringLiteral("std::terminate was called");
    return {
        {QStringLiteral("$exception_type"), isSignal ? signal : QStringLiteral("std::terminate")},
        {QStringLiteral("$exception_message"), message},
        {QStringLiteral("$exception_level"), QStringLiteral("fatal")},
        {QStringLiteral("$exception_stack_trace_raw"), frameLines.join(QLatin1Char('\n'))},
        {QStringLiteral("crashed_at"), instantToDateTime(crashedAt).toString(Qt::ISODateWithMs)},
        {QStringLiteral("app_version"), appVersion},
    };
}
