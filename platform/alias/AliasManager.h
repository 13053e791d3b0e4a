#pragma once

// Our stand-in for the Alias Manager's FSNewAliasFromPath: builds a classic (version 2) alias record that names
// a file by volume, parent folder, name and file number, with the extra fields a resolver uses (HFS and POSIX
// paths, Unicode names, folder numbers) and the levels that make it resolvable relative to a starting folder.

#include <QByteArray>
#include <QString>
#include <optional>

class AliasManager
{
public:
    // Status codes as the Alias Manager reports them.
    static constexpr int noErr = 0;
    static constexpr int fnfErr = -43;
    static constexpr int paramErr = -50;

    static constexpr const char *volumeLabelName = ".vellport-volume-label";

    // Tags of the extra fields that follow the fixed part of a version 2 record.
    enum ExtraTag : qint16 {
        parentDirectoryName = 0,
        directoryIDs = 1,
        absolutePath = 2,
        unicodeFilename = 14,
        unicodeVolumeName = 15,
        posixPath = 18,
        posixMountPoint = 19,
        endOfRecord = -1,
    };

    struct Result
    {
        int status = noErr;
        // The record's bytes (the handle's data); absent whenever status is not noErr.
        std::optional<QByteArray> handle;
        bool isDirectory = false;
    };

    // `fromFilePath`: where a relative search starts (absent: none). `options` must be 0.
    static Result newAliasFromPath(
        const std::optional<QString> &fromFilePath, const QString &targetPath, quint32 options);
};
