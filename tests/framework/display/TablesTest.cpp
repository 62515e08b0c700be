/*
 * Checks the colour layout and lookup tables that a display builds from the desktop format during
 * initialisation. The add tables clamp the sum of two channel values, and the conversion tables
 * turn an 8-bit channel into its bits in a pixel. The formats covered are 5-6-5, 5-5-5 and the
 * default 32-bit one.
 */
#include "DisplayTestSupport.h"

using namespace Kolvi;
using KolviTest::DisplayTest;

namespace {

// Every saturation entry is min(i, 2^bits - 1) over 2^(bits + 1) - 1 entries.
void ExpectSaturation(const int* table, int bits)
{
    // Large enough for the sum of two full channels: with 5 bits that is 31 + 31 = 62, the last of
    // 63 entries. A sum such as 20 + 25 = 45 reads back as 31.
    const int size = (1 << (bits + 1)) - 1;
    const int top = (1 << bits) - 1;
    for (int i = 0; i < size; ++i)
        ASSERT_EQ(table[i], i < top ? i : top) << "entry " << i;
}

} // namespace

TEST_F(DisplayTest, A565DisplayHasItsMasksShiftsWidthsAndTables)
{
    Config().mDesktopFormat = DDPixelFormat::R5G6B5();
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    const DDInterface& d = *mDisplay;
    EXPECT_EQ(d.mRGBBitCount, 16u);
    EXPECT_EQ(d.mRedMask, 0xF800u);
    EXPECT_EQ(d.mRedShift, 11);
    EXPECT_EQ(d.mRedBits, 5);
    EXPECT_EQ(d.mGreenMask, 0x07E0u);
    EXPECT_EQ(d.mGreenShift, 5);
    EXPECT_EQ(d.mGreenBits, 6);
    EXPECT_EQ(d.mBlueMask, 0x001Fu);
    EXPECT_EQ(d.mBlueShift, 0);
    EXPECT_EQ(d.mBlueBits, 5);

    // 63 entries for red and blue (0..31, then 31), 127 for green.
    ExpectSaturation(d.mRedAddTable.get(), 5);
    ExpectSaturation(d.mGreenAddTable.get(), 6);
    ExpectSaturation(d.mBlueAddTable.get(), 5);
    EXPECT_EQ(d.mRedAddTable[62], 31);
    EXPECT_EQ(d.mGreenAddTable[126], 63);

    // The mask is scaled by v / 255 and then cut to its own bits: 0xF800 * 128 / 255 is 0x7C7C,
    // which the mask reduces to 0x7800.
    EXPECT_EQ(d.mRedConvTable[128], 0x7800u);
    EXPECT_EQ(d.mRedConvTable[255], 0xF800u);
    EXPECT_EQ(d.mGreenConvTable[255], 0x07E0u);
    EXPECT_EQ(d.mBlueConvTable[255], 0x001Fu);
    EXPECT_EQ(d.mRedConvTable[0], 0u);
    // Small values vanish in the cut: 4 gives 31, below the lowest green bit, while 5 gives 39 and
    // keeps 32.
    for (uint32_t v = 0; v < 256; ++v)
        ASSERT_EQ(d.mGreenConvTable[v], (0x07E0u * v / 255) & 0x07E0u);
}

TEST_F(DisplayTest, A555DisplayHasFiveBitsEach)
{
    Config().mDesktopFormat = DDPixelFormat::X1R5G5B5();
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mRedShift, 10);
    // Green loses a bit against 5-6-5, so its add table shrinks from 127 to 63 entries.
    EXPECT_EQ(mDisplay->mGreenBits, 5);
    ExpectSaturation(mDisplay->mGreenAddTable.get(), 5);
    EXPECT_EQ(mDisplay->mRedConvTable[255], 0x7C00u);
}

TEST_F(DisplayTest, A32BitDisplayHas511EntryTablesAndPlainShifts)
{
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    const DDInterface& d = *mDisplay;
    EXPECT_EQ(d.mRGBBitCount, 32u);
    EXPECT_EQ(d.mRedBits, 8);
    EXPECT_EQ(d.mRedShift, 16);
    ExpectSaturation(d.mRedAddTable.get(), 8);
    ExpectSaturation(d.mBlueAddTable.get(), 8);
    EXPECT_EQ(d.mGreenAddTable[510], 255);
    for (uint32_t v = 0; v < 256; ++v) {
        // Channels are already 8 bits wide, so conversion loses nothing and is just a shift.
        ASSERT_EQ(d.mRedConvTable[v], v << 16);
        ASSERT_EQ(d.mGreenConvTable[v], v << 8);
        ASSERT_EQ(d.mBlueConvTable[v], v);
    }
}
