/*
 * Times the data generator at two levels: Generate writing chosen families of files to disk, and
 * the painting, sound and music functions called directly with their results thrown away. The file
 * cases share WriteFamilies, which takes the families as a bit mask and writes below one scratch
 * folder. The direct cases walk the catalogue's own lists, so new entries there lengthen the
 * measured work.
 */
#include "tools/datagen/ArtFamily.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Generator.h"
#include "tools/datagen/Music.h"
#include "tools/datagen/Painting.h"
#include "tools/datagen/ResourceIds.h"
#include "tools/datagen/Sounds.h"
#include "tools/datagen/StageArt.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace Kolvi::Datagen;

// A fresh folder for each run, removed afterwards.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorns-datagen-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer of the
        // string and the finished name is read from there.
        if (mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~Scratch()
    {
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// Writing the data set, whole or one family of files alone, each run into a
// folder of its own; the folders are removed after the timing.
void WriteFamilies(benchmark::State& state, unsigned families)
{
    Scratch scratch;
    int run = 0;
    // The numbered folders keep an iteration from meeting files that an earlier one wrote, which
    // could change the cost of writing.
    for (auto _ : state) {
        if (!Generate(scratch.Path() + "/run" + std::to_string(run++), families))
            state.SkipWithError("the data set could not be written");
    }
}

void DatagenWholeTree(benchmark::State& state) { WriteFamilies(state, FAMILY_ALL); }
// Families are joined as bits, so a single Generate call covers both.
void DatagenTables(benchmark::State& state) { WriteFamilies(state, FAMILY_MAIN | FAMILY_TABLES); }
void DatagenLevels(benchmark::State& state) { WriteFamilies(state, FAMILY_LEVELS); }
void DatagenFonts(benchmark::State& state) { WriteFamilies(state, FAMILY_FONTS); }
void DatagenArt(benchmark::State& state) { WriteFamilies(state, FAMILY_ART | FAMILY_STAGES); }
// Synthesis, encoding (through the encoder program) and writing.
void DatagenSounds(benchmark::State& state) { WriteFamilies(state, FAMILY_SOUNDS); }
void DatagenMusic(benchmark::State& state) { WriteFamilies(state, FAMILY_MUSIC); }
void DatagenCursors(benchmark::State& state) { WriteFamilies(state, FAMILY_CURSORS); }

// The painting and synthesis alone, without files.
void DatagenPaintStage(benchmark::State& state)
{
    // The stage comes from the range given at registration, and each stage is reported as a result
    // of its own.
    const int stage = static_cast<int>(state.range(0));
    // Handing the pixel pointer to DoNotOptimize keeps the compiler from dropping the painting,
    // since nothing reads the pixels.
    for (auto _ : state)
        for (const StageImage& image : StageImages())
            benchmark::DoNotOptimize(PaintStageImage(stage, image).mPixels.data());
}

void DatagenPaintVornStrips(benchmark::State& state)
{
    // Only entries with a "/vorns/" folder inside their path are painted. The walk over the
    // catalogue and the path test are timed too.
    for (auto _ : state)
        for (const CatalogueEntry* entry : CatalogueImages())
            if (std::string(entry->mPath).find("/vorns/") != std::string::npos)
                benchmark::DoNotOptimize(PaintImage(*entry).mPixels.data());
}

void DatagenSynthesizeEffects(benchmark::State& state)
{
    // The list of ids is requested anew in each iteration and counts towards the time.
    for (auto _ : state)
        for (const std::string& id : AllSoundIds())
            benchmark::DoNotOptimize(SynthesizeSound(id).mSamples.data());
}

void DatagenComposeMusic(benchmark::State& state)
{
    for (auto _ : state)
        for (int track = 0; track < kMusicTrackCount; ++track)
            benchmark::DoNotOptimize(ComposeMusic(track).mSamples.data());
}

// A fixed count stops the library from repeating the case until its minimum time is reached; the
// figure is then the mean of two passes.
BENCHMARK(DatagenWholeTree)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DatagenTables)->Unit(benchmark::kMillisecond);
BENCHMARK(DatagenLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(DatagenFonts)->Unit(benchmark::kMillisecond);
BENCHMARK(DatagenArt)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DatagenSounds)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DatagenMusic)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DatagenCursors)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, so stages 0 to 4 give five results.
BENCHMARK(DatagenPaintStage)->Unit(benchmark::kMillisecond)->DenseRange(0, 4)->Iterations(2);
BENCHMARK(DatagenPaintVornStrips)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DatagenSynthesizeEffects)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DatagenComposeMusic)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
