/*
 * Stretches part of a source image onto a rectangle of a surface, taking one source pixel for each
 * destination pixel, with no filtering. SurfaceStretch checks its input, turns the source part
 * into fixed-point starts and steps, reduces the colour to multipliers and picks a blend rule.
 * Layout, palette use, mirroring and rule then become template arguments, so the pixel loops need
 * not decide them again. Normal white drawing tries the vector rows of StretchLines first;
 * StretchOn draws everything else pixel by pixel. Neither loop checks bounds, so both depend on
 * the checks made before them.
 */
#include "framework/graphics/ColumnPicker.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/graphics/SurfaceBlitPlace.h"
#include "framework/graphics/SurfaceDraw.h"
#include "framework/graphics/SurfaceKernels.h"
#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"
#include "framework/kernels/PixelBlend.h"

#include <cmath>
#include <vector>

namespace Kolvi {

using namespace SurfaceLayouts;
using namespace SurfaceRules;

namespace {

enum StretchRule {
    STRETCH_NORMAL,
    STRETCH_NORMAL_COLORED,
    STRETCH_ADDITIVE,
    STRETCH_ADDITIVE_COLORED,
};

// Positions and steps are 16.16 fixed point. Drawing 4 source columns 8 wide gives mStepX = 4 *
// 65536 / 8 = 32768, half a source pixel, so the sampled columns run 0, 0, 1, 1 and on to 3, 3.
struct StretchSetup {
    int mX0;
    int mY0;
    int mStepX;
    int mStepY;
    // Red, green and blue, each already multiplied by the colour's alpha: alpha 128 and red 128
    // give 128 * 128 / 255 = 64.
    uint32_t mK[3];
    uint32_t mColorAlpha;
};

// (int) v for a value that must fit a signed 32-bit integer; false when it does not.
bool Truncate(double v, int& out)
{
    // The range test is negated so that NaN, which fails both comparisons, is refused as well. The
    // cast drops the fraction toward zero, which is why the lower bound lies one below the
    // smallest int.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return false;
    out = static_cast<int>(v);
    return true;
}

// Whether count samples from start by step (16.16) stay within 0..size - 1.
bool SamplesInside(int start, int step, int count, int size)
{
    // The product is 64-bit because step times count can pass 32 bits. With start and step not
    // negative the last sample is the furthest, so testing it covers the others: 7 * 32768 >> 16 =
    // 3 fits a size of 4.
    int64_t last = start + static_cast<int64_t>(step) * (count - 1);
    return start >= 0 && step >= 0 && (last >> 16) < size;
}

// In a palette source mIndices holds the pixels and mWords is the table they index; otherwise
// mWords holds the pixels themselves, row after row. That is why only one of the two pointers
// takes the row offset.
template <class L, bool Palette, StretchRule Rule, bool Mirrored>
void StretchOn(const L& l, const SurfaceTarget& target, const NativeSource& source, const Rect& destClip,
    const StretchSetup& setup)
{
    using Pixel = typename L::Pixel;
    Tables tables = TablesOf(target);
    const uint32_t* k = setup.mK;
    Pixel* firstRow = SpanStart<L>(target, destClip.mY, destClip.mX);
    ptrdiff_t stride = RowStride<L>(target);
    // 64-bit, because the step added after the last row can carry the position beyond an int.
    int64_t fy = setup.mY0;
    size_t width = static_cast<size_t>(source.mWidth);
    for (int i = 0; i < destClip.mHeight; ++i, fy += setup.mStepY) {
        Pixel* rowStart = firstRow + i * stride;
        size_t rowOffset = static_cast<size_t>(fy >> 16) * width;
        const uint32_t* words = source.mWords + (Palette ? 0 : rowOffset);
        const uint8_t* indices = Palette ? source.mIndices + rowOffset : nullptr;
        int64_t fx = setup.mX0;
        for (int j = 0; j < destClip.mWidth; ++j, fx += setup.mStepX) {
            size_t column = static_cast<size_t>(fx >> 16);
            uint32_t s = Palette ? source.mWords[indices[column]] : words[column];
            // Mirroring reverses the side written to while the source is still walked left to
            // right: with a width of 4, j = 0 writes column 3.
            Pixel& d = rowStart[Mirrored ? destClip.mWidth - 1 - j : j];
            if constexpr (Rule == STRETCH_NORMAL) {
                if ((s >> 24) != 0)
                    d = static_cast<Pixel>(OverNative(l, d, s));
            } else if constexpr (Rule == STRETCH_NORMAL_COLORED) {
                // Both alphas combine, rounding down: 128 and 128 give 64, so 192 is passed on as
                // the remainder, while 1 and 254 give 0 and the pixel stays as it is.
                uint32_t a = ((s >> 24) * setup.mColorAlpha) / 255;
                if (a != 0)
                    d = static_cast<Pixel>(ColoredNative(l, d, s, k, 256 - a));
            } else if constexpr (Rule == STRETCH_ADDITIVE) {
                // The whole word is tested, not its alpha, so a word with zero alpha but some
                // colour is still added.
                if (s != 0)
                    d = static_cast<Pixel>(AddNative(l, d, s, tables));
            } else {
                if (s != 0)
                    d = static_cast<Pixel>(AddNativeColored(l, d, s, k, tables));
            }
        }
    }
}

// The normal white stretch with the vector row loops: each destination row
// takes its source words into a line (in destination order), and the blend
// of native words, whose rule is this one's, draws the line. Rows that sample
// the same source row share the line.
template <class L, bool Palette, bool Mirrored>
bool StretchLines(const L& l, const SurfaceTarget& target, const NativeSource& source, const Rect& destClip,
    const StretchSetup& setup)
{
    auto kernels = SurfaceKernelsFor(l);
    // Leaves before anything is drawn, so PickRule can run StretchOn over the full rectangle
    // instead.
    if (!kernels.mVector)
        return false;
    using Pixel = typename L::Pixel;
    int width = destClip.mWidth;
    std::vector<int32_t> columns(static_cast<size_t>(width));
    int64_t fx = setup.mX0;
    for (int j = 0; j < width; ++j, fx += setup.mStepX)
        columns[static_cast<size_t>(Mirrored ? width - 1 - j : j)] = static_cast<int32_t>(fx >> 16);
    std::vector<uint32_t> line(static_cast<size_t>(width));
    ColumnPicker picker(columns.data(), width, GetPixelKernelLevel());
    const uint32_t* words = nullptr;
    auto layout = AnyOf(l);
    Pixel* firstRow = SpanStart<L>(target, destClip.mY, destClip.mX);
    ptrdiff_t stride = RowStride<L>(target);
    int64_t fy = setup.mY0;
    // Sampled rows are not negative, so -1 matches none of them and the first pass always fetches
    // its words.
    int64_t lineRow = -1;
    for (int i = 0; i < destClip.mHeight; ++i, fy += setup.mStepY) {
        int64_t row = fy >> 16;
        if (row != lineRow) {
            size_t rowOffset = static_cast<size_t>(row) * static_cast<size_t>(source.mWidth);
            if constexpr (Palette) {
                for (int j = 0; j < width; ++j)
                    line[static_cast<size_t>(j)]
                        = source.mWords[source.mIndices[rowOffset + static_cast<size_t>(columns[j])]];
                words = line.data();
            } else {
                // Pick receives line as a buffer, but the pointer it returns is the one to draw
                // from. It is kept for the following rows that sample the same source row.
                words = picker.Pick(source.mWords + rowOffset, line.data());
            }
            lineRow = row;
        }
        kernels.mOverRow(firstRow + i * stride, words, width, layout);
    }
    return true;
}

// Turns the run-time rule into a template argument. Only the normal white rule has a row version
// to try first.
template <class L, bool Palette, bool Mirrored>
void PickRule(const L& l, const SurfaceTarget& target, const NativeSource& source, const Rect& destClip,
    const StretchSetup& setup, StretchRule rule)
{
    switch (rule) {
    case STRETCH_NORMAL:
        if (!StretchLines<L, Palette, Mirrored>(l, target, source, destClip, setup))
            StretchOn<L, Palette, STRETCH_NORMAL, Mirrored>(l, target, source, destClip, setup);
        break;
    case STRETCH_NORMAL_COLORED:
        StretchOn<L, Palette, STRETCH_NORMAL_COLORED, Mirrored>(l, target, source, destClip, setup);
        break;
    case STRETCH_ADDITIVE:
        StretchOn<L, Palette, STRETCH_ADDITIVE, Mirrored>(l, target, source, destClip, setup);
        break;
    case STRETCH_ADDITIVE_COLORED:
        StretchOn<L, Palette, STRETCH_ADDITIVE_COLORED, Mirrored>(l, target, source, destClip, setup);
        break;
    }
}

} // namespace

void SurfaceStretch(const SurfaceTarget& target, const NativeSource& source, const Rect& destClip,
    const RectD& srcPart, const Color& color, bool additive, bool mirrored)
{
    if (!target.IsDrawable() || !SurfaceBlitDetail::NativeSourceUsable(source, false))
        return;
    // destClip must lie wholly on the surface, as nothing is clipped here. Requiring positive
    // sizes also keeps the step divisions below from dividing by zero.
    if (destClip.mWidth <= 0 || destClip.mHeight <= 0
        || !RectInsideImage(destClip, target.mPixels.mWidth, target.mPixels.mHeight))
        return;
    StretchSetup setup {};
    // Truncated steps fall short of the end rather than past it: 4 columns drawn 3 wide give
    // 87381, which samples columns 0, 1 and 2.
    if (!Truncate(srcPart.mY * 65536, setup.mY0)
        || !Truncate(srcPart.mWidth * 65536 / destClip.mWidth, setup.mStepX)
        || !Truncate(srcPart.mHeight * 65536 / destClip.mHeight, setup.mStepY)
        || !Truncate(srcPart.mX * 65536, setup.mX0))
        return;
    // Every sample must lie inside the source.
    if (!SamplesInside(setup.mX0, setup.mStepX, destClip.mWidth, source.mWidth)
        || !SamplesInside(setup.mY0, setup.mStepY, destClip.mHeight, source.mHeight))
        return;
    // Clamping comes before the white test, so the choice of rule and the multipliers rest on the
    // same values.
    Color c = PixelBlend::Clamped(color);
    bool white = c == Color::White;
    setup.mColorAlpha = static_cast<uint32_t>(c.mAlpha);
    setup.mK[0] = setup.mColorAlpha * static_cast<uint32_t>(c.mRed) / 255;
    setup.mK[1] = setup.mColorAlpha * static_cast<uint32_t>(c.mGreen) / 255;
    setup.mK[2] = setup.mColorAlpha * static_cast<uint32_t>(c.mBlue) / 255;
    StretchRule rule = additive ? (white ? STRETCH_ADDITIVE : STRETCH_ADDITIVE_COLORED)
                                : (white ? STRETCH_NORMAL : STRETCH_NORMAL_COLORED);
    bool palette = source.IsPalette();
    WithLayout(target, [&](const auto& l) {
        using L = std::decay_t<decltype(l)>;
        if (palette)
            (mirrored ? PickRule<L, true, true> : PickRule<L, true, false>)(l, target, source, destClip,
                setup, rule);
        else
            (mirrored ? PickRule<L, false, true> : PickRule<L, false, false>)(l, target, source, destClip,
                setup, rule);
    });
}

} // namespace Kolvi
