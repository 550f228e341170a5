// Round shapes are drawn round: enough segments for their size on screen, and
// anti-aliased edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

TEST(RoundShapes, CornerCoverageIsAQuarterDisc) {
    for (int r : {1, 2, 8, 30, 120}) {
        const std::vector<uint8_t> a = cornerCoverage(r);
        ASSERT_EQ(a.size(), static_cast<size_t>(r * r));
        double sum = 0;
        for (uint8_t v : a) sum += v;
        EXPECT_NEAR(sum / 255, M_PI * r * r / 4, 0.01 * r * r + 0.1) << r;
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < r; ++x)
                ASSERT_EQ(a[y * r + x], a[x * r + y]) << "symmetric about the diagonal";
        if (r > 1) {
            EXPECT_EQ(a.back(), 255) << "next to the centre: inside";
        }
        if (r > 2) {
            EXPECT_EQ(a.front(), 0) << "the far corner: outside";
        }
    }
}

// Red on white: how far a pixel is towards red (0 white, 1 red).
float redness(Rgb c) {
    return static_cast<float>(255 - c.g) / (255 - 50);
}

// Round shapes as the colour groups, avatars and PIN dots are, drawn at the
// scale of a small and of a large window: every pixel is as red as the share
// of it the true circle covers, so the edge is smooth, not a polygon.
TEST(RoundShapes, RoundButtonsMatchTheTrueCircle) {
    for (float diameter : {16.f, 36.f, 80.f}) {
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
            float worst = 0;
            int blended = 0;
            for (int y = static_cast<int>(cy - r - 3); y <= static_cast<int>(cy + r + 3); ++y)
                for (int x = static_cast<int>(cx - r - 3); x <= static_cast<int>(cx + r + 3); ++x) {
                    const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                    const float ideal = std::clamp(r - d + 0.5f, 0.f, 1.f);
                    const float red = redness(pixel(shot, x, y));
                    worst = std::max(worst, std::fabs(red - ideal));
                    blended += red > 0.1f && red < 0.9f;
                }
            EXPECT_LT(worst, 0.2f) << diameter << " at " << scale;
            EXPECT_GT(blended, static_cast<int>(2 * M_PI * r / 3)) << "anti-aliased edge";
        }
    }
}

}  // namespace
}  // namespace qv::desktop
