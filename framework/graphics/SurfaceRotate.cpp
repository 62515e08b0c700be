#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/PixelBlend.h"
#include "framework/graphics/RotatedSampling.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/graphics/SurfaceDraw.h"
#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"

#include <cmath>

namespace Kolvi {

using namespace SurfaceLayouts;
using namespace SurfaceRules;
using namespace RotatedSampling;

namespace {

enum RotatedRule {
    ROTATED_NORMAL,
    ROTATED_NORMAL_COLORED,
    ROTATED_ADDITIVE,
};

struct RotatedPen {
    Taps mTaps;
    uint32_t mColorPlus1[3]; // c + 1 per channel, for the coloured normal rule
    uint32_t mK[3]; // c x alpha / 255 per channel, for the additive rule
    Tables mTables;
};

// The channel sums as the surface rules take them: each channel's byte
// within an ARGB word times the coverage (red 32 bits up, green 24, blue 16).
inline void SumsOf(const Sample& s, uint32_t sum[3])
{
    sum[0] = s.mRed << 16;
    sum[1] = s.mGreen << 8;
    sum[2] = s.mBlue;
}

constexpr int BYTE_TOP[3] = { 32, 24, 16 };

template <class L, RotatedRule Rule>
inline uint32_t ApplyRotated(const L& l, const RotatedPen& pen, const Sample& s, uint32_t d)
{
    uint32_t sum[3];
    SumsOf(s, sum);
    uint32_t v = 0;
    if constexpr (Rule == ROTATED_ADDITIVE) {
        const uint32_t* k = pen.mK;
        int b0 = l.BITS[0], b1 = l.BITS[1], b2 = l.BITS[2];
        uint32_t t[3] = { ((sum[0] >> (32 - b0)) * k[0]) >> 8, (sum[1] * k[1]) >> (24 - b1 + 8),
            (sum[2] * k[2]) >> (16 - b2 + 8) };
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t m = l.MASK[ch];
            int shift = l.SHIFT[ch];
            v |= static_cast<uint32_t>(pen.mTables.mTable[ch][t[ch] + ((d & m) >> shift)]) << shift;
        }
    } else {
        uint32_t inv = 256 - s.mCoverage;
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t m = l.MASK[ch];
            uint32_t source = Rule == ROTATED_NORMAL ? sum[ch] : (sum[ch] >> 8) * pen.mColorPlus1[ch];
            v |= ((source >> (BYTE_TOP[ch] - l.BITS[ch])) << l.SHIFT[ch]) + ((((d & m) * inv) >> 8) & m);
        }
    }
    return v;
}

template <class L, bool Palette, RotatedRule Rule>
void RotatedSpanOn(
    const L& l, const RotatedPen& pen, typename L::Pixel* dst, int u, int v, int cos16, int sin16, int count)
{
    using Pixel = typename L::Pixel;
    constexpr bool colored = Rule == ROTATED_NORMAL_COLORED;
    for (int k = 0; k < count; ++k, u += cos16, v += sin16) {
        Sample s = TakeSample<Palette, colored>(pen.mTaps, u, v);
        dst[k] = static_cast<Pixel>(ApplyRotated<L, Rule>(l, pen, s, dst[k]));
    }
}

template <class L, bool Palette, RotatedRule Rule>
void RotatedOn(const L& l, const SurfaceTarget& target, const RotatedPen& pen, const RectD& bounds, float x,
    float y, double angle, float centerX, float centerY, const Rect& sourceRect)
{
    using Pixel = typename L::Pixel;
    Steps steps = StepsOf(angle);
    int startRow = static_cast<int>(bounds.mY);
    int startCol = static_cast<int>(bounds.mX);
    // The first row begins at ((pitch x startRow) / n + startCol); each
    // further row pitch / n pixels later.
    Pixel* firstRow = SpanStart<L>(target, startRow, startCol);
    ptrdiff_t stride = RowStride<L>(target);
    WalkRows(bounds, x, y, angle, centerX, centerY, sourceRect, target.mPixels.mWidth, target.mPixels.mHeight,
        steps, [&](const RowSpan& row) {
            Pixel* dst = firstRow + static_cast<ptrdiff_t>(row.mDestY - startRow) * stride + row.mFirst;
            RotatedSpanOn<L, Palette, Rule>(
                l, pen, dst, row.mU, row.mV, steps.mCos16, steps.mSin16, row.mCount);
        });
}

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
    if (!RectInsideImage(sourceRect, source.mWidth, source.mHeight) || sourceRect.mWidth > MAX_ROTATED_SOURCE
        || sourceRect.mHeight > MAX_ROTATED_SOURCE)
        return;
    RectD bounds;
    Rect inside = ClipToImage(clip, target.mPixels.mWidth, target.mPixels.mHeight);
    if (!ComputeRotatedBounds(x, y, sourceRect, inside, angle, bounds, centerX, centerY))
        return;

    Color c = PixelBlend::Clamped(color);
    bool white = c == Color::White;
    RotatedPen pen { { source, sourceRect.mX, sourceRect.mY, static_cast<uint32_t>(c.mAlpha) },
        { static_cast<uint32_t>(c.mRed) + 1, static_cast<uint32_t>(c.mGreen) + 1,
            static_cast<uint32_t>(c.mBlue) + 1 },
        {}, TablesOf(target) };
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    pen.mK[0] = static_cast<uint32_t>(c.mRed) * a / 255;
    pen.mK[1] = static_cast<uint32_t>(c.mGreen) * a / 255;
    pen.mK[2] = static_cast<uint32_t>(c.mBlue) * a / 255;
    RotatedRule rule = drawMode != 0 ? ROTATED_ADDITIVE : (white ? ROTATED_NORMAL : ROTATED_NORMAL_COLORED);
    bool palette = source.mBits == nullptr;
    WithLayout(target, [&](const auto& l) {
        using L = std::decay_t<decltype(l)>;
        (palette ? PickRotated<L, true> : PickRotated<L, false>)(l, target, pen, rule, bounds, x, y, angle,
            centerX, centerY, sourceRect);
    });
}

} // namespace Kolvi
