#pragma once

#include "platform/gfx/DDSurface.h"
#include "platform/gfx/DDTypes.h"
#include "platform/sdl/SdlD3DAtlas.h"
#include "platform/sdl/SdlGLFrameCopy.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

// What the pieces of the 3D device over SDL's renderer share; for the
// platform/sdl sources only.

namespace Kolvi {

class SdlDDScreen;
class SdlD3DTexture;
class SdlD3DDevice;
class SdlD3DHeldFrame;
class SdlD3DSurfaceCopy;

// The SDL pixel format that holds a surface format's values as they are
// (RGB565, RGB555 or ARGB8888 for the 32-bit RGB format); 0 for none.
uint32_t SdlSurfaceFormat(const DDPixelFormat& format);

// How a surface format's narrow channels show as 8 bits: the value the
// screen shows for each channel value, as SDL widens it when it shows the
// surface's memory. For 8-bit channels every value stands for itself.
class SdlChannelWidths {
public:
    SdlChannelWidths() = default;
    explicit SdlChannelWidths(const DDPixelFormat& format);
    // The ARGB word the screen shows for a surface value (alpha 255).
    uint32_t Show(uint32_t value) const;
    // An 8-bit colour cut to the surface's channels and shown again: the
    // value a surface of the format keeps of it (alpha kept).
    uint32_t Keep(uint32_t argb) const;
    bool IsIdentity() const { return mIdentity; }

private:
    bool mIdentity = true;
    uint32_t mMasks[3] = { 0xFF0000, 0xFF00, 0xFF };
    int mShifts[3] = { 16, 8, 0 };
    int mBits[3] = { 8, 8, 8 };
    uint8_t mShown[3][256] = {};
};

// What the device's objects share for one renderer. The renderer belongs to
// the display's screen; when it goes, every SDL object made on it goes first
// and the device reports itself lost.
struct SdlD3DCore {
    std::thread::id mOwner = std::this_thread::get_id();
    SdlDDScreen* mScreen = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    int mDropHook = 0;
    // The renderer keeps 16-bit textures in their own format (writes to
    // them are cut to its channels); otherwise SDL keeps them in 8 bits.
    bool mNative565 = false;
    bool mNative555 = false;
    // The side of the atlas pages; 0 when the renderer cannot have them.
    int mAtlasSide = 0;
    SdlD3DAtlas mAtlas;
    // Texel copies in GL, where the renderer is OpenGL.
    SdlGLFrameCopy mGLCopy;
    // The device whose primitives wait to be drawn together (owner thread).
    SdlD3DDevice* mBatching = nullptr;
    // What the textures are kept at: a device on a surface whose channels
    // are narrower than the renderer's cuts every texel to them.
    SdlChannelWidths mTexelWidths;
    int mTexelWidthsId = 0;

    std::mutex mMutex; // guards the sets and the pending lists
    std::set<SdlD3DTexture*> mTextures;
    std::set<SdlD3DDevice*> mDevices;
    std::set<SdlD3DHeldFrame*> mHeldFrames;
    std::set<SdlD3DSurfaceCopy*> mSurfaceCopies;
    std::vector<SDL_Texture*> mPending; // released off the owner thread
    std::vector<SdlD3DAtlas::Slot> mPendingSlots;

    bool OnOwner() const { return std::this_thread::get_id() == mOwner; }
    // Puts an object in (or takes it out of) its set, under the lock: the
    // sets are what Lost tells that the renderer went.
    template <typename T> void Enlist(std::set<T*>& set, T* object)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        set.insert(object);
    }
    template <typename T> void Delist(std::set<T*>& set, T* object)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        set.erase(object);
    }
    bool Alive() const { return mRenderer != nullptr; }

    // Owner thread: draws what a device holds back, so that whatever comes
    // next lands after it.
    void FlushBatch();
    // Owner thread: destroys and frees what other threads released.
    void DestroyPending();
    void Release(SDL_Texture* texture);
    void Release(const SdlD3DAtlas::Slot& slot);
    // The renderer goes.
    void Lost();
    // Whether the renderer keeps the surface format's values as they are.
    bool IsNative(const DDPixelFormat& format) const;

    ~SdlD3DCore();
};

// Binds a texture as the render target for a few calls and gives the
// renderer its earlier target back.
class SdlTargetBinding {
public:
    SdlTargetBinding(SDL_Renderer* renderer, SDL_Texture* target, int width, int height);
    ~SdlTargetBinding();
    SdlTargetBinding(const SdlTargetBinding&) = delete;
    SdlTargetBinding& operator=(const SdlTargetBinding&) = delete;
    bool IsBound() const { return mBound; }

private:
    SDL_Renderer* mRenderer;
    SDL_Texture* mPrevious;
    bool mBound = false;
};

// Reads a rectangle of a target texture into memory of the surface's format.
bool SdlReadTarget(SDL_Renderer* renderer, SDL_Texture* texture, const DDRect& rect,
    const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch);
// Puts the memory's pixels into a texture of its size (made in
// SdlTargetTextureFormat of its format).
bool SdlUploadTarget(SDL_Renderer* renderer, SDL_Texture* texture, const DDSurfaceMemory& memory,
    std::vector<uint32_t>& scratch);
// The SDL format of a target texture for a surface format: the surface's own
// for 16 bits, ARGB8888 otherwise.
uint32_t SdlTargetTextureFormat(const DDPixelFormat& format);

// Counts over the whole run, for tests.
void CountSdlD3DReadBack();
void CountSdlD3DWholeUpload();
void CountSdlD3DTexelCopies(int count);
bool SdlD3DTexelCopiesRefused();

} // namespace Kolvi
