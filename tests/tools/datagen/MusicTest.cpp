#include "tools/datagen/Music.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kolvi;
using namespace Kolvi::Datagen;

// One loop composed: stereo at 44100 Hz, 30 to 60 seconds, peaks below full
// scale, and the step from its last frame to its first no larger than the
// largest step inside it. (The six files are read back in the data set
// tests.)
TEST(Music, ALoopJoinsWithoutASeam)
{
    const SoundBuffer music = ComposeMusic(1);
    EXPECT_EQ(music.mRate, kMusicRate);
    ASSERT_EQ(music.mChannels, 2);
    const double seconds = static_cast<double>(music.Frames()) / kMusicRate;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
    float largest = 0, peak = 0;
    for (size_t i = 2; i < music.mSamples.size(); ++i)
        largest = std::max(largest, std::fabs(music.mSamples[i] - music.mSamples[i - 2]));
    for (float v : music.mSamples)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.8913f);
    const size_t last = music.mSamples.size() - 2;
    for (size_t c = 0; c < 2; ++c)
        EXPECT_LE(std::fabs(music.mSamples[c] - music.mSamples[last + c]), largest * 0.5f);
}

TEST(Music, SixTracksAtTheirFileNames)
{
    EXPECT_EQ(MusicFiles(),
        (std::vector<std::string> { "data/sound/menu_sample.ogg", "data/sound/game_sample.ogg",
            "data/sound/game_sample2.ogg", "data/sound/game_sample3.ogg", "data/sound/game_sample4.ogg",
            "data/sound/game_sample5.ogg" }));
    EXPECT_TRUE(ComposeMusic(6).mSamples.empty());
}
