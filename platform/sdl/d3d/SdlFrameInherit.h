#pragma once

#include "platform/gfx/DDTypes.h"
#include "platform/sdl/d3d/SdlCoverMask.h"

#include <memory>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace Kolvi {

class SdlD3DHeldFrame;

// A target texture that is a frame's old one while the current picture is
// that frame's: pixels are marked as they are drawn over whole, and the rest
// is copied from the frame before anything else touches them.
class SdlFrameInheritance {
public:
    // Inherits from the frame, a picture of width x height.
    void Start(std::shared_ptr<SdlD3DHeldFrame> frame, int width, int height);
    bool Active() const { return mFrom != nullptr; }
    // The rectangle is about to be written whole; once every pixel has
    // been, nothing is inherited.
    void Cover(const DDRect& area);
    // Ends the inheritance and gives the frame inherited from (null when
    // none).
    std::shared_ptr<SdlD3DHeldFrame> Take() { return std::move(mFrom); }
    // The pixels not drawn over, copied from the picture onto the renderer's
    // target as they are.
    void CopyUncovered(SDL_Renderer* renderer, SDL_Texture* picture);

private:
    std::shared_ptr<SdlD3DHeldFrame> mFrom;
    SdlCoverMask mCovered;
    std::vector<DDRect> mRects;
};

} // namespace Kolvi
