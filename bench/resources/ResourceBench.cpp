/*
 * Measures how long a resource manager takes to read a manifest and to load the group it names.
 * The input is generated once per process in a temporary folder, which the benchmarks share and
 * which is built before their timed loops begin. Images and fonts are real files there, while
 * sounds end in a counter that opens nothing. Group loading runs either in one call or item by
 * item over the same manifest, so the two timings can be compared.
 */
#include "framework/imagefiles/ImageLib.h"
#include "framework/resources/ResourceHost.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/SoundManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int IMAGE_COUNT = 300;
constexpr int SOUND_COUNT = 60;
constexpr int FONT_COUNT = 11;

// Counts what it is asked to load; nothing is read.
class CountingSoundManager : public Kolvi::SoundManager {
public:
    int mLoads = 0;
    // The count is at least 1 after the increment, so each load reports success whatever the path.
    bool LoadSound(int, const std::string&) override { return ++mLoads > 0; }
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
};

class BenchHost : public Kolvi::PlainResourceHost {
public:
    // Held by value, so a new host starts again from zero loads; LoadManifest compares the count
    // per pass.
    CountingSoundManager mSounds;
    Kolvi::SoundManager* GetSoundManager() override { return &mSounds; }
};

// A folder with 300 small PNG images (a third with a separate alpha image),
// 11 image fonts and the manifest naming them and 60 sounds; removed at exit.
class ManifestFolder {
public:
    std::filesystem::path mFolder;
    std::string mManifest;

    ManifestFolder()
    {
        // The process id keeps benchmark processes running at the same time out of each other's
        // folders.
        mFolder = std::filesystem::temp_directory_path() / ("kolvi-resbench-" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder / "images");
        std::filesystem::create_directories(mFolder / "fonts");

        std::string text = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n  <Resources id=\"Game\">\n";
        text += "    <SetDefaults path=\"" + (mFolder / "images").string() + "\" idprefix=\"IMAGE_\"/>\n";
        for (int i = 0; i < IMAGE_COUNT; ++i) {
            std::string name = "piece_" + std::to_string(i);
            // The product wraps modulo 2^32 and the OR forces alpha to 255: image 1 gets
            // 0xFF3779B1.
            WriteImage("images/" + name + ".png", 32, 32, 0xFF000000u | uint32_t(i * 2654435761u));
            text += "    <Image path=\"" + name + ".png\"";
            if (i % 3 == 0) {
                WriteImage("images/" + name + "_mask.png", 32, 32, 0xFF808080u);
                text += " alphaimage=\"" + name + "_mask.png\"";
            }
            if (i % 4 == 0)
                text += " rows=\"2\" cols=\"4\" anim=\"loop\" framedelay=\"5\"";
            text += " />\n";
        }
        // No such folder is created, because the counting sound manager never opens a path.
        text += "    <SetDefaults path=\"" + (mFolder / "sounds").string() + "\" idprefix=\"SOUND_\"/>\n";
        for (int i = 0; i < SOUND_COUNT; ++i)
            text += "    <Sound path=\"effect_" + std::to_string(i) + "\" volume=\"0.8\" pan=\""
                + std::to_string(i) + "\"/>\n";
        text += "    <SetDefaults path=\"" + (mFolder / "fonts").string() + "\" idprefix=\"FONT_\"/>\n";
        for (int i = 0; i < FONT_COUNT; ++i) {
            std::string name = "font_" + std::to_string(i);
            // One 6-pixel cell per letter, 156 pixels in all, matching the width of 6 written for
            // A to Z below.
            WriteImage("fonts/" + name + ".png", 26 * 6, 12, 0xFFFFFFFFu);
            std::ofstream widths(mFolder / "fonts" / (name + ".txt"));
            widths << "4 10";
            for (char c = 'A'; c <= 'Z'; ++c)
                widths << ' ' << c << 6;
            text += "    <Font path=\"" + name + ".txt\" image=\""
                + (mFolder / "fonts" / (name + ".png")).string() + "\" tags=\"bold, shadow\"/>\n";
        }
        text += "  </Resources>\n</ResourceManifest>\n";
        mManifest = (mFolder / "data.xml").string();
        // The temporary stream closes at the end of this statement, so the manifest is complete on
        // disk before anyone reads it.
        std::ofstream(mManifest, std::ios::binary) << text;
    }

    ~ManifestFolder()
    {
        // With an error code remove_all reports failure instead of throwing, which matters in a
        // destructor run at exit.
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }

    void WriteImage(const std::string& name, int width, int height, uint32_t color)
    {
        Kolvi::ImageLib::Image image(width, height);
        // The XOR touches only the low byte, so pixels vary in blue while alpha stays as passed.
        for (int i = 0; i < width * height; ++i)
            image.mPixels[i] = color ^ uint32_t(i & 0xFF);
        Kolvi::ImageLib::WritePNG((mFolder / name).string(), &image);
    }
};

ManifestFolder& Folder()
{
    static ManifestFolder folder;
    return folder;
}

} // namespace

static void BM_ResourceReadManifest(benchmark::State& state)
{
    const std::string& manifest = Folder().mManifest;
    for (auto _ : state) {
        // Declared before the manager that points to it, so it is destroyed after it. Building and
        // destroying both is part of the measured time.
        BenchHost host;
        Kolvi::ResourceManager manager(&host);
        if (!manager.ReadManifestFile(manifest)) {
            state.SkipWithError(manager.ErrorText().c_str());
            break;
        }
        benchmark::DoNotOptimize(manager.FindImageRes("IMAGE_piece_0"));
    }
    state.SetItemsProcessed(state.iterations() * (IMAGE_COUNT + SOUND_COUNT + FONT_COUNT));
}
BENCHMARK(BM_ResourceReadManifest)->Unit(benchmark::kMillisecond);

// Each pass starts from a fresh host, so every image is read from its file.
static void LoadManifest(benchmark::State& state, bool itemByItem)
{
    const std::string& manifest = Folder().mManifest;
    for (auto _ : state) {
        // Parsing the manifest is kept out of the measurement; only the loading below counts.
        state.PauseTiming();
        auto host = std::make_unique<BenchHost>();
        auto manager = std::make_unique<Kolvi::ResourceManager>(host.get());
        bool read = manager->ReadManifestFile(manifest);
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError(manager->ErrorText().c_str());
            break;
        }
        bool loaded;
        if (itemByItem) {
            manager->BeginGroupLoad("Game");
            // The loop's end alone does not tell completion from failure, so HasFailed is asked
            // afterwards.
            while (manager->LoadNextItem()) { }
            loaded = !manager->HasFailed();
        } else {
            loaded = manager->LoadGroup("Game");
        }
        // A reported success is not enough: exactly 60 sound loads must have arrived, or the pass
        // would have timed less work than the item count claims.
        if (!loaded || host->mSounds.mLoads != SOUND_COUNT) {
            state.SkipWithError(manager->ErrorText().c_str());
            break;
        }
        state.PauseTiming();
        // The manager goes first because it was given a pointer to the host. Freeing both happens
        // with the timer paused.
        manager.reset();
        host.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (IMAGE_COUNT + SOUND_COUNT + FONT_COUNT));
}

static void BM_ResourceLoadGroup(benchmark::State& state)
{
    LoadManifest(state, false);
}
BENCHMARK(BM_ResourceLoadGroup)->Unit(benchmark::kMillisecond);

static void BM_ResourceLoadItemByItem(benchmark::State& state)
{
    LoadManifest(state, true);
}
BENCHMARK(BM_ResourceLoadItemByItem)->Unit(benchmark::kMillisecond);
