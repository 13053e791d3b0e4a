#include "CrashReport.h"

#include <QList>

std::optional<CrashReport> CrashReport::parse(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != firstLine())
        return std::nullopt;
    CrashReport report;
    bool inFrames = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        if (inFrames) {
            if (line == QLatin1String("end"))
                break;
            if (!line.isEmpty())
                report.frames.append(line);
            continue;
        }
        if (line == QLatin1String("frames:")) {
            inFrames = true;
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
        else if (key == QLatin1String("reason"))
            report.reason = value;
        else if (key == QLatin1String("version"))
            report.appVersion = value;
        else if (key == QLatin1String("time"))
            report.crashedAt = instantFromUnixSeconds(value.toDouble());
    }
    if (report.kind != QLatin1String("signal") && report.kind != QLatin1String("terminate"))
        return std::nullopt;
    return report;
}

namespace {

// Characters that end a word before a path: a path begins after them.
bool opensCrashReportPath(QChar c)
{
    return c.isSpace() || QStringView(u"\"'`(<[{=,;").contains(c);
}

QString crashReportLineWithoutFolders(const QString &line)
{
    const qsizetype firstSlash = line.indexOf(QLatin1Char('/'));
    if (firstSlash < 0)
        return line;
    qsizetype start = firstSlash;
    while (start > 0 && !opensCrashReportPath(line.at(start - 1)))
        --start;
    const qsizetype lastSlash = line.lastIndexOf(QLatin1Char('/'));
    QString rest = line.mid(lastSlash + 1);
    if (rest.isEmpty() || opensCrashReportPath(rest.at(0)))
        rest.prepend(QStringLiteral("<path>"));
    return line.left(start) + rest;
}

} // namespace

QString CrashReport::withoutFolders(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = crashReportLineWithoutFolders(line);
    return lines.join(QLatin1Char('\n'));
}

QMap<QString, QString> CrashReport::eventProperties() const
{
    // A frame reads "/folder/module(symbol+0x1) [0xaddress]"; the folders may hold anything, "(" included.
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
