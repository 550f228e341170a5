/*
 * Works out round shapes in output pixels: the segments a circle needs, the coverage mask of a
 * filled corner and a picture with rounded corners. imageRounded traces its outline with
 * pathRoundedRect, which gives each corner a quarter of circleSegments, then fills it and
 * stretches the picture over the new vertices. cornerCoverage stands apart and returns plain
 * bytes.
 */
#include "desktop/RoundShapes.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace qv::desktop {

int circleSegments(float radiusPx) {
    // The negated test also catches NaN. Past it the argument of acos lies between 0 and 1.
    if (!(radiusPx > kRoundEdgeError)) return 4;
    // A chord of angle a strays r (1 - cos(a / 2)) from the circle.
    const double step = 2 * std::acos(1 - kRoundEdgeError / static_cast<double>(radiusPx));
    // For a radius of 10 the step is 2 acos(0.99) = 0.283, so n is 23 and the result 24.
    const int n = static_cast<int>(std::ceil(2 * M_PI / step));
    return std::clamp((n + 3) / 4 * 4, 12, 512);
}

namespace {

// The outline as a path, clockwise on screen from the top left corner; a
// corner of no radius is one point, and points that fall together (the
// sides of a full circle) are kept once.
void pathRoundedRect(ImDrawList& dl, ImVec2 a, ImVec2 b, float r) {
    r = std::clamp(r, 0.f, std::min(b.x - a.x, b.y - a.y) / 2);
    const int quarter = r > 0.5f ? circleSegments(r) / 4 : 0;
    const ImVec2 centres[4] = {
        {a.x + r, a.y + r}, {b.x - r, a.y + r}, {b.x - r, b.y - r}, {a.x + r, b.y - r}};
    for (int c = 0; c < 4; ++c) {
        // Angles run clockwise as y points down: pi is the left end of the top left arc, 1.5 pi
        // its top.
        const float start = static_cast<float>(M_PI) * (1 + 0.5f * static_cast<float>(c));
        for (int i = 0; i <= quarter; ++i) {
            const float t =
                start + (quarter ? static_cast<float>(M_PI) / 2 * static_cast<float>(i) /
                                       static_cast<float>(quarter)
                                 : 0);
            const ImVec2 p(centres[c].x + r * std::cos(t), centres[c].y + r * std::sin(t));
            if (dl._Path.Size > 0) {
                const ImVec2& last = dl._Path.back();
                if (std::fabs(last.x - p.x) < 0.01f && std::fabs(last.y - p.y) < 0.01f) continue;
            }
            dl.PathLineTo(p);
        }
    }
    if (dl._Path.Size > 1) {
        const ImVec2 first = dl._Path[0], last = dl._Path.back();
        if (std::fabs(last.x - first.x) < 0.01f && std::fabs(last.y - first.y) < 0.01f)
            dl._Path.pop_back();
    }
}

}  // namespace

std::vector<uint8_t> cornerCoverage(int radius) {
    if (radius <= 0) return {};
    constexpr int kSub = 8;  // samples per pixel side
    const auto n = static_cast<size_t>(radius);
    std::vector<uint8_t> alpha(n * n);
    const double r2 = static_cast<double>(radius) * radius;
    for (int y = 0; y < radius; ++y)
        for (int x = 0; x < radius; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double dx = radius - (x + (sx + 0.5) / kSub);
                    const double dy = radius - (y + (sy + 0.5) / kSub);
                    inside += dx * dx + dy * dy <= r2;
                }
            // Adding half the sample count rounds to nearest. A radius of 1 has 52 of its 64
            // samples inside: (13260 + 32) / 64 = 207.
            alpha[static_cast<size_t>(y) * n + static_cast<size_t>(x)] =
                static_cast<uint8_t>((inside * 255 + kSub * kSub / 2) / (kSub * kSub));
        }
    return alpha;
}

void imageRounded(ImDrawList& dl, ImTextureID texture, ImVec2 min, ImVec2 max, float radius,
                  ImU32 tint) {
    if (max.x <= min.x || max.y <= min.y || (tint & IM_COL32_A_MASK) == 0) return;
    if (radius < 0.5f) {
        dl.AddImage(texture, min, max, ImVec2(0, 0), ImVec2(1, 1), tint);
        return;
    }
    const bool push = texture != dl._CmdHeader.TextureId;
    if (push) dl.PushTextureID(texture);
    // Vertices from here on belong to this picture, so nothing else may be drawn before they are
    // shaded.
    const int first = dl.VtxBuffer.Size;
    pathRoundedRect(dl, min, max, radius);
    dl.PathFillConvex(tint);
    // Replaces the white pixel UV of the fill by each vertex's place between min and max. Clamping
    // holds the antialiased fringe, which lies just outside, within 0..1.
    ImGui::ShadeVertsLinearUV(&dl, first, dl.VtxBuffer.Size, min, max, ImVec2(0, 0), ImVec2(1, 1),
                              true);
    if (push) dl.PopTextureID();
}

}  // namespace qv::desktop
