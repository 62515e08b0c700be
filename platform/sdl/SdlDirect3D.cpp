#include "platform/gfx/D3DDevice.h"
#include "platform/gfx/D3DDeviceBase.h"
#include "platform/gfx/D3DResult.h"
#include "platform/gfx/DDSurface.h"
#include "platform/gfx/PixelBits.h"
#include "platform/sdl/SdlDDScreen.h"
#include "platform/sdl/SdlHeldFrame.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The 3D device over SDL's renderer, the one the display presents with. The
// render target surface is mirrored by a target texture: what the display
// writes into the surface's memory is taken up before the next primitive, and
// what the primitives drew is read back before the memory is used again.
// Textures keep their pixels in memory and go to ARGB8888 SDL textures when
// they changed. Pixel centres lie on integers here and half a pixel further
// in SDL: every triangle vertex moves by +0.5.
//
// A frame that goes from the target to the screen (a plain blit onto the
// primary or its back buffer) is copied texture to texture into a held frame
// of that surface, which the screen shows as it is: no read-back unless the
// memory is used afterwards.

namespace Kolvi {

namespace {

class SdlD3DTexture;
class SdlD3DDevice;
class SdlD3DHeldFrame;

std::atomic<int> gReadBacks { 0 };

// The most separate rectangles a held frame keeps before a copy takes the
// memory path instead.
constexpr size_t kMaxHeldRects = 16;

// What the device's objects share for one renderer. The renderer belongs to
// the display's screen; when it goes, every SDL object made on it goes first
// and the device reports itself lost.
struct SdlD3DCore {
    std::thread::id mOwner = std::this_thread::get_id();
    SdlDDScreen* mScreen = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    int mDropHook = 0;
    std::mutex mMutex; // guards the sets and the pending list
    std::set<SdlD3DTexture*> mTextures;
    std::set<SdlD3DDevice*> mDevices;
    std::set<SdlD3DHeldFrame*> mHeldFrames;
    std::vector<SDL_Texture*> mPending; // released off the owner thread

    bool OnOwner() const { return std::this_thread::get_id() == mOwner; }
    bool Alive() const { return mRenderer != nullptr; }

    // Owner thread: destroys what other threads released.
    void DestroyPending()
    {
        std::vector<SDL_Texture*> pending;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            pending.swap(mPending);
        }
        if (mRenderer != nullptr) {
            for (SDL_Texture* texture : pending)
                SDL_DestroyTexture(texture);
        }
    }

    void Release(SDL_Texture* texture)
    {
        if (texture == nullptr || mRenderer == nullptr)
            return;
        if (OnOwner()) {
            SDL_DestroyTexture(texture);
        } else {
            std::lock_guard<std::mutex> lock(mMutex);
            mPending.push_back(texture);
        }
    }

    void Lost();

