/*
 * Plays a named sound by first trying the desktop's sound theme and then falling back to the
 * display's bell. Both ways are functions held in one struct, so play itself knows nothing of
 * libcanberra or X11. Nothing is opened until a sound is asked for.
 */
#include "SystemSoundPlayer.h"

#include <QGuiApplication>
#include <canberra.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// One sound-theme connection for the player's life: a sound still playing is cut off when it goes.
std::function<bool(const QString &)> canberraThemeSound()
{
    // Empty until the first sound, then kept by the lambda; after a failed create the next sound
    // tries again. It is a shared pointer because std::function needs a callable that can be
    // copied.
    std::shared_ptr<ca_context> context;
    return [context](const QString &themeName) mutable {
        if (!context) {
            ca_context *made = nullptr;
            if (ca_context_create(&made) != CA_SUCCESS)
                return false;
            context.reset(made, ca_context_destroy);
            const QByteArray application = QCoreApplication::applicationName().toUtf8();
            ca_context_change_props(context.get(), CA_PROP_APPLICATION_NAME, application.constData(), nullptr);
        }
        const QByteArray id = themeName.toUtf8();
        // Only starts the sound, so true means it was accepted, not that it has ended.
        return ca_context_play(context.get(), 0, CA_PROP_EVENT_ID, id.constData(), nullptr) == CA_SUCCESS;
    };
}

// The display's bell; nothing where the application has no X11 connection.
void displayBell()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_bell(x11->connection(), 0);
    // xcb buffers requests, so without the flush the bell could ring late.
    xcb_flush(x11->connection());
}

} // namespace

PlatformSoundPlayer::PlatformSoundPlayer()
    : PlatformSoundPlayer(Outputs {canberraThemeSound(), displayBell})
{
}

PlatformSoundPlayer::PlatformSoundPlayer(Outputs outputs)
    : m_outputs(std::move(outputs))
{
}

QString PlatformSoundPlayer::themeSoundName(const QString &name)
{
    if (name == QLatin1String("Glass"))
        return QStringLiteral("complete");
    if (name == QLatin1String("Basso"))
        return QStringLiteral("dialog-error");
    return {};
}

bool PlatformSoundPlayer::isApplicationActive() const
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void PlatformSoundPlayer::play(const QString &name)
{
    const QString themeName = themeSoundName(name);
    if (!themeName.isEmpty() && m_outputs.themeSound && m_outputs.themeSound(themeName))
        return;
    if (m_outputs.beep)
        m_outputs.beep();
}
