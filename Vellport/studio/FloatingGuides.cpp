/*
 * Gives callers of none() one shared object to call without a null test; it drops the callbacks
 * unrun, so nothing may wait for them.
 */
#include "FloatingGuides.h"

namespace {

class NoFloatingGuides : public FloatingGuides
{
public:
    void showDeveloperIDGuide(bool, std::optional<QString>, std::function<void()>) override { }
    void closeDeveloperIDGuide() override { }
    void showAppPasswordGuide(bool, std::function<void()>) override { }
    void closeAppPasswordGuide() override { }
    void openXcode() override { }
};

} // namespace

std::shared_ptr<FloatingGuides> FloatingGuides::none()
{
    static const auto guides = std::make_shared<NoFloatingGuides>();
    return guides;
}
