/*
 * Draws small pictures through a Direct3D device with known blend settings, reads the render
 * target back and compares the pixels with expected colours. RunTests passes each blend case to
 * BlendTest and the stripes straight to DrawScene, which uploads and draws the pictures and copies
 * the target into mTestImage for the checks. Device failures travel as TestException and end as a
 * failure text. The device, target and textures must exist beforehand, and gTestUseA8R8G8B8 must
 * match the textures' format.
 */
#include "framework/display/D3DTester.h"

#include "framework/geometry/ClipVertexList.h"
#include "platform/gfx/D3DDevice.h"
#include "platform/gfx/DDSurface.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The drawn part of the 3D test: the pictures, the scenes that blend them on
// the test's render target, the read-back and the checks.

namespace Kolvi {

namespace {

constexpr int BLOCK = 64;
// A squared distance summed over three channels: 768 is 3 x 16 x 16, so a pixel off by 16 in each
// channel still passes, while a single channel off by 28 (784) does not.
constexpr int WRONG_DISTANCE = 768;

// The masked channel moved so that the mask's highest bit lands on bit top.
uint32_t PlaceChannel(uint32_t pixel, uint32_t mask, int top)
{
    if (mask == 0)
        return 0;
    // For a red mask of 0xF800 the highest bit is 15; with top 23 the shift is 8 and full red
    // becomes 0xF80000. The low bits stay zero, so white from a 5-6-5 target reads as F8FCF8, a
    // distance of 107 from true white.
    const int highest = 31 - std::countl_zero(mask);
    const uint32_t value = pixel & mask;
    const int shift = top - highest;
    return shift >= 0 ? value << shift : value >> -shift;
}

D3DTLVERTEX TestVertex(float x, float y, uint32_t color, float u, float v)
{
    D3DTLVERTEX vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0;
    vertex.rhw = 1;
    vertex.diffuse = color;
    vertex.specular = 0;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

} // namespace

void D3DTestImage::Create(int width, int height)
{
    // Freeing first leaves an empty picture with both sizes 0 when the requested size is not
    // positive.
    Free();
    if (width > 0 && height > 0) {
        mBits.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        mWidth = width;
        mHeight = height;
    }
}

void D3DTestImage::Free()
{
    mBits.clear();
    mBits.shrink_to_fit();
    mWidth = 0;
    mHeight = 0;
}

void D3DTestImage::FillRect(int x, int y, int width, int height, uint32_t color)
{
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + width, mWidth);
    const int y1 = std::min(y + height, mHeight);
    for (int row = y0; row < y1; ++row)
        std::fill(mBits.begin() + row * mWidth + x0, mBits.begin() + row * mWidth + x1, color);
}

void D3DTestImage::FillStripes()
{
    for (int row = 0; row < mHeight; ++row) {
        for (int column = 0; column < mWidth; ++column)
            mBits[static_cast<size_t>(row) * mWidth + column] = (column % 2) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
    }
}

// Alpha is left out: the shifts 0, 8 and 16 take only blue, green and red. For 0x80007F against
// 0x7F007F the result is 1.
int D3DTestImage::ColorDistance(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Wrong pixels are counted with the tolerance, while uniform demands exact equality with the top
// left pixel. A slightly off but even area thus gives 0 and true, and so does an empty one.
int D3DTestImage::CheckUniformColor(uint32_t expected, int width, int height, bool& uniform) const
{
    uniform = true;
    int wrong = 0;
    width = std::min(width, mWidth);
    height = std::min(height, mHeight);
    if (width <= 0 || height <= 0)
        return 0;
    const uint32_t first = mBits[0];
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const uint32_t pixel = mBits[static_cast<size_t>(row) * mWidth + column];
            if (ColorDistance(pixel, expected) > WRONG_DISTANCE)
                ++wrong;
            if (pixel != first)
                uniform = false;
        }
    }
    return wrong;
}

int D3DTestImage::CountStripeErrors(int width, int height) const
{
    int wrong = 0;
    width = std::min(width, mWidth);
    height = std::min(height, mHeight);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const uint32_t expected = (column % 2) != 0 ? 0xFFFFFFFFu : 0u;
            if (ColorDistance(mBits[static_cast<size_t>(row) * mWidth + column], expected) > WRONG_DISTANCE)
                ++wrong;
        }
    }
    return wrong;
}

