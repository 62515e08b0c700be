/*
 * Checks a fake BASS library through its exported functions. Streams and modules are named by
 * strings such as "ramp:5000:2:44100" (frames, channels, rate), and their sound is a known ramp,
 * so a rendered value tells which source frame was played. After Init a test starts a channel,
 * renders some frames and compares them with the ramp. The place in the sound carries over from
 * render to render, so the expected frame numbers depend on the calls before them.
 */
#include "MusicTestSupport.h"

using namespace Kolvi;
using namespace KolviTest;

namespace {

// The stand-in's exports as a user of the library calls them.
struct Bass {
    // Each name is only a string, so the compiler cannot tell whether the function type beside it
    // fits; change the two together.
    explicit Bass(MusicLibraryRig& rig)
        : Init(rig.Bass<BassInit2Fn>("BASS_Init"))
        , Free(rig.Bass<BassVoidFn>("BASS_Free"))
        , Stop(rig.Bass<BassVoidFn>("BASS_Stop"))
        , Start(rig.Bass<BassVoidFn>("BASS_Start"))
        , SetConfig(rig.Bass<BassSetConfigFn>("BASS_SetConfig"))
        , SetGlobalVolumes(rig.Bass<BassSetGlobalVolumesFn>("BASS_SetGlobalVolumes"))
        , ChannelStop(rig.Bass<BassChannelFn>("BASS_ChannelStop"))
        , ChannelPause(rig.Bass<BassChannelFn>("BASS_ChannelPause"))
        , ChannelResume(rig.Bass<BassChannelFn>("BASS_ChannelResume"))
        , SetAttributes(rig.Bass<BassChannelSetAttributesFn>("BASS_ChannelSetAttributes"))
        , SetPosition(rig.Bass<BassChannelSetPositionFn>("BASS_ChannelSetPosition"))
        , IsActive(rig.Bass<BassChannelIsActiveFn>("BASS_ChannelIsActive"))
        , MusicLoad(rig.Bass<BassMusicLoad2Fn>("BASS_MusicLoad"))
        , MusicPlay(rig.Bass<BassChannelFn>("BASS_MusicPlay"))
        , MusicPlayEx(rig.Bass<BassMusicPlayExFn>("BASS_MusicPlayEx"))
        , MusicSetAmplify(rig.Bass<BassMusicSetAmplifyFn>("BASS_MusicSetAmplify"))
        , StreamCreateFile(rig.Bass<BassStreamCreateFileFn>("BASS_StreamCreateFile"))
        , StreamFree(rig.Bass<BassChannelFn>("BASS_StreamFree"))
        , StreamPlay(rig.Bass<BassStreamPlayFn>("BASS_StreamPlay"))
    {
    }
    BassInit2Fn Init;
    BassVoidFn Free, Stop, Start;
    BassSetConfigFn SetConfig;
    BassSetGlobalVolumesFn SetGlobalVolumes;
    BassChannelFn ChannelStop, ChannelPause, ChannelResume;
    BassChannelSetAttributesFn SetAttributes;
    BassChannelSetPositionFn SetPosition;
    BassChannelIsActiveFn IsActive;
    BassMusicLoad2Fn MusicLoad;
    BassChannelFn MusicPlay;
    BassMusicPlayExFn MusicPlayEx;
    BassMusicSetAmplifyFn MusicSetAmplify;
    BassStreamCreateFileFn StreamCreateFile;
    BassChannelFn StreamFree;
    BassStreamPlayFn StreamPlay;
};

// Whether the left side of the frames carries the ramp from a frame on,
// scaled by gain / 65536 as the mixer scales.
::testing::AssertionResult CarriesRamp(
    const std::vector<int16_t>& out, size_t firstOut, uint64_t firstFrame, size_t count, int64_t gain = 65536)
{
    // Only the left samples, at even indices, are read, and out must hold at least firstOut +
    // count frames. The shift rounds down: a gain of 32768 turns 101 into 50 and -101 into -51.
    for (size_t i = 0; i < count; ++i) {
        const int64_t want = (RampSample(firstFrame + i, 0) * gain) >> 16;
        if (out[2 * (firstOut + i)] != want)
            return ::testing::AssertionFailure() << "frame " << firstOut + i << ": " << out[2 * (firstOut + i)]
                                                 << " instead of " << want;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(BassStandIn, LoadsWithoutInitButPlaysOnlyAfterIt)
{
    MusicLibraryRig rig;
    Bass bass(rig);
    // This stream is made before Init and played after it, so the handle has to stay valid across
    // Init.
    const BassHandle stream = bass.StreamCreateFile(0, "ramp:1000", 0, 0, 0);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(bass.StreamPlay(stream, 1, 0), 0);
    EXPECT_EQ(bass.IsActive(stream), BASS_CHANNEL_STOPPED);
    EXPECT_EQ(bass.StreamCreateFile(0, "nothing.ogg", 0, 0, 0), 0u);
    EXPECT_EQ(bass.StreamCreateFile(1, "ramp:1000", 0, 0, 0), 0u) << "in-memory files are not served";
    // Made-up handles are refused, never followed.
    EXPECT_EQ(bass.ChannelStop(12345), 0);
    // Zero is what a failed load returns, and asking about it gives a stopped channel.
    EXPECT_EQ(bass.IsActive(0), BASS_CHANNEL_STOPPED);
    EXPECT_EQ(bass.MusicPlay(stream), 0) << "a stream is no music";

    ASSERT_EQ(bass.Init(1, 44100, 0, nullptr, nullptr), 1);
    EXPECT_EQ(bass.Init(1, 44100, 0, nullptr, nullptr), 0) << "already";
    ASSERT_EQ(bass.StreamPlay(stream, 1, 0), 1);
    EXPECT_EQ(bass.IsActive(stream), BASS_CHANNEL_PLAYING);
    const auto out = rig.Render(600);
    EXPECT_TRUE(CarriesRamp(out, 0, 0, 600));
    EXPECT_EQ(out[1], -1) << "the right side";
}

TEST(BassStandIn, AOneShotStopsAtItsEndAndALoopGoesOnWithoutAGap)
{
    MusicLibraryRig rig;
    Bass bass(rig);
    ASSERT_EQ(bass.Init(-1, 44100, 0, nullptr, nullptr), 1);
    const BassHandle once = bass.StreamCreateFile(0, "ramp:5000:1", 0, 0, 0);
    ASSERT_EQ(bass.StreamPlay(once, 1, 0), 1);
    // The 5,000 frames end inside this render, so frame 5,500 must be silent and the channel must
    // have stopped by itself.
    auto out = rig.Render(6000);
    EXPECT_TRUE(CarriesRamp(out, 0, 0, 5000));
    EXPECT_EQ(out[2 * 5500], 0);
    EXPECT_EQ(bass.IsActive(once), BASS_CHANNEL_STOPPED);
    // Played again without flush after its end: from the start.
    ASSERT_EQ(bass.StreamPlay(once, 0, 0), 1);
    EXPECT_TRUE(CarriesRamp(rig.Render(100), 0, 0, 100));
    // Playing voices are added together, so this stream has to be quiet before the next one is
    // compared with the bare ramp.
    bass.ChannelStop(once);

    const BassHandle looped = bass.StreamCreateFile(0, "ramp:5000:2:44100", 0, 0, 0);
    ASSERT_EQ(bass.StreamPlay(looped, 1, BASS_FLAG_LOOP), 1);
    // 12,000 frames hold two whole passes and the first 2,000 frames of a third. A gap or a lost
    // frame at a seam would shift all that follows it.
    out = rig.Render(12000);
    EXPECT_TRUE(CarriesRamp(out, 0, 0, 5000));
    EXPECT_TRUE(CarriesRamp(out, 5000, 0, 5000));
    EXPECT_TRUE(CarriesRamp(out, 10000, 0, 2000));
    EXPECT_EQ(bass.IsActive(looped), BASS_CHANNEL_PLAYING);
}

TEST(BassStandIn, PauseKeepsThePlaceAndStopWithoutFlushGoesOn)
{
    MusicLibraryRig rig;
    Bass bass(rig);
    ASSERT_EQ(bass.Init(1, 44100, 0, nullptr, nullptr), 1);
    const BassHandle stream = bass.StreamCreateFile(0, "ramp:40000", 0, 0, 0);
    ASSERT_EQ(bass.StreamPlay(stream, 1, 0), 1);
    rig.Render(1000);
    EXPECT_EQ(bass.ChannelResume(stream), 0) << "only a paused channel resumes";
    ASSERT_EQ(bass.ChannelPause(stream), 1);
    EXPECT_EQ(bass.IsActive(stream), BASS_CHANNEL_PAUSED);
    const auto silent = rig.Render(500);
    EXPECT_EQ(silent, std::vector<int16_t>(1000, 0));
    ASSERT_EQ(bass.ChannelResume(stream), 1);
    // The 500 silent frames did not count: the ramp goes on at frame 1,000 and this render ends at
    // 1,500.
    EXPECT_TRUE(CarriesRamp(rig.Render(500), 0, 1000, 500));

    bass.ChannelStop(stream);
    EXPECT_EQ(bass.IsActive(stream), BASS_CHANNEL_STOPPED);
    // Frames rendered while the channel is stopped must not move its place either, so playing
    // without flush continues at 1,500 and reaches 1,700.
    rig.Render(300);
    ASSERT_EQ(bass.StreamPlay(stream, 0, 0), 1);
    EXPECT_TRUE(CarriesRamp(rig.Render(200), 0, 1500, 200));
    // BASS_Stop holds every playing channel; BASS_Start lets them go on.
    ASSERT_EQ(bass.Stop(), 1);
    // A channel held by BASS_Stop reads as paused, which tells it apart from one ended by
    // ChannelStop.
    EXPECT_EQ(bass.IsActive(stream), BASS_CHANNEL_PAUSED);
    rig.Render(100);
    ASSERT_EQ(bass.Start(), 1);
    EXPECT_TRUE(CarriesRamp(rig.Render(100), 0, 1700, 100));
}

TEST(BassStandIn, PositionsAreBytesOfAStreamAndOrdersOfAModule)
{
    MusicLibraryRig rig;
    Bass bass(rig);
    ASSERT_EQ(bass.Init(1, 44100, 0, nullptr, nullptr), 1);
    const BassHandle mono = bass.StreamCreateFile(0, "ramp:40000:1", 0, 0, 0);
    ASSERT_EQ(bass.StreamPlay(mono, 1, 0), 1);
    ASSERT_EQ(bass.SetPosition(mono, 2 * 3000), 1); // 2 bytes a frame
    EXPECT_TRUE(CarriesRamp(rig.Render(100), 0, 3000, 100));
    EXPECT_EQ(bass.SetPosition(mono, 2 * 50000), 0) << "past the end";
    bass.ChannelStop(mono);

    const BassHandle music = bass.MusicLoad(0, "module:5000", 0, 0, BASS_FLAG_LOOP | BASS_FLAG_RAMP, 0);
    ASSERT_NE(music, 0u);
    // An order stands for 1,000 frames here, so order 3 begins at frame 3,000. The module has
    // 5,000 frames: 2,000 are left before it wraps, and the last 500 of the render come from its
    // start.
    ASSERT_EQ(bass.MusicPlayEx(music, 3, BASS_FLAG_LOOP, 1), 1);
    auto out = rig.Render(2500);
    EXPECT_TRUE(CarriesRamp(out, 0, 3000, 2000));
    EXPECT_TRUE(CarriesRamp(out, 2000, 0, 500)) << "the module loops by itself";
    // MusicPlay goes on from where it stopped, with the load flags.
    bass.ChannelStop(music);
    ASSERT_EQ(bass.MusicPlay(music), 1);
    // 3,000 plus 2,500 rendered frames, less one length of 5,000, leaves the place at 500.
    EXPECT_TRUE(CarriesRamp(rig.Render(100), 0, 500, 100));
}

TEST(BassStandIn, VolumesMultiplyLinearly)
{
    MusicLibraryRig rig;
    Bass bass(rig);
    ASSERT_EQ(bass.Init(1, 44100, 0, nullptr, nullptr), 1);
    const BassHandle stream = bass.StreamCreateFile(0, "ramp:40000", 0, 0, 0);
    const BassHandle music = bass.MusicLoad(0, "module:40000", 0, 0, BASS_FLAG_LOOP, 0);
    ASSERT_EQ(bass.SetAttributes(stream, BASS_KEEP_FREQUENCY, 50, BASS_KEEP_PAN), 1);
    ASSERT_EQ(bass.StreamPlay(stream, 1, 0), 1);
    EXPECT_TRUE(CarriesRamp(rig.Render(100), 0, 0, 100, 32768));
    // This volume multiplies with the channel's own: half of a half is a gain of 16384. It reaches
    // a stream that is already playing, which goes on at frame 100.
    EXPECT_EQ(bass.SetConfig(BASS_OPTION_STREAM_VOLUME, 50), 1u);
    EXPECT_TRUE(CarriesRamp(rig.Render(100), 0, 100, 100, 16384));
    EXPECT_EQ(bass.SetConfig(BASS_OPTION_BUFFER, 2000), 1u);
    EXPECT_EQ(bass.SetConfig(77, 1), 0u);
    bass.ChannelStop(stream);

    // Modules follow the music volume and their amplification, not the
    // stream volume.
    ASSERT_EQ(bass.MusicPlayEx(music, 0, BASS_FLAG_LOOP, 1), 1);
    EXPECT_TRUE(CarriesRamp(rig.Render(100), 0, 0, 100));
    ASSERT_EQ(bass.MusicSetAmplify(music, 50), 1);
    EXPECT_EQ(bass.MusicSetAmplify(stream, 50), 0);
    // Amplification 50 and music volume 50 multiply to a quarter, a gain of 16384. The stream
    // volume, still at 50, would have made it an eighth.
    ASSERT_EQ(bass.SetGlobalVolumes(50, -1, -1), 1);
    EXPECT_TRUE(CarriesRamp(rig.Render(100), 0, 100, 100, 16384));
    // A pan to the right leaves the right side whole and quiets the left.
    ASSERT_EQ(bass.SetAttributes(music, BASS_KEEP_FREQUENCY, BASS_KEEP_VOLUME, 50), 1);
    // Two renders of 100 came before, so this one starts at frame 200. Pan 50 halves the left gain
    // from 16384 to 8192, while the right keeps 16384.
    const auto out = rig.Render(10);
    EXPECT_EQ(out[0], (RampSample(200, 0) * 8192) >> 16);
    EXPECT_EQ(out[1], (RampSample(200, 1) * 16384) >> 16);
}

TEST(BassStandIn, AHigherFrequencyPlaysTheStreamFaster)
{
    MusicLibraryRig rig;
    Bass bass(rig);
    ASSERT_EQ(bass.Init(1, 44100, 0, nullptr, nullptr), 1);
    // Each output frame moves half a source frame on, so output frames 0, 1 and 2 read the
    // positions 0, 0.5 and 1. Their left samples are out[0], out[2] and out[4].
    const BassHandle stream = bass.StreamCreateFile(0, "ramp:40000:1:22050", 0, 0, 0);
    ASSERT_EQ(bass.StreamPlay(stream, 1, 0), 1);
    // 22,050 Hz doubled up to the output rate: every other frame lies
    // halfway between two of the file's.
    auto out = rig.Render(8);
    EXPECT_EQ(out[0], RampSample(0, 0));
    EXPECT_EQ(out[2], (RampSample(0, 0) + RampSample(1, 0)) / 2);
    EXPECT_EQ(out[4], RampSample(1, 0));
    EXPECT_EQ(bass.SetAttributes(stream, 50, BASS_KEEP_VOLUME, BASS_KEEP_PAN), 0) << "below 100 Hz";
    ASSERT_EQ(bass.SetAttributes(stream, 0, BASS_KEEP_VOLUME, BASS_KEEP_PAN), 1) << "0 is the file's own rate";
}

TEST(BassStandIn, FreeLetsGoOfEveryHandle)
{
    MusicLibraryRig rig;
    Bass bass(rig);
    ASSERT_EQ(bass.Init(1, 44100, 0, nullptr, nullptr), 1);
    const BassHandle stream = bass.StreamCreateFile(0, "ramp:40000", 0, 0, 0);
    ASSERT_EQ(bass.StreamPlay(stream, 1, BASS_FLAG_LOOP), 1);
    rig.Render(100);
    // Free also undoes Init, so Init succeeds once more below, where a second one in a row would
    // be refused.
    ASSERT_EQ(bass.Free(), 1);
    EXPECT_EQ(bass.IsActive(stream), BASS_CHANNEL_STOPPED);
    EXPECT_EQ(bass.StreamFree(stream), 0) << "already gone";
    // Render still returns the frames asked for when no device is left, all of them zero.
    EXPECT_EQ(rig.Render(100), std::vector<int16_t>(200, 0));
    EXPECT_EQ(rig.Audio().GetDevice(), nullptr) << "the device went with the last user";
    // A stream never freed by its user goes when the library is unloaded
    // (the leak checker sees to it).
    ASSERT_EQ(bass.Init(1, 44100, 0, nullptr, nullptr), 1);
    ASSERT_NE(bass.StreamCreateFile(0, "ramp:40000", 0, 0, 0), 0u);
}
