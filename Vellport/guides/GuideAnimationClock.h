#pragma once

// The time source of the guides' drawn animations (the schematic pointer's loop and the password demo). Views
// create those animations from QML, where nothing can be handed in, so they read this process-wide clock; tests
// put a ManualClock in its place.

#include "foundation/Clock.h"

#include <memory>

class GuideAnimationClock
{
public:
    static std::shared_ptr<Clock> shared();
    // Null puts the real clock back.
    static void setShared(std::shared_ptr<Clock> clock);
};
