/*
 * Checks how an in-memory image moves between its forms: 32-bit pixels, a palette with indices,
 * premultiplied native words and run-length tables. Pixels go in through SetPixels, a call
 * converts or drops a form, and the public fields show what is left. The order of checks matters,
 * because GetBits itself rebuilds the pixels and drops a palette, so fields are read before it is
 * called. Where a fake host is used, it is declared before its images and so outlives them, since
 * they unregister when destroyed.
 */
#include "framework/graphics/MemoryImage.h"

#include "FakeImageHost.h"

#include <gtest/gtest.h>

#include <vector>

using Kolvi::MemoryImage;
using Kolvi::NativeDisplay;
using Kolvi::Rect;

namespace {

// Takes a copy, so the result stays valid after the image frees its buffer. Nothing bounds count:
// the buffer must hold that many words.
std::vector<uint32_t> Words(const uint32_t* bits, size_t count)
{
    return std::vector<uint32_t>(bits, bits + count);
}

// Widens to int so the values compare with plain int lists and a failure prints numbers, not
// characters.
std::vector<int> Bytes(const uint8_t* bytes, size_t count)
{
    return std::vector<int>(bytes, bytes + count);
}

// The height follows from the pixel count: 6 pixels at width 3 make 2 rows. The count must be a
// multiple of width, or the division drops the rest.
void SetPixels(MemoryImage& image, const std::vector<uint32_t>& pixels, int width)
{
    image.SetBits(pixels.data(), width, static_cast<int>(pixels.size()) / width);
}

} // namespace

TEST(MemoryImage, CreateGivesTransparentBlackOnDemand)
{
    MemoryImage image;
    image.Create(3, 2);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    EXPECT_EQ(image.mBits, nullptr);
    uint32_t* bits = image.GetBits();
    EXPECT_EQ(Words(bits, 6), std::vector<uint32_t>(6, 0u));
    // The guard word sits just past the last pixel, at index 3 * 2 = 6.
    EXPECT_EQ(bits[6], MemoryImage::BITS_GUARD_WORD);
}

TEST(MemoryImage, RegistersWithItsHost)
{
    FakeImageHost host;
    {
        MemoryImage image(&host);
        EXPECT_EQ(host.mImages.count(&image), 1u);
        MemoryImage copy(image);
        EXPECT_EQ(copy.mApp, &host);
        EXPECT_EQ(host.mImages.size(), 2u);
    }
    EXPECT_TRUE(host.mImages.empty());
    // Both images report to the host when destroyed, though neither was given a texture.
    EXPECT_EQ(host.mDroppedTextures, 2);
}

TEST(MemoryImage, RunLengthAlpha)
{
    MemoryImage image;
    SetPixels(image, { 0x00000000, 0x00FFFFFF, 0xFF000000, 0x80000000, 0x80FFFFFF, 0x80123456 }, 6);
    // Each entry counts the pixels from its own place to the end of its run, and a run holds one
    // kind of alpha: zero, 255 or between. Colour plays no part, so the two clear pixels give 2, 1
    // and the three at alpha 0x80 give 3, 2, 1.
    EXPECT_EQ(Bytes(image.GetRLAlphaData(), 6), (std::vector<int> { 2, 1, 1, 3, 2, 1 }));
}

TEST(MemoryImage, RunLengthCapsAt255AndStopsAtRowEnds)
{
    MemoryImage image;
    std::vector<uint32_t> pixels(300 * 2, 0xFF000000u);
    SetPixels(image, pixels, 300);
    const uint8_t* runs = image.GetRLAlphaData();
    for (int row = 0; row < 2; ++row) {
        const uint8_t* r = runs + row * 300;
        // At x = 45 exactly 300 - 45 = 255 pixels remain, so entries 0 to 45 hold 255 and the
        // count falls from 254 at x = 46. The first row must count down to 1 although the next row
        // continues in the same colour.
        for (int x = 0; x < 46; ++x)
            ASSERT_EQ(r[x], 255) << x;
        for (int x = 46; x < 300; ++x)
            ASSERT_EQ(r[x], 300 - x) << x;
    }

    MemoryImage column;
    SetPixels(column, { 0xFF000000, 0xFF000000, 0x00000000 }, 1);
    // At width 1 each pixel ends its row, so the two opaque pixels above each other do not join.
    EXPECT_EQ(Bytes(column.GetRLAlphaData(), 3), (std::vector<int> { 1, 1, 1 }));
}

