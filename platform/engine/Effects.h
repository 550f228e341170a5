#pragma once
// Markers a scene attaches to views so that the front end draws them with an
// effect. They carry no behaviour; the renderer (desktop/) recognises them.
#include <cstdint>

#include "platform/engine/Component.h"

namespace qv {

// The burn of a read message. Attach it to the view that shows the captured
// paper: the picture is the view's `image`, and the burn's progress is the
// normalised clip time of the nearest animator on the view or its ancestors
// (0 = whole paper, 1 = all burnt). The picture dissolves under a moving noise
// threshold with an ember edge and a few sparks. The end of the burn is the
// clip's end event, which the scene binds to `PaperOn`.
struct BurnEffect : Cloneable<BurnEffect> {
    uint32_t seed = 0x5eed;    // noise and sparks pattern
    float emberWidth = 0.08f;  // width of the glowing edge, in threshold units
    int sparks = 12;
    // Used instead of the clip time when no animator is found (tests, stills).
    float progress = 0;
};

// How a view with an animator moves while its clip plays (normalised time 0 =
// start point, 1 = resting end point). Views with an animator and no marker:
// full-size views slide in from the right, pop-ups and smaller views fade in.
struct ViewMotion : Cloneable<ViewMotion> {
    enum Kind { None, SlideFromRight, SlideFromLeft, SlideFromBottom, SlideFromTop, Fade, Pop };
    Kind kind = None;
    ViewMotion() = default;
    explicit ViewMotion(Kind k) : kind(k) {}
};

}  // namespace qv
