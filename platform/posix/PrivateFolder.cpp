/*
 * Tests and makes folders through lstat, stat and mkdir, reporting a failed system call the same
 * way as a path that does not qualify.
 */
#include "platform/posix/PrivateFolder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Kolvi {

bool MakePrivateFolder(const std::string& path)
{
    struct stat info { };
    if (lstat(path.c_str(), &info) != 0) {
        const size_t slash = path.rfind('/');
        // Parents come first, by recursion; the test for a slash past position 0 ends it at the
        // root.
        if (slash != std::string::npos && slash > 0 && !MakePrivateFolder(path.substr(0, slash)))
            return false;
        // EEXIST passes because something may have made the path since lstat; the stat below
        // decides.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (stat(path.c_str(), &info) != 0)
            return false;
    } else if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode);
}

bool IsOwnFolder(const std::string& path)
{
    // stat follows a link: the folder it leads to is the one written to.
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

bool OwnerMayWriteIn(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR);
}

} // namespace Kolvi
