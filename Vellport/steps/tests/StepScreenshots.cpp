// The program's QML modules for the step screens' tests, and the two appearances their pictures are drawn in.

#include "StepScreenshots.h"

#include "VellportQmlModules.h"

INSTANTIATE_TEST_SUITE_P(Appearances, StepScreenshots, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });
