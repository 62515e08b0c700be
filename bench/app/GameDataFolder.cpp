/*
 * Generates the benchmarks' game data in a temporary folder on first use and lets a scope object
 * switch the working folder to it and back.
 */
#include "app/GameDataFolder.h"

#include "game/foundation/Profiles.h"
#include "tools/datagen/Generator.h"

#include <cstdlib>

namespace KolviBench {

const std::string& GameDataFolder()
{
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "vorns-bench-XXXXXX").string();
        // mkdtemp fills in the six X's in place, so path afterwards holds the real folder name.
        if (mkdtemp(path.data()) == nullptr)
            return std::string();
        Kolvi::Datagen::Generate(path, Kolvi::Datagen::FAMILY_ALL & ~Kolvi::Datagen::FAMILY_MUSIC);
        std::atexit([] { std::filesystem::remove_all(GameDataFolder()); });
        return path;
    }();
    return folder;
}

InGameDataFolder::InGameDataFolder()
    : mOld(std::filesystem::current_path())
{
    std::filesystem::current_path(GameDataFolder());
}

InGameDataFolder::~InGameDataFolder()
{
    // clear() invalidates iterators, so gCurrentProfile is reset after it.
    Kolvi::gProfiles.clear();
    Kolvi::gCurrentProfile = Kolvi::gProfiles.end();
    std::filesystem::current_path(mOld);
}

} // namespace KolviBench
