#pragma once

#include "platform/gfx/DDSurface.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace Kolvi {

// A held frame in a texture of a screen's renderer, made by the 3D device
// when its frame goes to the screen; the screen shows the texture as it is.
class SdlHeldFrame : public DDHeldFrame {
public:
    // Both null once the renderer went.
    virtual SDL_Renderer* GetRenderer() const = 0;
    virtual SDL_Texture* GetTexture() const = 0;
};

// How many times the 3D devices read their pixels back from the renderer
// into memory, over the whole run (for tests).
int GetSdlD3DReadBacks();
// How many times a 3D device put a whole surface's memory into the
// renderer, over the whole run (for tests).
int GetSdlD3DWholeUploads();
// How many rectangles of texels the 3D devices copied in GL as they are,
// over the whole run (for tests).
int GetSdlD3DTexelCopies();
// While set, every GL copy of texels counts as failed, so that the renderer
// draws the copies instead (for tests of that route).
void RefuseSdlD3DTexelCopies(bool refused);

} // namespace Kolvi
