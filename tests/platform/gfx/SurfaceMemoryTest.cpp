/*
 * Tests how surface memory is allocated, freed and mapped ahead, by asking the kernel about the
 * pages. Small buffers come from calloc and big ones from whole aligned blocks; the deleter
 * carried by the pointer records which, as a mapped length or zero. msync tells whether a span is
 * still mapped and mincore which of its pages are resident. One test goes through a device to see
 * that a surface's pixels have the same properties.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/SurfaceMemory.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace Kolvi;
using KolviTest::GfxTest;
using KolviTest::Held;

namespace {

constexpr size_t kMaxSize = std::numeric_limits<size_t>::max();
constexpr size_t kMiB = size_t { 1 } << 20;

struct SizeCase {
    const char* mName;
    size_t mRows;
    size_t mRowBytes;
    size_t mMappedBytes; // 0: from calloc
};

// GoogleTest finds this overload by argument lookup and prints the case's name in a failure;
// without it the parameter would appear as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.mName;
}

class SurfaceMemorySizeTest : public ::testing::TestWithParam<SizeCase> { };

// Whether every page of the span is mapped (msync fails with ENOMEM on a
// span with unmapped pages).
bool SpanMapped(const uint8_t* start, size_t bytes)
{
    // msync wants a page-aligned start, so this suits the mapped buffers and not those from
    // calloc, where it could fail for the alignment alone.
    return msync(const_cast<uint8_t*>(start), bytes, MS_ASYNC) == 0;
}

// Which pages of the span are resident.
std::vector<bool> Resident(const uint8_t* start, size_t pages)
{
    std::vector<unsigned char> flags(pages);
    // mincore fills one byte per page, and only its lowest bit has a defined meaning. A failure
    // gives an empty vector, which cannot equal a list of expected pages, so the caller's
    // comparison fails.
    if (mincore(const_cast<uint8_t*>(start), pages * static_cast<size_t>(getpagesize()), flags.data()) != 0)
        return {};
    std::vector<bool> resident;
    for (unsigned char flag : flags)
        resident.push_back((flag & 1) != 0);
    return resident;
}

bool AllZero(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

} // namespace

TEST_P(SurfaceMemorySizeTest, GivesZeroedWritableBytesMappingBigOnesInWholeAlignedBlocks)
{
    const SizeCase& c = GetParam();
    const size_t bytes = c.mRows * c.mRowBytes;
    SurfaceMemoryPtr pixels = AllocateSurfaceMemory(c.mRows, c.mRowBytes);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels.get_deleter().mMappedBytes, c.mMappedBytes);
    // Must come before the writes below, which would hide bytes that did not start as zero.
    EXPECT_TRUE(AllZero(pixels.get(), bytes));
    // Every byte is the caller's: the last one too.
    for (size_t i = 0; i < bytes; i += 4096)
        pixels[i] = 0xA5;
    pixels[bytes - 1] = 0x5A;
    EXPECT_EQ(pixels[bytes - 1], 0x5A);
    if (c.mMappedBytes != 0) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels.get()) % kSurfaceHugeBlock, 0u);
        EXPECT_TRUE(SpanMapped(pixels.get(), c.mMappedBytes));
    }
}

// The sizes stand on both sides of each limit. One byte under a mebibyte still comes from calloc,
// while a full mebibyte is mapped and rounded up to 2 MiB. Exactly 2 MiB needs no second block,
// but one byte more takes 4 MiB; 1080 rows of 7696 bytes are 8311680 bytes and round up to 8 MiB.
// The names become test name suffixes, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, SurfaceMemorySizeTest,
    ::testing::Values(SizeCase { "one_byte", 1, 1, 0 }, SizeCase { "small_surface", 37, 176, 0 },
        SizeCase { "just_below_a_mebibyte", 1, kMiB - 1, 0 }, SizeCase { "a_mebibyte", 1024, 1024, 2 * kMiB },
        SizeCase { "screen_800x600", 600, 3216, 2 * kMiB }, SizeCase { "one_whole_block", 2, kMiB, 2 * kMiB },
        SizeCase { "a_byte_past_a_block", 1, 2 * kMiB + 1, 4 * kMiB },
        SizeCase { "screen_1920x1080", 1080, 7696, 8 * kMiB }),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.mName); });

TEST(SurfaceMemoryTest, FreeingABigBufferUnmapsAllOfIt)
{
    SurfaceMemoryPtr pixels = AllocateSurfaceMemory(3, kMiB);
    ASSERT_TRUE(pixels);
    // Address and length are noted before the reset, since the pointer and its deleter's record
    // are what the reset uses up. The 3 MiB asked for were rounded up to 4 MiB.
    const uint8_t* start = pixels.get();
    const size_t mapped = pixels.get_deleter().mMappedBytes;
    ASSERT_EQ(mapped, 4 * kMiB);
    ASSERT_TRUE(SpanMapped(start, mapped));
    pixels.reset();
    // Cleared so that the ENOMEM checked below can come only from this msync call.
    errno = 0;
    EXPECT_FALSE(SpanMapped(start, mapped));
    EXPECT_EQ(errno, ENOMEM);
}

TEST(SurfaceMemoryTest, SwappedBuffersFreeEachTheWayItWasMade)
{
    SurfaceMemoryPtr big = AllocateSurfaceMemory(600, 3216);
    SurfaceMemoryPtr small = AllocateSurfaceMemory(6, 64);
    ASSERT_TRUE(big);
    ASSERT_TRUE(small);
    const uint8_t* bigStart = big.get();
    // The swap must exchange the deleters along with the pointers. Afterwards the variable small
    // owns the mapped 2 MiB and big owns the 384 bytes from calloc; a length left behind would
    // free both the wrong way.
    std::swap(big, small);
    EXPECT_EQ(small.get(), bigStart);
    EXPECT_EQ(small.get_deleter().mMappedBytes, 2 * kMiB);
    EXPECT_EQ(big.get_deleter().mMappedBytes, 0u);
    small.reset();
    EXPECT_FALSE(SpanMapped(bigStart, 2 * kMiB));
    big.reset(); // freed through free(): AddressSanitizer finds a mismatch or leak
}

// A product that wraps can look harmless: with a 64-bit size_t, 2 times (kMaxSize / 2 + 1) is 2 to
// the 64th and becomes 0. The result must be a null pointer and not a buffer smaller than was
// asked for.
TEST(SurfaceMemoryTest, SizesTooBigForTheAddressSpaceGiveNothing)
{
    const struct {
        size_t mRows;
        size_t mRowBytes;
    } cases[] = {
        { kMaxSize, 2 }, // the product overflows
        { 2, kMaxSize / 2 + 1 }, { 1, kMaxSize }, // rounding up to whole blocks overflows
        { 1, kMaxSize - kSurfaceHugeBlock }, // the extra block for aligning overflows
        { 1, size_t { 1 } << 62 }, // fits the arithmetic, not the system
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mRows << " x " << c.mRowBytes);
        EXPECT_FALSE(AllocateSurfaceMemory(c.mRows, c.mRowBytes));
    }
}

TEST_F(GfxTest, AScreenSizedSurfaceStartsZeroedOnAHugePageBoundary)
{
    MakeDevice(true, 800, 600);
    Held<DDSurface> surface;
    ASSERT_EQ(MakeSurface(surface, 800, 600), GFX_OK);
    DDSurfaceDesc desc;
    ASSERT_EQ(surface->Lock(nullptr, desc, SURFACE_LOCK_WAIT | SURFACE_LOCK_READ_ONLY), GFX_OK);
    const auto* pixels = static_cast<const uint8_t*>(desc.mSurface);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels) % kSurfaceHugeBlock, 0u);
    // Nothing has been painted yet, so these are the bytes the surface was created with.
    // Multiplying by the pitch includes any padding at the row ends.
    EXPECT_TRUE(AllZero(pixels, static_cast<size_t>(desc.mPitch) * 600));
    surface->Unlock(nullptr);
}

TEST(SurfaceMemoryTest, PrefaultMapsExactlyThePagesHoldingTheSpanAndKeepsTheirBytes)
{
    const size_t page = static_cast<size_t>(getpagesize());
    constexpr size_t kPages = 8;
    auto* map = static_cast<uint8_t*>(
        mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(map, MAP_FAILED);
    // Does two jobs: it finds out whether the kernel supports populating pages, and it makes page
    // 7 resident. That page lies outside the span, which is why the last expected flag is true.
    if (madvise(map + 7 * page, page, MADV_POPULATE_WRITE) != 0) {
        munmap(map, kPages * page);
        GTEST_SKIP() << "this system cannot map pages ahead";
    }
    map[2 * page + 5] = 0x77; // already mapped, and its byte stays
    // From inside page 1 to inside page 4: pages 1 to 4.
    PrefaultSurfaceMemory(map + page + 100, 3 * page);
    const std::vector<bool> expected { false, true, true, true, true, false, false, true };
    // Residency is read before the zero checks, because reading an untouched page would itself
    // fault it in. Pages 0, 5 and 6 must still be absent.
    EXPECT_EQ(Resident(map, kPages), expected);
    EXPECT_EQ(map[2 * page + 5], 0x77);
    EXPECT_TRUE(AllZero(map + page, page));
    EXPECT_TRUE(AllZero(map + 3 * page, 2 * page));
    munmap(map, kPages * page);
}

TEST(SurfaceMemoryTest, PrefaultOfNothingOrOfASpanPastTheAddressSpaceDoesNothing)
{
    uint8_t byte = 9;
    PrefaultSurfaceMemory(nullptr, 4096);
    PrefaultSurfaceMemory(&byte, 0);
    // Adding the largest size_t to an address wraps round to just below it, so the end of this
    // span would come before its start.
    PrefaultSurfaceMemory(&byte, kMaxSize);
    EXPECT_EQ(byte, 9);
}
