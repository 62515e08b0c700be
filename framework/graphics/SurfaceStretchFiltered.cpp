#include "framework/graphics/FilteredStretch.h"
#include "framework/graphics/FilteredStretchSimd.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/SurfaceDraw.h"
#include "framework/graphics/SurfaceKernels.h"
#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/PixelBlend.h"
#include "framework/kernels/Sse2Ops.h"

#include <algorithm>
#include <emmintrin.h>
#include <type_traits>
#include <vector>

namespace Kolvi {

namespace {

// The temporary image's pixel for a filtered one and its native word: plain
// per pixel.
uint32_t NativeOfFiltered(uint32_t filtered, const NativeDisplay& display)
{
    FilteredStretch::Target ontoClear;
    ontoClear.mColor = Color::White;
    uint32_t pixel = 0;
    FilteredStretch::BlendPixel(pixel, filtered, ontoClear);
    return PremultiplyToNative(pixel, display);
}

} // namespace

bool FilteredStretch::Detail::IsEightBitChannels(const NativeDisplay& display)
{
    return display.mRedBits == 8 && display.mRedShift == 16 && display.mRedMask == 0xFF0000u
        && display.mGreenBits == 8 && display.mGreenShift == 8 && display.mGreenMask == 0xFF00u
        && display.mBlueBits == 8 && display.mBlueShift == 0 && display.mBlueMask == 0xFFu;
}

namespace Sse2Native {

#define KOLVI_NATIVE_TARGET KOLVI_SSE2
using Ops = Sse2Ops;
#include "framework/graphics/NativeWordsSimd.h"
#undef KOLVI_NATIVE_TARGET

} // namespace Sse2Native

namespace {

// NativeOfFiltered over a row, a vector at a time (see NativeWordsSimd.h).
void NativeRow(const uint32_t* filtered, uint32_t* words, int count, const NativeDisplay& display)
{
    int j = 0;
    if (GetPixelKernelLevel() == PIXELKERNEL_AVX2)
        j = FilteredStretch::Detail::NativeWordsAvx2(filtered, words, count, display);
    if (GetPixelKernelLevel() != PIXELKERNEL_SCALAR)
        j += Sse2Native::NativeWordsOf(filtered + j, words + j, count - j, display);
    for (; j < count; ++j)
        words[j] = NativeOfFiltered(filtered[j], display);
}

// The run lengths of the words' classes (AlphaClass or AdditiveClass, as
// classOf gives them), as BuildRunLengthRow makes them, in one pass from the
// right end.
template <typename ClassOf>
void RunLengths(const uint32_t* words, uint8_t* runs, int count, ClassOf classOf)
{
    int run = 0, previous = -1;
    for (int x = count - 1; x >= 0; --x) {
        int c = classOf(words[x]);
        run = c == previous ? std::min(run + 1, 255) : 1;
        previous = c;
        runs[x] = static_cast<uint8_t>(run);
    }
}

uint32_t ChannelOf(const Color& c, int channel)
{
    return static_cast<uint32_t>(channel == 0 ? c.mRed : (channel == 1 ? c.mGreen : c.mBlue));
}

// The vector row loops decide each pixel by its own native word, so the run
// blits hand them whole rows; here the rows go to them straight, with no
// runs to build. The window is the part of destClip on the surface, the part
// the blits would keep. False when the loops are not vector ones.
template <class L>
bool DrawDirect(const L& l, const SurfaceTarget& target, const NativeDisplay& display, MemoryImage& source,
    const RectD& srcPart, const Rect& destClip, const Color& color, int drawMode)
{
    using Pixel = typename L::Pixel;
    const bool additive = drawMode != DRAWMODE_NORMAL;
    auto kernels = SurfaceKernelsFor(l, additive && target.mStandardTables);
    if (!kernels.mVector)
        return false;
    int64_t left = std::max<int64_t>(destClip.mX, 0);
    int64_t top = std::max<int64_t>(destClip.mY, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(destClip.mX) + destClip.mWidth, target.mPixels.mWidth);
    int64_t bottom
        = std::min<int64_t>(static_cast<int64_t>(destClip.mY) + destClip.mHeight, target.mPixels.mHeight);
    if (right <= left || bottom <= top)
        return true;
    const Color c = PixelBlend::Clamped(color);
    const bool white = c == Color::White;
    SurfaceColorParams params { { 0, 0, 0 }, static_cast<uint32_t>(c.mAlpha) };
    for (int ch = 0; ch < 3; ++ch)
        params.mK[ch] = params.mAlpha * ChannelOf(c, ch) / 255;
    const SurfaceRules::Tables tables = SurfaceRules::TablesOf(target);
    const auto layout = AnyOf(l);
    // Native words of an eight-bit display come with the rows.
    const bool wordsGiven = FilteredStretch::Detail::IsEightBitChannels(display);
    FilteredStretch::Window window { static_cast<int>(top - destClip.mY), static_cast<int>(bottom - top),
        static_cast<int>(left - destClip.mX), static_cast<int>(right - left), wordsGiven };
    // White and normal onto 32-bit pixels, the rows are drawn where they are
    // made.
    FilteredStretch::BlendOnto over;
    if constexpr (std::is_same_v<L, SurfaceLayouts::Layout888>) {
        if (wordsGiven && white && !additive) {
            over = { static_cast<uint32_t*>(target.mPixels.mBits),
                static_cast<int>(target.mPixels.mPitch / static_cast<int>(sizeof(uint32_t))), static_cast<int>(left),
                destClip.mY };
            window.mOver = &over;
        }
    }
    std::vector<uint32_t> words(wordsGiven ? 0 : static_cast<size_t>(window.mColumns));
    FilteredStretch::StretchWindow(source, srcPart, destClip.mWidth, destClip.mHeight, window,
        [&](int row, const uint32_t* filtered, int count) {
            const uint32_t* w = filtered;
            if (!wordsGiven) {
                NativeRow(filtered, words.data(), count, display);
                w = words.data();
            }
            Pixel* dst = SurfaceLayouts::RowOf<L>(target, destClip.mY + row) + left;
            if (additive) {
                if (white)
                    kernels.mAddRow(dst, w, count, tables, layout);
                else
                    kernels.mAddColoredRow(dst, w, count, params, tables, layout);
            } else if (white) {
                kernels.mOverRow(dst, w, count, layout);
            } else {
                kernels.mColoredRow(dst, w, count, params, layout);
            }
        });
    return true;
}

} // namespace

// Each row becomes the row of the temporary image it stands for (the
// filtered pixels blended onto clear ones), its native words and runs, and
// goes through the blit that image would take (at the vector levels, through
// the row loops that blit ends in).
void SurfaceStretchFiltered(const SurfaceTarget& target, const NativeDisplay& display, MemoryImage& source,
    const RectD& srcPart, const Rect& destClip, const Color& color, int drawMode)
{
    if (!target.IsDrawable() || destClip.mWidth <= 0 || destClip.mHeight <= 0)
        return;
    bool drawn = false;
    SurfaceLayouts::WithLayout(target, [&](const auto& l) {
        drawn = DrawDirect(l, target, display, source, srcPart, destClip, color, drawMode);
    });
    if (drawn)
        return;
    const bool additive = drawMode != DRAWMODE_NORMAL;
    std::vector<uint32_t> words(static_cast<size_t>(destClip.mWidth));
    std::vector<uint8_t> runs(words.size());
    FilteredStretch::StretchRows(
        source, srcPart, destClip.mWidth, destClip.mHeight, [&](int row, const uint32_t* filtered, int count) {
            NativeRow(filtered, words.data(), count, display);
            if (additive)
                RunLengths(words.data(), runs.data(), count, AdditiveClass);
            else
                RunLengths(words.data(), runs.data(), count, AlphaClass);
            NativeSource line;
            line.mWords = words.data();
            line.mRuns = runs.data();
            line.mWidth = count;
            line.mHeight = 1;
            const Rect part(0, 0, count, 1);
            if (additive)
                SurfaceBlitAdditiveRuns(target, line, destClip.mX, destClip.mY + row, part, color, false);
            else
                SurfaceBlitRuns(target, line, destClip.mX, destClip.mY + row, part, color, false);
        });
}

} // namespace Kolvi
