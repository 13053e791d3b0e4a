#pragma once

// The two floating set-up guides as the studio drives them: showing the Developer ID certificate guide and the
// app-specific password guide, and closing both (before a release starts, when the credentials sheet goes). The guides' own controller supplies the real one; until then the calls
// do nothing.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FloatingGuides
{
public:
    virtual ~FloatingGuides() = default;
    // Shows the one Developer ID guide (reused when visible); `onDone` runs when the user finishes it.
    virtual void showDeveloperIDGuide(
        bool certificateDetected, std::optional<QString> certificateName, std::function<void()> onDone)
        = 0;
    virtual void closeDeveloperIDGuide() = 0;
    // Shows the app-specific password guide (reused when visible), first opening the Apple Account page when
    // asked; `onReturn` runs when the user goes back from the guide to the credentials sheet.
    virtual void showAppPasswordGuide(bool openAccountPage, std::function<void()> onReturn) = 0;
    virtual void closeAppPasswordGuide() = 0;

    static std::shared_ptr<FloatingGuides> none();
};
