#pragma once
// JSON pictures of the view tree for the headless driver's queries.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/View.h"

namespace qv::driver {

// "#RRGGBBAA"
std::string colorHex(const Color& c);
// The view and its shown descendants: name, kind, text, colours, interactable,
// position and size (and the state of toggles, inputs and scroll areas).
// Password fields show dots, as on screen.
nlohmann::ordered_json dumpView(const View& view);
// Every view path below the root, shown or hidden, in tree order.
std::vector<std::string> treePaths(View& root);
// What `text PATH` reports: a button's label, otherwise the view's own text.
std::string displayedText(const View& view);

}  // namespace qv::driver
