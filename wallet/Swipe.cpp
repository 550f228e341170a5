#include "wallet/Swipe.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/View.h"

namespace qv {

void swipe::computeStops() {
    const size_t n = Content ? Content->children().size() : 0;
    pos.assign(n, 0);
    distance = n > 1 ? 1.f / static_cast<float>(n - 1) : 0;
    for (size_t i = 0; i < n; ++i) pos[i] = distance * static_cast<float>(i);
}

float swipe::value() const {
    return scrollbar ? scrollbar->normalizedPosition.x : 0;
}

void swipe::OnBeginDrag() {
    computeStops();
    downPos = Content ? Content->position.x : 0;
    for (size_t i = 0; i < pos.size(); ++i)
        if (std::abs(value() - pos[i]) <= distance / 2) currentPos = static_cast<int>(i);
    isOnDragging = true;
}

void swipe::OnEndDrag() {
    upPos = Content ? Content->position.x : 0;
    posChange = upPos - downPos;
    isOnDragging = false;
}

void swipe::update(float) {
    if (isOnDragging || !scrollbar) return;
    computeStops();
    if (pos.empty()) return;
    const int last = static_cast<int>(pos.size()) - 1;
    if (posChange > 0) toIndex = std::max(currentPos - 1, 0);
    if (posChange < 0) toIndex = std::min(currentPos + 1, last);
    toIndex = std::clamp(toIndex, 0, last);
    const float v = value();
    scrollbar->normalizedPosition.x = v + 0.1f * (pos[static_cast<size_t>(toIndex)] - v);
    if (posChange != 0) downPos = upPos = 0;
}

}  // namespace qv
