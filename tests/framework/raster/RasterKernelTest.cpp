// Each vector kernel against the scalar loops on long spans, so that full
// vectors, tails and every mix of skipped, opaque and blended pixels occur.

#include "RasterTestSupport.h"

#include "framework/raster/RasterScan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Kolvi;
using namespace Kolvi::RasterScan;

namespace {

// Each word takes two draws, one for its value and one for the one-in-three choice that forces the
// top byte to 0xFF. The other words keep whatever top byte came up. The caller's generator
// advances, so one more draw here would change all the data that follows.
std::vector<uint32_t> Words(std::mt19937& random, int n)
{
    std::vector<uint32_t> words(static_cast<size_t>(n));
    for (uint32_t& w : words) {
        w = random();
        if (random() % 3 == 0)
            w |= 0xFF000000u; // opaque destinations take the fast path
    }
    return words;
}

// The style is drawn once per span: 0 gives all skipped, 1 all opaque, 2 all blended, and 3 draws
// the kind again for each pixel. The uniform styles fill whole vector groups with one kind, which
// independent draws would seldom do for eight pixels in a row.
std::vector<uint32_t> Codes(std::mt19937& random, int n)
{
    std::vector<uint32_t> codes(static_cast<size_t>(n));
    const int style = int(random() % 4);
    for (uint32_t& c : codes) {
        switch (style == 3 ? random() % 3 : uint32_t(style)) {
        case 0:
            c = CODE_SKIP;
            break;
        case 1:
            c = CODE_OPAQUE;
            break;
        default:
            c = random() % 240;
            break;
        }
    }
    return codes;
}

// Pixel has to be the storage type of Format: 32 bits for ARGB and RGB, 16 bits for 565 and 555. A
// failed assertion leaves only this function, so the caller still goes on to the other formats and
// kernels.
template <unsigned Format, bool Premultiplied, class Pixel>
void CheckCombine(RasterKernel kernel, std::mt19937& random)
{
    for (int trial = 0; trial < 300; ++trial) {
        // Lengths run from 0 to 69, so an empty span has to work as well.
        const int n = int(random() % 70);
        std::vector<uint32_t> sources = Words(random, n), codes = Codes(random, n);
        if (Premultiplied) {
            // P never exceeds its alpha in a channel.
            for (int i = 0; i < n; ++i) {
                // A code of 256 or more is no alpha, so the cap becomes 255 and changes nothing.
                // Code 100 turns the source 0xFFC83264 into 0xFF643264: 200 comes down to 100,
                // while 50 and 100 stay.
                uint32_t a = codes[i] < 256 ? codes[i] : 255;
                uint32_t p = sources[i];
                auto cap = [a](uint32_t c) { return c > a ? a : c; };
                sources[i] = (p & 0xFF000000u) | cap((p >> 16) & 0xFF) << 16 | cap((p >> 8) & 0xFF) << 8
                    | cap(p & 0xFF);
            }
        }
        // There is one pixel more than the span. Both combines are told n, so a kernel that stores
        // a whole vector over a short tail can be caught in that last element.
        std::vector<uint32_t> words = Words(random, n + 1);
        // The iterator constructor converts each word to Pixel, so a 16-bit format keeps the low
        // half. Both buffers must start equal, because blending reads the destination.
        std::vector<Pixel> vectorised(words.begin(), words.end()), scalar = vectorised;
        Combine<Format, Premultiplied>(vectorised.data(), sources.data(), codes.data(), n, kernel);
        CombineScalar<Format, Premultiplied>(scalar.data(), sources.data(), codes.data(), n);
        ASSERT_EQ(vectorised, scalar) << "format " << Format << " kernel " << kernel << " n " << n;
    }
}

} // namespace

TEST(RasterKernels, CombineMatchesScalar)
{
    // With a fixed seed a failure repeats on the next run. The generator runs on through kernels
    // and formats, so each combination gets spans of its own.
    std::mt19937 random(99);
    for (RasterKernel kernel : RasterTest::AvailableKernels()) {
        CheckCombine<RASTER_VARIANT_ARGB, false, uint32_t>(kernel, random);
        CheckCombine<RASTER_VARIANT_ARGB, true, uint32_t>(kernel, random);
        CheckCombine<RASTER_VARIANT_RGB, false, uint32_t>(kernel, random);
        CheckCombine<RASTER_VARIANT_RGB, true, uint32_t>(kernel, random);
        CheckCombine<RASTER_VARIANT_565, false, uint16_t>(kernel, random);
        CheckCombine<RASTER_VARIANT_565, true, uint16_t>(kernel, random);
        CheckCombine<RASTER_VARIANT_555, false, uint16_t>(kernel, random);
        CheckCombine<RASTER_VARIANT_555, true, uint16_t>(kernel, random);
    }
}

