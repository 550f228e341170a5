#pragma once
// After a right PIN: 1.5 s later the PIN entry is cleared and the scene after
// the active one (the main scene) is loaded. Dropped if the scene changes first.
#include <cstdint>

namespace qv {

class AppProcess;

inline constexpr int64_t kWaitTwoMs = 1500;

void waitTwo(AppProcess& app);

}  // namespace qv
