/*
 * Opens a fake audio system with its device for one test and turns 16-bit samples into the bytes a
 * buffer is filled with. A test has those bytes copied into a buffer, plays it and asks for
 * rendered frames. It releases its buffers itself, before the rig goes and lets go of the device.
 */
#pragma once

#include "platform/audio/AudioSystem.h"
#include "platform/fake/FakeAudio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace KolviTest {

// A fake sound library with its device open.
struct AudioRig {
    std::unique_ptr<Kolvi::AudioSystem> mSystem = Kolvi::CreateFakeAudio();
    Kolvi::AudioDevice* mDevice = nullptr;

    AudioRig() { EXPECT_EQ(mSystem->CreateDevice(&mDevice), Kolvi::AUDIO_OK); }
    ~AudioRig()
    {
        // The body runs before the members are destroyed, so the device is released while mSystem
        // still exists.
        if (mDevice != nullptr)
            mDevice->Release();
    }

    // A static buffer holding the bytes, or null.
    Kolvi::AudioBuffer* Buffer(const Kolvi::AudioFormat& format, const std::vector<uint8_t>& bytes)
    {
        Kolvi::AudioBufferDesc desc;
        desc.mFlags = Kolvi::AUDIO_BUFFER_STATIC | Kolvi::AUDIO_BUFFER_CONTROL_VOLUME;
        desc.mBufferBytes = static_cast<uint32_t>(bytes.size());
        // Tests pass temporary formats, so this pointer holds only until Buffer returns.
        desc.mFormat = &format;
        Kolvi::AudioBuffer* buffer = nullptr;
        if (Kolvi::AudioFailed(mDevice->CreateSoundBuffer(desc, &buffer)))
            return nullptr;
        void* region = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(buffer->Lock(0, desc.mBufferBytes, &region, &length), Kolvi::AUDIO_OK);
        std::memcpy(region, bytes.data(), length);
        EXPECT_EQ(buffer->Unlock(region, length), Kolvi::AUDIO_OK);
        return buffer;
    }

    std::vector<int16_t> Render(int frames) { return mSystem->Render(frames); }
};

inline std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

inline std::vector<uint8_t> Constant16(int16_t value, size_t count)
{
    return Samples16(std::vector<int16_t>(count, value));
}

} // namespace KolviTest
