// Where the Compose table's cache is kept, and XCOMPOSECACHE set to it while
// the guard lives.

#include "platform/sdl/x11/X11ComposeCache.h"

#include "platform/UserFilePaths.h"
#include "platform/posix/XdgFolders.h"

#include <cstdlib>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr const char* kCacheVariable = "XCOMPOSECACHE";
// The folder's name below the program's cache folder.
constexpr char kFolderName[] = "compose";
// The form of Xlib's name for its cache file: the byte order's letter, the
// cache's version, then its entries' size and two hashes in hex.
constexpr char kCacheFileName[] = "l4_030_313cb605_00280cc0";

} // namespace

std::string ComposeCacheFolder(const char* composeCache, const std::string& programCache, bool root)
{
    if ((composeCache != nullptr && composeCache[0] != 0) || root || programCache.empty())
        return "";
    return programCache + "/" + kFolderName;
}

std::string ProcessComposeCacheFolder()
{
    return ComposeCacheFolder(
        std::getenv(kCacheVariable), WritableUserFileFolder(USER_FOLDER_CACHE), geteuid() == 0);
}

ComposeCacheGuard::ComposeCacheGuard(const std::string& folder)
{
    if (folder.empty() || std::getenv(kCacheVariable) != nullptr
        || !MakeOwnPosixFolder(folder, sizeof(kCacheFileName) - 1).empty())
        return;
    mActive = setenv(kCacheVariable, folder.c_str(), 1) == 0;
}

ComposeCacheGuard::~ComposeCacheGuard()
{
    // Programs started later find the environment as it was.
    if (mActive)
        unsetenv(kCacheVariable);
}

} // namespace Kolvi
