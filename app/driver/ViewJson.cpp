/*
 * Turns views into the data that the driver's queries print. dumpView walks down from one view and
 * builds nested objects in a fixed key order, leaving out several keys when they hold their usual
 * value. treePaths flattens the tree to paths, hidden views included, and displayedText picks a
 * single string. All of them only read the views.
 */
#include "app/driver/ViewJson.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Ui.h"

namespace qv::driver {

namespace {

const char* kindName(ViewKind k) {
    switch (k) {
        case ViewKind::Node:
            return "node";
        case ViewKind::Panel:
            return "panel";
        case ViewKind::Text:
            return "text";
        case ViewKind::Image:
            return "image";
        case ViewKind::Button:
            return "button";
        case ViewKind::Input:
            return "input";
        case ViewKind::Toggle:
            return "toggle";
        case ViewKind::Scroll:
            return "scroll";
    }
    // Reached only for a value outside the enum. The switch has no default, so compilers can warn
    // when a new kind lacks a case.
    return "node";
}

std::string utf8Dots(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) out += "\u2022";
    return out;
}

}  // namespace

std::string colorHex(const Color& c) {
    auto byte = [](float f) {
        // Clamps before scaling so that each channel fits two hex digits: 0.5 becomes 127.5,
        // rounds to 128 and prints as 80, while 1.7 prints as FF.
        return static_cast<unsigned>(std::lround(std::fmin(1.f, std::fmax(0.f, f)) * 255));
    };
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

nlohmann::ordered_json dumpView(const View& v) {
    nlohmann::ordered_json j;
    j["name"] = v.name;
    j["kind"] = kindName(v.kind);
    // Written only when false, so a missing "shown" means that the view is shown.
    if (!v.activeInHierarchy()) j["shown"] = false;
    if (!v.text.empty()) j["text"] = v.password ? utf8Dots(v.text) : v.text;
    if (v.kind != ViewKind::Node) j["color"] = colorHex(v.color);
    if (v.kind == ViewKind::Text || v.kind == ViewKind::Input)
        j["textColor"] = colorHex(v.textColor);
    j["interactable"] = v.interactable;
    if (v.focused) j["focused"] = true;
    j["position"] = {v.position.x, v.position.y};
    j["size"] = {v.size.x, v.size.y};
    if (v.kind == ViewKind::Toggle) j["isOn"] = v.isOn;
    if (v.kind == ViewKind::Input) {
        if (!v.placeholder.empty()) j["placeholder"] = v.placeholder;
        if (v.readOnly) j["readOnly"] = true;
    }
    if (v.kind == ViewKind::Scroll)
        j["normalizedPosition"] = {v.normalizedPosition.x, v.normalizedPosition.y};
    // Just the pixel size; the image data is not dumped.
    if (v.image) j["image"] = {v.image->width, v.image->height};
    auto children = nlohmann::ordered_json::array();
    for (auto& c : v.children())
        if (c->activeSelf()) children.push_back(dumpView(*c));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

std::vector<std::string> treePaths(View& root) {
    std::vector<std::string> out;
    root.forEach([&](View& v) {
        if (&v != &root) out.push_back(v.path());
    });
    return out;
}

std::string displayedText(const View& v) {
    if (v.kind == ViewKind::Button) {
        // A button without a child named "Text" falls through to its own text.
        if (const View* label = v.child("Text")) return label->text;
    }
    return v.text;
}

}  // namespace qv::driver
