#include "PlaceholderAddress.h"

#include <QUrl>

bool isPlaceholderAddress(const QString &address)
{
    QString text = address.trimmed();
    // A pattern's placeholders are no part of its host; a host typed without a scheme is one all the same.
    text.replace(QStringLiteral("{app}"), QStringLiteral("app"))
        .replace(QStringLiteral("{dmg}"), QStringLiteral("app"));
    if (!text.contains(QLatin1String("://")))
        text.prepend(text.startsWith(QLatin1String("//")) ? QStringLiteral("https:") : QStringLiteral("https://"));
    // The host as the network reads it: lower case, a trailing dot naming the same host.
    QString host = QUrl(text).host();
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host == kPlaceholderDomain || host.endsWith(QLatin1Char('.') + kPlaceholderDomain);
}
