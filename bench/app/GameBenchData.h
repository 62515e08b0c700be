#pragma once

#include "game/app/GameApp.h"
#include "tools/datagen/Generator.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The game's generated data set without music (the fake platform plays
// none), made once per run of the benchmark program and removed at exit.
// The name is never freed: the exit handler that removes the folder runs
// after the destructors of statics made later than it was registered.
inline const std::string& GameBenchDataFolder()
{
    static const std::string& folder = *new std::string([] {
        std::string path = (std::filesystem::temp_directory_path() / "vorns-bench-XXXXXX").string();
        if (mkdtemp(path.data()) == nullptr)
            return std::string();
        Kolvi::Datagen::Generate(path, Kolvi::Datagen::FAMILY_ALL & ~Kolvi::Datagen::FAMILY_MUSIC);
        std::atexit([] { std::filesystem::remove_all(GameBenchDataFolder()); });
        return path;
    }());
    return folder;
}

// The game's application object as the benchmarks run it: the working
// folder is already the data folder.
class BenchGameApp : public Kolvi::GameApp {
public:
    BenchGameApp() { mProgramFolderSet = true; }
};