    ~SdlD3DCore()
    {
        if (mScreen != nullptr && mDropHook != 0 && OnOwner())
            mScreen->RemoveRendererDropHook(mDropHook);
        if (OnOwner())
            DestroyPending();
    }
};

// Binds the device's target texture for a few calls and gives the renderer
// its earlier target back.
class TargetBinding {
public:
    TargetBinding(SDL_Renderer* renderer, SDL_Texture* target, const D3DViewport& viewport)
        : mRenderer(renderer)
        , mPrevious(SDL_GetRenderTarget(renderer))
    {
        mBound = SDL_SetRenderTarget(renderer, target) == 0;
        const SDL_Rect clip { viewport.mX, viewport.mY, viewport.mWidth, viewport.mHeight };
        if (mBound)
            SDL_RenderSetClipRect(renderer, &clip);
    }
    ~TargetBinding()
    {
        if (mBound)
            SDL_RenderSetClipRect(mRenderer, nullptr);
        SDL_SetRenderTarget(mRenderer, mPrevious);
    }
    bool IsBound() const { return mBound; }

private:
    SDL_Renderer* mRenderer;
    SDL_Texture* mPrevious;
    bool mBound = false;
};

// The RGB of a pixel word converts both ways without loss: the screen may
// show the device's pixels for the memory's.
bool Holdable(const DDPixelFormat& format)
{
    return format.mBitCount == 32 && (format.mFlags & PIXEL_FORMAT_RGB) != 0 && format.mRedMask == 0xFF0000
        && format.mGreenMask == 0xFF00 && format.mBlueMask == 0xFF;
}

// Reads a rectangle of a target texture into memory of the surface's format.
bool ReadTarget(SDL_Renderer* renderer, SDL_Texture* texture, const DDRect& rect,
    const DDSurfaceMemory& memory, std::vector<uint32_t>& pixels)
{
    const int w = rect.Width();
    const int h = rect.Height();
    pixels.resize(static_cast<size_t>(w) * h);
    {
        D3DViewport full;
        full.mWidth = memory.mWidth;
        full.mHeight = memory.mHeight;
        TargetBinding binding(renderer, texture, full);
        const SDL_Rect area { rect.mLeft, rect.mTop, w, h };
        if (!binding.IsBound()
            || SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
            return false;
    }
    ++gReadBacks;
    const DDPixelFormat& f = memory.mFormat;
    const int bytes = f.BytesPerPixel();
    const PixelChannels channels(f.mRedMask, f.mGreenMask, f.mBlueMask);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = memory.mPixels + static_cast<size_t>(rect.mTop + y) * memory.mPitch
            + static_cast<size_t>(rect.mLeft) * bytes;
        const uint32_t* in = pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            WriteRawPixel(row + x * bytes, bytes, channels.FromArgb(in[x]));
    }
    return true;
}

// A surface's newer pixels in a target texture of the surface's size; the
// rectangles the device copied in are the ones newer than the memory.
class SdlD3DHeldFrame : public SdlHeldFrame {
public:
    SdlD3DHeldFrame(std::shared_ptr<SdlD3DCore> core, int width, int height)
        : mCore(std::move(core))
        , mWidth(width)
        , mHeight(height)
    {
        mTexture = SDL_CreateTexture(
            mCore->mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (mTexture != nullptr)
            SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
        std::lock_guard<std::mutex> lock(mCore->mMutex);
        mCore->mHeldFrames.insert(this);
    }

    ~SdlD3DHeldFrame() override
    {
        {
            std::lock_guard<std::mutex> lock(mCore->mMutex);
            mCore->mHeldFrames.erase(this);
        }
        mCore->Release(mTexture);
    }

    SDL_Renderer* GetRenderer() const override { return mTexture != nullptr ? mCore->mRenderer : nullptr; }
    SDL_Texture* GetTexture() const override { return mTexture; }
    const SdlD3DCore* GetCore() const { return mCore.get(); }
    bool Fits(int width, int height) const
    {
        return mTexture != nullptr && mWidth == width && mHeight == height && mRects.size() < kMaxHeldRects;
    }

    void AddRect(const DDRect& rect)
    {
        if (rect.mLeft == 0 && rect.mTop == 0 && rect.mRight == mWidth && rect.mBottom == mHeight)
            mRects.clear();
        for (const DDRect& kept : mRects) {
            if (kept.mLeft <= rect.mLeft && kept.mTop <= rect.mTop && kept.mRight >= rect.mRight
                && kept.mBottom >= rect.mBottom)
                return;
        }
        mRects.push_back(rect);
    }

    bool WriteTo(const DDSurfaceMemory& memory) override
    {
        if (mTexture == nullptr || !mCore->Alive() || !mCore->OnOwner() || memory.mWidth != mWidth
            || memory.mHeight != mHeight)
            return false;
        std::vector<uint32_t> pixels;
        for (const DDRect& rect : mRects) {
            if (!ReadTarget(mCore->mRenderer, mTexture, rect, memory, pixels))
                return false;
        }
        return true;
    }

    bool Within(const DDRect& area) const override
    {
        for (const DDRect& rect : mRects) {
            if (rect.mLeft < area.mLeft || rect.mTop < area.mTop || rect.mRight > area.mRight
                || rect.mBottom > area.mBottom)
                return false;
        }
        return true;
    }

    // The renderer went: the texture went with it.
    void Forget() { mTexture = nullptr; }

private:
    std::shared_ptr<SdlD3DCore> mCore;
    SDL_Texture* mTexture = nullptr;
    int mWidth;
    int mHeight;
    std::vector<DDRect> mRects;
};

class SdlD3DTexture : public D3DTexture {
public:
    SdlD3DTexture(std::shared_ptr<SdlD3DCore> core, int width, int height, const DDPixelFormat& format)
        : D3DTexture(width, height, format)
        , mCore(std::move(core))
    {
        std::lock_guard<std::mutex> lock(mCore->mMutex);
        mCore->mTextures.insert(this);
    }

