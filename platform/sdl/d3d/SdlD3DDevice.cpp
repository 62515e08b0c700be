/*
 * Draws triangles, lines, clears, fills and blits into one target texture and keeps that texture
 * in step with the surface's memory. Triangles pass through DoDrawTriangles in a fixed order: plan
 * the shape, convert its vertices, settle what the target still inherits, then hold the result in
 * mBatch. The other draws go at once through a SdlTargetDraw. Memory access by the surface is
 * passed on to mTarget, which the device registers for with SetSync. mShape, mConverted, mCovered,
 * mPoints and mScratch are buffers reused from call to call, so their contents belong to the
 * current call only.
 */
#include "platform/sdl/d3d/SdlD3DDevice.h"

#include "platform/gfx/D3DResult.h"
#include "platform/sdl/d3d/SdlD3DHeldFrame.h"
#include "platform/sdl/d3d/SdlD3DSurfaceCopy.h"
#include "platform/sdl/d3d/SdlD3DTexture.h"
#include "platform/sdl/d3d/SdlSurfaceFormat.h"
#include "platform/sdl/d3d/SdlTargetDraw.h"

#include <algorithm>

// The 3D device over SDL's renderer: its draw states mapped onto SDL's,
// primitives planned, converted and batched, and the draws, blits and fills
// made on its target texture.

namespace Kolvi {

namespace {

// Which SDL blend mode draws the device's blend states.
SDL_BlendMode SdlBlendMode(const D3DDrawState& state)
{
    if (!state.mBlendEnabled)
        return SDL_BLENDMODE_NONE;
    // This pair must give the named mode, not a composed one. Composing uses the colour factors
    // for alpha too, while SDL_BLENDMODE_BLEND adds the source alpha whole, and DoDrawTriangles
    // looks for the named mode when it drops blending for opaque shapes.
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
    // A renderer may refuse a composed mode; that shows only when the mode is set, as
    // DoDrawLineStrip checks.
    return SDL_ComposeCustomBlendMode(src, dst, SDL_BLENDOPERATION_ADD, src, dst, SDL_BLENDOPERATION_ADD);
}

SdlShapeBlend ShapeBlend(SDL_BlendMode blend)
{
    switch (blend) {
    case SDL_BLENDMODE_NONE:
        return SdlShapeBlend::None;
    case SDL_BLENDMODE_BLEND:
        return SdlShapeBlend::Blend;
    case SDL_BLENDMODE_ADD:
        return SdlShapeBlend::Add;
    default:
        return SdlShapeBlend::Other;
    }
}

// Whether an operation's arguments take the texture and the vertex colour;
// false for an operation SDL cannot draw.
bool OperationUses(uint32_t op, uint32_t arg1, uint32_t arg2, bool& texture, bool& vertex)
{
    texture = false;
    vertex = false;
    // An argument other than TEXARG_TEXTURE counts as the vertex colour. Modulating the texture
    // with the diffuse colour thus sets both flags.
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
}

// How stage 0 maps onto SDL's texture-times-vertex-colour. False, with the
// error, for a combination SDL cannot draw.
bool StageSetup(const D3DDrawState& state, SdlStageUse& stage, GfxResult& error)
{
    stage = SdlStageUse();
    if (state.mTexture == nullptr)
        return true;
    bool colorTexture = false;
    bool alphaTexture = false;
    if (!OperationUses(state.mColorOp, state.mColorArg1, state.mColorArg2, colorTexture, stage.mVertexColor)) {
        error = GFX_D3D_ERR_UNSUPPORTED_COLOR_OPERATION;
        return false;
    }
    if (!OperationUses(state.mAlphaOp, state.mAlphaArg1, state.mAlphaArg2, alphaTexture, stage.mVertexAlpha)) {
        error = GFX_D3D_ERR_UNSUPPORTED_ALPHA_OPERATION;
        return false;
    }
    // SDL multiplies all four channels of a texel by the vertex colour, so the texture must feed
    // both colour and alpha, or neither. Vertex colour can be left out of either, because Convert
    // replaces it with white or full alpha. For example, colour from the texture with alpha from
    // the diffuse colour ends in GFX_D3D_ERR_UNSUPPORTED_ALPHA_ARG.
    stage.mTexture = colorTexture || alphaTexture;
    if (stage.mTexture && !colorTexture) {
        error = GFX_D3D_ERR_UNSUPPORTED_COLOR_ARG;
        return false;
    }
    if (stage.mTexture && !alphaTexture) {
        error = GFX_D3D_ERR_UNSUPPORTED_ALPHA_ARG;
        return false;
    }
    return true;
}

SDL_Rect ViewportRect(const D3DViewport& viewport)
{
    return { viewport.mX, viewport.mY, viewport.mWidth, viewport.mHeight };
}

// Goes from position and size to edges, with right and bottom exclusive: x 10, y 20, 32 x 32
// becomes 10, 20, 42, 52.
DDRect ToDDRect(const SDL_Rect& rect)
{
    return { rect.x, rect.y, rect.x + rect.w, rect.y + rect.h };
}

// The renderer's drawing colour from an ARGB word.
void SetDrawColor(SDL_Renderer* renderer, uint32_t argb)
{
    SDL_SetRenderDrawColor(renderer, static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
        static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24));
}

} // namespace

