/*
 * Turns a scroll area's position changes into a shared count of moving areas. Each change goes
 * through decideScrollStep, which reports a start, an end or nothing, and the controller then
 * adjusts FpsInteger and its own scrollNum together. FpsController derives IsScroll from
 * FpsInteger, so one area coming to rest does not end the full rate while another is still
 * counted.
 */
#include "shell/fps/ScrollViewController.h"

#include <cmath>

namespace qv {

namespace {
float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
// Vector equality as the engine compares positions: squared distance below 1e-10.
bool samePosition(Vec2 a, Vec2 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < 1e-10f;
}
}  // namespace

ScrollStep decideScrollStep(int fpsInteger, int scrollNum, Vec2 beforePos, Vec2 newPos,
                            Vec2 velocity, bool contentMoved) {
    // The end is a very small but real step: a move of 0.00005 qualifies, being under 0.0001 while
    // its square, 2.5e-9, is above 1e-10. A repeat of the same position does not.
    if (fpsInteger > 0 && distance(newPos, beforePos) < 0.0001f && scrollNum > 0 &&
        !samePosition(newPos, beforePos))
        return {ScrollStep::Done};
    // An area already counted cannot start again, so it adds at most one to FpsInteger.
    if ((!(velocity == Vec2{}) || contentMoved) && scrollNum <= 0) return {ScrollStep::Started};
    return {};
}

void ScrollViewController::awake() {
    View& v = view();
    if (v.kind != ViewKind::Scroll) {
        app_.log().write("ScrollViewController without a scroll area at " + v.path());
        return;
    }
    scrollRect_ = &v;
    beforePos = v.normalizedPosition;
    for (auto& c : v.components())
        if (auto* pager = dynamic_cast<PageSnapper*>(c.get())) swipe = pager;
    // The handler keeps a bare pointer to this component, so it must not be called after the
    // component is gone.
    v.onScroll.push_back([this](Vec2 p) { scrollRectOnChanging(p); });
}

void ScrollViewController::scrollRectOnChanging(Vec2 vector) {
    if (!scrollRect_) return;
    FrameRateFlags& f = app_.fps;
    switch (decideScrollStep(f.FpsInteger, scrollNum, beforePos, vector, scrollRect_->velocity,
                             scrollRect_->contentMoved)
                .outcome) {
        case ScrollStep::Done:
            app_.log().write("Scroll done");
            scrollRect_->velocity = {};
            if (swipe) swipe->setScrollbarValue(swipe->targetPagePosition());
            scrollRect_->contentMoved = false;
            // Done requires both counts to be above zero, so neither goes negative here.
            --f.FpsInteger;
            --scrollNum;
            break;
        case ScrollStep::Started:
            app_.log().write("scroll start");
            ++f.FpsInteger;
            ++scrollNum;
            scrollRect_->contentMoved = false;
            break;
        case ScrollStep::None:
            break;
    }
    beforePos = vector;
}

void ScrollViewController::onDisable() {
    // Only an area that is counted takes itself out: hiding a resting list must
    // not end the count of another one still moving.
    if (scrollNum > 0 && app_.fps.FpsInteger > 0) --app_.fps.FpsInteger;
    scrollNum = 0;
}

}  // namespace qv
