#pragma once
// The thirteen ghost pictures of the loading screens (Ghost1 .. Ghost13),
// drawn in code: one friendly ghost in thirteen colours and moods.
#include <memory>

#include "platform/engine/View.h"

namespace qv {

inline constexpr int kGhostCount = 13;

// Picture number n (1..13), 128 x 128 RGBA with a transparent background.
std::shared_ptr<const Image> ghostPicture(int n);

}  // namespace qv
