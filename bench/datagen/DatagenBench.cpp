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

// Writing the data set, whole or one family of files alone, each run into a
// folder of its own; the folders are removed after the timing.
void WriteFamilies(benchmark::State& state, unsigned families)
{
    Scratch scratch;
    int run = 0;
    for (auto _ : state) {
        if (!Generate(scratch.Path() + "/run" + std::to_string(run++), families))
            state.SkipWithError("the data set could not be written");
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
