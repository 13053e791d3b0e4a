/*
 * Reads and writes whole files as bytes, turning QFile's failures into VellportError and leaving
 * writes to writeFileAtomically.
 */
#include "LocalPlistFileAccess.h"

#include "foundation/VellportError.h"
#include "updates/TextFileAccess.h"

#include <QFile>

QByteArray LocalPlistFileAccess::readData(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw makeVellportError(QStringLiteral("Could not read \"%1\": %2.").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll reports no failure itself and may return part of the file, so the error state is
    // checked.
    if (file.error() != QFileDevice::NoError)
        throw makeVellportError(QStringLiteral("Could not read \"%1\": %2.").arg(path, file.errorString()));
    return bytes;
}

void LocalPlistFileAccess::writeData(const QByteArray &bytes, const QString &path) const
{
    writeFileAtomically(path, bytes);
}
