/*
 * Checks how sounds are mixed into 16-bit stereo output, at two levels. Some tests go through a
 * device and its buffers and read the rendered samples; others put voices straight into a mixer
 * and set their fields by hand. The tests with random voices hold the block renderer to the output
 * of a frame-by-frame one. A mixer is given plain pointers, so a voice has to stay at its address
 * while it is rendered, and its position carries over from one render to the next.
 */
#include "AudioTestSupport.h"

#include "platform/audio/AudioMixer.h"

#include <random>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// 44,100 Hz is also the output rate, so one source frame makes one output frame until a test sets
// another frequency.
const AudioFormat kMono16 = MakePcmFormat(1, 44100, 16);

bool IsPlaying(AudioBuffer* buffer)
{
    uint32_t status = 0;
    EXPECT_EQ(buffer->GetStatus(&status), AUDIO_OK);
    return (status & AUDIO_STATUS_PLAYING) != 0;
}

} // namespace

TEST(AudioMixer, GainIsTenToTheAttenuationOverTwoThousand)
{
    // The unit is a hundredth of a decibel, and 65536 is full gain. -2000 gives 6553.6, rounded to
    // 6554. At -10000 the formula would still give 0.66, which rounds to 1, but from there down
    // the gain is zero.
    EXPECT_EQ(AttenuationToGain(0), 65536);
    EXPECT_EQ(AttenuationToGain(-10000), 0);
    EXPECT_EQ(AttenuationToGain(-12000), 0);
    EXPECT_EQ(AttenuationToGain(-2000), 6554); // 0.1
    EXPECT_EQ(AttenuationToGain(-602), 32770); // about one half
}

TEST(AudioMixer, AttenuatedMonoPlaysOnBothSides)
{
    AudioRig rig;
    AudioBuffer* buffer = rig.Buffer(kMono16, Constant16(16384, 4000));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->SetVolume(-605), AUDIO_OK);
    ASSERT_EQ(buffer->Play(0), AUDIO_OK);
    const std::vector<int16_t> out = rig.Render(100);
    // 10 to the power of -605/2000 is about 0.4983, and 16384 times that is 8164.
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], 8164, 1) << i;
    buffer->Release();
}

TEST(AudioMixer, FullRightPanSilencesTheLeftSide)
{
    AudioRig rig;
    AudioBuffer* buffer = rig.Buffer(kMono16, Constant16(16384, 400));
    ASSERT_EQ(buffer->SetPan(AUDIO_PAN_RIGHT), AUDIO_OK);
    ASSERT_EQ(buffer->Play(0), AUDIO_OK);
    const std::vector<int16_t> out = rig.Render(10);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 16384);
    buffer->Release();
}

TEST(AudioMixer, EightBitMiddleIsSilenceAndStereoKeepsItsSides)
{
    AudioRig rig;
    AudioBuffer* middle = rig.Buffer(MakePcmFormat(1, 44100, 8), std::vector<uint8_t>(100, 128));
    ASSERT_EQ(middle->Play(AUDIO_PLAY_LOOPING), AUDIO_OK);
    EXPECT_EQ(rig.Render(50), std::vector<int16_t>(100, 0));
    middle->Release();

    AudioBuffer* stereo = rig.Buffer(MakePcmFormat(2, 44100, 8), { 0xC0, 0x00, 0xC0, 0x00 });
    ASSERT_EQ(stereo->Play(0), AUDIO_OK);
    // A byte becomes (value - 128) * 256: 0xC0 gives 64 * 256 = 16384 and 0x00 gives -32768. Four
    // bytes are two stereo frames, so the third frame is silent.
    EXPECT_EQ(rig.Render(3), (std::vector<int16_t> { 16384, -32768, 16384, -32768, 0, 0 }));
    stereo->Release();
}

TEST(AudioMixer, DoubleFrequencyEndsAOneShotInHalfTheFramesAndClearsPlaying)
{
    AudioRig rig;
    std::vector<int16_t> samples(1000, 1000);
    AudioBuffer* buffer = rig.Buffer(kMono16, Samples16(samples));
    ASSERT_EQ(buffer->SetFrequency(88200), AUDIO_OK);
    ASSERT_EQ(buffer->Play(0), AUDIO_OK);
    // Each output frame uses two source frames, so 1,000 last for 500. After 499 the position is
    // 998 and the voice still plays; the next frame is its last.
    rig.Render(499);
    EXPECT_TRUE(IsPlaying(buffer));
    const std::vector<int16_t> tail = rig.Render(3);
    EXPECT_FALSE(IsPlaying(buffer));
    EXPECT_EQ(tail[2 * 2], 0); // the third frame is past the end
    // Set to 1 so that the 0 read back must come from the call: a one-shot that has ended stands
    // at its beginning again.
    uint32_t position = 1;
    EXPECT_EQ(buffer->GetCurrentPosition(&position), AUDIO_OK);
    EXPECT_EQ(position, 0u);
    buffer->Release();
}

