/*
 * Builds small cursor and icon files in memory and checks what ParseCursorFile and
 * CreateCursorFromFile make of them. MakeFile lays out the bytes with Put16 and Put32, and
 * MonochromeCursor uses it for the sample that several tests share. The expected pixels are listed
 * top row first as 0xAARRGGBB, while the files store the bottom row first. The last two tests feed
 * in damaged input and go through a real file on disk.
 */
#include "platform/CursorFile.h"
#include "platform/fake/FakeWindowSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace Kolvi;

namespace {

// Low byte first, as the file format wants: 0x0102 is stored as 02 01.
void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A file with one picture: header, one directory entry, the bitmap.
std::vector<uint8_t> MakeFile(uint16_t type, int width, int height, uint16_t bits, int hotX, int hotY,
    const std::vector<uint8_t>& palette, const std::vector<uint8_t>& colorRows,
    const std::vector<uint8_t>& maskRows)
{
    std::vector<uint8_t> image;
    // The bitmap header is 40 bytes: three 32-bit fields, two 16-bit fields and the six zero
    // fields of the loop below, 12 + 4 + 24.
    Put32(image, 40);
    Put32(image, static_cast<uint32_t>(width));
    // The header's height counts the colour rows and the mask rows together, so a 32-row picture
    // says 64.
    Put32(image, static_cast<uint32_t>(height * 2));
    Put16(image, 1);
    Put16(image, bits);
    for (int i = 0; i < 6; ++i)
        Put32(image, 0);
    image.insert(image.end(), palette.begin(), palette.end());
    image.insert(image.end(), colorRows.begin(), colorRows.end());
    image.insert(image.end(), maskRows.begin(), maskRows.end());

    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, type);
    Put16(file, 1);
    // The directory has one byte for each side, so a width of 256 would be stored as 0.
    file.push_back(static_cast<uint8_t>(width));
    file.push_back(static_cast<uint8_t>(height));
    file.push_back(0);
    file.push_back(0);
    // In a cursor's entry these two words are the hot spot. In an icon's entry the same place
    // holds planes and bit count.
    Put16(file, static_cast<uint16_t>(hotX));
    Put16(file, static_cast<uint16_t>(hotY));
    Put32(file, static_cast<uint32_t>(image.size()));
    // The bitmap starts right after the 6-byte file header and the 16-byte entry, 6 + 16 = 22.
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// 32 x 32 monochrome arrow-like cursor: top row white, transparent, black,
// then transparent everywhere.
std::vector<uint8_t> MonochromeCursor()
{
    // One bit for each of 32 pixels makes 4 bytes a row, already a multiple of four, so no padding
    // is needed. Mask bits of 1 with colour bits of 0 are transparent.
    std::vector<uint8_t> colors(32 * 4, 0);
    std::vector<uint8_t> mask(32 * 4, 0xFF);
    // The top row is stored last.
    const size_t top = 31 * 4;
    colors[top] = 0x80; // pixel 0: XOR 1
    mask[top] = 0x1F; // pixels 0, 1, 2: AND 0, 0, 0 ... then 1
    // 0x1F | 0x40 is 0x5F, binary 01011111: pixels 0 and 2 stay opaque, pixel 1 and pixels 3 to 7
    // are transparent.
    mask[top] |= 0x40; // pixel 1: AND 1 (transparent)
    // Palette entries are blue, green, red and an unused byte, so index 0 is black and index 1 is
    // white.
    const std::vector<uint8_t> palette = { 0, 0, 0, 0, 255, 255, 255, 0 };
    return MakeFile(2, 32, 32, 1, 11, 4, palette, colors, mask);
}

} // namespace

TEST(CursorFile, MonochromeCursorWithItsHotSpot)
{
    const std::vector<uint8_t> file = MonochromeCursor();
    CursorImage image;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), image));
    EXPECT_EQ(image.mWidth, 32);
    EXPECT_EQ(image.mHeight, 32);
    EXPECT_EQ(image.mHotX, 11);
    EXPECT_EQ(image.mHotY, 4);
    // An ASSERT, because the lines below index into the pixels.
    ASSERT_EQ(image.mPixels.size(), 32u * 32u);
    EXPECT_EQ(image.mPixels[0], 0xFFFFFFFFu); // white
    EXPECT_EQ(image.mPixels[1], 0x00000000u); // transparent
    EXPECT_EQ(image.mPixels[2], 0xFF000000u); // black
    EXPECT_EQ(image.mPixels[32], 0x00000000u);
}

