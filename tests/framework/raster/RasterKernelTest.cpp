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

template <unsigned Format, bool Premultiplied, class Pixel>
void CheckCombine(RasterKernel kernel, std::mt19937& random)
{
    for (int trial = 0; trial < 300; ++trial) {
        const int n = int(random() % 70);
        std::vector<uint32_t> sources = Words(random, n), codes = Codes(random, n);
        if (Premultiplied) {
            // P never exceeds its alpha in a channel.
            for (int i = 0; i < n; ++i) {
                uint32_t a = codes[i] < 256 ? codes[i] : 255;
                uint32_t p = sources[i];
                auto cap = [a](uint32_t c) { return c > a ? a : c; };
                sources[i] = (p & 0xFF000000u) | cap((p >> 16) & 0xFF) << 16 | cap((p >> 8) & 0xFF) << 8
                    | cap(p & 0xFF);
            }
        }
        std::vector<uint32_t> words = Words(random, n + 1);
        std::vector<Pixel> vectorised(words.begin(), words.end()), scalar = vectorised;
        Combine<Format, Premultiplied>(vectorised.data(), sources.data(), codes.data(), n, kernel);
        CombineScalar<Format, Premultiplied>(scalar.data(), sources.data(), codes.data(), n);
        ASSERT_EQ(vectorised, scalar) << "format " << Format << " kernel " << kernel << " n " << n;
    }
}

} // namespace

TEST(RasterKernels, CombineMatchesScalar)
{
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
            c.mFilterLimit = c.mTexelCount > c.mWidth + 1 ? c.mTexelCount - c.mWidth - 1 : 0;
            // Coordinates run from well before the texture to well past it.
            const uint32_t u = uint32_t(int32_t(random() % uint32_t((width + 4) << 16)) - (2 << 16));
            const uint32_t v = uint32_t(int32_t(random() % uint32_t((height + 4) << 16)) - (2 << 16));
            const uint32_t du = uint32_t(int32_t(random() % 0x30000) - 0x18000);
            const uint32_t dv = uint32_t(int32_t(random() % 0x30000) - 0x18000);
            const int n = 1 + int(random() % 64);
            for (bool filter : { false, true }) {
                std::vector<uint32_t> fast(static_cast<size_t>(n)), slow(static_cast<size_t>(n));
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

TEST(RasterKernels, SelectionFallsBackToScalar)
{
    RasterTest::KernelScope scope(RASTER_KERNEL_SCALAR);
    EXPECT_EQ(GetRasterKernel(), RASTER_KERNEL_SCALAR);
    SetRasterKernel(GetBestRasterKernel());
    EXPECT_EQ(GetRasterKernel(), GetBestRasterKernel());
    SetRasterKernel(static_cast<RasterKernel>(99));
    EXPECT_EQ(GetRasterKernel(), RASTER_KERNEL_SCALAR);
}