TEST(AudioMixer, LoudVoicesClampAndTheMasterScalesLast)
{
    AudioRig rig;
    AudioBuffer* a = rig.Buffer(kMono16, Constant16(32767, 100));
    AudioBuffer* b = rig.Buffer(kMono16, Constant16(32767, 100));
    a->Play(0);
    b->Play(0);
    EXPECT_EQ(rig.Render(1), (std::vector<int16_t> { 32767, 32767 }));
    // Scaling before the clamp would give two voices of 16383 and a sum of 32766, so the 16383
    // below proves the order.
    rig.mSystem->SetMasterVolume(32767);
    // Clamped first, then halved.
    EXPECT_EQ(rig.Render(1), (std::vector<int16_t> { 16383, 16383 }));
    a->Release();
    b->Release();
}

TEST(AudioMixer, MasterVolumeIsKeptForTheNextDevice)
{
    // The rig would open a device at once, but here the volume has to be set before there is one.
    auto system = CreateFakeAudio();
    EXPECT_EQ(system->GetMasterVolume(), 65535u);
    system->SetMasterVolume(32767);
    AudioDevice* device = nullptr;
    ASSERT_EQ(system->CreateDevice(&device), AUDIO_OK);
    EXPECT_EQ(device->GetMixer().GetMasterVolume(), 32767u);
    device->Release();
}

TEST(AudioMixer, ALoopingVoiceWrapsWithoutAGap)
{
    AudioRig rig;
    const std::vector<int16_t> ramp = { 100, 200, 300, 400, 500 };
    AudioBuffer* buffer = rig.Buffer(kMono16, Samples16(ramp));
    ASSERT_EQ(buffer->Play(AUDIO_PLAY_LOOPING), AUDIO_OK);
    const std::vector<int16_t> out = rig.Render(12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[2 * i], ramp[i % 5]) << i;
    EXPECT_TRUE(IsPlaying(buffer));
    buffer->Release();
}

TEST(AudioMixer, HalfRateInterpolatesBetweenFrames)
{
    AudioRig rig;
    AudioBuffer* buffer = rig.Buffer(kMono16, Samples16({ 0, 1000, 2000 }));
    ASSERT_EQ(buffer->SetFrequency(22050), AUDIO_OK);
    ASSERT_EQ(buffer->Play(0), AUDIO_OK);
    const std::vector<int16_t> out = rig.Render(7);
    // The position moves by half a frame. At 2.5 there is no next frame to blend with, so the last
    // one is held and gives 2000 again; at 3.0 the sound is over.
    const int16_t expected[] = { 0, 500, 1000, 1500, 2000, 2000, 0 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[2 * i], expected[i]) << i;
    buffer->Release();
}

TEST(AudioMixer, DuplicatesShareTheSamplesAndOutliveTheSource)
{
    AudioRig rig;
    AudioBuffer* source = rig.Buffer(kMono16, Constant16(1000, 1000));
    source->SetVolume(-10000);
    AudioBuffer* copy = nullptr;
    ASSERT_EQ(rig.mDevice->DuplicateSoundBuffer(source, &copy), AUDIO_OK);
    int32_t volume = 0;
    copy->GetVolume(&volume);
    EXPECT_EQ(volume, -10000); // settings come along
    copy->SetVolume(0);
    copy->Play(0);
    // The source goes while the copy is playing, so the samples must live until the last buffer
    // using them is released.
    source->Release();
    EXPECT_EQ(rig.Render(1), (std::vector<int16_t> { 1000, 1000 }));
    copy->Release();
}

TEST(AudioMixer, OutOfRangeSettingsAreRefusedAndKeepTheOldValue)
{
    AudioRig rig;
    AudioBuffer* buffer = rig.Buffer(kMono16, Constant16(1000, 10));
    // The refused values lie one step outside their ranges, so a limit that is off by one shows.
    EXPECT_EQ(buffer->SetPan(10001), AUDIO_ERR_INVALID_PARAM);
    EXPECT_EQ(buffer->SetVolume(1), AUDIO_ERR_INVALID_PARAM);
    EXPECT_EQ(buffer->SetFrequency(99), AUDIO_ERR_INVALID_PARAM);
    EXPECT_EQ(buffer->SetFrequency(100001), AUDIO_ERR_INVALID_PARAM);
    int32_t pan = 1;
    uint32_t frequency = 0;
    buffer->GetPan(&pan);
    buffer->GetFrequency(&frequency);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(frequency, 44100u);
    EXPECT_EQ(buffer->SetFrequency(0), AUDIO_OK); // back to the sound's rate
    buffer->Release();
}

