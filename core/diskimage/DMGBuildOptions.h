#pragma once

// What one disk-image build makes: which app, where the image goes, how it looks and how it is signed.

#include "profiles/DMGDesignConfig.h"

#include <QString>
#include <optional>

struct DMGBuildOptions
{
    // The application bundle; its file name (with ".app") is its name in the volume.
    QString appURL;
    // Where the finished image is written; an existing file there is replaced.
    QString outputDMGURL;
    DMGDesignConfig config;
    // Absent or empty: the image is not signed.
    std::optional<QString> signingIdentity;
};
