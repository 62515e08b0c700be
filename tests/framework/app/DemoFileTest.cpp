/*
 * Checks that a demo file has a fixed byte layout, reads back into the same state, and gives a set
 * error text when it is damaged. FileOf and MarkerBlock put files together field by field, so the
 * reader meets bytes that did not come from the application's own writer. ReadInto passes such
 * bytes through a scratch file to ReadDemoFile, which fills the seed, markers, length and stream
 * buffer of the app. In each test the fake platform is declared before the app, so the app is
 * destroyed first.
 */
#include "AppTestSupport.h"

#include "framework/app/DemoFileFormat.h"
#include "framework/util/Random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// The same twelve bytes that the golden stream in DemoPlaybackTest.cpp records. Here they are only
// carried and compared, never decoded.
const std::vector<uint8_t> kStream { 0xE0, 0x06, 0x90, 0xBD, 0xFF, 0xBE, 0x1A, 0x41, 0xD0, 0xE0, 0xC7, 0x03 };

std::string TempName(const char* name)
{
    return ScratchPath(name);
}

// Truncating matters because tests reuse names such as read.dmo: a longer file left from before
// must not leave a tail. The stream closes on return, so the bytes are on hand for the reader that
// follows.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, not an error, so a missing file shows up as
// a failed comparison in the caller.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The streambuf iterator takes raw characters; a plain istream_iterator would skip bytes that
    // look like white space.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Buffer StreamBuffer()
{
    Buffer stream;
    stream.WriteBytes(kStream.data(), static_cast<int>(kStream.size()));
    return stream;
}

// A version-2 file with its fields given one by one.
std::vector<uint8_t> FileOf(const std::string& version, const std::vector<uint8_t>& markerBlock, bool withUpdates,
    bool withStream, uint32_t fileVersion = 2)
{
    // The size prefixes differ: the product version has a 16-bit length, the marker block a 32-bit
    // one. Both come from the real sizes, so a wrong count can only be placed inside the marker
    // block itself.
    Buffer file;
    file.WriteInt32(static_cast<int>(kDemoFileMagic));
    file.WriteInt32(static_cast<int>(fileVersion));
    file.WriteInt32(0x12345678);
    file.WriteInt16(static_cast<int>(version.size()));
    file.WriteBytes(reinterpret_cast<const uint8_t*>(version.data()), static_cast<int>(version.size()));
    // Files of version 0 and 1 go straight from the product version to the update count, with no
    // marker block and no size for it.
    if (fileVersion >= 2) {
        file.WriteInt32(static_cast<int>(markerBlock.size()));
        file.WriteBytes(markerBlock.data(), static_cast<int>(markerBlock.size()));
    }
    // Leaving out the update count or the stream cuts the file short at a field boundary, which is
    // how the damaged cases are made.
    if (withUpdates)
        file.WriteInt32(41);
    if (withStream)
        file.WriteBytes(kStream.data(), static_cast<int>(kStream.size()));
    return file.mBytes;
}

// The count is given apart from the markers so that a block can claim more than it holds, such as
// three said and two written.
std::vector<uint8_t> MarkerBlock(int count, const std::vector<DemoMarker>& markers)
{
    Buffer block;
    block.WriteInt32(count);
    for (const DemoMarker& marker : markers) {
        block.WriteString(marker.mName);
        block.WriteInt32(marker.mUpdate);
    }
    return block.mBytes;
}

// Goes through a real file because ReadDemoFile takes its input from mDemoFileName. The file is
// removed whether or not the read succeeds, so the app is left naming a path that is gone.
bool ReadInto(TestApp& app, const std::vector<uint8_t>& bytes, std::string& error)
{
    const std::string path = TempName("read.dmo");
    WriteFile(path, bytes);
    app.mDemoFileName = path;
    const bool ok = app.ReadDemoFile(error);
    std::remove(path.c_str());
    return ok;
}

} // namespace

