/*
 * Paints each ghost pixel by pixel from signed distances, with no image files. The picture number
 * selects a body colour and a mood, and remainders of the mood vary the hem, eyes and mouth. For
 * each pixel the body gives the alpha, then cheeks and dark features are blended over the body
 * colour.
 */
#include "shell/decorations/GhostPictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace qv {
namespace {

constexpr int kSize = 128;

struct Rgb {
    uint8_t r, g, b;
};

// Soft colours that read well on the dark start screens.
constexpr std::array<Rgb, kGhostCount> kBodies{{
    {242, 244, 250},
    {186, 220, 255},
    {205, 196, 255},
    {255, 214, 230},
    {196, 240, 222},
    {255, 232, 189},
    {214, 236, 255},
    {232, 214, 255},
    {255, 206, 196},
    {206, 246, 246},
    {236, 246, 200},
    {255, 224, 240},
    {222, 228, 240},
}};

// Spreads an edge over one pixel: d = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5 gives 0.
float coverage(float d) {  // signed distance (negative inside) -> anti-aliased alpha
    return std::clamp(0.5f - d, 0.f, 1.f);
}

// Signed distance to the ghost's body: a round head over a skirt with waves.
float bodyDistance(float x, float y, int mood) {
    const float cx = 64, headY = 56, r = 40;
    const float head = std::hypot(x - cx, y - headY) - r;
    const float waves = 4.f + static_cast<float>(mood % 3);
    // The hem runs between y = 98 and 110. With waves = 4 the angle goes from -2 pi to 2 pi across
    // the body, which is two full waves.
    const float hem = 104 + 6 * std::sin((x - cx) / r * 3.14159f * waves / 2);
    // max intersects the side, top and hem limits; the min below joins this skirt to the head.
    float skirt = std::max({std::abs(x - cx) - r, headY - y, y - hem});
    return std::min(head, skirt);
}

}  // namespace

std::shared_ptr<const Image> ghostPicture(int n) {
    // Checked first, because n - 1 indexes kBodies.
    if (n < 1 || n > kGhostCount) throw std::out_of_range("ghost picture number 1..13");
    auto img = std::make_shared<Image>();
    img->width = img->height = kSize;
    // Zero fill leaves the pixels skipped by the loop fully transparent.
    img->rgba.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    const Rgb body = kBodies[static_cast<size_t>(n - 1)];
    const int mood = n - 1;
    const float eyeY = 52, eyeDx = 14 + static_cast<float>(mood % 2) * 2;
    const float eyeR = 5.5f + static_cast<float>(mood % 4) * 0.6f;
    // True for moods 4 and 9, that is pictures 5 and 10.
    const bool blink = mood % 5 == 4;  // some ghosts wink
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            // Samples the pixel's centre, so the shape stays symmetric about x = 64.
            const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
            float a = coverage(bodyDistance(x, y, mood));
            if (a <= 0) continue;
            float r = body.r, g = body.g, b = body.b;
            // Eyes, a mouth and cheeks, dark navy on the body colour.
            float ink = 0;
            const float left = std::hypot(x - (64 - eyeDx), y - eyeY) - eyeR;
            // The closed eye is a flat bar 3 pixels high and as wide as the open eye.
            const float right =
                blink ? std::max(std::abs(y - eyeY) - 1.5f, std::abs(x - (64 + eyeDx)) - eyeR)
                      : std::hypot(x - (64 + eyeDx), y - eyeY) - eyeR;
            ink = std::max(ink, coverage(std::min(left, right)));
            const float mouthW = 5 + static_cast<float>(mood % 3) * 2;
            // Intersecting a disc with the half-plane below y = 68 leaves its lower half.
            const float mouth =
                std::max(std::hypot(x - 64, y - 68) - mouthW, 68 - y);  // a small smile
            ink = std::max(ink, coverage(mouth));
            float cheek = 0;
            for (float sx : {64 - eyeDx - 8, 64 + eyeDx + 8})
                cheek = std::max(cheek, coverage(std::hypot(x - sx, y - 66) - 5) * 0.35f);
            // Cheeks go on before ink, so eyes and mouth cover them.
            r = r * (1 - cheek) + 255 * cheek;
            g = g * (1 - cheek) + 140 * cheek;
            b = b * (1 - cheek) + 160 * cheek;
            r = r * (1 - ink) + 30 * ink;
            g = g * (1 - ink) + 38 * ink;
            b = b * (1 - ink) + 64 * ink;
            uint8_t* p = &img->rgba[(static_cast<size_t>(py) * kSize + px) * 4];
            p[0] = static_cast<uint8_t>(r);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(b);
            // Colour is not multiplied by alpha; edge pixels keep their full colour.
            p[3] = static_cast<uint8_t>(a * 255);
        }
    }
    return img;
}

}  // namespace qv
