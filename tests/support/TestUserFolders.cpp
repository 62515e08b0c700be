#include "support/TestUserFolders.h"

#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace KolviTest {

namespace {

// Set by the test program that made the folders: its children keep them.
constexpr char kMarker[] = "KOLVI_TEST_USER_FOLDERS";
// The places tried for a temporary folder other users reach (below), in
// place of /tmp and /var/tmp, colon-separated: for a test of this support.
constexpr char kOpenPlaces[] = "KOLVI_TEST_OPEN_PLACES";

std::string gOwnFolder;
// The run's temporary folder where it is not below gOwnFolder.
std::string gOpenFolder;
pid_t gOwner = 0;

std::vector<std::string> OpenPlaces()
{
    const char* named = std::getenv(kOpenPlaces);
    if (named == nullptr)
        return { "/tmp", "/var/tmp" };
    std::vector<std::string> places;
    std::string rest = named;
    for (size_t colon; (colon = rest.find(':')) != std::string::npos; rest.erase(0, colon + 1))
        places.push_back(rest.substr(0, colon));
    places.push_back(rest);
    return places;
}

// Why place cannot hold a temporary folder that other users reach, and run
// the copies of programs that tests put there; empty when it can.
std::string UnfitForOthers(const std::string& place)
{
    std::string blocked = OthersCannotPass(place + "/kolvi-run-XXXXXX");
    if (!blocked.empty())
        return blocked;
    struct statvfs volume { };
    if (statvfs(place.c_str(), &volume) != 0)
        return place + " cannot be looked at";
    if ((volume.f_flag & ST_NOEXEC) != 0)
        return "programs may not run from " + place;
    return {};
}

// The temporary folder of the tests and of whatever they start: a folder
// below the run's own. Tests of what another user may do (run as that user
// where the tests run as root) make their folders there, and that user must
// pass every folder above them: where the temporary folder this program was
// given is closed to others (a private one, 0700, as a user's own is), the
// run's temporary folder is made in a place every user passes instead, and
// removed with the rest.
std::string MakeTemporaryFolder()
{
    const std::string own = gOwnFolder + "/tmp";
    if (RunsAsRoot() && !OthersCannotPass(own).empty()) {
        for (const std::string& place : OpenPlaces()) {
            std::string pattern = place + "/kolvi-run-XXXXXX";
            if (!UnfitForOthers(place).empty() || mkdtemp(pattern.data()) == nullptr)
                continue;
            if (chmod(pattern.c_str(), 0711) != 0) {
                rmdir(pattern.c_str());
                continue;
            }
            gOpenFolder = pattern;
            return gOpenFolder;
        }
        // None: the tests of another user skip, saying why
        // (OtherUserCannotReach).
    }
    std::error_code error;
    if (!std::filesystem::create_directory(own, error) || chmod(own.c_str(), 0711) != 0)
        return {};
    return own;
}

} // namespace

std::string WhyNoOpenTemporaryFolder()
{
    std::string why;
    for (const std::string& place : OpenPlaces()) {
        const std::string unfit = UnfitForOthers(place);
        if (unfit.empty())
            return {};
        why += (why.empty() ? "" : "; ") + unfit;
    }
    return why;
}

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
    const std::string tmp = MakeTemporaryFolder();
    if (!tmp.empty())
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
    bool removed = true;
    for (std::string* folder : { &gOpenFolder, &gOwnFolder }) {
        std::string problem;
        if (!folder->empty() && !RemoveTree(*folder, problem)) {
            std::fprintf(
                stderr, "The test run's folder %s is not removed: %s\n", folder->c_str(), problem.c_str());
            removed = false;
        }
        folder->clear();
    }
    return removed;
}

std::vector<std::string> UserFolderEnvironment(const std::string& folder)
{
    return { "HOME=" + folder + "/home", "XDG_CONFIG_HOME=" + folder + "/config", "XDG_DATA_HOME=" + folder + "/data",
        "XDG_CACHE_HOME=" + folder + "/cache" };
}

} // namespace KolviTest
