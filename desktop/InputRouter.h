#pragma once
// Pointer, wheel and keyboard input routed to the views: a press goes to the
// top-most interactable view under the pointer (buttons click on release over
// themselves, toggles flip, input fields get the text editor, scroll areas are
// dragged and fling on with a decaying velocity). Fills the input state the
// frame-rate policy reads. Works in logical pixels (origin top left, y down).
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/ImGuiFeed.h"
#include "desktop/Layout.h"
#include "desktop/SceneDrawer.h"

namespace qv {
class AppProcess;
}

namespace qv::desktop {

class InputRouter {
  public:
    explicit InputRouter(AppProcess& app) : app_(app) {}

    void pointerDown(Vec2 p);
    void pointerMove(Vec2 p);
    void pointerUp(Vec2 p);
    // Wheel notches; positive moves towards the top of the content.
    void wheel(Vec2 p, float notches);
    void key(int scancode, bool down, int mods);
    void text(const std::string& utf8);
    void setTouchCount(int fingers);

    // Every frame, before the loop runs it: flings, and the policy's input state.
    // editing: whether the text editor holds a field (from the renderer).
    void tick(double dtMs, bool editing);
    // After a live frame was drawn.
    void rendered(bool editing);

    Interaction interaction() const;
    ImGuiFeed& feed() { return feed_; }
    // Something still moves or waits for the editor: keep drawing.
    bool busy() const { return !moving_.empty() || feed_.pending() || blur_ || !held_.empty(); }
    uint64_t events() const { return events_; }

  private:
    SceneLayout layoutNow() const;
    void dragScroll(View& scroll, const SceneLayout& layout, Vec2 delta, double dtMs);
    void settle(View& scroll);
    void clearPress();

    AppProcess& app_;
    ImGuiFeed feed_;
    View* pressTarget_ = nullptr;  // control the press started on
    ViewKind pressKind_ = ViewKind::Node;
    View* pressScroll_ = nullptr;  // scroll area a drag would move
    View* editTarget_ = nullptr;   // input field given to the editor
    bool editorPressed_ = false;
    bool pointerDown_ = false;
    bool dragging_ = false;
    bool blur_ = false;
    bool endedOnPress_ = false;  // the blurred field's edit already ended
    Vec2 pressPoint_, lastPoint_;
    int64_t lastMoveMs_ = 0;
    int touches_ = 0;
    struct HeldPointer {
        enum Kind { Down, Move, Up } kind;
        Vec2 p;
    };
    std::vector<HeldPointer> held_;  // pointer events waiting for the editor to take typed keys
    std::vector<View*> moving_;      // scroll areas flinging on
    uint64_t events_ = 0;
};

}  // namespace qv::desktop
