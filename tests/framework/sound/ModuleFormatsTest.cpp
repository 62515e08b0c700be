// The tracked-module formats the test tools write, played by the module
// decoder: each loads, sounds, plays its orders an octave apart and halves
// its volume where the pattern says.

#include "framework/sound/MusicDecoders.h"
#include "support/TempDir.h"
#include "testaudio/TestAudio.h"
#include "testaudio/TrackedModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Kolvi;

namespace {

// Frames of 44,100 a second: the first 130 ms of a pattern lie before its
// row 8 (160 ms), 180 to 300 ms between rows 8 and 16.
constexpr int kBeforeRow8 = 5700;
constexpr int kRow8To16Start = 8000;
constexpr int kRow8To16End = 13000;

// The left channel of an order's first frames.
std::vector<int16_t> RenderOrder(AudioDecoder& decoder, uint64_t order, int frames)
{
    EXPECT_TRUE(decoder.Seek(order));
    std::vector<int16_t> stereo(2 * static_cast<size_t>(frames));
    EXPECT_EQ(decoder.Read(stereo.data(), frames, false), frames);
    std::vector<int16_t> left;
    for (size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

int SignChanges(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int count = 0;
    for (size_t i = from + 1; i < to; ++i)
        count += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    return count;
}

int LoudestIn(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

} // namespace

TEST(ModuleFormats, EachFormatPlaysItsOrdersAnOctaveApart)
{
    struct Case {
        const char* mName;
        std::vector<uint8_t> mFile;
        bool mHalfVolumeRow;
    };
    const Case cases[] = {
        { "tune.mod", TestAudio::ModuleFile({ 428, 214 }), false },
        { "tune.xm", TestAudio::TrackedModuleFile(TestAudio::MODULE_XM, { 60, 72 }), true },
        { "tune.s3m", TestAudio::TrackedModuleFile(TestAudio::MODULE_S3M, { 60, 72 }), true },
        { "tune.it", TestAudio::TrackedModuleFile(TestAudio::MODULE_IT, { 60, 72 }), true },
    };
    KolviTest::TempDir folder;
    for (const Case& c : cases) {
        const std::string path = folder.Write(c.mName, std::string(c.mFile.begin(), c.mFile.end()));
        auto decoder = OpenModuleDecoder(path);
        ASSERT_NE(decoder, nullptr) << c.mName;
        const std::vector<int16_t> low = RenderOrder(*decoder, 0, kRow8To16End);
        const std::vector<int16_t> high = RenderOrder(*decoder, 1, kBeforeRow8);

        const int peak = LoudestIn(low, 0, kBeforeRow8);
        EXPECT_GT(peak, 1000) << c.mName;
        const int lowCrossings = SignChanges(low, 0, kBeforeRow8);
        const int highCrossings = SignChanges(high, 0, kBeforeRow8);
        EXPECT_GT(lowCrossings, 20) << c.mName;
        EXPECT_NEAR(highCrossings, 2 * lowCrossings, 4) << c.mName;
        if (c.mHalfVolumeRow) {
            const int later = LoudestIn(low, kRow8To16Start, kRow8To16End);
            EXPECT_NEAR(later, peak / 2, peak / 8) << c.mName;
        }
    }
}
