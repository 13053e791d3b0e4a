/*
 * Forwards each call to one of two controllers, which hold all the guide state; nothing is kept
 * here but the pointers. Both are dereferenced without a check, so neither may be null.
 */
#include "FloatingGuideControllers.h"

FloatingGuideControllers::FloatingGuideControllers(
    std::shared_ptr<FloatingXcodeGuideController> developerID, std::shared_ptr<AppPasswordGuideController> password)
    : m_developerID(std::move(developerID))
    , m_password(std::move(password))
{
}

std::shared_ptr<FloatingGuideControllers> FloatingGuideControllers::shared()
{
    // The shared controllers live as long as the process; the pointers do not own them.
    static const auto guides = std::make_shared<FloatingGuideControllers>(
        std::shared_ptr<FloatingXcodeGuideController>(&FloatingXcodeGuideController::shared(), [](auto *) {}),
        std::shared_ptr<AppPasswordGuideController>(&AppPasswordGuideController::shared(), [](auto *) {}));
    return guides;
}

void FloatingGuideControllers::setEngine(QQmlEngine *engine)
{
    // The Developer ID controller tears down an open panel when its engine changes, so the engine
    // is best set before a guide is shown.
    m_developerID->setEngine(engine);
    m_password->setEngine(engine);
}

void FloatingGuideControllers::showDeveloperIDGuide(
    bool certificateDetected, std::optional<QString> certificateName, std::function<void()> onDone)
{
    // No development-signing action is passed on, so that choice in the guide just closes it and
    // runs onDone.
    m_developerID->show(certificateDetected, std::move(certificateName), std::move(onDone));
}

void FloatingGuideControllers::closeDeveloperIDGuide()
{
    // Also brings the program's window forward, even when no guide was open.
    m_developerID->close();
}

void FloatingGuideControllers::showAppPasswordGuide(bool openAccountPage, std::function<void()> onReturnToCredentials)
{
    m_password->show(openAccountPage, std::move(onReturnToCredentials));
}

void FloatingGuideControllers::closeAppPasswordGuide()
{
    m_password->close();
}

void FloatingGuideControllers::openXcode()
{
    m_developerID->openXcode();
}
