/*
 * Decides how a view moves and turns the time of its clip into a pose. motionOf picks the kind and
 * motionPose computes offset, alpha and scale from it; neither keeps any state.
 */
#include "desktop/Motion.h"

#include <algorithm>
#include <cmath>

namespace qv::desktop {

ViewMotion::Kind motionOf(const View& v, Vec2 parentSize) {
    if (auto* m = v.get<ViewMotion>()) return m->kind;
    // The burn's clip drives the effect, not a move of its view.
    if (v.getInChildren<BurnEffect>()) return ViewMotion::None;
    if (v.modal) return ViewMotion::Fade;
    // A size of 0 counts as filling the parent on that axis, so 0 x 844 in a 390 x 844 parent
    // slides while 300 x 200 fades.
    const bool fullSize =
        (v.size.x == 0 || v.size.x >= parentSize.x) && (v.size.y == 0 || v.size.y >= parentSize.y);
    return fullSize ? ViewMotion::SlideFromRight : ViewMotion::Fade;
}

MotionPose motionPose(ViewMotion::Kind kind, float t, Vec2 screen) {
    t = std::clamp(t, 0.f, 1.f);
    const float eased = 1 - std::pow(1 - t, 3.f);  // ease out: quick start, soft landing
    // At t = 0.5 eased is 0.875, so a slide over 390 pixels still has 48.75 to go.
    const float rest = 1 - eased;
    MotionPose p;
    switch (kind) {
        case ViewMotion::None:
            break;
        case ViewMotion::SlideFromRight:
            p.offset.x = rest * screen.x;
            break;
        case ViewMotion::SlideFromLeft:
            p.offset.x = -rest * screen.x;
            break;
        case ViewMotion::SlideFromBottom:
            p.offset.y = rest * screen.y;
            break;
        case ViewMotion::SlideFromTop:
            p.offset.y = -rest * screen.y;
            break;
        case ViewMotion::Fade:
            p.alpha = eased;
            break;
        case ViewMotion::Pop:
            p.alpha = eased;
            p.scale = 0.85f + 0.15f * eased;
            break;
    }
    return p;
}

}  // namespace qv::desktop