SdlD3DDevice::SdlD3DDevice(std::shared_ptr<SdlD3DCore> core, DDSurface* target, const D3DDeviceCaps& caps)
    : D3DDeviceBase(target, caps, { TextureFormatA8R8G8B8(), TextureFormatA4R4G4B4(), TextureFormatR5G6B5() })
    , mCore(std::move(core))
    , mTargetFormat(target->GetFormat())
    , mShown(mTargetFormat)
    , mTarget(*mCore, target)
    , mBatch(*mCore)
{
    // Where the renderer keeps the target's values in more bits than the
    // surface has, colours and texels are cut to the surface's channels as
    // they come in, so that what is copied or filled unblended shows as the
    // surface would show it.
    if (!mCore->IsNative(mTargetFormat))
        mWidths = mShown;
    // Both registrations hand out a bare pointer to this device, so they come after the members
    // they lead to are built, and the destructor takes both back.
    mCore->Enlist(this);
    target->SetSync(this);
}

SdlD3DDevice::~SdlD3DDevice()
{
    // Runs in the destructor's body, while mTarget and mBatch still exist, so neither the surface
    // nor the core can call into a half-destroyed device.
    if (GetTarget() != nullptr)
        GetTarget()->SetSync(nullptr);
    mCore->Delist(this);
}

// The core calls this with its mutex held, so nothing here may enlist or delist. Objects whose
// destructors might do so go into dropped, which the core empties after unlocking.
void SdlD3DDevice::RendererGone(std::vector<std::shared_ptr<void>>& dropped)
{
    mTarget.Forget(dropped);
    mBatch.Forget();
}

void SdlD3DDevice::BeforeMemoryAccess(const DDSurfaceMemory& memory)
{
    mTarget.ReadBack(memory);
}

void SdlD3DDevice::AfterMemoryWrite()
{
    mTarget.MemoryWritten();
}

SDL_Rect SdlD3DDevice::All() const
{
    return { 0, 0, GetTarget()->GetWidth(), GetTarget()->GetHeight() };
}

// The copy is cached with the source surface and made anew when it is of another type, belongs to
// another core or no longer fits the memory. source.mCopy must not be null; BlitOnDevice checks
// that first.
SdlD3DSurfaceCopy* SdlD3DDevice::SurfaceCopyOf(const DDBlitSource& source)
{
    auto* copy = dynamic_cast<SdlD3DSurfaceCopy*>(source.mCopy->get());
    if (copy == nullptr || !copy->Fits(mCore.get(), source.mMemory)) {
        // The old copy goes before the new one is made, so the two never exist together; the local
        // pointer is stale until it is set again below.
        source.mCopy->reset();
        auto made = std::make_unique<SdlD3DSurfaceCopy>(mCore, source.mMemory);
        copy = made.get();
        *source.mCopy = std::move(made);
    }
    return copy;
}

bool SdlD3DDevice::BlitOnDevice(const DDBlitSource& source, const DDRect& from, const DDRect& to)
{
    // False means that nothing was blitted here and the caller still has the work to do. The
    // source's format must have an SDL counterpart, as its pixels become a texture.
    if (!mCore->Alive() || !mCore->OnOwner() || source.mCopy == nullptr
        || SdlSurfaceFormat(source.mMemory.mFormat) == 0 || GfxFailed(mTarget.Ready()))
        return false;
    SDL_Texture* texture = SurfaceCopyOf(source)->Prepare(source);
    if (texture == nullptr)
        return false;
    // A keyed blit shows what is under its clear pixels.
    SdlTargetDraw draw(mTarget, All(), source.mKeyed ? nullptr : &to, IsInScene());
    if (!draw.IsOpen())
        return false;
    const SDL_Rect src { from.mLeft, from.mTop, from.Width(), from.Height() };
    const SDL_Rect dst { to.mLeft, to.mTop, to.Width(), to.Height() };
    return draw.Landed(SDL_RenderCopy(draw.Renderer(), texture, &src, &dst) == 0);
}