TEST(RasterKernels, TexelFetchMatchesScalar)
{
    std::mt19937 random(5);
    for (RasterKernel kernel : RasterTest::AvailableKernels()) {
        for (int trial = 0; trial < 400; ++trial) {
            const int width = 1 + int(random() % 20), height = 1 + int(random() % 20);
            std::vector<uint32_t> texels(size_t(width) * height);
            for (uint32_t& t : texels)
                t = random();
            Context c;
            c.mTexels = texels.data();
            c.mWidth = uint32_t(width);
            c.mTexelCount = uint32_t(texels.size());
            // This is the first index whose neighbour one row down and one to the right lies
            // outside. For 5 by 4 texels it is 20 - 5 - 1 = 14: index 13 reaches 19, the last
            // texel, and 14 would reach 20. Textures too small for such a neighbour get 0, since
            // the unsigned subtraction could wrap.
            c.mFilterLimit = c.mTexelCount > c.mWidth + 1 ? c.mTexelCount - c.mWidth - 1 : 0;
            // Coordinates run from well before the texture to well past it.
            const uint32_t u = uint32_t(int32_t(random() % uint32_t((width + 4) << 16)) - (2 << 16));
            // Coordinates have 16 fraction bits, so for a height of 5 this runs from -2.0 to just
            // under 7.0. The subtraction is signed and the result is cast back, so positions
            // before the texture arrive as large unsigned words.
            const uint32_t v = uint32_t(int32_t(random() % uint32_t((height + 4) << 16)) - (2 << 16));
            // Steps lie between -1.5 and just under 1.5 texels a pixel, so spans walk backwards,
            // linger on a texel or jump over some.
            const uint32_t du = uint32_t(int32_t(random() % 0x30000) - 0x18000);
            const uint32_t dv = uint32_t(int32_t(random() % 0x30000) - 0x18000);
            const int n = 1 + int(random() % 64);
            for (bool filter : { false, true }) {
                std::vector<uint32_t> fast(static_cast<size_t>(n)), slow(static_cast<size_t>(n));
                // The filter flag is a template argument, so the loop variable has to choose
                // between two separate instantiations.
                if (filter) {
                    FetchTexels<true>(c, u, v, du, dv, fast.data(), n, kernel);
                    FetchTexels<true>(c, u, v, du, dv, slow.data(), n, RASTER_KERNEL_SCALAR);
                } else {
                    FetchTexels<false>(c, u, v, du, dv, fast.data(), n, kernel);
                    FetchTexels<false>(c, u, v, du, dv, slow.data(), n, RASTER_KERNEL_SCALAR);
                }
                ASSERT_EQ(fast, slow) << "kernel " << kernel << " filter " << filter << " trial " << trial;
            }
        }
    }
}

