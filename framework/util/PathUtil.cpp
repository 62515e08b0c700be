/*
 * Takes paths apart and joins them as plain text, and makes and deletes folders on disk. The text
 * functions never look at the disk, so their results need not exist. From MakeDirectories on, a
 * path is turned into its native form and handed to Files. DeleteTree depends on IsProtectedFolder
 * being asked before anything is deleted.
 */
#include "framework/util/PathUtil.h"

#include "platform/Files.h"
#include "platform/Process.h"

#include <cstdlib>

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

} // namespace

std::string GetFileName(const std::string& path)
{
    const size_t separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string GetFileBaseName(const std::string& path, bool withoutExtension)
{
    // The folder part goes first, so a dot in a folder name does not count. "a.tar.gz" gives
    // "a.tar", and ".profile" gives an empty name.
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
    // Takes off one separator at most: "a//" becomes "a/", and "/" becomes empty.
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    // An empty path stays empty, since a slash alone would mean the root.
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + (backslash ? '\\' : '/');
}

std::string PathInFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty() || (!name.empty() && name[0] == '/'))
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Works off leading ".." and "." levels and stops after the first ordinary component; a later ".."
// or a last component without a separator is appended as it stands. "../img/a.png" against
// "C:\game\data" sets "C:" aside, cuts "data", adds "img" and gives "C:\game\img\a.png".
std::string ResolvePath(const std::string& relativePath, const std::string& baseFolder)
{
    if (relativePath.size() >= 2 && relativePath[1] == ':')
        return relativePath;

    char separator = '/';
    // One backslash in either path turns every separator of the result into a backslash.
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

    // A base used up by ".." ends the loop, and the levels left over stay: "data" with "../../x"
    // gives "../x".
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
            // Keeps last - 1 from wrapping around when the base is a single separator.
            if (last > 0) {
                const size_t before = base.find_last_of("/\\", last - 1);
                if (before != std::string::npos)
                    start = before + 1;
            }
            // A base that itself ends in ".." has no folder name to cut, so it climbs one more
            // level: "../" becomes "../../".
            if (base.substr(start, last - start) == "..") {
                base += "..";
                base += separator;
            } else {
                base.erase(start);
            }
        } else if (component == ".") {
            // Nothing to do.
        } else if (component.empty()) {
            // A leading separator means the root: the base is dropped but the drive stays, so "/x"
            // against "C:\game" gives "C:\x".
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
    const std::string diskPath = NativePath(path);
    Files& files = GetFiles();
    // Parents have to come first: "a/b/c" makes "a" and "a/b" here and the whole path after the
    // loop. The test i > 0 leaves out the root.
    for (size_t i = 0; i < diskPath.size(); ++i) {
        if (diskPath[i] == '/' && i > 0)
            files.CreateFolder(diskPath.substr(0, i), 0777);
    }
    if (!diskPath.empty())
        files.CreateFolder(diskPath, 0777);
}

bool IsProtectedFolder(const std::string& folder)
{
    std::string diskPath = NativePath(folder);
    while (!diskPath.empty() && diskPath.back() == '/')
        diskPath.pop_back();
    if (diskPath.empty())
        return true; // "", "/", "//", ...

    Files& files = GetFiles();
    // Home goes through ResolvedPath as well, so that both are compared in the same form.
    const std::string target = files.ResolvedPath(diskPath);
    if (target.empty() || target == "/")
        return true; // when we cannot tell where it is, we do not delete it

    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        const std::string homeForm = files.ResolvedPath(home);
        // The home folder itself, or any folder that contains it.
        if (homeForm == target)
            return true;
        // The slash test keeps similar names apart: with home "/home/user", "/home" is protected
        // but "/home/us" is not.
        if (homeForm.size() > target.size() && homeForm.compare(0, target.size(), target) == 0
            && homeForm[target.size()] == '/')
            return true;
    }
    return false;
}

bool DeleteTree(const std::string& folder)
{
    // Refuses an empty path and one-character paths such as "." and "/".
    if (folder.size() < 2)
        return false;
    if (IsProtectedFolder(folder))
        return false;

    return GetFiles().DeleteTree(NativePath(folder));
}

} // namespace Kolvi
