/*
 * Checks ReadJPEG and WriteJPEG on files made by the fixtures or by WriteJPEG itself. JPEG loses
 * detail, so the tests use flat pictures whose values survive exactly, or allow a small error per
 * channel. Other tests feed damaged files and impossible paths, and expect null or false instead
 * of an ended program.
 */
#include "framework/imagefiles/ImageLib.h"

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using Kolvi::ImageLib::Image;

TEST(JPEGFiles, GreySamplesBecomeOpaqueGrey)
{
    KolviTest::TempDir dir;
    // 0x80 is the middle level of JPEG, so a flat block of it has zero coefficients and comes back
    // exactly. 128 samples are 16 x 8.
    ASSERT_TRUE(KolviFixtures::WriteGreyJPEG(dir.File("g.jpg"), 16, 8, std::vector<uint8_t>(128, 0x80)));
    std::unique_ptr<Image> image(Kolvi::ImageLib::ReadJPEG(dir.File("g.jpg")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 16);
    EXPECT_EQ(image->mHeight, 8);
    for (int i = 0; i < 16 * 8; ++i)
        ASSERT_EQ(image->mPixels[i], 0xFF808080u) << i;
}

TEST(JPEGFiles, WrittenRgbReadsBackClose)
{
    KolviTest::TempDir dir;
    const int width = 40, height = 24;
    std::vector<uint32_t> pixels = KolviFixtures::Gradient(width, height);
    Image image(width, height);
    // JPEG stores no alpha, so the odd 0x12 must come back as 0xFF.
    for (size_t i = 0; i < pixels.size(); ++i)
        image.mPixels[i] = (pixels[i] & 0xFFFFFF) | 0x12000000; // alpha is dropped
    ASSERT_TRUE(Kolvi::ImageLib::WriteJPEG(dir.File("c.jpg"), &image));
    std::unique_ptr<Image> back(Kolvi::ImageLib::ReadJPEG(dir.File("c.jpg")));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->mWidth, width);
    ASSERT_EQ(back->mHeight, height);
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(back->mPixels[i] >> 24, 0xFFu);
        for (int shift : { 0, 8, 16 }) {
            int a = (pixels[i] >> shift) & 0xFF, b = (back->mPixels[i] >> shift) & 0xFF;
            // Keeps the largest difference over all channels and pixels. One bound on it then
            // covers the whole picture.
            worst = std::max(worst, std::abs(a - b));
        }
    }
    EXPECT_LE(worst, 12);
}

TEST(JPEGFiles, CmykBecomesRgb)
{
    KolviTest::TempDir dir;
    // Inks stored inverted (255 = none): only full magenta, which is red plus blue.
    std::vector<uint8_t> samples;
    for (int i = 0; i < 64; ++i)
        samples.insert(samples.end(), { 255, 0, 255, 255 });
    ASSERT_TRUE(KolviFixtures::WriteCMYKJPEG(dir.File("k.jpg"), 8, 8, samples));
    std::unique_ptr<Image> image(Kolvi::ImageLib::ReadJPEG(dir.File("k.jpg")));
    ASSERT_NE(image, nullptr);
    // One pixel is enough, as all 64 are alike. The small margins leave room for rounding in the
    // compression.
    uint32_t p = image->mPixels[27];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_GE((p >> 16) & 0xFF, 250u);
    EXPECT_LE((p >> 8) & 0xFF, 5u);
    EXPECT_GE(p & 0xFF, 250u);
}

TEST(JPEGFiles, CorruptFilesGiveNullAndReadingGoesOn)
{
    KolviTest::TempDir dir;
    ASSERT_TRUE(KolviFixtures::WriteGreyJPEG(dir.File("g.jpg"), 8, 8, std::vector<uint8_t>(64, 0x40)));
    std::string bytes = KolviTest::ReadFileBytes(dir.File("g.jpg"));
    std::string zeroWidth = bytes;
    // FF C0 starts a baseline frame header. After the marker come two bytes of length, one of
    // precision and two of height, which puts the width at offsets 7 and 8.
    size_t frame = zeroWidth.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    zeroWidth[frame + 7] = 0; // the frame's width
    zeroWidth[frame + 8] = 0;
    // In turn: a bare start marker, a file cut off before its frame header, a frame of zero width,
    // and text that is no JPEG.
    for (const std::string& bad :
        { std::string("\xFF\xD8\xFF"), bytes.substr(0, 40), zeroWidth, std::string("JFIF") }) {
        std::string path = dir.Write("bad.jpg", bad);
        EXPECT_EQ(std::unique_ptr<Image>(Kolvi::ImageLib::ReadJPEG(path)), nullptr);
    }
    EXPECT_EQ(Kolvi::ImageLib::ReadJPEG(dir.File("missing.jpg")), nullptr);
    // A good file must still read after the failures, so an error may not leave the reader in a
    // bad state.
    std::unique_ptr<Image> still(Kolvi::ImageLib::ReadJPEG(dir.File("g.jpg")));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->mPixels[0], 0xFF404040u);
}

TEST(JPEGFiles, WriteFailures)
{
    KolviTest::TempDir dir;
    Image image(2, 2);
    EXPECT_FALSE(Kolvi::ImageLib::WriteJPEG(dir.File("no/such/folder/x.jpg"), &image));
    EXPECT_FALSE(Kolvi::ImageLib::WriteJPEG(dir.File("null.jpg"), nullptr));
}
