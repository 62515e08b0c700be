#include "ShowCheck.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Under a virtual X server the program's real window shows the primary
// surface. The test runs this program again through xvfb-run in a helper
// mode that opens the window on X11 and checks the pixels; it is skipped
// where xvfb-run is missing.

namespace {

const char kHelperVariable[] = "KOLVI_GFX_XVFB_HELPER";

int RunHelper()
{
    int code = 0;
    {
        std::unique_ptr<Kolvi::Platform> platform = Kolvi::CreateSystemPlatform();
        const Kolvi::DDPixelFormat formats[]
            = { Kolvi::DDPixelFormat::X8R8G8B8(), Kolvi::DDPixelFormat::R5G6B5() };
        for (const Kolvi::DDPixelFormat& format : formats) {
            const std::string problem = KolviTest::ShowPrimaryAndCompare(*platform, format, 320, 240);
            if (!problem.empty()) {
                std::fprintf(stderr, "%u-bit: %s\n", format.mBitCount, problem.c_str());
                code = 1;
            }
        }
    }
    return code;
}

// Runs before the tests: the helper mode never reaches them.
struct HelperMode {
    HelperMode()
    {
        if (std::getenv(kHelperVariable) != nullptr)
            std::_Exit(RunHelper());
    }
} gHelperMode;

std::string FindInPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string all = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = all.find(':', start);
        const std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

} // namespace

TEST(Xvfb, TheWindowShowsThePrimarySurface)
{
    const std::string xvfbRun = FindInPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("SDL_RENDER_DRIVER=", 0) == 0
            || entry.rfind("DISPLAY=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back(std::string(kHelperVariable) + "=1");
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("SDL_RENDER_DRIVER=software");
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> args { xvfbRun, "-a", "-s", "-screen 0 1024x768x24", self };
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, xvfbRun.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
