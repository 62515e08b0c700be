/*
 * Keeps and checks the state of a 3D device and reduces each draw to simple work for a back end.
 * Setters validate a value before writing it to the state tables. DrawPrimitive, allowed only
 * between BeginScene and EndScene, takes a snapshot of that state, copies the vertices into a
 * member buffer and hands a line strip or culled index triples to the virtual Do steps.
 * Two-texture vertices with stage 1 active first go through ComposeStages, whose temporary texture
 * takes the place of stage 0's. The vertex and index buffers are reused, so their contents hold
 * only until the next draw.
 */
#include "platform/gfx/D3DDeviceBase.h"

#include "platform/gfx/D3DResult.h"
#include "platform/gfx/D3DSampler.h"
#include "platform/gfx/DDSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Kolvi {

namespace {

// Both ends count, so callers pass the last valid value, such as RENDER_STATE_COUNT - 1.
bool InRange(uint32_t value, uint32_t low, uint32_t high)
{
    return value >= low && value <= high;
}

// Twice the signed area; positive for a triangle that runs clockwise on the
// screen (y grows downwards).
float Winding(const D3DVertexTL& a, const D3DVertexTL& b, const D3DVertexTL& c)
{
    // For (0,0), (10,0), (0,10) this is 10 * 10 - 0 * 0 = 100: right, then down, is clockwise on
    // the screen.
    return (b.mX - a.mX) * (c.mY - a.mY) - (b.mY - a.mY) * (c.mX - a.mX);
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// Works on one channel: the arguments are whole pixels, and shift picks the byte, 24 for alpha
// down to 0 for blue.
uint32_t Operate(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t current, int shift)
{
    const uint32_t a = Channel(arg1, shift);
    const uint32_t b = Channel(arg2, shift);
    switch (op) {
    case TEXOP_SELECT_ARG1:
        return a;
    case TEXOP_SELECT_ARG2:
        return b;
    case TEXOP_MODULATE:
        // Adding 127 rounds to the nearest value: 200 * 150 gives 30127 / 255 = 118, where plain
        // division would give 117.
        return (a * b + 127) / 255;
    case TEXOP_ADD:
        // Saturates, as 200 + 100 would otherwise carry into the next channel once the caller
        // shifts and joins the bytes.
        return a + b > 255 ? 255 : a + b;
    // TEXOP_DISABLE ends here and keeps the channel of the stage before.
    default:
        return Channel(current, shift);
    }
}

uint32_t Argument(uint32_t arg, uint32_t texel, uint32_t current, uint32_t diffuse)
{
    switch (arg) {
    case TEXARG_TEXTURE:
        return texel;
    case TEXARG_CURRENT:
        return current;
    default:
        return diffuse;
    }
}

// s = a u + b v + c: the affine map from one coordinate pair to the other.
struct AffineMap {
    double mA = 0;
    double mB = 0;
    double mC = 0;
    float At(double u, double v) const { return static_cast<float>(mA * u + mB * v + mC); }
};

// Texel rows or columns first..last of a texture side that coordinates
// low..high cover (and one more each way for filtering); the whole side when
// they wrap round or are not numbers.
void CoveredTexels(float low, float high, int side, bool clamp, int& first, int& last)
{
    first = 0;
    last = side - 1;
    if (!(std::isfinite(low) && std::isfinite(high)) || (!clamp && (low < 0 || high > 1)))
        return;
    const float s = static_cast<float>(side);
    // With 64 texels, 0.25..0.5 gives 16 - 1 = 15 to 32 + 1 = 33. Clamping comes before the cast
    // because a float beyond the int range must not be converted.
    first = static_cast<int>(std::clamp(std::floor(low * s) - 1.0f, 0.0f, s - 1.0f));
    last = static_cast<int>(std::clamp(std::ceil(high * s) + 1.0f, 0.0f, s - 1.0f));
}

} // namespace

uint32_t CombineStageOps(const D3DStageOps& ops, uint32_t texel, uint32_t current, uint32_t diffuse)
{
    // A stage whose colour is off is off altogether.
    if (ops.mColorOp == TEXOP_DISABLE)
        return current;
    const uint32_t c1 = Argument(ops.mColorArg1, texel, current, diffuse);
    const uint32_t c2 = Argument(ops.mColorArg2, texel, current, diffuse);
    const uint32_t a1 = Argument(ops.mAlphaArg1, texel, current, diffuse);
    const uint32_t a2 = Argument(ops.mAlphaArg2, texel, current, diffuse);
    // The alpha operation fills the top byte and the colour operation the other three, so one can
    // be disabled or changed without touching the other.
    return Operate(ops.mAlphaOp, a1, a2, current, 24) << 24 | Operate(ops.mColorOp, c1, c2, current, 16) << 16
        | Operate(ops.mColorOp, c1, c2, current, 8) << 8 | Operate(ops.mColorOp, c1, c2, current, 0);
}

uint32_t CombineStage(const D3DDrawState& state, uint32_t texel, uint32_t diffuse)
{
    if (state.mTexture == nullptr)
        return diffuse;
    // No stage comes before stage 0, so the diffuse colour also serves as the current one.
    return CombineStageOps(state, texel, diffuse, diffuse);
}

// Sets every state to a valid default, so a draw can read the tables before any setter was called.
D3DDeviceBase::D3DDeviceBase(DDSurface* target, const D3DDeviceCaps& caps, std::vector<DDPixelFormat> formats)
    : mTarget(target)
    , mCaps(caps)
    , mFormats(std::move(formats))
{
    // The viewport starts as the whole target; without a target it keeps its zero size.
    if (mTarget != nullptr) {
        mTarget->AddRef();
        mViewport.mWidth = mTarget->GetWidth();
        mViewport.mHeight = mTarget->GetHeight();
    }
    // State numbers start at 1, so slot 0 of this table and of each stage's table is never set.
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
        // Only stage 0 works at first. Binding a texture to stage 1 has no effect on draws until
        // its colour operation is set too.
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
        // Stage 0 reads coordinate pair 0 and stage 1 pair 1.
        s[STAGE_TEXCOORD_INDEX] = static_cast<uint32_t>(stage);
    }
}

