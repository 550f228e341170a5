/*
 * Draws the two tab pictures in code as 64 by 64 RGBA images in one given colour. Each shape is a
 * function giving the signed distance from a point to its edge, and draw turns the distances into
 * alpha pixel by pixel. Taking the minimum of two distances joins shapes, and a second function
 * cuts holes out of the ink.
 */
#include "wallet/WalletPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qv {
namespace {

constexpr int kSize = 64;

float coverage(float d) {  // signed distance (negative inside) -> anti-aliased alpha
    // The edge is one pixel wide: a distance of -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
    return std::clamp(0.5f - d, 0.f, 1.f);
}

// Distance to a rounded rectangle centred at (cx, cy).
float roundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float r) {
    // For the wallet body at x 54, y 34, qx is 6 and qy is -12, so the result is 6 + 0 - 6 = 0,
    // exactly on the right edge.
    const float qx = std::abs(x - cx) - halfW + r, qy = std::abs(y - cy) - halfH + r;
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// Ink where `shape` is inside, holes where `holes` is inside.
std::shared_ptr<const Image> draw(Color c, const std::function<float(float, float)>& shape,
                                  const std::function<float(float, float)>& holes) {
    auto img = std::make_shared<Image>();
    img->width = img->height = kSize;
    img->rgba.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            // Distances are measured from the pixel's centre, hence the half.
            const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
            const float a = coverage(shape(x, y)) * (1 - coverage(holes(x, y)));
            if (a <= 0) continue;
            uint8_t* p = &img->rgba[(static_cast<size_t>(py) * kSize + px) * 4];
            p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
            p[3] = static_cast<uint8_t>(std::lround(a * c.a * 255));
        }
    return img;
}

}  // namespace

std::shared_ptr<const Image> walletPicture(Color colour) {
    // A body with a strap across its right end, the clasp a hole in the strap.
    return draw(
        colour,
        [](float x, float y) {
            return std::min(roundedBox(x, y, 30, 34, 24, 18, 6),
                            roundedBox(x, y, 48, 34, 12, 8, 4));
        },
        [](float x, float y) {
            // The larger of the outer distance and the negated inner one leaves a ring 2 wide
            // along the strap's edge, which sets the strap off from the body.
            const float seam =
                std::max(roundedBox(x, y, 48, 34, 13, 9, 4), -roundedBox(x, y, 48, 34, 11, 7, 3));
            return std::min(seam, std::hypot(x - 46, y - 34) - 3);
        });
}

std::shared_ptr<const Image> gamePicture(Color colour) {
    // A die showing five.
    return draw(
        colour, [](float x, float y) { return roundedBox(x, y, 32, 32, 24, 24, 8); },
        [](float x, float y) {
            float d = std::hypot(x - 32, y - 32) - 4.5f;
            // Offsets of 12 each way put the corner dots at 20 and 44, around the centre at 32.
            for (float dx : {-12.f, 12.f})
                for (float dy : {-12.f, 12.f})
                    d = std::min(d, std::hypot(x - 32 - dx, y - 32 - dy) - 4.5f);
            return d;
        });
}

}  // namespace qv