TEST(MemoryImage, RunLengthAdditiveFollowsTheNativeBlack)
{
    MemoryImage image;
    SetPixels(image, { 0xFF000000, 0x00FFFFFF, 0x80010101, 0xFFFFFFFF }, 4);
    // 0x00FFFFFF premultiplies to black; 0x80010101 keeps 0 too (1 * 129 / 256 = 0).
    EXPECT_EQ(Bytes(image.GetRLAdditiveData(nullptr), 4), (std::vector<int> { 3, 2, 1, 1 }));
}

TEST(MemoryImage, PalettizeInPixelOrder)
{
    MemoryImage image;
    SetPixels(image, { 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0x80FF0000 }, 2);
    ASSERT_TRUE(image.Palettize());
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_TRUE(image.mWantPalette);
    EXPECT_EQ(
        Words(image.mPalette.get(), 4), (std::vector<uint32_t> { 0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0 }));
    // Indices follow first appearance: black 0, white 1, half-transparent red 2. The repeated
    // black reuses 0, and the unused fourth palette entry is zero.
    EXPECT_EQ(Bytes(image.mPaletteIndices.get(), 4), (std::vector<int> { 0, 1, 0, 2 }));
    EXPECT_TRUE(image.Palettize()); // already palettized

    // Runs of one colour, a colour coming back after another's run.
    MemoryImage runs;
    SetPixels(runs,
        { 0xFF0000FF, 0xFF0000FF, 0x00000000, 0x00000000, 0xFF0000FF, 0x00000000, 0xFF00FF00, 0xFF00FF00 },
        4);
    ASSERT_TRUE(runs.Palettize());
    EXPECT_EQ(
        Words(runs.mPalette.get(), 4), (std::vector<uint32_t> { 0xFF0000FF, 0x00000000, 0xFF00FF00, 0 }));
    EXPECT_EQ(Bytes(runs.mPaletteIndices.get(), 8), (std::vector<int> { 0, 0, 1, 1, 0, 1, 2, 2 }));
}

TEST(MemoryImage, PalettizeLimitIs256Colours)
{
    std::vector<uint32_t> pixels;
    // The 256 colours are distinct. Only i = 255 carries out of the low 24 bits (0x010100FD); the
    // carry vanishes in the opaque alpha, leaving 0x0100FD, which no smaller i gives.
    for (uint32_t i = 0; i < 256; ++i)
        pixels.push_back(0xFF000000u | (i * 0x010203u));
    MemoryImage fits;
    SetPixels(fits, pixels, 16);
    EXPECT_TRUE(fits.Palettize());
    EXPECT_EQ(fits.GetBits()[255], pixels[255]);

    pixels.push_back(0x12345678u);
    MemoryImage tooMany;
    SetPixels(tooMany, pixels, 257);
    // Set beforehand, so that finding it false shows the failed call cleared it.
    tooMany.mWantPalette = true;
    EXPECT_FALSE(tooMany.Palettize());
    EXPECT_FALSE(tooMany.mWantPalette);
    EXPECT_EQ(tooMany.mPalette, nullptr);
    EXPECT_EQ(tooMany.mPaletteIndices, nullptr);
    ASSERT_NE(tooMany.mBits, nullptr);
    EXPECT_EQ(Words(tooMany.mBits.get(), 257), pixels);
}

