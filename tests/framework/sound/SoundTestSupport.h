/*
 * Gives sound tests a disposable world: a fake platform, a temporary working folder and a real
 * manager built on both. A test writes its audio files through the rig, loads and plays them
 * through the manager, then renders frames or advances the fake clock to see the effect. The free
 * functions look past the manager into the audio buffers, so tests can compare volume, pan,
 * frequency, format and raw PCM bytes. Files go to relative paths, so they need the rig's working
 * folder to be current.
 */
#pragma once

#include "support/TempDir.h"
#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundFiles.h"
#include "platform/Platform.h"
#include "platform/fake/FakePlatform.h"
#include "testaudio/TestAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace KolviTest {

// Thrown by the manager's exit function in tests.
struct SoundExit {
    int mCode;
};

// A fake platform, a fresh working folder (cache files are relative to it)
// and a manager with a window.
class SoundRig {
public:
    // The working folder changes before the manager is built, so relative paths land in the
    // temporary folder from the start. With withWindow false the manager receives a null window.
    explicit SoundRig(bool withWindow = true, bool mp3ThroughFMod = false)
    {
        mOldFolder = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
        if (withWindow)
            mWindow = mPlatform->GetWindows().CreateWindow(Kolvi::WindowDesc {});
        Make(mp3ThroughFMod);
    }
    ~SoundRig()
    {
        // The manager goes first, while the temporary folder is still current and the platform
        // still exists.
        mManager.reset();
        std::filesystem::current_path(mOldFolder);
    }

    void Make(bool mp3ThroughFMod = false)
    {
        // Without this reset, make_unique would build the new manager while the old one was still
        // alive, and both would share one audio system.
        mManager.reset();
        mManager = std::make_unique<Kolvi::DSoundManager>(
            mWindow.get(), mp3ThroughFMod, [](int code) { throw SoundExit { code }; });
    }

    Kolvi::DSoundManager& Manager() { return *mManager; }
    Kolvi::AudioSystem& Audio() { return mPlatform->GetAudio(); }
    std::vector<int16_t> Render(int frames) { return Audio().Render(frames); }
    void AdvanceClock(uint32_t ms) { mPlatform->GetFakeClock().Advance(ms); }

    // Writes a file under the working folder, making its folders.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path path(name);
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path());
        // A failed ASSERT returns from this function but not from the calling test, which carries
        // on without the file.
        ASSERT_TRUE(Kolvi::AudioFiles::WriteFile(name, bytes)) << name;
    }
    void WriteTone(const std::string& name, int channels, int bits, uint32_t rate = 22050, uint32_t frames = 2000)
    {
        Write(name, Kolvi::AudioFiles::WavFile(Kolvi::TestAudio::ToneAudio(440, rate, frames, channels, bits, 12000)));
    }

private:
    // Members are destroyed in reverse order, so the platform, declared first, outlives the window
    // and the manager.
    Kolvi::ScopedFakePlatform mPlatform;
    TempDir mDir;
    std::filesystem::path mOldFolder;

public:
    std::unique_ptr<Kolvi::Window> mWindow;

private:
    std::unique_ptr<Kolvi::DSoundManager> mManager;
};

inline Kolvi::AudioBuffer* BufferOf(Kolvi::SoundInstance* instance)
{
    // The cast is unchecked: the instance must really be a DSoundInstance.
    return static_cast<Kolvi::DSoundInstance*>(instance)->GetBuffer();
}

inline int32_t VolumeOf(Kolvi::SoundInstance* instance)
{
    // Starting at 1 makes a GetVolume that writes nothing distinguishable from a volume of 0.
    int32_t volume = 1;
    BufferOf(instance)->GetVolume(&volume);
    return volume;
}

inline int32_t PanOf(Kolvi::SoundInstance* instance)
{
    int32_t pan = 1;
    BufferOf(instance)->GetPan(&pan);
    return pan;
}

inline uint32_t FrequencyOf(Kolvi::SoundInstance* instance)
{
    uint32_t frequency = 0;
    BufferOf(instance)->GetFrequency(&frequency);
    return frequency;
}

inline void SetModificationTime(const std::string& path, time_t seconds)
{
    struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

inline std::vector<uint8_t> FileBytes(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The id's PCM bytes as its buffer holds them.
inline std::vector<uint8_t> PcmOf(Kolvi::DSoundManager& manager, int id)
{
    Kolvi::AudioBuffer* buffer = manager.GetSoundBuffer(id);
    if (buffer == nullptr)
        return {};
    void* region = nullptr;
    uint32_t length = 0;
    // The region is copied before Unlock, because the pointer belongs to the buffer and is meant
    // for use while locked.
    buffer->Lock(0, manager.GetSoundByteSize(id), &region, &length);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(region), static_cast<uint8_t*>(region) + length);
    buffer->Unlock(region, length);
    return bytes;
}

inline Kolvi::AudioFormat FormatOf(Kolvi::DSoundManager& manager, int id)
{
    Kolvi::AudioFormat format;
    if (Kolvi::AudioBuffer* buffer = manager.GetSoundBuffer(id))
        buffer->GetFormat(&format);
    return format;
}

} // namespace KolviTest
