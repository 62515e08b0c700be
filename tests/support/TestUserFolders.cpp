#include "support/TestUserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string>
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
    std::string pattern = (error ? std::string("/tmp") : temp.string()) + "/kolvi-user-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return;
    gOwnFolder = pattern;
    gOwner = getpid();
    for (const std::string& entry : UserFolderEnvironment(gOwnFolder)) {
        const size_t equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    setenv(kMarker, gOwnFolder.c_str(), 1);
}

void RemoveTestUserFolders()
{
    // A forked child of a test ends without touching what its parent owns.
    if (gOwnFolder.empty() || getpid() != gOwner)
        return;
    std::error_code error;
    std::filesystem::remove_all(gOwnFolder, error);
    gOwnFolder.clear();
}

std::vector<std::string> UserFolderEnvironment(const std::string& folder)
{
    return { "HOME=" + folder + "/home", "XDG_CONFIG_HOME=" + folder + "/config", "XDG_DATA_HOME=" + folder + "/data",
        "XDG_CACHE_HOME=" + folder + "/cache" };
}

} // namespace KolviTest
