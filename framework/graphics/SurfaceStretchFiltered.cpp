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

#include <algorithm>
#include <emmintrin.h>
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

// One channel of four premultiplied pixels (0x00RRGGBB) cut to the display's
// width and moved into place.
inline __m128i NarrowChannel(__m128i p, int position, uint32_t mask, int bits, int shift)
{
    __m128i c = _mm_and_si128(_mm_srl_epi32(p, _mm_cvtsi32_si128(position)), _mm_set1_epi32(0xFF));
    if (bits < 8)
        c = _mm_srl_epi32(c, _mm_cvtsi32_si128(8 - bits));
    return _mm_and_si128(_mm_sll_epi32(c, _mm_cvtsi32_si128(shift)), _mm_set1_epi32(static_cast<int>(mask)));
}

} // namespace

bool FilteredStretch::Detail::IsEightBitChannels(const NativeDisplay& display)
{
    return display.mRedBits == 8 && display.mRedShift == 16 && display.mRedMask == 0xFF0000u
        && display.mGreenBits == 8 && display.mGreenShift == 8 && display.mGreenMask == 0xFF00u
        && display.mBlueBits == 8 && display.mBlueShift == 0 && display.mBlueMask == 0xFFu;
}

namespace {

// NativeOfFiltered over a row, four pixels at a time. Onto a clear pixel a
// filtered pixel of alpha a > 0 keeps a and gives each channel c * 255 / 256,
// which is c - 1 for c > 0; the native word premultiplies each channel by
// (a + 1) / 256 and cuts it to the display's width.
void NativeRow(const uint32_t* filtered, uint32_t* words, int count, const NativeDisplay& display)
{
    int j = 0;
    if (GetPixelKernelLevel() == PIXELKERNEL_AVX2)
        j = FilteredStretch::Detail::NativeWordsAvx2(filtered, words, count, display);
    if (GetPixelKernelLevel() != PIXELKERNEL_SCALAR) {
        const __m128i zero = _mm_setzero_si128();
        const bool eightBits = FilteredStretch::Detail::IsEightBitChannels(display);
        for (; j + 4 <= count; j += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filtered + j));
            __m128i a = _mm_srli_epi32(s, 24);
            __m128i clear = _mm_cmpeq_epi32(a, zero);
            __m128i t = _mm_andnot_si128(clear, _mm_subs_epu8(s, _mm_set1_epi32(0x00010101)));
            __m128i a1 = _mm_add_epi32(a, _mm_set1_epi32(1));
            a1 = _mm_or_si128(a1, _mm_slli_epi32(a1, 16));
            __m128i br = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(t, _mm_set1_epi32(0x00FF00FF)), a1), 8);
            __m128i ga = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(t, 8), a1), 8);
            __m128i p = _mm_or_si128(br, _mm_slli_epi32(_mm_and_si128(ga, _mm_set1_epi32(0xFF)), 8));
            __m128i alpha = _mm_and_si128(t, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
            __m128i native = eightBits ? _mm_or_si128(alpha, p)
                                       : _mm_or_si128(alpha,
                                           _mm_or_si128(NarrowChannel(p, 16, display.mRedMask, display.mRedBits,
                                                            display.mRedShift),
                                               _mm_or_si128(NarrowChannel(p, 8, display.mGreenMask,
                                                                display.mGreenBits, display.mGreenShift),
                                                   NarrowChannel(p, 0, display.mBlueMask, display.mBlueBits,
                                                       display.mBlueShift))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(words + j), native);
        }
    }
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
    FilteredStretch::Window window { static_cast<int>(top - destClip.mY), static_cast<int>(bottom - top),
        static_cast<int>(left - destClip.mX), static_cast<int>(right - left) };
    std::vector<uint32_t> words(static_cast<size_t>(window.mColumns));
    FilteredStretch::StretchWindow(source, srcPart, destClip.mWidth, destClip.mHeight, window,
        [&](int row, const uint32_t* filtered, int count) {
            NativeRow(filtered, words.data(), count, display);
            Pixel* dst = SurfaceLayouts::RowOf<L>(target, destClip.mY + row) + left;
            if (additive) {
                if (white)
                    kernels.mAddRow(dst, words.data(), count, tables, layout);
                else
                    kernels.mAddColoredRow(dst, words.data(), count, params, tables, layout);
            } else if (white) {
                kernels.mOverRow(dst, words.data(), count, layout);
            } else {
                kernels.mColoredRow(dst, words.data(), count, params, layout);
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
