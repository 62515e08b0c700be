#include "platform/UserFolders.h"

#include "platform/Platform.h"

#include <mutex>

namespace Kolvi {

namespace {

std::mutex gCacheMutex;
std::string gProgramCache;

} // namespace

UserFolders& GetUserFolders()
{
    return GetPlatform().GetUserFolders();
}

void SetProgramCacheFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gProgramCache = folder;
}

std::string ProgramCacheFolder()
{
    std::lock_guard<std::mutex> lock(gCacheMutex);
    return gProgramCache;
}

} // namespace Kolvi
