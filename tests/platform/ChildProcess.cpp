#include "ChildProcess.h"

#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/posix/ChildrenOnTermination.h"
#include "platform/posix/FileSettingsStore.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixSingleInstance.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/posix/TiedChildren.h"
#include "platform/posix/XdgFolders.h"
#include "platform/sdl/windows/SdlMessageBoxes.h"
#include "platform/sdl/windows/SdlWindowSystem.h"
#include "support/ProcessList.h"
#include "support/WaitFor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace KolviTest {

namespace {

const char kModeVariable[] = "KOLVI_PLATFORM_TEST_HELPER";

std::vector<std::string> Split(const char* text)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = text; *p != 0; ++p) {
        if (*p == '\x1f') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    parts.push_back(part);
    return parts;
}

// A second copy of the program: it must find the name taken, tell the
// running copy, and end with 0.
int SecondInstance(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return 10;
    Kolvi::PosixSingleInstance instances;
    Kolvi::InstanceClaim claim = instances.Claim(args[0], nullptr);
    if (claim.mOutcome != Kolvi::CLAIM_TAKEN)
        return 11;
    return instances.NotifyRunning(args[0]) ? 0 : 12;
}

// Reads a DWORD setting in a fresh process; exits with its value, or
// 200 and up when it is missing or not a 4-byte DWORD.
int ReadDword(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return 201;
    Kolvi::FileSettingsStore store;
    Kolvi::SettingValue value;
    if (!store.ReadValue(args[0], args[1], value))
        return 202;
    if (value.mType != Kolvi::REG_DWORD)
        return 203;
    if (value.mData.size() != 4)
        return 204;
    const uint32_t number = value.mData[0] | (value.mData[1] << 8) | (value.mData[2] << 16)
        | (static_cast<uint32_t>(value.mData[3]) << 24);
    return number < 200 ? static_cast<int>(number) : 205;
}

// Sends itself a termination signal (a hangup, a termination request, an
// interrupt) while its window system runs and a main loop reads it: the
// main window must get one WM_CLOSE, the request stay known (a box after it
// is withdrawn) and the process live on. With the signal ignored beforehand nothing
// arrives. Exits 0 when it went so.
int Terminate(int signalNumber, bool ignored)
{
    if (ignored)
        signal(signalNumber, SIG_IGN);
    Kolvi::PosixClock clock;
    Kolvi::SdlWindowSystem windows(clock);
    windows.MainLoopRuns();
    Kolvi::WindowDesc desc;
    desc.mWidth = 64;
    desc.mHeight = 48;
    std::unique_ptr<Kolvi::Window> window = windows.CreateWindow(desc);
    if (!window)
        return 20;
    if (Kolvi::IsTerminationRequested())
        return 19;
    raise(signalNumber);
    int closes = 0;
    for (int round = 0; round < 200; ++round) {
        Kolvi::Message message;
        while (windows.PeekMessage(message)) {
            if (message.mMessage == Kolvi::WM_CLOSE && message.mWindow == window->Id())
                ++closes;
        }
        windows.WaitMessage(1);
    }
    if (closes != (ignored ? 0 : 1))
        return 21 + closes;
    if (Kolvi::IsTerminationRequested() == ignored)
        return 40;
    // A box after the request is withdrawn, with its Escape key's answer,
    // even where no box could be shown.
    if (!ignored) {
        Kolvi::SdlMessageBoxes boxes;
        const Kolvi::BoxAnswer answer = boxes.Ask("Keep it?", "Confirm", Kolvi::MB_YESNO, nullptr);
        if (answer.mId != Kolvi::IDNO || answer.mOutcome != Kolvi::BoxOutcome::Withdrawn)
            return 41;
    }
    return 0;
}

// Waits, as SDL does for its X11 message box, for a child process that
// ignores termination requests, while a termination request comes that a
// main loop reads: the watch kills the child and the wait ends. An alarm
// ends a helper whose wait never ends. Exits 0 when it went so.
int BoxChildOnTermination()
{
    alarm(20);
    Kolvi::WatchTermination();
    Kolvi::ReadTerminationFromNowOn();
    int status = 0;
    {
        const Kolvi::ChildrenOnTermination watch;
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child == 0) {
            // Never outlives the helper, nor holds the test's output open.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(53);
            const int nothing = open("/dev/null", O_WRONLY);
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
            signal(SIGTERM, SIG_IGN);
            for (;;)
                pause();
        }
        if (child < 0)
            return 50;
        // The request comes once the child ignores it and this thread
        // waits for the child.
        const int waiting = static_cast<int>(syscall(SYS_gettid));
        std::thread request([child, waiting]() {
            KolviTest::WaitFor(20, [&]() {
                return KolviTest::IgnoresSignal(child, SIGTERM) && KolviTest::ThreadState(getpid(), waiting) == 'S';
            });
            kill(getpid(), SIGTERM);
        });
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        request.join();
    }
    Kolvi::UnwatchTermination();
    if (!Kolvi::IsTerminationRequested())
        return 51;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 52;
}

// The open descriptors of this process that name path; only calls a forked
// child of a threaded process may make.
int DescriptorsNaming(const char* path)
{
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        char link[64] = "/proc/self/fd/";
        char target[512] = {};
        int at = 14;
        for (int digits = fd >= 1000 ? 1000 : fd >= 100 ? 100 : fd >= 10 ? 10 : 1; digits > 0; digits /= 10)
            link[at++] = static_cast<char>('0' + fd / digits % 10);
        const ssize_t length = readlink(link, target, sizeof(target) - 1);
        count += length > 0 && strcmp(target, path) == 0 ? 1 : 0;
    }
    return count;
}

