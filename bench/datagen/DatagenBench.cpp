#include "tools/datagen/Generator.h"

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
        if (mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~Scratch()
    {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// Writing the data set, whole or one family of files alone.
void WriteFamilies(benchmark::State& state, unsigned families)
{
    for (auto _ : state) {
        state.PauseTiming();
        Scratch folder;
        state.ResumeTiming();
        if (!Generate(folder.Path(), families))
            state.SkipWithError("the data set could not be written");
        state.PauseTiming();
    }
}

void DatagenWholeTree(benchmark::State& state) { WriteFamilies(state, FAMILY_ALL); }
void DatagenTables(benchmark::State& state) { WriteFamilies(state, FAMILY_MAIN | FAMILY_TABLES); }
void DatagenLevels(benchmark::State& state) { WriteFamilies(state, FAMILY_LEVELS); }
void DatagenFonts(benchmark::State& state) { WriteFamilies(state, FAMILY_FONTS); }
void DatagenArt(benchmark::State& state) { WriteFamilies(state, FAMILY_ART | FAMILY_STAGES); }
void DatagenSounds(benchmark::State& state) { WriteFamilies(state, FAMILY_SOUNDS); }

BENCHMARK(DatagenWholeTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DatagenTables)->Unit(benchmark::kMillisecond);
BENCHMARK(DatagenLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(DatagenFonts)->Unit(benchmark::kMillisecond);
BENCHMARK(DatagenArt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DatagenSounds)->Unit(benchmark::kMillisecond);

} // namespace
