#include "platform/gfx/D3DDeviceBase.h"

#include "platform/gfx/D3DResult.h"
#include "platform/gfx/DDSurface.h"

#include <cstring>
#include <utility>

namespace Kolvi {

namespace {

bool InRange(uint32_t value, uint32_t low, uint32_t high)
{
    return value >= low && value <= high;
}

// Twice the signed area; positive for a triangle that runs clockwise on the
// screen (y grows downwards).
float Winding(const D3DVertexTL& a, const D3DVertexTL& b, const D3DVertexTL& c)
{
    return (b.mX - a.mX) * (c.mY - a.mY) - (b.mY - a.mY) * (c.mX - a.mX);
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

uint32_t Operate(uint32_t op, uint32_t arg1, uint32_t arg2, int shift)
{
    const uint32_t a = Channel(arg1, shift);
    const uint32_t b = Channel(arg2, shift);
    switch (op) {
    case TEXOP_SELECT_ARG1:
        return a;
    case TEXOP_SELECT_ARG2:
        return b;
    case TEXOP_MODULATE:
        return (a * b + 127) / 255;
    case TEXOP_ADD:
        return a + b > 255 ? 255 : a + b;
    default:
        return b;
    }
}

uint32_t Argument(uint32_t arg, uint32_t texel, uint32_t diffuse)
{
    return arg == TEXARG_TEXTURE ? texel : diffuse;
}

} // namespace

uint32_t CombineStage(const D3DDrawState& state, uint32_t texel, uint32_t diffuse)
{
    if (state.mTexture == nullptr)
        return diffuse;
    const uint32_t colorOp = state.mColorOp == TEXOP_DISABLE ? TEXOP_SELECT_ARG2 : state.mColorOp;
    const uint32_t alphaOp = state.mAlphaOp == TEXOP_DISABLE ? TEXOP_SELECT_ARG2 : state.mAlphaOp;
    const uint32_t c1 = Argument(state.mColorArg1, texel, diffuse);
    const uint32_t c2
        = state.mColorOp == TEXOP_DISABLE ? diffuse : Argument(state.mColorArg2, texel, diffuse);
    const uint32_t a1 = Argument(state.mAlphaArg1, texel, diffuse);
    const uint32_t a2
        = state.mAlphaOp == TEXOP_DISABLE ? diffuse : Argument(state.mAlphaArg2, texel, diffuse);
    return Operate(alphaOp, a1, a2, 24) << 24 | Operate(colorOp, c1, c2, 16) << 16
        | Operate(colorOp, c1, c2, 8) << 8 | Operate(colorOp, c1, c2, 0);
}

D3DDeviceBase::D3DDeviceBase(DDSurface* target, const D3DDeviceCaps& caps, std::vector<DDPixelFormat> formats)
    : mTarget(target)
    , mCaps(caps)
    , mFormats(std::move(formats))
{
    if (mTarget != nullptr) {
        mTarget->AddRef();
        mViewport.mWidth = mTarget->GetWidth();
        mViewport.mHeight = mTarget->GetHeight();
    }
    mRenderStates[RENDER_ALPHA_BLEND_ENABLE] = 0;
    mRenderStates[RENDER_SRC_BLEND] = BLEND_ONE;
    mRenderStates[RENDER_DEST_BLEND] = BLEND_ZERO;
    mRenderStates[RENDER_LIGHTING] = 1;
    mRenderStates[RENDER_DITHER_ENABLE] = 0;
    mRenderStates[RENDER_SPECULAR_ENABLE] = 0;
    mRenderStates[RENDER_Z_WRITE_ENABLE] = 1;
    mRenderStates[RENDER_Z_ENABLE] = 1;
    mRenderStates[RENDER_CULL_MODE] = CULL_COUNTER_CLOCKWISE;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        uint32_t* s = mStageStates[stage];
        s[STAGE_COLOR_OP] = stage == 0 ? TEXOP_MODULATE : TEXOP_DISABLE;
        s[STAGE_COLOR_ARG1] = TEXARG_TEXTURE;
        s[STAGE_COLOR_ARG2] = TEXARG_CURRENT;
        s[STAGE_ALPHA_OP] = stage == 0 ? TEXOP_SELECT_ARG1 : TEXOP_DISABLE;
        s[STAGE_ALPHA_ARG1] = TEXARG_TEXTURE;
        s[STAGE_ALPHA_ARG2] = TEXARG_CURRENT;
        s[STAGE_MIN_FILTER] = FILTER_POINT;
        s[STAGE_MAG_FILTER] = FILTER_POINT;
        s[STAGE_MIP_FILTER] = MIP_NONE;
        s[STAGE_ADDRESS_U] = ADDRESS_WRAP;
        s[STAGE_ADDRESS_V] = ADDRESS_WRAP;
        s[STAGE_TEXCOORD_INDEX] = static_cast<uint32_t>(stage);
    }
}

D3DDeviceBase::~D3DDeviceBase()
{
    for (D3DTexture*& texture : mTextures)
        ReleaseDDObject(texture);
    ReleaseDDObject(mTarget);
}

GfxResult D3DDeviceBase::GetCaps(D3DDeviceCaps& caps)
{
    caps = mCaps;
    return GFX_OK;
}

GfxResult D3DDeviceBase::EnumTextureFormats(std::vector<DDPixelFormat>& formats)
{
    formats = mFormats;
    return GFX_OK;
}

GfxResult D3DDeviceBase::SetRenderTarget(DDSurface* target)
{
    if (target != mTarget)
        return GFX_E_INVALID_ARG;
    return DoSetRenderTarget();
}

GfxResult D3DDeviceBase::BeginScene()
{
    if (mInScene)
        return GFX_D3D_ERR_SCENE_IN_SCENE;
    mInScene = true;
    return GFX_OK;
}

GfxResult D3DDeviceBase::EndScene()
{
    if (!mInScene)
        return GFX_D3D_ERR_SCENE_NOT_IN_SCENE;
    mInScene = false;
    return GFX_OK;
}

GfxResult D3DDeviceBase::Clear(uint32_t color, float, uint32_t)
{
    return DoClear(color);
}

GfxResult D3DDeviceBase::SetViewport(const D3DViewport& viewport)
{
    if (viewport.mWidth < 0 || viewport.mHeight < 0)
        return GFX_E_INVALID_ARG;
    mViewport = viewport;
    return GFX_OK;
}

GfxResult D3DDeviceBase::SetRenderState(D3DRenderState state, uint32_t value)
{
    if (!InRange(state, 1, RENDER_STATE_COUNT - 1))
        return GFX_D3D_ERR_INVALID_RENDER_STATE;
    if ((state == RENDER_SRC_BLEND || state == RENDER_DEST_BLEND)
        && !InRange(value, BLEND_ZERO, BLEND_INV_SRC_ALPHA))
        return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
    if (state == RENDER_CULL_MODE && !InRange(value, CULL_NONE, CULL_COUNTER_CLOCKWISE))
        return GFX_E_INVALID_ARG;
    mRenderStates[state] = value;
    return GFX_OK;
}

GfxResult D3DDeviceBase::SetTextureStageState(int stage, D3DStageState state, uint32_t value)
{
    if (stage < 0 || stage >= STAGE_COUNT || !InRange(state, 1, STAGE_STATE_COUNT - 1))
        return GFX_E_INVALID_ARG;
    switch (state) {
    case STAGE_COLOR_OP:
        if (!InRange(value, TEXOP_DISABLE, TEXOP_ADD))
            return GFX_D3D_ERR_UNSUPPORTED_COLOR_OPERATION;
        break;
    case STAGE_ALPHA_OP:
        if (!InRange(value, TEXOP_DISABLE, TEXOP_ADD))
            return GFX_D3D_ERR_UNSUPPORTED_ALPHA_OPERATION;
        break;
    case STAGE_COLOR_ARG1:
    case STAGE_COLOR_ARG2:
        if (!InRange(value, TEXARG_DIFFUSE, TEXARG_TEXTURE))
            return GFX_D3D_ERR_UNSUPPORTED_COLOR_ARG;
        break;
    case STAGE_ALPHA_ARG1:
    case STAGE_ALPHA_ARG2:
        if (!InRange(value, TEXARG_DIFFUSE, TEXARG_TEXTURE))
            return GFX_D3D_ERR_UNSUPPORTED_ALPHA_ARG;
        break;
    case STAGE_MIN_FILTER:
    case STAGE_MAG_FILTER:
        if (!InRange(value, FILTER_POINT, FILTER_LINEAR))
            return GFX_D3D_ERR_UNSUPPORTED_TEXTURE_FILTER;
        break;
    case STAGE_MIP_FILTER:
        if (!InRange(value, MIP_NONE, MIP_POINT))
            return GFX_D3D_ERR_UNSUPPORTED_TEXTURE_FILTER;
        break;
    case STAGE_ADDRESS_U:
    case STAGE_ADDRESS_V:
        if (!InRange(value, ADDRESS_WRAP, ADDRESS_CLAMP))
            return GFX_E_INVALID_ARG;
        break;
    case STAGE_TEXCOORD_INDEX:
        if (value >= STAGE_COUNT)
            return GFX_E_INVALID_ARG;
        break;
    }
    mStageStates[stage][state] = value;
    return GFX_OK;
}

GfxResult D3DDeviceBase::SetTexture(int stage, D3DTexture* texture)
{
    if (stage < 0 || stage >= STAGE_COUNT)
        return GFX_E_INVALID_ARG;
    if (texture != nullptr)
        texture->AddRef();
    ReleaseDDObject(mTextures[stage]);
    mTextures[stage] = texture;
    return GFX_OK;
}

void D3DDeviceBase::ExpandTriangles(D3DPrimitiveType type, const D3DVertexTL* vertices, int count,
    uint32_t cullMode, std::vector<int>& indices)
{
    indices.clear();
    auto add = [&](int a, int b, int c) {
        if (cullMode != CULL_NONE) {
            const float w = Winding(vertices[a], vertices[b], vertices[c]);
            // Counter-clockwise culling keeps clockwise triangles and the
            // other way round; a degenerate triangle draws nothing anyway.
            if (cullMode == CULL_COUNTER_CLOCKWISE ? w < 0 : w > 0)
                return;
        }
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    };
    switch (type) {
    case PRIMITIVE_TRIANGLE_LIST:
        for (int i = 0; i + 2 < count; i += 3)
            add(i, i + 1, i + 2);
        break;
    case PRIMITIVE_TRIANGLE_STRIP:
        // Every second triangle of a strip is turned round so that all keep
        // the winding of the first.
        for (int i = 0; i + 2 < count; ++i) {
            if (i % 2 == 0)
                add(i, i + 1, i + 2);
            else
                add(i + 1, i, i + 2);
        }
        break;
    case PRIMITIVE_TRIANGLE_FAN:
        for (int i = 1; i + 1 < count; ++i)
            add(0, i, i + 1);
        break;
    default:
        break;
    }
}

GfxResult D3DDeviceBase::DrawPrimitive(
    D3DPrimitiveType type, D3DVertexFormat format, const void* vertices, int count, uint32_t)
{
    if (format != VERTEX_FORMAT_TL)
        return GFX_D3D_ERR_INVALID_VERTEX_TYPE;
    if (!InRange(type, PRIMITIVE_LINE_STRIP, PRIMITIVE_TRIANGLE_FAN))
        return GFX_D3D_ERR_INVALID_PRIMITIVE_TYPE;
    if (count < 0 || (count > 0 && vertices == nullptr))
        return GFX_E_INVALID_ARG;
    if (!mInScene)
        return GFX_D3D_ERR_SCENE_NOT_IN_SCENE;
    // The caller's vertices may be of its own type with this layout: copy
    // them rather than read them through another type.
    mVertices.resize(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(mVertices.data(), vertices, static_cast<size_t>(count) * sizeof(D3DVertexTL));
    const D3DVertexTL* list = mVertices.data();
    const D3DDrawState state = CurrentDrawState();
    if (type == PRIMITIVE_LINE_STRIP)
        return count >= 2 ? DoDrawLineStrip(list, count, state) : GFX_OK;
    ExpandTriangles(type, list, count, mRenderStates[RENDER_CULL_MODE], mIndices);
    if (mIndices.empty())
        return GFX_OK;
    return DoDrawTriangles(list, mIndices, state);
}

GfxResult D3DDeviceBase::CreateTexture(int width, int height, const DDPixelFormat& format, D3DTexture** out)
{
    if (out == nullptr)
        return GFX_E_INVALID_ARG;
    *out = nullptr;
    bool offered = false;
    for (const DDPixelFormat& f : mFormats)
        offered = offered || f == format;
    if (!offered)
        return GFX_D3D_ERR_WRONG_TEXTURE_FORMAT;
    const int maxWidth = mCaps.mMaxTextureWidth > 0 ? mCaps.mMaxTextureWidth : 64;
    const int maxHeight = mCaps.mMaxTextureHeight > 0 ? mCaps.mMaxTextureHeight : 64;
    if (width < 1 || height < 1 || width > maxWidth || height > maxHeight)
        return GFX_ERR_INVALID_PARAMS;
    return DoCreateTexture(width, height, format, out);
}

uint32_t D3DDeviceBase::GetRenderState(D3DRenderState state) const
{
    return InRange(state, 1, RENDER_STATE_COUNT - 1) ? mRenderStates[state] : 0;
}

uint32_t D3DDeviceBase::GetStageState(int stage, D3DStageState state) const
{
    if (stage < 0 || stage >= STAGE_COUNT || !InRange(state, 1, STAGE_STATE_COUNT - 1))
        return 0;
    return mStageStates[stage][state];
}

D3DTexture* D3DDeviceBase::GetBoundTexture(int stage) const
{
    return stage >= 0 && stage < STAGE_COUNT ? mTextures[stage] : nullptr;
}

D3DDrawState D3DDeviceBase::CurrentDrawState() const
{
    D3DDrawState state;
    state.mBlendEnabled = mRenderStates[RENDER_ALPHA_BLEND_ENABLE] != 0;
    state.mSrcBlend = mRenderStates[RENDER_SRC_BLEND];
    state.mDestBlend = mRenderStates[RENDER_DEST_BLEND];
    state.mTexture = mTextures[0];
    const uint32_t* s = mStageStates[0];
    state.mColorOp = s[STAGE_COLOR_OP];
    state.mColorArg1 = s[STAGE_COLOR_ARG1];
    state.mColorArg2 = s[STAGE_COLOR_ARG2];
    state.mAlphaOp = s[STAGE_ALPHA_OP];
    state.mAlphaArg1 = s[STAGE_ALPHA_ARG1];
    state.mAlphaArg2 = s[STAGE_ALPHA_ARG2];
    state.mLinear = s[STAGE_MAG_FILTER] == FILTER_LINEAR || s[STAGE_MIN_FILTER] == FILTER_LINEAR;
    state.mClampU = s[STAGE_ADDRESS_U] == ADDRESS_CLAMP;
    state.mClampV = s[STAGE_ADDRESS_V] == ADDRESS_CLAMP;
    state.mViewport = mViewport;
    return state;
}

} // namespace Kolvi
