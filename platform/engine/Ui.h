#pragma once
// Small builders for scene code: each makes a child view of a kind, placed and
// coloured, and returns it. Positions are relative to the parent's centre, y up.
#include <string>

#include "platform/engine/View.h"

namespace qv::ui {

inline const Color kWhite{1, 1, 1, 1};
inline const Color kBlack{0, 0, 0, 1};
inline const Color kClear{0, 0, 0, 0};

// A plain container (draws nothing).
View& node(View& parent, std::string name, Vec2 pos = {}, Vec2 size = {});
// A full-size page or screen; shown unless hidden afterwards.
View& page(View& parent, std::string name, Color background = kClear);
View& panel(View& parent, std::string name, Color color, Vec2 pos, Vec2 size, float radius = 0);
View& text(View& parent, std::string name, std::string value, Vec2 pos, Vec2 size,
           float fontSize = 16, Color color = kBlack, TextAlign align = TextAlign::Center);
// A button with its label in a child "Text".
View& button(View& parent, std::string name, std::string label, Vec2 pos, Vec2 size,
             Color background, Color labelColor = kWhite, float radius = 12);
View& input(View& parent, std::string name, std::string placeholder, Vec2 pos, Vec2 size);
View& toggle(View& parent, std::string name, Vec2 pos, Vec2 size, bool on = false);
View& image(View& parent, std::string name, Vec2 pos, Vec2 size);
// A scroll area with a child "Viewport"; rows go into a content view the caller
// adds under the viewport.
View& scrollArea(View& parent, std::string name, Vec2 pos, Vec2 size, bool vertical = true);
// A modal pop-up: full-size, dims what lies behind, hidden until shown.
View& popup(View& parent, std::string name);

// Adds a click handler; returns the view for chaining.
View& onClick(View& v, std::function<void()> fn);
// The label view of a button (its child "Text"), or the view itself.
View& label(View& button);

}  // namespace qv::ui
