// Round shapes are drawn round: enough segments for their size on screen, and
// anti-aliased edges.
#include <gtest/gtest.h>

#include <cmath>

#include "TestScene.h"
#include "desktop/RoundShapes.h"
#include "desktop/SoftwareSurface.h"

namespace qv::desktop {
namespace {

using namespace testing;

TEST(RoundShapes, SegmentsKeepEveryEdgeWithinATenthOfAPixel) {
    for (float r : {1.f, 4.f, 11.f, 18.f, 22.f, 40.f, 88.f, 300.f}) {
        const int n = circleSegments(r);
        EXPECT_EQ(n % 4, 0) << r;
        auto stray = [r](int segments) { return r * (1 - std::cos(M_PI / segments)); };
        EXPECT_LE(stray(n), kRoundEdgeError + 1e-6) << r;
        // And not many more than that needs.
        if (n > 12) {
            EXPECT_GT(stray(n - 4), kRoundEdgeError) << r;
        }
    }
    EXPECT_GT(circleSegments(40), circleSegments(10));
}

// Red on white: how far a pixel is towards red (0 white, 1 red).
float redness(Rgb c) {
    return static_cast<float>(255 - c.g) / (255 - 50);
}

// A round button, as the colour groups and avatars are, drawn at the scale of
// a small and of a large window: pixels well inside the true circle are red,
// those well outside white, and the edge is blended, not stepped. (The
// software rasteriser blends the edge over about three pixels.)
TEST(RoundShapes, RoundButtonFollowsTheTrueCircleWithSoftEdges) {
    for (float diameter : {36.f, 80.f}) {
        for (float scale : {1.f, 2.f}) {
            auto app = appWithScene([diameter](View& root) {
                ui::page(root, "Background", ui::kWhite);
                ui::button(root, "Round", "", {0, 0}, {diameter, diameter},
                           Color::rgb255(200, 50, 60), ui::kWhite, diameter / 2);
            });
            SoftwareSurface surface(*app, scale);
            const RgbPicture shot = surface.capture();
            const float cx = kScreenWidth / 2 * scale, cy = kScreenHeight / 2 * scale;
            const float r = diameter / 2 * scale;
            constexpr float kBand = 1.6f;
            int wrongInside = 0, wrongOutside = 0, blended = 0;
            for (int y = static_cast<int>(cy - r - 3); y <= static_cast<int>(cy + r + 3); ++y)
                for (int x = static_cast<int>(cx - r - 3); x <= static_cast<int>(cx + r + 3); ++x) {
                    const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                    const float red = redness(pixel(shot, x, y));
                    if (d <= r - kBand && red < 0.9f) ++wrongInside;
                    if (d >= r + kBand && red > 0.1f) ++wrongOutside;
                    if (red > 0.15f && red < 0.85f) ++blended;
                }
            EXPECT_EQ(wrongInside, 0) << diameter << " at " << scale;
            EXPECT_EQ(wrongOutside, 0) << diameter << " at " << scale;
            EXPECT_GT(blended, static_cast<int>(2 * M_PI * r / 3)) << "anti-aliased edge";
        }
    }
}

}  // namespace
}  // namespace qv::desktop
