// Ten seconds of a game's sound rendered offline: 32 effect voices, one Ogg
// Vorbis stream and one tracked module through the music library, with the
// feeder decoding ahead. Peers in the same run: Tremor's own ov_read of the
// stream and libxmp's own render of the module, each alone.

#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "platform/Platform.h"
#include "platform/fake/FakePlatform.h"
#include "testaudio/TestAudio.h"

#include <benchmark/benchmark.h>
#include <tremor/ivorbisfile.h>
#include <xmp.h>

#include <filesystem>
#include <random>
#include <unistd.h>

using namespace Kolvi;

namespace {

constexpr int kSeconds = 10;
// Counted in stereo sample frames, 441,000 for the ten seconds, so the same number serves the song
// written, the offline render and the libxmp loop.
constexpr int kFrames = kSeconds * 44100;

// A 10-second stereo Ogg song and an eight-order module of 10.24 s.
class MusicFolder {
public:
    // The process id in the folder name keeps two runs at once from writing or removing each
    // other's files. mReady becomes true only when both the song and the module were written; if
    // the song fails, the module is not tried.
    MusicFolder()
    {
        mFolder = std::filesystem::temp_directory_path() / ("kolvi-music-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        mSong = (mFolder / "song.ogg").string();
        mModule = (mFolder / "tune.mod").string();
        mReady = TestAudio::WriteOggTone(mSong, 330, 44100, kFrames, 2)
            && AudioFiles::WriteFile(mModule, TestAudio::ModuleFile({ 428, 381, 339, 320, 285, 254, 226, 214 }));
    }
    ~MusicFolder() { std::filesystem::remove_all(mFolder); }

    bool mReady = false;
    std::filesystem::path mFolder;
    std::string mSong;
    std::string mModule;
};

// The folder is made on the first call and shared by the benchmarks here. As a function-local
// static it is removed when the program exits, after the last benchmark has used the files.
MusicFolder& Folder()
{
    static MusicFolder folder;
    return folder;
}

void BM_MusicRender10sWith32Effects(benchmark::State& state)
{
    if (!Folder().mReady) {
        state.SkipWithError("no test music");
        return;
    }
    // Declared first so that it is destroyed last: the window, the sound manager and the music
    // interface below go before the platform they were made on.
    ScopedFakePlatform platform;
    auto window = platform->GetWindows().CreateWindow(WindowDesc {});
    DSoundManager manager(window.get(), false);
    BassMusicInterface music(window.get());
    if (!music.LoadMusic(0, Folder().mSong) || !music.LoadMusic(1, Folder().mModule)) {
        state.SkipWithError("the music did not load");
        return;
    }
    // 32 looping effect voices of one second of noise each, in the device's
    // mixer beside the music.
    std::mt19937 random(7);
    // This vector owns the voices while the mixer is handed raw pointers. Moving a unique_ptr
    // leaves the voice at its address, so the pointers survive the vector's growth.
    std::vector<std::unique_ptr<AudioVoice>> voices;
    AudioMixer& mixer = platform->GetAudio().GetDevice()->GetMixer();
    for (int v = 0; v < 32; ++v) {
        auto voice = std::make_unique<AudioVoice>();
        voice->mPcm = std::make_shared<AudioPcm>();
        // Odd voices are stereo and every third runs at 22,050 Hz: voice 3 is stereo at 22,050 Hz,
        // voice 4 mono at 44,100 Hz.
        voice->mPcm->mFormat = MakePcmFormat(1 + v % 2, v % 3 == 0 ? 22050 : 44100, 16);
        voice->mPcm->mBytes.resize(static_cast<size_t>(voice->mPcm->mFormat.mAvgBytesPerSec));
        for (uint8_t& b : voice->mPcm->mBytes)
            b = static_cast<uint8_t>(random());
        voice->mFrequency = voice->mPcm->mFormat.mSamplesPerSec;
        voice->mLooping = true;
        voice->mPlaying = true;
        voice->mVolume = -1000;
        UpdateVoice(*voice);
        std::lock_guard<CrashAwareMutex> lock(mixer.Mutex());
        mixer.AddVoice(voice.get());
        voices.push_back(std::move(voice));
    }
    for (auto _ : state) {
        music.PlayMusic(0, 0, false);
        music.PlayMusic(1, 0, false);
        // The song lasts exactly as long as one render; the module is a little longer, so neither
        // runs out early.
        const std::vector<int16_t> out = platform->GetAudio().Render(kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    {
        // The voices must leave the mixer before the vector frees them, since it would otherwise
        // hold dangling pointers while the music and the platform are torn down.
        std::lock_guard<CrashAwareMutex> lock(mixer.Mutex());
        for (auto& voice : voices)
            mixer.RemoveVoice(voice.get());
    }
    state.counters["realtime_x"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time is needed here: the default CPU time covers only the benchmark's own thread and would
// miss work done on others.
BENCHMARK(BM_MusicRender10sWith32Effects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the stream decoded by Tremor alone, straight from the file.
void BM_TremorOvRead10s(benchmark::State& state)
{
    if (!Folder().mReady) {
        state.SkipWithError("no test music");
        return;
    }
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        FILE* file = std::fopen(Folder().mSong.c_str(), "rb");
        OggVorbis_File stream;
        if (file == nullptr || ov_open(file, &stream, nullptr, 0) < 0) {
            state.SkipWithError("cannot open the song");
            return;
        }
        int section = 0;
        // ov_read gives at most one buffer a call, so the 1,764,000 bytes of the song take at
        // least 431 calls. Zero at the end and a negative error both stop the loop.
        while (ov_read(&stream, buffer.data(), static_cast<int>(buffer.size()), &section) > 0) {
        }
        // Also closes the file, which ov_open took over, so there is no fclose.
        ov_clear(&stream);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["realtime_x"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TremorOvRead10s)->Unit(benchmark::kMillisecond);

// The peer: the module rendered by libxmp alone, 10 s at 44,100 Hz.
void BM_XmpRender10s(benchmark::State& state)
{
    if (!Folder().mReady) {
        state.SkipWithError("no test music");
        return;
    }
    xmp_context context = xmp_create_context();
    if (xmp_load_module(context, Folder().mModule.c_str()) != 0) {
        xmp_free_context(context);
        state.SkipWithError("cannot load the module");
        return;
    }
    std::vector<int16_t> buffer(2 * 4096);
    for (auto _ : state) {
        xmp_start_player(context, 44100, 0);
        // 108 blocks of 4,096 frames make 442,368 frames, about 10.03 s, still inside the module's
        // length. The size passed is in bytes, four to a stereo frame.
        for (int done = 0; done < kFrames; done += 4096)
            xmp_play_buffer(context, buffer.data(), 4 * 4096, 0);
        xmp_end_player(context);
        benchmark::DoNotOptimize(buffer.data());
    }
    xmp_release_module(context);
    xmp_free_context(context);
    state.counters["realtime_x"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_XmpRender10s)->Unit(benchmark::kMillisecond);

} // namespace
