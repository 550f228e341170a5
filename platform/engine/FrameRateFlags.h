#pragma once
#include <cstdint>

namespace qv {

// Process-wide flags of the frame-rate policy; any screen raises one while it moves.
struct FrameRateFlags {
    bool IsPlayingAnimation = false;
    bool IsBurning = false;
    bool IsQROn = false;
    bool IsScroll = false;
    bool IsInfiniteScroll = false;
    int32_t FpsInteger = 0;

    bool anyRaised() const {
        return IsPlayingAnimation || IsBurning || IsQROn || IsScroll || IsInfiniteScroll;
    }
};

}  // namespace qv
