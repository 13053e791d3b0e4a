#pragma once

// Fixed texts with values filled in: every "{{KEY}}" is replaced by its value in one pass, so a value is never
// searched for further keys; a key without a value stays as written.

#include <QHash>
#include <QString>

QString fillTemplate(const QString &text, const QHash<QString, QString> &values);
