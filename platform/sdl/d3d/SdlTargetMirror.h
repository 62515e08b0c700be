#pragma once

#include "platform/gfx/D3DResult.h"
#include "platform/gfx/DDSurface.h"
#include "platform/sdl/d3d/SdlD3DCore.h"
#include "platform/sdl/d3d/SdlFrameInherit.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

// A 3D device's render target surface and the target texture that mirrors
// it on SDL's renderer.

namespace Kolvi {

class SdlD3DHeldFrame;

// A device's render target surface mirrored by a target texture in the
// surface's own format: what is written into the surface's memory is taken
// up before the next draw, and what was drawn is read back before the memory
// is used again. Which of the two holds the newer picture is kept here and
// nowhere else. Draws onto the texture outside the primitive batch
// (SdlTargetDraw) begin here, after what the batch holds and with the
// picture an inherited frame still gives (see SdlFrameInheritance) complete
// where they need it, and end here.
class SdlTargetMirror {
public:
    SdlTargetMirror(SdlD3DCore& core, DDSurface* target);
    ~SdlTargetMirror();
    SdlTargetMirror(const SdlTargetMirror&) = delete;
    SdlTargetMirror& operator=(const SdlTargetMirror&) = delete;

    SDL_Texture* Texture() const { return mTexture; }
    // The texture, made and holding the memory's latest picture.
    GfxResult Ready();

    // The texture is drawn into (by the batch): its picture is the newer.
    void Drawn() { mTextureNewer = true; }
    // The surface's memory was written: its picture is the newer.
    void MemoryWritten() { mMemoryNewer = true; }
    // Whether the texture alone holds the latest picture.
    bool HoldsNewerPicture() const { return mTextureNewer && !mMemoryNewer; }
    // The surface's memory is about to be used: the texture's newer picture
    // goes into it.
    void ReadBack(const DDSurfaceMemory& memory);

    // Whether pixels are still inherited from a frame.
    bool Inheriting() const { return mInherit.Active(); }
    // The rectangle is about to be written whole.
    void Cover(const DDRect& area) { mInherit.Cover(area); }
    // What the batch holds drawn, and the pixels not drawn over since the
    // frame handed over copied from it: the texture holds the picture.
    void Complete();
    // The whole picture goes to a held frame, texture for texture: the
    // mirror takes the frame's old texture and inherits from the frame.
    void HandOver(const std::shared_ptr<SdlD3DHeldFrame>& frame);
    // The scene ends: what the batch holds is drawn and the renderer goes
    // back to the screen.
    void EndScene();
    // The renderer went: the texture with it; the frame inherited from goes
    // to dropped.
    void Forget(std::vector<std::shared_ptr<void>>& dropped);

private:
    // A draw is opened and closed by an SdlTargetDraw alone.
    friend class SdlTargetDraw;

    // Before a draw onto the texture outside the batch: what the batch
    // holds is drawn, the texture bound with clip, and covered (null: the
    // draw may show what is under it, which is made complete first) marked
    // as written whole. The renderer to draw with; null when the texture
    // cannot be bound.
    SDL_Renderer* BeginDraw(const SDL_Rect& clip, const DDRect* covered);
    // After such a draw: landed, the texture's picture is the newer one, and
    // within a scene the texture stays bound for the scene's next draws;
    // otherwise the renderer goes back to the screen.
    void EndDraw(bool landed, bool inScene);
    // Gives the renderer back to the screen, if the texture is its target.
    void Unbind();
    // Copies the pixels not yet drawn over from the frame inherited from.
    void InheritNow();
    SDL_Rect All() const;

    SdlD3DCore& mCore;
    DDSurface* mTarget;
    SDL_Texture* mTexture = nullptr;
    std::atomic<bool> mMemoryNewer { true };
    std::atomic<bool> mTextureNewer { false };
    SdlFrameInheritance mInherit;
    std::vector<uint32_t> mScratch;
};

} // namespace Kolvi