// Sends the picture through one 64 x 64 texture: each block is uploaded and drawn before the next
// overwrites it. It must run between BeginScene and EndScene, and a failed step throws.
void D3DTestImage::DrawToDevice(
    D3DDevice* device, D3DTexture* texture, int x, int y, uint32_t vertexColor) const
{
    for (int blockY = 0; blockY < mHeight; blockY += BLOCK) {
        for (int blockX = 0; blockX < mWidth; blockX += BLOCK) {
            D3DLockedRect locked;
            D3DTester::DXError(
                texture->Lock(TEXTURE_LOCK_WAIT | TEXTURE_LOCK_WRITE_ONLY, locked), "Lock Texture");
            const int width = std::min(BLOCK, mWidth - blockX);
            const int height = std::min(BLOCK, mHeight - blockY);
            const bool wide = gTestUseA8R8G8B8;
            // A block at the right or bottom edge fills only part of the texture; without the
            // clear the rest would keep texels of an earlier upload.
            if (width < BLOCK || height < BLOCK)
                std::memset(locked.mBits, 0, static_cast<size_t>(texture->GetHeight()) * locked.mPitch);
            for (int row = 0; row < height; ++row) {
                uint8_t* out = static_cast<uint8_t*>(locked.mBits) + static_cast<size_t>(row) * locked.mPitch;
                const uint32_t* in = mBits.data() + static_cast<size_t>(blockY + row) * mWidth + blockX;
                for (int column = 0; column < width; ++column) {
                    const uint32_t p = in[column];
                    if (wide) {
                        std::memcpy(out + column * 4, &p, 4);
                    } else {
                        // Keeps the top four bits of each channel: 0x80FF0000 becomes 0x8F00.
                        const uint16_t v = static_cast<uint16_t>(((p >> 28) & 0xF) << 12
                            | ((p >> 20) & 0xF) << 8 | ((p >> 12) & 0xF) << 4 | ((p >> 4) & 0xF));
                        std::memcpy(out + column * 2, &v, 2);
                    }
                }
            }
            D3DTester::DXError(texture->Unlock(), "Texture Unlock");

            D3DTester::DXError(device->SetTexture(0, texture), "SetTexture theTexture");
            // Direct3D 7 puts pixel centres on whole coordinates; the half pixel shift lines each
            // texel up with one pixel, which the one-pixel stripes depend on.
            const float X = static_cast<float>(x + blockX) - 0.5f;
            const float Y = static_cast<float>(y + blockY) - 0.5f;
            const float size = static_cast<float>(BLOCK);
            const D3DTLVERTEX strip[4] = { TestVertex(X, Y, vertexColor, 0, 0),
                TestVertex(X, Y + size, vertexColor, 0, 1), TestVertex(X + size, Y, vertexColor, 1, 0),
                TestVertex(X + size, Y + size, vertexColor, 1, 1) };
            D3DTester::DXError(
                device->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL, strip, 4, DRAW_WAIT),
                "DrawPrimitive");
            D3DTester::DXError(device->SetTexture(0, nullptr), "SetTexture NULL");
        }
    }
}

void D3DTester::CopyPrimaryToTestImage()
{
    DDSurfaceDesc desc;
    DXError(mPrimarySurface->Lock(nullptr, desc, SURFACE_LOCK_WAIT), "CopyPrimary Lock");
    const uint32_t bits = desc.mPixelFormat.mBitCount;
    if (bits == 24) {
        // The surface must be unlocked before the throw, since the callers that catch it only end
        // the scene.
        mPrimarySurface->Unlock(nullptr);
        throw TestException("Can't test 24-bit mode.");
    }
    if (bits != 32 && bits != 16) {
        mPrimarySurface->Unlock(nullptr);
        throw TestException("Invalid Color Depth");
    }
    const int bytes = bits == 32 ? 4 : 2;
    const DDPixelFormat& f = desc.mPixelFormat;
    const int width = std::min(mTestImage.mWidth, desc.mWidth);
    const int height = std::min(mTestImage.mHeight, desc.mHeight);
    for (int row = 0; row < height; ++row) {
        const uint8_t* in
            = static_cast<const uint8_t*>(desc.mSurface) + static_cast<size_t>(row) * desc.mPitch;
        for (int column = 0; column < width; ++column) {
            uint32_t pixel = 0;
            if (bytes == 4) {
                std::memcpy(&pixel, in + column * 4, 4);
            } else {
                uint16_t half;
                std::memcpy(&half, in + column * 2, 2);
                pixel = half;
            }
            // The final masks drop the extra bits of channels wider than eight. Alpha is forced to
            // FF, so the exact comparison in CheckUniformColor looks at colour alone.
            mTestImage.mBits[static_cast<size_t>(row) * mTestImage.mWidth + column] = 0xFF000000u
                | (PlaceChannel(pixel, f.mRedMask, 23) & 0xFF0000)
                | (PlaceChannel(pixel, f.mGreenMask, 15) & 0xFF00)
                | (PlaceChannel(pixel, f.mBlueMask, 7) & 0xFF);
        }
    }
    mPrimarySurface->Unlock(nullptr);
}