D3DDeviceBase::~D3DDeviceBase()
{
    // Gives back the references taken by SetTexture and the constructor.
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
    // The device stays tied to the target it was made on; naming that target again just runs the
    // back end's step.
    if (target != mTarget)
        return GFX_E_INVALID_ARG;
    return DoSetRenderTarget();
}

GfxResult D3DDeviceBase::BeginScene()
{
    // Scenes do not nest: a second begin fails and leaves the open scene open.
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
    // Only the colour reaches the back end; depth and stencil values are ignored. No open scene is
    // required here.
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
    // Besides refusing state 0, this keeps the write below inside the table.
    if (!InRange(state, 1, RENDER_STATE_COUNT - 1))
        return GFX_D3D_ERR_INVALID_RENDER_STATE;
    // Only the blend factors and the cull mode have their values checked; other states store what
    // they are given.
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
    // A refused value returns from inside the switch, so the old state stays in force. The range
    // checks rely on each enum's values being consecutive.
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
        // The value is unsigned, so one bound is enough; it leaves 0 and 1, the two pairs a
        // D3DVertexTL2 carries.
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
    // The new reference is taken before the old one is dropped: when the same texture is bound
    // again, the slot may hold its last reference. Null unbinds the stage.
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
    // Tests the winding in the order given and adds the triple only if it survives culling, so
    // callers must pass corners in their intended winding.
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
        // Leftover vertices are ignored: 7 vertices make two triangles. Fewer than 3 make none,
        // here and in the other shapes.
        for (int i = 0; i + 2 < count; i += 3)
            add(i, i + 1, i + 2);
        break;
    case PRIMITIVE_TRIANGLE_STRIP:
        // Every second triangle of a strip is turned round so that all keep
        // the winding of the first.
        for (int i = 0; i + 2 < count; ++i) {
            // Five vertices give (0,1,2), (2,1,3), (2,3,4). Without the swap, culling would drop
            // every second triangle of a flat strip.
            if (i % 2 == 0)
                add(i, i + 1, i + 2);
            else
                add(i + 1, i, i + 2);
        }
        break;
    case PRIMITIVE_TRIANGLE_FAN:
        // All triangles share vertex 0: five vertices give (0,1,2), (0,2,3), (0,3,4).
        for (int i = 1; i + 1 < count; ++i)
            add(0, i, i + 1);
        break;
    default:
        break;
    }
}

