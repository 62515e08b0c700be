/*
 * Fills rectangles on a locked surface with one colour, either blended by its alpha or added with
 * saturation. Both entry points refuse an undrawable target, clip the rectangle, clamp the colour
 * and let WithLayout choose the loop for the pixel format. What depends only on the colour is
 * worked out once per fill, so the row loops just combine constants with the pixels there.
 */
#include "framework/graphics/SurfaceDraw.h"
#include "framework/graphics/SurfaceKernels.h"
#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>

namespace Kolvi {

using namespace SurfaceLayouts;
using namespace SurfaceRules;

namespace {

uint32_t ChannelOf(const Color& c, int channel)
{
    return static_cast<uint32_t>(channel == 0 ? c.mRed : (channel == 1 ? c.mGreen : c.mBlue));
}

template <class L> void FillNormal(const L& l, const SurfaceTarget& target, const Rect& area, const Color& c)
{
    using Pixel = typename L::Pixel;
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    if (a == 255) {
        // An opaque colour: one value for every pixel. On 32 bits a channel
        // of 255 comes out as 254.
        uint32_t v = 0;
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t m = l.MASK[ch];
            uint32_t value = ChannelOf(c, ch);
            // The narrow form adds 1 so that full colour fills the mask: for m = 0x1F, 255 gives
            // (256 * 31) >> 8 = 31.
            v += IsWide<L>() ? ((m * value) >> 8) & m : (((value + 1) * m) >> 8) & m;
        }
        for (int y = area.mY; y < area.mY + area.mHeight; ++y)
            std::fill_n(RowOf<L>(target, y) + area.mX, area.mWidth, static_cast<Pixel>(v));
        return;
    }
    uint32_t add = 0;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t m = l.MASK[ch];
        uint32_t value = ChannelOf(c, ch);
        // The colour is scaled by alpha once, with rounding. On 16 bits, 200 at alpha 128 gives
        // (25600 + 128) >> 8 = 100, and for m = 0x1F the constant is (31 * 101) >> 8 = 12.
        uint32_t premultiplied = (value * a + (IsWide<L>() ? 127 : 128)) >> 8;
        add += ((m * (premultiplied + 1)) >> 8) & m;
    }
    // The second value is the weight out of 256 that the old pixel keeps; alpha 0 keeps all 256.
    SurfaceFillParams params { add, 256 - a };
    auto row = SurfaceKernelsFor(l).mFillRow;
    auto layout = AnyOf(l);
    for (int y = area.mY; y < area.mY + area.mHeight; ++y)
        row(RowOf<L>(target, y) + area.mX, area.mWidth, params, layout);
}

template <class L>
void FillAdditive(const L& l, const SurfaceTarget& target, const Rect& area, const Color& c)
{
    using Pixel = typename L::Pixel;
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    uint32_t k[3];
    // Brought down to the channel's own width: 255 at alpha 128 on 5 bits is 128 >> 3 = 16. The
    // largest constant there is 31, so a sum with a pixel reaches at most 62, the last entry of a
    // 63-entry table.
    for (int ch = 0; ch < 3; ++ch)
        k[ch] = ((a * ChannelOf(c, ch)) / 255) >> (8 - l.BITS[ch]);
    Tables t = TablesOf(target);
    for (int y = area.mY; y < area.mY + area.mHeight; ++y) {
        Pixel* row = RowOf<L>(target, y) + area.mX;
        for (int i = 0; i < area.mWidth; ++i)
            row[i] = static_cast<Pixel>(AddConstant(l, row[i], k, t));
    }
}

} // namespace

void SurfaceFillRect(const SurfaceTarget& target, const Rect& rect, const Color& color)
{
    if (!target.IsDrawable())
        return;
    // The loops write without bounds checks, so only the clipped area may reach them.
    Rect area = ClipToImage(rect, target.mPixels.mWidth, target.mPixels.mHeight);
    if (area.mWidth <= 0 || area.mHeight <= 0)
        return;
    Color c = PixelBlend::Clamped(color);
    WithLayout(target, [&](const auto& l) { FillNormal(l, target, area, c); });
}

void SurfaceFillRectAdditive(const SurfaceTarget& target, const Rect& rect, const Color& color)
{
    if (!target.IsDrawable())
        return;
    Rect area = ClipToImage(rect, target.mPixels.mWidth, target.mPixels.mHeight);
    if (area.mWidth <= 0 || area.mHeight <= 0)
        return;
    // Clamping keeps the constants within the channel width, and so the sums within the tables.
    Color c = PixelBlend::Clamped(color);
    WithLayout(target, [&](const auto& l) { FillAdditive(l, target, area, c); });
}

} // namespace Kolvi