// Holds the single-instance name and has the program's termination
// handlers (its main loop runs), then forks a child under TiedChildren, as
// SDL forks its box.
// The child writes what it inherited to <folder>/child ("lock N", the
// descriptors of the lock file it holds; "handlers N", the termination
// signals it catches) and waits for ever. The helper writes the child's id
// to <folder>/pid and is killed outright.
int TiedChild(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return 60;
    alarm(30);
    Kolvi::WatchTermination();
    Kolvi::ReadTerminationFromNowOn();
    Kolvi::PosixSingleInstance instances;
    const Kolvi::InstanceClaim claim = instances.Claim(args[0], nullptr);
    if (claim.mOutcome != Kolvi::CLAIM_OWNED)
        return 61;
    const std::string lock
        = Kolvi::PosixSingleInstance::RuntimeFolder() + "/" + Kolvi::PosixSingleInstance::FileBase(args[0]) + ".lock";
    const std::string report = args[1] + "/child";
    if (DescriptorsNaming(lock.c_str()) != 1)
        return 62;
    pid_t child = -1;
    {
        const Kolvi::TiedChildren tied;
        child = fork();
        if (child == 0) {
            int handlers = 0;
            for (const int signal : { SIGHUP, SIGINT, SIGTERM }) {
                struct sigaction action { };
                sigaction(signal, nullptr, &action);
                handlers += action.sa_handler != SIG_DFL ? 1 : 0;
            }
            char line[64] = {};
            const int length
                = snprintf(line, sizeof line, "lock %d handlers %d\n", DescriptorsNaming(lock.c_str()), handlers);
            const int fd = open(report.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0 || write(fd, line, static_cast<size_t>(length)) != length)
                _exit(64);
            close(fd);
            for (;;)
                pause();
        }
    }
    if (child < 0)
        return 63;
    if (!KolviTest::WaitFor(20, [&]() { return access(report.c_str(), F_OK) == 0; }))
        return 66;
    std::FILE* pid = std::fopen((args[1] + "/pid").c_str(), "w");
    std::fprintf(pid, "%d\n", static_cast<int>(child));
    std::fclose(pid);
    raise(SIGKILL);
    return 65;
}

// With no video driver named and no display to reach, the video system
// must not start on SDL's headless fallback. Exits 0 when it went so.
int NoDisplay()
{
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Kolvi::PosixClock clock;
    Kolvi::SdlWindowSystem windows(clock);
    if (windows.StartVideo())
        return 30;
    if (windows.GetVideoError() != "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)")
        return 31;
    Kolvi::WindowDesc desc;
    desc.mWidth = 64;
    desc.mHeight = 48;
    return windows.CreateWindow(desc) == nullptr ? 0 : 32;
}

// Makes each folder of args (from the third on) the user's own, as the
// program makes its folders, and writes what that said, one line a folder,
// to the file args[0]. args[1]: the longest name below the folders.
int OwnFolders(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return 70;
    std::string said;
    for (size_t i = 2; i < args.size(); ++i)
        said += Kolvi::MakeOwnPosixFolder(args[i], std::stoul(args[1])) + "\n";
    std::FILE* file = std::fopen(args[0].c_str(), "w");
    if (file == nullptr)
        return 71;
    const bool written = std::fwrite(said.data(), 1, said.size(), file) == said.size();
    return std::fclose(file) == 0 && written ? 0 : 72;
}

struct HelperMode {
    HelperMode()
    {
        const char* mode = getenv(kModeVariable);
        if (mode == nullptr)
            return;
        const char* packed = getenv("KOLVI_PLATFORM_TEST_ARGS");
        const std::vector<std::string> args = Split(packed != nullptr ? packed : "");
        int code = 99;
        if (std::string(mode) == "second-instance")
            code = SecondInstance(args);
        else if (std::string(mode) == "read-dword")
            code = ReadDword(args);
        else if (std::string(mode) == "no-display")
            code = NoDisplay();
        else if (std::string(mode) == "hangup")
            code = Terminate(SIGHUP, false);
        else if (std::string(mode) == "hangup-ignored")
            code = Terminate(SIGHUP, true);
        else if (std::string(mode) == "terminate")
            code = Terminate(SIGTERM, false);
        else if (std::string(mode) == "interrupt-ignored")
            code = Terminate(SIGINT, true);
        else if (std::string(mode) == "box-child")
            code = BoxChildOnTermination();
        else if (std::string(mode) == "tied-child")
            code = TiedChild(args);
        else if (std::string(mode) == "own-folders")
            code = OwnFolders(args);
        _exit(code);
    }
};

// Runs before main, so a helper never starts the tests.
const HelperMode gHelperMode;

} // namespace

int RunChildHelper(
    const std::string& mode, const std::vector<std::string>& arguments, const std::vector<std::string>& command)
{
    std::string packed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            packed += '\x1f';
        packed += arguments[i];
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kModeVariable) + "=" + mode);
    env.push_back("KOLVI_PLATFORM_TEST_ARGS=" + packed);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = command.empty() ? std::vector<std::string> { "/proc/self/exe" } : command;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace KolviTest
