#pragma once
// Draws a laid-out scene into an ImGui draw list: panels, texts, pictures,
// buttons, input fields, toggles, scroll areas, pop-ups over a dimmed
// background, the burn. In live frames the input field being edited is a real
// ImGui text editor (UTF-8, cursor, selection, clipboard); in stills it is
// drawn like the others, so a screenshot never disturbs editing.
#include <functional>
#include <string>
#include <vector>

#include "desktop/Layout.h"

#include <SDL.h>

#include <deque>

struct ImDrawList;

namespace qv::desktop {

class FontSet;
class TextureCache;
class WideChars;

enum class RenderMode { Live, Still };

// What the pointer is doing, as the input routing sees it.
struct Interaction {
    const View* pressed = nullptr;  // button or toggle held down under the pointer
    const View* editing = nullptr;  // input field that should get the editor
    bool blur = false;              // the editor lets go of its field this frame
    bool blurEnded = false;         // ...whose edit has already been ended
};

// Changes the editor made, applied to the views after the frame is drawn (the
// handlers they fire may change the scene).
struct EditAction {
    const View* view;
    enum Kind { Changed, EndEdit } kind;
    std::string text;
};

// A solid rectangle drawn by the renderer's own fill, in draw order.
struct SolidFill {
    SDL_Renderer* renderer;
    SDL_Rect rect;
    SDL_Color color;
};

struct DrawEnv {
    ImDrawList* drawList = nullptr;
    Vec2 origin;      // pixel position of the logical origin
    float scale = 1;  // pixels per logical pixel
    const FontSet* fonts = nullptr;
    TextureCache* textures = nullptr;
    WideChars* wide = nullptr;  // characters above U+FFFF through ImGui
    RenderMode mode = RenderMode::Still;
    Interaction ui;
    const View* activeEditor = nullptr;  // the field the editor held last frame
    std::vector<EditAction>* actions = nullptr;
    // When set, large solid areas are filled by the renderer (far cheaper than
    // triangles on software renderers); they must outlive the frame's drawing.
    SDL_Renderer* renderer = nullptr;
    std::deque<SolidFill>* solids = nullptr;
    const View* editorNow = nullptr;  // out: the field the editor holds after this frame
};

void drawScene(const SceneLayout& layout, DrawEnv& env);

// Number of UTF-8 code points (the unit of input character limits).
size_t utf8Length(const std::string& s);

}  // namespace qv::desktop
