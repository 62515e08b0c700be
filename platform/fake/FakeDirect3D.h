#pragma once

#include "platform/gfx/D3DDeviceBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

// The 3D calls a test can make fail.
enum FakeD3DCall {
    FAKE_D3D_QUERY_DRIVER,
    FAKE_D3D_CREATE_DEVICE,
    FAKE_D3D_GET_CAPS,
    FAKE_D3D_ENUM_FORMATS,
    FAKE_D3D_SET_RENDER_TARGET,
    FAKE_D3D_BEGIN_SCENE,
    FAKE_D3D_END_SCENE,
    FAKE_D3D_CLEAR,
    FAKE_D3D_SET_VIEWPORT,
    FAKE_D3D_SET_RENDER_STATE,
    FAKE_D3D_SET_STAGE_STATE,
    FAKE_D3D_SET_TEXTURE,
    FAKE_D3D_DRAW_PRIMITIVE,
    FAKE_D3D_CREATE_TEXTURE,
    FAKE_D3D_CALL_COUNT,
};

// What the fake device reports and does.
struct FakeD3DConfig {
    D3DDeviceCaps mCaps { 1, 1, 1024, 1024, 8, false, true };
    std::vector<DDPixelFormat> mFormats { TextureFormatA8R8G8B8(), TextureFormatA4R4G4B4(),
        TextureFormatR5G6B5() };
    // Draws the primitives into the render target's pixels (a plain software
    // rasteriser with the device's pixel centres); otherwise only records.
    bool mRasterize = false;
};

// One recorded DrawPrimitive that went through.
struct FakeD3DDraw {
    D3DPrimitiveType mType = PRIMITIVE_TRIANGLE_LIST;
    D3DVertexFormat mFormat = VERTEX_FORMAT_TL;
    // Two-texture vertices appear here with stage 0's coordinate pair and
    // whole in mTwoTextureVertices.
    std::vector<D3DVertexTL> mVertices;
    std::vector<D3DVertexTL2> mTwoTextureVertices;
    // Identity only: the texture may be gone by the time a test looks.
    const D3DTexture* mTexture = nullptr;
    D3DDrawState mState;
    uint32_t mStage1ColorOp = 0;
    uint32_t mStage1AlphaOp = 0;
    const D3DTexture* mStage1Texture = nullptr;
};

struct FakeD3DState;

// A recording 3D library for tests: devices that check and keep their states
// like a real one, record every call ("SetRenderState SRC_BLEND SRC_ALPHA")
// and every draw, fail chosen calls and, when asked, draw in software.
class FakeD3DSystem : public D3DSystem {
public:
    FakeD3DSystem();
    ~FakeD3DSystem() override;
    FakeD3DSystem(const FakeD3DSystem&) = delete;
    FakeD3DSystem& operator=(const FakeD3DSystem&) = delete;

    FakeD3DConfig& GetConfig();
    // After `skip` more calls that go through, the call answers `code`,
    // `times` times (-1: from then on).
    void Inject(FakeD3DCall call, GfxResult code, int skip = 0, int times = -1);
    void ClearFaults();
    int CallCount(FakeD3DCall call) const;

    // The calls and draws since the last Clear.
    const std::vector<std::string>& GetCalls() const;
    const std::vector<FakeD3DDraw>& GetDraws() const;
    void ClearRecording();

    int GetLiveDevices() const;
    int GetLiveTextures() const;
    int GetTexturesMade() const;

    GfxResult QueryDriver(DDDevice* display, D3DDriver** out) override;

private:
    std::shared_ptr<FakeD3DState> mState;
};

// The fake's software drawing, usable on its own: triangles and line strips
// into a target of 16, 24 or 32 bits (channels by mask), pixel centres on
// integer coordinates, a pixel drawn when its centre lies inside (top and
// left edges included).
struct FakeRasterTarget {
    uint8_t* mBits = nullptr;
    int mPitch = 0;
    int mWidth = 0;
    int mHeight = 0;
    DDPixelFormat mFormat;
};
void FakeRasterClear(const FakeRasterTarget& target, const D3DViewport& viewport, uint32_t color);
void FakeRasterTriangles(const FakeRasterTarget& target, const D3DVertexTL* vertices,
    const std::vector<int>& indices, const D3DDrawState& state);
void FakeRasterLineStrip(
    const FakeRasterTarget& target, const D3DVertexTL* vertices, int count, const D3DDrawState& state);

} // namespace Kolvi
