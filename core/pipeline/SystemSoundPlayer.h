#pragma once

// The end of a run is made audible only while the application is in front: "Glass" after a release, "Basso"
// after a failure. The platform decides how a named sound is played.

#include <QString>
#include <functional>

class SystemSoundPlayer
{
public:
    virtual ~SystemSoundPlayer() = default;
    // False when there is no application object.
    virtual bool isApplicationActive() const = 0;
    virtual void play(const QString &name) = 0;
};

// The application's own state, and the desktop's sounds for the named ones: the sound theme's (freedesktop
// names) through libcanberra, or a beep where the theme cannot play it.
class PlatformSoundPlayer : public SystemSoundPlayer
{
public:
    // The ways to the speaker; tests give their own.
    struct Outputs
    {
        // Plays the sound theme's sound of that name; false when it cannot.
        std::function<bool(const QString &themeName)> themeSound;
        std::function<void()> beep;
    };

    PlatformSoundPlayer();
    explicit PlatformSoundPlayer(Outputs outputs);

    // The sound theme's name for a named system sound ("Glass" is "complete", "Basso" is "dialog-error"); empty
    // for a name it has none for.
    static QString themeSoundName(const QString &name);

    bool isApplicationActive() const override;
    void play(const QString &name) override;

private:
    Outputs m_outputs;
};
