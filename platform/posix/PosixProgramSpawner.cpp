/*
 * Starts a program from an argument vector and waits for it, either to its end or with a time
 * limit on a file it must create first. Both ways start the child through Spawn and collect it
 * through WaitFor, so no finished child is left as a zombie. A result of -1 stands for a failed
 * start, a child ended by a signal and a missed limit alike.
 */
#include "platform/posix/PosixProgramSpawner.h"

#include "platform/posix/WriteSignals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Kolvi {

namespace {

// Starts argv with standard output into outputPath when it is not null; the
// child's id, or -1.
pid_t Spawn(const char* const* argv, const char* outputPath)
{
    if (argv == nullptr || argv[0] == nullptr)
        return -1;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    const ChildSpawnAttributes attributes;
    bool ready = attributes.Get() != nullptr;
    // A failure up to here leaves ready false, which skips the spawn but still reaches the destroy
    // call for the actions.
    if (ready && outputPath != nullptr)
        ready = posix_spawn_file_actions_addopen(
                    &actions, STDOUT_FILENO, outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644)
            == 0;
    pid_t pid = 0;
    // The system's interface takes char* const*; nothing is written through it.
    const int started = ready
        ? posix_spawnp(&pid, argv[0], &actions, attributes.Get(), const_cast<char* const*>(argv), environ)
        : -1;
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// waitpid without giving up on an interruption; the exit status, or -1.
int WaitFor(pid_t pid, int flags, bool& ended)
{
    int status = 0;
    pid_t got = 0;
    while ((got = waitpid(pid, &status, flags)) < 0) {
        if (errno != EINTR) {
            // An error such as ECHILD counts as ended, otherwise the polling loop in
            // SpawnAndWaitForReady would go on asking about a child it cannot wait for.
            ended = true;
            return -1;
        }
    }
    // With WNOHANG waitpid returns 0 while the child still runs; ended then stays false and the -1
    // below is no exit status.
    ended = got == pid;
    if (!ended)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int64_t NowMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

int PosixProgramSpawner::SpawnAndWait(const char* const* argv, const char* outputPath)
{
    const pid_t pid = Spawn(argv, outputPath);
    if (pid < 0)
        return -1;
    bool ended = false;
    return WaitFor(pid, 0, ended);
}

int PosixProgramSpawner::SpawnAndWaitForReady(const char* const* argv, const char* readyPath, int limitMs)
{
    const pid_t pid = Spawn(argv, nullptr);
    if (pid < 0)
        return -1;
    const int64_t giveUp = NowMs() + limitMs;
    bool ended = false;
    for (;;) {
        // Asked before the file is looked for, so a child that exits early gives its own code at
        // once instead of using up the limit.
        const int code = WaitFor(pid, WNOHANG, ended);
        if (ended)
            return code;
        // The limit covers just the time until the file exists; from here the wait for the child's
        // end is unbounded.
        if (access(readyPath, F_OK) == 0)
            return WaitFor(pid, 0, ended);
        if (NowMs() >= giveUp)
            break;
        const timespec pause { 0, 20 * 1000 * 1000 };
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    // SIGKILL ends the child but does not collect it; this wait does.
    WaitFor(pid, 0, ended);
    return -1;
}

} // namespace Kolvi
