/*
 * Drives the audio system through a fake output, so that what it mixes can be compared sample by
 * sample, and at the end through SDL. The system makes a device, the device makes buffers, and a
 * render pulls the mix of those playing as two samples per frame. The tests cover the single
 * device slot, refused formats, silencing and the result names.
 */
#include "AudioTestSupport.h"

#include "../EnvironmentOverride.h"
#include "platform/sdl/audio/SdlAudioOutput.h"

#include <thread>

using namespace Kolvi;
using namespace KolviTest;

// The system remembers its live device until that device is released. A refused creation leaves
// the caller's pointer null and the first device in place.
TEST(AudioSystem, OneDeviceAtATime)
{
    auto system = CreateFakeAudio();
    AudioDevice* first = nullptr;
    ASSERT_EQ(system->CreateDevice(&first), AUDIO_OK);
    EXPECT_EQ(system->GetDevice(), first);
    AudioDevice* second = nullptr;
    EXPECT_EQ(system->CreateDevice(&second), AUDIO_ERR_ALLOCATED);
    EXPECT_EQ(second, nullptr);
    first->Release();
    EXPECT_EQ(system->GetDevice(), nullptr);
    ASSERT_EQ(system->CreateDevice(&second), AUDIO_OK);
    second->Release();
}

TEST(AudioSystem, AnOutputThatCannotOpenMeansNoDevice)
{
    auto system = CreateFakeAudio();
    // The fault strikes one opening only: the second CreateDevice below succeeds with nothing
    // reset in between.
    system->GetFaults().Inject(AUDIOCALL_OPEN_OUTPUT, AUDIO_ERR_NO_DRIVER, 0, 1);
    AudioDevice* device = nullptr;
    EXPECT_EQ(system->CreateDevice(&device), AUDIO_ERR_NO_DRIVER);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(system->GetDevice(), nullptr);
    // Rendering without a device still gives a full block of silence: 2 frames of 2 channels make
    // 4 zeros.
    EXPECT_EQ(system->Render(2), std::vector<int16_t>(4, 0));
    ASSERT_EQ(system->CreateDevice(&device), AUDIO_OK);
    device->Release();
}

// The format is set through the primary buffer but read back from the device. For 2 channels of 16
// bits a frame takes 2 * 2 = 4 bytes, and 44100 frames a second make 176400 bytes.
TEST(AudioSystem, ADeviceKeepsItsLevelAndPrimaryFormat)
{
    AudioRig rig;
    ASSERT_EQ(rig.mDevice->SetCooperativeLevel(nullptr, AUDIO_LEVEL_PRIORITY), AUDIO_OK);
    EXPECT_EQ(rig.mDevice->GetCooperativeLevel(), AUDIO_LEVEL_PRIORITY);
    AudioBufferDesc desc;
    desc.mFlags = AUDIO_BUFFER_PRIMARY;
    AudioBuffer* primary = nullptr;
    ASSERT_EQ(rig.mDevice->CreateSoundBuffer(desc, &primary), AUDIO_OK);
    ASSERT_EQ(primary->SetFormat(MakePcmFormat(2, 44100, 16)), AUDIO_OK);
    EXPECT_TRUE(rig.mDevice->HasPrimaryFormat());
    EXPECT_EQ(rig.mDevice->GetPrimaryFormat().mAvgBytesPerSec, 176400u);
    EXPECT_EQ(rig.mDevice->GetPrimaryFormat().mBlockAlign, 4);
    primary->Release();
}

// Each refused format has one thing wrong: three channels, 24 bits, a rate of 99, and a block size
// of zero, which is put in by hand after the helper has filled in the rest.
TEST(AudioSystem, BuffersRefuseWhatTheMixerCannotPlay)
{
    AudioRig rig;
    const std::vector<uint8_t> bytes(8, 0);
    AudioFormat format = MakePcmFormat(3, 44100, 16);
    EXPECT_EQ(rig.Buffer(format, bytes), nullptr);
    format = MakePcmFormat(1, 44100, 24);
    EXPECT_EQ(rig.Buffer(format, bytes), nullptr);
    format = MakePcmFormat(1, 99, 16);
    EXPECT_EQ(rig.Buffer(format, bytes), nullptr);
    format = MakePcmFormat(1, 44100, 16);
    format.mBlockAlign = 0;
    EXPECT_EQ(rig.Buffer(format, bytes), nullptr);
    AudioBuffer* fine = rig.Buffer(MakePcmFormat(2, 100000, 8), bytes);
    ASSERT_NE(fine, nullptr);
    void* region = nullptr;
    uint32_t length = 0;
    // The buffer holds 8 bytes, and 4 + 5 = 9 reaches one past its end; the request is refused,
    // not cut short.
    EXPECT_EQ(fine->Lock(4, 5, &region, &length), AUDIO_ERR_INVALID_PARAM);
    fine->Release();
}

