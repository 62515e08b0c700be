#include "framework/util/PathUtil.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Kolvi {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

// The game builds paths with "\" as well as "/"; on disk only "/" separates.
std::string ToDiskPath(const std::string& path)
{
    std::string result = path;
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    return result;
}

// An absolute, symlink-resolved form of a disk path without a trailing "/"
// (except for the root itself); empty when it cannot be worked out.
std::string CanonicalForm(const std::string& diskPath)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(diskPath, ec);
    if (ec)
        return std::string();
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec)
        return std::string();
    std::string text = resolved.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

DeleteTreeStepHook gDeleteTreeStepHook = nullptr;

// The names in the open folder, without "." and "..".
bool ListFolder(int folderFd, std::vector<std::string>& names)
{
    const int listFd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* listing = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (listing == nullptr) {
        if (listFd >= 0)
            close(listFd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const bool ok = errno == 0;
    closedir(listing);
    return ok;
}

// Empties the open folder. Every step names its entry relative to the
// folder's descriptor and folders are opened without following a link, so
// an entry swapped for a link meanwhile is removed as a link: nothing
// outside the tree is reached. path only names the folder for the hook.
bool EmptyFolderAt(int folderFd, const std::string& path)
{
    std::vector<std::string> names;
    bool ok = ListFolder(folderFd, names);
    for (const std::string& name : names) {
        struct stat info { };
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = ok && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (gDeleteTreeStepHook != nullptr)
                gDeleteTreeStepHook(path, name);
            const int childFd = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0) {
                if (!EmptyFolderAt(childFd, path + "/" + name))
                    ok = false;
                close(childFd);
                if (unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0)
                    ok = false;
                continue;
            }
            if (errno != ELOOP && errno != ENOTDIR) {
                ok = false;
                continue;
            }
            // No longer a folder: removed as what it is now.
        }
        if (unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT)
            ok = false;
    }
    return ok;
}

} // namespace

std::string GetFileName(const std::string& path)
{
    const size_t separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string GetFileBaseName(const std::string& path, bool withoutExtension)
{
    std::string name = GetFileName(path);
    if (withoutExtension) {
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return name;
}

std::string GetDirectoryPart(const std::string& path, bool withSeparator)
{
    const size_t separator = LastSeparator(path);
    if (separator == std::string::npos)
        return std::string();
    return path.substr(0, withSeparator ? separator + 1 : separator);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + (backslash ? '\\' : '/');
}

std::string ResolvePath(const std::string& relativePath, const std::string& baseFolder)
{
    if (relativePath.size() >= 2 && relativePath[1] == ':')
        return relativePath;

    char separator = '/';
    if (relativePath.find('\\') != std::string::npos || baseFolder.find('\\') != std::string::npos)
        separator = '\\';

    std::string drive;
    std::string base = baseFolder;
    std::string rest = relativePath;
    if (base.size() >= 2 && base[1] == ':') {
        drive = base.substr(0, 2);
        base.erase(0, 2);
    }
    if (!base.empty() && !IsSeparator(base.back()))
        base += separator;

    while (!base.empty()) {
        const size_t cut = rest.find_first_of("/\\");
        if (cut == std::string::npos)
            break;
        const std::string component = rest.substr(0, cut);
        rest.erase(0, cut + 1);

        if (component == "..") {
            // The base ends with a separator; its last component lies between
            // the separator before that one and it.
            const size_t last = base.size() - 1;
            size_t start = 0;
            if (last > 0) {
                const size_t before = base.find_last_of("/\\", last - 1);
                if (before != std::string::npos)
                    start = before + 1;
            }
            if (base.substr(start, last - start) == "..") {
                base += "..";
                base += separator;
            } else {
                base.erase(start);
            }
        } else if (component == ".") {
            // Nothing to do.
        } else if (component.empty()) {
            base.assign(1, separator);
            break;
        } else {
            base += component;
            base += separator;
            break;
        }
    }

    std::string result = drive + base + rest;
    const char other = separator == '/' ? '\\' : '/';
    for (char& c : result) {
        if (c == other)
            c = separator;
    }
    return result;
}

void MakeDirectories(const std::string& path)
{
    const std::string diskPath = ToDiskPath(path);
    std::error_code ec;
    for (size_t i = 0; i < diskPath.size(); ++i) {
        if (diskPath[i] == '/' && i > 0)
            fs::create_directory(diskPath.substr(0, i), ec);
    }
    if (!diskPath.empty())
        fs::create_directory(diskPath, ec);
}

bool IsProtectedFolder(const std::string& folder)
{
    std::string diskPath = ToDiskPath(folder);
    while (!diskPath.empty() && diskPath.back() == '/')
        diskPath.pop_back();
    if (diskPath.empty())
        return true; // "", "/", "//", ...

    const std::string target = CanonicalForm(diskPath);
    if (target.empty() || target == "/")
        return true; // when we cannot tell where it is, we do not delete it

    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        const std::string homeForm = CanonicalForm(home);
        // The home folder itself, or any folder that contains it.
        if (homeForm == target)
            return true;
        if (homeForm.size() > target.size() && homeForm.compare(0, target.size(), target) == 0
            && homeForm[target.size()] == '/')
            return true;
    }
    return false;
}

bool DeleteTree(const std::string& folder)
{
    if (folder.size() < 2)
        return false;
    if (IsProtectedFolder(folder))
        return false;

    // No trailing "/": "link/" would name the folder the link points at.
    std::string diskPath = ToDiskPath(folder);
    while (diskPath.size() > 1 && diskPath.back() == '/')
        diskPath.pop_back();
    // Not a folder, or a link to one: nothing is touched.
    const int folderFd = open(diskPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    bool ok = EmptyFolderAt(folderFd, diskPath);
    close(folderFd);
    // A link put in the folder's place meanwhile is not removed: rmdir
    // takes folders only.
    if (rmdir(diskPath.c_str()) != 0)
        ok = false;
    return ok;
}

void SetDeleteTreeStepHook(DeleteTreeStepHook hook)
{
    gDeleteTreeStepHook = hook;
}

} // namespace Kolvi
