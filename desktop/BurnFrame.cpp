/*
 * Renders a sheet of paper burning away, one picture per progress value. burnNoise fixes the burn
 * order of the pixels once, burnFrame compares that field with a threshold derived from progress,
 * and burnSparks works out the sparks for the same progress. Nothing is remembered between calls
 * and the randomness is hashed from coordinates and a seed, so equal arguments give equal results
 * and frames can be drawn in any order.
 */
#include "desktop/BurnFrame.h"

#include <algorithm>
#include <cmath>

namespace qv::desktop {
namespace {

// Relies on unsigned arithmetic wrapping modulo 2^32. The shifts carry high bits down into the low
// 24 that unit() reads.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// A float holds 24 bits exactly, so dividing by 2^24 can give 0 but never 1.
float unit(uint32_t h) {
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

// Blends the hashed values of the four surrounding grid corners. The weights have zero slope at
// the corners, so neighbouring cells join without creases: fx = 0.25 gives 0.0625 * 2.5 = 0.15625.
// x and y must not be negative, as converting a negative float to uint32_t is undefined.
float valueNoise(float x, float y, uint32_t seed) {
    const auto xi = static_cast<uint32_t>(std::floor(x)), yi = static_cast<uint32_t>(std::floor(y));
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    const float a = unit(hash(xi, yi, seed)), b = unit(hash(xi + 1, yi, seed));
    const float c = unit(hash(xi, yi + 1, seed)), d = unit(hash(xi + 1, yi + 1, seed));
    return (a + (b - a) * ux) * (1 - uy) + (c + (d - c) * ux) * uy;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

std::vector<float> burnNoise(int width, int height, uint32_t seed) {
    std::vector<float> n(static_cast<size_t>(std::max(0, width)) * std::max(0, height));
    if (n.empty()) return n;
    // The coarsest cells span a sixth of the longer side but at least 8 pixels: 600 x 300 gives
    // 100, 30 x 20 gives 8.
    const float cell = std::max(8.f, static_cast<float>(std::max(width, height)) / 6.f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0, amp = 0.5f, freq = 1.f / cell;
            for (int o = 0; o < 4; ++o) {
                sum += amp * valueNoise(x * freq, y * freq, seed + static_cast<uint32_t>(o));
                amp *= 0.5f;
                freq *= 2;
            }
            const float fromBottom = 1 - static_cast<float>(y) / static_cast<float>(height);
            // 0.9375 is the sum of the four amplitudes, 0.5 + 0.25 + 0.125 + 0.0625, so the
            // division brings sum back to 0..1. fromBottom is 1 in the top row and shrinks
            // downwards, which gives the lower rows the lower values that burn first.
            const float v = 0.55f * (sum / 0.9375f) + 0.45f * fromBottom;
            n[static_cast<size_t>(y) * width + x] = v;
        }
    }
    // Stretched over [0, 1) so that the fire uses the whole clip.
    const auto [lo, hi] = std::minmax_element(n.begin(), n.end());
    // The minimum span prevents a division by zero when all values are equal, as in a 1 x 1 field.
    const float min = *lo, span = std::max(1e-6f, *hi - *lo);
    for (float& v : n) v = std::min(0.9999f, (v - min) / span);
    return n;
}

void burnFrame(const Image& paper, const std::vector<float>& noise, float progress,
               float emberWidth, std::vector<uint8_t>& out) {
    const size_t count = static_cast<size_t>(paper.width) * paper.height;
    out.resize(count * 4);
    // Mismatched sizes give a fully transparent frame instead of reads past the end of a buffer.
    if (noise.size() != count || paper.rgba.size() != count * 4) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    emberWidth = std::max(0.001f, emberWidth);
    // The threshold runs from below every value to above every value plus the
    // ember band, so that p = 0 shows the whole paper and p = 1 nothing.
    const float threshold = std::clamp(progress, 0.f, 1.f) * (1 + emberWidth);
    for (size_t i = 0; i < count; ++i) {
        const float n = noise[i];
        const uint8_t* src = &paper.rgba[i * 4];
        uint8_t* dst = &out[i * 4];
        // With emberWidth 0.1 and progress 0.5 the threshold is 0.55: noise below 0.45 is gone,
        // 0.45 up to 0.55 glows, and the rest is untouched paper.
        if (n < threshold - emberWidth) {
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
            continue;
        }
        if (n >= threshold) {
            std::copy(src, src + 4, dst);
            continue;
        }
        // 0 at the burnt side of the band, 1 at the paper side.
        const float e = (n - (threshold - emberWidth)) / emberWidth;
        float r, g, b;
        if (e < 0.35f) {  // white-hot to orange
            const float t = e / 0.35f;
            r = 1.f;
            g = lerp(0.95f, 0.55f, t);
            b = lerp(0.7f, 0.1f, t);
        } else if (e < 0.7f) {  // orange to deep red
            const float t = (e - 0.35f) / 0.35f;
            r = lerp(1.f, 0.55f, t);
            g = lerp(0.55f, 0.12f, t);
            b = lerp(0.1f, 0.03f, t);
        } else {  // charred brown fading into the paper
            const float t = (e - 0.7f) / 0.3f;
            // Squaring t keeps the char dark for longer: halfway, only a quarter of the paper's
            // colour is mixed in. At t = 1 the paper's own colour is reached, so the band ends
            // without a colour seam.
            r = lerp(0.3f, src[0] / 255.f, t * t);
            g = lerp(0.15f, src[1] / 255.f, t * t);
            b = lerp(0.08f, src[2] / 255.f, t * t);
        }
        dst[0] = static_cast<uint8_t>(r * 255);
        dst[1] = static_cast<uint8_t>(g * 255);
        dst[2] = static_cast<uint8_t>(b * 255);
        dst[3] = std::max<uint8_t>(src[3], 200);
    }
}

std::vector<Spark> burnSparks(float progress, int count, uint32_t seed) {
    std::vector<Spark> sparks;
    if (progress <= 0 || progress >= 1) return sparks;
    constexpr float kLife = 0.3f;
    for (int i = 0; i < count; ++i) {
        const auto id = static_cast<uint32_t>(i);
        // The second hash argument differs per property, which keeps birth, position, drift and
        // size unrelated. Births end before 0.7, so each spark can live its full 0.3 within the
        // burn; one born at 0.4 has age 0.5 at progress 0.55.
        const float born = unit(hash(id, 1, seed)) * (1 - kLife);
        const float age = (progress - born) / kLife;
        if (age < 0 || age > 1) continue;
        // Born on the front, which climbs from the bottom as the burn goes on.
        const float x0 = 0.05f + 0.9f * unit(hash(id, 2, seed));
        const float front = 1 - born;
        const float drift = (unit(hash(id, 3, seed)) - 0.5f) * 0.2f;
        Spark s;
        s.x = std::clamp(x0 + drift * age, 0.f, 1.f);
        s.y = front - 0.35f * age;
        s.radius = 0.006f + 0.01f * unit(hash(id, 4, seed));
        s.alpha = 1 - age;
        sparks.push_back(s);
    }
    return sparks;
}

}  // namespace qv::desktop
