#pragma once

// What a screen needs of a 3D device's frame kept in its renderer.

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

} // namespace Kolvi
