#pragma once
// Contrast between two colours as readers of small text need it: the ratio of
// their relative luminances (1:1 to 21:1); body text wants at least 4.5:1.
#include <algorithm>
#include <cmath>

#include "platform/engine/View.h"  // Color

namespace qv::theme {

inline constexpr double kMinTextContrast = 4.5;

// Relative luminance of an opaque sRGB colour, 0 (black) to 1 (white).
inline double relativeLuminance(Color c) {
    auto linear = [](float v) {
        const double s = std::clamp(static_cast<double>(v), 0.0, 1.0);
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

inline double contrastRatio(Color a, Color b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The label colour for text on a background chosen at run time (a friend's
// group colour): the preferred one when it reads at 4.5:1, else whichever of
// the two reads better.
inline Color readableOn(Color background, Color preferred, Color fallback) {
    if (contrastRatio(preferred, background) >= kMinTextContrast) return preferred;
    return contrastRatio(fallback, background) > contrastRatio(preferred, background) ? fallback
                                                                                      : preferred;
}

}  // namespace qv::theme
