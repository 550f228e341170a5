// The theme's text colours read at 4.5:1 or better on the surfaces they are used on.
#include <gtest/gtest.h>

#include "platform/theme/Contrast.h"
#include "platform/theme/Theme.h"

namespace qv::theme {
namespace {

TEST(ThemeContrast, RatioOfKnownPairs) {
    const Color black = Color::rgb255(0, 0, 0), white = Color::rgb255(255, 255, 255);
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(white, white), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(contrastRatio(kInk, kCard), contrastRatio(kCard, kInk));
    EXPECT_NEAR(contrastRatio(Color::rgb255(118, 118, 118), white), 4.54, 0.01);
}

TEST(ThemeContrast, TextColoursOnTheirSurfaces) {
    const Color white = Color::rgb255(255, 255, 255);
    struct Pair {
        const char* what;
        Color text, surface;
    } pairs[] = {
        {"ink on a card", kInk, kCard},
        {"muted on a card", kMuted, kCard},
        {"muted on the page", kMuted, kPageBackground},
        {"button label on the accent", white, kAccent},
        {"accent label on a light button", kAccent, kSoft},
        {"label on the danger colour", white, kDanger},
        {"\"Copied\" and \"Saved\"", kSuccessInk, kCard},
        {"start scene: muted", kStartMuted, kStartBackground},
        {"start scene: errors and wrong-PIN prompts", kStartError, kStartBackground},
        {"start scene: primary button", white, kStartPrimary},
        {"start scene: ink on white", kStartInk, white},
    };
    for (const Pair& p : pairs)
        EXPECT_GE(contrastRatio(p.text, p.surface), kMinTextContrast) << p.what;
}

}  // namespace
}  // namespace qv::theme
