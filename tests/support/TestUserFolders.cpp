#include "support/TestUserFolders.h"

#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace KolviTest {

namespace {

// Set by the test program that made the folders: its children keep them.
constexpr char kMarker[] = "KOLVI_TEST_USER_FOLDERS";

std::string gOwnFolder;
pid_t gOwner = 0;

} // namespace

void SetUpTestUserFolders()
{
    if (std::getenv(kMarker) != nullptr)
        return;
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string pattern = (error ? std::string("/tmp") : temp.string()) + "/kolvi-run-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return;
    gOwnFolder = pattern;
    gOwner = getpid();
    // Tests of what another user may do (run as that user where the tests
    // run as root) reach their folders below this one by name: others may
    // pass through it and its temporary folder, never list them.
    chmod(gOwnFolder.c_str(), 0711);
    std::vector<std::string> entries = UserFolderEnvironment(gOwnFolder);
    // The temporary folders of the tests and of whatever they start.
    const std::string tmp = gOwnFolder + "/tmp";
    if (std::filesystem::create_directory(tmp, error) && chmod(tmp.c_str(), 0711) == 0)
        entries.push_back("TMPDIR=" + tmp);
    // A private runtime folder, as a session has: without one the game keeps
    // its one-copy lock in a folder under /tmp that every test program of
    // the user shares, and a run of one test says "already running" to a
    // run of another.
    const std::string run = gOwnFolder + "/run";
    if (mkdir(run.c_str(), 0700) == 0)
        entries.push_back("XDG_RUNTIME_DIR=" + run);
    for (const std::string& entry : entries) {
        const size_t equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    setenv(kMarker, gOwnFolder.c_str(), 1);
}

bool RemoveTestUserFolders()
{
    // A forked child of a test ends without touching what its parent owns.
    if (gOwnFolder.empty() || getpid() != gOwner)
        return true;
    std::string problem;
    const bool removed = RemoveTree(gOwnFolder, problem);
    if (!removed)
        std::fprintf(stderr, "The test run's folder %s is not removed: %s\n", gOwnFolder.c_str(), problem.c_str());
    gOwnFolder.clear();
    return removed;
}

std::vector<std::string> UserFolderEnvironment(const std::string& folder)
{
    return { "HOME=" + folder + "/home", "XDG_CONFIG_HOME=" + folder + "/config", "XDG_DATA_HOME=" + folder + "/data",
        "XDG_CACHE_HOME=" + folder + "/cache" };
}

} // namespace KolviTest
