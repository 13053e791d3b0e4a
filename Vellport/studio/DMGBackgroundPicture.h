#pragma once

// A custom disk-image background picture stored in an app's design, paired with its double-resolution twin: the
// picture's path without its extension, then "@2x.", then the extension as written (so "photo.JPG" pairs only with
// "photo@2x.JPG"). The drop on the disk-image preview and the root view's picture panel both follow this one rule.

#include "profiles/ProjectProfile.h"

#include <QString>

namespace DMGBackgroundPicture {

// Whether the file's header reads as a picture (the picture itself is not decoded).
bool readsAsPicture(const QString &path);
// What the drop on the preview and the picture panel accept: a PNG, JPEG or TIFF file (by its extension, in any
// case) that reads as a picture.
bool isUsablePicture(const QString &path);
// Where the twin would lie.
QString retinaTwinPath(const QString &picturePath);
// The design set to the custom picture: its path, and the twin's path when something lies there, else its own.
ProjectProfile withBackgroundPicture(ProjectProfile profile, const QString &picturePath);

} // namespace DMGBackgroundPicture