// Arguments are checked before the scene, so a bad format is reported as such even outside one.
// The flags are not used.
GfxResult D3DDeviceBase::DrawPrimitive(
    D3DPrimitiveType type, D3DVertexFormat format, const void* vertices, int count, uint32_t)
{
    if (format != VERTEX_FORMAT_TL && format != VERTEX_FORMAT_TL_TWO_TEXTURES)
        return GFX_D3D_ERR_INVALID_VERTEX_TYPE;
    if (!InRange(type, PRIMITIVE_LINE_STRIP, PRIMITIVE_TRIANGLE_FAN))
        return GFX_D3D_ERR_INVALID_PRIMITIVE_TYPE;
    if (count < 0 || (count > 0 && vertices == nullptr))
        return GFX_E_INVALID_ARG;
    if (!mInScene)
        return GFX_D3D_ERR_SCENE_NOT_IN_SCENE;
    // This is a copy, so swapping in the composed texture below leaves the device's own states
    // alone.
    D3DDrawState state = CurrentDrawState();
    D3DTexture* composed = nullptr;
    mVertices.resize(static_cast<size_t>(count));
    // The caller's vertices may be of its own type with this layout: copy
    // them rather than read them through another type.
    if (format == VERTEX_FORMAT_TL) {
        // An empty draw may come with a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (count > 0)
            std::memcpy(mVertices.data(), vertices, static_cast<size_t>(count) * sizeof(D3DVertexTL));
    } else {
        mTwoTextureVertices.resize(static_cast<size_t>(count));
        if (count > 0)
            std::memcpy(
                mTwoTextureVertices.data(), vertices, static_cast<size_t>(count) * sizeof(D3DVertexTL2));
        // The back end knows one coordinate pair, so each vertex keeps the one stage 0 reads; its
        // specular colour becomes 0.
        for (size_t i = 0; i < mVertices.size(); ++i)
            mVertices[i] = WithCoordinatePair(mTwoTextureVertices[i], mStageStates[0][STAGE_TEXCOORD_INDEX]);
        // Lines and draws too short for a triangle use stage 0 alone. The two texture checks also
        // guard ComposeStages, which dereferences both stages' textures without testing them.
        if (type != PRIMITIVE_LINE_STRIP && count >= 3 && state.mTexture != nullptr && StageOneActive()) {
            const GfxResult made = ComposeStages(mTwoTextureVertices.data(), count, &composed);
            if (GfxFailed(made))
                return made;
            // The composed texel is the pixel's colour as it is.
            state.mTexture = composed;
            // The diffuse colour is already in the composed texels; keeping stage 0's modulate
            // would multiply it in twice. Filter and addressing stay stage 0's, since the composed
            // texture shares its coordinates.
            state.mColorOp = TEXOP_SELECT_ARG1;
            state.mColorArg1 = TEXARG_TEXTURE;
            state.mAlphaOp = TEXOP_SELECT_ARG1;
            state.mAlphaArg1 = TEXARG_TEXTURE;
        }
    }
    const D3DVertexTL* list = mVertices.data();
    GfxResult result = GFX_OK;
    if (type == PRIMITIVE_LINE_STRIP) {
        // A strip of fewer than two points succeeds without reaching the back end.
        result = count >= 2 ? DoDrawLineStrip(list, count, state) : GFX_OK;
    } else {
        ExpandTriangles(type, list, count, mRenderStates[RENDER_CULL_MODE], mIndices);
        // When culling leaves no triangle, the draw still succeeds.
        if (!mIndices.empty())
            result = DoDrawTriangles(list, mIndices, state);
    }
    // Runs whether or not the draw succeeded, and with null when nothing was composed. A back end
    // that needs the texture after its draw step must hold its own reference.
    ReleaseDDObject(composed);
    return result;
}

bool D3DDeviceBase::StageOneActive() const
{
    // The colour operation alone decides, matching CombineStageOps, which treats a stage with its
    // colour off as wholly off.
    return mTextures[1] != nullptr && mStageStates[1][STAGE_COLOR_OP] != TEXOP_DISABLE;
}