TEST(MemoryImage, GetBitsDropsThePaletteAndReInitBringsItBack)
{
    MemoryImage image;
    SetPixels(image, { 0xFF0000FF, 0xFF00FF00, 0xFF0000FF }, 3);
    ASSERT_TRUE(image.Palettize());
    image.GetNativeAlphaData(nullptr); // a native palette
    EXPECT_EQ(Words(image.GetBits(), 3), (std::vector<uint32_t> { 0xFF0000FF, 0xFF00FF00, 0xFF0000FF }));
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
    EXPECT_TRUE(image.mWantPalette);
    // The wish for a palette outlives the palette itself, and ReInit acts on it, giving up the
    // 32-bit pixels again.
    image.ReInit();
    EXPECT_NE(image.mPalette, nullptr);
    EXPECT_EQ(image.mBits, nullptr);
}

TEST(MemoryImage, NativeFormatRoundTrip)
{
    NativeDisplay rgb32;
    rgb32.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    EXPECT_EQ(rgb32.mRedShift, 16);
    EXPECT_EQ(rgb32.mRedBits, 8);
    // Alpha 0x80 scales each channel by 129 / 256, rounded down: 255 becomes 128, 128 becomes 64
    // and 64 becomes 32.
    EXPECT_EQ(Kolvi::PremultiplyToNative(0x80FF8040u, rgb32), 0x80804020u);
    // The way back rounds down too, 128 * 256 / 129 = 254, so a translucent colour may return
    // slightly darker. At alpha 255 the factor is 256 / 256 and the next check gets its colour
    // back exactly.
    EXPECT_EQ(Kolvi::NativeToPixel(0x80804020u, rgb32), 0x80FE7F3Fu);
    EXPECT_EQ(Kolvi::NativeToPixel(Kolvi::PremultiplyToNative(0xFF123456u, rgb32), rgb32), 0xFF123456u);

    NativeDisplay rgb565;
    rgb565.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(rgb565.mGreenShift, 5);
    EXPECT_EQ(rgb565.mGreenBits, 6);
    EXPECT_EQ(rgb565.mBlueBits, 5);
    // Opaque white keeps every bit of each 5- or 6-bit channel.
    EXPECT_EQ(Kolvi::PremultiplyToNative(0xFFFFFFFFu, rgb565), 0xFF00FFFFu);
    // Widening fills the low bits with zeros: 31 * 8 = 0xF8 for red and blue, 63 * 4 = 0xFC for
    // green.
    EXPECT_EQ(Kolvi::NativeToPixel(0xFF00FFFFu, rgb565), 0xFFF8FCF8u);
}

TEST(MemoryImage, PurgeAndRestoreWithoutDisplay3D)
{
    FakeImageHost host;
    MemoryImage image(&host);
    SetPixels(image, { 0x80FF8040, 0xFF123456 }, 2);
    image.PurgeBits();
    EXPECT_TRUE(image.mPurged);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mNativeAlphaData, nullptr);
    // The pixels are rebuilt from the native words, so the translucent one shows the rounding loss
    // and the opaque one does not.
    EXPECT_EQ(Words(image.GetBits(), 2), (std::vector<uint32_t> { 0x80FE7F3F, 0xFF123456 }));
}

TEST(MemoryImage, PurgeWith3DNeedsATexture)
{
    FakeImageHost host;
    host.m3D = true;
    MemoryImage image(&host);
    SetPixels(image, { 0xFF010203 }, 1);
    image.PurgeBits();
    EXPECT_TRUE(image.mPurged);
    EXPECT_NE(image.mBits, nullptr); // no texture yet: the bits stay

    // Only a non-null marker: no TextureSet lives at this address.
    Kolvi::TextureSet* fakeTexture = reinterpret_cast<Kolvi::TextureSet*>(&host);
    image.mD3DData = fakeTexture;
    ASSERT_TRUE(image.Palettize());
    image.GetRLAdditiveData(nullptr); // builds a native palette
    image.PurgeBits();
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);

    host.mTextureFill = 0xFFABCDEF;
    // With every other form gone, the pixel comes from the host's texture fill.
    EXPECT_EQ(image.GetBits()[0], 0xFFABCDEFu);
    // Cleared before the image is destroyed, so its destructor does not meet the fake pointer.
    image.mD3DData = nullptr;
}

