/*
 * Turns a drag into a move of at most one page and glides there over the following frames.
 * OnBeginDrag notes the nearest page and the content position, OnEndDrag the signed distance
 * travelled, and update picks the target from that sign alone. The stops are recomputed from the
 * number of children, so pages may be added or removed.
 */
#include "wallet/Swipe.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/View.h"

namespace qv {

void swipe::awake() {
    if (!scrollbar) return;
    scrollbar->onBeginDrag.push_back([this] { OnBeginDrag(); });
    scrollbar->onEndDrag.push_back([this] { OnEndDrag(); });
}

void swipe::computeStops() {
    const size_t n = Content ? Content->children().size() : 0;
    pos.assign(n, 0);
    // Three pages give 0, 0.5 and 1; a single page gives the stop 0 and avoids a division by zero.
    distance = n > 1 ? 1.f / static_cast<float>(n - 1) : 0;
    for (size_t i = 0; i < n; ++i) pos[i] = distance * static_cast<float>(i);
}

float swipe::value() const {
    return scrollbar ? scrollbar->normalizedPosition.x : 0;
}

// The scroll area moves its content by its normalised position over the
// width the content exceeds the area by.
float swipe::contentPosition() const {
    if (!scrollbar || !Content) return 0;
    const float range = std::max(0.f, Content->size.x - scrollbar->size.x);
    // When the content fits the area the range counts as 1, so a drag still yields a sign.
    return -std::clamp(value(), 0.f, 1.f) * (range > 0 ? range : 1);
}

void swipe::OnBeginDrag() {
    computeStops();
    downPos = contentPosition();
    for (size_t i = 0; i < pos.size(); ++i)
        if (std::abs(value() - pos[i]) <= distance / 2) currentPos = static_cast<int>(i);
    isOnDragging = true;
}

void swipe::OnEndDrag() {
    upPos = contentPosition();
    posChange = upPos - downPos;
    isOnDragging = false;
}

void swipe::update(float) {
    // isOnDragging starts as true, so nothing glides before a first drag has ended.
    if (isOnDragging || !scrollbar) return;
    computeStops();
    if (pos.empty()) return;
    const int last = static_cast<int>(pos.size()) - 1;
    // A positive change means the content moved right, towards the previous page. posChange keeps
    // its value after the drag, but currentPos changes at the next drag only, so the target holds
    // still.
    if (posChange > 0) toIndex = std::max(currentPos - 1, 0);
    if (posChange < 0) toIndex = std::min(currentPos + 1, last);
    toIndex = std::clamp(toIndex, 0, last);
    // Moved as a scroll, so that the frame rate follows the glide and the
    // scroll area's controller sees it come to rest.
    const float v = value();
    // From 0 towards 0.5 the steps are 0.05, then 0.095: ever smaller, which is why the exact stop
    // is set separately.
    const float next = v + 0.1f * (pos[static_cast<size_t>(toIndex)] - v);
    if (next != v) scrollbar->setScroll({next, scrollbar->normalizedPosition.y});
    if (posChange != 0) downPos = upPos = 0;
    if (toIndex != told_) {
        told_ = toIndex;
        if (onTargetPage) onTargetPage(toIndex);
    }
}

float swipe::targetPagePosition() const {
    // Before the stops are computed the present value is returned, so snapping to it moves
    // nothing.
    if (toIndex < 0 || static_cast<size_t>(toIndex) >= pos.size()) return value();
    return pos[static_cast<size_t>(toIndex)];
}

void swipe::setScrollbarValue(float v) {
    if (scrollbar) scrollbar->normalizedPosition.x = v;
}

}  // namespace qv
