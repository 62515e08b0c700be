// Where the Compose table's cache is kept, and XCOMPOSECACHE set to it while
// the guard lives.

#include "platform/sdl/x11/X11ComposeCache.h"

#include "platform/posix/PrivateFolder.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr const char* kCacheVariable = "XCOMPOSECACHE";

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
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
    return base + "/" + program + "/compose";
}

std::string ProcessComposeCacheFolder()
{
    char path[PATH_MAX];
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
    if (folder.empty() || std::getenv(kCacheVariable) != nullptr || !MakePrivateFolder(folder) || !SecureFolder(folder))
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