TEST(MemoryImage, PurgedPalettizedImageKeepsItsIndices)
{
    FakeImageHost host;
    MemoryImage image(&host);
    SetPixels(image, { 0xFF000000, 0x80FFFFFF, 0xFF000000 }, 3);
    ASSERT_TRUE(image.Palettize());
    image.PurgeBits();
    EXPECT_NE(image.mPaletteIndices, nullptr);
    EXPECT_EQ(Bytes(image.GetRLAlphaData(), 3), (std::vector<int> { 1, 1, 1 }));
    // 0x80FFFFFF comes back exact. Rebuilding it from premultiplied words would give 0x80FEFEFE,
    // so the original palette colours must survive the purge.
    EXPECT_EQ(Words(image.GetBits(), 3), (std::vector<uint32_t> { 0xFF000000, 0x80FFFFFF, 0xFF000000 }));
}

TEST(MemoryImage, CopyOfAPurgedImage)
{
    FakeImageHost host;
    MemoryImage image(&host);
    SetPixels(image, { 0xFF102030, 0xFF405060 }, 2);
    image.PurgeBits();
    ASSERT_EQ(image.mBits, nullptr);

    MemoryImage copy(image);
    ASSERT_NE(copy.mBits, nullptr);
    // Reads one word past the two pixels to see that the copy's own buffer is guarded as well.
    EXPECT_EQ(Words(copy.mBits.get(), 3),
        (std::vector<uint32_t> { 0xFF102030, 0xFF405060, MemoryImage::BITS_GUARD_WORD }));
    EXPECT_TRUE(copy.mPurged);
    // Copying restores pixels for the copy alone; the source stays purged, with its native words
    // in place.
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_NE(image.mNativeAlphaData, nullptr);
}

TEST(MemoryImage, CopyTakesEveryFormButTheTexture)
{
    MemoryImage image;
    SetPixels(image, { 0xFF000000, 0x00000000, 0xFF000000, 0x00000000 }, 2);
    image.mD3DFlags = Kolvi::D3DIMAGEFLAG_A4R4G4B4;
    image.mD3DData = reinterpret_cast<Kolvi::TextureSet*>(&image);
    ASSERT_TRUE(image.Palettize());
    image.GetRLAlphaData();
    image.GetNativeAlphaData(nullptr);

    MemoryImage copy(image);
    image.mD3DData = nullptr;
    EXPECT_EQ(copy.mD3DData, nullptr);
    EXPECT_EQ(copy.mD3DFlags, Kolvi::D3DIMAGEFLAG_A4R4G4B4);
    EXPECT_EQ(Words(copy.mPalette.get(), 2), Words(image.mPalette.get(), 2));
    EXPECT_EQ(Bytes(copy.mPaletteIndices.get(), 4), (std::vector<int> { 0, 1, 0, 1 }));
    // The native form of a palettized image is a palette of 256 words, not one word for each of
    // its 4 pixels.
    EXPECT_EQ(Words(copy.mNativeAlphaData.get(), 256), Words(image.mNativeAlphaData.get(), 256));
    EXPECT_EQ(Bytes(copy.mRLAlphaData.get(), 4), (std::vector<int> { 1, 1, 1, 1 }));
    EXPECT_TRUE(copy.mWantPalette);
}

TEST(MemoryImage, DeleteNativeDataKeepsThePixelsOfAPurgedImage)
{
    FakeImageHost host;
    MemoryImage image(&host);
    SetPixels(image, { 0xFF112233, 0xFF445566 }, 2);
    image.GetRLAlphaData();
    image.PurgeBits();
    // After the purge the native words are the only record of the colours, so the pixels must be
    // restored before those words are deleted.
    image.DeleteNativeData();
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
    EXPECT_NE(image.mRLAlphaData, nullptr);
    ASSERT_NE(image.mBits, nullptr);
    EXPECT_EQ(Words(image.mBits.get(), 2), (std::vector<uint32_t> { 0xFF112233, 0xFF445566 }));

    image.PurgeBits();
    // Unlike DeleteNativeData, this drops the run-length table too, yet it must still bring the
    // pixels back first.
    image.DeleteDerivedData();
    EXPECT_EQ(image.mRLAlphaData, nullptr);
    EXPECT_EQ(Words(image.mBits.get(), 2), (std::vector<uint32_t> { 0xFF112233, 0xFF445566 }));
}

