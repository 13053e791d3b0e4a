/*
 * Looks up interface texts through Qt's translation system, using the text itself as the key.
 */
#include "VellportLocalization.h"

#include <QCoreApplication>

QString VellportLocalization::bundle()
{
    return QStringLiteral("Vellport");
}

QString VellportLocalization::string(const QString &key)
{
    // Named variables keep the bytes alive while translate() uses the pointers.
    const QByteArray context = bundle().toUtf8();
    const QByteArray source = key.toUtf8();
    return QCoreApplication::translate(context.constData(), source.constData());
}
