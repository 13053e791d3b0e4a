#pragma once

// The two floating set-up guides as the studio drives them: showing the Developer ID certificate guide and
// closing both before a release starts. The guides' own controller supplies the real one; until then the calls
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
    virtual void closeAppPasswordGuide() = 0;

    static std::shared_ptr<FloatingGuides> none();
};
