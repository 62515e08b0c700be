/*
 * Provides the scalar blend kernels and chooses at run time which kernel table callers get. The
 * row functions apply one PixelBlend formula pixel by pixel, and the rect functions repeat a row
 * function over strided rows. A process-wide level, starting at the best the CPU supports, selects
 * the scalar, SSE2 or AVX2 table, and requests above that best are lowered to it.
 */
#include "framework/kernels/BlitKernels.h"

#include <array>
#include <atomic>
#include <cstring>

namespace Kolvi {

namespace {

using namespace PixelBlend;

// Opaque sources overwrite the destination and fully transparent ones leave it unwritten, so only
// alphas 1 to 254 reach BlendOpaqueDest.
void OpaqueDestRow(uint32_t* dst, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = src[i];
        uint32_t sa = AlphaOf(s);
        if (sa == 255)
            dst[i] = s;
        else if (sa != 0)
            dst[i] = BlendOpaqueDest(s, dst[i]);
    }
}

// Only alpha 0 is skipped here; an opaque source still goes through the blend.
void DestAlphaRow(uint32_t* dst, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i) {
        if (AlphaOf(src[i]) != 0)
            dst[i] = BlendDestAlpha(src[i], dst[i]);
    }
}

void ModulatedRow(uint32_t* dst, const uint32_t* src, int count, const Color& color)
{
    for (int i = 0; i < count; ++i)
        dst[i] = BlendModulated(src[i], dst[i], color);
}

void AddPlainRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t* sat)
{
    for (int i = 0; i < count; ++i)
        dst[i] = AddPlain(src[i], dst[i], sat);
}

void AddTranslucentRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t* sat)
{
    for (int i = 0; i < count; ++i)
        dst[i] = AddTranslucent(src[i], dst[i], sat);
}

void AddColoredRow(uint32_t* dst, const uint32_t* src, int count, const ColorFactors& k, const uint8_t* sat)
{
    for (int i = 0; i < count; ++i)
        dst[i] = AddColored(src[i], dst[i], k, sat);
}

void AddColoredTranslucentRow(
    uint32_t* dst, const uint32_t* src, int count, const ColorFactors& k, const uint8_t* sat)
{
    for (int i = 0; i < count; ++i)
        dst[i] = AddColoredTranslucent(src[i], dst[i], k, sat);
}

void OpaqueDestRect(
    uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int width, int height)
{
    // Strides are added to uint32_t pointers, so they count pixels, not bytes: a surface 128
    // pixels wide has stride 128, not 512. They are signed, so a negative one walks the rows
    // backwards.
    for (int y = 0; y < height; ++y, dst += dstStride, src += srcStride)
        OpaqueDestRow(dst, src, width);
}

void AddPlainRect(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int width,
    int height, const uint8_t* sat)
{
    for (int y = 0; y < height; ++y, dst += dstStride, src += srcStride)
        AddPlainRow(dst, src, width, sat);
}

void ModulatedRect(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int width,
    int height, const Color& color)
{
    for (int y = 0; y < height; ++y, dst += dstStride, src += srcStride)
        ModulatedRow(dst, src, width, color);
}

// Filled by position, so the order must follow the members of BlitRowKernels. OpaqueDestRow and
// DestAlphaRow share a signature, and swapping them would still compile.
const BlitRowKernels gScalarKernels = {
    OpaqueDestRow,
    DestAlphaRow,
    ModulatedRow,
    AddPlainRow,
    AddTranslucentRow,
    AddColoredRow,
    AddColoredTranslucentRow,
    OpaqueDestRect,
    AddPlainRect,
    ModulatedRect,
};

// Entry i is min(i, 255): a sum of 200 + 100 looks up entry 300 and gives 255. The largest sum of
// two bytes, 510, still falls inside the 512 entries.
constexpr std::array<uint8_t, 512> MakeSaturationTable()
{
    std::array<uint8_t, 512> table {};
    for (int i = 0; i < 512; ++i)
        table[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    return table;
}

constexpr std::array<uint8_t, 512> gSaturationTable = MakeSaturationTable();

PixelKernelLevel DetectBestLevel()
{
    // Keeps the queries below valid even if this first runs during static initialisation.
    __builtin_cpu_init();
    // The widest set is tested first, since a CPU with AVX2 also reports SSE2.
    if (__builtin_cpu_supports("avx2"))
        return PIXELKERNEL_AVX2;
    if (__builtin_cpu_supports("sse2"))
        return PIXELKERNEL_SSE2;
    return PIXELKERNEL_SCALAR;
}

std::atomic<int>& CurrentLevel()
{
    static std::atomic<int> level { DetectBestLevel() };
    return level;
}

} // namespace

namespace Detail {
const BlitRowKernels& ScalarBlitRowKernels()
{
    return gScalarKernels;
}
} // namespace Detail

PixelKernelLevel BestPixelKernelLevel()
{
    // Kept apart from CurrentLevel, so lowering the level in use does not lower the ceiling for
    // later requests.
    static const PixelKernelLevel best = DetectBestLevel();
    return best;
}

PixelKernelLevel GetPixelKernelLevel()
{
    // Relaxed order is enough because the level is a lone number that publishes no other data.
    return static_cast<PixelKernelLevel>(CurrentLevel().load(std::memory_order_relaxed));
}

PixelKernelLevel SetPixelKernelLevel(PixelKernelLevel level)
{
    // The clamping relies on the enumerators rising from scalar through SSE2 to AVX2. Asking for
    // AVX2 on a CPU that stops at SSE2 stores and returns SSE2.
    PixelKernelLevel taken = level > BestPixelKernelLevel() ? BestPixelKernelLevel() : level;
    if (taken < PIXELKERNEL_SCALAR)
        taken = PIXELKERNEL_SCALAR;
    CurrentLevel().store(taken, std::memory_order_relaxed);
    return taken;
}

const BlitRowKernels& GetBlitRowKernels(PixelKernelLevel level)
{
    // Clamped here too, because level can come straight from a caller and AVX2 code on a CPU
    // without it would stop the program with an illegal instruction.
    if (level > BestPixelKernelLevel())
        level = BestPixelKernelLevel();
    switch (level) {
    case PIXELKERNEL_AVX2:
        return Detail::Avx2BlitRowKernels();
    case PIXELKERNEL_SSE2:
        return Detail::Sse2BlitRowKernels();
    default:
        return gScalarKernels;
    }
}

const BlitRowKernels& GetBlitRowKernels()
{
    return GetBlitRowKernels(GetPixelKernelLevel());
}

const BlitRowKernels& GetBlitRowKernels(const uint8_t* saturationTable)
{
    // A table with other contents gets the scalar kernels whatever the current level, as they pass
    // the caller's table on to each pixel blend.
    if (!IsStandardSaturationTable(saturationTable))
        return gScalarKernels;
    return GetBlitRowKernels();
}

const uint8_t* DefaultSaturationTable()
{
    return gSaturationTable.data();
}

bool IsStandardSaturationTable(const uint8_t* table)
{
    const uint8_t* standard = DefaultSaturationTable();
    // The pointer test spares the usual case the 512-byte comparison; a copy with equal contents
    // also counts as standard. Any other table must have 512 readable bytes.
    return table == standard || std::memcmp(table, standard, 512) == 0;
}

} // namespace Kolvi