// Draws one or two pictures over black in a single scene and reads the result back after EndScene.
// A throw in between leaves the scene open for the caller to end. With stripes set, fill1 is not
// used.
void D3DTester::DrawScene(uint32_t srcBlend, const char* srcStep, uint32_t destBlend, const char* destStep,
    bool modulateAlpha, bool stripes, uint32_t fill1, uint32_t color1, bool second, uint32_t fill2,
    uint32_t color2)
{
    D3DDevice* d = mD3DDevice;
    DXError(d->BeginScene(), "");
    DXError(d->Clear(0xFF000000u, 1.0f, 0), "Clear");
    DXError(d->SetRenderState(RENDER_ALPHA_BLEND_ENABLE, 1), "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    DXError(d->SetRenderState(RENDER_SRC_BLEND, srcBlend), srcStep);
    DXError(d->SetRenderState(RENDER_DEST_BLEND, destBlend), destStep);
    DXError(d->SetRenderState(RENDER_CULL_MODE, CULL_NONE), "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
    // This state outlasts the scene. The stripes scene that follows uses vertex alpha FF, so
    // modulating changes nothing there.
    if (modulateAlpha)
        DXError(
            d->SetTextureStageState(0, STAGE_ALPHA_OP, TEXOP_MODULATE), "D3DTSS_ALPHAOP, D3DTOP_MODULATE");

    D3DTestImage image;
    image.Create(64, 64);
    if (stripes) {
        image.FillStripes();
        // Two pixels hang over the left and top edges, so the device has to clip them. The even
        // shift keeps odd columns white, and the 64 pixels end at column 61, hence the 62 x 62
        // check in RunTests.
        image.DrawToDevice(d, mTextureSurface1, -2, -2, color1);
    } else {
        image.FillRect(0, 0, 64, 64, fill1);
        image.DrawToDevice(d, mTextureSurface1, 0, 0, color1);
    }
    if (second) {
        image.FillRect(0, 0, 64, 64, fill2);
        image.DrawToDevice(d, mTextureSurface1, 0, 0, color2);
    }
    d->EndScene();
    CopyPrimaryToTestImage();
}

bool D3DTester::BlendTest(uint32_t srcBlend, const char* srcStep, uint32_t destBlend, const char* destStep,
    bool modulateAlpha, uint32_t fill1, uint32_t color1, uint32_t fill2, uint32_t color2, uint32_t expected,
    const char* failText, const char* warnText)
{
    try {
        DrawScene(
            srcBlend, srcStep, destBlend, destStep, modulateAlpha, false, fill1, color1, true, fill2, color2);
    } catch (const TestException& e) {
        // The throw may come from mid-scene or from the copy after EndScene, so the scene may
        // already be closed; the result is not checked.
        mD3DDevice->EndScene();
        return Fail(e.GetText());
    }
    bool uniform = true;
    // Wrong colours fail the card, while acceptable but uneven ones only leave a warning.
    if (mTestImage.CheckUniformColor(expected, 10, 10, uniform) > 0)
        return Fail(failText);
    if (!uniform)
        Warn(warnText);
    return true;
}

bool D3DTester::RunTests()
{
    static const char* const kSrcAlpha = "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA";
    static const char* const kSrcOne = "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE";
    static const char* const kDestInvAlpha = "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA";
    static const char* const kDestOne = "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE";

    // Half-transparent red over blue: alpha 0x80 gives red 128 and blue 127, a distance of 1 from
    // the expected colour. With 4-bit textures alpha becomes 0x88, giving about 136 and 119, a
    // distance of 145, which still passes.
    if (!BlendTest(BLEND_SRC_ALPHA, kSrcAlpha, BLEND_INV_SRC_ALPHA, kDestInvAlpha, false, 0xFF0000FFu,
            0xFFFFFFFFu, 0x80FF0000u, 0xFFFFFFFFu, 0x7F007Fu, "Alpha blend Not Supported",
            "Alpha blend test not uniform."))
        return false;
    if (!BlendTest(BLEND_ONE, kSrcOne, BLEND_ONE, kDestOne, false, 0xFF404040u, 0xFFFFFFFFu, 0xFF404040u,
            0xFFFFFFFFu, 0x808080u, "Additive blend not supported.", "Additive blend test not uniform."))
        return false;
    // The source is scaled by its alpha first: 0x80 x 0x80 / 0xFF is about 0x40, which added to
    // 0x40 gives 0x80.
    if (!BlendTest(BLEND_SRC_ALPHA, kSrcAlpha, BLEND_ONE, kDestOne, false, 0xFF404040u, 0xFFFFFFFFu,
            0x80808080u, 0xFFFFFFFFu, 0x808080u, "AlphaAdd blend not supported.",
            "AlphaAdd blend test not uniform."))
        return false;
    // Here the red picture is opaque and the half transparency comes from the vertex alpha 0x80.
    // If the device ignored it, the result would be pure red, far beyond the tolerance.
    if (!BlendTest(BLEND_SRC_ALPHA, kSrcAlpha, BLEND_INV_SRC_ALPHA, kDestInvAlpha, true, 0xFF0000FFu,
            0xFFFFFFFFu, 0xFFFF0000u, 0x80FFFFFFu, 0x7F007Fu, "AlphaModulated blend not supported.",
            "AlphaModulated blend test not uniform."))
        return false;
    try {
        DrawScene(BLEND_SRC_ALPHA, kSrcAlpha, BLEND_INV_SRC_ALPHA, kDestInvAlpha, false, true, 0, 0xFFFFFFFFu,
            false, 0, 0);
    } catch (const TestException& e) {
        mD3DDevice->EndScene();
        return Fail(e.GetText());
    }
    if (mTestImage.CountStripeErrors(62, 62) > 0)
        Warn("Clip problem detected.");
    return true;
}

} // namespace Kolvi
