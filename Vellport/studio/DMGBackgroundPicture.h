#pragma once

// A custom disk-image background picture stored in an app's design, paired with its double-resolution twin: the
// picture's path without its extension, then "@2x.", then the extension as written (so "photo.JPG" pairs only with
// "photo@2x.JPG"). The drop on the disk-image preview and the root view's picture panel both follow this one rule.

#include "profiles/ProjectProfile.h"

#include <QString>

namespace DMGBackgroundPicture {

// Where the twin would lie.
QString retinaTwinPath(const QString &picturePath);
// The design set to the custom picture: its path, and the twin's path when something lies there, else its own.
ProjectProfile withBackgroundPicture(ProjectProfile profile, const QString &picturePath);

} // namespace DMGBackgroundPicture
