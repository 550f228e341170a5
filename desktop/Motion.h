#pragma once
// The pose of an animated view at a point of its clip: slides, fades, pops.
#include "platform/engine/Effects.h"
#include "platform/engine/View.h"

namespace qv::desktop {

struct MotionPose {
    Vec2 offset;  // logical pixels, y down
    float alpha = 1;
    float scale = 1;
};

// The motion a view plays: its ViewMotion marker, or the default for its shape.
ViewMotion::Kind motionOf(const View& v, Vec2 parentSize);
// Pose at normalised clip time t (0 = start point, 1 = resting end point).
MotionPose motionPose(ViewMotion::Kind kind, float t, Vec2 screen);

}  // namespace qv::desktop
