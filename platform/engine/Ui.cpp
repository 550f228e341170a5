/*
 * Adds views to a parent and fills in their kind, geometry and colours; what a builder doesn't set
 * keeps the default of View. The parent owns the new view, and the returned reference serves for
 * further set-up. The child joins the tree before its fields are set, so under a live parent it is
 * already live while being filled in. Other code depends on two things fixed here: the child names
 * and the modal flag.
 */
#include "platform/engine/Ui.h"

namespace qv::ui {

View& node(View& parent, std::string name, Vec2 pos, Vec2 size) {
    View& v = parent.addChild(std::move(name));
    v.kind = ViewKind::Node;
    v.position = pos;
    v.size = size;
    v.raycastTarget = false;
    return v;
}

View& page(View& parent, std::string name, Color background) {
    View& v = parent.addChild(std::move(name));
    // The alpha of the background decides the kind: with 0 the page is a plain node with
    // raycastTarget off, with 0.5 it is a panel with raycastTarget on.
    v.kind = background.a > 0 ? ViewKind::Panel : ViewKind::Node;
    v.color = background;
    v.raycastTarget = background.a > 0;
    return v;
}

View& panel(View& parent, std::string name, Color color, Vec2 pos, Vec2 size, float radius) {
    View& v = parent.addChild(std::move(name));
    v.kind = ViewKind::Panel;
    v.color = color;
    v.position = pos;
    v.size = size;
    v.cornerRadius = radius;
    return v;
}

View& text(View& parent, std::string name, std::string value, Vec2 pos, Vec2 size, float fontSize,
           Color color, TextAlign align) {
    View& v = parent.addChild(std::move(name));
    v.kind = ViewKind::Text;
    v.text = std::move(value);
    v.position = pos;
    v.size = size;
    v.fontSize = fontSize;
    v.textColor = color;
    v.align = align;
    v.raycastTarget = false;
    return v;
}

View& button(View& parent, std::string name, std::string labelText, Vec2 pos, Vec2 size,
             Color background, Color labelColor, float radius) {
    View& v = parent.addChild(std::move(name));
    v.kind = ViewKind::Button;
    v.color = background;
    v.position = pos;
    v.size = size;
    v.cornerRadius = radius;
    // The label fills the button and sits at its centre. label() finds it by the name "Text";
    // under another name it would return the button itself.
    text(v, "Text", std::move(labelText), {}, size, 17, labelColor);
    return v;
}

View& input(View& parent, std::string name, std::string placeholder, Vec2 pos, Vec2 size) {
    View& v = parent.addChild(std::move(name));
    v.kind = ViewKind::Input;
    v.placeholder = std::move(placeholder);
    v.position = pos;
    v.size = size;
    v.color = Color::rgb255(245, 246, 250);
    v.cornerRadius = 10;
    return v;
}

View& toggle(View& parent, std::string name, Vec2 pos, Vec2 size, bool on) {
    View& v = parent.addChild(std::move(name));
    v.kind = ViewKind::Toggle;
    v.position = pos;
    v.size = size;
    v.isOn = on;
    v.color = Color::rgb255(60, 64, 70);  // a neutral "on"; scenes colour toggles from their theme
    return v;
}

View& image(View& parent, std::string name, Vec2 pos, Vec2 size) {
    View& v = parent.addChild(std::move(name));
    v.kind = ViewKind::Image;
    v.position = pos;
    v.size = size;
    v.raycastTarget = false;
    return v;
}

View& scrollArea(View& parent, std::string name, Vec2 pos, Vec2 size, bool vertical) {
    View& v = parent.addChild(std::move(name));
    v.kind = ViewKind::Scroll;
    v.position = pos;
    v.size = size;
    // Exactly one axis scrolls: asking for vertical switches horizontal off, and the reverse.
    v.verticalScroll = vertical;
    v.horizontalScroll = !vertical;
    v.color = kClear;
    View& viewport = v.addChild("Viewport");
    viewport.kind = ViewKind::Node;
    viewport.raycastTarget = false;
    return v;
}

View& popup(View& parent, std::string name) {
    View& v = parent.addChild(std::move(name));
    v.kind = ViewKind::Node;
    // The pop-up check in UserActions.cpp looks for this flag to decide which views are covered.
    v.modal = true;
    // Hiding comes after addChild, but the new view has no components yet, so no callback runs
    // even in a live tree.
    v.setActive(false);
    return v;
}

View& onClick(View& v, std::function<void()> fn) {
    v.onClick.push_back(std::move(fn));
    return v;
}

View& label(View& b) {
    // Looks at direct children only, and takes the first one of that name.
    View* t = b.child("Text");
    return t ? *t : b;
}

}  // namespace qv::ui
