#pragma once
// Circles and rounded rectangles with as many segments as their size on
// screen needs, so that no edge shows as a polygon. ImGui's own rounded
// rectangles take their corners from a coarse fixed table.
#include <imgui.h>

namespace qv::desktop {

// Largest gap, in output pixels, between a drawn edge and the true circle.
inline constexpr float kRoundEdgeError = 0.1f;

// Segments for a whole circle of this radius (output pixels): a multiple of
// four, so that each quarter of a rounded corner gets the same share.
int circleSegments(float radiusPx);

// Anti-aliased fills (when the draw list has anti-aliased fill on).
void fillCircle(ImDrawList& dl, ImVec2 centre, float radius, ImU32 colour);
void fillRoundedRect(ImDrawList& dl, ImVec2 min, ImVec2 max, float radius, ImU32 colour);
// A picture filling a rounded rectangle, tinted.
void imageRounded(ImDrawList& dl, ImTextureID texture, ImVec2 min, ImVec2 max, float radius,
                  ImU32 tint);

}  // namespace qv::desktop
