#pragma once

// The end of a run is made audible only while the application is in front: "Glass" after a release, "Basso"
// after a failure. The platform decides how a named sound is played.

#include <QString>

class SystemSoundPlayer
{
public:
    virtual ~SystemSoundPlayer() = default;
    // False when there is no application object.
    virtual bool isApplicationActive() const = 0;
    virtual void play(const QString &name) = 0;
};

// The application's own state; named system sounds exist only on macOS, so elsewhere a sound is left out.
class PlatformSoundPlayer : public SystemSoundPlayer
{
public:
    bool isApplicationActive() const override;
    void play(const QString &name) override;
};
