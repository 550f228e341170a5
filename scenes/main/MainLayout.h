#pragma once
// Shared layout of the main scene: logical screen 390 x 844, origin at the
// centre, y up. Pages fill the screen; the bottom bar covers its lowest 84.
#include "platform/engine/View.h"
#include "platform/theme/Theme.h"

namespace qv::mainlayout {

inline constexpr float kScreenW = 390;
inline constexpr float kScreenH = 844;
inline constexpr float kTabBarHeight = 84;
inline constexpr float kTabBarY = -kScreenH / 2 + kTabBarHeight / 2;  // centre of the bar
inline constexpr float kTitleY = 360;                                 // centre line of a page title
// The free area of a page between its title row and the bottom bar.
inline constexpr float kContentTop = 330;
inline constexpr float kContentBottom = -kScreenH / 2 + kTabBarHeight;

// Colours: platform/theme/Theme.h.
using theme::kAccent;
using theme::kCard;
using theme::kDim;
using theme::kDivider;
using theme::kInk;
using theme::kMuted;
using theme::kPageBackground;

}  // namespace qv::mainlayout
