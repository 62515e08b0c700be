#pragma once

#include "game/app/GameApp.h"

#include <filesystem>
#include <string>

// The generated data set the game's benchmarks run on, and the application
// over it.

namespace KolviBench {

// The data set without music (the fake platform plays none), made once per
// run and removed at exit.
const std::string& GameDataFolder();

// The working folder set to the data set for the length of a case; the
// profiles it loaded are dropped at the end.
class InGameDataFolder {
public:
    InGameDataFolder();
    ~InGameDataFolder();
    InGameDataFolder(const InGameDataFolder&) = delete;
    InGameDataFolder& operator=(const InGameDataFolder&) = delete;

private:
    std::filesystem::path mOld;
};

// The game's application as the program makes it, already in its folder.
class BenchGameApp : public Kolvi::GameApp {
public:
    BenchGameApp() { mProgramFolderSet = true; }
};

} // namespace KolviBench