namespace {

// The fetch of every kernel against the scalar one for one texture, from
// (u, v) stepping by (du, dv), for every count up to 40.
void CheckFetchCounts(const std::vector<uint32_t>& texels, uint32_t width, uint32_t u, uint32_t v,
    uint32_t du, uint32_t dv, const char* what)
{
    Context c;
    // data() of an empty vector may or may not be null, so null is passed explicitly to give the
    // empty case one fixed form.
    c.mTexels = texels.empty() ? nullptr : texels.data();
    c.mWidth = width;
    c.mTexelCount = uint32_t(texels.size());
    // The sum is made in 64 bits so that mWidth + 1 cannot wrap. With no texels and a width of 4,
    // 0 > 5 is false and the limit is 0, where the bare subtraction would wrap to a huge index.
    c.mFilterLimit = uint64_t(c.mTexelCount) > uint64_t(c.mWidth) + 1 ? c.mTexelCount - c.mWidth - 1 : 0;
    for (RasterKernel kernel : RasterTest::AvailableKernels()) {
        for (int n = 1; n <= 40; ++n) {
            for (bool filter : { false, true }) {
                // The element after the span holds a marker that neither fetch may touch.
                std::vector<uint32_t> fast(size_t(n) + 1, 0xDEADBEEFu), slow = fast;
                if (filter) {
                    FetchTexels<true>(c, u, v, du, dv, fast.data(), n, kernel);
                    FetchTexels<true>(c, u, v, du, dv, slow.data(), n, RASTER_KERNEL_SCALAR);
                } else {
                    FetchTexels<false>(c, u, v, du, dv, fast.data(), n, kernel);
                    FetchTexels<false>(c, u, v, du, dv, slow.data(), n, RASTER_KERNEL_SCALAR);
                }
                ASSERT_EQ(fast, slow) << what << " kernel " << kernel << " n " << n << " filter " << filter;
                // Comparing the two buffers would miss an overrun that both fetches make in the
                // same way, so the marker itself is checked too.
                ASSERT_EQ(fast[size_t(n)], 0xDEADBEEFu) << what << " wrote past the span";
            }
        }
    }
}

// The odd multiplier gives different low 24 bits for every index below 2^24, and the XOR touches
// only the top byte. No two texels of a texture used here are therefore equal, and a read from the
// wrong index shows up as a wrong word.
std::vector<uint32_t> Pattern(size_t count)
{
    std::vector<uint32_t> texels(count);
    for (size_t i = 0; i < count; ++i)
        texels[i] = uint32_t(i * 0x9E3779B9u) ^ uint32_t(i << 24);
    return texels;
}

} // namespace

// Runs that start or end across each edge of the texture, walk along its
// last row and column, step backwards or not at all, and every count around
// the groups of four and eight: each group and each short tail.
TEST(RasterKernels, TexelFetchEdgesAndCountsMatchScalar)
{
    // Starts and steps are signed so that the table can hold negative values. The casts at the
    // call keep the bits: a step of -0x9000 is passed as 0xFFFF7000.
    struct Case {
        int mWidth, mHeight;
        int32_t mU, mV, mDu, mDv;
        const char* mWhat;
    };
    // In the second row u starts near -2.93 and grows by 0.375 a pixel. Pixel 8, counted from 0,
    // is the first inside, at 0x1234, so counts up to 8 start wholly to the left of the texture
    // and longer ones cross its edge.
    const Case cases[] = {
        { 7, 5, 0, 0, 0x10000, 0, "along the first row" },
        { 7, 5, -3 * 0x10000 + 0x1234, 0x8000, 0x6000, 0x800, "in from the left" },
        { 7, 5, 5 << 16, 4 << 16, 0x4000, 0, "along the last row, out at the right" },
        { 7, 5, 6 << 16, -(1 << 16), 0, 0x3000, "down the last column, through the bottom" },
        { 7, 5, 6 << 16, 6 << 16, -0x9000, -0x7000, "backwards from past the corner" },
        { 7, 5, 0x8000, 0x8000, 0, 0, "one texel" },
        { 1, 9, 0, -0x20000, 0x1000, 0x4000, "one column" },
        { 9, 1, -0x10000, 0, 0x5000, 0x100, "one row" },
        { 16, 16, 0x7FFF0000, 0x7FFF0000, 0x10000, 0x10000, "far past the texture" },
        { 16, 16, int32_t(0x80000000u), 3 << 16, 0x10000, 0, "at the lowest coordinate" },
        { 65535, 2, 65530 << 16, 0, 0x10000, 0x800, "the widest 16-bit row" },
        { 65536, 2, 65530 << 16, 0, 0x10000, 0x800, "a row too wide for 16 bits" },
        { 70001, 1, 3 << 16, 0, 0x123456, 0, "a wide row, long steps" },
    };
    for (const Case& t : cases) {
        const std::vector<uint32_t> texels = Pattern(size_t(t.mWidth) * size_t(t.mHeight));
        CheckFetchCounts(texels, uint32_t(t.mWidth), uint32_t(t.mU), uint32_t(t.mV), uint32_t(t.mDu),
            uint32_t(t.mDv), t.mWhat);
        // An assertion in CheckFetchCounts returns from that helper alone, so the loop has to stop
        // itself here.
        if (HasFatalFailure())
            return;
    }
    // No texels at all: every fetch reads 0.
    CheckFetchCounts({}, 4, 0, 0, 0x10000, 0x10000, "an empty texture");
}

