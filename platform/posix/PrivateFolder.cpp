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
        if (slash != std::string::npos && slash > 0 && !MakePrivateFolder(path.substr(0, slash)))
            return false;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (stat(path.c_str(), &info) != 0)
            return false;
    } else if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode);
}

bool SecureFolder(const std::string& path)
{
    // stat follows a link: the folder it leads to is the one written to.
    struct stat info { };
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // A file system that keeps no modes refuses the change; whether the
    // folder can be written is asked of it afterwards.
    if ((info.st_mode & 0077) != 0)
        chmod(path.c_str(), info.st_mode & 07777 & ~0077);
    return true;
}

} // namespace Kolvi
