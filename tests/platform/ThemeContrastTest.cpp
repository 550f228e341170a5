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
    // Grey 118 has a luminance of about 0.181, so 1.05 / 0.231 gives 4.54. Pure black and white
    // would not show a mistake in the sRGB curve; a mid grey does.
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
    // EXPECT lets the loop go on after a failing pair, so one run names each pair that is too
    // faint.
    for (const Pair& p : pairs)
        EXPECT_GE(contrastRatio(p.text, p.surface), kMinTextContrast) << p.what;
}

// Labels on the group colours (the reading screen's buttons take the sender's).
TEST(ThemeContrast, LabelsOnRunTimeBackgroundsStayReadable) {
    const Color white = Color::rgb255(255, 255, 255);
    for (Color group :
         {Color::rgb255(32, 56, 78), Color::rgb255(200, 63, 75), Color::rgb255(227, 186, 10),
          Color::rgb255(64, 168, 88), Color::rgb255(120, 93, 226), kAccent}) {
        const Color label = readableOn(group, white, kInk);
        EXPECT_GE(contrastRatio(label, group), kMinTextContrast)
            << group.r << " " << group.g << " " << group.b;
    }
    EXPECT_EQ(readableOn(kAccent, white, kInk), white) << "white stays where it reads";
    // White on this yellow reaches only about 1.9:1, so the second choice is taken.
    EXPECT_EQ(readableOn(Color::rgb255(227, 186, 10), white, kInk), kInk);
}

}  // namespace
}  // namespace qv::theme
