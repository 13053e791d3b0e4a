/*
 * Wraps file reads, atomic writes and folder creation so that a failure becomes a thrown error
 * naming the path; text is encoded as UTF-8 and goes through the byte writer.
 */
#include "TextFileAccess.h"

#include "files/AtomicFile.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QFileInfo>

bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false when the target is gone, so isSymLink() is what finds a
    // link that leads nowhere.
    return info.exists() || info.isSymLink();
}

QString readTextFile(const QString &path, QByteArray *bytes)
{
    QString reason;
    std::optional<QString> text = readUtf8File(path, &reason, true, bytes);
    if (!text)
        throw makeVellportError(QStringLiteral("Could not read \"%1\": %2.").arg(path, reason));
    return *text;
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const AtomicFile::Result result = AtomicFile::write(path, bytes);
    if (!result)
        throw makeVellportError(QStringLiteral("Could not write \"%1\": %2.").arg(path, result.reason));
}

void writeTextFileAtomically(const QString &path, const QString &text)
{
    writeFileAtomically(path, text.toUtf8());
}

void createFolder(const QString &path)
{
    // mkpath() also succeeds when the folder is already there, so repeating the call does no harm.
    if (!QDir().mkpath(path))
        throw makeVellportError(QStringLiteral("Could not create the folder \"%1\".").arg(path));
}
