#pragma once

// A local branch of the app repository and the commit it points to; identified by its name.

#include <QString>

struct AppSourceBranch
{
    // Short name as git prints it (slashes kept).
    QString name;
    // Full hash.
    QString commit;

    const QString &id() const { return name; }

    friend bool operator==(const AppSourceBranch &, const AppSourceBranch &) = default;
};