bool SdlD3DDevice::FillOnDevice(const DDRect& rect, uint32_t value)
{
    if (!mCore->Alive() || !mCore->OnOwner() || SdlSurfaceFormat(mTargetFormat) == 0
        || GfxFailed(mTarget.Ready()))
        return false;
    SdlTargetDraw draw(mTarget, All(), &rect, IsInScene());
    if (!draw.IsOpen())
        return false;
    // The draw blend mode is renderer state that an earlier line strip may have left at something
    // else, so it is set before each fill.
    SDL_SetRenderDrawBlendMode(draw.Renderer(), SDL_BLENDMODE_NONE);
    // The value is in the surface's own format, so mShown turns it into ARGB first; DoClear gets
    // ARGB already and only cuts it with mWidths. Alpha is forced to full.
    SetDrawColor(draw.Renderer(), mShown.Show(value) | 0xFF000000u);
    const SDL_Rect area { rect.mLeft, rect.mTop, rect.Width(), rect.Height() };
    return draw.Landed(SDL_RenderFillRect(draw.Renderer(), &area) == 0);
}

// A held frame of another core, size or format is refused, not replaced. A new frame is filled
// from the destination's memory unless the copy covers it whole, since the pixels outside the
// copied rectangle must keep their values.
std::shared_ptr<SdlD3DHeldFrame> SdlD3DDevice::FrameFor(const std::shared_ptr<DDHeldFrame>& held,
    const DDSurfaceMemory& dest, uint32_t format, bool whole, bool& made)
{
    made = false;
    if (held) {
        auto frame = std::dynamic_pointer_cast<SdlD3DHeldFrame>(held);
        if (!frame || frame->GetCore() != mCore.get() || !frame->Fits(dest.mWidth, dest.mHeight, format))
            return nullptr;
        return frame;
    }
    auto frame = std::make_shared<SdlD3DHeldFrame>(mCore, dest.mWidth, dest.mHeight, format);
    if (frame->GetTexture() == nullptr
        || (!whole && !mCore->UploadTarget(frame->GetTexture(), dest, mScratch)))
        return nullptr;
    made = true;
    return frame;
}

bool SdlD3DDevice::CopyToHeldFrame(
    std::shared_ptr<DDHeldFrame>& held, const DDSurfaceMemory& dest, const DDRect& from, const DDRect& to)
{
    const uint32_t format = SdlTargetTextureFormat(dest.mFormat);
    // Worth doing only while the target texture is newer than its memory. Both sides must use the
    // same texture format, because HandOver exchanges the textures themselves.
    if (!mTarget.HoldsNewerPicture() || !mCore->Alive() || !mCore->OnOwner() || mTarget.Texture() == nullptr
        || SdlSurfaceFormat(dest.mFormat) == 0 || format != SdlTargetTextureFormat(mTargetFormat))
        return false;
    const bool whole = to == DDRect { 0, 0, dest.mWidth, dest.mHeight };
    bool made = false;
    std::shared_ptr<SdlD3DHeldFrame> frame = FrameFor(held, dest, format, whole, made);
    if (!frame)
        return false;
    mCore->DestroyPending();
    // The picture is about to be read, so whatever the target still inherits has to be in it
    // first.
    mTarget.Complete();
    // The whole picture: the frame takes the target texture and the target
    // the frame's old one.
    if (whole && from == ToDDRect(All()) && to == ToDDRect(All()))
        mTarget.HandOver(frame);
    else if (!frame->CopyIn(mTarget.Texture(), from, to))
        return false;
    // Stored only after the copy succeeded, so a failure leaves the caller's pointer empty as it
    // was.
    if (made)
        held = std::move(frame);
    return true;
}

GfxResult SdlD3DDevice::EndScene()
{
    const GfxResult ended = D3DDeviceBase::EndScene();
    // Runs, too, when the base class reports an error, and that error is still what the caller
    // gets.
    mTarget.EndScene();
    return ended;
}

