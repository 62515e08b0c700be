#include "support/x11/WindowManagerRun.h"

#include "support/XvfbRun.h"
#include "support/x11/XProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace KolviTest {

namespace {

// Only a run that is broken for good gets near it.
constexpr auto kStartBound = std::chrono::seconds(60);

// The window manager has taken the screen: WM_S0 has an owner and the root
// names the window manager's check window.
bool Manages(Display* display)
{
    const Atom selection = XInternAtom(display, "WM_S0", False);
    if (XGetSelectionOwner(display, selection) == None)
        return false;
    return XProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).Count() == 1;
}

// openbox names itself on the root window before it handles the requests to
// map a window: a window mapped in between is never shown (and SDL waits for
// it to be, without a bound). True once a probe window mapped by us has been
// taken into a frame; a request lost to the start is made again.
bool TakesWindowsIn(Display* display, std::chrono::steady_clock::time_point end)
{
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, probe, StructureNotifyMask);
    bool taken = false;
    while (!taken && std::chrono::steady_clock::now() < end) {
        XMapWindow(display, probe);
        XFlush(display);
        const auto again = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (!taken && std::chrono::steady_clock::now() < std::min(again, end)) {
            XEvent event;
            while (XCheckTypedWindowEvent(display, probe, ReparentNotify, &event))
                taken = true;
            if (!taken)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return taken;
}

} // namespace

bool HasOpenbox()
{
    return !FindInPath("openbox").empty();
}

WindowManagerRun::WindowManagerRun(const std::string& display, const std::string& folder)
{
    const std::string openbox = FindInPath("openbox");
    if (openbox.empty() || display.empty())
        return;
    std::filesystem::create_directories(folder + "/config");
    // This process's environment without the user's session and folders.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "HOME" && name.rfind("XDG_", 0) != 0 && name != "SESSION_MANAGER"
            && name != "DBUS_SESSION_BUS_ADDRESS")
            environment.push_back(text);
    }
    environment.push_back("DISPLAY=" + display);
    environment.push_back("HOME=" + folder);
    environment.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    environment.push_back("XDG_DATA_HOME=" + folder + "/data");
    environment.push_back("XDG_CACHE_HOME=" + folder + "/cache");
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = openbox;
    std::string noSession = "--sm-disable";
    char* argv[] = { program.data(), noSession.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&mPid, openbox.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        mPid = -1;
        return;
    }
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return;
    const auto end = std::chrono::steady_clock::now() + kStartBound;
    while (!mRunning && std::chrono::steady_clock::now() < end) {
        if (waitpid(mPid, nullptr, WNOHANG) != 0) {
            mPid = -1; // ended (or never ours): nothing left to end
            break;
        }
        if (Manages(x))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    mRunning = mPid > 0 && Manages(x) && TakesWindowsIn(x, end);
    XCloseDisplay(x);
}

WindowManagerRun::~WindowManagerRun()
{
    if (mPid <= 0)
        return;
    kill(mPid, SIGTERM);
    for (int step = 0; step < 300; ++step) {
        if (waitpid(mPid, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
}

} // namespace KolviTest
