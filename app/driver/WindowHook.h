#pragma once
// What the driver's `where` and `glyphs` ask of a window: put here by the
// executable while a window is open, per process. Empty in a headless run.
#include <functional>
#include <optional>
#include <vector>

#include "platform/engine/View.h"

namespace qv {

struct WindowHook {
    // Screen coordinates of where a click on the view would land on it, when
    // it rests on screen and a click there reaches it.
    std::function<std::optional<Vec2>(View&)> where;
    // Characters the window has shown that no font draws.
    std::function<std::vector<char32_t>()> undrawn;
};

}  // namespace qv
