#include "ProgramRun.h"

#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/TestUserFolders.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace KolviTest {

namespace {

std::string NameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

} // namespace

ProgramRun::ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::string>& environment, const std::string& stderrFile, const std::string& workingFolder)
    : mStderrFile(stderrFile)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& change : environment)
            replaced = replaced || NameOf(change) == NameOf(entry);
        if (!replaced)
            env.push_back(entry);
    }
    for (const std::string& change : environment) {
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> args { program };
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, mStderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // A process group of its own: a run that is stopped takes along what it
    // started (a message box's child process would hold this test's output).
    // The termination signals act as for a program started from a terminal,
    // also where this test runs as a background job (which ignores SIGINT).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t byDefault;
    sigemptyset(&byDefault);
    for (const int signal : { SIGHUP, SIGINT, SIGTERM })
        sigaddset(&byDefault, signal);
    posix_spawnattr_setsigdefault(&attributes, &byDefault);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) == 0)
        mPid = pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

GroupEnd::~GroupEnd()
{
    if (mGroup > 0)
        kill(-mGroup, SIGKILL);
}

ProgramRun::~ProgramRun()
{
    if (mPid > 0 && Running()) {
        kill(-mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
}

bool ProgramRun::Signal(int signal)
{
    return mPid > 0 && kill(mPid, signal) == 0;
}

bool ProgramRun::Running()
{
    if (mPid <= 0)
        return false;
    int status = 0;
    const pid_t done = waitpid(mPid, &status, WNOHANG);
    if (done == 0)
        return true;
    // Ended: keep its status for Wait.
    mPid = -mPid;
    mStatus = status;
    return false;
}

int ProgramRun::Wait(int seconds)
{
    WaitFor(seconds, [this]() { return !Running(); });
    if (mPid > 0) {
        // At the bound: the kill is how it ended (a status that tells
        // SIGKILL where it cannot be collected), never an exit.
        kill(-mPid, SIGKILL);
        int status = 0;
        mStatus = waitpid(mPid, &status, 0) == mPid ? status : SIGKILL;
        mPid = -mPid;
    }
    if (mPid == -1 || !WIFEXITED(mStatus))
        return -1;
    return WEXITSTATUS(mStatus);
}

int ProgramRun::EndSignal() const
{
    return mPid < -1 && WIFSIGNALED(mStatus) ? WTERMSIG(mStatus) : 0;
}

std::string ProgramRun::Stderr() const
{
    return ReadFileBytes(mStderrFile);
}

bool WaitForMainLoop(ProgramRun& run, const std::string& settingsFile, int seconds)
{
    return WaitFor(seconds, [&]() {
        return (ReadFileBytes(settingsFile).find("InProgress=dword:1\n") != std::string::npos
                   && CatchesSignal(run.Pid(), SIGTERM))
            || !run.Running();
    }) && run.Running();
}

int EndAtMainLoop(ProgramRun& run, const std::string& settingsFile, int seconds)
{
    if (!run.Started() || !WaitForMainLoop(run, settingsFile, seconds))
        return -1;
    run.Signal(SIGTERM);
    return run.Wait(seconds);
}

namespace {

// The user folder serves as the runtime folder when it is private, as the
// program takes it; one others may enter (or not made yet) would send the
// program's one-copy lock to the folder under /tmp that every run of the
// user shares, so the run keeps the test program's own private one.
void PutRuntimeFolder(std::vector<std::string>& environment, const std::string& userFolder)
{
    struct stat info { };
    if (stat(userFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 077) == 0)
        environment.push_back("XDG_RUNTIME_DIR=" + userFolder);
}

} // namespace

std::vector<std::string> HeadlessEnvironment(const std::string& userFolder)
{
    std::vector<std::string> environment = UserFolderEnvironment(userFolder);
    PutRuntimeFolder(environment, userFolder);
    environment.insert(environment.end(),
        { "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy", "VORNS_DEBUG" });
    return environment;
}

// The settings key is the data file's prefix and the product name.
constexpr char kGameFolderName[] = "Vorns Project-Vorns";

std::string GameConfigFolder(const std::string& userFolder)
{
    return userFolder + "/config/" + kGameFolderName;
}

std::string GameDataFolder(const std::string& userFolder)
{
    return userFolder + "/data/" + kGameFolderName;
}

std::string GameCacheFolder(const std::string& userFolder)
{
    return userFolder + "/cache/" + kGameFolderName;
}

std::vector<std::string> DisplayEnvironment(const std::string& display, const std::string& userFolder)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = (asan != nullptr ? std::string(asan) + ":" : std::string()) + "detect_leaks=0";
    std::vector<std::string> environment { "DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
        "ASAN_OPTIONS=" + asanOptions, "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "WAYLAND_DISPLAY",
        "VORNS_DEBUG" };
    for (const std::string& entry : UserFolderEnvironment(userFolder))
        environment.push_back(entry);
    PutRuntimeFolder(environment, userFolder);
    return environment;
}

} // namespace KolviTest
