/*
 * Sets up a folder owned by an unprivileged user and rewrites commands to run as that user when
 * the caller is root. Without root, the caller's own user plays the part: commands stay as they
 * are and no owner changes. The constructor stops at the first obstacle, recorded in mError, and
 * fills mPath only at its end, so a non-empty mPath marks a folder that is ready. The destructor
 * reopens what lies below mPath before the TempDir member is destroyed.
 */
#include "support/PermissionUser.h"

#include "support/XvfbRun.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace KolviTest {

namespace {

namespace fs = std::filesystem;

constexpr int kUserId = 65534;

// Opens every folder below folder to its owner, so that the folder can be
// removed whatever modes a test left.
void OpenForRemoval(const fs::path& folder)
{
    struct stat info { };
    // lstat does not follow links, so a link to a folder elsewhere stops here and its target keeps
    // its mode.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    // Comes before the listing, which needs these rights: 0000 becomes 0700.
    chmod(folder.c_str(), (info.st_mode & 07777) | 0700);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        OpenForRemoval(entry.path());
}

// Why other users cannot reach folder, or empty when they pass every folder
// above it.
std::string BlockedAbove(const fs::path& folder)
{
    for (fs::path above = folder.parent_path(); !above.empty(); above = above.parent_path()) {
        struct stat info { };
        if (stat(above.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
            return "other users cannot pass " + above.string();
        // The parent of the root is the root again, so the loop would not end without this.
        if (above == above.root_path())
            break;
    }
    return {};
}

} // namespace

bool RunsAsRoot()
{
    return geteuid() == 0;
}

std::vector<std::string> AsPermissionUser(const std::vector<std::string>& command)
{
    if (!RunsAsRoot())
        return command;
    const std::string id = std::to_string(kUserId);
    std::vector<std::string> run { FindInPath("setpriv"), "--reuid=" + id, "--regid=" + id, "--clear-groups", "--" };
    run.insert(run.end(), command.begin(), command.end());
    return run;
}

PermissionUserFolder::PermissionUserFolder()
{
    const std::string path = mTemp.File("user");
    if (mkdir(path.c_str(), 0755) != 0) {
        mError = "cannot make " + path;
        return;
    }
    if (RunsAsRoot()) {
        if (FindInPath("setpriv").empty()) {
            mError = "setpriv (util-linux) is not installed";
            return;
        }
        mError = BlockedAbove(mTemp.Path());
        if (!mError.empty())
            return;
        // 0711 lets the other user pass the outer folder by name without listing it; only the
        // inner folder changes owner.
        if (chmod(mTemp.Path().c_str(), 0711) != 0 || chown(path.c_str(), kUserId, kUserId) != 0) {
            mError = "cannot give " + path + " away";
            return;
        }
    }
    mPath = path;
}

PermissionUserFolder::~PermissionUserFolder()
{
    if (!mPath.empty())
        OpenForRemoval(mPath);
}

bool PermissionUserFolder::OpenToUser(const std::string& path) const
{
    const auto open = [](const fs::path& entry) {
        struct stat info { };
        if (lstat(entry.c_str(), &info) != 0)
            return false;
        // chmod would follow the link and change its target, perhaps outside the tree.
        if (S_ISLNK(info.st_mode))
            return true;
        // Others may pass or run what the owner may.
        const mode_t pass = (info.st_mode & S_IXUSR) != 0 ? S_IXOTH : 0;
        // 0700 becomes 0705 and 0600 becomes 0604.
        return chmod(entry.c_str(), (info.st_mode & 07777) | S_IROTH | pass) == 0;
    };
    bool opened = open(path);
    std::error_code error;
    if (!fs::is_directory(path, error))
        return opened;
    // open is called before the && looks at the earlier result, so one failure does not stop the
    // remaining entries from being opened.
    for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        opened = open(it->path()) && opened;
    return opened && !error;
}

bool PermissionUserFolder::GiveAway() const
{
    // Without root nothing changes hands, and the result only tells whether the folder was set up.
    if (!RunsAsRoot() || mPath.empty())
        return !mPath.empty();
    bool given = lchown(mPath.c_str(), kUserId, kUserId) == 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(mPath, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        given = lchown(it->path().c_str(), kUserId, kUserId) == 0 && given;
    return given && !error;
}

} // namespace KolviTest
