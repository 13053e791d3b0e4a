#pragma once

// The floating guides as the program drives them (FloatingGuides), over the two controllers. The application
// holds one for the process (over the shared controllers) and hands it to its windows and settings; tests make
// one over controllers of their own.

#include "AppPasswordGuideController.h"
#include "FloatingGuides.h"
#include "FloatingXcodeGuideController.h"

#include <QQmlEngine>
#include <memory>

class FloatingGuideControllers : public FloatingGuides
{
public:
    FloatingGuideControllers(
        std::shared_ptr<FloatingXcodeGuideController> developerID, std::shared_ptr<AppPasswordGuideController> password);

    // Over FloatingXcodeGuideController::shared() and AppPasswordGuideController::shared().
    static std::shared_ptr<FloatingGuideControllers> shared();

    // The engine both panels' views are made in.
    void setEngine(QQmlEngine *engine);

    FloatingXcodeGuideController &developerID() const { return *m_developerID; }
    AppPasswordGuideController &appPassword() const { return *m_password; }

    void showDeveloperIDGuide(
        bool certificateDetected, std::optional<QString> certificateName, std::function<void()> onDone) override;
    void closeDeveloperIDGuide() override;
    void showAppPasswordGuide(bool openAccountPage, std::function<void()> onReturnToCredentials) override;
    void closeAppPasswordGuide() override;
    void openXcode() override;

private:
    std::shared_ptr<FloatingXcodeGuideController> m_developerID;
    std::shared_ptr<AppPasswordGuideController> m_password;
};
