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

QMap<QString, QString> CrashReport::eventProperties(const QString &homeDirectory) const
{
    QStringList frameLines;
    for (const QString &frame : frames) {
        // "/folder/module(symbol+0x1) [0xaddress]": keep the module's own name only.
        const qsizetype open = frame.indexOf(QLatin1Char('('));
        const qsizetype slash = frame.lastIndexOf(QLatin1Char('/'), open >= 0 ? open : frame.size() - 1);
        frameLines.append(slash >= 0 ? frame.mid(slash + 1) : frame);
    }
    QString message = reason;
    if (!homeDirectory.isEmpty() && homeDirectory != QLatin1String("/"))
        message.replace(homeDirectory, QStringLiteral("~"));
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
