/*
 * Provides a 3D driver, device and textures that log their calls, fail on request and can paint
 * real pixels. FakeD3DSystem hands out drivers, a driver makes devices and a device makes
 * textures, and all of them share one FakeD3DState. A public device call is logged, counted and
 * checked for a fault before the base class does its work. The Do overrides then supply the
 * painting, by locking the render target and calling the software rasteriser.
 */
#include "platform/fake/FakeDirect3D.h"

#include "platform/gfx/D3DResult.h"
#include "platform/gfx/DDSurface.h"

#include <cstdio>
#include <cstring>

namespace Kolvi {

// Held by shared_ptr from the system and from each driver, device and texture, so the counters
// stay valid for objects that outlive the FakeD3DSystem.
struct FakeD3DState {
    FakeD3DConfig mConfig;
    // mSkip calls pass first, then mTimes calls fail. A negative mTimes fails without end, and 0
    // means no fault.
    struct Fault {
        GfxResult mCode = GFX_OK;
        int mSkip = 0;
        int mTimes = 0;
    };
    Fault mFaults[FAKE_D3D_CALL_COUNT];
    int mCounts[FAKE_D3D_CALL_COUNT] = {};
    std::vector<std::string> mCalls;
    std::vector<FakeD3DDraw> mDraws;
    int mLiveDevices = 0;
    int mLiveTextures = 0;
    int mTexturesMade = 0;

    // Counts the call even when it fails. With skip 2 and times 1, the first two calls pass, the
    // third returns mCode, and later ones pass because mTimes has reached 0.
    GfxResult Check(FakeD3DCall call)
    {
        ++mCounts[call];
        Fault& fault = mFaults[call];
        if (fault.mTimes == 0)
            return GFX_OK;
        if (fault.mSkip > 0) {
            --fault.mSkip;
            return GFX_OK;
        }
        if (fault.mTimes > 0)
            --fault.mTimes;
        return fault.mCode;
    }
};

namespace {

// The tables here and below are indexed by the raw enum value, so their order must follow the
// enums. Entry 0 and values past the end read "?".
const char* RenderStateName(uint32_t state)
{
    static const char* const names[] = { "?", "ALPHA_BLEND_ENABLE", "SRC_BLEND", "DEST_BLEND", "LIGHTING",
        "DITHER_ENABLE", "SPECULAR_ENABLE", "Z_WRITE_ENABLE", "Z_ENABLE", "CULL_MODE" };
    return state < std::size(names) ? names[state] : "?";
}

const char* StageStateName(uint32_t state)
{
    static const char* const names[]
        = { "?", "COLOR_OP", "COLOR_ARG1", "COLOR_ARG2", "ALPHA_OP", "ALPHA_ARG1", "ALPHA_ARG2", "MIN_FILTER",
              "MAG_FILTER", "MIP_FILTER", "ADDRESS_U", "ADDRESS_V", "TEXCOORD_INDEX" };
    return state < std::size(names) ? names[state] : "?";
}

// A blend or cull value past its table is written as a number, as are the values of other states;
// StageValueName writes "?" for a value past its table.
std::string RenderValueName(uint32_t state, uint32_t value)
{
    static const char* const blends[] = { "?", "ZERO", "ONE", "SRC_ALPHA", "INV_SRC_ALPHA" };
    static const char* const culls[] = { "?", "NONE", "CW", "CCW" };
    if ((state == RENDER_SRC_BLEND || state == RENDER_DEST_BLEND) && value < std::size(blends))
        return blends[value];
    if (state == RENDER_CULL_MODE && value < std::size(culls))
        return culls[value];
    return std::to_string(value);
}

std::string StageValueName(uint32_t state, uint32_t value)
{
    static const char* const ops[] = { "?", "DISABLE", "SELECT_ARG1", "SELECT_ARG2", "MODULATE", "ADD" };
    static const char* const args[] = { "?", "DIFFUSE", "CURRENT", "TEXTURE" };
    static const char* const filters[] = { "?", "POINT", "LINEAR" };
    static const char* const mips[] = { "?", "NONE", "POINT" };
    static const char* const addresses[] = { "?", "WRAP", "CLAMP" };
    // The meaning of a value depends on its state: 2 is SELECT_ARG1 for an op, but LINEAR for a
    // min filter. States without a table, such as the coordinate index, show the number.
    switch (state) {
    case STAGE_COLOR_OP:
    case STAGE_ALPHA_OP:
        return value < std::size(ops) ? ops[value] : "?";
    case STAGE_COLOR_ARG1:
    case STAGE_COLOR_ARG2:
    case STAGE_ALPHA_ARG1:
    case STAGE_ALPHA_ARG2:
        return value < std::size(args) ? args[value] : "?";
    case STAGE_MIN_FILTER:
    case STAGE_MAG_FILTER:
        return value < std::size(filters) ? filters[value] : "?";
    case STAGE_MIP_FILTER:
        return value < std::size(mips) ? mips[value] : "?";
    case STAGE_ADDRESS_U:
    case STAGE_ADDRESS_V:
        return value < std::size(addresses) ? addresses[value] : "?";
    default:
        return std::to_string(value);
    }
}

const char* PrimitiveName(uint32_t type)
{
    static const char* const names[]
        = { "?", "LINE_STRIP", "TRIANGLE_LIST", "TRIANGLE_STRIP", "TRIANGLE_FAN" };
    return type < std::size(names) ? names[type] : "?";
}

// Exists to keep count of textures: the live count falls again on destruction, while mTexturesMade
// only grows. The private destructor rules out stack objects and a direct delete from outside.
class FakeD3DTexture : public D3DTexture {
public:
    FakeD3DTexture(std::shared_ptr<FakeD3DState> state, int width, int height, const DDPixelFormat& format)
        : D3DTexture(width, height, format)
        , mState(std::move(state))
    {
        ++mState->mLiveTextures;
        ++mState->mTexturesMade;
    }

private:
    ~FakeD3DTexture() override { --mState->mLiveTextures; }