// The block renderer against the frame-by-frame reference: random voices of
// every format, rate, volume, pan and loop mode, starting anywhere.
TEST(AudioMixer, RenderEqualsTheReference)
{
    std::mt19937 random(1234);
    AudioMixer fast;
    AudioMixer reference;
    std::vector<std::unique_ptr<AudioVoice>> voices;
    for (int v = 0; v < 40; ++v) {
        const int channels = 1 + static_cast<int>(random() % 2);
        const int bits = random() % 2 == 0 ? 8 : 16;
        auto pcm = std::make_shared<AudioPcm>();
        pcm->mFormat = MakePcmFormat(channels, 22050, bits);
        // 1 to 3,000 frames, sometimes with one byte more. In formats of 2 or 4 bytes a frame that
        // leaves an incomplete frame at the end.
        pcm->mBytes.resize((1 + random() % 3000) * pcm->mFormat.mBlockAlign + random() % 2);
        for (uint8_t& b : pcm->mBytes)
            b = static_cast<uint8_t>(random());
        AudioVoice voice;
        voice.mPcm = pcm;
        voice.mPlaying = random() % 8 != 0;
        voice.mLooping = random() % 2 == 0;
        voice.mVolume = -static_cast<int32_t>(random() % 11000);
        voice.mPan = static_cast<int32_t>(random() % 20001) - 10000;
        voice.mFrequency = v % 5 == 0 ? 44100 : 100 + random() % 99901;
        UpdateVoice(voice);
        // The upper 32 bits are the whole frame and the lower 32 the fraction, so frame 3.5 is
        // 0x380000000. Every third voice starts on a whole frame, the others at a random fraction.
        voice.mPosition = (static_cast<uint64_t>(random() % pcm->Frames()) << 32) | (v % 3 == 0 ? 0 : random());
        // Rendering changes a voice, so each mixer gets its own copy, while the sample data is
        // shared. The vector holds pointers because voices stored in it directly would move when
        // it grows, away from the addresses given to the mixers.
        voices.push_back(std::make_unique<AudioVoice>(voice));
        voices.push_back(std::make_unique<AudioVoice>(voice));
        fast.AddVoice(voices[voices.size() - 2].get());
        reference.AddVoice(voices.back().get());
    }
    for (uint32_t master : { 65535u, 40000u }) {
        fast.SetMasterVolume(master);
        reference.SetMasterVolume(master);
        for (int frames : { 1, 700, 2500, 10000 }) {
            std::vector<int16_t> a(2 * frames), b(2 * frames);
            fast.Render(a.data(), frames);
            reference.RenderReference(b.data(), frames);
            ASSERT_EQ(a, b) << frames;
        }
    }
    // The two copies of a voice lie side by side. Equal output does not prove equal state, since a
    // silent voice could drift unheard, so position and playing are compared too.
    for (size_t i = 0; i < voices.size(); i += 2) {
        EXPECT_EQ(voices[i]->mPosition, voices[i + 1]->mPosition);
        EXPECT_EQ(voices[i]->mPlaying, voices[i + 1]->mPlaying);
    }
}

TEST(AudioMixer, ALoopingVoiceRepeatsItsLoopRegion)
{
    std::vector<int16_t> ramp;
    for (int i = 0; i < 10; ++i)
        ramp.push_back(static_cast<int16_t>(100 * (i + 1)));
    AudioVoice voice;
    AudioMixer mixer;
    voice.mPcm = std::make_shared<AudioPcm>();
    voice.mPcm->mFormat = kMono16;
    voice.mPcm->mBytes = Samples16(ramp);
    voice.mFrequency = 44100;
    voice.mLooping = true;
    // The end is exclusive: frames 3, 4 and 5 repeat. The sound still begins at frame 0, so 100 to
    // 600 come first and then 400 to 600 over and over.
    voice.mLoopStart = 3;
    voice.mLoopEnd = 6;
    UpdateVoice(voice);
    voice.mPlaying = true;
    {
        std::lock_guard<CrashAwareMutex> lock(mixer.Mutex());
        mixer.AddVoice(&voice);
    }
    std::vector<int16_t> out(2 * 12);
    mixer.Render(out.data(), 12);
    const std::vector<int16_t> want { 100, 200, 300, 400, 500, 600, 400, 500, 600, 400, 500, 600 };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[2 * i], want[i]) << i;
    // A region past the end means the whole sound.
    voice.mLoopEnd = 11;
    voice.mPosition = 0;
    mixer.Render(out.data(), 12);
    // Output frame 10 follows the last of the ten source frames. Had only the end been cut back to
    // 10, it would be 400 from frame 3; 100 shows that the loop start is ignored as well.
    EXPECT_EQ(out[2 * 10], 100);
}

