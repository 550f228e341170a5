#pragma once
// Process-wide counters of the introduction: the pages advanced (read by the
// progress bar) and the page marks the bar has passed.
#include <cstdint>

namespace qv {

struct OnboardingCounters {
    int32_t LevelCounter = 0;
    int32_t AnimationStopper = 0;
};

}  // namespace qv
