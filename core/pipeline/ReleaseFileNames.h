#pragma once

// The app's name where it becomes part of a file name or of a download address. A name is the user's text:
// it may hold "/" or characters that have a meaning in an address.

#include <QString>

// The app name as the base of a file in the output folder: a "/" (or a NUL) can't reach a folder outside it.
QString releaseFileBaseName(const QString &appName);

// The base of the disk image and notes files a run writes into the output folder. A local test build's carry
// "-test", so that a test never replaces the image and notes of the last release beside them.
QString runOutputBaseName(const QString &appName, bool localTestBuild);

// Throws a VellportError when a file that a run of `appName` names after it can't be named, on the way there
// included: the disk image and the notes in the output folder ("<base>.dmg", "<base>.md") and, for a release, their
// copies in the website ("<name>.dmg", "<name>.md"), each written whole through a temporary copy with a longer
// name, except the image the disk-image tool makes itself. The pre-flight and the review ask this before anything
// is built.
void requireRunOutputNames(const QString &appName, bool localTestBuild);

// A download or notes address from its pattern: "{app}" becomes the percent-encoded file base name of the
// app and "{dmg}" the percent-encoded file name of the disk image, so the address names the published file.
QString releaseDownloadAddress(const QString &pattern, const QString &appName);
QString releaseNotesAddress(const QString &pattern, const QString &appName);
