#pragma once

#include <vector>

namespace Kolvi {

enum CelAnimationKind {
    ANIM_NONE = 0,
    ANIM_ONCE = 1,
    ANIM_PINGPONG = 2,
    ANIM_LOOP = 3,
};

// How an image's cels play as an animation: the kind, the frame delay in
// update ticks, optional per-frame delays and an optional frame-to-cel map.
class CelAnimation {
public:
    int mKind = ANIM_NONE;
    int mDelay = 1;
    int mFrameCount = 1;
    std::vector<int> mDelays;
    std::vector<int> mFrameMap;
    int mTotalTime = 0;

    void SetFrameDelay(int frame, int delay);
    // Completes the description once the stored attributes are in place.
    void Compute(int cels, int beginDelay, int endDelay);
};

} // namespace Kolvi
