#include "SystemSoundPlayer.h"

#include <QGuiApplication>

bool PlatformSoundPlayer::isApplicationActive() const
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void PlatformSoundPlayer::play(const QString &)
{
    // Linux has no named system sounds ("Glass", "Basso") to play.
}