// The blend over opaque destinations, where L is 256 unless a is 0: every
// effective alpha, every destination byte, every count up to 20, and groups
// that mix skipped, opaque, a = 0 and translucent pixels with destinations
// that are not opaque.
TEST(RasterKernels, CombineOverOpaqueDestinationsMatchesScalar)
{
    std::mt19937 random(7);
    for (RasterKernel kernel : RasterTest::AvailableKernels()) {
        // A code below 240 is the alpha itself. Filling the span with a single one gives groups
        // that hold no skipped or opaque pixel.
        for (uint32_t alpha = 0; alpha < 240; ++alpha) {
            for (int n = 1; n <= 20; ++n) {
                const size_t count = static_cast<size_t>(n);
                std::vector<uint32_t> sources(count), codes(count, alpha), pixels(count + 1);
                // This loop includes index n, the pixel after the span, which the next loop leaves
                // alone. Values change with i and alpha, so results that land in the wrong lane
                // stand out.
                for (int i = 0; i <= n; ++i)
                    pixels[size_t(i)] = 0xFF000000u | uint32_t(i * 0x0B0D0F + alpha * 0x010101) % 0x1000000u;
                for (int i = 0; i < n; ++i) {
                    // Bytes 0, 1 and 255 as well as any other.
                    const uint32_t byte = uint32_t(i) % 4 == 0 ? 0 : uint32_t(i) % 4 == 1 ? 1 : 255;
                    // The edge value goes into the lowest byte of the source and the second byte
                    // of the destination, so in each channel it meets an ordinary value on the
                    // other side. For i = 1 both of those bytes are 1.
                    sources[size_t(i)] = (random() & 0xFFFF00u) | byte;
                    pixels[size_t(i)] = (pixels[size_t(i)] & 0xFFFF00FFu) | (byte << 8);
                }
                for (bool premultiplied : { false, true }) {
                    std::vector<uint32_t> source = sources;
                    // ANDing a byte with alpha can never give more than alpha, which keeps the
                    // premultiplied rule without a comparison. At alpha 128 the byte 0xFF becomes
                    // 0x80 and 0x7F becomes 0; at alpha 0 the source is cleared.
                    if (premultiplied)
                        for (uint32_t& p : source)
                            p &= alpha * 0x010101u;
                    std::vector<uint32_t> fast = pixels, slow = pixels;
                    if (premultiplied) {
                        Combine<RASTER_VARIANT_ARGB, true>(
                            fast.data(), source.data(), codes.data(), n, kernel);
                        CombineScalar<RASTER_VARIANT_ARGB, true>(slow.data(), source.data(), codes.data(), n);
                    } else {
                        Combine<RASTER_VARIANT_ARGB, false>(
                            fast.data(), source.data(), codes.data(), n, kernel);
                        CombineScalar<RASTER_VARIANT_ARGB, false>(
                            slow.data(), source.data(), codes.data(), n);
                    }
                    ASSERT_EQ(fast, slow) << "kernel " << kernel << " alpha " << alpha << " n " << n;
                }
            }
        }
        // Mixed groups: one code of each kind in every position, and one
        // destination in a group that is not opaque.
        const uint32_t kinds[] = { CODE_SKIP, CODE_OPAQUE, 0, 1, 128, 239 };
        for (int trial = 0; trial < 2000; ++trial) {
            const int n = 1 + int(random() % 24);
            const size_t count = static_cast<size_t>(n);
            std::vector<uint32_t> sources(count), codes(count), pixels(count);
            for (int i = 0; i < n; ++i) {
                sources[size_t(i)] = random();
                codes[size_t(i)] = kinds[random() % 6];
                // One pixel in eight keeps a random top byte. A group of eight then has at least
                // one such pixel in about two cases of three, as 1 - (7/8)^8 is 0.66, and the
                // remaining groups are opaque throughout.
                pixels[size_t(i)] = random() | (random() % 8 == 0 ? 0u : 0xFF000000u);
            }
            std::vector<uint32_t> fast = pixels, slow = pixels;
            Combine<RASTER_VARIANT_ARGB, false>(fast.data(), sources.data(), codes.data(), n, kernel);
            CombineScalar<RASTER_VARIANT_ARGB, false>(slow.data(), sources.data(), codes.data(), n);
            ASSERT_EQ(fast, slow) << "kernel " << kernel << " trial " << trial;
        }
    }
}

