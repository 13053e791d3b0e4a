#pragma once

// Text spelled in ASCII letters where a transliteration knows how: ICU's "Any-Latin; Latin-ASCII" ("Æ" as "AE",
// "ß" as "ss", "Ħ" as "H", "Орбита" as "Orbita"). What it can't spell (an emoji, a symbol) is kept as it is.

#include <QString>

QString transliteratedToAscii(const QString &text);
