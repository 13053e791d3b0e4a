#pragma once

// The one place where interface texts are looked up in the application's string table (the installed
// translations); a key without an entry is its own text.

#include <QString>

class VellportLocalization
{
public:
    // The translation context in which the views' texts are looked up.
    static QString bundle();
    static QString string(const QString &key);
};