GfxResult SdlD3DDevice::DoSetRenderTarget()
{
    return mCore->Alive() ? GFX_OK : GFX_ERR_SURFACE_LOST;
}

GfxResult SdlD3DDevice::DoClear(uint32_t color)
{
    const GfxResult ready = mTarget.Ready();
    if (GfxFailed(ready))
        return ready;
    const SDL_Rect rect = ViewportRect(CurrentDrawState().mViewport);
    // An unblended fill replaces each pixel of the viewport, so the whole rectangle can be
    // declared covered.
    const DDRect covered = ToDDRect(rect);
    SdlTargetDraw draw(mTarget, rect, &covered, IsInScene());
    if (!draw.IsOpen())
        return GFX_ERR_SURFACE_LOST;
    SDL_SetRenderDrawBlendMode(draw.Renderer(), SDL_BLENDMODE_NONE);
    SetDrawColor(draw.Renderer(), mWidths.Keep(color));
    SDL_RenderFillRect(draw.Renderer(), &rect);
    draw.Landed(true);
    return GFX_OK;
}

SdlShapeRequest SdlD3DDevice::ShapeRequest(const D3DVertexTL* vertices, const std::vector<int>& indices,
    const D3DDrawState& state, const SdlStageUse& stage, const SdlTexturePlace& place, SDL_BlendMode blend)
{
    SdlShapeRequest request;
    // The request only points at the caller's vertices and indices, so it must not outlive the
    // draw call.
    request.mVertices = vertices;
    request.mIndices = &indices;
    request.mTextured = stage.mTexture;
    request.mTexels = place.mTexels;
    request.mBlend = ShapeBlend(blend);
    request.mVertexColor = stage.mVertexColor;
    request.mVertexAlpha = stage.mVertexAlpha;
    request.mLinear = state.mLinear;
    request.mClip = ToDDRect(ViewportRect(state.mViewport));
    // Copies go in GL into a target of 8-bit texels (a 16-bit one's too).
    request.mCanCopy = stage.mTexture && mCore->CanCopyTexels();
    return request;
}

bool SdlD3DDevice::Convert(const SdlTexturePlace& place, const SdlStageUse& stage)
{
    const std::vector<int>& order = *mShape.mOrder;
    mConverted.resize(order.size());
    // Starts from the texels and drops to false at the first vertex whose alpha is below 255.
    // DoDrawTriangles uses the answer to switch blending off.
    bool allOpaque = !stage.mTexture || place.mTexels.mOpaque;
    for (size_t i = 0; i < order.size(); ++i) {
        const D3DVertexTL& v = mShape.mVertices[order[i]];
        SDL_Vertex& out = mConverted[i];
        // The device puts pixel centres at whole coordinates, SDL's geometry at halves. A quad
        // from -0.5 to 639.5 becomes 0 to 640 and fills exactly 640 pixels.
        out.position.x = v.mX + 0.5f;
        out.position.y = v.mY + 0.5f;
        uint32_t c = v.mDiffuse;
        // White leaves the texel's colour unchanged when multiplied: 0x80FF4020 becomes 0x80FFFFFF
        // here, or 0xFFFF4020 when only the vertex alpha is unused.
        if (!stage.mVertexColor)
            c |= 0x00FFFFFFu;
        if (!stage.mVertexAlpha)
            c |= 0xFF000000u;
        // A colour drawn as it is lands as the surface would keep it.
        if (!stage.mTexture)
            c = mWidths.Keep(c);
        out.color.r = static_cast<uint8_t>(c >> 16);
        out.color.g = static_cast<uint8_t>(c >> 8);
        out.color.b = static_cast<uint8_t>(c);
        out.color.a = static_cast<uint8_t>(c >> 24);
        allOpaque = allOpaque && out.color.a == 255;
        // Clamped addressing; a coordinate a hair outside 0..1 after
        // clipping stays on the edge texel.
        out.tex_coord.x = place.mU0 + std::clamp(v.mU, 0.0f, 1.0f) * place.mUScale;
        // Maps the texture's own 0..1 range to its part of the page: with mV0 0.25 and mVScale
        // 0.125, a v of 1.0005 is clamped to 1 and gives 0.375.
        out.tex_coord.y = place.mV0 + std::clamp(v.mV, 0.0f, 1.0f) * place.mVScale;
    }
    return allOpaque;
}

