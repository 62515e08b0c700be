#pragma once

#include "platform/gfx/D3DDevice.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

// The operations and arguments of one texture stage (stage 0's first
// states).
struct D3DStageOps {
    uint32_t mColorOp = TEXOP_MODULATE;
    uint32_t mColorArg1 = TEXARG_TEXTURE;
    uint32_t mColorArg2 = TEXARG_CURRENT;
    uint32_t mAlphaOp = TEXOP_SELECT_ARG1;
    uint32_t mAlphaArg1 = TEXARG_TEXTURE;
    uint32_t mAlphaArg2 = TEXARG_CURRENT;
};

// Everything a draw needs to know of the device's states: stage 0's
// operations and the rest.
struct D3DDrawState : D3DStageOps {
    bool mBlendEnabled = false;
    uint32_t mSrcBlend = BLEND_ONE;
    uint32_t mDestBlend = BLEND_ZERO;
    D3DTexture* mTexture = nullptr; // stage 0; null draws the diffuse colour
    bool mLinear = false; // magnification and minification filter
    bool mClampU = false; // texture addressing: clamp, else wrap
    bool mClampV = false;
    D3DViewport mViewport;
};

// One stage's result for one pixel: its texel, the result of the stage
// before (the diffuse colour at stage 0) and the diffuse colour combined by
// the colour and alpha operations. A disabled operation passes the result
// before on.
uint32_t CombineStageOps(const D3DStageOps& ops, uint32_t texel, uint32_t current, uint32_t diffuse);

// Stage 0's result for one pixel: the texel (when a texture is bound) and the
// diffuse colour combined by the colour and alpha operations. Without a
// texture the stage passes the diffuse colour on.
uint32_t CombineStage(const D3DDrawState& state, uint32_t texel, uint32_t diffuse);

// The state keeping every device shares: the render target it was made on, the
// scene, render and stage states, the bound textures and the checks of each
// call. A back end draws the triangles and lines it is handed, with one
// texture stage: two-texture vertices with stage 1 at work are drawn with a
// texture made for the primitive, stage 1 already composed into it.
class D3DDeviceBase : public D3DDevice {
public:
    GfxResult GetCaps(D3DDeviceCaps& caps) override;
    GfxResult EnumTextureFormats(std::vector<DDPixelFormat>& formats) override;
    GfxResult SetRenderTarget(DDSurface* target) override;
    GfxResult BeginScene() override;
    GfxResult EndScene() override;
    GfxResult Clear(uint32_t color, float z, uint32_t stencil) override;
    GfxResult SetViewport(const D3DViewport& viewport) override;
    GfxResult SetRenderState(D3DRenderState state, uint32_t value) override;
    GfxResult SetTextureStageState(int stage, D3DStageState state, uint32_t value) override;
    GfxResult SetTexture(int stage, D3DTexture* texture) override;
    GfxResult DrawPrimitive(D3DPrimitiveType type, D3DVertexFormat format, const void* vertices, int count,
        uint32_t flags) override;
    GfxResult CreateTexture(int width, int height, const DDPixelFormat& format, D3DTexture** out) override;

    DDSurface* GetTarget() const { return mTarget; }
    bool IsInScene() const { return mInScene; }
    uint32_t GetRenderState(D3DRenderState state) const;
    uint32_t GetStageState(int stage, D3DStageState state) const;
    D3DTexture* GetBoundTexture(int stage) const;

    // The vertex indices of the triangles a list, strip or fan of count
    // vertices makes, in drawing order, without those the cull mode drops.
    static void ExpandTriangles(D3DPrimitiveType type, const D3DVertexTL* vertices, int count,
        uint32_t cullMode, std::vector<int>& indices);

protected:
    // Holds a reference to the target.
    D3DDeviceBase(DDSurface* target, const D3DDeviceCaps& caps, std::vector<DDPixelFormat> formats);
    ~D3DDeviceBase() override;

    // Back-end steps. A failure code stops the call with that code.
    virtual GfxResult DoSetRenderTarget() { return GFX_OK; }
    virtual GfxResult DoClear(uint32_t color) = 0;
    // Triangles as index triples into vertices, already culled.
    virtual GfxResult DoDrawTriangles(
        const D3DVertexTL* vertices, const std::vector<int>& indices, const D3DDrawState& state)
        = 0;
    virtual GfxResult DoDrawLineStrip(const D3DVertexTL* vertices, int count, const D3DDrawState& state) = 0;
    virtual GfxResult DoCreateTexture(int width, int height, const DDPixelFormat& format, D3DTexture** out)
        = 0;

    D3DDrawState CurrentDrawState() const;
    const D3DDeviceCaps& Caps() const { return mCaps; }
    D3DStageOps StageOps(int stage) const;

private:
    // Stage 1 combines a bound texture.
    bool StageOneActive() const;
    // A temporary A8R8G8B8 texture of stage 0's size whose texels under the
    // primitive hold stage 0 (with the first vertex's diffuse colour) and
    // stage 1 combined, stage 1 sampled where the vertices' stage 1
    // coordinates put it.
    GfxResult ComposeStages(const D3DVertexTL2* vertices, int count, D3DTexture** out);

    static constexpr int RENDER_STATE_COUNT = 10;
    static constexpr int STAGE_STATE_COUNT = 13;
    static constexpr int STAGE_COUNT = 2;

    DDSurface* mTarget; // one reference held
    D3DDeviceCaps mCaps;
    std::vector<DDPixelFormat> mFormats;
    bool mInScene = false;
    D3DViewport mViewport;
    uint32_t mRenderStates[RENDER_STATE_COUNT] = {};
    uint32_t mStageStates[STAGE_COUNT][STAGE_STATE_COUNT] = {};
    D3DTexture* mTextures[STAGE_COUNT] = {}; // one reference each
    std::vector<int> mIndices;
    std::vector<D3DVertexTL> mVertices;
    std::vector<D3DVertexTL2> mTwoTextureVertices;
};

} // namespace Kolvi