// Texels that are their own sources, coded in the combine pass, against the
// staged codes and the scalar combine: alphas at and around the skip and
// opaque thresholds, and counts on both sides of each group of eight.
namespace {

// The texel combine of one kernel level: SSE2 for any count, AVX2 from 16.
void CombineTexels(
    RasterKernel kernel, bool argb, uint32_t* p, const uint32_t* texels, int n, bool premultiplied)
{
    // The function is taken straight from the level's table, without going through Combine, so the
    // caller must keep to the counts that the level accepts. The texels are passed twice, as
    // sources and in place of codes.
    const VectorKernels* vector = LevelKernels(kernel);
    ASSERT_NE(vector, nullptr);
    (argb ? vector->mCombineArgb : vector->mCombineRgb)[premultiplied][true](p, texels, texels, n);
}

} // namespace

TEST(RasterKernels, TexelCombineMatchesCodedScalar)
{
    std::mt19937 random(11);
    // 8 is the last skipped alpha and 9 the first blended one; 239 is the last blended and 240 the
    // first opaque.
    const uint32_t alphas[] = { 0, 8, 9, 10, 128, 238, 239, 240, 241, 255 };
    for (RasterKernel kernel : RasterTest::AvailableKernels()) {
        // CombineTexels needs a table of vector functions, and the scalar loops serve as the
        // expected result here.
        if (kernel == RASTER_KERNEL_SCALAR)
            continue;
        for (int n = kernel == RASTER_KERNEL_AVX2 ? 16 : 1; n <= 70; ++n) {
            for (int trial = 0; trial < 30; ++trial) {
                const size_t count = static_cast<size_t>(n);
                std::vector<uint32_t> texels(count), codes(count), pixels(count + 1);
                for (size_t i = 0; i < count; ++i) {
                    const uint32_t alpha = alphas[random() % 10];
                    texels[i] = alpha << 24 | (random() & 0xFFFFFFu);
                    // These are the codes the vector pass must work out for itself from the top
                    // byte. Both source forms share them, because premultiplying below leaves the
                    // alpha as it is.
                    codes[i] = alpha <= 8 ? CODE_SKIP : alpha >= 240 ? CODE_OPAQUE : alpha;
                }
                for (uint32_t& p : pixels)
                    p = random() | (random() % 4 == 0 ? 0u : 0xFF000000u);
                for (bool premultiplied : { false, true }) {
                    std::vector<uint32_t> sources = texels;
                    // The mask repeats alpha in the colour bytes and is all ones in the top byte.
                    // 0x80FFFF7F is masked with 0xFF808080 and becomes 0x80808000: no colour
                    // exceeds alpha, and the alpha survives for coding.
                    if (premultiplied)
                        for (uint32_t& t : sources)
                            t &= (t >> 24) * 0x01010101u | 0xFF000000u;
                    for (bool argb : { true, false }) {
                        std::vector<uint32_t> fast = pixels, slow = pixels;
                        CombineTexels(kernel, argb, fast.data(), sources.data(), n, premultiplied);
                        if (argb) {
                            if (premultiplied)
                                CombineScalar<RASTER_VARIANT_ARGB, true>(
                                    slow.data(), sources.data(), codes.data(), n);
                            else
                                CombineScalar<RASTER_VARIANT_ARGB, false>(
                                    slow.data(), sources.data(), codes.data(), n);
                        } else {
                            if (premultiplied)
                                CombineScalar<RASTER_VARIANT_RGB, true>(
                                    slow.data(), sources.data(), codes.data(), n);
                            else
                                CombineScalar<RASTER_VARIANT_RGB, false>(
                                    slow.data(), sources.data(), codes.data(), n);
                        }
                        ASSERT_EQ(fast, slow) << "kernel " << kernel << " n " << n << " argb " << argb
                                              << " premultiplied " << premultiplied;
                    }
                }
            }
        }
    }
}

TEST(RasterKernels, SelectionFallsBackToScalar)
{
    RasterTest::KernelScope scope(RASTER_KERNEL_SCALAR);
    EXPECT_EQ(GetRasterKernel(), RASTER_KERNEL_SCALAR);
    // Selecting the best kernel first matters for the last check: where that kernel is not the
    // scalar one, the fallback must really change the selection and cannot pass on a value left
    // from before.
    SetRasterKernel(GetBestRasterKernel());
    EXPECT_EQ(GetRasterKernel(), GetBestRasterKernel());
    // 99 names no kernel, and the setter must answer it with the scalar one.
    SetRasterKernel(static_cast<RasterKernel>(99));
    EXPECT_EQ(GetRasterKernel(), RASTER_KERNEL_SCALAR);
}
