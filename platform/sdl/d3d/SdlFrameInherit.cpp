#include "platform/sdl/d3d/SdlFrameInherit.h"

#include "platform/sdl/d3d/SdlD3DHeldFrame.h"

#include <SDL.h>

// A target texture's inheritance from a held frame: covered pixels marked,
// the rest copied from the frame.

namespace Kolvi {

void SdlFrameInheritance::Start(std::shared_ptr<SdlD3DHeldFrame> frame, int width, int height)
{
    mCovered.Reset(width, height);
    mFrom = std::move(frame);
}

void SdlFrameInheritance::Cover(const DDRect& area)
{
    if (mFrom && mCovered.Cover(area.mLeft, area.mTop, area.mRight, area.mBottom))
        mFrom.reset();
}

void SdlFrameInheritance::CopyUncovered(SDL_Renderer* renderer, SDL_Texture* picture)
{
    mCovered.UncoveredRects(mRects);
    for (const DDRect& rect : mRects) {
        const SDL_Rect r { rect.mLeft, rect.mTop, rect.Width(), rect.Height() };
        SDL_RenderCopy(renderer, picture, &r, &r);
    }
}

} // namespace Kolvi
