/*
 * Checks MP3 files on both of their ways into the program: as effects, decoded whole through the
 * FMOD sample calls into a manager's buffer, and as music, streamed through BASS. The first two
 * tests swap in the fake FMOD and compare the exact calls it logs; the others write real MP3 tones
 * and decode them. Because MP3 is lossy, those compare lengths exactly but loudness only within a
 * margin.
 */
#include "MusicTestSupport.h"
#include "framework/sound/MusicDecoders.h"

using namespace Kolvi;
using namespace KolviTest;
using MusicFakes::Calls;
using MusicFakes::Log;

namespace {

using Calls_ = std::vector<std::string>;

// The peak of the left side over a stretch of frames.
int Peak(const std::vector<int16_t>& out, size_t from, size_t to)
{
    // Frames are stereo pairs, so 2 * i is the left sample and the stretch must end within half
    // the vector's size. Widening to int comes first because 32768, the size of the lowest sample,
    // does not fit 16 bits.
    int peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(out[2 * i])));
    return peak;
}

} // namespace

TEST(Mp3Sound, TheManagerCopiesTheFModSampleIntoABuffer)
{
    MusicRig rig;
    rig.UseFakeFMod();
    MusicFakes::FakeSample sample;
    // The fake reads 0x20 as one channel and 0x08 as one byte a sample, so 1000 frames are 1000
    // bytes.
    sample.mMode = 0x20 | 0x08;
    sample.mFrequency = 22050;
    sample.mFrames = 1000;
    // The values wrap at 256 (i = 37 gives 259, stored as 3), so a shifted or cut copy would not
    // compare equal.
    for (int i = 0; i < 1000; ++i)
        sample.mBytes.push_back(static_cast<uint8_t>(i * 7));
    MusicFakes::FMod().mFiles["boom.mp3"] = sample;
    auto window = rig.MakeWindow();
    DSoundManager manager(window.get(), true, ThrowingExit());
    // Drops whatever the manager's start logged, so that the list below holds the load alone.
    Log().clear();
    ASSERT_TRUE(manager.LoadMp3Sound(4, "boom.mp3"));
    const AudioFormat format = FormatOf(manager, 4);
    EXPECT_EQ(format.mChannels, 1);
    EXPECT_EQ(format.mBitsPerSample, 8);
    EXPECT_EQ(format.mSamplesPerSec, 22050u);
    EXPECT_EQ(manager.GetSoundByteSize(4), 1000u);
    EXPECT_EQ(PcmOf(manager, 4), sample.mBytes);
    // The calls must come in this order: the bytes can be read only between lock and unlock, and
    // the sample is freed once its data has been copied.
    EXPECT_EQ(Log(), (Calls_ { "FSOUND_Sample_Load(-1,boom.mp3,0,0)", "FSOUND_Sample_Lock(1000,0,1000)",
                         "FSOUND_Sample_Unlock(1000,1000)", "FSOUND_Sample_Free(1000)" }));
    EXPECT_FALSE(manager.LoadMp3Sound(5, "missing.mp3"));
}

TEST(Mp3Sound, WithoutTheFlagTheMp3FileIsNeverAskedFor)
{
    MusicRig rig;
    rig.UseFakeFMod();
    MusicFakes::FMod().mFiles["boom.mp3"] = MusicFakes::FakeSample();
    auto window = rig.MakeWindow();
    DSoundManager manager(window.get(), false, ThrowingExit());
    EXPECT_FALSE(manager.LoadSound(0, "boom"));
    EXPECT_FALSE(manager.LoadMp3Sound(0, "boom.mp3"));
    // The log was not cleared after the manager was built, so this also shows that building it
    // without the flag calls nothing in FMOD.
    EXPECT_TRUE(Log().empty());
}

