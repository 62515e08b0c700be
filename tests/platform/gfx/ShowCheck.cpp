/*
 * Puts a test pattern on the primary surface and compares the window's pixels with it. The pattern
 * is painted into a system memory surface, blitted to the primary, shown by the screen and read
 * back; both sides are then cut to the primary's format and compared pixel by pixel. The first
 * step that fails ends the check with its own message, and the Held and unique_ptr locals release
 * what was made so far.
 */
#include "ShowCheck.h"

#include "GfxTestSupport.h"

#include "platform/Platform.h"
#include "platform/gfx/DDScreen.h"

#include <bit>

using namespace Kolvi;

namespace KolviTest {

namespace {

// The ARGB word cut back to the format's channel widths.
uint32_t ToFormat(uint32_t argb, const DDPixelFormat& format)
{
    // The shift is the number of zero bits below the mask and the width is what lies between the
    // outer zeros. For the 5-6-5 green mask 0x07E0 that is shift 5 and 32 - 21 - 5 = 6 bits, so
    // 0xFF becomes 0x3F and then 0x07E0. The mask must be one unbroken run of one to eight bits,
    // or the shift counts go out of range.
    auto channel = [&](uint32_t value8, uint32_t mask) {
        const int shift = std::countr_zero(mask);
        const int bits = 32 - std::countl_zero(mask) - shift;
        return ((value8 >> (8 - bits)) << shift) & mask;
    };
    return channel((argb >> 16) & 0xFF, format.mRedMask) | channel((argb >> 8) & 0xFF, format.mGreenMask)
        | channel(argb & 0xFF, format.mBlueMask);
}

uint32_t PatternPixel(int x, int y, const DDPixelFormat& format)
{
    // Bands of pure colours, a gradient and a checker, so that a swapped
    // channel, a row offset or a pitch error all show.
    uint32_t argb;
    // The bands are 16 pixels wide: x 0 to 15 is red, 16 to 31 green, 32 to 47 blue, then red
    // again. Below them 8-pixel squares alternate between gradient and white; at (320, 240), 40 +
    // 30 is even, so the gradient gives 0x7F7F30.
    if (y < 16)
        argb = (x / 16) % 3 == 0 ? 0xFF0000 : ((x / 16) % 3 == 1 ? 0x00FF00 : 0x0000FF);
    else if (((x / 8) + (y / 8)) % 2 == 0)
        argb = static_cast<uint32_t>((x * 255 / 640) << 16 | (y * 255 / 480) << 8 | ((x + y) & 0xFF));
    else
        argb = 0xFFFFFF;
    return ToFormat(argb, format);
}

} // namespace

std::string ShowPrimaryAndCompare(Platform& platform, const DDPixelFormat& format, int width, int height)
{
    WindowSystem& windows = platform.GetWindows();
    if (!windows.StartVideo())
        return "no video";
    WindowDesc desc;
    desc.mTitle = "Display check";
    desc.mWidth = width;
    desc.mHeight = height;
    desc.mVisible = true;
    std::unique_ptr<Window> window = windows.CreateWindow(desc);
    if (!window)
        return "no window";
    Message message;
    while (windows.PeekMessage(message)) { }

    DDAdapter& adapter = platform.GetGraphics();
    // Set before the device and its surfaces are created, because neither surface description
    // below names a pixel format.
    adapter.GetConfig().mDesktopFormat = format;
    Held<DDDevice> device;
    if (adapter.CreateEx(device.Out()) != GFX_OK)
        return "no device";
    if (device->SetCooperativeLevel(window.get(), COOPERATIVE_NORMAL) != GFX_OK)
        return "no cooperative level";
    DDSurfaceDesc primaryDesc;
    primaryDesc.mFlags = SURFACE_DESC_CAPS;
    primaryDesc.mCaps = SURFACE_CAPS_PRIMARY;
    Held<DDSurface> primary;
    if (device->CreateSurface(primaryDesc, primary.Out()) != GFX_OK)
        return "no primary";
    DDSurfaceDesc drawDesc;
    drawDesc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT;
    drawDesc.mWidth = width;
    drawDesc.mHeight = height;
    drawDesc.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_SYSTEM_MEMORY;
    Held<DDSurface> draw;
    if (device->CreateSurface(drawDesc, draw.Out()) != GFX_OK)
        return "no draw surface";
    PaintSurface(draw.Get(), [&](int x, int y) { return PatternPixel(x, y, format); });
    DDScreen* screen = device->GetScreen();
    if (screen == nullptr)
        return "no screen";
    // Counted right before the blit, and no messages are read in between, so a single blit must
    // show the primary exactly once before it returns.
    const int before = screen->GetPresentCount();
    if (primary->Blt(nullptr, draw.Get(), nullptr, BLIT_WAIT, nullptr) != GFX_OK)
        return "blit to the primary failed";
    if (screen->GetPresentCount() != before + 1)
        return "nothing was shown";
    // Handling the pending messages first means that the picture also has to survive them.
    while (windows.PeekMessage(message)) { }

    std::vector<uint32_t> shown;
    int shownWidth = 0;
    int shownHeight = 0;
    if (!screen->ReadBack(shown, shownWidth, shownHeight))
        return "no read-back";
    // The loops below index the read-back by the requested width and height, so a different size
    // has to end here.
    if (shownWidth != width || shownHeight != height)
        return "read back " + std::to_string(shownWidth) + "x" + std::to_string(shownHeight);
    // The expected pixels come from the primary, not from the pattern, so this comparison judges
    // the showing and not the blit that filled the primary.
    const std::vector<uint32_t> expected = SurfacePixels(primary.Get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            // The window holds 8 bits a channel, so its pixel is narrowed to the format's widths.
            // The primary's pixel loses its non-colour bits instead, such as the unused top bit of
            // a 5-5-5 word.
            const uint32_t got = ToFormat(shown[i], format);
            const uint32_t want = expected[i] & format.RgbMask();
            if (got != want) {
                char text[96];
                std::snprintf(text, sizeof(text), "pixel %d,%d shows %08x, the primary holds %08x", x, y,
                    shown[i], expected[i]);
                return text;
            }
        }
    }
    return {};
}

} // namespace KolviTest
