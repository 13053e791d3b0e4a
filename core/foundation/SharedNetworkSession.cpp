/*
 * Keeps one manager behind a QPointer, which turns null once the application deletes it.
 */
#include "SharedNetworkSession.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

QNetworkAccessManager *sharedNetworkSession()
{
    static QPointer<QNetworkAccessManager> session = new QNetworkAccessManager(QCoreApplication::instance());
    return session;
}
