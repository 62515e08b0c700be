/*
 * Settles at startup where the user's data and cache files go, and gives the crash report's path
 * from that record.
 */
#include "framework/app/UserFiles.h"

#include "platform/UserFilePaths.h"
#include "platform/UserFolders.h"

#include <climits>
#include <cstdio>

namespace Kolvi {

void SetUpUserFiles(const std::string& settingsKey)
{
    UserFolders& folders = GetUserFolders();
    const std::string data = folders.Folder(USER_FOLDER_DATA, settingsKey);
    const std::string cache = folders.Folder(USER_FOLDER_CACHE, settingsKey);
    // An empty data path counts as writable, since there is no folder to make; an empty cache path
    // counts as not writable.
    bool dataWritable = true;
    if (!data.empty()) {
        // MakeOwnFolder returns an empty string on success, else the text for the message.
        const std::string failure = folders.MakeOwnFolder(data, kLongestUserDataName);
        dataWritable = failure.empty();
        if (!dataWritable)
            std::fprintf(stderr, "The folder for the player's files %s: %s\n", failure.c_str(), data.c_str());
    }
    const bool cacheWritable = !cache.empty() && folders.MakeOwnFolder(cache, 0).empty();
    SetUserFileFolder(USER_FOLDER_DATA, data, dataWritable);
    SetUserFileFolder(USER_FOLDER_CACHE, cache, cacheWritable);
}

const char* CrashFilePath()
{
    thread_local char tPath[PATH_MAX];
    return UserFileToWriteInto(USER_FOLDER_DATA, "crash.txt", tPath, sizeof(tPath)) ? tPath : "";
}

} // namespace Kolvi
