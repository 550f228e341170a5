#pragma once
// Shared layout of the main scene: logical screen 390 x 844, origin at the
// centre, y up. Pages fill the screen; the bottom bar covers its lowest 84.
#include "platform/engine/View.h"

namespace qv::mainlayout {

inline constexpr float kScreenW = 390;
inline constexpr float kScreenH = 844;
inline constexpr float kTabBarHeight = 84;
inline constexpr float kTabBarY = -kScreenH / 2 + kTabBarHeight / 2;  // centre of the bar
inline constexpr float kTitleY = 360;                                 // centre line of a page title
// The free area of a page between its title row and the bottom bar.
inline constexpr float kContentTop = 330;
inline constexpr float kContentBottom = -kScreenH / 2 + kTabBarHeight;

inline const Color kPageBackground = Color::rgb255(240, 243, 247);
inline const Color kCard = Color::rgb255(255, 255, 255);
inline const Color kInk = Color::rgb255(28, 35, 48);
inline const Color kMuted = Color::rgb255(120, 130, 145);
inline const Color kAccent = Color::rgb255(85, 122, 157);  // the messaging screens' button colour
inline const Color kDivider = Color::rgb255(226, 230, 236);
inline const Color kDim{0, 0, 0, 0.45f};

}  // namespace qv::mainlayout
