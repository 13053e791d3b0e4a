#pragma once

// The profile file's content: a bare, compact JSON array of profiles, instants as seconds since 2001. Written and
// read without a QJsonDocument of the whole file (a thousand apps with their releases make tens of megabytes),
// byte for byte as one would write it and record for record as one would read it.

#include "ProjectProfile.h"

#include <QByteArray>
#include <QList>

// Throws JsonEncodingError when a profile cannot be written.
QByteArray encodeProfileFile(const QList<ProjectProfile> &profiles);
// Throws JsonDecodingError; one bad profile fails the whole list. Reads the text itself, one profile at a time;
// a text it cannot vouch for (any error among them) is read by decodeProfileDocument instead.
QList<ProjectProfile> decodeProfileFile(const QByteArray &bytes);
// The same through a QJsonDocument of the whole file: slower, and the reading the fast one must agree with.
QList<ProjectProfile> decodeProfileDocument(const QByteArray &bytes);