    // Owner thread: the SDL texture holds the current pixels with the filter
    // asked for; null when it cannot be made.
    SDL_Texture* Prepare(bool linear)
    {
        if (!mCore->Alive())
            return nullptr;
        if (mSdl == nullptr) {
            mSdl = SDL_CreateTexture(mCore->mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                GetWidth(), GetHeight());
            if (mSdl == nullptr)
                return nullptr;
            mUploaded = 0;
            mScaleSet = false;
        }
        if (mUploaded != GetGeneration()) {
            const int w = GetWidth();
            const int h = GetHeight();
            const DDPixelFormat& format = GetFormat();
            const int bytes = format.BytesPerPixel();
            mScratch.resize(static_cast<size_t>(w) * h);
            const TexelConverter convert(format);
            for (int y = 0; y < h; ++y) {
                const uint8_t* row = GetPixels() + static_cast<size_t>(y) * GetPitch();
                uint32_t* out = mScratch.data() + static_cast<size_t>(y) * w;
                if (bytes == 4)
                    std::memcpy(out, row, static_cast<size_t>(w) * 4);
                else
                    for (int x = 0; x < w; ++x)
                        out[x] = convert(row + x * bytes);
            }
            if (SDL_UpdateTexture(mSdl, nullptr, mScratch.data(), w * 4) != 0)
                return nullptr;
            mUploaded = GetGeneration();
        }
        const SDL_ScaleMode scale = linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        if (!mScaleSet || scale != mScale) {
            // Queued draws with this texture keep the filter they were made
            // with.
            SDL_RenderFlush(mCore->mRenderer);
            SDL_SetTextureScaleMode(mSdl, scale);
            mScale = scale;
            mScaleSet = true;
        }
        return mSdl;
    }

    // The renderer went: the SDL texture went with it.
    void Forget() { mSdl = nullptr; }

private:
    ~SdlD3DTexture() override
    {
        {
            std::lock_guard<std::mutex> lock(mCore->mMutex);
            mCore->mTextures.erase(this);
        }
        mCore->Release(mSdl);
    }

