/*
 * Picks the folder the game runs from by probing for one data file, first beside the program, then
 * at the relative install step.
 */
#include "game/app/DataFolder.h"

#include "platform/Files.h"
#include "platform/Process.h"

namespace Kolvi {

const char* const kInstalledDataFromProgram = KOLVI_INSTALLED_DATA_FROM_PROGRAM;

namespace {

// The file GameApp reads first: a folder that holds it holds the data set.
constexpr const char* kDataFile = "data/vorns.ddm";

bool HoldsDataSet(Files& files, const std::string& folder)
{
    return files.Status(folder + "/" + kDataFile).mKind == FileStatus::KIND_REGULAR;
}

} // namespace

std::string FindDataFolder(const std::string& programPath, const std::string& installedFromProgram)
{
    const std::string own = FolderOf(programPath);
    Files& files = GetFiles();
    if (own.empty() || installedFromProgram.empty() || HoldsDataSet(files, own))
        return own;
    // An empty result must not be probed: the path tested would be /data/vorns.ddm, at the root of
    // the file system.
    const std::string installed = files.ResolvedPath(own + "/" + installedFromProgram);
    return !installed.empty() && HoldsDataSet(files, installed) ? installed : own;
}

} // namespace Kolvi