void SdlD3DDevice::CoverOrComplete(bool unblended, const DDRect& clip)
{
    if (!mTarget.Inheriting())
        return;
    // A shape whose pixels are blended, or whose area cannot be given as rectangles, may let the
    // inherited picture show, so that picture is completed. Otherwise only the covered rectangles
    // are noted, which saves drawing what would be hidden.
    if (!ShapeCovers(mShape, unblended, clip, mCovered)) {
        mTarget.Complete();
        return;
    }
    for (const DDRect& rect : mCovered)
        mTarget.Cover(rect);
}

GfxResult SdlD3DDevice::DoDrawTriangles(
    const D3DVertexTL* vertices, const std::vector<int>& indices, const D3DDrawState& state)
{
    // Plan: what stage 0 takes, the texels current, the shape to draw.
    SDL_BlendMode blend = SdlBlendMode(state);
    SdlStageUse stage;
    GfxResult result = GFX_OK;
    if (!StageSetup(state, stage, result))
        return result;
    result = mTarget.Ready();
    if (GfxFailed(result))
        return result;
    SdlTexturePlace place;
    // The cast relies on the texture having come from DoCreateTexture. Prepare gets mWidths so
    // that texels are cut to the same channels as colours.
    if (stage.mTexture && !static_cast<SdlD3DTexture*>(state.mTexture)->Prepare(place, mWidths))
        return GFX_ERR_SURFACE_LOST;
    // No shape left to draw counts as success, and the target is not marked as drawn.
    if (!PlanShape(ShapeRequest(vertices, indices, state, stage, place, blend), mShape))
        return GFX_OK;
    // Convert. Blending an opaque source over the target leaves the source:
    // the same pixels without reading the target.
    if (Convert(place, stage) && blend == SDL_BLENDMODE_BLEND)
        blend = SDL_BLENDMODE_NONE;
    // Cover.
    const SDL_Rect clip = ViewportRect(state.mViewport);
    // Must follow the blend change above, since an opaque blended shape can then count as
    // covering. It must also precede the batch, as the inherited picture belongs beneath the new
    // shape.
    CoverOrComplete(blend == SDL_BLENDMODE_NONE, ToDDRect(clip));
    // Batch.
    const SDL_ScaleMode scale = state.mLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    // The batch is opened with the state of this draw before anything is added; on failure nothing
    // of this shape is held.
    result = mBatch.Open(mTarget.Texture(), place.mTexture, blend, scale, clip);
    if (GfxFailed(result))
        return result;
    mBatch.HoldCopies(place, mShape.mPlan.mCopies);
    mBatch.Hold(mConverted);
    // Held for the target: its picture is the newer one from now on.
    mTarget.Drawn();
    return GFX_OK;
}

GfxResult SdlD3DDevice::DoDrawLineStrip(const D3DVertexTL* vertices, int count, const D3DDrawState& state)
{
    const SDL_BlendMode blend = SdlBlendMode(state);
    const GfxResult ready = mTarget.Ready();
    if (GfxFailed(ready))
        return ready;
    // Lines fill no rectangle, so no covered area is passed.
    SdlTargetDraw draw(mTarget, ViewportRect(state.mViewport), nullptr, IsInScene());
    if (!draw.IsOpen())
        return GFX_ERR_SURFACE_LOST;
    // This is where a composed blend mode that the renderer does not support turns into an error
    // for the caller.
    if (SDL_SetRenderDrawBlendMode(draw.Renderer(), blend) != 0)
        return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
    // SDL's lines take pixel positions as they are (their centres are added
    // by the renderer).
    mPoints.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        mPoints[static_cast<size_t>(i)] = { vertices[i].mX, vertices[i].mY };
    // SDL draws the strip in one colour, so the first vertex decides for all of it; count must be
    // at least 1.
    SetDrawColor(draw.Renderer(), mWidths.Keep(vertices[0].mDiffuse));
    const bool drawn = SDL_RenderDrawLinesF(draw.Renderer(), mPoints.data(), count) == 0;
    return draw.Landed(drawn) ? GFX_OK : GFX_E_FAIL;
}

GfxResult SdlD3DDevice::DoCreateTexture(int width, int height, const DDPixelFormat& format, D3DTexture** out)
{
    // On this path *out is left untouched. A texture that is made shares ownership of the core, so
    // it can still release its SDL objects after the device is gone.
    if (!mCore->Alive())
        return GFX_ERR_SURFACE_LOST;
    *out = new SdlD3DTexture(mCore, width, height, format);
    return GFX_OK;
}

} // namespace Kolvi
