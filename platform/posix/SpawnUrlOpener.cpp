/*
 * Starts the program with the address as its single argument and remembers the child's process id
 * until it has been waited for. Finished children are collected at the next launch and on
 * destruction, so they do not pile up as zombies; the mutex guards the list of ids.
 */
#include "platform/posix/SpawnUrlOpener.h"

#include "platform/posix/WriteSignals.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Kolvi {

SpawnUrlOpener::SpawnUrlOpener(std::string program)
    : mProgram(std::move(program))
{
}

SpawnUrlOpener::~SpawnUrlOpener()
{
    ReapFinished();
}

bool SpawnUrlOpener::Launch(const std::string& url)
{
    ReapFinished();
    // Copies, because argv needs writable character pointers.
    std::string program = mProgram;
    std::string argument = url;
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = 0;
    const ChildSpawnAttributes attributes;
    if (attributes.Get() == nullptr
        || posix_spawnp(&pid, program.c_str(), nullptr, attributes.Get(), argv, environ) != 0)
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    mChildren.push_back(pid);
    return true;
}

void SpawnUrlOpener::ReapFinished()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<pid_t> running;
    for (pid_t pid : mChildren) {
        int status = 0;
        // Zero means still running; an ended child, or an error, drops the id from the list.
        if (waitpid(pid, &status, WNOHANG) == 0)
            running.push_back(pid);
    }
    mChildren.swap(running);
}

void SpawnUrlOpener::WaitForLaunches()
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (pid_t pid : mChildren) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }
    mChildren.clear();
}

} // namespace Kolvi