// Needs both textures bound and at least one vertex. On success the caller owns the reference in
// out; on failure out stays null.
GfxResult D3DDeviceBase::ComposeStages(const D3DVertexTL2* vertices, int count, D3DTexture** out)
{
    *out = nullptr;
    const D3DTexture& first = *mTextures[0];
    const D3DTexture& second = *mTextures[1];
    const uint32_t* s0 = mStageStates[0];
    const uint32_t* s1 = mStageStates[1];
    // Picks the pair the given stage reads, by the same rule as WithCoordinatePair, so the map
    // built here agrees with the vertices drawn.
    auto u = [&](const D3DVertexTL2& v, const uint32_t* s) {
        return s[STAGE_TEXCOORD_INDEX] == 1 ? v.mU1 : v.mU0;
    };
    auto v = [&](const D3DVertexTL2& x, const uint32_t* s) {
        return s[STAGE_TEXCOORD_INDEX] == 1 ? x.mV1 : x.mV0;
    };

    // The map from stage 0's coordinates to stage 1's, through the first
    // three vertices that span an area of stage 0; without one, stage 1 is
    // taken at the first vertex.
    AffineMap mapU;
    AffineMap mapV;
    // With both slopes still zero, the maps are constants; this is the fallback if the search
    // below finds no area.
    mapU.mC = u(vertices[0], s1);
    mapV.mC = v(vertices[0], s1);
    const double u0 = u(vertices[0], s0);
    const double v0 = v(vertices[0], s0);
    bool spanned = false;
    for (int i = 1; i + 1 < count && !spanned; ++i) {
        for (int j = i + 1; j < count && !spanned; ++j) {
            const double du1 = u(vertices[i], s0) - u0;
            const double dv1 = v(vertices[i], s0) - v0;
            const double du2 = u(vertices[j], s0) - u0;
            const double dv2 = v(vertices[j], s0) - v0;
            // Twice the signed area in stage 0's coordinates. Zero means the three points lie on
            // one line and the equations have no single solution.
            const double det = du1 * dv2 - du2 * dv1;
            if (det == 0 || !std::isfinite(det))
                continue;
            // Solves for the plane through three values by Cramer's rule. For stage 0 points
            // (0,0), (1,0), (0,1) with values 0.5, 2.5, 0.5, det is 1, mA 2, mB 0 and mC 0.5, so u
            // = 0.25 maps to 1.0.
            auto solve = [&](AffineMap& map, double t0, double t1, double t2) {
                map.mA = ((t1 - t0) * dv2 - (t2 - t0) * dv1) / det;
                map.mB = (du1 * (t2 - t0) - du2 * (t1 - t0)) / det;
                map.mC = t0 - map.mA * u0 - map.mB * v0;
            };
            solve(mapU, u(vertices[0], s1), u(vertices[i], s1), u(vertices[j], s1));
            solve(mapV, v(vertices[0], s1), v(vertices[i], s1), v(vertices[j], s1));
            spanned = true;
        }
    }

    // The bounds of stage 0's coordinates over all vertices limit the work to texels the primitive
    // can show; those outside are not written.
    float lowU = u(vertices[0], s0);
    float highU = lowU;
    float lowV = v(vertices[0], s0);
    float highV = lowV;
    for (int i = 1; i < count; ++i) {
        lowU = std::min(lowU, u(vertices[i], s0));
        highU = std::max(highU, u(vertices[i], s0));
        lowV = std::min(lowV, v(vertices[i], s0));
        highV = std::max(highV, v(vertices[i], s0));
    }
    const int w = first.GetWidth();
    const int h = first.GetHeight();
    int x0, x1, y0, y1;
    CoveredTexels(lowU, highU, w, s0[STAGE_ADDRESS_U] == ADDRESS_CLAMP, x0, x1);
    CoveredTexels(lowV, highV, h, s0[STAGE_ADDRESS_V] == ADDRESS_CLAMP, y0, y1);

    D3DTexture* texture = nullptr;
    // Goes straight to the back end, so this format need not be among mFormats. The loop below
    // depends on it, writing one uint32_t per texel.
    const GfxResult made = DoCreateTexture(w, h, TextureFormatA8R8G8B8(), &texture);
    if (GfxFailed(made))
        return made;
    D3DLockedRect locked;
    const GfxResult opened = texture->Lock(TEXTURE_LOCK_WRITE_ONLY, locked);
    if (GfxFailed(opened)) {
        // The texture has not been handed out yet, so it must be released here.
        ReleaseDDObject(texture);
        return opened;
    }
    const D3DStageOps ops0 = StageOps(0);
    const D3DStageOps ops1 = StageOps(1);
    const uint32_t diffuse = vertices[0].mDiffuse;
    const bool linear1 = s1[STAGE_MAG_FILTER] == FILTER_LINEAR || s1[STAGE_MIN_FILTER] == FILTER_LINEAR;
    const bool clampU1 = s1[STAGE_ADDRESS_U] == ADDRESS_CLAMP;
    const bool clampV1 = s1[STAGE_ADDRESS_V] == ADDRESS_CLAMP;
    for (int y = y0; y <= y1; ++y) {
        // The pitch counts bytes and may exceed the width of a row, so the row is found through a
        // byte pointer.
        auto* row = reinterpret_cast<uint32_t*>(
            static_cast<uint8_t*>(locked.mBits) + static_cast<size_t>(y) * locked.mPitch);
        // Texels are taken at their centres: with 4 rows, row 0 lies at 0.125, not at 0.
        const double tv = (y + 0.5) / h;
        for (int x = x0; x <= x1; ++x) {
            const double tu = (x + 0.5) / w;
            // Stage 0 is read texel for texel without filtering; the filter applies later, when
            // the composed texture is drawn. x and y are already inside, so clamping changes
            // nothing.
            const uint32_t current
                = CombineStageOps(ops0, FetchTexel(first, x, y, true, true), diffuse, diffuse);
            const uint32_t texel
                = SampleTexture(second, mapU.At(tu, tv), mapV.At(tu, tv), linear1, clampU1, clampV1);
            // Stage 0's result enters stage 1 as the current colour.
            row[x] = CombineStageOps(ops1, texel, current, diffuse);
        }
    }
    texture->Unlock();
    *out = texture;
    return GFX_OK;
}

