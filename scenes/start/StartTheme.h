#pragma once
// Look of the PIN and start screens: a calm dark navy, so that the white and
// red prompts of the PIN pad read well. Logical 390 x 844, origin at the
// centre, y up.
#include "platform/engine/View.h"

namespace qv::starttheme {

inline constexpr float kScreenW = 390;
inline constexpr float kScreenH = 844;

inline const Color kBackground = Color::rgb255(22, 30, 52);
inline const Color kSurface = Color::rgb255(36, 48, 80);
inline const Color kKey = Color::rgb255(44, 58, 96);
inline const Color kPrimary = Color::rgb255(110, 142, 255);
inline const Color kMuted = Color::rgb255(160, 172, 204);
inline const Color kRing{1, 1, 1, 0.22f};
inline const Color kWhite{1, 1, 1, 1};
inline const Color kError = Color::rgb255(255, 120, 120);  // sign-in errors (not PIN prompts)
inline const Color kDim{0, 0, 0, 0.5f};
inline const Color kCard = Color::rgb255(255, 255, 255);
inline const Color kInk = Color::rgb255(28, 35, 48);

// Rows of the top of a screen.
inline constexpr float kBackY = 372;
inline constexpr float kTitleY = 300;
inline constexpr float kSubtitleY = 262;

}  // namespace qv::starttheme
