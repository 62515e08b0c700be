// The mixer core against SDL's own mixing, and loading effects cold
// (decode and write the cache) against warm (read the cache).

#include "framework/sound/DSoundManager.h"
#include "platform/Platform.h"
#include "platform/audio/AudioMixer.h"
#include "platform/fake/FakePlatform.h"
#include "testaudio/TestAudio.h"

#include <benchmark/benchmark.h>

#ifdef KOLVI_HAVE_SDL2
#include <SDL.h>
#endif

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <memory>
#include <random>
#include <vector>

using namespace Kolvi;

namespace {

constexpr int kVoices = 32;
constexpr int kSeconds = 10;
constexpr int kBlock = 1024;

// 32 voices of every shape: 8- and 16-bit, mono and stereo, one second of
// noise each, looping, at rates from 11,025 to 48,000 Hz.
struct VoiceSet {
    // The set owns its voices; a mixer given their raw pointers must be gone, or have dropped
    // them, before the set is.
    std::vector<std::unique_ptr<AudioVoice>> mVoices;

    // Channels, rate and sample width follow the index and repeat every eight voices: voice 3 is
    // stereo, 44,100 Hz and 8-bit, which makes 88,200 bytes for its second. The fixed seed gives
    // the same noise on each run.
    VoiceSet()
    {
        std::mt19937 random(7);
        const uint32_t rates[] = { 11025, 22050, 32000, 44100, 48000, 44100, 22050, 16000 };
        for (int v = 0; v < kVoices; ++v) {
            auto pcm = std::make_shared<AudioPcm>();
            pcm->mFormat = MakePcmFormat(1 + v % 2, rates[v % 8], v % 4 < 2 ? 16 : 8);
            pcm->mBytes.resize(static_cast<size_t>(pcm->mFormat.mSamplesPerSec) * pcm->mFormat.mBlockAlign);
            for (uint8_t& b : pcm->mBytes)
                b = static_cast<uint8_t>(random());
            auto voice = std::make_unique<AudioVoice>();
            voice->mPcm = pcm;
            voice->mPlaying = true;
            voice->mLooping = true;
            // Volume steps through five values from 0 to -1200 and pan through seven from -6000 to
            // 6000. The pair repeats only after 35 voices, so no two of the 32 share both.
            voice->mVolume = -300 * (v % 5);
            voice->mPan = (v % 7 - 3) * 2000;
            voice->mFrequency = pcm->mFormat.mSamplesPerSec;
            UpdateVoice(*voice);
            mVoices.push_back(std::move(voice));
        }
    }
};

void BM_MixerRender32Voices10s(benchmark::State& state)
{
    // The set comes before the mixer so that the mixer, which holds pointers to the voices, is
    // destroyed first.
    VoiceSet set;
    AudioMixer mixer;
    for (auto& voice : set.mVoices)
        mixer.AddVoice(voice.get());
    std::vector<int16_t> out(2 * kBlock);
    // Rounds down: 441,000 frames give 430 blocks, or 440,320 frames, which the rate below still
    // counts as ten seconds.
    const int blocks = kSeconds * static_cast<int>(AUDIO_OUTPUT_RATE) / kBlock;
    for (auto _ : state) {
        for (int b = 0; b < blocks; ++b)
            mixer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of sound made per second: the real-time factor.
    state.counters["realtime_x"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixerRender32Voices10s)->Unit(benchmark::kMillisecond);

#ifdef KOLVI_HAVE_SDL2
// The peer: the same 32 voices already at the output format (16-bit stereo,
// 44,100 Hz, so no resampling) summed by SDL_MixAudioFormat.
void BM_SdlMixAudio32Voices10s(benchmark::State& state)
{
    std::mt19937 random(7);
    std::vector<std::vector<int16_t>> voices(kVoices, std::vector<int16_t>(2 * AUDIO_OUTPUT_RATE));
    for (auto& voice : voices) {
        for (int16_t& s : voice)
            s = static_cast<int16_t>(random());
    }
    std::vector<int16_t> out(2 * kBlock);
    const int blocks = kSeconds * static_cast<int>(AUDIO_OUTPUT_RATE) / kBlock;
    const int bytes = 2 * kBlock * 2;
    for (auto _ : state) {
        size_t at = 0;
        for (int b = 0; b < blocks; ++b) {
            // SDL adds each voice to what the buffer already holds, so it must start each block
            // silent.
            std::fill(out.begin(), out.end(), 0);
            // The position counts samples, not frames. A voice has 88,200 of them and a block
            // takes 2,048, so 43 blocks fit; the last 136 samples are passed over and all voices
            // start again together.
            if (at + 2 * kBlock > voices[0].size())
                at = 0;
            for (auto& voice : voices) {
                // Volume 100 out of SDL's full 128, so the samples are scaled as well as summed.
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                    reinterpret_cast<const Uint8*>(voice.data() + at), AUDIO_S16LSB, bytes, 100);
            }
            at += 2 * kBlock;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime_x"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SdlMixAudio32Voices10s)->Unit(benchmark::kMillisecond);
#endif

constexpr int kEffects = 50;

// The name carries no extension: the folder below writes sfx/e7.ogg, while LoadSound is asked for
// sfx/e7.
std::string EffectName(int i)
{
    char name[32];
    std::snprintf(name, sizeof(name), "sfx/e%d", i);
    return name;
}

// 50 short Ogg effects (a quarter second each) in a folder of their own;
// LoadSound runs with that folder as the working folder, so the cache lands
// in it too.
class EffectFolder {
public:
    EffectFolder()
    {
        mFolder = std::filesystem::temp_directory_path() / ("kolvi-sound-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder / "sfx");
        for (int i = 0; i < kEffects; ++i) {
            const std::string file = (mFolder / (EffectName(i) + ".ogg")).string();
            // The write stands before the && so that it runs for each effect even after one has
            // failed, while a single failure keeps mReady false. Even effects are mono and odd
            // ones stereo.
            mReady = TestAudio::WriteOggTone(file, 200 + 20 * i, 22050, 5512, 1 + i % 2) && mReady;
        }
    }
    ~EffectFolder() { std::filesystem::remove_all(mFolder); }

    bool mReady = true;
    std::filesystem::path mFolder;
};

void LoadEffects(benchmark::State& state, bool cold)
{
    // Outlives everything below: the manager and platform go at the end of the inner block, then
    // the old working folder is restored, and only then is this folder deleted.
    EffectFolder effects;
    if (!effects.mReady) {
        state.SkipWithError("kolvi-oggencode did not make the effects");
        return;
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(effects.mFolder);
    {
        ScopedFakePlatform platform;
        auto window = platform->GetWindows().CreateWindow(WindowDesc {});
        DSoundManager manager(window.get(), false);
        for (int i = 0; i < kEffects; ++i)
            manager.LoadSound(i, EffectName(i)); // the first time writes the cache
        for (auto _ : state) {
            // Deleting the cache happens with the clock stopped, so a cold round times only the
            // decoding and writing. The relative path falls inside the effects' folder.
            if (cold) {
                state.PauseTiming();
                std::filesystem::remove_all("cached");
                state.ResumeTiming();
            }
            for (int i = 0; i < kEffects; ++i)
                benchmark::DoNotOptimize(manager.LoadSound(i, EffectName(i)));
        }
    }
    std::filesystem::current_path(before);
    // Items are effects, 50 to an iteration, so cold and warm compare as effects loaded per
    // second.
    state.SetItemsProcessed(state.iterations() * kEffects);
}

void BM_LoadSound50OggCold(benchmark::State& state)
{
    LoadEffects(state, true);
}
BENCHMARK(BM_LoadSound50OggCold)->Unit(benchmark::kMillisecond);

void BM_LoadSound50OggWarm(benchmark::State& state)
{
    LoadEffects(state, false);
}
BENCHMARK(BM_LoadSound50OggWarm)->Unit(benchmark::kMillisecond);

} // namespace
