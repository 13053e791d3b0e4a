/*
 * Scans the text once from left to right, copying plain stretches and swapping known keys for
 * values.
 */
#include "TemplateText.h"

QString fillTemplate(const QString &text, const QHash<QString, QString> &values)
{
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1String("{{"), position);
        // An opening without a closing ends the scan: the rest is copied as it stands.
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1String("}}"), open + 2);
        if (close < 0) {
            result += QStringView(text).mid(position);
            return result;
        }
        // In "a{{K}}b" open is 1 and close 4, so the key is one character from 3.
        const QString key = text.mid(open + 2, close - open - 2);
        result += QStringView(text).mid(position, open - position);
        if (const auto value = values.constFind(key); value != values.cend())
            result += *value;
        else
            result += QStringView(text).mid(open, close + 2 - open);
        position = close + 2;
    }
}
