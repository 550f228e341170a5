#pragma once
// Round shapes drawn round on any renderer. Filled corners and circles are
// pictures of a quarter disc with its exact coverage per pixel (renderers
// that run on the CPU blend ImGui's one-pixel polygon fringe unevenly, so
// small circles showed as octagons); rounded pictures keep a polygon outline
// with as many segments as their size on screen needs.
#include <imgui.h>

#include <cstdint>
#include <vector>

namespace qv::desktop {

// Largest gap, in output pixels, between a drawn edge and the true circle.
inline constexpr float kRoundEdgeError = 0.1f;

// Segments for a whole circle of this radius (output pixels): a multiple of
// four, so that each quarter of a rounded corner gets the same share.
int circleSegments(float radiusPx);

// The top left quarter of a disc of this radius (whole pixels), row by row:
// for each of radius x radius pixels the share of it inside the circle
// centred on the quarter's bottom right corner, 0..255.
std::vector<uint8_t> cornerCoverage(int radius);

// A picture filling a rounded rectangle, tinted.
void imageRounded(ImDrawList& dl, ImTextureID texture, ImVec2 min, ImVec2 max, float radius,
                  ImU32 tint);

}  // namespace qv::desktop