TEST(AudioMixer, StreamVoicesPlayTheirRingAndStopWhenEndedAndDrained)
{
    AudioMixer mixer;
    // There is room for 8 frames, so the second push adds only 10, 20 and 30 behind the first
    // five.
    AudioStreamVoice voice(8);
    const std::vector<int16_t> frames { 10, -10, 20, -20, 30, -30, 40, -40, 50, -50 };
    {
        std::lock_guard<CrashAwareMutex> lock(mixer.Mutex());
        mixer.AddStream(&voice);
        EXPECT_EQ(voice.Push(frames.data(), 5), 5u);
        EXPECT_EQ(voice.Push(frames.data(), 5), 3u) << "only what fits";
        voice.mGainLeft = 32768;
        voice.mPlaying = true;
    }
    std::vector<int16_t> out(2 * 3);
    mixer.Render(out.data(), 3);
    EXPECT_EQ(out, (std::vector<int16_t> { 5, -10, 10, -20, 15, -30 })) << "the left side at half";
    voice.mPaused = true;
    mixer.Render(out.data(), 3);
    EXPECT_EQ(out, std::vector<int16_t>(6, 0));
    voice.mPaused = false;
    // Says that no more frames will come, so an empty ring now means the end. Five frames are left
    // for a render of six: the sixth is silent and the voice stops.
    voice.mEnded = true;
    std::vector<int16_t> rest(2 * 6);
    mixer.Render(rest.data(), 6);
    EXPECT_EQ(rest, (std::vector<int16_t> { 20, -40, 25, -50, 5, -10, 10, -20, 15, -30, 0, 0 }));
    EXPECT_FALSE(voice.mPlaying);
    EXPECT_EQ(voice.mPlayed, 8u);
}

TEST(AudioMixer, RenderEqualsTheReferenceWithLoopRegionsAndStreams)
{
    for (int round = 0; round < 20; ++round) {
        AudioMixer fast;
        AudioMixer reference;
        std::vector<std::unique_ptr<AudioVoice>> voices;
        std::vector<std::unique_ptr<AudioStreamVoice>> streams;
        for (AudioMixer* mixer : { &fast, &reference }) {
            // The same seed for both mixers makes their separately built voices and streams equal.
            // A number drawn for only one of them would put the pair out of step.
            std::mt19937 same(static_cast<uint32_t>(round));
            std::vector<int16_t> samples(2 * 300);
            for (int16_t& s : samples)
                s = static_cast<int16_t>(same() % 20000) - 10000;
            auto voice = std::make_unique<AudioVoice>();
            voice->mPcm = std::make_shared<AudioPcm>();
            voice->mPcm->mFormat = MakePcmFormat(2, 8000 + same() % 60000, 16);
            voice->mPcm->mBytes = Samples16(samples);
            voice->mFrequency = voice->mPcm->mFormat.mSamplesPerSec;
            voice->mLooping = true;
            voice->mLoopStart = same() % 100;
            // The start is 0 to 99 and the end 1 to 199 frames later, so the region is never empty
            // and ends at 298 at the latest, within the 300 frames.
            voice->mLoopEnd = voice->mLoopStart + 1 + same() % 199;
            voice->mScale = static_cast<int32_t>(same() % 65537);
            UpdateVoice(*voice);
            voice->mPlaying = true;
            auto stream = std::make_unique<AudioStreamVoice>(500);
            // 300 frames run out early in a render of 2,500, and mEnded then tells whether the
            // empty ring counts as the end.
            stream->Push(samples.data(), 300);
            stream->mGainLeft = static_cast<int32_t>(same() % 65537);
            stream->mGainRight = static_cast<int32_t>(same() % 65537);
            stream->mPlaying = true;
            stream->mEnded = same() % 2 == 0;
            std::lock_guard<CrashAwareMutex> lock(mixer->Mutex());
            mixer->AddVoice(voice.get());
            mixer->AddStream(stream.get());
            // Moving the unique_ptr leaves the voice itself in place, so the pointer just given to
            // the mixer stays valid.
            voices.push_back(std::move(voice));
            streams.push_back(std::move(stream));
        }
        std::vector<int16_t> a(2 * 2500);
        std::vector<int16_t> b(2 * 2500);
        fast.Render(a.data(), 2500);
        reference.RenderReference(b.data(), 2500);
        ASSERT_EQ(a, b) << "round " << round;
        EXPECT_EQ(streams[0]->mPlaying, streams[1]->mPlaying);
    }
}
