/*
 * Lets a test that runs as root put its subject under kOtherUser; without root the switching
 * helpers change nothing and report success. OtherUserFolder checks that the user can pass the
 * folders above, then hands over an inner folder. The subject gets there through BecomeOtherUser
 * in a forked child, or through the command line that AsOtherUser builds.
 */
#include "support/OtherUser.h"

#include "support/TestUserFolders.h"
#include "support/XvfbRun.h"

#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace KolviTest {

namespace {

namespace fs = std::filesystem;

// The sanitizers' options with each suppressions file copied where every
// user reads it: a folder of its own below the temporary folder, which the
// test program removes with the rest of its run. "NAME=options" entries for
// the options that name one.
std::vector<std::string> OptionsOtherUsersRead()
{
    // Built on the first call and kept for the life of the process, so later changes to these
    // variables are not seen.
    static const std::vector<std::string> entries = [] {
        std::vector<std::string> made;
        std::error_code error;
        const fs::path folder = fs::temp_directory_path(error) / "sanitizer-options";
        for (const char* name : { "ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS" }) {
            const char* value = std::getenv(name);
            if (value == nullptr)
                continue;
            std::string options = value;
            const size_t at = options.find("suppressions=");
            if (at == std::string::npos)
                continue;
            const size_t start = at + std::string("suppressions=").size();
            // The path ends at a space or a colon. In "suppressions=/a/b.txt:x=1" start is 13 and
            // end is 21, so only "/a/b.txt" is replaced and the other options stay.
            const size_t end = options.find_first_of(" :", start);
            const fs::path file = options.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const fs::path copy = folder / (std::string(name) + ".txt");
            fs::create_directories(folder, error);
            // Set outright, since the umask may have taken bits from the new folder.
            chmod(folder.c_str(), 0755);
            if (!fs::copy_file(file, copy, fs::copy_options::overwrite_existing, error))
                continue;
            chmod(copy.c_str(), 0644);
            options.replace(start, end == std::string::npos ? std::string::npos : end - start, copy.string());
            made.push_back(std::string(name) + "=" + options);
        }
        return made;
    }();
    return entries;
}

} // namespace

bool RunsAsRoot()
{
    return geteuid() == 0;
}

std::string OthersCannotPass(const std::string& path)
{
    // Starts at the parent, so path itself need not exist. For "/tmp/run/x" it checks "/tmp/run",
    // "/tmp" and "/", and names the first that is closed.
    for (fs::path above = fs::path(path).parent_path(); !above.empty(); above = above.parent_path()) {
        struct stat info { };
        if (stat(above.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
            return "other users cannot pass " + above.string();
        // The root is its own parent, so the loop would not end without this.
        if (above == above.root_path())
            break;
    }
    return {};
}

std::string OtherUserCannotReach()
{
    if (!RunsAsRoot())
        return {};
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    const std::string blocked
        = error ? "no temporary folder" : OthersCannotPass((temp / "kolvi-test-XXXXXX").string());
    if (blocked.empty())
        return {};
    const std::string elsewhere = WhyNoOpenTemporaryFolder();
    return blocked + ", and no folder every user passes took the test run's temporary folder"
        + (elsewhere.empty() ? std::string() : " (" + elsewhere + ")");
}

bool GiveToOtherUser(const std::string& folder)
{
    if (!RunsAsRoot())
        return true;
    std::error_code error;
    bool given = lchown(folder.c_str(), kOtherUser, kOtherUser) == 0;
    // The call stands before && given, so one failure does not keep the remaining entries from
    // being given.
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        given = lchown(it->path().c_str(), kOtherUser, kOtherUser) == 0 && given;
    return given && !error;
}

bool BecomeOtherUser()
{
    if (!RunsAsRoot())
        return true;
    // The order matters: once the user id is given up, the process may no longer change its
    // groups.
    return setgroups(0, nullptr) == 0 && setresgid(kOtherUser, kOtherUser, kOtherUser) == 0
        && setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

std::vector<std::string> AsOtherUser(const std::vector<std::string>& command)
{
    if (!RunsAsRoot())
        return command;
    const std::string id = std::to_string(kOtherUser);
    // The "--" ends setpriv's own options, so the words of the command are not taken for them.
    std::vector<std::string> run { FindInPath("setpriv"), "--reuid=" + id, "--regid=" + id, "--clear-groups", "--" };
    const std::vector<std::string> options = OptionsOtherUsersRead();
    if (!options.empty()) {
        // setpriv then starts env, which sets the NAME=options entries and runs the command.
        run.push_back(FindInPath("env"));
        run.insert(run.end(), options.begin(), options.end());
    }
    run.insert(run.end(), command.begin(), command.end());
    return run;
}

OtherUserFolder::OtherUserFolder()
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
        // The reason for the whole run is preferred; the check of this one folder fills in when
        // that comes back empty.
        if (!OthersCannotPass(mTemp.Path()).empty()) {
            mError = OtherUserCannotReach();
            if (mError.empty())
                mError = OthersCannotPass(mTemp.Path());
            return;
        }
        // 0711 lets the user pass through to the inner folder without listing the outer one, which
        // stays root's.
        if (chmod(mTemp.Path().c_str(), 0711) != 0 || chown(path.c_str(), kOtherUser, kOtherUser) != 0) {
            mError = "cannot give " + path + " away";
            return;
        }
    }
    // Set last, so an empty path means that the setup failed.
    mPath = path;
}

bool OtherUserFolder::OpenToUser(const std::string& path) const
{
    const auto open = [](const fs::path& entry) {
        struct stat info { };
        if (lstat(entry.c_str(), &info) != 0)
            return false;
        // chmod follows links and would change the target, which may lie outside path.
        if (S_ISLNK(info.st_mode))
            return true;
        // Others may pass or run what the owner may.
        const mode_t pass = (info.st_mode & S_IXUSR) != 0 ? S_IXOTH : 0;
        // A program with 0700 becomes 0705, and a plain file with 0600 becomes 0604.
        return chmod(entry.c_str(), (info.st_mode & 07777) | S_IROTH | pass) == 0;
    };
    bool opened = open(path);
    std::error_code error;
    if (!fs::is_directory(path, error))
        return opened;
    for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        opened = open(it->path()) && opened;
    return opened && !error;
}

bool OtherUserFolder::GiveAway() const
{
    return !mPath.empty() && GiveToOtherUser(mPath);
}

} // namespace KolviTest
