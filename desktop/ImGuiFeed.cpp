/*
 * Moves queued input into ImGui's IO state, in arrival order, until the queue is empty or an event
 * has to wait for the next frame. An event that waits also holds back those behind it, so typed
 * text and keys never overtake each other. The key map and apply both number keys by SDL scancode.
 */
#include "desktop/ImGuiFeed.h"

#include <SDL.h>
#include <imgui.h>

#include <set>

#include "desktop/WideChars.h"

namespace qv::desktop {

// The values are indices into io.KeysDown, which apply sets by scancode; with another numbering
// ImGui would look up the wrong keys.
void mapEditorKeys(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
}

bool ImGuiFeed::apply(ImGuiIO& io, Vec2 origin, float scale, WideChars& wide) {
    bool mouseChanged = false;
    std::set<int> keysChanged;
    while (!queue_.empty()) {
        EditorEvent& e = queue_.front();
        // A second change of the same button or key waits for the next frame.
        if ((e.kind == EditorEvent::MouseDown || e.kind == EditorEvent::MouseUp) && mouseChanged)
            break;
        // For A down, A up, B down, the first call takes only A down; the second takes A up and B
        // down.
        if ((e.kind == EditorEvent::KeyDown || e.kind == EditorEvent::KeyUp) &&
            keysChanged.count(e.key))
            break;
        // The marker is removed before stopping; left in the queue, it would stop every later call
        // too.
        if (e.kind == EditorEvent::NextFrame) {
            queue_.pop_front();
            break;
        }
        switch (e.kind) {
            case EditorEvent::NextFrame:
                break;
            case EditorEvent::MousePos:
                // With origin (10, 20) and scale 2, the logical point (5, 7) becomes (20, 34).
                io.MousePos = ImVec2(origin.x + e.pos.x * scale, origin.y + e.pos.y * scale);
                break;
            case EditorEvent::MouseDown:
            case EditorEvent::MouseUp:
                io.MouseDown[0] = e.kind == EditorEvent::MouseDown;
                mouseChanged = true;
                break;
            case EditorEvent::KeyDown:
            case EditorEvent::KeyUp:
                // A key outside the array is not stored, yet its modifiers still apply.
                if (e.key >= 0 && e.key < IM_ARRAYSIZE(io.KeysDown))
                    io.KeysDown[e.key] = e.kind == EditorEvent::KeyDown;
                io.KeyShift = (e.mods & KMOD_SHIFT) != 0;
                io.KeyCtrl = (e.mods & KMOD_CTRL) != 0;
                io.KeyAlt = (e.mods & KMOD_ALT) != 0;
                io.KeySuper = (e.mods & KMOD_GUI) != 0;
                keysChanged.insert(e.key);
                break;
            case EditorEvent::Text:
                io.AddInputCharactersUTF8(wide.toImGui(e.text).c_str());
                break;
            case EditorEvent::Wheel:
                // Added up, since several wheel events can fall into one frame.
                io.MouseWheel += e.pos.y;
                break;
        }
        // Popped last because e refers to the front element.
        queue_.pop_front();
    }
    return !queue_.empty();
}

}  // namespace qv::desktop
