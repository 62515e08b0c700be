#include "GfxTestSupport.h"

#include "platform/Platform.h"
#include "platform/gfx/D3DDevice.h"
#include "platform/sdl/d3d/SdlDirect3D.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/system/SystemPlatform.h"
#include "support/XvfbRun.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// The 3D device on a renderer that keeps 16-bit targets in 8 bits a channel
// (SDL's OpenGL renderer, Mesa's llvmpipe under a virtual X server): each
// device cuts the texels it draws to what its own target keeps, whatever
// other devices of other formats draw with the same renderer. The test runs
// this program again on a virtual X server of its own in a helper mode; it
// is skipped where Xvfb is missing.

// A namespace of its own: the test programs' files are compiled together.
namespace WidthsXvfb {

using namespace Kolvi;
using KolviTest::Held;
using KolviTest::ReadPixel;

const char kHelperVariable[] = "KOLVI_D3D_WIDTHS_XVFB_HELPER";
constexpr uint32_t kTexel = 0x123456;
// The texel as a 5-6-5 surface keeps it: 0x12, 0x34, 0x56 cut to 5, 6 and 5
// bits.
constexpr uint32_t kTexel565 = (0x12u >> 3) << 11 | (0x34u >> 2) << 5 | 0x56u >> 3;

bool MakeTarget(DDDevice* dd, const DDPixelFormat& format, Held<DDSurface>& surface)
{
    DDSurfaceDesc desc;
    desc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PIXEL_FORMAT;
    desc.mWidth = 16;
    desc.mHeight = 16;
    desc.mPixelFormat = format;
    desc.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_3D_DEVICE;
    return dd->CreateSurface(desc, surface.Out()) == GFX_OK;
}

// A 4 x 4 quad of the texture at the target's corner, in a scene.
bool DrawQuad(D3DDevice* device, D3DTexture* texture)
{
    // x, y, z, rhw, diffuse, specular, u, v
    const D3DVertexTL strip[4]
        = { { -0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0 }, { -0.5f, 3.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1 },
              { 3.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0 }, { 3.5f, 3.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1 } };
    device->SetRenderState(RENDER_CULL_MODE, CULL_NONE);
    return device->BeginScene() == GFX_OK && device->SetTexture(0, texture) == GFX_OK
        && device->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL, strip, 4, 0) == GFX_OK
        && device->EndScene() == GFX_OK;
}

int Fail(const char* what, uint32_t value)
{
    std::fprintf(stderr, "%s: %06x\n", what, value);
    return 1;
}

int CheckWidths(DDDevice* dd)
{
    SDL_RendererInfo info;
    SDL_Renderer* renderer = dynamic_cast<SdlDDScreen*>(dd->GetScreen())->GetRenderer();
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0
        || std::strcmp(info.name, "opengl") != 0)
        return Fail("no OpenGL renderer", 0);
    Held<DDSurface> wide;
    Held<DDSurface> narrow;
    SdlD3DSystem d3d;
    Held<D3DDriver> driver;
    Held<D3DDevice> wideDevice;
    Held<D3DDevice> narrowDevice;
    if (!MakeTarget(dd, DDPixelFormat::X8R8G8B8(), wide) || !MakeTarget(dd, DDPixelFormat::R5G6B5(), narrow)
        || d3d.QueryDriver(dd, driver.Out()) != GFX_OK
        || driver->CreateDevice(wide.Get(), wideDevice.Out()) != GFX_OK
        || driver->CreateDevice(narrow.Get(), narrowDevice.Out()) != GFX_OK)
        return Fail("no devices", 0);
    Held<D3DTexture> texture;
    D3DLockedRect locked;
    if (wideDevice->CreateTexture(4, 4, TextureFormatA8R8G8B8(), texture.Out()) != GFX_OK
        || texture->Lock(TEXTURE_LOCK_WRITE_ONLY, locked) != GFX_OK)
        return Fail("no texture", 0);
    for (int i = 0; i < 16; ++i) {
        const uint32_t texel = 0xFF000000u | kTexel;
        std::memcpy(static_cast<uint8_t*>(locked.mBits) + (i / 4) * locked.mPitch + (i % 4) * 4, &texel, 4);
    }
    texture->Unlock();
    // The 32-bit device first, then the 16-bit one, then the 32-bit one
    // again with the same texture.
    if (!DrawQuad(wideDevice.Get(), texture.Get()))
        return Fail("no draw", 0);
    if (const uint32_t shown = ReadPixel(wide.Get(), 1, 1) & 0xFFFFFF; shown != kTexel)
        return Fail("32-bit target beside a 16-bit one", shown);
    if (!DrawQuad(narrowDevice.Get(), texture.Get()))
        return Fail("no draw", 0);
    if (const uint32_t kept = ReadPixel(narrow.Get(), 1, 1); kept != kTexel565)
        return Fail("16-bit target", kept);
    if (!DrawQuad(wideDevice.Get(), texture.Get()))
        return Fail("no draw", 0);
    if (const uint32_t shown = ReadPixel(wide.Get(), 2, 2) & 0xFFFFFF; shown != kTexel)
        return Fail("32-bit target after the 16-bit one", shown);
    return 0;
}

int RunHelper()
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    WindowSystem& windows = platform->GetWindows();
    if (!windows.StartVideo())
        return Fail("no video", 0);
    WindowDesc desc;
    desc.mWidth = 64;
    desc.mHeight = 64;
    std::unique_ptr<Window> window = windows.CreateWindow(desc);
    Held<DDDevice> dd;
    if (!window || platform->GetGraphics().CreateEx(dd.Out()) != GFX_OK
        || dd->SetCooperativeLevel(window.get(), COOPERATIVE_NORMAL) != GFX_OK)
        return Fail("no display", 0);
    return CheckWidths(dd.Get());
}

// Runs before the tests: the helper mode never reaches them.
const KolviTest::HelperMode gHelperMode(kHelperVariable, RunHelper);

} // namespace WidthsXvfb

TEST(SdlD3DXvfb, EachDeviceCutsTexelsToItsOwnTarget)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::HelperOptions options;
    options.mRenderDriver = "opengl";
    EXPECT_EQ(KolviTest::RunSelfUnderXvfb(WidthsXvfb::kHelperVariable, "1024x768x24", options), 0);
}
