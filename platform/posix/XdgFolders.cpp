/*
 * Finds a program's data, cache and settings folders on a POSIX system and prepares such a folder
 * for writing. A lookup runs from PosixUserFolders through SystemUserFolder to XdgProgramFolder,
 * which adds the program's own name to what XdgBaseFolder gives. The environment and the user
 * database come in as functions, so the path rules read no global state themselves. An empty path
 * means that no folder was found, while MakeOwnPosixFolder returns an empty string for success and
 * the reason as text otherwise.
 */
#include "platform/posix/XdgFolders.h"

#include "platform/posix/PrivateFolder.h"
#include "platform/posix/SettingsFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace Kolvi {

namespace {

struct KindRule {
    const char* mVariable;
    const char* mBelowHome;
};

KindRule RuleOf(UserFolderKind kind)
{
    switch (kind) {
    case USER_FOLDER_DATA:
        return { "XDG_DATA_HOME", "/.local/share" };
    case USER_FOLDER_CACHE:
        return { "XDG_CACHE_HOME", "/.cache" };
    case USER_FOLDER_CONFIG:
    default:
        return { "XDG_CONFIG_HOME", "/.config" };
    }
}

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

const char* SystemEnvironment(const char* name)
{
    return std::getenv(name);
}

const char* SystemAccountHome()
{
    // The entry belongs to the C library and a later lookup may overwrite it; XdgBaseFolder copies
    // the path into a string at once.
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : nullptr;
}

std::string ErrorText(const char* what, int error)
{
    return std::string(what) + " (" + std::strerror(error) + ")";
}

} // namespace

std::string XdgBaseFolder(UserFolderKind kind, const EnvironmentLookup& environment, const AccountHome& accountHome)
{
    const KindRule rule = RuleOf(kind);
    const char* set = environment(rule.mVariable);
    if (IsAbsolute(set))
        return set;
    const char* home = environment("HOME");
    if (!IsAbsolute(home))
        home = accountHome();
    if (!IsAbsolute(home))
        return {};
    std::string base = home;
    // "/" as the home folder gives "/.config", never "//.config".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // "/home/user//" has lost both slashes by now, but "/" kept its one because the loop stops at
    // size 1.
    if (base == "/")
        base.clear();
    return base + rule.mBelowHome;
}

std::string XdgProgramFolder(
    UserFolderKind kind, const std::string& key, const EnvironmentLookup& environment, const AccountHome& accountHome)
{
    if (key.empty())
        return {};
    const std::string base = XdgBaseFolder(kind, environment, accountHome);
    return base.empty() ? std::string() : base + "/" + SettingsFolderName(key);
}

std::string SystemUserFolder(UserFolderKind kind, const std::string& key)
{
    return XdgProgramFolder(kind, key, SystemEnvironment, SystemAccountHome);
}

std::string PosixUserFolders::Folder(UserFolderKind kind, const std::string& key)
{
    return SystemUserFolder(kind, key);
}

std::string PosixUserFolders::MakeOwnFolder(const std::string& folder, size_t longestName)
{
    return MakeOwnPosixFolder(folder, longestName);
}

bool NamesFitBelow(const std::string& folder, size_t longestName)
{
    // A path of PATH_MAX bytes or more cannot be opened whole.
    constexpr size_t kPathBytes = PATH_MAX;
    // The first test keeps the unsigned subtraction from wrapping. With a PATH_MAX of 4096 and a
    // folder of 4000 bytes, names up to 94 long pass: 4000 + 1 + 94 is 4095.
    return folder.size() < kPathBytes && longestName < kPathBytes - folder.size() - 1;
}

std::string MakeOwnPosixFolder(const std::string& folder, size_t longestName)
{
    if (folder.empty())
        return "has no name";
    // Checked before anything is made: its folders would hold no file.
    if (!NamesFitBelow(folder, longestName))
        return ErrorText("cannot be written", ENAMETOOLONG);
    // Cleared so that a failure which sets no errno is reported as ENOTDIR and not as an earlier
    // call's error.
    errno = 0;
    if (!MakePrivateFolder(folder))
        return ErrorText("cannot be made", errno != 0 ? errno : ENOTDIR);
    if (!IsOwnFolder(folder))
        return "is not this user's own folder";
    if (!OwnerMayWriteIn(folder))
        return ErrorText("cannot be written", EACCES);
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return ErrorText("cannot be written", errno);
    return {};
}

} // namespace Kolvi
