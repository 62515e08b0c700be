#pragma once

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

// The one binder of an SDL renderer's target: the screen that owns the
// renderer makes it with the renderer, its routes bind the window through
// it and the 3D device's objects their textures. SDL still drops a texture
// that is destroyed while bound, so SDL is asked before the record is
// trusted.

namespace Kolvi {

// The renderer's target as the screen and the 3D device bind it (owner
// thread).
class SdlRendererTarget {
public:
    explicit SdlRendererTarget(SDL_Renderer* renderer)
        : mRenderer(renderer)
    {
    }
    SdlRendererTarget(const SdlRendererTarget&) = delete;
    SdlRendererTarget& operator=(const SdlRendererTarget&) = delete;

    SDL_Renderer* Renderer() const { return mRenderer; }
    // Makes the texture the target with the clip rectangle; it stays so
    // until it is given back or something else is bound. False when SDL
    // refuses.
    bool Bind(SDL_Texture* texture, const SDL_Rect& clip);
    // Makes the window the target, whatever was bound.
    void BindWindow();
    // The window is the target again, if the texture is what Bind left
    // bound.
    void GiveBack(SDL_Texture* texture);

private:
    SDL_Renderer* mRenderer;
    SDL_Texture* mTexture = nullptr; // what Bind bound last
    SDL_Texture* mBoundAs = nullptr; // what SDL answers for its target since
};

// Binds a texture as the target for a few calls (its whole width x height
// as the clip) and gives the renderer its earlier target back at the end.
class SdlTargetBinding {
public:
    SdlTargetBinding(SdlRendererTarget& target, SDL_Texture* texture, int width, int height);
    ~SdlTargetBinding();
    SdlTargetBinding(const SdlTargetBinding&) = delete;
    SdlTargetBinding& operator=(const SdlTargetBinding&) = delete;
    bool IsBound() const { return mBound; }

private:
    SDL_Renderer* mRenderer;
    SDL_Texture* mPrevious;
    bool mBound = false;
};

} // namespace Kolvi
