/*
 * Points XCOMPOSECACHE at a folder of the program's own for as long as a ComposeCacheGuard lives.
 * ProcessComposeCacheFolder gathers the environment, program name and user, and ComposeCacheFolder
 * turns them into a path without touching the disk. An empty path stands for no cache, and the
 * guard then does nothing.
 */
#include "platform/sdl/X11ComposeCache.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr const char* kCacheVariable = "XCOMPOSECACHE";

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// Makes the folder and its missing parents, each 0700; true when the folder
// is then a folder of this user's that others cannot write to.
bool MakeOwnFolder(const std::string& path)
{
    struct stat info { };
    if (stat(path.c_str(), &info) != 0) {
        // A parent has to pass the same check, so the walk climbs to the nearest folder that
        // exists and fails if another user owns it or if group or others may write to it.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0 && !MakeOwnFolder(path.substr(0, slash)))
            return false;
        // Another process may make the folder between the two calls, so EEXIST is no failure; the
        // second stat judges what is there now.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (stat(path.c_str(), &info) != 0)
            return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0022) == 0;
}

} // namespace

std::string ComposeCacheFolder(
    const char* composeCache, const char* cacheHome, const char* home, const std::string& program, bool root)
{
    if ((composeCache != nullptr && composeCache[0] != 0) || root || program.empty())
        return "";
    std::string base;
    if (IsAbsolute(cacheHome))
        base = cacheHome;
    else if (IsAbsolute(home))
        base = std::string(home) + "/.cache";
    else
        return "";
    // With no cacheHome, home "/home/u" and program "game" this gives
    // "/home/u/.cache/game/compose".
    return base + "/" + program + "/compose";
}

std::string ProcessComposeCacheFolder()
{
    char path[PATH_MAX];
    // readlink writes no closing zero, so the name is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string program;
    if (length > 0) {
        program.assign(path, static_cast<size_t>(length));
        program = program.substr(program.rfind('/') + 1);
    }
    return ComposeCacheFolder(std::getenv(kCacheVariable), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"),
        program, geteuid() == 0);
}

ComposeCacheGuard::ComposeCacheGuard(const std::string& folder)
{
    if (folder.empty() || std::getenv(kCacheVariable) != nullptr || !MakeOwnFolder(folder))
        return;
    // Set only when this guard changed the variable, so the destructor never removes a value that
    // was there before.
    mActive = setenv(kCacheVariable, folder.c_str(), 1) == 0;
}

ComposeCacheGuard::~ComposeCacheGuard()
{
    // Programs started later find the environment as it was.
    if (mActive)
        unsetenv(kCacheVariable);
}

} // namespace Kolvi