    std::shared_ptr<SdlD3DCore> mCore;
    SDL_Texture* mSdl = nullptr;
    uint32_t mUploaded = 0;
    SDL_ScaleMode mScale = SDL_ScaleModeNearest;
    bool mScaleSet = false;
    std::vector<uint32_t> mScratch;
};

// Which SDL blend mode draws the device's blend states; false when SDL cannot
// compose them.
bool SdlBlendMode(const D3DDrawState& state, SDL_BlendMode& mode)
{
    if (!state.mBlendEnabled) {
        mode = SDL_BLENDMODE_NONE;
        return true;
    }
    if (state.mSrcBlend == BLEND_SRC_ALPHA && state.mDestBlend == BLEND_INV_SRC_ALPHA) {
        mode = SDL_BLENDMODE_BLEND;
        return true;
    }
    if (state.mSrcBlend == BLEND_SRC_ALPHA && state.mDestBlend == BLEND_ONE) {
        mode = SDL_BLENDMODE_ADD;
        return true;
    }
    auto factor = [](uint32_t blend) {
        switch (blend) {
        case BLEND_ZERO:
            return SDL_BLENDFACTOR_ZERO;
        case BLEND_ONE:
            return SDL_BLENDFACTOR_ONE;
        case BLEND_SRC_ALPHA:
            return SDL_BLENDFACTOR_SRC_ALPHA;
        default:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        }
    };
    const SDL_BlendFactor src = factor(state.mSrcBlend);
    const SDL_BlendFactor dst = factor(state.mDestBlend);
    mode = SDL_ComposeCustomBlendMode(src, dst, SDL_BLENDOPERATION_ADD, src, dst, SDL_BLENDOPERATION_ADD);
    return true;
}

// How stage 0 maps onto SDL's texture-times-vertex-colour: whether the
// texture takes part and whether the vertex colour and alpha do. False for
// a combination SDL cannot draw.
bool StageSetup(
    const D3DDrawState& state, bool& useTexture, bool& vertexColor, bool& vertexAlpha, GfxResult& error)
{
    useTexture = false;
    vertexColor = true;
    vertexAlpha = true;
    if (state.mTexture == nullptr)
        return true;
    auto uses = [](uint32_t op, uint32_t arg1, uint32_t arg2, bool& texture, bool& vertex) {
        texture = false;
        vertex = false;
        auto take = [&](uint32_t arg) {
            if (arg == TEXARG_TEXTURE)
                texture = true;
            else
                vertex = true;
        };
        switch (op) {
        case TEXOP_DISABLE:
            vertex = true;
            return true;
        case TEXOP_SELECT_ARG1:
            take(arg1);
            return true;
        case TEXOP_SELECT_ARG2:
            take(arg2);
            return true;
        case TEXOP_MODULATE:
            take(arg1);
            take(arg2);
            return true;
        default:
            return false;
        }
    };
    bool colorTexture = false;
    bool alphaTexture = false;
    if (!uses(state.mColorOp, state.mColorArg1, state.mColorArg2, colorTexture, vertexColor)) {
        error = GFX_D3D_ERR_UNSUPPORTED_COLOR_OPERATION;
        return false;
    }
    if (!uses(state.mAlphaOp, state.mAlphaArg1, state.mAlphaArg2, alphaTexture, vertexAlpha)) {
        error = GFX_D3D_ERR_UNSUPPORTED_ALPHA_OPERATION;
        return false;
    }
    useTexture = colorTexture || alphaTexture;
    if (useTexture && !colorTexture) {
        error = GFX_D3D_ERR_UNSUPPORTED_COLOR_ARG;
        return false;
    }
    if (useTexture && !alphaTexture) {
        error = GFX_D3D_ERR_UNSUPPORTED_ALPHA_ARG;
        return false;
    }
    return true;
}

class SdlD3DDevice : public D3DDeviceBase, public DDSurfaceSync {
public:
    SdlD3DDevice(std::shared_ptr<SdlD3DCore> core, DDSurface* target, const D3DDeviceCaps& caps)
        : D3DDeviceBase(
            target, caps, { TextureFormatA8R8G8B8(), TextureFormatA4R4G4B4(), TextureFormatR5G6B5() })
        , mCore(std::move(core))
    {
        {
            std::lock_guard<std::mutex> lock(mCore->mMutex);
            mCore->mDevices.insert(this);
        }
        target->SetSync(this);
    }

    // The renderer went.
    void Forget()
    {
        mTargetTexture = nullptr;
        mTextureNewer = false;
    }

    void BeforeMemoryAccess(const DDSurfaceMemory& memory) override
    {
        if (!mTextureNewer || !mCore->Alive() || !mCore->OnOwner() || mTargetTexture == nullptr)
            return;
        if (ReadTarget(mCore->mRenderer, mTargetTexture, { 0, 0, memory.mWidth, memory.mHeight }, memory,
                mReadPixels))
            mTextureNewer = false;
    }

    void AfterMemoryWrite() override { mMemoryNewer = true; }