// A looping tone plays; the system is silenced while another thread holds
// the mixer's lock, as one that faulted while it mixed would for good: the
// system's render and the mixer's own (the sound card's pull) give silence
// at once, and so does the device made afterwards.
TEST(AudioSystem, SilencedItsDevicesRenderSilenceAtOnceWhateverHoldsTheMixersLock)
{
    AudioRig rig;
    AudioBuffer* tone = rig.Buffer(MakePcmFormat(1, 44100, 16), Constant16(1000, 64));
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(tone->Play(AUDIO_PLAY_LOOPING), AUDIO_OK);
    // The mono tone reaches both channels at its full value. As it loops, later zeros cannot come
    // from a tone that has run out.
    EXPECT_EQ(rig.Render(2), std::vector<int16_t>(4, 1000));
    EXPECT_FALSE(rig.mSystem->IsSilenced());

    AudioMixer& mixer = rig.mDevice->GetMixer();
    mixer.Mutex().lock();
    // Silencing runs on another thread while this one holds the lock, so a Silence that waited for
    // the lock would never let join return.
    std::thread([&] { rig.mSystem->Silence(); }).join();
    EXPECT_TRUE(rig.mSystem->IsSilenced());
    EXPECT_EQ(rig.Render(2), std::vector<int16_t>(4, 0));
    // Filled with 7s first, so that zeros afterwards prove the mixer wrote silence and did not
    // merely return early.
    std::vector<int16_t> pulled(4, 7);
    mixer.Render(pulled.data(), 2);
    EXPECT_EQ(pulled, std::vector<int16_t>(4, 0));
    mixer.Mutex().unlock();

    // The old device has to go before another can be made. The new one's looping tone still
    // renders as zeros, so the silence belongs to the system and not to a device.
    tone->Release();
    rig.mDevice->Release();
    rig.mDevice = nullptr;
    ASSERT_EQ(rig.mSystem->CreateDevice(&rig.mDevice), AUDIO_OK);
    tone = rig.Buffer(MakePcmFormat(1, 44100, 16), Constant16(1000, 64));
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(tone->Play(AUDIO_PLAY_LOOPING), AUDIO_OK);
    EXPECT_EQ(rig.Render(2), std::vector<int16_t>(4, 0));
    tone->Release();
}

TEST(AudioSystem, ResultNamesAndThePinnedNumber)
{
    // Compared as unsigned because the top bit is set, which would make the number negative in a
    // signed 32-bit type.
    EXPECT_EQ(static_cast<uint32_t>(AUDIO_ERR_BUFFER_LOST), 0x88780096u);
    EXPECT_STREQ(AudioResultName(AUDIO_ERR_BUFFER_LOST), "DSERR_BUFFERLOST");
    EXPECT_STREQ(AudioResultName(AUDIO_ERR_ALLOCATED), "DSERR_ALLOCATED");
    EXPECT_STREQ(AudioResultName(AUDIO_ERR_INVALID_CALL), "DSERR_INVALIDCALL");
    EXPECT_STREQ(AudioResultName(AUDIO_ERR_UNINITIALIZED), "DSERR_UNINITIALIZED");
    EXPECT_STREQ(AudioResultName(AUDIO_ERR_OUT_OF_MEMORY), "DSERR_OUTOFMEMORY");
    EXPECT_STREQ(AudioResultName(AUDIO_ERR_INVALID_PARAM), "DSERR_INVALIDPARAM");
    // A number that is no known result has no name, so callers must be ready for null.
    EXPECT_EQ(AudioResultName(0x12345), nullptr);
}

// SDL's dummy driver runs the same device as a sound card would; a driver
// that cannot open leaves the program without a device, not failing.
TEST(SdlAudio, TheDummyDriverOpensAndABadDriverMeansNoDevice)
{
    // The system is made before either override, and both halves use it: the driver variable has
    // to be read when a device is created, not here.
    auto system = CreateSystemAudio();
    {
        EnvironmentOverride driver("SDL_AUDIODRIVER", "dummy");
        AudioDevice* device = nullptr;
        ASSERT_EQ(system->CreateDevice(&device), AUDIO_OK);
        device->Release();
    }
    {
        EnvironmentOverride driver("SDL_AUDIODRIVER", "no-such-driver");
        AudioDevice* device = nullptr;
        EXPECT_EQ(system->CreateDevice(&device), AUDIO_ERR_NO_DRIVER);
        EXPECT_EQ(device, nullptr);
    }
}
