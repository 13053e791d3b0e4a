#pragma once

// How long a test waits for an event before it calls the wait a hang: far above what the slowest wait needs on a
// busy two-core machine, so that a slow machine never ends a wait. The clock that decides is ctest's limit for the
// whole test (vellport_add_test); this only names the wait that hung, which ctest's limit would not.
constexpr int kHangGuardMs = 10 * 60 * 1000;