    bool CopyToHeldFrame(std::shared_ptr<DDHeldFrame>& held, const DDSurfaceMemory& dest, const DDRect& from,
        const DDRect& to) override
    {
        if (!mTextureNewer || mMemoryNewer || !mCore->Alive() || !mCore->OnOwner()
            || mTargetTexture == nullptr || !Holdable(dest.mFormat))
            return false;
        SdlD3DHeldFrame* frame = nullptr;
        std::shared_ptr<SdlD3DHeldFrame> made;
        if (held) {
            frame = dynamic_cast<SdlD3DHeldFrame*>(held.get());
            if (frame == nullptr || frame->GetCore() != mCore.get()
                || !frame->Fits(dest.mWidth, dest.mHeight))
                return false;
        } else {
            made = std::make_shared<SdlD3DHeldFrame>(mCore, dest.mWidth, dest.mHeight);
            if (made->GetTexture() == nullptr)
                return false;
            const bool whole
                = to.mLeft == 0 && to.mTop == 0 && to.mRight == dest.mWidth && to.mBottom == dest.mHeight;
            if (!whole && !Upload(made->GetTexture(), dest))
                return false;
            frame = made.get();
        }
        mCore->DestroyPending();
        {
            D3DViewport full;
            full.mWidth = dest.mWidth;
            full.mHeight = dest.mHeight;
            TargetBinding binding(mCore->mRenderer, frame->GetTexture(), full);
            const SDL_Rect source { from.mLeft, from.mTop, from.Width(), from.Height() };
            const SDL_Rect place { to.mLeft, to.mTop, to.Width(), to.Height() };
            if (!binding.IsBound() || SDL_RenderCopy(mCore->mRenderer, mTargetTexture, &source, &place) != 0)
                return false;
        }
        frame->AddRect(to);
        if (made)
            held = std::move(made);
        return true;
    }

private:
    ~SdlD3DDevice() override
    {
        if (GetTarget() != nullptr)
            GetTarget()->SetSync(nullptr);
        {
            std::lock_guard<std::mutex> lock(mCore->mMutex);
            mCore->mDevices.erase(this);
        }
        mCore->Release(mTargetTexture);
    }

    // The target texture with the surface's latest memory in it.
    GfxResult Ready()
    {
        if (!mCore->Alive() || GetTarget() == nullptr)
            return GFX_ERR_SURFACE_LOST;
        if (!mCore->OnOwner())
            return GFX_ERR_WAS_STILL_DRAWING;
        mCore->DestroyPending();
        DDSurface* target = GetTarget();
        if (mTargetTexture == nullptr) {
            mTargetTexture = SDL_CreateTexture(mCore->mRenderer, SDL_PIXELFORMAT_ARGB8888,
                SDL_TEXTUREACCESS_TARGET, target->GetWidth(), target->GetHeight());
            if (mTargetTexture == nullptr)
                return GFX_ERR_OUT_OF_VIDEO_MEMORY;
            SDL_SetTextureBlendMode(mTargetTexture, SDL_BLENDMODE_NONE);
            mMemoryNewer = true;
        }
        if (mMemoryNewer) {
            DDSurfaceDesc desc;
            const GfxResult locked = target->Lock(nullptr, desc, SURFACE_LOCK_WAIT | SURFACE_LOCK_READ_ONLY);
            if (GfxFailed(locked))
                return locked;
            const bool uploaded = Upload(mTargetTexture,
                { static_cast<uint8_t*>(desc.mSurface), desc.mPitch, desc.mWidth, desc.mHeight,
                    desc.mPixelFormat });
            target->Unlock(nullptr);
            if (!uploaded)
                return GFX_ERR_SURFACE_LOST;
            mMemoryNewer = false;
        }
        return GFX_OK;
    }

    // Puts the memory's pixels into a texture of its size.
    bool Upload(SDL_Texture* texture, const DDSurfaceMemory& memory)
    {
        const int w = memory.mWidth;
        const int h = memory.mHeight;
        const int bytes = memory.mFormat.BytesPerPixel();
        mUploadPixels.resize(static_cast<size_t>(w) * h);
        const DDPixelFormat& f = memory.mFormat;
        const PixelChannels channels(f.mRedMask, f.mGreenMask, f.mBlueMask);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = memory.mPixels + static_cast<size_t>(y) * memory.mPitch;
            uint32_t* out = mUploadPixels.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x)
                out[x] = channels.OpaqueArgb(ReadRawPixel(row + x * bytes, bytes));
        }
        SDL_RenderFlush(mCore->mRenderer);
        return SDL_UpdateTexture(texture, nullptr, mUploadPixels.data(), w * 4) == 0;
    }

    GfxResult DoSetRenderTarget() override { return mCore->Alive() ? GFX_OK : GFX_ERR_SURFACE_LOST; }

    GfxResult DoClear(uint32_t color) override
    {
        const GfxResult ready = Ready();
        if (GfxFailed(ready))
            return ready;
        const D3DViewport viewport = CurrentDrawState().mViewport;
        TargetBinding binding(mCore->mRenderer, mTargetTexture, viewport);
        if (!binding.IsBound())
            return GFX_ERR_SURFACE_LOST;
        SDL_SetRenderDrawBlendMode(mCore->mRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(mCore->mRenderer, static_cast<uint8_t>(color >> 16),
            static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 24));
        const SDL_Rect rect { viewport.mX, viewport.mY, viewport.mWidth, viewport.mHeight };
        SDL_RenderFillRect(mCore->mRenderer, &rect);
        mTextureNewer = true;
        return GFX_OK;
    }

