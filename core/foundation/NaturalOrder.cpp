/*
 * Builds a collator for the user's language and sorts names with it, so "file2" comes before
 * "file10".
 */
#include "NaturalOrder.h"

#include <QLocale>
#include <algorithm>

QCollator naturalOrderCollator()
{
    const QLocale locale
        = QLocale().language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale();
    QCollator collator {locale};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void sortNaturally(QStringList &names)
{
    const QCollator collator = naturalOrderCollator();
    // "a" and "A" compare equal, so only a stable sort keeps their given order.
    std::stable_sort(names.begin(), names.end(),
        [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
}
