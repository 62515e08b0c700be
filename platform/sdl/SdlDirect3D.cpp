#include "platform/sdl/SdlDirect3D.h"

#include "platform/gfx/D3DDevice.h"
#include "platform/gfx/D3DDeviceBase.h"
#include "platform/gfx/D3DResult.h"
#include "platform/gfx/DDSurface.h"
#include "platform/gfx/PixelBits.h"
#include "platform/sdl/SdlCoverMask.h"
#include "platform/sdl/SdlD3DCore.h"
#include "platform/sdl/SdlDDScreen.h"
#include "platform/sdl/SdlHeldFrame.h"
#include "platform/sdl/SdlTexelBlit.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// The 3D device over SDL's renderer, the one the display presents with. The
// render target surface is mirrored by a target texture in the surface's own
// format: what the display writes into the surface's memory is taken up
// before the next primitive, and what the primitives drew is read back before
// the memory is used again. Within a frame neither happens: blits and fills
// from plain surfaces onto the target are made by the renderer too, from
// copies of those surfaces kept in textures.
//
// Textures keep their pixels in memory and go to ARGB8888 SDL textures when
// they changed, most of them to places in shared atlas pages, so that the
// primitives of one image (and of many) that follow one another with the same
// states are drawn in one call. Pixel centres lie on integers here and half a
// pixel further in SDL: every triangle vertex moves by +0.5.
//
// A frame that goes from the target to the screen (a plain blit onto the
// primary or its back buffer) is copied texture to texture into a held frame
// of that surface, which the screen shows as it is: no read-back unless the
// memory is used afterwards.

