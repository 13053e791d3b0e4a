#pragma once

// What a release builds from: the files on disk, or a committed local branch at the commit the user reviewed.

#include <QHash>
#include <QString>

struct AppSourceSelection
{
    enum class Kind { committed, workingCopy };

    static AppSourceSelection committed(QString branch, QString commit)
    {
        return {Kind::committed, std::move(branch), std::move(commit)};
    }
    static AppSourceSelection workingCopy() { return {Kind::workingCopy, {}, {}}; }

    Kind kind = Kind::workingCopy;
    // Only for `committed`: the local branch name and the full hash that was reviewed.
    QString branch;
    QString commit;

    friend bool operator==(const AppSourceSelection &a, const AppSourceSelection &b)
    {
        if (a.kind != b.kind)
            return false;
        return a.kind == Kind::workingCopy || (a.branch == b.branch && a.commit == b.commit);
    }
};

inline size_t qHash(const AppSourceSelection &selection, size_t seed = 0)
{
    if (selection.kind == AppSourceSelection::Kind::workingCopy)
        return qHashMulti(seed, int(selection.kind));
    return qHashMulti(seed, int(selection.kind), selection.branch, selection.commit);
}
