/*
 * Checks ReadTGA on byte strings from MakeTGA: one well-formed picture that must come back word
 * for word, and a table of files that must give null. MakeTGA writes whatever header it is told
 * to, which lets a case contradict its own pixel data.
 */
#include "framework/imagefiles/ImageLib.h"

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using Kolvi::ImageLib::Image;
using Kolvi::ImageLib::ReadTGA;

namespace {

std::vector<uint32_t> Pixels(const Image& image)
{
    return std::vector<uint32_t>(image.mPixels, image.mPixels + image.mWidth * image.mHeight);
}

} // namespace

TEST(ReadTGA, TopLeftThirtyTwoBitPixels)
{
    KolviTest::TempDir dir;
    std::vector<uint32_t> pixels = { 0xFF102030, 0x80405060, 0x00000000, 0x01FFFFFF, 0xFFABCDEF, 0x7F000000 };
    std::string bytes = KolviFixtures::MakeTGA(3, 2, pixels);
    // The first pixel lies right after the header as blue, green, red, alpha.
    EXPECT_EQ(bytes.substr(18, 4), std::string("\x30\x20\x10\xFF", 4));
    std::unique_ptr<Image> image(ReadTGA(dir.Write("a.tga", bytes)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(Pixels(*image), pixels);
}

TEST(ReadTGA, RefusesWhatItCannotRead)
{
    KolviTest::TempDir dir;
    std::vector<uint32_t> four(4, 0xFF000000u);
    std::string full = KolviFixtures::MakeTGA(2, 2, four);
    // The full file has 18 + 4 * 4 = 34 bytes, so the cuts leave one pixel byte or one header byte
    // missing. Descriptor 0x08 lacks the 0x20 bit of a top-left origin. The huge claim would need
    // 1 GiB of pixels, while the file holds 16 bytes of them.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "depth 24", KolviFixtures::MakeTGA(2, 2, four, 24) },
        { "bottom-left origin", KolviFixtures::MakeTGA(2, 2, four, 32, 0x08) },
        { "truncated pixels", full.substr(0, full.size() - 1) },
        { "truncated header", full.substr(0, 17) },
        { "empty file", "" },
        { "zero width", KolviFixtures::MakeTGA(0, 2, {}) },
        { "side over the cap", KolviFixtures::MakeTGA(16385, 1, four) },
        { "huge claim, tiny file", KolviFixtures::MakeTGA(16384, 16384, four) },
    };
    // The same file name is written anew for each case, and c.what names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(std::unique_ptr<Image>(ReadTGA(dir.Write("bad.tga", c.bytes))), nullptr) << c.what;
    EXPECT_EQ(ReadTGA(dir.File("missing.tga")), nullptr);
}