    std::shared_ptr<FakeD3DState> mState;
};

// Wraps the public calls of D3DDeviceBase in Step and leaves the behaviour itself to the base
// class. Only the pixels, the blend check and the texture type are supplied here.
class FakeD3DDevice : public D3DDeviceBase {
public:
    // The base class is initialised before mState takes the pointer over, so state can still be
    // read for the caps and formats.
    FakeD3DDevice(std::shared_ptr<FakeD3DState> state, DDSurface* target)
        : D3DDeviceBase(target, state->mConfig.mCaps, state->mConfig.mFormats)
        , mState(std::move(state))
    {
        ++mState->mLiveDevices;
    }

    GfxResult GetCaps(D3DDeviceCaps& caps) override
    {
        // Emptied before the fault check, so a failed call leaves no old values behind.
        // EnumTextureFormats does the same with its list.
        caps = {};
        return Step(FAKE_D3D_GET_CAPS, "GetCaps", [&] { return D3DDeviceBase::GetCaps(caps); });
    }
    GfxResult EnumTextureFormats(std::vector<DDPixelFormat>& formats) override
    {
        formats.clear();
        return Step(FAKE_D3D_ENUM_FORMATS, "EnumTextureFormats",
            [&] { return D3DDeviceBase::EnumTextureFormats(formats); });
    }
    GfxResult SetRenderTarget(DDSurface* target) override
    {
        return Step(FAKE_D3D_SET_RENDER_TARGET, "SetRenderTarget",
            [&] { return D3DDeviceBase::SetRenderTarget(target); });
    }
    GfxResult BeginScene() override
    {
        return Step(FAKE_D3D_BEGIN_SCENE, "BeginScene", [&] { return D3DDeviceBase::BeginScene(); });
    }
    GfxResult EndScene() override
    {
        return Step(FAKE_D3D_END_SCENE, "EndScene", [&] { return D3DDeviceBase::EndScene(); });
    }
    GfxResult Clear(uint32_t color, float z, uint32_t stencil) override
    {
        char text[32];
        // Takes 14 characters and the terminator, well within the buffer.
        std::snprintf(text, sizeof(text), "Clear %08x", color);
        return Step(FAKE_D3D_CLEAR, text, [&] { return D3DDeviceBase::Clear(color, z, stencil); });
    }
    GfxResult SetViewport(const D3DViewport& viewport) override
    {
        const std::string text = "SetViewport " + std::to_string(viewport.mX) + " "
            + std::to_string(viewport.mY) + " " + std::to_string(viewport.mWidth) + " "
            + std::to_string(viewport.mHeight);
        return Step(FAKE_D3D_SET_VIEWPORT, text, [&] { return D3DDeviceBase::SetViewport(viewport); });
    }
    GfxResult SetRenderState(D3DRenderState state, uint32_t value) override
    {
        const std::string text
            = std::string("SetRenderState ") + RenderStateName(state) + " " + RenderValueName(state, value);
        return Step(
            FAKE_D3D_SET_RENDER_STATE, text, [&] { return D3DDeviceBase::SetRenderState(state, value); });
    }
    GfxResult SetTextureStageState(int stage, D3DStageState state, uint32_t value) override
    {
        const std::string text = "SetTextureStageState " + std::to_string(stage) + " " + StageStateName(state)
            + " " + StageValueName(state, value);
        return Step(FAKE_D3D_SET_STAGE_STATE, text,
            [&] { return D3DDeviceBase::SetTextureStageState(stage, state, value); });
    }
    GfxResult SetTexture(int stage, D3DTexture* texture) override
    {
        const std::string text
            = "SetTexture " + std::to_string(stage) + (texture != nullptr ? " texture" : " none");
        return Step(FAKE_D3D_SET_TEXTURE, text, [&] { return D3DDeviceBase::SetTexture(stage, texture); });
    }
    GfxResult DrawPrimitive(D3DPrimitiveType type, D3DVertexFormat format, const void* vertices, int count,
        uint32_t flags) override
    {
        const std::string text
            = std::string("DrawPrimitive ") + PrimitiveName(type) + " " + std::to_string(count);
        return Step(FAKE_D3D_DRAW_PRIMITIVE, text, [&] {
            const GfxResult result = D3DDeviceBase::DrawPrimitive(type, format, vertices, count, flags);
            // Only a draw the base class accepted is recorded, though its text is already in the
            // call log by now.
            if (!GfxFailed(result)) {
                FakeD3DDraw draw;
                draw.mType = type;
                draw.mFormat = format;
                Record(draw, format, vertices, count);
                draw.mState = CurrentDrawState();
                // The texture is kept in the draw's own field, and the pointer in the copied state
                // is cleared.
                draw.mTexture = draw.mState.mTexture;
                draw.mState.mTexture = nullptr;
                draw.mStage1ColorOp = GetStageState(1, STAGE_COLOR_OP);
                draw.mStage1AlphaOp = GetStageState(1, STAGE_ALPHA_OP);
                draw.mStage1Texture = GetBoundTexture(1);
                mState->mDraws.push_back(std::move(draw));
            }
            return result;
        });
    }
    GfxResult CreateTexture(int width, int height, const DDPixelFormat& format, D3DTexture** out) override
    {
        const std::string text = "CreateTexture " + std::to_string(width) + "x" + std::to_string(height) + " "
            + std::to_string(format.mBitCount);
        // Cleared ahead of Step, so an injected fault also leaves the caller with null.
        if (out != nullptr)
            *out = nullptr;
        return Step(FAKE_D3D_CREATE_TEXTURE, text,
            [&] { return D3DDeviceBase::CreateTexture(width, height, format, out); });
    }

private:
    ~FakeD3DDevice() override { --mState->mLiveDevices; }

