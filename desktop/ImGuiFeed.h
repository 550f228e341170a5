#pragma once
// Input waiting for the text editor (Dear ImGui): mouse presses on an input
// field, keys and typed text. Handed over frame by frame so that a press and
// its release never fall into the same frame and get lost.
#include <deque>
#include <string>

#include "platform/engine/View.h"  // Vec2

struct ImGuiIO;

namespace qv::desktop {

class WideChars;

struct EditorEvent {
    // NextFrame: what follows waits for the next frame.
    enum Kind { MousePos, MouseDown, MouseUp, KeyDown, KeyUp, Text, Wheel, NextFrame } kind;
    Vec2 pos;          // MousePos: logical pixels; Wheel: amount
    int key = 0;       // SDL scancode
    int mods = 0;      // SDL key modifiers at the time
    std::string text;  // UTF-8
};

class ImGuiFeed {
  public:
    void push(EditorEvent e) { queue_.push_back(std::move(e)); }
    // Applies the events this frame can take; the logical point (x, y) appears
    // in ImGui at origin + scale * (x, y). Returns true while events remain.
    // Typed text reaches ImGui in its form (see WideChars).
    bool apply(ImGuiIO& io, Vec2 origin, float scale, WideChars& wide);
    template <typename F>
    void forEachText(F&& f) const {
        for (const EditorEvent& e : queue_)
            if (e.kind == EditorEvent::Text) f(e.text);
    }
    bool pending() const { return !queue_.empty(); }
    void clear() { queue_.clear(); }

  private:
    std::deque<EditorEvent> queue_;
};

// Sets ImGui's key map to SDL scancodes (once per ImGui context).
void mapEditorKeys(ImGuiIO& io);

}  // namespace qv::desktop
