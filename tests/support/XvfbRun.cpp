/*
 * Starts private Xvfb servers and runs the test program again as a client of them. XvfbServer
 * learns its display from a pipe, HelperRun passes that display on in the child's environment, and
 * RunSelfUnderXvfb joins the two. In the child, a static HelperMode sees the helper variable and
 * runs the helper's part in place of the tests. Both process classes keep the child's number in
 * mPid, reap it themselves and end it in their destructors.
 */
#include "support/XvfbRun.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace KolviTest {

namespace {

// Bounds that only stop a run that is broken for good; a slow machine stays
// far inside them.
constexpr auto kServerStartBound = std::chrono::seconds(120);
constexpr auto kHelperBound = std::chrono::seconds(600);

// The result points into the strings themselves, with the closing null that posix_spawn expects.
// The strings must outlive it and stay unchanged until the spawn call has returned.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::string FindInPath(const char* name)
{
    const char* path = std::getenv("PATH");
    const std::string all = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The bound includes size() so that an empty last entry is looked at as well. An empty entry
    // means the current folder: "/a::/b" tries /a, then ".", then /b.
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

bool HasXvfb()
{
    return !FindInPath("Xvfb").empty();
}

XvfbServer::XvfbServer(const std::string& screen, const std::vector<std::string>& arguments)
{
    const std::string xvfb = FindInPath("Xvfb");
    int fds[2] = { -1, -1 };
    if (xvfb.empty() || pipe2(fds, O_CLOEXEC) != 0)
        return;
    // The server writes the display number it took to descriptor 3.
    const int writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -noreset: by default the server resets when its last client leaves,
    // and refuses whoever connects meanwhile (a helper that starts its
    // video a second time).
    std::vector<std::string> args { xvfb, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
        "-noreset" };
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = Pointers(args);
    const int spawned = posix_spawn(&mPid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the server holds the last write end: if it dies early, the read below
    // meets the end of the pipe instead of waiting out the bound.
    close(writeEnd);
    if (spawned != 0) {
        mPid = -1;
        close(fds[0]);
        return;
    }
    std::string number;
    const auto end = std::chrono::steady_clock::now() + kServerStartBound;
    while (std::chrono::steady_clock::now() < end) {
        pollfd reader { fds[0], POLLIN, 0 };
        // Waits a second at most, so that the start bound is looked at again even when the server
        // stays silent. After an interrupted poll revents is still 0 and the loop goes on.
        if (poll(&reader, 1, 1000) < 0 && errno != EINTR)
            break;
        char c = 0;
        if ((reader.revents & (POLLIN | POLLHUP)) == 0)
            continue;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // The server writes "7" and a newline, which gives ":7". Anything but digits leaves mDisplay
    // empty, so IsRunning is false, while mPid stays set for Stop to end the process.
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
        mDisplay = ":" + number;
}

XvfbServer::~XvfbServer()
{
    Stop();
}

bool XvfbServer::Signal(int signal)
{
    return mPid > 0 && kill(mPid, signal) == 0;
}

void XvfbServer::Stop()
{
    if (mPid <= 0)
        return;
    // A stopped server takes its end only once it runs again. A request
    // that comes while the server is still setting up is lost (it clears
    // its pending end before its first dispatch), so it is made again, and
    // a server that still runs after a few seconds is killed.
    for (int step = 0; step < 500; ++step) {
        // Steps last 10 ms, so the request goes out every half second, ten times in about five
        // seconds.
        if (step % 50 == 0) {
            kill(mPid, SIGTERM);
            kill(mPid, SIGCONT);
        }
        if (waitpid(mPid, nullptr, WNOHANG) == mPid) {
            // Once reaped, the number may be given to another process; -1 keeps Signal and a
            // second Stop away from it.
            mPid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;
}

std::vector<std::string> BoxFontArguments(const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path fonts = fs::path(folder) / "fonts";
    fs::create_directories(fonts);
    // This throws when the link is already there, so each call needs a folder of its own. The font
    // itself is not looked for: the link is made even if its target is missing.
    fs::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
    // The first line of fonts.dir is the number of entries after it. The stream is a temporary, so
    // the file is written out and closed before the arguments are returned.
    std::ofstream(fonts / "fonts.dir")
        << "2\n"
        << "DejaVuSans.ttf -misc-dejavu sans-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
        << "DejaVuSans.ttf -misc-dejavu sans-medium-r-normal--0-0-0-0-p-0-iso10646-1\n";
    return { "-fp", fonts.string() + ",built-ins" };
}

std::vector<std::string> BuiltInFontArguments()
{
    return { "-fp", "built-ins" };
}

HelperRun::HelperRun(const char* helperVariable, const std::string& display, const HelperOptions& options)
{
    char self[PATH_MAX] = {};
    // readlink adds no closing null; the zeroed buffer and the byte held back supply it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0 || display.empty())
        return;
    std::vector<std::string> own = options.mEnvironment;
    own.push_back(std::string(helperVariable) + "=1");
    own.push_back("DISPLAY=" + display);
    own.push_back("SDL_VIDEODRIVER=x11");
    if (!options.mRenderDriver.empty())
        own.push_back("SDL_RENDER_DRIVER=" + options.mRenderDriver);
    // These two go even when nothing takes their place: an inherited render driver would otherwise
    // decide where SDL is to pick.
    std::vector<std::string> replaced { "SDL_RENDER_DRIVER=", "XAUTHORITY=" };
    // The prefix keeps its "=", so "DISPLAY=:7" removes an inherited "DISPLAY=:0" but not a longer
    // name that begins alike. Each entry must have its "=": an empty prefix would match every
    // inherited entry.
    for (const std::string& entry : own)
        replaced.push_back(entry.substr(0, entry.find('=') + 1));
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool keep = true;
        for (const std::string& name : replaced)
            keep = keep && entry.rfind(name, 0) != 0;
        if (keep)
            env.push_back(entry);
    }
    env.insert(env.end(), own.begin(), own.end());
    std::vector<char*> envp = Pointers(env);
    std::vector<std::string> args { self };
    args.insert(args.end(), options.mArguments.begin(), options.mArguments.end());
    std::vector<char*> argv = Pointers(args);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group with the child's own number, which is why kill(-mPid) reaches the
    // helper and what it forked.
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&mPid, self, nullptr, &attributes, argv.data(), envp.data()) != 0)
        mPid = -1;
    posix_spawnattr_destroy(&attributes);
}

HelperRun::~HelperRun()
{
    if (mPid <= 0)
        return;
    // The group goes as well: processes the helper forked must not outlive it.
    kill(-mPid, SIGKILL);
    if (!mEnded)
        waitpid(mPid, nullptr, 0);
}

// The child can be reaped just once, so the result is kept in mEnded and mCode and later calls
// answer from there. A helper that was not started counts as ended with -1, which also lets Wait
// return at once.
bool HelperRun::HasEnded(int& code)
{
    if (mPid <= 0) {
        code = -1;
        return true;
    }
    if (!mEnded) {
        int status = 0;
        const pid_t done = waitpid(mPid, &status, WNOHANG);
        if (done == mPid) {
            mEnded = true;
            mCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else if (done < 0 && errno != EINTR) {
            mEnded = true;
        }
    }
    code = mCode;
    return mEnded;
}

int HelperRun::Wait()
{
    const auto end = std::chrono::steady_clock::now() + kHelperBound;
    int code = -1;
    while (!HasEnded(code)) {
        if (std::chrono::steady_clock::now() > end) {
            kill(-mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
            mEnded = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return code;
}

int RunSelfUnderXvfb(const char* helperVariable, const std::string& screen, const HelperOptions& options)
{
    XvfbServer server(screen);
    if (!server.IsRunning())
        return -1;
    // Declared after the server, so it is destroyed first and the helper is gone before its
    // display is.
    HelperRun helper(helperVariable, server.GetDisplay(), options);
    return helper.IsStarted() ? helper.Wait() : -1;
}

HelperMode::HelperMode(const char* helperVariable, int (*run)())
{
    // This runs during static initialization, before main, so static objects of other source files
    // may not be constructed yet. _Exit then leaves without running static destructors or atexit
    // handlers.
    if (std::getenv(helperVariable) != nullptr)
        std::_Exit(run());
}

} // namespace KolviTest