    // The order matters: the text is logged and the call counted even when a fault is due, but the
    // body is then not run, so the base class never sees the failed call. An injected code that
    // GfxFailed does not take as a failure uses up one of the fault's times, and the body still
    // runs.
    template <typename F> GfxResult Step(FakeD3DCall call, const std::string& text, F&& body)
    {
        mState->mCalls.push_back(text);
        const GfxResult fault = mState->Check(call);
        if (GfxFailed(fault))
            return fault;
        return body();
    }

    // Runs after the base class has accepted the draw. Whatever the format, mVertices ends up
    // holding single-texture vertices, so a test can read the positions and colours in one way.
    void Record(FakeD3DDraw& draw, D3DVertexFormat format, const void* vertices, int count)
    {
        const size_t n = static_cast<size_t>(count);
        draw.mVertices.resize(n);
        if (format == VERTEX_FORMAT_TL) {
            // With no vertices the pointers may be null, which memcpy does not allow even for a
            // length of 0.
            if (n > 0)
                std::memcpy(draw.mVertices.data(), vertices, n * sizeof(D3DVertexTL));
            return;
        }
        draw.mTwoTextureVertices.resize(n);
        if (n > 0)
            std::memcpy(draw.mTwoTextureVertices.data(), vertices, n * sizeof(D3DVertexTL2));
        // The two-texture vertices are kept whole as well; the copy in mVertices takes the
        // coordinate pair that stage 0 is set to use.
        const uint32_t pair = GetStageState(0, STAGE_TEXCOORD_INDEX);
        for (size_t i = 0; i < n; ++i)
            draw.mVertices[i] = WithCoordinatePair(draw.mTwoTextureVertices[i], pair);
    }

