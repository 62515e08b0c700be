#include "platform/sdl/d3d/SdlTargetDraw.h"

#include "platform/sdl/d3d/SdlTargetMirror.h"

// A draw opened and closed on the target mirror.

namespace Kolvi {

SdlTargetDraw::SdlTargetDraw(
    SdlTargetMirror& target, const SDL_Rect& clip, const DDRect* covered, bool inScene)
    : mTarget(target)
    , mRenderer(target.BeginDraw(clip, covered))
    , mInScene(inScene)
{
}

SdlTargetDraw::~SdlTargetDraw()
{
    mTarget.EndDraw(mLanded, mInScene);
}

} // namespace Kolvi
