/*
 * Gives callers of none() one shared object, made on the first call, whose methods drop what they
 * are given.
 */
#include "FeatureTips.h"

namespace {

class NoFeatureTips : public FeatureTips
{
public:
    bool isConfigured() const override { return false; }
    void invalidate(const QString &) override { }
    void donate(const QString &) override { }
};

} // namespace

std::shared_ptr<FeatureTips> FeatureTips::none()
{
    static const auto tips = std::make_shared<NoFeatureTips>();
    return tips;
}