namespace Kolvi {

namespace {

// The most separate rectangles a held frame keeps before a copy takes the
// memory path instead.
constexpr size_t kMaxHeldRects = 16;
// The side of the atlas pages, where the renderer allows it.
constexpr int kAtlasSide = 2048;
// The most copies a batch holds back.
constexpr size_t kMaxHeldCopies = 256;

bool SameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
} // namespace

// A surface's newer pixels in a target texture of the surface's size and
// format; the rectangles the device copied in are the ones newer than the
// memory.
class SdlD3DHeldFrame : public SdlHeldFrame {
public:
    SdlD3DHeldFrame(std::shared_ptr<SdlD3DCore> core, int width, int height, uint32_t format)
        : mCore(std::move(core))
        , mWidth(width)
        , mHeight(height)
        , mFormat(format)
    {
        mTexture = SDL_CreateTexture(mCore->mRenderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
        if (mTexture != nullptr)
            SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
        mCore->Enlist(mCore->mHeldFrames, this);
    }

    ~SdlD3DHeldFrame() override
    {
        mCore->Delist(mCore->mHeldFrames, this);
        mCore->Release(mTexture);
    }

    SDL_Renderer* GetRenderer() const override { return mTexture != nullptr ? mCore->mRenderer : nullptr; }
    SDL_Texture* GetTexture() const override { return mTexture; }
    const SdlD3DCore* GetCore() const { return mCore.get(); }
    bool Fits(int width, int height, uint32_t format) const
    {
        return mTexture != nullptr && mWidth == width && mHeight == height && mFormat == format
            && mRects.size() < kMaxHeldRects;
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
        mCore->FlushBatch();
        std::vector<uint32_t> pixels;
        for (const DDRect& rect : mRects) {
            if (!SdlReadTarget(mCore->mRenderer, mTexture, rect, memory, pixels))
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

    // Takes a whole picture by trading textures with its owner (who gets
    // this frame's old one).
    void TakeWhole(SDL_Texture*& texture)
    {
        std::swap(mTexture, texture);
        mRects.assign(1, DDRect { 0, 0, mWidth, mHeight });
    }

    // The renderer went: the texture went with it.
    void Forget() { mTexture = nullptr; }

private:
    std::shared_ptr<SdlD3DCore> mCore;
    SDL_Texture* mTexture = nullptr;
    int mWidth;
    int mHeight;
    uint32_t mFormat;
    std::vector<DDRect> mRects;
};

// Where a texture's texels are for a draw: the SDL texture and the part of it
// that coordinates 0..1 run over.
struct SdlTexturePlace {
    SDL_Texture* mTexture = nullptr;
    float mU0 = 0;
    float mV0 = 0;
    float mUScale = 1;
    float mVScale = 1;
    int mTexelX = 0; // where texel (0, 0) is in the SDL texture
    int mTexelY = 0;
    bool mOpaque = false; // every texel has alpha 255
    bool mClear = false; // every texel has alpha 0
    const SdlTexelRow* mRows = nullptr; // per row, its texels that are not clear
    int mWidth = 0; // of the texture
    int mHeight = 0;
};

class SdlD3DTexture : public D3DTexture {
public:
    SdlD3DTexture(std::shared_ptr<SdlD3DCore> core, int width, int height, const DDPixelFormat& format)
        : D3DTexture(width, height, format)
        , mCore(std::move(core))
    {
        mCore->Enlist(mCore->mTextures, this);
    }

    // Owner thread: the texels are current in their SDL texture; false when
    // it cannot be made.
    bool Prepare(SdlTexturePlace& place)
    {
        if (!mCore->Alive())
            return false;
        const int w = GetWidth();
        const int h = GetHeight();
        if (mSdl == nullptr && mSlot.mPage < 0) {
            if (!mCore->mAtlas.Allocate(mCore->mRenderer, mCore->mAtlasSide, w, h, mSlot)) {
                mSdl = SDL_CreateTexture(
                    mCore->mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
                if (mSdl == nullptr)
                    return false;
            }
            mUploaded = 0;
        }
        if (mUploaded != GetGeneration() || mWidthsId != mCore->mTexelWidthsId) {
            if (!Upload())
                return false;
            mUploaded = GetGeneration();
            mWidthsId = mCore->mTexelWidthsId;
        }
        place.mOpaque = mOpaque;
        place.mClear = mClear;
        place.mRows = mRows.data();
        place.mWidth = w;
        place.mHeight = h;
        if (mSdl != nullptr) {
            place.mTexture = mSdl;
            place.mU0 = 0;
            place.mV0 = 0;
            place.mUScale = 1;
            place.mVScale = 1;
            place.mTexelX = 0;
            place.mTexelY = 0;
            return true;
        }
        const float side = static_cast<float>(mCore->mAtlasSide);
        place.mTexture = mCore->mAtlas.Page(mSlot.mPage);
        place.mTexelX = mSlot.mX;
        place.mTexelY = mSlot.mY;
        place.mU0 = static_cast<float>(mSlot.mX) / side;
        place.mV0 = static_cast<float>(mSlot.mY) / side;
        place.mUScale = static_cast<float>(w) / side;
        place.mVScale = static_cast<float>(h) / side;
        return place.mTexture != nullptr;
    }

    // The renderer went: the SDL texture and the atlas went with it.
    void Forget()
    {
        mSdl = nullptr;
        mSlot = SdlD3DAtlas::Slot();
    }

private:
    ~SdlD3DTexture() override
    {
        mCore->Delist(mCore->mTextures, this);
        mCore->Release(mSdl);
        mCore->Release(mSlot);
    }

    // Converts the texels to ARGB8888 (cut to the target's channels when the
    // device asks for it) and puts them in place, with the border of an
    // atlas place repeating the edge.
    bool Upload()
    {
        const int w = GetWidth();
        const int h = GetHeight();
        const bool border = mSdl == nullptr;
        const int outWidth = border ? w + 2 : w;
        const int outHeight = border ? h + 2 : h;
        mScratch.resize(static_cast<size_t>(outWidth) * outHeight);
        const DDPixelFormat& format = GetFormat();
        const int bytes = format.BytesPerPixel();
        const TexelConverter convert(format);
        const SdlChannelWidths& widths = mCore->mTexelWidths;
        const int offset = border ? 1 : 0;
        bool opaque = true;
        // The texels that are not clear.
        bool any = false;
        mRows.assign(static_cast<size_t>(h), SdlTexelRow());
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = GetPixels() + static_cast<size_t>(y) * GetPitch();
            uint32_t* out = mScratch.data() + static_cast<size_t>(y + offset) * outWidth + offset;
            if (bytes == 4 && format.mAlphaMask == 0xFF000000u && format.mRedMask == 0xFF0000u)
                std::memcpy(out, row, static_cast<size_t>(w) * 4);
            else
                for (int x = 0; x < w; ++x)
                    out[x] = convert(row + x * bytes);
            if (!widths.IsIdentity())
                for (int x = 0; x < w; ++x)
                    out[x] = widths.Keep(out[x]);
            const SdlTexelRow measured = MeasureTexelRow(out, w);
            mRows[static_cast<size_t>(y)] = measured;
            any = any || measured.mFirst < measured.mEnd;
            opaque = opaque && measured.mOpaqueFirst == 0 && measured.mOpaqueEnd == w;
        }
        mOpaque = opaque;
        mClear = !any;
        if (border) {
            for (int y = 1; y <= h; ++y) {
                uint32_t* row = mScratch.data() + static_cast<size_t>(y) * outWidth;
                row[0] = row[1];
                row[w + 1] = row[w];
            }
            std::memcpy(mScratch.data(), mScratch.data() + outWidth, static_cast<size_t>(outWidth) * 4);
            std::memcpy(mScratch.data() + static_cast<size_t>(h + 1) * outWidth,
                mScratch.data() + static_cast<size_t>(h) * outWidth, static_cast<size_t>(outWidth) * 4);
        }
        // Primitives waiting to be drawn may use the old texels.
        mCore->FlushBatch();
        if (mSdl != nullptr)
            return SDL_UpdateTexture(mSdl, nullptr, mScratch.data(), outWidth * 4) == 0;
        const SDL_Rect area { mSlot.mX - 1, mSlot.mY - 1, outWidth, outHeight };
        return SDL_UpdateTexture(mCore->mAtlas.Page(mSlot.mPage), &area, mScratch.data(), outWidth * 4) == 0;
    }

    std::shared_ptr<SdlD3DCore> mCore;
    SDL_Texture* mSdl = nullptr; // a texture of its own, or
    SdlD3DAtlas::Slot mSlot; // a place in the atlas
    uint32_t mUploaded = 0;
    int mWidthsId = -1;
    bool mOpaque = false;
    bool mClear = false;
    std::vector<SdlTexelRow> mRows;
    std::vector<uint32_t> mScratch;
};

// A plain surface's pixels in an ARGB8888 texture, as a blit onto a target
// writes them: the colour the screen shows for each value, with alpha 0
// where the source key leaves a pixel out.
class SdlD3DSurfaceCopy : public DDSurfaceCopy {
public:
    SdlD3DSurfaceCopy(std::shared_ptr<SdlD3DCore> core, const DDSurfaceMemory& memory)
        : mCore(std::move(core))
        , mWidth(memory.mWidth)
        , mHeight(memory.mHeight)
        , mFormat(memory.mFormat)
    {
        mTexture = SDL_CreateTexture(
            mCore->mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, mWidth, mHeight);
        mCore->Enlist(mCore->mSurfaceCopies, this);
    }

    ~SdlD3DSurfaceCopy() override
    {
        mCore->Delist(mCore->mSurfaceCopies, this);
        mCore->Release(mTexture);
    }

    bool Fits(const SdlD3DCore* core, const DDSurfaceMemory& memory) const
    {
        return mTexture != nullptr && core == mCore.get() && mWidth == memory.mWidth
            && mHeight == memory.mHeight && mFormat == memory.mFormat;
    }

    // The texture with the source's latest pixels and key.
    SDL_Texture* Prepare(const DDBlitSource& source)
    {
        if (mTexture == nullptr)
            return nullptr;
        const bool keyChanged = source.mKeyed != mKeyed
            || (source.mKeyed && (source.mKey.mLow != mKey.mLow || source.mKey.mHigh != mKey.mHigh));
        if (mMade && mWriteCount == source.mWriteCount && !keyChanged)
            return mTexture;
        const DDSurfaceMemory& m = source.mMemory;
        const uint32_t own = SdlSurfaceFormat(m.mFormat);
        mScratch.resize(static_cast<size_t>(mWidth) * mHeight);
        // SDL widens narrow channels as it does when it shows the memory.
        const uint32_t from
            = own == SDL_PIXELFORMAT_ARGB8888 ? static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888) : own;
        if (SDL_ConvertPixels(mWidth, mHeight, from, m.mPixels, m.mPitch, SDL_PIXELFORMAT_ARGB8888,
                mScratch.data(), mWidth * 4)
            != 0)
            return nullptr;
        if (source.mKeyed) {
            // The memory blit's test: the RGB bits within the key's range.
            const uint32_t mask = m.mFormat.RgbMask();
            const uint32_t low = source.mKey.mLow & mask;
            const uint32_t high = source.mKey.mHigh & mask;
            const int bytes = m.mFormat.BytesPerPixel();
            for (int y = 0; y < mHeight; ++y) {
                const uint8_t* row = m.mPixels + static_cast<size_t>(y) * m.mPitch;
                uint32_t* out = mScratch.data() + static_cast<size_t>(y) * mWidth;
                for (int x = 0; x < mWidth; ++x) {
                    const uint32_t v = ReadRawPixel(row + x * bytes, bytes) & mask;
                    if (v >= low && v <= high)
                        out[x] = 0;
                }
            }
        }
        mCore->FlushBatch();
        if (SDL_UpdateTexture(mTexture, nullptr, mScratch.data(), mWidth * 4) != 0)
            return nullptr;
        SDL_SetTextureBlendMode(mTexture, source.mKeyed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(mTexture, SDL_ScaleModeNearest);
        mMade = true;
        mWriteCount = source.mWriteCount;
        mKeyed = source.mKeyed;
        mKey = source.mKey;
        return mTexture;
    }

    // The renderer went: the texture went with it.
    void Forget() { mTexture = nullptr; }

private:
    std::shared_ptr<SdlD3DCore> mCore;
    SDL_Texture* mTexture = nullptr;
    int mWidth;
    int mHeight;
    DDPixelFormat mFormat;
    bool mMade = false;
    uint32_t mWriteCount = 0;
    bool mKeyed = false;
    DDColorKey mKey;
    std::vector<uint32_t> mScratch;
};

namespace {

// Which SDL blend mode draws the device's blend states.
SDL_BlendMode SdlBlendMode(const D3DDrawState& state)
{
    if (!state.mBlendEnabled)
        return SDL_BLENDMODE_NONE;
    if (state.mSrcBlend == BLEND_SRC_ALPHA && state.mDestBlend == BLEND_INV_SRC_ALPHA)
        return SDL_BLENDMODE_BLEND;
    if (state.mSrcBlend == BLEND_SRC_ALPHA && state.mDestBlend == BLEND_ONE)
        return SDL_BLENDMODE_ADD;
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
    return SDL_ComposeCustomBlendMode(src, dst, SDL_BLENDOPERATION_ADD, src, dst, SDL_BLENDOPERATION_ADD);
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

// Rows of a texture taken together when a blit is cut to its texels: each
// band of rows is cut to the columns its texels need.
constexpr int kCutBandRows = 16;

// A quad of two triangles over four vertices of one colour, drawn one texel
// to one pixel along its axes (a blit), cut to the texels that are not clear
// and a margin: the pixels left out would blend nothing in. Bands of rows
// are cut each to their own columns where the band edges fall on whole
// pixels, so that every pixel stays under one quad. The quads' corners go to
// quads and order names them for the triangles, split along the quad's own
// diagonal. False when the primitive is no such quad; quads stays empty when
// nothing of it is left.
bool CutQuadToTexels(const D3DVertexTL* vertices, const std::vector<int>& indices,
    const SdlTexturePlace& place, bool linear, std::vector<D3DVertexTL>& quads, std::vector<int>& order)
{
    quads.clear();
    order.clear();
    if (indices.size() != 6 || place.mWidth <= 0 || place.mHeight <= 0 || place.mRows == nullptr)
        return false;
    // The four corners, each named by the first index that holds it (a list
    // repeats two of them).
    auto same = [](const D3DVertexTL& a, const D3DVertexTL& b) {
        return a.mX == b.mX && a.mY == b.mY && a.mU == b.mU && a.mV == b.mV && a.mDiffuse == b.mDiffuse;
    };
    int corners[4];
    int count = 0;
    int slots[6];
    for (size_t k = 0; k < indices.size(); ++k) {
        int slot = -1;
        for (int i = 0; i < count && slot < 0; ++i) {
            if (same(vertices[corners[i]], vertices[indices[k]]))
                slot = i;
        }
        if (slot < 0) {
            if (count == 4)
                return false;
            slot = count;
            corners[count++] = indices[k];
        }
        slots[k] = slot;
    }
    if (count != 4)
        return false;
    const D3DVertexTL& first = vertices[corners[0]];
    float minX = first.mX, maxX = first.mX, minY = first.mY, maxY = first.mY;
    for (int i = 1; i < 4; ++i) {
        const D3DVertexTL& v = vertices[corners[i]];
        if (v.mDiffuse != first.mDiffuse)
            return false;
        minX = std::min(minX, v.mX);
        maxX = std::max(maxX, v.mX);
        minY = std::min(minY, v.mY);
        maxY = std::max(maxY, v.mY);
    }
    if (!(maxX > minX && maxY > minY))
        return false;
    // Each corner once, and the coordinates follow the axes.
    float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
    int found = 0;
    for (int i = 0; i < 4; ++i) {
        const D3DVertexTL& v = vertices[corners[i]];
        const bool left = v.mX == minX;
        const bool top = v.mY == minY;
        if ((!left && v.mX != maxX) || (!top && v.mY != maxY))
            return false;
        const int bit = (left ? 1 : 2) << (top ? 0 : 2);
        if ((found & bit) != 0)
            return false;
        found |= bit;
        float& u = left ? uLeft : uRight;
        float& w = top ? vTop : vBottom;
        // Another corner on the same side must have the same coordinate.
        if ((found & (left ? 0x5 : 0xA)) != bit && u != v.mU)
            return false;
        if ((found & (top ? 0x3 : 0xC)) != bit && w != v.mV)
            return false;
        u = v.mU;
        w = v.mV;
    }
    // Outside 0..1 the clamped edge texels stretch on: left alone.
    auto inside = [](float t) { return t >= 0.0f && t <= 1.0f; };
    if (!inside(uLeft) || !inside(uRight) || !inside(vTop) || !inside(vBottom))
        return false;
    const float textureWidth = static_cast<float>(place.mWidth);
    const float textureHeight = static_cast<float>(place.mHeight);
    const float u0 = uLeft * textureWidth;
    const float u1 = uRight * textureWidth;
    const float v0 = vTop * textureHeight;
    const float v1 = vBottom * textureHeight;
    if (std::abs(std::abs(u1 - u0) - (maxX - minX)) > 1e-3f
        || std::abs(std::abs(v1 - v0) - (maxY - minY)) > 1e-3f)
        return false;

    // Texel space along each axis: t = t0 + (p - p0) * step, step +-1, and
    // back: p = p0 + (t - t0) * step.
    const int margin = linear ? 2 : 1;
    const float stepX = u1 > u0 ? 1.0f : -1.0f;
    const float stepY = v1 > v0 ? 1.0f : -1.0f;
    auto xAt = [&](float t) { return minX + (t - u0) * stepX; };
    auto yAt = [&](float t) { return minY + (t - v0) * stepY; };
    // The texel rows and columns the quad covers.
    const int rowLow = std::max(0, static_cast<int>(std::floor(std::min(v0, v1))));
    const int rowHigh = std::min(place.mHeight, static_cast<int>(std::ceil(std::max(v0, v1))));
    const int columnLow = static_cast<int>(std::floor(std::min(u0, u1)));
    const int columnHigh = static_cast<int>(std::ceil(std::max(u0, u1)));
    // Bands only where their edges fall on whole pixels (a pixel centre is
    // then under one band or the next, never both).
    const float edge = yAt(static_cast<float>(rowLow)) + 0.5f;
    const bool banded = edge == std::floor(edge) && std::abs(edge) < 1e6f;
    const int bandRows = banded ? kCutBandRows : rowHigh - rowLow;
    auto emit = [&](int top, int bottom, int left, int right) {
        // Rows and columns to positions, within the quad.
        const float xa = xAt(static_cast<float>(left));
        const float xb = xAt(static_cast<float>(right));
        const float ya = yAt(static_cast<float>(top));
        const float yb = yAt(static_cast<float>(bottom));
        const float x0 = std::max(minX, std::min(xa, xb));
        const float x1 = std::min(maxX, std::max(xa, xb));
        const float y0 = std::max(minY, std::min(ya, yb));
        const float y1 = std::min(maxY, std::max(ya, yb));
        if (!(x1 > x0 && y1 > y0))
            return;
        auto u = [&](float x) { return uLeft + (x - minX) / (maxX - minX) * (uRight - uLeft); };
        auto v = [&](float y) { return vTop + (y - minY) / (maxY - minY) * (vBottom - vTop); };
        const int base = static_cast<int>(quads.size());
        for (int i = 0; i < 4; ++i) {
            D3DVertexTL corner = vertices[corners[i]];
            corner.mX = corner.mX == minX ? x0 : x1;
            corner.mY = corner.mY == minY ? y0 : y1;
            corner.mU = u(corner.mX);
            corner.mV = v(corner.mY);
            quads.push_back(corner);
        }
        for (int slot : slots)
            order.push_back(base + slot);
    };
    int openTop = -1;
    int openBottom = 0;
    int openLeft = 0;
    int openRight = 0;
    for (int top = rowLow; top < rowHigh; top += bandRows) {
        const int bottom = std::min(top + bandRows, rowHigh);
        // The columns the band's texels (and the margin's) need.
        int left = place.mWidth;
        int right = 0;
        for (int row = std::max(0, top - margin); row < std::min(place.mHeight, bottom + margin); ++row) {
            const SdlTexelRow& span = place.mRows[row];
            if (span.mFirst < span.mEnd) {
                left = std::min(left, static_cast<int>(span.mFirst));
                right = std::max(right, static_cast<int>(span.mEnd));
            }
        }
        left = std::max({ left - margin, 0, columnLow });
        right = std::min({ right + margin, place.mWidth, columnHigh });
        const bool kept = right > left;
        // A band like the one before grows it.
        if (openTop >= 0 && (!kept || left != openLeft || right != openRight)) {
            emit(openTop, openBottom, openLeft, openRight);
            openTop = -1;
        }
        if (kept) {
            if (openTop < 0) {
                openTop = top;
                openLeft = left;
                openRight = right;
            }
            openBottom = bottom;
        }
    }
    if (openTop >= 0)
        emit(openTop, openBottom, openLeft, openRight);
    return true;
}

// The pixels two triangles over four vertices fill exactly: an axis-aligned
// rectangle with whole-pixel edges, split along a diagonal. False for
// anything else.
bool WholePixelQuad(const SDL_Vertex* vertices, size_t count, SDL_Rect& rect)
{
    if (count != 6)
        return false;
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    for (size_t i = 1; i < count; ++i) {
        minX = std::min(minX, vertices[i].position.x);
        maxX = std::max(maxX, vertices[i].position.x);
        minY = std::min(minY, vertices[i].position.y);
        maxY = std::max(maxY, vertices[i].position.y);
    }
    if (!(maxX > minX && maxY > minY) || minX != std::floor(minX) || maxX != std::floor(maxX)
        || minY != std::floor(minY) || maxY != std::floor(maxY) || std::abs(minX) > 1e6f
        || std::abs(maxX) > 1e6f || std::abs(minY) > 1e6f || std::abs(maxY) > 1e6f)
        return false;
    // Corners as bits: 1 top left, 2 top right, 4 bottom left, 8 bottom
    // right; each triangle three different corners, the two sharing a
    // diagonal.
    int triangles[2] = { 0, 0 };
    for (size_t i = 0; i < count; ++i) {
        const float x = vertices[i].position.x;
        const float y = vertices[i].position.y;
        if ((x != minX && x != maxX) || (y != minY && y != maxY))
            return false;
        const int bit = (x == minX ? 1 : 2) << (y == minY ? 0 : 2);
        int& corners = triangles[i / 3];
        if ((corners & bit) != 0)
            return false;
        corners |= bit;
    }
    const int shared = triangles[0] & triangles[1];
    if ((triangles[0] | triangles[1]) != 0xF || (shared != (1 | 8) && shared != (2 | 4)))
        return false;
    rect = { static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX - minX),
        static_cast<int>(maxY - minY) };
    return true;
}

// A quad of two triangles drawn one texel to one pixel onto whole pixels,
// rows and columns in the texture's directions, in plain white (the texels
// as they are): where its pixels and texels are. False for anything else.
bool WholeTexelBlit(const D3DVertexTL* vertices, const std::vector<int>& indices, const SdlTexturePlace& place,
    bool vertexColor, bool vertexAlpha, SdlTexelBlit& blit)
{
    if (indices.size() != 6 || place.mWidth <= 0 || place.mHeight <= 0)
        return false;
    SDL_Vertex corners[6];
    for (size_t i = 0; i < 6; ++i) {
        const D3DVertexTL& v = vertices[indices[i]];
        uint32_t c = v.mDiffuse;
        if (!vertexColor)
            c |= 0x00FFFFFFu;
        if (!vertexAlpha)
            c |= 0xFF000000u;
        if (c != 0xFFFFFFFFu)
            return false;
        corners[i].position = { v.mX + 0.5f, v.mY + 0.5f };
    }
    SDL_Rect rect;
    if (!WholePixelQuad(corners, 6, rect))
        return false;
    // Texel coordinates of each corner, whole and one to one with pixels.
    constexpr float kSlack = 1e-3f;
    int texelX = 0;
    int texelY = 0;
    for (size_t i = 0; i < 6; ++i) {
        const D3DVertexTL& v = vertices[indices[i]];
        const float u = v.mU * static_cast<float>(place.mWidth);
        const float w = v.mV * static_cast<float>(place.mHeight);
        const float x = corners[i].position.x - static_cast<float>(rect.x);
        const float y = corners[i].position.y - static_cast<float>(rect.y);
        // Inside the texture (which also keeps the conversions below in
        // range), on whole texels.
        if (!(u >= -kSlack && u <= static_cast<float>(place.mWidth) + kSlack && w >= -kSlack
                && w <= static_cast<float>(place.mHeight) + kSlack && std::abs(u - std::round(u)) <= kSlack
                && std::abs(w - std::round(w)) <= kSlack))
            return false;
        const int left = static_cast<int>(std::round(u)) - static_cast<int>(x);
        const int top = static_cast<int>(std::round(w)) - static_cast<int>(y);
        if (i > 0 && (left != texelX || top != texelY))
            return false;
        texelX = left;
        texelY = top;
    }
    blit.mPixels = { rect.x, rect.y, rect.x + rect.w, rect.y + rect.h };
    blit.mTexelX = texelX;
    blit.mTexelY = texelY;
    return true;
}

} // namespace

class SdlD3DDevice : public D3DDeviceBase, public DDSurfaceSync {
public:
    SdlD3DDevice(std::shared_ptr<SdlD3DCore> core, DDSurface* target, const D3DDeviceCaps& caps)
        : D3DDeviceBase(
            target, caps, { TextureFormatA8R8G8B8(), TextureFormatA4R4G4B4(), TextureFormatR5G6B5() })
        , mCore(std::move(core))
        , mTargetFormat(target->GetFormat())
        , mShown(mTargetFormat)
    {
        // Where the renderer keeps the target's values in more bits than the
        // surface has, colours and texels are cut to the surface's channels
        // as they come in, so that what is copied or filled unblended shows
        // as the surface would show it.
        if (!mCore->IsNative(mTargetFormat))
            mWidths = mShown;
        mCore->mTexelWidths = mWidths;
        ++mCore->mTexelWidthsId;
        mCore->Enlist(mCore->mDevices, this);
        target->SetSync(this);
    }

    // The renderer went; the frame it still inherits from goes to dropped
    // (it cannot go under the core's lock).
    void Forget(std::vector<std::shared_ptr<SdlD3DHeldFrame>>& dropped)
    {
        mTargetTexture = nullptr;
        mBoundAs = nullptr;
        mTextureNewer = false;
        mBatch.clear();
        mBatchCopies.clear();
        mBatchAreas.clear();
        mBatchOpen = false;
        dropped.push_back(std::move(mInheritFrom));
    }

    // Draws the primitives held back for one call.
    void FlushBatch()
    {
        if (mCore->mBatching == this)
            mCore->mBatching = nullptr;
        if (!mBatchOpen)
            return;
        mBatchOpen = false;
        if ((!mBatch.empty() || !mBatchCopies.empty()) && mCore->Alive() && mTargetTexture != nullptr
            && Bind(mBatchClip)) {
            // The copies land on none of the primitives held before them.
            if (!mBatchCopies.empty()) {
                if (!SdlD3DTexelCopiesRefused()
                    && mCore->mGLCopy.CopyTexels(mCore->mRenderer, mTargetTexture, mBatchCopies))
                    CountSdlD3DTexelCopies(static_cast<int>(mBatchCopies.size()));
                else
                    DrawCopies();
            }
            if (!mBatch.empty()) {
                if (mBatchTexture == nullptr)
                    SDL_SetRenderDrawBlendMode(mCore->mRenderer, mBatchBlend);
                SDL_RenderGeometry(
                    mCore->mRenderer, mBatchTexture, mBatch.data(), static_cast<int>(mBatch.size()), nullptr, 0);
            }
        }
        mBatch.clear();
        mBatchCopies.clear();
        mBatchAreas.clear();
    }

    void BeforeMemoryAccess(const DDSurfaceMemory& memory) override
    {
        if (!mTextureNewer || !mCore->Alive() || !mCore->OnOwner() || mTargetTexture == nullptr)
            return;
        mCore->FlushBatch();
        InheritNow();
        if (SdlReadTarget(
                mCore->mRenderer, mTargetTexture, { 0, 0, memory.mWidth, memory.mHeight }, memory, mScratch))
            mTextureNewer = false;
        Unbind();
    }

    void AfterMemoryWrite() override { mMemoryNewer = true; }

    bool BlitOnDevice(const DDBlitSource& source, const DDRect& from, const DDRect& to) override
    {
        if (!mCore->Alive() || !mCore->OnOwner() || source.mCopy == nullptr
            || SdlSurfaceFormat(source.mMemory.mFormat) == 0 || GfxFailed(Ready()))
            return false;
        auto* copy = dynamic_cast<SdlD3DSurfaceCopy*>(source.mCopy->get());
        if (copy == nullptr || !copy->Fits(mCore.get(), source.mMemory)) {
            source.mCopy->reset();
            auto made = std::make_unique<SdlD3DSurfaceCopy>(mCore, source.mMemory);
            copy = made.get();
            *source.mCopy = std::move(made);
        }
        SDL_Texture* texture = copy->Prepare(source);
        if (texture == nullptr)
            return false;
        mCore->FlushBatch();
        const SDL_Rect all { 0, 0, GetTarget()->GetWidth(), GetTarget()->GetHeight() };
        if (!Bind(all))
            return false;
        const SDL_Rect src { from.mLeft, from.mTop, from.Width(), from.Height() };
        const SDL_Rect dst { to.mLeft, to.mTop, to.Width(), to.Height() };
        if (source.mKeyed)
            InheritNow();
        else
            Cover(dst);
        const bool drawn = SDL_RenderCopy(mCore->mRenderer, texture, &src, &dst) == 0;
        if (drawn)
            mTextureNewer = true;
        if (!IsInScene())
            Unbind();
        return drawn;
    }

    bool FillOnDevice(const DDRect& rect, uint32_t value) override
    {
        if (!mCore->Alive() || !mCore->OnOwner() || SdlSurfaceFormat(mTargetFormat) == 0
            || GfxFailed(Ready()))
            return false;
        mCore->FlushBatch();
        const SDL_Rect all { 0, 0, GetTarget()->GetWidth(), GetTarget()->GetHeight() };
        if (!Bind(all))
            return false;
        const uint32_t shown = mShown.Show(value);
        SDL_SetRenderDrawBlendMode(mCore->mRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(mCore->mRenderer, static_cast<uint8_t>(shown >> 16),
            static_cast<uint8_t>(shown >> 8), static_cast<uint8_t>(shown), 255);
        const SDL_Rect area { rect.mLeft, rect.mTop, rect.Width(), rect.Height() };
        Cover(area);
        const bool drawn = SDL_RenderFillRect(mCore->mRenderer, &area) == 0;
        if (drawn)
            mTextureNewer = true;
        if (!IsInScene())
            Unbind();
        return drawn;
    }

    bool CopyToHeldFrame(std::shared_ptr<DDHeldFrame>& held, const DDSurfaceMemory& dest, const DDRect& from,
        const DDRect& to) override
    {
        const uint32_t format = SdlTargetTextureFormat(dest.mFormat);
        if (!mTextureNewer || mMemoryNewer || !mCore->Alive() || !mCore->OnOwner()
            || mTargetTexture == nullptr || SdlSurfaceFormat(dest.mFormat) == 0
            || format != SdlTargetTextureFormat(mTargetFormat))
            return false;
        std::shared_ptr<SdlD3DHeldFrame> frame;
        bool made = false;
        const bool whole
            = to.mLeft == 0 && to.mTop == 0 && to.mRight == dest.mWidth && to.mBottom == dest.mHeight;
        if (held) {
            frame = std::dynamic_pointer_cast<SdlD3DHeldFrame>(held);
            if (!frame || frame->GetCore() != mCore.get() || !frame->Fits(dest.mWidth, dest.mHeight, format))
                return false;
        } else {
            frame = std::make_shared<SdlD3DHeldFrame>(mCore, dest.mWidth, dest.mHeight, format);
            if (frame->GetTexture() == nullptr)
                return false;
            if (!whole && !SdlUploadTarget(mCore->mRenderer, frame->GetTexture(), dest, mScratch))
                return false;
            made = true;
        }
        mCore->DestroyPending();
        mCore->FlushBatch();
        InheritNow();
        const DDRect all { 0, 0, GetTarget()->GetWidth(), GetTarget()->GetHeight() };
        if (whole && from == all && to == all) {
            // The whole picture: the frame takes the target texture and the
            // target the frame's old one, whose pixels are the picture's
            // only where the next frame draws over them first.
            Unbind();
            mBoundAs = nullptr;
            frame->TakeWhole(mTargetTexture);
            StartInherit(frame);
            if (made)
                held = std::move(frame);
            return true;
        }
        {
            SdlTargetBinding binding(mCore->mRenderer, frame->GetTexture(), dest.mWidth, dest.mHeight);
            const SDL_Rect source { from.mLeft, from.mTop, from.Width(), from.Height() };
            const SDL_Rect place { to.mLeft, to.mTop, to.Width(), to.Height() };
            if (!binding.IsBound() || SDL_RenderCopy(mCore->mRenderer, mTargetTexture, &source, &place) != 0)
                return false;
        }
        frame->AddRect(to);
        if (made)
            held = std::move(frame);
        return true;
    }

    GfxResult EndScene() override
    {
        const GfxResult ended = D3DDeviceBase::EndScene();
        if (mCore->Alive() && mCore->OnOwner()) {
            mCore->FlushBatch();
            Unbind();
        }
        return ended;
    }

private:
    ~SdlD3DDevice() override
    {
        mInheritFrom.reset();
        if (mCore->OnOwner() && mCore->Alive()) {
            if (mCore->mBatching == this)
                mCore->mBatching = nullptr;
            mBatchOpen = false;
            Unbind();
        }
        if (GetTarget() != nullptr)
            GetTarget()->SetSync(nullptr);
        mCore->Delist(mCore->mDevices, this);
        mCore->Release(mTargetTexture);
    }

    // The held copies drawn by the renderer, texel for pixel (where GL
    // could not copy them).
    void DrawCopies()
    {
        SDL_Renderer* renderer = mCore->mRenderer;
        SDL_RenderSetClipRect(renderer, nullptr);
        for (const SdlTexelCopy& copy : mBatchCopies) {
            SDL_BlendMode blend = SDL_BLENDMODE_NONE;
            SDL_ScaleMode scale = SDL_ScaleModeNearest;
            SDL_GetTextureBlendMode(copy.mFrom, &blend);
            SDL_GetTextureScaleMode(copy.mFrom, &scale);
            SDL_RenderFlush(renderer);
            SDL_SetTextureScaleMode(copy.mFrom, SDL_ScaleModeNearest);
            SDL_SetTextureBlendMode(copy.mFrom, SDL_BLENDMODE_NONE);
            const SDL_Rect from { copy.mFromX, copy.mFromY, copy.mWidth, copy.mHeight };
            const SDL_Rect to { copy.mToX, copy.mToY, copy.mWidth, copy.mHeight };
            SDL_RenderCopy(renderer, copy.mFrom, &from, &to);
            SDL_RenderFlush(renderer);
            SDL_SetTextureScaleMode(copy.mFrom, scale);
            SDL_SetTextureBlendMode(copy.mFrom, blend);
        }
        SDL_RenderSetClipRect(renderer, &mBatchClip);
    }

    // Holds the plan's copies back with the batch; one that lands on a
    // primitive held before it waits for that primitive to be drawn.
    void HoldCopies(const SdlTexturePlace& place)
    {
        for (const SdlTexelBlit& copy : mPlan.mCopies) {
            const SDL_Rect area { copy.mPixels.mLeft, copy.mPixels.mTop, copy.mPixels.Width(), copy.mPixels.Height() };
            const bool under = std::any_of(mBatchAreas.begin(), mBatchAreas.end(),
                [&](const SDL_Rect& held) { return SDL_HasIntersection(&held, &area) == SDL_TRUE; });
            if (under || mBatchCopies.size() >= kMaxHeldCopies) {
                FlushBatch();
                mBatchOpen = true;
                mCore->mBatching = this;
            }
            mBatchCopies.push_back({ place.mTexture, place.mTexelX + copy.mTexelX, place.mTexelY + copy.mTexelY,
                area.w, area.h, area.x, area.y });
        }
    }

    // The pixels the converted primitive may touch, held with the batch for
    // the copies that may follow (none without GL copies).
    void HoldArea()
    {
        if (mConverted.empty() || !mCore->mGLCopy.CanCopyTexels(mCore->mRenderer))
            return;
        float minX = mConverted[0].position.x, maxX = minX, minY = mConverted[0].position.y, maxY = minY;
        for (const SDL_Vertex& v : mConverted) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        constexpr float kFar = 1e6f;
        minX = std::clamp(std::floor(minX), -kFar, kFar);
        minY = std::clamp(std::floor(minY), -kFar, kFar);
        maxX = std::clamp(std::ceil(maxX), -kFar, kFar);
        maxY = std::clamp(std::ceil(maxY), -kFar, kFar);
        // A pixel is drawn when its centre is inside.
        mBatchAreas.push_back({ static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX - minX),
            static_cast<int>(maxY - minY) });
    }

    // Makes the target texture the renderer's target with the clip
    // rectangle; it stays so until the scene ends or another binding.
    bool Bind(const SDL_Rect& clip)
    {
        SDL_Renderer* renderer = mCore->mRenderer;
        SDL_Texture* current = SDL_GetRenderTarget(renderer);
        if (current == nullptr || current != mBoundAs) {
            if (SDL_SetRenderTarget(renderer, mTargetTexture) != 0)
                return false;
            // SDL names a texture it keeps in another format by the texture
            // that stands in for it.
            mBoundAs = SDL_GetRenderTarget(renderer);
        }
        SDL_Rect set;
        SDL_RenderGetClipRect(renderer, &set);
        if (!SDL_RenderIsClipEnabled(renderer) || !SameRect(set, clip))
            SDL_RenderSetClipRect(renderer, &clip);
        return true;
    }

    // Gives the renderer back to the screen.
    void Unbind()
    {
        SDL_Renderer* renderer = mCore->mRenderer;
        if (renderer != nullptr && mBoundAs != nullptr && SDL_GetRenderTarget(renderer) == mBoundAs) {
            SDL_RenderSetClipRect(renderer, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
        }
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
            mTargetTexture = SDL_CreateTexture(mCore->mRenderer, SdlTargetTextureFormat(mTargetFormat),
                SDL_TEXTUREACCESS_TARGET, target->GetWidth(), target->GetHeight());
            if (mTargetTexture == nullptr)
                return GFX_ERR_OUT_OF_VIDEO_MEMORY;
            SDL_SetTextureBlendMode(mTargetTexture, SDL_BLENDMODE_NONE);
            mMemoryNewer = true;
        }
        if (mMemoryNewer) {
            mCore->FlushBatch();
            DDSurfaceDesc desc;
            const GfxResult locked = target->Lock(nullptr, desc, SURFACE_LOCK_WAIT | SURFACE_LOCK_READ_ONLY);
            if (GfxFailed(locked))
                return locked;
            const bool uploaded = SdlUploadTarget(mCore->mRenderer, mTargetTexture,
                { static_cast<uint8_t*>(desc.mSurface), desc.mPitch, desc.mWidth, desc.mHeight,
                    desc.mPixelFormat },
                mScratch);
            target->Unlock(nullptr);
            if (!uploaded)
                return GFX_ERR_SURFACE_LOST;
            mMemoryNewer = false;
            // The memory's picture is the whole of the target now.
            mInheritFrom.reset();
        }
        return GFX_OK;
    }

    // The target texture is a frame's old one, the current picture being
    // that frame's: pixels are marked as they are drawn over whole, and the
    // rest is copied from the frame before anything else touches them.
    void StartInherit(const std::shared_ptr<SdlD3DHeldFrame>& frame)
    {
        mCovered.Reset(GetTarget()->GetWidth(), GetTarget()->GetHeight());
        mInheritFrom = frame;
    }

    // The rectangle is about to be written whole.
    void Cover(const SDL_Rect& area)
    {
        if (mInheritFrom && mCovered.Cover(area.x, area.y, area.x + area.w, area.y + area.h))
            mInheritFrom.reset();
    }

    // Copies the pixels not yet drawn over from the frame inherited from.
    void InheritNow()
    {
        if (!mInheritFrom)
            return;
        std::shared_ptr<SdlD3DHeldFrame> from = std::move(mInheritFrom);
        SDL_Texture* picture = from->GetTexture();
        if (picture == nullptr || mTargetTexture == nullptr || !mCore->Alive())
            return;
        mCore->FlushBatch();
        const int width = GetTarget()->GetWidth();
        const int height = GetTarget()->GetHeight();
        const SDL_Rect all { 0, 0, width, height };
        if (!Bind(all))
            return;
        // Runs of pixels to copy, grown downwards while the next row has the
        // same run.
        std::vector<SDL_Rect> open;
        std::vector<SDL_Rect> next;
        auto copy = [&](const SDL_Rect& r) { SDL_RenderCopy(mCore->mRenderer, picture, &r, &r); };
        for (int y = 0; y <= height; ++y) {
            next.clear();
            if (y < height) {
                mCovered.UncoveredRuns(y, mRuns);
                for (const auto& [start, end] : mRuns)
                    next.push_back({ start, y, end - start, 1 });
            }
            for (const SDL_Rect& r : open) {
                auto same = std::find_if(next.begin(), next.end(), [&](const SDL_Rect& n) {
                    return n.x == r.x && n.w == r.w && n.h == 1 && n.y == r.y + r.h;
                });
                if (same != next.end()) {
                    same->y = r.y;
                    same->h = r.h + 1;
                } else {
                    copy(r);
                }
            }
            open.swap(next);
        }
    }

    GfxResult DoSetRenderTarget() override { return mCore->Alive() ? GFX_OK : GFX_ERR_SURFACE_LOST; }

    static SDL_Rect ViewportRect(const D3DViewport& viewport)
    {
        return { viewport.mX, viewport.mY, viewport.mWidth, viewport.mHeight };
    }

    GfxResult DoClear(uint32_t color) override
    {
        const GfxResult ready = Ready();
        if (GfxFailed(ready))
            return ready;
        mCore->FlushBatch();
        const D3DViewport viewport = CurrentDrawState().mViewport;
        const SDL_Rect rect = ViewportRect(viewport);
        if (!Bind(rect))
            return GFX_ERR_SURFACE_LOST;
        Cover(rect);
        const uint32_t kept = mWidths.Keep(color);
        SDL_SetRenderDrawBlendMode(mCore->mRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(mCore->mRenderer, static_cast<uint8_t>(kept >> 16),
            static_cast<uint8_t>(kept >> 8), static_cast<uint8_t>(kept), static_cast<uint8_t>(kept >> 24));
        SDL_RenderFillRect(mCore->mRenderer, &rect);
        mTextureNewer = true;
        if (!IsInScene())
            Unbind();
        return GFX_OK;
    }

    GfxResult DoDrawTriangles(
        const D3DVertexTL* vertices, const std::vector<int>& indices, const D3DDrawState& state) override
    {
        SDL_BlendMode blend = SdlBlendMode(state);
        bool useTexture = false;
        bool vertexColor = true;
        bool vertexAlpha = true;
        GfxResult unsupported = GFX_OK;
        if (!StageSetup(state, useTexture, vertexColor, vertexAlpha, unsupported))
            return unsupported;
        const GfxResult ready = Ready();
        if (GfxFailed(ready))
            return ready;
        SdlTexturePlace place;
        if (useTexture && !static_cast<SdlD3DTexture*>(state.mTexture)->Prepare(place))
            return GFX_ERR_SURFACE_LOST;
        const D3DVertexTL* list = vertices;
        const std::vector<int>* order = &indices;
        const SDL_Rect clip = ViewportRect(state.mViewport);
        // A blit of texels as they are: the opaque ones are copied, the
        // rest blended as drawn.
        bool planned = false;
        mPlan.mCopies.clear();
        SdlTexelBlit blit;
        if (useTexture && (blend == SDL_BLENDMODE_NONE || (blend == SDL_BLENDMODE_BLEND && !place.mClear))
            && SdlTargetTextureFormat(mTargetFormat) == SDL_PIXELFORMAT_ARGB8888
            && WholeTexelBlit(vertices, indices, place, vertexColor, vertexAlpha, blit)
            && mCore->mGLCopy.CanCopyTexels(mCore->mRenderer)
            && PlanTexelBlit(blit, place.mWidth, place.mHeight, place.mRows,
                blend == SDL_BLENDMODE_NONE || place.mOpaque, state.mLinear ? 2 : 1,
                { clip.x, clip.y, clip.x + clip.w, clip.y + clip.h }, mPlan)) {
            planned = true;
            mCut.clear();
            mCutOrder.clear();
            const D3DVertexTL& corner = vertices[indices[0]];
            for (const SdlTexelBlit& part : mPlan.mDrawn) {
                const int base = static_cast<int>(mCut.size());
                for (int i = 0; i < 4; ++i) {
                    const bool right = (i & 1) != 0;
                    const bool bottom = (i & 2) != 0;
                    D3DVertexTL v = corner;
                    v.mX = static_cast<float>(right ? part.mPixels.mRight : part.mPixels.mLeft) - 0.5f;
                    v.mY = static_cast<float>(bottom ? part.mPixels.mBottom : part.mPixels.mTop) - 0.5f;
                    v.mU = static_cast<float>(part.mTexelX + (right ? part.mPixels.Width() : 0))
                        / static_cast<float>(place.mWidth);
                    v.mV = static_cast<float>(part.mTexelY + (bottom ? part.mPixels.Height() : 0))
                        / static_cast<float>(place.mHeight);
                    mCut.push_back(v);
                }
                for (int i : { 0, 1, 2, 1, 3, 2 })
                    mCutOrder.push_back(base + i);
            }
            list = mCut.data();
            order = &mCutOrder;
            if (mCutOrder.empty() && mPlan.mCopies.empty())
                return GFX_OK;
        }
        // The texture's alpha weighs the source: where every texel is clear,
        // blending leaves the target as it is.
        if (!planned && useTexture && (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_ADD)) {
            if (place.mClear)
                return GFX_OK;
            if (!place.mOpaque && CutQuadToTexels(vertices, indices, place, state.mLinear, mCut, mCutOrder)) {
                if (mCut.empty())
                    return GFX_OK;
                list = mCut.data();
                order = &mCutOrder;
            }
        }

        mConverted.resize(order->size());
        bool allOpaque = !useTexture || place.mOpaque;
        for (size_t i = 0; i < order->size(); ++i) {
            const D3DVertexTL& v = list[(*order)[i]];
            SDL_Vertex& out = mConverted[i];
            out.position.x = v.mX + 0.5f;
            out.position.y = v.mY + 0.5f;
            uint32_t c = v.mDiffuse;
            if (!vertexColor)
                c |= 0x00FFFFFFu;
            if (!vertexAlpha)
                c |= 0xFF000000u;
            // A colour drawn as it is lands as the surface would keep it.
            if (!useTexture)
                c = mWidths.Keep(c);
            out.color.r = static_cast<uint8_t>(c >> 16);
            out.color.g = static_cast<uint8_t>(c >> 8);
            out.color.b = static_cast<uint8_t>(c);
            out.color.a = static_cast<uint8_t>(c >> 24);
            allOpaque = allOpaque && out.color.a == 255;
            // Clamped addressing; a coordinate a hair outside 0..1 after
            // clipping stays on the edge texel.
            out.tex_coord.x = place.mU0 + std::clamp(v.mU, 0.0f, 1.0f) * place.mUScale;
            out.tex_coord.y = place.mV0 + std::clamp(v.mV, 0.0f, 1.0f) * place.mVScale;
        }
        // Blending an opaque source over the target leaves the source: the
        // same pixels without reading the target.
        if (allOpaque && blend == SDL_BLENDMODE_BLEND)
            blend = SDL_BLENDMODE_NONE;

        if (mInheritFrom) {
            SDL_Rect quad;
            SDL_Rect written;
            if (planned && mConverted.empty()) {
                for (const SdlTexelBlit& copy : mPlan.mCopies)
                    Cover({ copy.mPixels.mLeft, copy.mPixels.mTop, copy.mPixels.Width(), copy.mPixels.Height() });
            } else if (blend == SDL_BLENDMODE_NONE && WholePixelQuad(mConverted.data(), mConverted.size(), quad)
                && SDL_IntersectRect(&quad, &clip, &written)) {
                Cover(written);
            } else {
                InheritNow();
            }
        }
        const SDL_ScaleMode scale = state.mLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        if (!mBatchOpen || mCore->mBatching != this || mBatchTexture != place.mTexture || mBatchBlend != blend
            || !SameRect(mBatchClip, clip) || (place.mTexture != nullptr && mBatchScale != scale)) {
            mCore->FlushBatch();
            FlushBatch();
            if (place.mTexture != nullptr) {
                SDL_ScaleMode current = SDL_ScaleModeNearest;
                SDL_GetTextureScaleMode(place.mTexture, &current);
                if (current != scale) {
                    // Draws made with this texture keep the filter they were
                    // made with.
                    SDL_RenderFlush(mCore->mRenderer);
                    SDL_SetTextureScaleMode(place.mTexture, scale);
                }
                if (SDL_SetTextureBlendMode(place.mTexture, blend) != 0)
                    return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
            } else if (SDL_SetRenderDrawBlendMode(mCore->mRenderer, blend) != 0) {
                return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
            }
            mBatchOpen = true;
            mBatchTexture = place.mTexture;
            mBatchBlend = blend;
            mBatchScale = scale;
            mBatchClip = clip;
            mCore->mBatching = this;
        }
        HoldCopies(place);
        HoldArea();
        mBatch.insert(mBatch.end(), mConverted.begin(), mConverted.end());
        mTextureNewer = true;
        // The software renderer draws pairs of triangles that make a
        // rectangle as one: a primitive of an odd count goes alone, so that
        // the pairs of the next one stay together.
        if ((order->size() / 3) % 2 != 0)
            FlushBatch();
        return GFX_OK;
    }

    GfxResult DoDrawLineStrip(const D3DVertexTL* vertices, int count, const D3DDrawState& state) override
    {
        const SDL_BlendMode blend = SdlBlendMode(state);
        const GfxResult ready = Ready();
        if (GfxFailed(ready))
            return ready;
        mCore->FlushBatch();
        InheritNow();
        if (!Bind(ViewportRect(state.mViewport)))
            return GFX_ERR_SURFACE_LOST;
        if (SDL_SetRenderDrawBlendMode(mCore->mRenderer, blend) != 0)
            return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
        // SDL's lines take pixel positions as they are (their centres are
        // added by the renderer).
        mPoints.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            mPoints[static_cast<size_t>(i)] = { vertices[i].mX, vertices[i].mY };
        const uint32_t c = mWidths.Keep(vertices[0].mDiffuse);
        SDL_SetRenderDrawColor(mCore->mRenderer, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
            static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24));
        if (SDL_RenderDrawLinesF(mCore->mRenderer, mPoints.data(), count) != 0)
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
    DDPixelFormat mTargetFormat;
    // How the screen shows the target's values, and what the renderer keeps
    // of a colour drawn into it beyond what it keeps itself.
    SdlChannelWidths mShown;
    SdlChannelWidths mWidths;
    SDL_Texture* mTargetTexture = nullptr;
    // What the renderer answers for its target while the target texture is
    // bound.
    SDL_Texture* mBoundAs = nullptr;
    std::atomic<bool> mMemoryNewer { true };
    std::atomic<bool> mTextureNewer { false };
    // The primitives held back: one texture, blend, filter and clip.
    std::vector<SDL_Vertex> mBatch;
    // Texels copied as they are before the primitives are drawn, and where
    // the primitives held so far may draw.
    std::vector<SdlTexelCopy> mBatchCopies;
    std::vector<SDL_Rect> mBatchAreas;
    SdlTexelBlitPlan mPlan;
    bool mBatchOpen = false;
    SDL_Texture* mBatchTexture = nullptr;
    SDL_BlendMode mBatchBlend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode mBatchScale = SDL_ScaleModeNearest;
    SDL_Rect mBatchClip {};
    std::vector<SDL_Vertex> mConverted;
    std::vector<D3DVertexTL> mCut;
    std::vector<int> mCutOrder;
    std::vector<SDL_FPoint> mPoints;
    std::vector<uint32_t> mScratch;
    // The frame whose picture the target still takes pixels from, and which
    // of its pixels were drawn over whole since.
    std::shared_ptr<SdlD3DHeldFrame> mInheritFrom;
    SdlCoverMask mCovered; // of an inherited frame, what was drawn over
    std::vector<std::pair<int, int>> mRuns;
};

void SdlD3DCore::FlushBatch()
{
    if (mBatching != nullptr)
        mBatching->FlushBatch();
}

void SdlD3DCore::Lost()
{
    std::vector<std::shared_ptr<SdlD3DHeldFrame>> dropped;
    std::lock_guard<std::mutex> lock(mMutex);
    for (SdlD3DTexture* texture : mTextures)
        texture->Forget();
    for (SdlD3DDevice* device : mDevices)
        device->Forget(dropped);
    for (SdlD3DHeldFrame* frame : mHeldFrames)
        frame->Forget();
    for (SdlD3DSurfaceCopy* copy : mSurfaceCopies)
        copy->Forget();
    mPending.clear();
    mPendingSlots.clear();
    mAtlas.Forget();
    mGLCopy.Drop();
    mBatching = nullptr;
    mRenderer = nullptr;
    mScreen = nullptr;
    mDropHook = 0;
}

namespace {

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

// The renderer's own texture formats and sizes, into the core.
void LearnRenderer(SdlD3DCore& core)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(core.mRenderer, &info) != 0)
        return;
    for (uint32_t i = 0; i < info.num_texture_formats; ++i) {
        core.mNative565 = core.mNative565 || info.texture_formats[i] == SDL_PIXELFORMAT_RGB565;
        core.mNative555 = core.mNative555 || info.texture_formats[i] == SDL_PIXELFORMAT_RGB555;
    }
    const int largest = std::min(info.max_texture_width > 0 ? info.max_texture_width : kAtlasSide,
        info.max_texture_height > 0 ? info.max_texture_height : kAtlasSide);
    core.mAtlasSide = largest >= kAtlasSide ? kAtlasSide : 0;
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
            LearnRenderer(*mCore);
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

D3DSystem& GetSystemD3DSystem()
{
    static SdlD3DSystem system;
    return system;
}

} // namespace Kolvi