    GfxResult DoDrawTriangles(
        const D3DVertexTL* vertices, const std::vector<int>& indices, const D3DDrawState& state) override
    {
        SDL_BlendMode blend;
        SdlBlendMode(state, blend);
        bool useTexture = false;
        bool vertexColor = true;
        bool vertexAlpha = true;
        GfxResult unsupported = GFX_OK;
        if (!StageSetup(state, useTexture, vertexColor, vertexAlpha, unsupported))
            return unsupported;
        const GfxResult ready = Ready();
        if (GfxFailed(ready))
            return ready;
        SDL_Texture* texture = nullptr;
        if (useTexture) {
            texture = static_cast<SdlD3DTexture*>(state.mTexture)->Prepare(state.mLinear);
            if (texture == nullptr)
                return GFX_ERR_SURFACE_LOST;
            if (SDL_SetTextureBlendMode(texture, blend) != 0)
                return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
        } else if (SDL_SetRenderDrawBlendMode(mCore->mRenderer, blend) != 0) {
            return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
        }

        int highest = 0;
        for (int index : indices)
            highest = std::max(highest, index);
        mSdlVertices.resize(static_cast<size_t>(highest) + 1);
        for (int i = 0; i <= highest; ++i) {
            const D3DVertexTL& v = vertices[i];
            SDL_Vertex& out = mSdlVertices[static_cast<size_t>(i)];
            out.position.x = v.mX + 0.5f;
            out.position.y = v.mY + 0.5f;
            const uint32_t c = v.mDiffuse;
            out.color.r = vertexColor ? static_cast<uint8_t>(c >> 16) : 255;
            out.color.g = vertexColor ? static_cast<uint8_t>(c >> 8) : 255;
            out.color.b = vertexColor ? static_cast<uint8_t>(c) : 255;
            out.color.a = vertexAlpha ? static_cast<uint8_t>(c >> 24) : 255;
            // Clamped addressing; a coordinate a hair outside 0..1 after
            // clipping stays on the edge texel.
            out.tex_coord.x = std::clamp(v.mU, 0.0f, 1.0f);
            out.tex_coord.y = std::clamp(v.mV, 0.0f, 1.0f);
        }
        TargetBinding binding(mCore->mRenderer, mTargetTexture, state.mViewport);
        if (!binding.IsBound())
            return GFX_ERR_SURFACE_LOST;
        // A plain list goes without indices (the software renderer maps
        // indexed triangles slightly differently).
        bool sequential = static_cast<int>(indices.size()) == highest + 1;
        for (size_t i = 0; sequential && i < indices.size(); ++i)
            sequential = indices[i] == static_cast<int>(i);
        const int drawn = sequential
            ? SDL_RenderGeometry(mCore->mRenderer, texture, mSdlVertices.data(), highest + 1, nullptr, 0)
            : SDL_RenderGeometry(mCore->mRenderer, texture, mSdlVertices.data(), highest + 1, indices.data(),
                static_cast<int>(indices.size()));
        if (drawn != 0)
            return GFX_E_FAIL;
        mTextureNewer = true;
        return GFX_OK;
    }

    GfxResult DoDrawLineStrip(const D3DVertexTL* vertices, int count, const D3DDrawState& state) override
    {
        SDL_BlendMode blend;
        SdlBlendMode(state, blend);
        const GfxResult ready = Ready();
        if (GfxFailed(ready))
            return ready;
        if (SDL_SetRenderDrawBlendMode(mCore->mRenderer, blend) != 0)
            return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
        // SDL's lines take pixel positions as they are (their centres are
        // added by the renderer).
        std::vector<SDL_FPoint> points(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            points[static_cast<size_t>(i)] = { vertices[i].mX, vertices[i].mY };
        const uint32_t c = vertices[0].mDiffuse;
        TargetBinding binding(mCore->mRenderer, mTargetTexture, state.mViewport);
        if (!binding.IsBound())
            return GFX_ERR_SURFACE_LOST;
        SDL_SetRenderDrawColor(mCore->mRenderer, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
            static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24));
        if (SDL_RenderDrawLinesF(mCore->mRenderer, points.data(), count) != 0)
            return GFX_E_FAIL;
        mTextureNewer = true;
        return GFX_OK;
    }

