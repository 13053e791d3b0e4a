#pragma once

// The profile file's content: a bare, compact JSON array of profiles, instants as seconds since 2001.

#include "ProjectProfile.h"

#include <QByteArray>
#include <QList>

// Throws JsonEncodingError when a profile cannot be written.
QByteArray encodeProfileFile(const QList<ProjectProfile> &profiles);
// Throws JsonDecodingError; one bad profile fails the whole list.
QList<ProjectProfile> decodeProfileFile(const QByteArray &bytes);