TEST(DemoFile, AWrittenFileHasItsExactBytesAndReadsBack)
{
    const std::string path = TempName("golden.dmo");
    {
        ScopedFakePlatform platform;
        TestApp app;
        app.mRecordingDemo = true;
        app.mDemoFileName = path;
        app.mRandSeed = 0x12345678;
        app.mProductVersion = "1.0";
        // The update count at the time of writing becomes the length of the demo: 41 goes out as
        // 0x29 and comes back in mDemoLength.
        app.mUpdateCount = 41;
        app.mDemoBuffer = StreamBuffer();
        app.WriteDemoFile();
        app.mRecordingDemo = false;
    }
    // 29 bytes come before the stream: magic, file version and seed at 4 each, a 2-byte length
    // with the 3 bytes of "1.0", the marker block size 4, a marker count of zero, and the update
    // count. Integers are stored low byte first.
    std::vector<uint8_t> expected { 0x78, 0xEF, 0xBE, 0x42, 0x02, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12, 0x03,
        0x00, 0x31, 0x2E, 0x30, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00 };
    expected.insert(expected.end(), kStream.begin(), kStream.end());
    EXPECT_EQ(ReadFile(path), expected);

    ScopedFakePlatform platform;
    TestApp app;
    app.mProductVersion = "1.0";
    app.mDemoFileName = path;
    // Seeding with another value first makes sure that a match below can only come from
    // ReadDemoFile having seeded the shared generator.
    SeedRandom(1);
    std::string error;
    ASSERT_TRUE(app.ReadDemoFile(error)) << error;
    std::remove(path.c_str());
    EXPECT_EQ(app.mRandSeed, 0x12345678);
    // The first number after the read is kept, then the generator is seeded by hand with the same
    // seed; equal first numbers show that playback starts from the recorded random sequence.
    const int replayed = gRandom.Next();
    SeedRandom(0x12345678);
    EXPECT_EQ(replayed, gRandom.Next());
    EXPECT_TRUE(app.mDemoMarkers.empty());
    EXPECT_EQ(app.mDemoLength, 41);
    EXPECT_EQ(app.mDemoBuffer.mBytes, kStream);
    // The stream must be ready to read from its first bit, since playback starts at the read
    // position as it finds it.
    EXPECT_EQ(app.mDemoBuffer.mReadBit, 0);
}

TEST(DemoFile, MarkersRoundTripInFileOrder)
{
    // Neither the names nor the updates are in sorted order, and one name is empty, so sorting or
    // dropping markers on the way would show.
    const std::vector<DemoMarker> markers { { "Boss", 900 }, { "Start", 10 }, { "", 0 } };
    ScopedFakePlatform platform;
    TestApp app;
    std::string error;
    ASSERT_TRUE(ReadInto(app, BuildDemoFile(5, "", markers, 41, StreamBuffer()), error)) << error;
    EXPECT_EQ(app.mDemoMarkers, markers);
}

TEST(DemoFile, AVersionOneFileHasNoMarkerFieldsAndPlays)
{
    for (uint32_t version : { 0u, 1u }) {
        ScopedFakePlatform platform;
        TestApp app;
        app.mProductVersion = "1.0";
        std::string error;
        ASSERT_TRUE(ReadInto(app, FileOf("1.0", {}, true, true, version), error)) << error;
        EXPECT_EQ(app.mDemoLength, 41);
        EXPECT_EQ(app.mDemoBuffer.mBytes, kStream);
    }
    // Later versions read as version 2.
    ScopedFakePlatform platform;
    TestApp app;
    std::string error;
    // File version 7 still carries a marker block, and the marker must be read from it.
    ASSERT_TRUE(ReadInto(app, FileOf("", MarkerBlock(1, { { "M", 3 } }), true, true, 7), error)) << error;
    EXPECT_EQ(app.mDemoMarkers, (std::vector<DemoMarker> { { "M", 3 } }));
}

