#pragma once
// Views built by another part of a scene are found by name below a known
// ancestor, so that a wrapper panel in their layout does not break the lookup.
#include <string_view>
#include <vector>

#include "platform/engine/View.h"

namespace qv {

// First view named `name` below `root` (breadth first, root excluded), or nullptr.
inline View* findNamed(const View& root, std::string_view name) {
    std::vector<const View*> level{&root};
    while (!level.empty()) {
        std::vector<const View*> next;
        for (const View* v : level)
            for (const auto& c : v->children()) {
                if (c->name == name) return c.get();
                next.push_back(c.get());
            }
        level = std::move(next);
    }
    return nullptr;
}

// The n-th ancestor (1 = parent), or nullptr.
inline View* ancestor(const View& v, int n) {
    const View* cur = &v;
    for (int i = 0; i < n && cur; ++i) cur = cur->parent();
    return const_cast<View*>(cur);
}

}  // namespace qv
