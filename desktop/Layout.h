#pragma once
// Where every shown view of a scene lands on the logical screen, in draw
// order, and which view a pointer at a point reaches. The drawing code, the
// input routing and the screen capture all work from the same layout.
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/engine/View.h"

namespace qv::desktop {

inline constexpr float kScreenWidth = 390;
inline constexpr float kScreenHeight = 844;

// Logical pixels, origin at the top left of the screen, y down.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
    Rect intersect(const Rect& o) const;
    Rect unite(const Rect& o) const;
};

struct LaidOutView {
    View* view = nullptr;
    Rect rect;
    Rect clip;        // what of it may show (scroll viewports of its ancestors)
    float alpha = 1;  // fades of animated ancestors
    float scale = 1;  // vertical scale, for font sizes
};

struct ScrollGeometry {
    Rect viewport;
    Rect extent;                   // content bounds at offset 0
    float rangeX = 0, rangeY = 0;  // how far the content can move
};

struct SceneLayout {
    std::vector<LaidOutView> items;  // tree order: parents before children
    std::unordered_map<const View*, ScrollGeometry> scrolls;
    const LaidOutView* find(const View* v) const;
};

// Lays out the shown views under root (root fills the screen).
SceneLayout layoutScene(View& root, Vec2 screen = {kScreenWidth, kScreenHeight});

struct HitResult {
    View* target = nullptr;  // the control that takes the pointer (button, input, toggle, scroll)
    View* scroll = nullptr;  // nearest scroll area around the hit, which a drag moves
    View* hit = nullptr;     // the top-most view under the pointer that takes input
};

// The top-most view under point that takes pointer input, searched in reverse
// draw order; a click on a label or icon goes to the control around it. A shown
// pop-up stops the search: what lies behind it cannot be reached. A control
// that is not interactable takes the hit and does nothing.
HitResult hitTest(const SceneLayout& layout, Vec2 point);

// Where a click on the view lands on it (logical pixels, y down): its centre,
// when it is laid out, no clip of it or of an ancestor is playing, and
// nothing else lies over it there. nullopt otherwise.
std::optional<Vec2> restingClickPoint(View& root, const View& target);

// Content offset (logical pixels, y down) of a scroll area at its normalised
// position; (0, 1) shows the top left of the content.
Vec2 scrollOffset(const ScrollGeometry& g, Vec2 normalizedPosition);

}  // namespace qv::desktop