    GfxResult DoCreateTexture(int width, int height, const DDPixelFormat& format, D3DTexture** out) override
    {
        if (!mCore->Alive())
            return GFX_ERR_SURFACE_LOST;
        *out = new SdlD3DTexture(mCore, width, height, format);
        return GFX_OK;
    }

    std::shared_ptr<SdlD3DCore> mCore;
    SDL_Texture* mTargetTexture = nullptr;
    std::atomic<bool> mMemoryNewer { true };
    std::atomic<bool> mTextureNewer { false };
    std::vector<SDL_Vertex> mSdlVertices;
    std::vector<uint32_t> mReadPixels;
    std::vector<uint32_t> mUploadPixels;
};

void SdlD3DCore::Lost()
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (SdlD3DTexture* texture : mTextures)
        texture->Forget();
    for (SdlD3DDevice* device : mDevices)
        device->Forget();
    for (SdlD3DHeldFrame* frame : mHeldFrames)
        frame->Forget();
    mPending.clear();
    mRenderer = nullptr;
    mScreen = nullptr;
    mDropHook = 0;
}

// What the renderer can do, as device caps.
D3DDeviceCaps RendererCaps(SDL_Renderer* renderer)
{
    D3DDeviceCaps caps;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        caps.mMaxTextureWidth = info.max_texture_width;
        caps.mMaxTextureHeight = info.max_texture_height;
    }
    caps.mMinTextureWidth = 1;
    caps.mMinTextureHeight = 1;
    caps.mMaxTextureAspectRatio = 0;
    caps.mAlphaPalettes = false;
    SDL_Texture* probe
        = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (probe != nullptr) {
        const SDL_BlendMode oneOne = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
            SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
        caps.mOneOneBlend = SDL_SetTextureBlendMode(probe, oneOne) == 0;
        SDL_DestroyTexture(probe);
    }
    return caps;
}

class SdlD3DDriver : public D3DDriver {
public:
    explicit SdlD3DDriver(DDDevice* display)
        : mDisplay(display)
    {
        if (mDisplay != nullptr)
            mDisplay->AddRef();
    }

    GfxResult CreateDevice(DDSurface* target, D3DDevice** out) override
    {
        *out = nullptr;
        if (target == nullptr)
            return GFX_ERR_INVALID_PARAMS;
        auto* screen = mDisplay != nullptr ? dynamic_cast<SdlDDScreen*>(mDisplay->GetScreen()) : nullptr;
        SDL_Renderer* renderer = screen != nullptr ? screen->GetRenderer() : nullptr;
        if (renderer == nullptr || !SDL_RenderTargetSupported(renderer))
            return GFX_ERR_NO_3D;
        if (!mCore || mCore->mScreen != screen || mCore->mRenderer != renderer) {
            mCore = std::make_shared<SdlD3DCore>();
            mCore->mScreen = screen;
            mCore->mRenderer = renderer;
            std::weak_ptr<SdlD3DCore> weak = mCore;
            mCore->mDropHook = screen->AddRendererDropHook([weak]() {
                if (auto core = weak.lock())
                    core->Lost();
            });
            mCaps = RendererCaps(renderer);
        }
        *out = new SdlD3DDevice(mCore, target, mCaps);
        return GFX_OK;
    }

private:
    ~SdlD3DDriver() override { ReleaseDDObject(mDisplay); }

    DDDevice* mDisplay;
    std::shared_ptr<SdlD3DCore> mCore;
    D3DDeviceCaps mCaps;
};

class SdlD3DSystem : public D3DSystem {
public:
    GfxResult QueryDriver(DDDevice* display, D3DDriver** out) override
    {
        *out = new SdlD3DDriver(display);
        return GFX_OK;
    }
};

} // namespace

int GetSdlD3DReadBacks()
{
    return gReadBacks.load();
}

D3DSystem& GetSystemD3DSystem()
{
    static SdlD3DSystem system;
    return system;
}

} // namespace Kolvi
