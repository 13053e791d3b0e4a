#pragma once

// The signature of one disk image for the update feed.

#include <QString>

struct SparkleSignResult
{
    // Base64 (88 characters) of the 64-byte Ed25519 signature over the whole file.
    QString signature;
    // The file's size in bytes as decimal text.
    QString length;

    friend bool operator==(const SparkleSignResult &, const SparkleSignResult &) = default;
};
