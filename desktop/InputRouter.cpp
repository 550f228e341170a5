#include "desktop/InputRouter.h"

#include <algorithm>
#include <cmath>

#include "platform/AppProcess.h"

namespace qv::desktop {
namespace {

constexpr float kDragSlop = 6;           // logical px before a press becomes a drag
constexpr float kDeceleration = 0.135f;  // velocity left after one second of fling
constexpr float kStopSpeed = 2;          // logical px/s
constexpr float kSettleStep = 3e-5f;     // last, tiny move that tells listeners it stopped
constexpr float kWheelSpeed = 900;       // logical px/s per notch

bool isMember(const SceneLayout& layout, const View* v) {
    return v && layout.find(v);
}

}  // namespace

SceneLayout InputRouter::layoutNow() const {
    View* root = app_.scenes().root();
    return root ? layoutScene(*root) : SceneLayout{};
}

void InputRouter::clearPress() {
    pressTarget_ = pressScroll_ = nullptr;
    dragging_ = false;
}

void InputRouter::pointerDown(Vec2 p) {
    ++events_;
    SceneLayout layout = layoutNow();
    HitResult hit = hitTest(layout, p);
    // A press outside the field being edited while typed keys still wait for
    // the editor waits for them: the edit must end on the text as typed.
    if (!held_.empty() || (editTarget_ && hit.target != editTarget_ && feed_.pending())) {
        held_.push_back({HeldPointer::Down, p});
        return;
    }
    pointerDown_ = true;
    // A press outside the field being edited ends its edit at once, so that a
    // control the end of the edit enables (Send after a note is typed) takes
    // this very press, and one it disables does not.
    if (editTarget_ && hit.target != editTarget_) {
        View* edited = editTarget_;
        editTarget_ = nullptr;
        blur_ = endedOnPress_ = true;
        if (isMember(layout, edited)) {
            edited->endEdit();
            edited->focused = false;
            layout = layoutNow();
            hit = hitTest(layout, p);
        }
    }
    pressTarget_ = hit.target;
    pressKind_ = hit.target ? hit.target->kind : ViewKind::Node;
    pressScroll_ = hit.scroll;
    pressPoint_ = lastPoint_ = p;
    lastMoveMs_ = app_.clock().monotonicMs();
    dragging_ = false;
    // A press stops a fling of the area it lands on.
    if (pressScroll_) {
        pressScroll_->velocity = {};
        moving_.erase(std::remove(moving_.begin(), moving_.end(), pressScroll_), moving_.end());
    }
    if (hit.target && hit.target->kind == ViewKind::Input && !hit.target->readOnly) {
        const bool fresh = editTarget_ != hit.target;
        if (editTarget_ && fresh) blur_ = true;
        editTarget_ = hit.target;
        editorPressed_ = true;
        feed_.push({EditorEvent::MousePos, p});
        // A multi-line editor is a child window of its own, which the editor
        // only finds under the pointer from the frame after it first appears.
        if (fresh && hit.target->multiline) feed_.push({EditorEvent::NextFrame, p});
        feed_.push({EditorEvent::MouseDown, p});
    } else if (editTarget_) {
        blur_ = true;  // pressing anywhere else ends the edit
        editTarget_ = nullptr;
    }
}

void InputRouter::pointerMove(Vec2 p) {
    ++events_;
    if (!held_.empty()) {
        held_.push_back({HeldPointer::Move, p});
        return;
    }
    if (editorPressed_) feed_.push({EditorEvent::MousePos, p});
    if (!pointerDown_) {
        lastPoint_ = p;
        return;
    }
    const int64_t now = app_.clock().monotonicMs();
    const double dtMs = std::max<int64_t>(1, now - lastMoveMs_);
    const Vec2 delta{p.x - lastPoint_.x, p.y - lastPoint_.y};
    lastPoint_ = p;
    lastMoveMs_ = now;
    const bool selecting = editorPressed_ && pressTarget_ && pressKind_ == ViewKind::Input;
    if (!dragging_ && !selecting && pressScroll_) {
        const float dist = std::hypot(p.x - pressPoint_.x, p.y - pressPoint_.y);
        if (dist > kDragSlop) {
            dragging_ = true;
            pressTarget_ = nullptr;  // a drag is not a click
            pressScroll_->beginDrag();
        }
    }
    if (!dragging_) return;
    const SceneLayout layout = layoutNow();
    if (!isMember(layout, pressScroll_)) {
        clearPress();
        return;
    }
    dragScroll(*pressScroll_, layout, delta, dtMs);
}

void InputRouter::dragScroll(View& scroll, const SceneLayout& layout, Vec2 delta, double dtMs) {
    auto it = layout.scrolls.find(&scroll);
    if (it == layout.scrolls.end()) return;
    const ScrollGeometry& g = it->second;
    Vec2 n = scroll.normalizedPosition;
    if (scroll.horizontalScroll && g.rangeX > 0) n.x -= delta.x / g.rangeX;
    if (scroll.verticalScroll && g.rangeY > 0) n.y += delta.y / g.rangeY;
    const float secs = static_cast<float>(dtMs / 1000);
    // Velocity of the content, y up, smoothed over the last moves.
    const Vec2 v{scroll.horizontalScroll ? delta.x / secs : 0,
                 scroll.verticalScroll ? -delta.y / secs : 0};
    scroll.velocity = {0.6f * v.x + 0.4f * scroll.velocity.x,
                       0.6f * v.y + 0.4f * scroll.velocity.y};
    scroll.contentMoved = true;
    scroll.setScroll(n);
}

void InputRouter::pointerUp(Vec2 p) {
    ++events_;
    if (!held_.empty()) {
        held_.push_back({HeldPointer::Up, p});
        return;
    }
    pointerDown_ = false;
    if (editorPressed_) {
        feed_.push({EditorEvent::MousePos, p});
        feed_.push({EditorEvent::MouseUp, p});
        editorPressed_ = false;
    }
    const SceneLayout layout = layoutNow();
    if (dragging_) {
        if (isMember(layout, pressScroll_)) {
            // Held still before letting go: no fling.
            if (app_.clock().monotonicMs() - lastMoveMs_ > 100) pressScroll_->velocity = {};
            if (std::find(moving_.begin(), moving_.end(), pressScroll_) == moving_.end())
                moving_.push_back(pressScroll_);
            pressScroll_->endDrag();
        }
        clearPress();
        return;
    }
    View* target = pressTarget_;
    clearPress();
    if (!target || !isMember(layout, target)) return;
    // A click counts when the pointer is let go over the control it pressed.
    if (hitTest(layout, p).target != target) return;
    if (target->kind == ViewKind::Button)
        target->click();
    else if (target->kind == ViewKind::Toggle && target->activeInHierarchy())
        target->setToggle(!target->isOn);
}

void InputRouter::wheel(Vec2 p, float notches) {
    ++events_;
    const SceneLayout layout = layoutNow();
    View* scroll = hitTest(layout, p).scroll;
    if (!scroll || !scroll->interactable) return;
    // Positive notches show what lies above: the content moves down (y up: negative).
    if (scroll->verticalScroll)
        scroll->velocity.y -= notches * kWheelSpeed;
    else
        scroll->velocity.x += notches * kWheelSpeed;
    scroll->contentMoved = true;
    if (std::find(moving_.begin(), moving_.end(), scroll) == moving_.end())
        moving_.push_back(scroll);
}

void InputRouter::key(int scancode, bool down, int mods) {
    ++events_;
    feed_.push({down ? EditorEvent::KeyDown : EditorEvent::KeyUp, {}, scancode, mods, {}});
}

void InputRouter::text(const std::string& utf8) {
    ++events_;
    feed_.push({EditorEvent::Text, {}, 0, 0, utf8});
}

void InputRouter::setTouchCount(int fingers) {
    ++events_;
    touches_ = std::max(0, fingers);
}

void InputRouter::settle(View& scroll) {
    scroll.velocity = {};
    Vec2 n = scroll.normalizedPosition;
    auto nudge = [](float v) { return v >= 0.5f ? v - kSettleStep : v + kSettleStep; };
    if (scroll.verticalScroll) n.y = nudge(n.y);
    if (scroll.horizontalScroll) n.x = nudge(n.x);
    scroll.setScroll(n);
}

void InputRouter::tick(double dtMs, bool editing) {
    if (!moving_.empty()) {
        const SceneLayout layout = layoutNow();
        const float secs = static_cast<float>(std::max(0.0, dtMs) / 1000);
        std::vector<View*> still;
        for (View* s : moving_) {
            if (!isMember(layout, s)) {  // hidden or gone
                still.push_back(s);
                continue;
            }
            if (dragging_ && s == pressScroll_) continue;
            auto it = layout.scrolls.find(s);
            const float speed = std::hypot(s->velocity.x, s->velocity.y);
            if (it == layout.scrolls.end() || speed < kStopSpeed) {
                settle(*s);
                still.push_back(s);
                continue;
            }
            const ScrollGeometry& g = it->second;
            Vec2 n = s->normalizedPosition;
            if (g.rangeX > 0) n.x -= s->velocity.x * secs / g.rangeX;
            if (g.rangeY > 0) n.y -= s->velocity.y * secs / g.rangeY;
            const bool atEnd =
                n.x < 0 || n.x > 1 || n.y < 0 || n.y > 1 || (g.rangeX <= 0 && g.rangeY <= 0);
            const float keep = std::pow(kDeceleration, secs);
            s->velocity = {s->velocity.x * keep, s->velocity.y * keep};
            s->contentMoved = true;
            s->setScroll(n);
            if (atEnd) {
                settle(*s);
                still.push_back(s);
            }
        }
        for (View* s : still)
            moving_.erase(std::remove(moving_.begin(), moving_.end(), s), moving_.end());
    }
    app_.input.keyboardVisible = editing || (editTarget_ != nullptr && editorPressed_);
    app_.input.pointerHeld = pointerDown_;
    app_.input.touchCount = touches_;
}

void InputRouter::rendered(bool editing) {
    blur_ = endedOnPress_ = false;
    if (!editing && !editorPressed_ && !feed_.pending()) editTarget_ = nullptr;
    if (held_.empty() || feed_.pending()) return;
    // The editor has taken every key typed before the press: play the pointer now.
    std::vector<HeldPointer> held;
    held.swap(held_);
    for (const HeldPointer& h : held) {
        if (h.kind == HeldPointer::Down)
            pointerDown(h.p);
        else if (h.kind == HeldPointer::Move)
            pointerMove(h.p);
        else
            pointerUp(h.p);
    }
}

Interaction InputRouter::interaction() const {
    Interaction ui;
    // Only compared by address: the view may be gone by the time this is drawn.
    ui.pressed = (!dragging_ && (pressKind_ == ViewKind::Button || pressKind_ == ViewKind::Toggle))
                     ? pressTarget_
                     : nullptr;
    ui.editing = editTarget_;
    ui.blur = blur_;
    ui.blurEnded = endedOnPress_;
    return ui;
}

}  // namespace qv::desktop