    // On true the target is locked, and the caller must unlock it once it has finished with
    // raster.mBits. On false nothing is left locked: rasterising is off, there is no target, or
    // the lock failed. The callers then skip the painting and still return GFX_OK.
    bool LockTarget(FakeRasterTarget& raster, DDSurfaceDesc& desc)
    {
        DDSurface* target = GetTarget();
        if (!mState->mConfig.mRasterize || target == nullptr)
            return false;
        if (GfxFailed(target->Lock(nullptr, desc, SURFACE_LOCK_WAIT)))
            return false;
        raster.mBits = static_cast<uint8_t*>(desc.mSurface);
        raster.mPitch = desc.mPitch;
        raster.mWidth = desc.mWidth;
        raster.mHeight = desc.mHeight;
        raster.mFormat = desc.mPixelFormat;
        return true;
    }

    // Fills just the current viewport, not the whole target. Depth and stencil values do not reach
    // this point.
    GfxResult DoClear(uint32_t color) override
    {
        FakeRasterTarget raster;
        DDSurfaceDesc desc;
        if (LockTarget(raster, desc)) {
            FakeRasterClear(raster, CurrentDrawState().mViewport, color);
            GetTarget()->Unlock(nullptr);
        }
        return GFX_OK;
    }

    // Lets a test play a card that cannot blend with a source factor of ONE. The draw methods ask
    // before locking, so a refused draw changes no pixel, and it is refused with rasterising off
    // too.
    GfxResult CheckBlend(const D3DDrawState& state)
    {
        if (state.mBlendEnabled && state.mSrcBlend == BLEND_ONE && !Caps().mOneOneBlend)
            return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
        return GFX_OK;
    }

    GfxResult DoDrawTriangles(
        const D3DVertexTL* vertices, const std::vector<int>& indices, const D3DDrawState& state) override
    {
        const GfxResult blend = CheckBlend(state);
        if (GfxFailed(blend))
            return blend;
        FakeRasterTarget raster;
        DDSurfaceDesc desc;
        if (LockTarget(raster, desc)) {
            FakeRasterTriangles(raster, vertices, indices, state);
            GetTarget()->Unlock(nullptr);
        }
        return GFX_OK;
    }

    GfxResult DoDrawLineStrip(const D3DVertexTL* vertices, int count, const D3DDrawState& state) override
    {
        const GfxResult blend = CheckBlend(state);
        if (GfxFailed(blend))
            return blend;
        FakeRasterTarget raster;
        DDSurfaceDesc desc;
        if (LockTarget(raster, desc)) {
            FakeRasterLineStrip(raster, vertices, count, state);
            GetTarget()->Unlock(nullptr);
        }
        return GFX_OK;
    }