TEST(MemoryImage, AlphaAnalysis)
{
    struct Case {
        std::vector<uint32_t> pixels;
        bool trans, alpha;
    } cases[] = {
        { { 0xFF000000, 0xFFFFFFFF }, false, false },
        { { 0xFF000000, 0x00FFFFFF }, true, false },
        { { 0x7F000000, 0xFFFFFFFF }, false, true },
        { { 0x00000000, 0x01000000 }, true, true },
    };
    // An alpha of 0 sets mHasTrans and one from 1 to 254 sets mHasAlpha, whatever the colour. No
    // scan is asked for here: setting the bits already did it.
    for (const Case& c : cases) {
        MemoryImage image;
        SetPixels(image, c.pixels, 2);
        EXPECT_EQ(image.mHasTrans, c.trans);
        EXPECT_EQ(image.mHasAlpha, c.alpha);
        EXPECT_FALSE(image.mNeedAlphaScan);
    }

    MemoryImage empty;
    empty.Create(2, 2);
    // Create starts with both flags set; the scan finds only fully transparent pixels and so
    // clears mHasAlpha.
    empty.AnalyzeAlpha();
    EXPECT_TRUE(empty.mHasTrans);
    EXPECT_FALSE(empty.mHasAlpha);
}

TEST(MemoryImage, ForcedAlphaFlagsSurviveAnalysis)
{
    MemoryImage image;
    SetPixels(image, { 0x00000000, 0x80000000 }, 2);
    // The pixels alone would set both flags, so false at the end shows that the forced values won
    // over the new scan.
    image.ForceAlphaFlags(false, false);
    image.BitsChanged();
    image.AnalyzeAlpha();
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImage, BitsChangedDropsTheCaches)
{
    MemoryImage image;
    SetPixels(image, { 0xFF000000 }, 1);
    int before = image.mChangeCount;
    image.GetRLAlphaData();
    image.GetRLAdditiveData(nullptr);
    image.BitsChanged();
    EXPECT_EQ(image.mChangeCount, before + 1);
    EXPECT_TRUE(image.mNeedAlphaScan);
    EXPECT_EQ(image.mNativeAlphaData, nullptr);
    EXPECT_EQ(image.mRLAlphaData, nullptr);
    EXPECT_EQ(image.mRLAdditiveData, nullptr);
}

TEST(MemoryImage, ClearAndClearRect)
{
    MemoryImage image;
    SetPixels(image, std::vector<uint32_t>(12, 0xFFFFFFFFu), 4);
    image.ClearRect(Rect(1, 1, 2, 2));
    std::vector<uint32_t> expected(12, 0xFFFFFFFFu);
    // Rows are 4 wide, so the rectangle covers 1 * 4 + 1 = 5 and 6, then 9 and 10.
    expected[5] = expected[6] = expected[9] = expected[10] = 0;
    EXPECT_EQ(Words(image.GetBits(), 12), expected);
    image.ClearRect(Rect(3, 2, 5, 5)); // held to the image
    // Only column 3 of row 2 lies inside the 4 x 3 image: 2 * 4 + 3 = 11.
    expected[11] = 0;
    EXPECT_EQ(Words(image.GetBits(), 12), expected);
    image.Clear();
    EXPECT_EQ(Words(image.GetBits(), 12), std::vector<uint32_t>(12, 0u));
    EXPECT_EQ(image.GetBits()[12], MemoryImage::BITS_GUARD_WORD);
}
