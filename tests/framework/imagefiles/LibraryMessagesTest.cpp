/*
 * Feeds damaged JPEG and PNG files to the readers and checks where the messages of libjpeg and
 * libpng end up. A fake platform, set up before the read, collects the debug lines, while
 * GoogleTest captures standard error around the call. Each test expects the captured text to be
 * empty and the debug output to hold something. Some damage is only worth a warning and still
 * yields a picture; the rest yields null.
 */
#include "framework/imagefiles/ImageLib.h"

#include "ImageFixtures.h"
#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What libpng and libjpeg have to say about a damaged file goes to the
// program's debug output, never to its standard error.

namespace {

using Kolvi::ImageLib::Image;

// Lines are joined without a separator, so a search also finds text that was split over two of
// them.
std::string AllDebugOutput(Kolvi::ScopedFakePlatform& platform)
{
    std::string all;
    for (const std::string& line : platform->GetFakeProcess().mDebugLines)
        all += line;
    return all;
}

// A 4 x 4 PNG with a text chunk after the header whose checksum is wrong: the
// chunk is dropped with a warning and the picture still reads.
std::string PngWithDamagedTextChunk(const KolviTest::TempDir& dir)
{
    Image image(4, 4);
    if (!Kolvi::ImageLib::WritePNG(dir.File("plain.png"), &image))
        return {};
    const std::string bytes = KolviTest::ReadFileBytes(dir.File("plain.png"));
    // Signature, then the header chunk's length, type, 13 data bytes and checksum: 33 bytes in
    // all.
    const size_t afterHeader = 8 + 4 + 4 + 13 + 4;
    // The explicit 15 keeps the zero bytes: 4 of length, 4 of type and 7 of data. "BAD!" stands
    // where the checksum belongs. The small first letter of tEXt marks the chunk as optional,
    // which is why libpng warns and carries on.
    const std::string text = std::string("\0\0\0\x07tEXtkey\0abc", 15) + "BAD!";
    return bytes.substr(0, afterHeader) + text + bytes.substr(afterHeader);
}

} // namespace

TEST(LibraryMessages, AJpegCutShortWarnsInTheDebugOutput)
{
    Kolvi::ScopedFakePlatform platform;
    KolviTest::TempDir dir;
    // Noise compresses badly, so most of the file is picture data and half of it ends there. A
    // flat picture would be mostly headers, and the cut would fall inside them.
    ASSERT_TRUE(KolviFixtures::WriteGreyJPEG(dir.File("g.jpg"), 64, 64, KolviFixtures::NoiseBytes(4096, 7, 256)));
    const std::string bytes = KolviTest::ReadFileBytes(dir.File("g.jpg"));
    const std::string path = dir.Write("short.jpg", bytes.substr(0, bytes.size() / 2));

    testing::internal::CaptureStderr();
    std::unique_ptr<Image> image(Kolvi::ImageLib::ReadJPEG(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(image, nullptr); // padded out
    EXPECT_NE(AllDebugOutput(platform).find("Premature end of JPEG file"), std::string::npos)
        << AllDebugOutput(platform);
}

TEST(LibraryMessages, AJpegErrorIsReportedInTheDebugOutput)
{
    Kolvi::ScopedFakePlatform platform;
    KolviTest::TempDir dir;
    const std::string path = dir.Write("bad.jpg", std::string("\xFF\xD8\xFF\x01garbage", 11));
    testing::internal::CaptureStderr();
    std::unique_ptr<Image> image(Kolvi::ImageLib::ReadJPEG(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(image, nullptr);
    EXPECT_NE(AllDebugOutput(platform), "");
}

TEST(LibraryMessages, PngWarningsAndErrorsGoToTheDebugOutput)
{
    Kolvi::ScopedFakePlatform platform;
    KolviTest::TempDir dir;
    const std::string damaged = PngWithDamagedTextChunk(dir);
    ASSERT_FALSE(damaged.empty());
    const std::string warned = dir.Write("warned.png", damaged);

    testing::internal::CaptureStderr();
    std::unique_ptr<Image> image(Kolvi::ImageLib::ReadPNG(warned));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 4);
    EXPECT_NE(AllDebugOutput(platform).find("CRC error"), std::string::npos) << AllDebugOutput(platform);

    // Lines from the first read must not count for the second.
    platform->GetFakeProcess().mDebugLines.clear();
    // 30 bytes take away the 12-byte end chunk and part of what precedes it.
    const std::string cut = dir.Write("cut.png", damaged.substr(0, damaged.size() - 30));
    testing::internal::CaptureStderr();
    std::unique_ptr<Image> none(Kolvi::ImageLib::ReadPNG(cut));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(AllDebugOutput(platform), "");
}