    // The texture gets its own share of mState, so it can still lower the live count after this
    // device is gone.
    GfxResult DoCreateTexture(int width, int height, const DDPixelFormat& format, D3DTexture** out) override
    {
        *out = new FakeD3DTexture(mState, width, height, format);
        return GFX_OK;
    }

    std::shared_ptr<FakeD3DState> mState;
};

// Does no more than make devices on the shared state, so devices from different drivers write to
// the same log and counters.
class FakeD3DDriver : public D3DDriver {
public:
    explicit FakeD3DDriver(std::shared_ptr<FakeD3DState> state)
        : mState(std::move(state))
    {
    }

    // Follows the same order as Step: log, count, fault, then the work. The result is null on
    // failure, and out itself must not be null.
    GfxResult CreateDevice(DDSurface* target, D3DDevice** out) override
    {
        *out = nullptr;
        mState->mCalls.push_back("CreateDevice");
        const GfxResult fault = mState->Check(FAKE_D3D_CREATE_DEVICE);
        if (GfxFailed(fault))
            return fault;
        *out = new FakeD3DDevice(mState, target);
        return GFX_OK;
    }

private:
    ~FakeD3DDriver() override = default;

    std::shared_ptr<FakeD3DState> mState;
};

} // namespace

FakeD3DSystem::FakeD3DSystem()
    : mState(std::make_shared<FakeD3DState>())
{
}

FakeD3DSystem::~FakeD3DSystem() = default;

// mRasterize is read again at each clear and draw, so a change reaches live devices. The caps and
// formats are passed to a device when it is made, so set them before that.
FakeD3DConfig& FakeD3DSystem::GetConfig()
{
    return mState->mConfig;
}

// Replaces any fault already set for this call, along with what was left of its skips and times.
// The call is used as an index and must be below FAKE_D3D_CALL_COUNT.
void FakeD3DSystem::Inject(FakeD3DCall call, GfxResult code, int skip, int times)
{
    mState->mFaults[call] = { code, skip, times };
}

// Leaves the call counts as they are.
void FakeD3DSystem::ClearFaults()
{
    for (FakeD3DState::Fault& fault : mState->mFaults)
        fault = {};
}

int FakeD3DSystem::CallCount(FakeD3DCall call) const
{
    return mState->mCounts[call];
}

// Refers to the live log, not a copy: later calls add to it and ClearRecording empties it. Copy it
// to compare before and after. GetDraws works the same way.
const std::vector<std::string>& FakeD3DSystem::GetCalls() const
{
    return mState->mCalls;
}

const std::vector<FakeD3DDraw>& FakeD3DSystem::GetDraws() const
{
    return mState->mDraws;
}

// Empties just the two lists. Call counts, faults and the live and made totals carry on, so a test
// that counts calls must compare with an earlier CallCount.
void FakeD3DSystem::ClearRecording()
{
    mState->mCalls.clear();
    mState->mDraws.clear();
}

int FakeD3DSystem::GetLiveDevices() const
{
    return mState->mLiveDevices;
}

int FakeD3DSystem::GetLiveTextures() const
{
    return mState->mLiveTextures;
}

int FakeD3DSystem::GetTexturesMade() const
{
    return mState->mTexturesMade;
}

// The device passed in is ignored. Each success makes a new driver on this system's state, while a
// fault leaves null in out.
GfxResult FakeD3DSystem::QueryDriver(DDDevice*, D3DDriver** out)
{
    *out = nullptr;
    mState->mCalls.push_back("QueryDriver");
    const GfxResult fault = mState->Check(FAKE_D3D_QUERY_DRIVER);
    if (GfxFailed(fault))
        return fault;
    *out = new FakeD3DDriver(mState);
    return GFX_OK;
}

} // namespace Kolvi
