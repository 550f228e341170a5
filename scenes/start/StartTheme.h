#pragma once
// Look of the PIN and start screens: a calm dark navy, so that the white and
// red prompts of the PIN pad read well. Logical 390 x 844, origin at the
// centre, y up.
#include "platform/engine/View.h"
#include "platform/theme/Theme.h"

namespace qv::starttheme {

inline constexpr float kScreenW = 390;
inline constexpr float kScreenH = 844;

// Colours: platform/theme/Theme.h.
inline const Color kBackground = theme::kStartBackground;
inline const Color kSurface = theme::kStartSurface;
inline const Color kKey = theme::kStartKey;
inline const Color kPrimary = theme::kStartPrimary;
inline const Color kMuted = theme::kStartMuted;
inline const Color kRing = theme::kStartRing;
inline const Color kWhite{1, 1, 1, 1};
inline const Color kError = theme::kStartError;  // sign-in errors (not PIN prompts)
inline const Color kDim = theme::kDim;
inline const Color kCard = theme::kCard;
inline const Color kInk = theme::kStartInk;

// Rows of the top of a screen.
inline constexpr float kBackY = 372;
inline constexpr float kTitleY = 300;
inline constexpr float kSubtitleY = 262;

}  // namespace qv::starttheme