// Checks the format, then the size, before asking the back end. Once out is known to be non-null
// it is cleared, so a refusal leaves null there.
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
    // A limit of 0 means the device reported none; 64 is then the largest side accepted.
    const int maxWidth = mCaps.mMaxTextureWidth > 0 ? mCaps.mMaxTextureWidth : 64;
    const int maxHeight = mCaps.mMaxTextureHeight > 0 ? mCaps.mMaxTextureHeight : 64;
    if (width < 1 || height < 1 || width > maxWidth || height > maxHeight)
        return GFX_ERR_INVALID_PARAMS;
    return DoCreateTexture(width, height, format, out);
}

uint32_t D3DDeviceBase::GetRenderState(D3DRenderState state) const
{
    // An unknown state reads as 0 instead of reaching past the table.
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
    // No reference is added; a caller that keeps the pointer past the next SetTexture needs its
    // own.
    return stage >= 0 && stage < STAGE_COUNT ? mTextures[stage] : nullptr;
}

D3DStageOps D3DDeviceBase::StageOps(int stage) const
{
    // The stage is not checked, so callers must pass 0 or 1.
    const uint32_t* s = mStageStates[stage];
    D3DStageOps ops;
    ops.mColorOp = s[STAGE_COLOR_OP];
    ops.mColorArg1 = s[STAGE_COLOR_ARG1];
    ops.mColorArg2 = s[STAGE_COLOR_ARG2];
    ops.mAlphaOp = s[STAGE_ALPHA_OP];
    ops.mAlphaArg1 = s[STAGE_ALPHA_ARG1];
    ops.mAlphaArg2 = s[STAGE_ALPHA_ARG2];
    return ops;
}

D3DDrawState D3DDeviceBase::CurrentDrawState() const
{
    D3DDrawState state;
    state.mBlendEnabled = mRenderStates[RENDER_ALPHA_BLEND_ENABLE] != 0;
    state.mSrcBlend = mRenderStates[RENDER_SRC_BLEND];
    state.mDestBlend = mRenderStates[RENDER_DEST_BLEND];
    // Borrowed from the binding, with no reference of its own.
    state.mTexture = mTextures[0];
    // Assigns only the base part, the six operations and arguments, and leaves the fields set
    // above as they are.
    static_cast<D3DStageOps&>(state) = StageOps(0);
    const uint32_t* s = mStageStates[0];
    // There is one filter switch for both directions, so linear in either turns it on.
    state.mLinear = s[STAGE_MAG_FILTER] == FILTER_LINEAR || s[STAGE_MIN_FILTER] == FILTER_LINEAR;
    state.mClampU = s[STAGE_ADDRESS_U] == ADDRESS_CLAMP;
    state.mClampV = s[STAGE_ADDRESS_V] == ADDRESS_CLAMP;
    state.mViewport = mViewport;
    return state;
}

} // namespace Kolvi
