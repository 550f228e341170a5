#pragma once
// The burn of the paper as pictures: a noise field fixed per paper, and for each
// point of the clip the picture with what has burnt cut away, a glowing ember
// edge along the front, and a few sparks flying up from it.
#include <cstdint>
#include <vector>

#include "platform/engine/View.h"

namespace qv::desktop {

// Burn order of every pixel in [0, 1): low values burn first. Fractal value
// noise, tilted so that the fire starts at the bottom edge and climbs.
std::vector<float> burnNoise(int width, int height, uint32_t seed);

// The paper at burn progress p (0 whole, 1 gone) into out (RGBA, same size).
// A pixel has burnt when its noise lies below the moving threshold; just above
// it the paper glows from white-hot through orange to a charred brown.
void burnFrame(const Image& paper, const std::vector<float>& noise, float progress,
               float emberWidth, std::vector<uint8_t>& out);

struct Spark {
    float x, y;    // within the paper, 0..1 from the top left
    float radius;  // fraction of the paper's width
    float alpha;
};
// Sparks alive at progress p; deterministic for a seed.
std::vector<Spark> burnSparks(float progress, int count, uint32_t seed);

}  // namespace qv::desktop
