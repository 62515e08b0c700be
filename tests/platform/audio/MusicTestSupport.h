/*
 * Gives the music tests a decoder whose samples can be predicted and a rig that runs the music
 * libraries on top of it. RampCodecs turns a name into a RampDecoder, the decoder hands out
 * RampSample values by frame number, and MusicLibraryRig puts those codecs into a fake platform
 * before it loads the libraries. A test can then render frames and compare them with RampSample of
 * the position it expects. Function pointers taken from the rig are of use only while it lives,
 * since its destructor frees both libraries.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/audio/AudioCodecs.h"
#include "platform/audio/MusicLibraryApi.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace KolviTest {

// The sample a test decoder holds at a frame: a ramp that never repeats
// within a test, negative on the right side.
inline int16_t RampSample(uint64_t frame, int side)
{
    // Runs from 1 to 30000 and starts again: frame 29999 gives 30000 and frame 30000 gives 1. It
    // is never 0, so a decoded sample differs from silence, and its negative still fits 16 bits.
    const int16_t value = static_cast<int16_t>(1 + frame % 30000);
    return side == 0 ? value : static_cast<int16_t>(-value);
}

// Decodes "ramp:<frames>:<channels>:<rate>" into the ramp; as a module
// ("module:<frames>") it loops by itself and seeks by order (1000 frames an
// order).
class RampDecoder : public Kolvi::AudioDecoder {
public:
    RampDecoder(uint64_t frames, int channels, uint32_t rate, bool module)
        : mFormat(Kolvi::MakePcmFormat(channels, rate, 16))
        , mFrames(frames)
        , mModule(module)
    {
    }
    const Kolvi::AudioFormat& Format() const override { return mFormat; }
    int Read(int16_t* out, int frames, bool loop) override
    {
        int done = 0;
        while (done < frames) {
            // Only a module asked to loop wraps here. A plain stream stops short at its end
            // whatever the flag says, and starting again is left to the caller through Seek.
            if (mPosition >= mFrames) {
                if (!(mModule && loop))
                    break;
                mPosition = 0;
            }
            for (int side = 0; side < mFormat.mChannels; ++side)
                out[done * mFormat.mChannels + side] = RampSample(mPosition, side);
            ++mPosition;
            ++done;
        }
        return done;
    }
    bool Seek(uint64_t position) override
    {
        // Order 2 of a module is frame 2000. A seek to exactly mFrames is accepted and leaves
        // nothing more to read without looping; a refused seek keeps the old position.
        const uint64_t frame = mModule ? position * 1000 : position;
        if (frame > mFrames)
            return false;
        mPosition = frame;
        return true;
    }
    bool LoopsItself() const override { return mModule; }

private:
    Kolvi::AudioFormat mFormat;
    uint64_t mFrames;
    bool mModule;
    uint64_t mPosition = 0;
};

class RampCodecs : public Kolvi::AudioCodecs {
public:
    std::unique_ptr<Kolvi::AudioDecoder> OpenStream(const std::string& name) override { return Open(name, "ramp:"); }
    std::unique_ptr<Kolvi::AudioDecoder> OpenModule(const std::string& name) override
    {
        return Open(name, "module:");
    }
    bool DecodeSample(const std::string& name, Kolvi::AudioFormat& format, std::vector<uint8_t>& pcm) override
    {
        auto decoder = Open(name, "ramp:");
        if (!decoder)
            return false;
        format = decoder->Format();
        // Room for 100000 frames of two channels, so a longer ramp is cut at that length.
        std::vector<int16_t> samples(2 * 100000);
        const int frames = decoder->Read(samples.data(), 100000, false);
        pcm.resize(static_cast<size_t>(frames) * format.mBlockAlign);
        std::memcpy(pcm.data(), samples.data(), pcm.size());
        return true;
    }

private:
    static std::unique_ptr<Kolvi::AudioDecoder> Open(const std::string& name, const std::string& kind)
    {
        // A search from the end that may start only at 0 is a prefix test. A name of the other
        // kind gives null, which DecodeSample turns into false.
        if (name.rfind(kind, 0) != 0)
            return nullptr;
        unsigned long long frames = 0;
        int channels = 2;
        unsigned rate = 44100;
        // Fields missing from the name keep the defaults above: "ramp:500" is 500 stereo frames at
        // 44100, and "ramp:500:1" is the same in mono.
        std::sscanf(name.c_str() + kind.size(), "%llu:%d:%u", &frames, &channels, &rate);
        return std::make_unique<RampDecoder>(frames, channels, rate, kind == "module:");
    }
};

// A fake platform whose sound system decodes ramps, with the program's own
// music libraries loaded; they are unloaded (every handle freed) at the end.
class MusicLibraryRig {
public:
    MusicLibraryRig()
    {
        mPlatform->GetAudio().SetCodecs(std::make_shared<RampCodecs>());
        mBass = mPlatform->GetLibraries().Load("bass.dll");
        mFMod = mPlatform->GetLibraries().Load("fmod.dll");
    }
    ~MusicLibraryRig()
    {
        mPlatform->GetLibraries().Free(mBass);
        mPlatform->GetLibraries().Free(mFMod);
    }

    template <class Function> Function Bass(const char* name)
    {
        auto function = reinterpret_cast<Function>(mPlatform->GetLibraries().Find(mBass, name));
        // ASSERT cannot be used in a function that returns a value, so a missing name is recorded
        // as a failure and the null pointer is still handed back.
        EXPECT_NE(function, nullptr) << name;
        return function;
    }
    template <class Function> Function FMod(const char* name)
    {
        auto function = reinterpret_cast<Function>(mPlatform->GetLibraries().Find(mFMod, name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    std::vector<int16_t> Render(int frames) { return mPlatform->GetAudio().Render(frames); }
    Kolvi::AudioSystem& Audio() { return mPlatform->GetAudio(); }

private:
    Kolvi::ScopedFakePlatform mPlatform;
    Kolvi::LoadedLibrary* mBass = nullptr;
    Kolvi::LoadedLibrary* mFMod = nullptr;
};

} // namespace KolviTest
