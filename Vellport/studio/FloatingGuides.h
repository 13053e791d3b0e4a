#pragma once

// The two floating set-up guides as the rest of the program drives them: the Developer ID certificate guide
// (shown by the signing screens, closed before a release starts), the app-specific password guide (shown and
// closed by the notary credentials sheet, closed before a release starts), and the Xcode opener the guides
// share. The guides' own controllers supply the real one (Vellport.Guides); `none()` does nothing.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FloatingGuides
{
public:
    virtual ~FloatingGuides() = default;
    // Shows the one Developer ID guide (reused when visible) and opens Xcode's Settings; `onDone` runs when the
    // user finishes it and at every keychain poll of the guide, so the caller can rescan its certificates.
    virtual void showDeveloperIDGuide(
        bool certificateDetected, std::optional<QString> certificateName, std::function<void()> onDone)
        = 0;
    virtual void closeDeveloperIDGuide() = 0;
    // Shows the one app-specific password guide (reused when visible: back at its first step when the account
    // page is opened). With `openAccountPage` the account website opens in the browser first. The guide's last
    // step brings the main window forward and runs `onReturnToCredentials` (the latest one given); the guide
    // stays open until `closeAppPasswordGuide`.
    virtual void showAppPasswordGuide(bool openAccountPage, std::function<void()> onReturnToCredentials) = 0;
    // Closes it when it is open; the program is not brought forward.
    virtual void closeAppPasswordGuide() = 0;
    // Brings Xcode forward with its Settings window open; nothing when Xcode is not installed.
    virtual void openXcode() = 0;

    static std::shared_ptr<FloatingGuides> none();
};
