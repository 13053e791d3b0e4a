#pragma once

// Items of a run in the temporary folder, which every user of the machine shares (/tmp on Linux): each is made
// new under a fresh name, never taken over from an entry that stood there already nor reached through a link, and
// for this user alone (a folder 0700, a file 0600), so nothing written into it can be read by anyone else.

#include <QString>

class OwnerOnlyTemporary
{
public:
    // A new folder "<prefix><UUID>" in `temporary` (empty: the system's temporary folder). A name that is taken
    // is passed over for another. Throws a VellportError with `errorCode` when none can be made.
    static QString makeFolder(const QString &prefix, const QString &temporary = {}, int errorCode = 400);
    // A new, empty file "<prefix><UUID><suffix>" in `temporary`, likewise.
    static QString makeFile(
        const QString &prefix, const QString &suffix, const QString &temporary = {}, int errorCode = 400);

    // The folder or empty file at exactly `path`, made for this user alone; false (errno set) when it can't be,
    // EEXIST when anything stands there already, a link or another user's entry included.
    static bool createFolder(const QString &path);
    static bool createFile(const QString &path);
};
