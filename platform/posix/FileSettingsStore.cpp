#include "platform/posix/FileSettingsStore.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr off_t kMaxFileBytes = 1024 * 1024;

std::string ConfigHome()
{
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/')
        return {};
    return std::string(home) + "/.config";
}

// Creates the folder (and missing parents) as 0700; an existing folder of
// ours that others may write to is closed down to 0700.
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
    if (!S_ISDIR(info.st_mode))
        return false;
    return true;
}

bool SecureFolder(const std::string& path)
{
    struct stat info { };
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

} // namespace

std::string FileSettingsStore::FolderFor(const std::string& key)
{
    const std::string home = ConfigHome();
    if (home.empty() || key.empty())
        return {};
    return home + "/" + SettingsFolderName(key);
}

std::string FileSettingsStore::FileFor(const std::string& key)
{
    const std::string folder = FolderFor(key);
    return folder.empty() ? std::string() : folder + "/settings.ini";
}

bool FileSettingsStore::Load(const std::string& key, SettingsTree& tree)
{
    tree.clear();
    const std::string path = FileFor(key);
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return true; // no file yet: no values
    struct stat info { };
    std::string text;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileBytes;
    if (ok) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        text.resize(done);
    }
    close(fd);
    // A damaged file reads as empty; the next write replaces it.
    if (ok)
        ParseSettings(text, tree);
    return true;
}

bool FileSettingsStore::Save(const std::string& key, const SettingsTree& tree)
{
    const std::string folder = FolderFor(key);
    if (folder.empty() || !MakePrivateFolder(folder) || !SecureFolder(folder))
        return false;
    return ReplaceFile(folder + "/settings.ini", SerializeSettings(tree), 0600);
}

bool FileSettingsStore::ReadValue(const std::string& key, const std::string& name, SettingValue& out)
{
    out = {};
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    SettingsTree tree;
    if (!Load(key, tree))
        return false;
    std::string subkey;
    std::string valueName;
    SplitSettingName(name, subkey, valueName);
    auto section = tree.find(subkey);
    if (section == tree.end())
        return false;
    auto value = section->second.find(valueName);
    if (value == section->second.end())
        return false;
    out = value->second;
    return true;
}

bool FileSettingsStore::WriteValue(const std::string& key, const std::string& name, const SettingValue& value)
{
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    SettingsTree tree;
    if (!Load(key, tree))
        return false;
    std::string subkey;
    std::string valueName;
    SplitSettingName(name, subkey, valueName);
    tree[subkey][valueName] = value;
    return Save(key, tree);
}

bool FileSettingsStore::DeleteValue(const std::string& key, const std::string& name)
{
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    SettingsTree tree;
    if (!Load(key, tree))
        return false;
    std::string subkey;
    std::string valueName;
    SplitSettingName(name, subkey, valueName);
    auto section = tree.find(subkey);
    if (section == tree.end() || section->second.erase(valueName) == 0)
        return false;
    return Save(key, tree);
}

} // namespace Kolvi
