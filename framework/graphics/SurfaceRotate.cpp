/*
 * Draws a rotated rectangle of a source image onto a surface. SurfaceBlitRotated checks its input,
 * works out the bounds of the drawn area and fills a pen with everything the pixel rules need.
 * Layout, source kind and rule are then turned into template arguments on the way through
 * WithLayout and PickRotated to RotatedOn. There WalkRows yields one span per destination row, and
 * each span goes to an AVX2 loop if one applies, else to a scalar loop giving the same pixels.
 */
#include "framework/graphics/SurfaceRotate.h"
#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/RotatedSampling.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/graphics/SurfaceDraw.h"
#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/PixelBlend.h"

#include <cmath>
#include <type_traits>

namespace Kolvi {

using namespace SurfaceLayouts;
using namespace SurfaceRules;
using namespace RotatedSampling;
using namespace SurfaceRotateDetail;

namespace {

// The vector loop of a display format, or null.
template <class L> auto VectorSpan(RotatedRule rule, bool translation)
{
    using Pixel = typename L::Pixel;
    using Span = void (*)(const RotatedPen&, Pixel*, int, int, int, int, int);
    // The branches not taken are discarded at compile time, so each instantiation has a single
    // return type. The null is cast to Span so that the other layouts still yield a function
    // pointer.
    if constexpr (std::is_same_v<L, Layout565>)
        return Avx2RotatedSpan565(rule, translation);
    else if constexpr (std::is_same_v<L, Layout555>)
        return Avx2RotatedSpan555(rule, translation);
    else if constexpr (std::is_same_v<L, Layout888>)
        return Avx2RotatedSpan888(rule, translation);
    else
        return static_cast<Span>(nullptr);
}

template <class L, bool Palette, RotatedRule Rule>
void RotatedOn(const L& l, const SurfaceTarget& target, const RotatedPen& pen, const RectD& bounds, float x,
    float y, double angle, float centerX, float centerY, const Rect& sourceRect)
{
    using Pixel = typename L::Pixel;
    Steps steps = StepsOf(angle);
    const bool translation = IsTranslation(steps);
    void (*vector)(const RotatedPen&, Pixel*, int, int, int, int, int) = nullptr;
    // The vector loops read 32-bit taps; a palette source stays scalar.
    if constexpr (!Palette) {
        // The vector additive loops clamp with a minimum instead of reading the saturation tables,
        // so they match the scalar rule only when the target uses the standard tables.
        if (GetPixelKernelLevel() == PIXELKERNEL_AVX2 && (Rule != ROTATED_ADDITIVE || target.mStandardTables))
            vector = VectorSpan<L>(Rule, translation);
    }
    int startRow = static_cast<int>(bounds.mY);
    int startCol = static_cast<int>(bounds.mX);
    // The first row begins at ((pitch x startRow) / n + startCol); each
    // further row pitch / n pixels later.
    Pixel* firstRow = SpanStart<L>(target, startRow, startCol);
    // The two roundings differ when the pitch is no multiple of the pixel size. With pitch 10 and
    // 4-byte pixels, start row 3 begins at pixel 10 x 3 / 4 = 7, while each further row adds 10 /
    // 4 = 2.
    ptrdiff_t stride = RowStride<L>(target);
    WalkRows(bounds, x, y, angle, centerX, centerY, sourceRect, target.mPixels.mWidth, target.mPixels.mHeight,
        steps, [&](const RowSpan& row) {
            // firstRow already includes startRow and startCol, so the row counts from startRow and
            // mFirst is an offset from the start column.
            Pixel* dst = firstRow + static_cast<ptrdiff_t>(row.mDestY - startRow) * stride + row.mFirst;
            if (vector)
                vector(pen, dst, row.mU, row.mV, steps.mCos16, steps.mSin16, row.mCount);
            else if (translation)
                TranslatedSpanOn<L, Palette, Rule>(l, pen, dst, row.mU, row.mV, row.mCount);
            else
                RotatedSpanOn<L, Palette, Rule>(
                    l, pen, dst, row.mU, row.mV, steps.mCos16, steps.mSin16, row.mCount);
        });
}

// Settles the rule once per blit, so the pixel loops carry no test for it.
template <class L, bool Palette>
void PickRotated(const L& l, const SurfaceTarget& target, const RotatedPen& pen, RotatedRule rule,
    const RectD& bounds, float x, float y, double angle, float centerX, float centerY, const Rect& sourceRect)
{
    switch (rule) {
    case ROTATED_NORMAL:
        RotatedOn<L, Palette, ROTATED_NORMAL>(
            l, target, pen, bounds, x, y, angle, centerX, centerY, sourceRect);
        break;
    case ROTATED_NORMAL_COLORED:
        RotatedOn<L, Palette, ROTATED_NORMAL_COLORED>(
            l, target, pen, bounds, x, y, angle, centerX, centerY, sourceRect);
        break;
    case ROTATED_ADDITIVE:
        RotatedOn<L, Palette, ROTATED_ADDITIVE>(
            l, target, pen, bounds, x, y, angle, centerX, centerY, sourceRect);
        break;
    }
}

} // namespace

void SurfaceBlitRotated(const SurfaceTarget& target, const SourcePixels& source, float x, float y,
    const Rect& sourceRect, const Rect& clip, const Color& color, int drawMode, double angle, float centerX,
    float centerY)
{
    if (!target.IsDrawable() || source.IsEmpty() || !std::isfinite(angle))
        return;
    // A source rectangle that reaches outside the image is refused, not trimmed.
    if (!RectInsideImage(sourceRect, source.mWidth, source.mHeight) || sourceRect.mWidth > MAX_ROTATED_SOURCE
        || sourceRect.mHeight > MAX_ROTATED_SOURCE)
        return;
    RectD bounds;
    // The clip is cut to the surface before the bounds are computed from it.
    Rect inside = ClipToImage(clip, target.mPixels.mWidth, target.mPixels.mHeight);
    if (!ComputeRotatedBounds(x, y, sourceRect, inside, angle, bounds, centerX, centerY))
        return;

    Color c = PixelBlend::Clamped(color);
    bool white = c == Color::White;
    // The coloured rule multiplies by c + 1 and shifts right by 8, so a channel of 255 becomes a
    // factor of 256 and changes nothing. Alpha travels with the taps for the normal rules.
    RotatedPen pen { { source, sourceRect.mX, sourceRect.mY, static_cast<uint32_t>(c.mAlpha) },
        { static_cast<uint32_t>(c.mRed) + 1, static_cast<uint32_t>(c.mGreen) + 1,
            static_cast<uint32_t>(c.mBlue) + 1 },
        {}, TablesOf(target) };
    // The additive rule takes alpha inside its factors: red 200 at alpha 128 gives 200 x 128 / 255
    // = 100.
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    pen.mK[0] = static_cast<uint32_t>(c.mRed) * a / 255;
    pen.mK[1] = static_cast<uint32_t>(c.mGreen) * a / 255;
    pen.mK[2] = static_cast<uint32_t>(c.mBlue) * a / 255;
    // A nonzero draw mode is additive whatever the colour; white has no additive rule of its own.
    RotatedRule rule = drawMode != 0 ? ROTATED_ADDITIVE : (white ? ROTATED_NORMAL : ROTATED_NORMAL_COLORED);
    bool palette = source.mBits == nullptr;
    // Five layouts, two source kinds and three rules make thirty instantiations of RotatedOn. The
    // pen lives on this stack frame, which is enough because the drawing finishes before the call
    // returns.
    WithLayout(target, [&](const auto& l) {
        using L = std::decay_t<decltype(l)>;
        (palette ? PickRotated<L, true> : PickRotated<L, false>)(l, target, pen, rule, bounds, x, y, angle,
            centerX, centerY, sourceRect);
    });
}

} // namespace Kolvi
