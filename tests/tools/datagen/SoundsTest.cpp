#include "framework/sound/SoundFiles.h"
#include "support/TempDir.h"
#include "tools/datagen/Generator.h"
#include "tools/datagen/ResourceIds.h"
#include "tools/datagen/Sounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace Kolvi;
using namespace Kolvi::Datagen;
using KolviTest::TempDir;

TEST(Sounds, EveryIdHasAShortSoundOfItsOwn)
{
    const std::vector<std::string> ids = AllSoundIds();
    ASSERT_EQ(ids.size(), 52u);
    std::set<std::vector<int16_t>> distinct;
    for (const std::string& id : ids) {
        const std::vector<int16_t> samples = SynthesizeSound(id);
        EXPECT_GT(samples.size(), static_cast<size_t>(kSoundRate / 50)) << id;
        EXPECT_LT(samples.size(), static_cast<size_t>(kSoundRate * 2)) << id;
        EXPECT_TRUE(distinct.insert(samples).second) << id;
    }
    EXPECT_TRUE(SynthesizeSound("SOUND_NOTHING").empty());
}

// Read back with the game's own reader: 16-bit mono PCM, the same samples.
TEST(Sounds, TheFilesAreWavFilesTheGameReads)
{
    TempDir temp;
    std::string error;
    ASSERT_TRUE(Generate(temp.Path(), FAMILY_SOUNDS, &error)) << error;
    for (const std::string& id : { std::string("SOUND_START_GAME"), std::string("SOUND_WIN") }) {
        DecodedSound sound;
        ASSERT_TRUE(ReadWavSound(temp.File(SoundPath(id) + ".wav"), sound)) << id;
        EXPECT_EQ(sound.mFormat.mChannels, 1);
        EXPECT_EQ(sound.mFormat.mBitsPerSample, 16);
        EXPECT_EQ(sound.mFormat.mSamplesPerSec, static_cast<uint32_t>(kSoundRate));
        const std::vector<int16_t> samples = SynthesizeSound(id);
        ASSERT_EQ(sound.mPcm.size(), samples.size() * 2) << id;
        EXPECT_EQ(std::memcmp(sound.mPcm.data(), samples.data(), sound.mPcm.size()), 0) << id;
    }
}