TEST(Mp3Sound, AnMp3EffectIsDecodedThroughFModAndCached)
{
    MusicRig rig;
    ASSERT_TRUE(TestAudio::WriteMp3Tone("shot.mp3", 440, 22050, 5000, 1));
    auto window = rig.MakeWindow();
    DSoundManager manager(window.get(), true, ThrowingExit());
    ASSERT_TRUE(manager.LoadSound(0, "shot"));
    const AudioFormat format = FormatOf(manager, 0);
    EXPECT_EQ(format.mChannels, 1);
    EXPECT_EQ(format.mBitsPerSample, 16);
    EXPECT_EQ(format.mSamplesPerSec, 22050u);
    EXPECT_EQ(manager.GetSoundByteSize(0), 2u * 5000) << "the gapless header gives the exact length";
    const std::vector<uint8_t> cache = FileBytes("cached/shot.wav");
    const std::string name = "shot.mp3";
    ASSERT_GT(cache.size(), 46 + name.size());
    // A RIFF header of 12 bytes and a format chunk of 24 put the next chunk at 36. Its tag and
    // size take 8 bytes, and two more come before the name at 46.
    EXPECT_EQ(std::string(cache.begin() + 36, cache.begin() + 40), "dep ");
    EXPECT_EQ(std::string(cache.begin() + 46, cache.begin() + 46 + static_cast<long>(name.size())), name);
    // The tone is there: a 12,000 peak, give or take the encoding.
    std::vector<int16_t> samples(5000);
    std::memcpy(samples.data(), PcmOf(manager, 0).data(), 10000);
    int peak = 0;
    // The first and last 1000 samples are left out, so the tone's edges do not count.
    for (size_t i = 1000; i < 4000; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    EXPECT_NEAR(peak, 12000, 1500);
}

TEST(Mp3Sound, DamagedFilesFailCleanly)
{
    MusicRig rig;
    ASSERT_TRUE(TestAudio::WriteMp3Tone("good.mp3", 440, 44100, 20000, 2));
    DecodedSound sound;
    ASSERT_TRUE(ReadMp3Sound("good.mp3", sound));
    EXPECT_EQ(sound.mFormat.mChannels, 2);
    // 20,000 frames of two 16-bit channels, 4 bytes each: 80,000 bytes.
    EXPECT_EQ(sound.mPcm.size(), 4u * 20000);
    const std::vector<uint8_t> good = FileBytes("good.mp3");
    rig.Platform(); // keeps the rig's folder
    // Half a file must be refused, not returned as a shorter sound. The 0xFF bytes do look like
    // the start of a frame, whose sync is a run of set bits, but the rest of such a header is
    // invalid.
    const struct {
        const char* mName;
        std::vector<uint8_t> mBytes;
    } cases[] = {
        { "cut.mp3", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)) },
        { "junk.mp3", std::vector<uint8_t>(4000, 0x5A) },
        { "empty.mp3", {} },
        { "sync.mp3", std::vector<uint8_t>(3000, 0xFF) },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(AudioFiles::WriteFile(c.mName, c.mBytes));
        EXPECT_FALSE(ReadMp3Sound(c.mName, sound)) << c.mName;
    }
    EXPECT_FALSE(ReadMp3Sound("absent.mp3", sound));
}

TEST(Mp3Sound, AFileOfFramesAloneIsReadWholeAtItsDecodedLength)
{
    MusicRig rig;
    // Without a header the library only estimates the length from the file's
    // size (6,349 frames for these 6,336); the frames decode whole.
    ASSERT_TRUE(TestAudio::WriteMp3Tone("plain.mp3", 440, 22050, 5000, 1, TestAudio::MP3_NO_HEADER));
    DecodedSound sound;
    ASSERT_TRUE(ReadMp3Sound("plain.mp3", sound));
    EXPECT_EQ(sound.mFormat.mChannels, 1);
    EXPECT_EQ(sound.mFormat.mSamplesPerSec, 22050u);
    // One channel of 16 bits, so two bytes are one frame: 6,336 frames, which is 11 * 576.
    const size_t frames = sound.mPcm.size() / 2;
    EXPECT_EQ(frames % 576, 0u) << "whole frames of 576 samples, the encoder's delay and padding kept";
    EXPECT_GE(frames, 5000u);
    EXPECT_LT(frames, 5000u + 3 * 576);
    auto decoder = OpenMp3Decoder("plain.mp3");
    ASSERT_NE(decoder, nullptr);
    // The buffer has room for 1000 frames more than the file holds, so the count returned shows
    // where the stream really ends.
    std::vector<int16_t> streamed(frames + 1000);
    EXPECT_EQ(
        decoder->Read(streamed.data(), static_cast<int>(streamed.size()), false), static_cast<int>(frames))
        << "the stream decodes the same frames";

    // Through the manager, as an effect decoded by the FMOD sample loader.
    auto window = rig.MakeWindow();
    DSoundManager manager(window.get(), true, ThrowingExit());
    ASSERT_TRUE(manager.LoadSound(0, "plain"));
    EXPECT_EQ(manager.GetSoundByteSize(0), sound.mPcm.size());
}

TEST(Mp3Sound, AnMp3StreamPlaysThroughBass)
{
    MusicRig rig;
    ASSERT_TRUE(TestAudio::WriteMp3Tone("song.mp3", 440, 44100, 30000, 2));
    auto window = rig.MakeWindow();
    // The flag is off here and the song still plays: it governs effects, not music.
    DSoundManager manager(window.get(), false, ThrowingExit());
    BassMusicInterface music(window.get(), ThrowingExit());
    ASSERT_TRUE(music.LoadMusic(0, "song.mp3"));
    music.PlayMusic(0, -1, false);
    // 20,000 of the 30,000 frames, so the song must still be playing afterwards.
    const auto out = rig.Render(20000);
    EXPECT_TRUE(music.IsPlaying(0));
    EXPECT_NEAR(Peak(out, 5000, 15000), 12000, 1500);
}