TEST(DemoFile, DamagedFilesGiveTheirErrors)
{
    std::vector<uint8_t> badMagic = FileOf("", MarkerBlock(0, {}), true, true);
    // Byte 0 is the low byte of the magic, 0x78 in a good file, so this is the smallest possible
    // mismatch.
    badMagic[0] = 0x79;
    const std::string longVersion(300, 'v');
    struct Case {
        const char* mName;
        std::vector<uint8_t> mBytes;
        std::string mError;
    };
    // Running out of bytes gives the same text as a bad magic, while a product version mismatch
    // names the version found. That name is cut to 255 characters: the 300 letters written come
    // back as 255. A file that stops right after the update count is refused too, so a stream is
    // required.
    const Case cases[] = {
        { "bad magic", badMagic, "Invalid demo file." },
        { "empty", {}, "Invalid demo file." },
        { "ends after the update count", FileOf("", MarkerBlock(0, {}), true, false), "Invalid demo file." },
        { "ends in the update count", FileOf("", MarkerBlock(0, {}), false, false), "Invalid demo file." },
        { "three markers said, two held",
            FileOf("", MarkerBlock(3, { { "a", 1 }, { "b", 2 } }), true, true), "Invalid demo file." },
        { "marker block past the end", FileOf("", std::vector<uint8_t>(100, 0), false, false),
            "Invalid demo file." },
        { "long version", FileOf(longVersion, MarkerBlock(0, {}), true, true),
            "This demo file appears to be for '" + std::string(255, 'v') + "'" },
        { "other version", FileOf("2.0", MarkerBlock(0, {}), true, true), "This demo file appears to be for '2.0'" },
    };
    for (const Case& c : cases) {
        ScopedFakePlatform platform;
        TestApp app;
        std::string error;
        EXPECT_FALSE(ReadInto(app, c.mBytes, error)) << c.mName;
        EXPECT_EQ(error, c.mError) << c.mName;
    }
    ScopedFakePlatform platform;
    TestApp app;
    app.mDemoFileName = "x.dmo";
    std::string error;
    EXPECT_FALSE(app.ReadDemoFile(error));
    EXPECT_EQ(error, "Demo file not found: x.dmo");
    // A directory exists but cannot be read as a file; it must give the same text as a missing
    // path.
    app.mDemoFileName = "/tmp";
    EXPECT_FALSE(app.ReadDemoFile(error));
    EXPECT_EQ(error, "Demo file not found: /tmp");
}

// A failed read does not roll back. The count says three, the block runs out after two, and those
// two stay in mDemoMarkers, so a filled marker list is no sign of success.
TEST(DemoFile, MarkersReadBeforeAFailureStay)
{
    ScopedFakePlatform platform;
    TestApp app;
    std::string error;
    EXPECT_FALSE(ReadInto(app, FileOf("", MarkerBlock(3, { { "a", 1 }, { "b", 2 } }), true, true), error));
    EXPECT_EQ(app.mDemoMarkers, (std::vector<DemoMarker> { { "a", 1 }, { "b", 2 } }));
}

TEST(DemoFile, ARecordingThatCannotBeWrittenIsSaidOnStderr)
{
    ScopedFakePlatform platform;
    TestApp app;
    app.mRecordingDemo = true;
    app.mDemoFileName = "/nonexistent/folder/x.dmo";
    // Capturing has to start before the write, because the line on stderr is the only sign of the
    // failure that this test can see.
    testing::internal::CaptureStderr();
    app.WriteDemoFile();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not write the demo file /nonexistent/folder/x.dmo\n");
    app.mRecordingDemo = false;
}

TEST(DemoFile, AnUnreadableDemoEndsThroughTheFatalBoxWithCodeOne)
{
    WriteFile(TempName("bad.dmo"), { 1, 2, 3, 4, 5 });
    const std::pair<std::string, std::string> cases[] = {
        { TempName("missing.dmo"), "Demo file not found: " + TempName("missing.dmo") },
        { TempName("bad.dmo"), "Invalid demo file." },
    };
    for (const auto& [file, text] : cases) {
        ScopedFakePlatform platform;
        TestApp app;
        app.mPlayingDemo = true;
        app.mDemoFileName = file;
        // Stays -1 if Init returns normally, which tells a missing exit apart from an exit with
        // some other code. The fake platform turns the exit into a FakeExit exception, so the test
        // process lives on.
        int code = -1;
        try {
            app.Init();
        } catch (const FakeExit& exit) {
            code = exit.mCode;
        }
        EXPECT_EQ(code, 1) << file;
        EXPECT_FALSE(app.mPlayingDemo);
        const auto& shown = platform->GetFakeMessageBoxes().mShown;
        // Stops here if no box was shown, since the next lines index the first one.
        ASSERT_EQ(shown.size(), 1u) << file;
        EXPECT_EQ(shown[0].mCaption, "FATAL ERROR");
        EXPECT_EQ(shown[0].mText, text);
    }
    std::remove(TempName("bad.dmo").c_str());
}
