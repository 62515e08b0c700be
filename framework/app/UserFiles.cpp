#include "framework/app/UserFiles.h"

#include "framework/sound/SoundFiles.h"
#include "framework/util/PathUtil.h"
#include "platform/UserFolders.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

constexpr char kCrashFileName[] = "crash.txt";

std::string gDataFolder;
// The crash file's path: the name alone until a data folder is set, then
// the path in gCrashPath, filled before the pointer moves to it.
char gCrashPath[PATH_MAX];
std::atomic<const char*> gCrashFile { kCrashFileName };

// usable: whether files can be made in the folder; a report is written
// only where they can.
void SetCrashFile(const std::string& folder, bool usable)
{
    gCrashFile.store(kCrashFileName);
    if (folder.empty())
        return;
    // A folder too long for a path holds no file: no report is written.
    const std::string path = PathInFolder(folder, kCrashFileName);
    const size_t length = usable && path.size() < sizeof(gCrashPath) ? path.size() : 0;
    std::memcpy(gCrashPath, path.c_str(), length);
    gCrashPath[length] = '\0';
    gCrashFile.store(gCrashPath);
}

} // namespace

void SetUpUserFiles(const std::string& settingsKey)
{
    UserFolders& folders = GetUserFolders();
    gDataFolder = folders.Folder(USER_FOLDER_DATA, settingsKey);
    const std::string cache = folders.Folder(USER_FOLDER_CACHE, settingsKey);
    bool dataUsable = true;
    if (!gDataFolder.empty()) {
        const std::string failure = folders.MakeOwnFolder(gDataFolder, kLongestUserDataName);
        dataUsable = failure.empty();
        if (!dataUsable)
            std::fprintf(stderr, "The folder for the player's files %s: %s\n", failure.c_str(), gDataFolder.c_str());
    }
    // A cache that cannot be kept costs decoding again, nothing more.
    const bool cacheUsable = !cache.empty() && folders.MakeOwnFolder(cache, 0).empty();
    SetSoundCacheFolder(cache);
    SetProgramCacheFolder(cacheUsable ? cache : std::string());
    SetCrashFile(gDataFolder, dataUsable);
}

const std::string& UserDataFolder()
{
    return gDataFolder;
}

std::string UserDataPath(const std::string& name)
{
    return PathInFolder(gDataFolder, name);
}

const char* CrashFilePath()
{
    return gCrashFile.load();
}

} // namespace Kolvi
