#include "desktop/Layout.h"

#include <algorithm>

#include "desktop/Motion.h"

namespace qv::desktop {

Rect Rect::intersect(const Rect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect Rect::unite(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    const float x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const float x1 = std::max(right(), o.right()), y1 = std::max(bottom(), o.bottom());
    return {x0, y0, x1 - x0, y1 - y0};
}

const LaidOutView* SceneLayout::find(const View* v) const {
    for (const auto& item : items)
        if (item.view == v) return &item;
    return nullptr;
}

namespace {

// A parent's frame as its children see it.
struct Frame {
    float cx, cy;  // centre on screen
    float sx, sy;  // accumulated scale
    float w, h;    // local (unscaled) size: what size 0 means
    float alpha;
    Rect clip;
};

class Layouter {
  public:
    Layouter(SceneLayout& out, Vec2 screen) : out_(out), screen_(screen) {}

    void layout(View& v, const Frame& parent, std::vector<LaidOutView>& into) {
        if (!v.activeSelf()) return;
        const Frame f = place(v, parent, into);
        if (v.kind == ViewKind::Scroll) {
            const Rect rect = into.back().rect;  // a copy: into grows below
            layoutScroll(v, f, rect, into);
            return;
        }
        for (const auto& child : v.children()) layout(*child, f, into);
    }

  private:
    // Adds the view itself; returns the frame its children are placed in.
    Frame place(View& v, const Frame& parent, std::vector<LaidOutView>& into) {
        const float w = v.size.x == 0 ? parent.w : v.size.x;
        const float h = v.size.y == 0 ? parent.h : v.size.y;
        Frame f{parent.cx + v.position.x * parent.sx,
                parent.cy - v.position.y * parent.sy,
                parent.sx * v.scale.x,
                parent.sy * v.scale.y,
                w,
                h,
                parent.alpha,
                parent.clip};
        if (const Animator* anim = v.animator()) {
            MotionPose pose =
                motionPose(motionOf(v, {parent.w, parent.h}), anim->normalizedTime(), screen_);
            f.cx += pose.offset.x;
            f.cy += pose.offset.y;
            f.alpha *= pose.alpha;
            f.sx *= pose.scale;
            f.sy *= pose.scale;
        }
        const Rect rect{f.cx - w * f.sx / 2, f.cy - h * f.sy / 2, w * f.sx, h * f.sy};
        into.push_back({&v, rect, f.clip, f.alpha, f.sy});
        return f;
    }

    // The content under the scroll area's "Viewport" (or its children when it has
    // none) is clipped to the area and moved by the normalised position.
    void layoutScroll(View& scroll, Frame f, const Rect& rect, std::vector<LaidOutView>& into) {
        f.clip = f.clip.intersect(rect);
        View* viewport = scroll.child("Viewport");
        for (const auto& child : scroll.children()) {
            if (child.get() != viewport) layout(*child, f, into);
        }
        std::vector<LaidOutView> content;
        if (viewport && viewport->activeSelf()) {
            const Frame inner = place(*viewport, f, into);
            for (const auto& child : viewport->children()) layout(*child, inner, content);
        }
        ScrollGeometry g;
        g.viewport = rect;
        for (const auto& item : content) g.extent = g.extent.unite(item.rect);
        g.rangeX = std::max(0.f, g.extent.w - rect.w);
        g.rangeY = std::max(0.f, g.extent.h - rect.h);
        const Vec2 off = scrollOffset(g, scroll.normalizedPosition);
        for (auto& item : content) {
            item.rect.x += off.x;
            item.rect.y += off.y;
            into.push_back(item);
        }
        out_.scrolls[&scroll] = g;
    }

    SceneLayout& out_;
    Vec2 screen_;
};

bool isControl(const View& v) {
    return v.kind == ViewKind::Button || v.kind == ViewKind::Input || v.kind == ViewKind::Toggle ||
           v.kind == ViewKind::Scroll;
}

}  // namespace

Vec2 scrollOffset(const ScrollGeometry& g, Vec2 n) {
    Vec2 off;
    // Content that fits stays where the scene put it.
    if (g.rangeX > 0) off.x = (g.viewport.x - g.extent.x) - std::clamp(n.x, 0.f, 1.f) * g.rangeX;
    if (g.rangeY > 0)
        off.y = (g.viewport.y - g.extent.y) - (1 - std::clamp(n.y, 0.f, 1.f)) * g.rangeY;
    return off;
}

std::optional<Vec2> restingClickPoint(View& root, const View& target) {
    const SceneLayout layout = layoutScene(root);
    const LaidOutView* item = layout.find(&target);
    if (!item) return std::nullopt;
    for (const View* p = &target; p; p = p->parent())
        if (p->animator() && p->animator()->playing()) return std::nullopt;
    const Vec2 c{item->rect.x + item->rect.w / 2, item->rect.y + item->rect.h / 2};
    // Nothing else lies over it there (a control that is not interactable
    // still takes the click, and does nothing).
    for (const View* v = hitTest(layout, c).hit; v; v = v->parent())
        if (v == &target) return c;
    return std::nullopt;
}

SceneLayout layoutScene(View& root, Vec2 screen) {
    SceneLayout out;
    Frame screenFrame{screen.x / 2, screen.y / 2, 1, 1,
                      screen.x,     screen.y,     1, Rect{0, 0, screen.x, screen.y}};
    Layouter(out, screen).layout(root, screenFrame, out.items);
    // Pop-ups go over everything: a shown pop-up and what it holds are drawn
    // (and hit) after the rest, the tab bar included, in their own order.
    auto inPopup = [](const LaidOutView& item) {
        for (const View* v = item.view; v; v = v->parent())
            if (v->modal) return true;
        return false;
    };
    std::stable_partition(out.items.begin(), out.items.end(),
                          [&](const LaidOutView& item) { return !inPopup(item); });
    return out;
}

HitResult hitTest(const SceneLayout& layout, Vec2 p) {
    HitResult r;
    for (auto it = layout.items.rbegin(); it != layout.items.rend(); ++it) {
        View& v = *it->view;
        if (v.modal) return r;  // nothing behind a shown pop-up is reachable
        if (!v.raycastTarget || v.kind == ViewKind::Node) continue;
        if (!it->rect.contains(p) || !it->clip.contains(p)) continue;
        r.hit = &v;
        break;
    }
    if (!r.hit) return r;
    for (View* v = r.hit; v; v = v->parent()) {
        if (!r.target && isControl(*v)) r.target = v;
        if (v->kind == ViewKind::Scroll && !r.scroll) r.scroll = v;
    }
    if (r.target && !r.target->interactable) r.target = nullptr;
    return r;
}

}  // namespace qv::desktop