TEST(CursorFile, ThirtyTwoBitPictureKeepsItsAlpha)
{
    // 2 x 2, bottom row first: blue, green / red half-transparent, white.
    const std::vector<uint8_t> colors
        = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 255 };
    const std::vector<uint8_t> mask(2 * 4, 0);
    const std::vector<uint8_t> file = MakeFile(2, 2, 2, 32, 1, 1, {}, colors, mask);
    CursorImage image;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), image));
    // The bytes 0, 0, 255, 128 become 0x80FF0000: red stays at full strength and is not scaled by
    // its alpha.
    EXPECT_EQ(image.mPixels, (std::vector<uint32_t> { 0x80FF0000u, 0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u }));
    EXPECT_EQ(image.mHotX, 1);
    EXPECT_EQ(image.mHotY, 1);
}

TEST(CursorFile, IconsUseTheirCentreAndTwentyFourBitsTakeTheMask)
{
    // 2 x 2, 24 bits: rows padded to 8 bytes; the mask makes the top-left transparent.
    const std::vector<uint8_t> colors = { 1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0 };
    // The second group of four is the top row, and its 0x80 marks the leftmost pixel.
    const std::vector<uint8_t> mask = { 0x00, 0, 0, 0, 0x80, 0, 0, 0 };
    const std::vector<uint8_t> file = MakeFile(1, 2, 2, 24, 0, 0, {}, colors, mask);
    CursorImage image;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), image));
    // MakeFile was given 0, 0 here, so the 1, 1 must come from the size: half of 2 each way.
    EXPECT_EQ(image.mHotX, 1);
    EXPECT_EQ(image.mHotY, 1);
    // The masked pixel loses its colour 7, 8, 9 as well and becomes plain 0. Its neighbour 10, 11,
    // 12 becomes 0xFF0C0B0A.
    EXPECT_EQ(image.mPixels, (std::vector<uint32_t> { 0x00000000u, 0xFF0C0B0Au, 0xFF030201u, 0xFF060504u }));
}

TEST(CursorFile, DamagedFilesAreRefusedWithoutReadingOutside)
{
    const std::vector<uint8_t> good = MonochromeCursor();
    CursorImage image;
    for (size_t length = 0; length < good.size(); ++length) {
        // Copies of exactly that length, so the sanitizers see any overread.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(length));
        EXPECT_FALSE(ParseCursorFile(cut.data(), cut.size(), image)) << length;
    }
    // The first 70 bytes are the file header, entry, bitmap header and palette (22 + 40 + 8), so
    // 80 positions reach just into the colour rows.
    for (size_t at = 0; at < 80; ++at) {
        for (uint8_t value : { uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF) }) {
            std::vector<uint8_t> bad = good;
            bad[at] = value;
            ParseCursorFile(bad.data(), bad.size(), image); // must not crash
            // The result is not checked, since a changed palette byte still leaves a readable
            // file. What the image holds afterwards must be consistent either way.
            if (image.mWidth > 0) {
                EXPECT_EQ(image.mPixels.size(), static_cast<size_t>(image.mWidth) * image.mHeight);
                EXPECT_TRUE(image.mHotX >= 0 && image.mHotX < image.mWidth);
            }
        }
    }
    // A well-formed directory whose picture is 8 bytes at offset 22, but those bytes are a PNG
    // signature instead of a bitmap header.
    const uint8_t png[] = { 0, 0, 2, 0, 1, 0, 16, 16, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 22, 0, 0, 0, 0x89, 'P',
        'N', 'G', 13, 10, 26, 10 };
    EXPECT_FALSE(ParseCursorFile(png, sizeof png, image));
    EXPECT_FALSE(ParseCursorFile(nullptr, 0, image));
}

TEST(CursorFile, FileBecomesAColourCursor)
{
    KolviTest::TempDir temp;
    const std::vector<uint8_t> bytes = MonochromeCursor();
    const std::string path = temp.Write("cursors/0.cur", std::string(bytes.begin(), bytes.end()));
    FakeWindowSystem windows;
    // The file was written with forward slashes and is asked for with backslashes, so both
    // spellings have to reach it.
    std::unique_ptr<Cursor> cursor = CreateCursorFromFile(windows, temp.Path() + "\\cursors\\0.cur");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->mOrigin, CURSOR_ORIGIN_COLOR);
    EXPECT_EQ(cursor->mHotX, 11);
    EXPECT_EQ(cursor->mHotY, 4);
    EXPECT_EQ(CreateCursorFromFile(windows, temp.File("missing.cur")), nullptr);
}
