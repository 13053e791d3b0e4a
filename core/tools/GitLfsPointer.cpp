/*
 * Accepts a file as a pointer only if its size, final newline and version line fit, and each later
 * line is an oid, a size or a well-formed extension; one line that fits none of these rejects the
 * whole file.
 */
#include "GitLfsPointer.h"

#include <QList>
#include <QRegularExpression>

std::optional<GitLfsPointer> GitLfsPointer::read(const QByteArray &text)
{
    if (text.size() > maximumSize || !text.endsWith('\n'))
        return std::nullopt;
    // Without the chop, the final newline would leave an empty last entry that otherLine rejects.
    // Even "\n" alone splits into one empty entry, so first() is valid.
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    if (lines.first() != "version https://git-lfs.github.com/spec/v1"
        && lines.first() != "version https://hawser.github.com/spec/v1")
        return std::nullopt;
    static const QRegularExpression oidLine(QStringLiteral("^oid sha256:([0-9a-f]{64})$"));
    // Eighteen digits stay below the qint64 limit of about 9.2e18, so toLongLong cannot overflow.
    static const QRegularExpression sizeLine(QStringLiteral("^size ([0-9]{1,18})$"));
    // Other keys (extensions) are lower-case words with their value after one space.
    static const QRegularExpression otherLine(QStringLiteral("^[a-z0-9.-]+ \\S.*$"));
    std::optional<QString> oid;
    std::optional<qint64> size;
    for (const QByteArray &bytes : lines.mid(1)) {
        const QString line = QString::fromLatin1(bytes);
        // A second oid line fails the !oid test, reaches the "oid " prefix test and rejects the
        // file.
        if (const QRegularExpressionMatch match = oidLine.match(line); match.hasMatch() && !oid)
            oid = match.captured(1);
        else if (const QRegularExpressionMatch match = sizeLine.match(line); match.hasMatch() && !size)
            size = match.captured(1).toLongLong();
        else if (line.startsWith(QLatin1String("oid ")) || line.startsWith(QLatin1String("size "))
            || !otherLine.match(line).hasMatch())
            return std::nullopt;
    }
    if (!oid || !size)
        return std::nullopt;
    return GitLfsPointer {*oid, *size};
}
