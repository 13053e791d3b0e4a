#include "CrashReport.h"

#include <QDir>
#include <QList>
#include <QRegularExpression>

namespace {

// A frame as the handlers write it ends with its symbol, offset and address ("...(main+0x1a) [0x55d0]"), or is
// the address alone; a line that doesn't is cut short by a line break inside a folder or file name (one that
// ends like an address too), and the next line goes on with it.
bool endsCrashReportFrame(const QString &text)
{
    static const QRegularExpression frameEnd(
        QStringLiteral("(\\([^()]*[+-]0x[0-9a-fA-F]+\\) |^)\\[0x[0-9a-fA-F]+\\]$"));
    return frameEnd.match(text).hasMatch();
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

// Characters after a path's last separator that end its name: a name that ends at once means the path ended in
// its separator.
bool closesCrashReportPath(QChar c)
{
    return c.isSpace() || QStringView(u"\"'`()<>[]{}=,;:").contains(c);
}

// The end of the text's last path separator: "/", "\\" or their percent-encoded forms; -1 when it has none.
qsizetype crashReportNameStart(const QString &text)
{
    static const QRegularExpression separator(
        QStringLiteral("[/\\\\]|%2F|%5C"), QRegularExpression::CaseInsensitiveOption);
    qsizetype start = -1;
    auto matches = separator.globalMatch(text);
    while (matches.hasNext())
        start = matches.next().capturedEnd();
    return start;
}

// What a path's last name is followed by, up to a list separator, after which another path may stand.
QString crashReportNameTail(const QString &tail)
{
    static const QRegularExpression listSeparator(QStringLiteral("[,;]"));
    const qsizetype end = tail.indexOf(listSeparator);
    return end < 0 ? tail : tail.left(end);
}

QString withoutCrashReportUserNames(QString text, const QStringList &userNames)
{
    for (const QString &name : userNames) {
        if (name.isEmpty())
            continue;
        const QRegularExpression word(
            QStringLiteral("(?<![\\w.-])") + QRegularExpression::escape(name) + QStringLiteral("(?![\\w-])"),
            QRegularExpression::UseUnicodePropertiesOption);
        text.replace(word, QStringLiteral("<user>"));
    }
    return text;
}

} // namespace

QString CrashReport::withoutFolders(const QString &text, const QStringList &userNames)
{
    const qsizetype start = crashReportNameStart(text);
    if (start < 0)
        return withoutCrashReportUserNames(text, userNames);
    const QString rest = text.mid(start);
    static const QRegularExpression frame(QStringLiteral("^[^\\s()]+\\([^()]*\\) \\[0x[0-9a-fA-F]+\\]$"));
    if (frame.match(rest).hasMatch())
        return withoutCrashReportUserNames(rest, userNames);
    qsizetype nameLength = 0;
    while (nameLength < rest.size() && !closesCrashReportPath(rest.at(nameLength)))
        ++nameLength;
    const QString name = rest.left(nameLength);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without an extension may be a folder's or a user's, and it may go on past a space: none of it stays.
    QString kept = QStringLiteral("<path>");
    if (name.isEmpty())
        kept += crashReportNameTail(rest);
    else if (dot > 0 && dot < name.size() - 1)
        kept = name + crashReportNameTail(rest.mid(nameLength));
    return withoutCrashReportUserNames(kept, userNames);
}

QStringList CrashReport::currentUserNames()
{
    QStringList names {QDir::home().dirName(), qEnvironmentVariable("USER"), qEnvironmentVariable("LOGNAME")};
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

QMap<QString, QString> CrashReport::eventProperties(const QStringList &userNames) const
{
    // A frame reads "/folder/module(symbol+0x1) [0xaddress]"; the folders may hold anything, "(" and line
    // breaks included.
    QStringList frameLines;
    for (const QString &frame : frames)
        frameLines.append(withoutFolders(frame, userNames));
    QString message = withoutFolders(reason, userNames);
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
